#pragma once

#include <functional>
#include <string>

namespace nucleo {
class Presentacion;
}
namespace renderizador {
class Renderizador;
}

namespace exportacion {

// Writes the presentation as an MP4 (H.264 and AAC stereo), played straight through. `progreso`
// gets 0..1 and cancels by returning false; `error` holds a Spanish sentence on failure and stays
// empty on a cancel. The target is replaced only by a complete file.
bool exportarVideo(const nucleo::Presentacion& p, renderizador::Renderizador& r, const std::string& ruta, int fps,
                   const std::function<bool(double)>& progreso, std::string& error);

}  // namespace exportacion
