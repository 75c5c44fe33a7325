#pragma once

#include <QImage>

namespace nucleo {
class Presentacion;
struct Diapositiva;
struct Transicion;
}  // namespace nucleo
namespace renderizador {
class Renderizador;
}

namespace interfaz {

// Every picture of a slide the widgets show: the slide at local time t (negative: static) or the
// transition between two slides, `ancho` pixels wide, the height from the aspect (truncated, at
// least 1). A null image when the surface cannot be made; callers draw it as nothing.
QImage renderizarFrame(renderizador::Renderizador& r, const nucleo::Presentacion& p, const nucleo::Diapositiva& d,
                       double t, int ancho);
QImage renderizarTransicion(renderizador::Renderizador& r, const nucleo::Presentacion& p,
                            const nucleo::Diapositiva& desde, const nucleo::Diapositiva& hacia,
                            const nucleo::Transicion& transicion, double progreso, int ancho);

// The image size renderizarFrame gives for a requested width.
QSize tamanoImagen(const nucleo::Presentacion& p, int ancho);

}  // namespace interfaz
