#pragma once

// Helpers shared by the renderer's source files; not part of its interface.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nucleo/modelo.h"
#include "renderizador/renderizador.h"

namespace renderizador::interno {

// Points to whole pixels: the product in 32-bit floats, truncated toward zero.
inline int px(float puntos, float zoom) { return static_cast<int>(puntos * zoom); }

inline uint32_t opaco(uint32_t c) { return c | 0xFF000000u; }

// Lines and pages are decided in reference units, 1/64 of a point, from unhinted advances and
// metrics: the same breaks at every zoom, in the export and in print. Only the finished layout
// is scaled to the pixels of a zoom.
constexpr float kRef = 64.0f;
inline int ref(float puntos) { return px(puntos, kRef); }
// Reference units to whole pixels at `zoom`, rounded down so that scaled positions keep their order.
inline int aVista(int64_t unidades, float zoom) {
  return static_cast<int>(std::floor(double(unidades) * double(zoom) / double(kRef)));
}
// A sum that stops at the ends of 32 bits: heights and widths of huge blocks in reference units.
inline int sumar(int64_t a, int64_t b) { return int(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

// Pixels at `zoom` back to reference units, for callers that give widths in pixels.
inline int desdeVista(int pixeles, float zoom) {
  return static_cast<int>(std::clamp(double(pixeles) * double(kRef) / double(zoom), double(INT32_MIN), double(INT32_MAX)));
}

// Total byte length of a paragraph's text.
int longitudParrafo(const nucleo::Parrafo& p);

const nucleo::Formato& formatoPorDefecto();

// The geometry of a section's pages at a zoom.
struct GeometriaSeccion {
  int ancho = 0, alto = 0;
  int margenIzq = 0, margenDer = 0, margenSup = 0, margenInf = 0;
  int anchoContenido = 0, altoContenido = 0;
  int separacion = 0;  // gap after a whole block
};
GeometriaSeccion geometria(const nucleo::Seccion& s, float zoom);

// A layout in reference units scaled to the pixels of `zoom`.
Renderizador::LayoutP escalar(const Renderizador::LayoutP& ref, float zoom);
Renderizador::LayoutTabla escalar(const Renderizador::LayoutTabla& ref, float zoom);
Renderizador::LayoutDocumento escalar(const Renderizador::LayoutDocumento& ref, float zoom);
// Only the pages and floating objects of `ref` into `vista`.
void escalarPaginas(const Renderizador::LayoutDocumento& ref, float zoom, Renderizador::LayoutDocumento& vista);

// Width in reference units that a text box's paragraph is laid out at.
int anchoTextoCuadro(const nucleo::CuadroTexto& c);

using Medidor = std::function<int(const std::string&, const nucleo::Formato&)>;

// x of the caret at `offset` inside a line, relative to the box the paragraph was laid out in.
int xDeOffsetEnLinea(const LineaL& linea, int offset, const Medidor& medir);

// Thick Bresenham line into any pixel array, clipped to it.
void trazarLinea(uint32_t* pixeles, int ancho, int alto, int x0, int y0, int x1, int y1, int grosor, uint32_t color);
// The row spans, clipped to the array, that the thick line covers.
void recorrerLinea(int ancho, int alto, int x0, int y0, int x1, int y1, int grosor,
                   const std::function<void(int fila, int desde, int hasta)>& tramo);
// The thick lines joining consecutive points: the same pixels as one trazarLinea per segment.
void trazarPoligonal(uint32_t* pixeles, int ancho, int alto, const std::vector<PuntoR>& puntos, int grosor,
                     uint32_t color);

// Bytes of the UTF-8 code point starting at `texto[i]` (1 for a stray continuation byte).
inline size_t largoCodigo(const std::string& texto, size_t i) {
  size_t j = i + 1;
  while (j < texto.size() && (static_cast<unsigned char>(texto[j]) & 0xC0) == 0x80) ++j;
  return j - i;
}

}  // namespace renderizador::interno
