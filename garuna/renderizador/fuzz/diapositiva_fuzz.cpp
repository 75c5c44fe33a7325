// Any bytes the presentation reader accepts are drawn: every slide static, at a few moments and
// in a transition, on a small target. Drawing never crashes and leaves the context usable.
#include <cairo.h>

#include <cstdint>
#include <cstdlib>

#include "nucleo/serializador.h"
#include "renderizador/renderizador.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  nucleo::Presentacion p;
  if (nucleo::Serializador::cargarMemoria(datos, tam, p) != 0) return 0;
  static renderizador::Renderizador r;
  static const bool listo = r.inicializar(renderizador::OrigenFuentes{{}, true});
  (void)listo;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 72);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, 0.1, 0.1);
  for (size_t i = 0; i < p.diapositivas.size() && i < 8; ++i) {
    const nucleo::Diapositiva& d = p.diapositivas[i];
    for (double t : {-1.0, 0.0, 0.35, 1.0, 2.5, double(d.duracion)}) r.dibujarFrame(cr, p, d, t);
    const nucleo::Diapositiva& siguiente = p.diapositivas[(i + 1) % p.diapositivas.size()];
    r.dibujarTransicion(cr, p, d, siguiente, d.transicion, 0.4);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) std::abort();
  }
  r.limpiarCacheImagenes();
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return 0;
}
