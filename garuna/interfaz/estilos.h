#pragma once

#include <QString>

namespace interfaz {

// The two application style sheets: the same selectors and metrics, only the colours differ.
const QString& QSS_OSCURO();
const QString& QSS_CLARO();

}  // namespace interfaz
