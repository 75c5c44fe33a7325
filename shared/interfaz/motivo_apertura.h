#pragma once

#include <QString>
#include <string>

namespace zorvani {

// Why the document at `ruta` cannot be opened, as the user is told: "No se encontró el archivo.",
// "No tenés permiso para leer el archivo." or, for a folder, a FIFO, a link loop…, `otro`. Empty
// when it opens.
QString motivoNoSeAbre(const std::string& ruta, const QString& otro);

}  // namespace zorvani
