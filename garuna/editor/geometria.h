#pragma once

#include <cstdint>

#include <vector>

namespace nucleo {
struct Elemento;
struct Diapositiva;
}  // namespace nucleo

namespace editor {

// One element's box and rotation, as the transform commands and drags carry it.
struct GeometriaElemento {
  uint64_t id = 0;
  double x = 0;
  double y = 0;
  double ancho = 0;
  double alto = 0;
  double rotacion = 0;
};

// An axis-aligned rectangle of slide pixels.
struct Rectangulo {
  double x = 0;
  double y = 0;
  double ancho = 0;
  double alto = 0;
};

// The point (px, py) in the frame of a box rotated about its centre, origin at the box's top-left.
void aLocal(double x, double y, double ancho, double alto, double rotacion, double px, double py,
            double& lx, double& ly);
void aLocal(const nucleo::Elemento& e, double px, double py, double& lx, double& ly);

GeometriaElemento geometriaDe(const nucleo::Elemento& e);
// Sets x, y, size and rotation of each listed element found on the slide; others are skipped.
void escribirGeometria(nucleo::Diapositiva& d, const std::vector<GeometriaElemento>& lista);

// What the editor may write into the model: finite numbers and a box of positive size.
bool geometriaValida(const GeometriaElemento& g);

// Equal in every field; NaN never equals anything, so a NaN always counts as a change.
bool mismaGeometria(const GeometriaElemento& a, const GeometriaElemento& b);

}  // namespace editor
