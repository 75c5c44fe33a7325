#include "interfaz/util_render.h"

#include <cairo.h>

#include <cstdint>
#include <functional>

#include "renderizador/renderizador.h"
#include "nucleo/presentacion.h"

namespace interfaz {
namespace {

// Owns the cairo surface and context for the length of one drawing, also when the drawing throws.
struct Lienzo {
  cairo_surface_t* superficie = nullptr;
  cairo_t* contexto = nullptr;
  ~Lienzo() {
    if (contexto) cairo_destroy(contexto);
    if (superficie) cairo_surface_destroy(superficie);
  }
};

QImage renderizar(const nucleo::Presentacion& p, int ancho, const std::function<void(cairo_t*)>& dibujar) {
  const nucleo::Dimensiones dim = nucleo::dimensiones(p.aspecto);
  const QSize tam = tamanoImagen(p, ancho);
  Lienzo lienzo;
  lienzo.superficie = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tam.width(), tam.height());
  // An enormous width leaves cairo's error surface: no pixels to wrap.
  if (cairo_surface_status(lienzo.superficie) != CAIRO_STATUS_SUCCESS) return QImage();
  lienzo.contexto = cairo_create(lienzo.superficie);
  if (cairo_status(lienzo.contexto) != CAIRO_STATUS_SUCCESS) return QImage();
  cairo_scale(lienzo.contexto, double(tam.width()) / dim.ancho, double(tam.height()) / dim.alto);
  dibujar(lienzo.contexto);
  cairo_surface_flush(lienzo.superficie);
  const unsigned char* pixeles = cairo_image_surface_get_data(lienzo.superficie);
  if (!pixeles) return QImage();
  const QImage vista(pixeles, tam.width(), tam.height(), cairo_image_surface_get_stride(lienzo.superficie),
                     QImage::Format_ARGB32_Premultiplied);
  // The surface dies with the lienzo: the result owns a copy.
  return vista.copy();
}

}  // namespace

QSize tamanoImagen(const nucleo::Presentacion& p, int ancho) {
  const nucleo::Dimensiones dim = nucleo::dimensiones(p.aspecto);
  const int32_t w = ancho < 1 ? 1 : ancho;
  // Product first in 64 bits: a huge width must not wrap before the division.
  const int64_t h = int64_t(w) * dim.alto / dim.ancho;
  return QSize(w, h < 1 ? 1 : int(h > INT32_MAX ? INT32_MAX : h));
}

QImage renderizarFrame(renderizador::Renderizador& r, const nucleo::Presentacion& p, const nucleo::Diapositiva& d,
                       double t, int ancho) {
  return renderizar(p, ancho, [&](cairo_t* cr) { r.dibujarFrame(cr, p, d, t); });
}

QImage renderizarTransicion(renderizador::Renderizador& r, const nucleo::Presentacion& p,
                            const nucleo::Diapositiva& desde, const nucleo::Diapositiva& hacia,
                            const nucleo::Transicion& transicion, double progreso, int ancho) {
  return renderizar(p, ancho, [&](cairo_t* cr) { r.dibujarTransicion(cr, p, desde, hacia, transicion, progreso); });
}

}  // namespace interfaz
