#pragma once

#include <string>

namespace zorvani {

// Private per-user folder for autosave copies: the generic cache location plus
// "/zorvani/temporal/", created with mode 0700, always ending in "/". Empty when it cannot be made.
std::string carpetaTemporal();

// The autosave file name of a document: prefix, base name of `ruta` (or "sin_titulo") and
// extension, inside carpetaTemporal(). Works on bytes.
std::string rutaAutosave(const std::string& prefijo, const std::string& ruta, const std::string& extension);

// The file name in `ruta` (after the last '/' or '\'), cut at its last '.'; "sin_titulo" when empty.
std::string nombreBaseAutosave(const std::string& ruta);

bool archivoLegible(const std::string& ruta);
void borrarArchivo(const std::string& ruta);

}  // namespace zorvani
