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
  // cairo draws straight into the image's pixels (Qt's premultiplied ARGB32 is cairo's layout):
  // at 3840 px a copy of the frame would cost as much as a plain slide's drawing.
  // The last frame's pixels are drawn over again when no one holds that image any more: a show
  // at 3840 px would otherwise map and fault in 33 MB of fresh memory per frame.
  // cairo draws at most 32767 px a side: anything larger is refused before its pixels are asked for.
  constexpr int kLadoMaximoCairo = 32767;
  if (tam.width() <= 0 || tam.height() <= 0 || tam.width() > kLadoMaximoCairo || tam.height() > kLadoMaximoCairo)
    return QImage();
  thread_local QImage reserva;
  if (reserva.size() != tam || !reserva.isDetached()) reserva = QImage(tam, QImage::Format_ARGB32_Premultiplied);
  QImage& imagen = reserva;
  // No memory for the image leaves nothing to draw on.
  if (imagen.isNull()) return QImage();
  {
    Lienzo lienzo;
    lienzo.superficie = cairo_image_surface_create_for_data(imagen.bits(), CAIRO_FORMAT_ARGB32, tam.width(),
                                                            tam.height(), int(imagen.bytesPerLine()));
    if (cairo_surface_status(lienzo.superficie) != CAIRO_STATUS_SUCCESS) return QImage();
    lienzo.contexto = cairo_create(lienzo.superficie);
    if (cairo_status(lienzo.contexto) != CAIRO_STATUS_SUCCESS) return QImage();
    // A cleared start, as a new cairo surface has, and known as clear to cairo.
    cairo_set_operator(lienzo.contexto, CAIRO_OPERATOR_CLEAR);
    cairo_paint(lienzo.contexto);
    cairo_set_operator(lienzo.contexto, CAIRO_OPERATOR_OVER);
    cairo_scale(lienzo.contexto, double(tam.width()) / dim.ancho, double(tam.height()) / dim.alto);
    dibujar(lienzo.contexto);
    cairo_surface_flush(lienzo.superficie);
  }
  // The surface is gone: the image alone holds the pixels, shared with the caller until it lets go.
  return imagen;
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
