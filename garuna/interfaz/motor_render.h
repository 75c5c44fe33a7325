#pragma once

// The slide renderer the widgets draw through. Until the renderer library is part of the build, a
// stand-in with the same calls paints backgrounds and element boxes, so the window runs meanwhile.
#if VELMORA_CON_RENDERIZADOR
#include "renderizador/renderizador.h"
#else
#include <cairo.h>

#include "nucleo/presentacion.h"

namespace renderizador {

class Renderizador {
public:
  bool inicializar() { return true; }
  void limpiarCacheImagenes() {}
  void dibujarFrame(cairo_t* cr, const nucleo::Presentacion& p, const nucleo::Diapositiva& d, double t);
  void dibujarTransicion(cairo_t* cr, const nucleo::Presentacion& p, const nucleo::Diapositiva& desde,
                         const nucleo::Diapositiva& hacia, const nucleo::Transicion& tr, double progreso);
};

}  // namespace renderizador
#endif
