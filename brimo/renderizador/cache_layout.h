#pragma once

// Laid-out paragraphs kept between passes, in reference units. An entry is found by the
// paragraph's whole content (text, formats, alignment, spacing, indents) and by everything else
// the layout reads (width, float context), and the fonts stay the same while it lives: a hit is
// exactly the layout a fresh pass would compute, at any zoom. Only the format pointers differ; they are re-pointed into the
// paragraph being laid out.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "nucleo/documento.h"
#include "nucleo/modelo.h"
#include "renderizador/renderizador.h"

namespace renderizador {

struct Renderizador::CacheLayout {
  using Clave = ClaveLayout;
  static Clave claveDe(int ancho, const ContextoFlotante& fl);

  struct Entrada {
    Clave clave;
    nucleo::Parrafo parrafo;  // the content laid out; the layout's formats point into it
    LayoutP layout;
  };

  // The layout of `p` under `clave`, with its formats pointing into `p`; false when absent.
  bool buscar(const nucleo::Parrafo& p, const Clave& clave, LayoutP& salida);
  void guardar(const nucleo::Parrafo& p, const Clave& clave, const LayoutP& layout);
  // A new pagination begins: what the one before did not use is dropped, so old versions of an
  // edited paragraph do not pile up over a session.
  void nuevaPasada();
  void vaciar();
  // Points every token's format at the run of `destino` that holds it (runs equal to the ones laid out).
  static void reapuntar(LayoutP& l, const nucleo::Parrafo& destino);

  using Mapa = std::unordered_multimap<uint64_t, Entrada>;
  Mapa entradas;  // used in this pass
  Mapa anteriores;  // used in the pass before
  size_t aciertos = 0, fallos = 0;

  // The last pagination, with its own copy of the sections it was made from: a paint or query on
  // the same document at the same revision answers from it without looking at the content, in
  // reference units and scaled to the last zoom asked. Its formats point into that copy, so it
  // never depends on the caller's document staying where it was. An edit replaces only the
  // changed blocks of the copy (those the document's last change names, or else those found by
  // comparing), and the pagination that follows keeps every other block's layout in place.
  struct Memo {
    bool valido = false;
    const nucleo::Documento* documento = nullptr;
    uint64_t revision = 0;
    std::vector<nucleo::Seccion> secciones;
    LayoutDocumento ref;
    std::vector<std::vector<Clave>> claves;  // what each block was laid out under
    std::vector<std::vector<char>> sucios;   // blocks laid out again since the view was scaled
    bool vistaValida = false;
    bool vistaAlDia = false;  // `vista` is `ref` scaled to `zoomBits`: nothing paginated since
    uint32_t zoomBits = 0;
    LayoutDocumento vista;
  };
  Memo memo;
};

}  // namespace renderizador
