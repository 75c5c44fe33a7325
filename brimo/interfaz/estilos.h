#pragma once

#include <QString>

namespace interfaz {

// The application style sheet of the dark or the light look.
QString hojaDeEstilo(bool oscuro);

}  // namespace interfaz
