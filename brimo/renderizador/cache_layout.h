#pragma once

// Laid-out paragraphs kept between passes. An entry is found by the paragraph's whole content
// (text, formats, alignment, spacing, indents) and by everything else the layout reads (width,
// zoom, float context), and the fonts stay the same while it lives: a hit is exactly the layout
// a fresh pass would compute. Only the format pointers differ; they are re-pointed into the
// paragraph being laid out.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "nucleo/modelo.h"
#include "renderizador/renderizador.h"

namespace renderizador {

struct Renderizador::CacheLayout {
  struct Clave {
    int ancho = 0;
    uint32_t zoomBits = 0;
    int flotanteAncho = 0, flotanteAlto = 0, flotanteModo = 0;
    bool operator==(const Clave& o) const {
      return ancho == o.ancho && zoomBits == o.zoomBits && flotanteAncho == o.flotanteAncho &&
             flotanteAlto == o.flotanteAlto && flotanteModo == o.flotanteModo;
    }
  };
  struct Entrada {
    Clave clave;
    nucleo::Parrafo parrafo;  // the content laid out; the layout's formats point into it
    LayoutP layout;
  };

  // The layout of `p` under `clave`, with its formats pointing into `p`; false when absent.
  bool buscar(const nucleo::Parrafo& p, const Clave& clave, LayoutP& salida);
  void guardar(const nucleo::Parrafo& p, const Clave& clave, const LayoutP& layout);
  void vaciar();

  std::unordered_multimap<uint64_t, Entrada> entradas;
  size_t aciertos = 0, fallos = 0;
};

}  // namespace renderizador
