/*
 * Draws slides with plain cairo calls when VELMORA_CON_RENDERIZADOR is zero or undefined, filling
 * the background and then one rectangle per element in the order of elementosOrdenados.
 */
#include "interfaz/motor_render.h"

#if !VELMORA_CON_RENDERIZADOR
namespace renderizador {
namespace {

// Alpha is the top byte: 0x40808080 gives an opacity of 64/255, about 0.25, over mid grey.
void color(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}

}  // namespace

void Renderizador::dibujarFrame(cairo_t* cr, const nucleo::Presentacion& p, const nucleo::Diapositiva& d, double) {
  const nucleo::Dimensiones dim = nucleo::dimensiones(p.aspecto);
  color(cr, d.fondo);
  cairo_rectangle(cr, 0, 0, dim.ancho, dim.alto);
  cairo_fill(cr);
  for (const nucleo::Elemento* e : d.elementosOrdenados()) {
    cairo_save(cr);
    // The origin moves to the element's centre first, so the rotation turns the box around its
    // middle and not around the slide's corner.
    cairo_translate(cr, e->x + e->ancho / 2, e->y + e->alto / 2);
    cairo_rotate(cr, e->rotacion * 3.14159265358979323846 / 180);
    cairo_rectangle(cr, -e->ancho / 2, -e->alto / 2, e->ancho, e->alto);
    color(cr, e->forma() ? e->forma()->relleno : 0x40808080u);
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

void Renderizador::dibujarTransicion(cairo_t* cr, const nucleo::Presentacion& p, const nucleo::Diapositiva& desde,
                                     const nucleo::Diapositiva& hacia, const nucleo::Transicion&, double progreso) {
  // There is no blending: progress 0.49 still shows desde, 0.5 already shows hacia.
  dibujarFrame(cr, p, progreso < 0.5 ? desde : hacia, -1);
}

}  // namespace renderizador
#endif
