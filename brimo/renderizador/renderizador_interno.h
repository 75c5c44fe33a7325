#pragma once

// Helpers shared by the renderer's source files; not part of its interface.

#include <cstdint>
#include <functional>
#include <string>

#include "nucleo/modelo.h"
#include "renderizador/renderizador.h"

namespace renderizador::interno {

// Points to whole pixels: the product in 32-bit floats, truncated toward zero.
inline int px(float puntos, float zoom) { return static_cast<int>(puntos * zoom); }

inline uint32_t opaco(uint32_t c) { return c | 0xFF000000u; }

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

using Medidor = std::function<int(const std::string&, const nucleo::Formato&)>;

// x of the caret at `offset` inside a line, relative to the box the paragraph was laid out in.
int xDeOffsetEnLinea(const LineaL& linea, int offset, const Medidor& medir);

// Thick Bresenham line into any pixel array, clipped to it.
void trazarLinea(uint32_t* pixeles, int ancho, int alto, int x0, int y0, int x1, int y1, int grosor, uint32_t color);

// Bytes of the UTF-8 code point starting at `texto[i]` (1 for a stray continuation byte).
inline size_t largoCodigo(const std::string& texto, size_t i) {
  size_t j = i + 1;
  while (j < texto.size() && (static_cast<unsigned char>(texto[j]) & 0xC0) == 0x80) ++j;
  return j - i;
}

}  // namespace renderizador::interno
