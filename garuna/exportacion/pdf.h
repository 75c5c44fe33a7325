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

// One page per slide, each an RGB picture of the slide in its static form at twice its size on
// white. True when the file was saved; a failure leaves any file at `ruta` as it was.
// `progreso`, when given, hears before each page the pages done so far and the total; false from it
// stops the export, which then writes nothing.
bool exportarPdf(const nucleo::Presentacion& p, renderizador::Renderizador& r, const std::string& ruta,
                 const std::function<bool(size_t, size_t)>& progreso = {});

// libharu's error handler: failures are read from the return values.
void errorHaru(unsigned long error, unsigned long detalle, void* datos);

}  // namespace exportacion
