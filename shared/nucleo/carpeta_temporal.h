#pragma once

#include <string>

namespace zorvani {

// Private per-user folder for autosave copies: the generic cache location plus
// "/zorvani/temporal/", always ending in "/". The cache folder may be a link to a folder the user
// owns; the last folder is a real one, the user's, mode 0700. Empty when no such folder can be had.
std::string carpetaTemporal();

// The autosave file of a document, inside carpetaTemporal(): prefix, base name of `ruta` (or
// "sin_titulo"), "~" and a hash of the whole absolute path (none when untitled), "_<copia>" from the
// second copy on (another running instance holds the first), extension. Works on bytes. Empty when
// there is no private folder: then nothing is autosaved.
std::string rutaAutosave(const std::string& prefijo, const std::string& ruta, const std::string& extension,
                         int copia = 1);

// `ruta` made absolute against the working folder (not resolved: the same spelling, the same copy).
std::string rutaAbsoluta(const std::string& ruta);

// The file name in `ruta` (after the last '/' or '\'), cut at its last '.'; "sin_titulo" when empty.
std::string nombreBaseAutosave(const std::string& ruta);

bool archivoLegible(const std::string& ruta);
void borrarArchivo(const std::string& ruta);

}  // namespace zorvani
