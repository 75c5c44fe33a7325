/*
 * Converts between slide elements and the plain geometry records that drags and transform commands
 * carry, and maps slide points into an element's unrotated frame.
 */
#include "editor/geometria.h"

#include <cmath>

#include "nucleo/presentacion.h"

namespace editor {

// Undoes the rotation about the centre, then moves the origin to the top-left. For a 100 by 50 box
// at (0, 0) turned 90 degrees, the slide point (50, 75) gives (100, 25), the middle of its right
// side.
void aLocal(double x, double y, double ancho, double alto, double rotacion, double px, double py,
            double& lx, double& ly) {
  const double hw = ancho / 2, hh = alto / 2;
  const double dx = px - (x + hw), dy = py - (y + hh);
  const double t = -M_PI * rotacion / 180.0;
  const double c = std::cos(t), s = std::sin(t);
  lx = c * dx - s * dy + hw;
  ly = s * dx + c * dy + hh;
}

void aLocal(const nucleo::Elemento& e, double px, double py, double& lx, double& ly) {
  aLocal(e.x, e.y, e.ancho, e.alto, e.rotacion, px, py, lx, ly);
}

GeometriaElemento geometriaDe(const nucleo::Elemento& e) {
  return GeometriaElemento{e.id, e.x, e.y, e.ancho, e.alto, e.rotacion};
}

void escribirGeometria(nucleo::Diapositiva& d, const std::vector<GeometriaElemento>& lista) {
  for (const GeometriaElemento& g : lista) {
    nucleo::Elemento* e = d.buscarElemento(g.id);
    if (!e) continue;
    e->x = g.x;
    e->y = g.y;
    e->ancho = g.ancho;
    e->alto = g.alto;
    e->rotacion = g.rotacion;
  }
}

bool geometriaValida(const GeometriaElemento& g) {
  return std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.ancho) &&
         std::isfinite(g.alto) && std::isfinite(g.rotacion) && g.ancho > 0 && g.alto > 0;
}

// Since -0 equals 0 here, a difference in that sign alone is no change.
bool mismaGeometria(const GeometriaElemento& a, const GeometriaElemento& b) {
  return a.id == b.id && a.x == b.x && a.y == b.y && a.ancho == b.ancho && a.alto == b.alto &&
         a.rotacion == b.rotacion;
}

}  // namespace editor
