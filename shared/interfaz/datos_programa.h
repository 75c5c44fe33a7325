#pragma once

#include <QString>
#include <QStringList>

namespace zorvani {

// Folders where a program's data files ("assets/…") are looked for: the program's own folder, and
// only in a developer build (VELMORA_DESARROLLO) the working folder after it, so an installed
// program never picks up files from wherever it was started.
QStringList carpetasDatosPrograma();

// The first folder + "/" + `relativa` that exists as a file, or empty.
QString buscarDatoPrograma(const QString& relativa, const QStringList& carpetas = carpetasDatosPrograma());

}  // namespace zorvani
