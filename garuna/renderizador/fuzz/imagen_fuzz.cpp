// Any bytes as an embedded picture: the decoder gives a surface or null, never crashes or
// allocates without bound.
#include <cairo.h>

#include <cstdint>
#include <cstdlib>

#include "renderizador/imagenes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  cairo_surface_t* s = renderizador::Renderizador::ImplImagenes::decodificar(nucleo::BytesCompartidos(datos, tam));
  if (s) {
    if (cairo_image_surface_get_width(s) <= 0 || cairo_image_surface_get_height(s) <= 0) std::abort();
    cairo_surface_destroy(s);
  }
  return 0;
}
