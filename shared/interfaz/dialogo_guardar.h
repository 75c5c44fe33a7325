#pragma once

#include <QString>

class QWidget;

namespace zorvani {

// The save dialog of every editor and export: the dialog itself adds `sufijo` to a name typed
// without one, so it can ask before replacing an existing file of the full name. `inicial` is a
// suggested file name or path. Empty when cancelled.
QString pedirRutaGuardar(QWidget* padre, const QString& titulo, const QString& inicial, const QString& filtro,
                         const QString& sufijo);

}  // namespace zorvani
