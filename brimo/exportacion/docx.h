#pragma once

#include <string>

namespace nucleo {
class Documento;
}

// Word export: a package of three stored parts written by our own ZIP writer.
namespace exportacion {

// The whole package in memory: "[Content_Types].xml", "_rels/.rels", "word/document.xml".
std::string paqueteDocx(const nucleo::Documento& doc);

// Writes the package to `ruta` (UTF-8) through a temporary file and a rename, so a failed export
// leaves any file already there intact. True when the file was written completely.
bool exportarDocx(const nucleo::Documento& doc, const std::string& ruta);

}  // namespace exportacion
