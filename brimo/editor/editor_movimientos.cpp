// Caret moves by code point, row, word, paragraph end and document end.
#include <algorithm>

#include "editor/editor.h"
#include "editor/editor_interno.h"
#include "nucleo/documento.h"

namespace editor {

using nucleo::NodoTabla;
using nucleo::Parrafo;

namespace {

// In these zones nodo does not name a neighbour to step to, so the moves below must not change it.
bool enZonaDeUnParrafo(const PosicionTexto& p) { return p.zona >= 1 && p.zona <= 3; }

}  // namespace

// Shared first step of the moves that can extend a selection. The position returned is read after
// the caret has been put back in the body, so moverConShift gets a starting point in the text and
// not in the zone left over from a picked element.
PosicionTexto Editor::empezarMovimiento() {
  formatoPendiente.reset();
  // A key that moves the caret ends the selection of an image or shape and starts from its node
  // in the body (the caret kept the zone it had when the element was picked).
  if (contexto == 2) {
    contexto = 0;
    cursor.zona = 0;
    cursor.fila = cursor.columna = -1;
  }
  return cursor;
}

void Editor::moverTrasCeldas(int fila, int columna) {
  // The next cell in reading order that is not covered; past the table, the paragraph after it.
  const NodoTabla* t = tablaEn(cursor.seccion, cursor.nodo);
  // The search changes the local fila and columna, so irACelda gets the free cell that was found
  // and not the place asked for.
  if (t && interno::celdaLibreDesde(*t, fila, columna)) {
    irACelda(fila, columna, false);
    return;
  }
  salirDeTablaAdelante();
}

void Editor::moverIzquierda(bool extender) {
  const PosicionTexto antes = empezarMovimiento();
  // Without extending, a selection collapses to its start and the caret goes no further, so
  // moverConShift is not called.
  if (haySeleccion && !extender) {
    PosicionTexto a, b;
    rangoOrdenado(a, b);
    cursor = a;
    haySeleccion = false;
    clampearCursor();
    return;
  }
  if (cursor.offset > 0) {
    cursor.offset = retrocederCodepoint(cursor);
    actualizarContexto();
  } else if (cursor.fila < 0) {
    // At offset 0 the caret goes to the end of the previous node of the same section; at the first
    // node it stays where it is.
    if (!enZonaDeUnParrafo(cursor) && cursor.nodo >= 1 && nodoEn(cursor.seccion, cursor.nodo - 1)) {
      --cursor.nodo;
      cursor.fila = cursor.columna = -1;
      if (const NodoTabla* t = tablaEn(cursor.seccion, cursor.nodo)) {
        // Entering a table from below starts at its last place, (2, 3) in a table of 3 rows and 4
        // columns, and searches backwards for a cell that is not covered.
        int f = t->filas - 1, c = t->columnas - 1;
        if (!interno::celdaLibreHasta(*t, f, c) || !irACelda(f, c, true)) clampearCursor();
      } else {
        cursor.offset = longitudDe(cursor);
        actualizarContexto();
      }
    }
  } else if (const NodoTabla* t = tablaEn(cursor.seccion, cursor.nodo)) {
    // One place back in reading order: from (2, 0) in a table of four columns the search starts at
    // (1, 3).
    int f = cursor.fila, c = cursor.columna - 1;
    if (c < 0) {
      --f;
      c = t->columnas - 1;
    }
    if (interno::celdaLibreHasta(*t, f, c)) irACelda(f, c, true);
    else salirDeTablaAtras();
  }
  moverConShift(extender, antes);
}

void Editor::moverDerecha(bool extender) {
  const PosicionTexto antes = empezarMovimiento();
  if (haySeleccion && !extender) {
    PosicionTexto a, b;
    rangoOrdenado(a, b);
    // The mirror of moverIzquierda: the selection collapses to its end.
    cursor = b;
    haySeleccion = false;
    clampearCursor();
    return;
  }
  const Parrafo* p = parrafoActual();
  if (p && cursor.offset < util::longitudParrafo(*p)) {
    cursor.offset = avanzarCodepoint(cursor);
  } else if (cursor.fila < 0) {
    if (!enZonaDeUnParrafo(cursor) && nodoEn(cursor.seccion, cursor.nodo + 1)) {
      ++cursor.nodo;
      cursor.offset = 0;
      cursor.fila = cursor.columna = -1;
      // The caret is on the table node but in no cell yet. The search from (0, 0) puts it in the
      // first free cell or leaves the table, and the next line handles a caret that is still on a
      // table without a cell.
      if (tablaEn(cursor.seccion, cursor.nodo)) moverTrasCeldas(0, 0);
      if (cursor.fila < 0 && tablaEn(cursor.seccion, cursor.nodo)) clampearCursor();
    }
  } else if (const NodoTabla* t = tablaEn(cursor.seccion, cursor.nodo)) {
    const nucleo::CeldaTabla* c = interno::celdaEn(*t, cursor.fila, cursor.columna);
    // A merged cell is left by its whole width. In four columns, a cell at column 1 that spans 2
    // leads to column 3; one that spans 3 gives 4 and wraps to column 0 of the next row.
    int f = cursor.fila, col = cursor.columna + (c && !c->cubierta ? std::max(c->columnasAbarcadas, 1) : 1);
    if (col >= t->columnas) {
      ++f;
      col = 0;
    }
    moverTrasCeldas(f, col);
  }
  actualizarContexto();
  moverConShift(extender, antes);
}

// Steps by table row or by node, not by laid-out line, so a paragraph shown on several lines is
// crossed in one move. The byte offset is kept as far as the new paragraph is long enough, and at
// the first node the caret goes to offset 0.
void Editor::moverArriba(bool extender) {
  const PosicionTexto antes = empezarMovimiento();
  if (cursor.fila >= 0 && tablaEn(cursor.seccion, cursor.nodo)) {
    if (cursor.fila > 0) irACelda(cursor.fila - 1, cursor.columna, false);
    else salirDeTablaAtras();
  } else if (!enZonaDeUnParrafo(cursor)) {
    // One paragraph per zone elsewhere: the node index would name another element's box.
    if (cursor.nodo > 0) {
      --cursor.nodo;
      cursor.fila = cursor.columna = -1;
      cursor.offset = std::min(cursor.offset, longitudDe(cursor));
    } else {
      cursor.offset = 0;
    }
  }
  clampearCursor();
  moverConShift(extender, antes);
}

void Editor::moverAbajo(bool extender) {
  const PosicionTexto antes = empezarMovimiento();
  if (const NodoTabla* t = cursor.fila >= 0 ? tablaEn(cursor.seccion, cursor.nodo) : nullptr) {
    // Below a cell that spans rows lies the row after its block.
    const nucleo::CeldaTabla* c = interno::celdaEn(*t, cursor.fila, cursor.columna);
    // A cell in row 1 that spans 3 rows leads to row 4; stepping to row 2 would enter its own
    // covered places.
    const int siguiente = cursor.fila + (c && !c->cubierta ? std::max(c->filasAbarcadas, 1) : 1);
    if (siguiente < t->filas) irACelda(siguiente, cursor.columna, false);
    else salirDeTablaAdelante();
  } else if (!enZonaDeUnParrafo(cursor)) {
    if (nodoEn(cursor.seccion, cursor.nodo + 1)) {
      ++cursor.nodo;
      cursor.fila = cursor.columna = -1;
      cursor.offset = std::min(cursor.offset, longitudDe(cursor));
    } else {
      cursor.offset = longitudDe(cursor);
    }
  }
  clampearCursor();
  moverConShift(extender, antes);
}

void Editor::moverPalabraIzquierda(bool extender) {
  const PosicionTexto antes = empezarMovimiento();
  if (cursor.offset > 0) {
    const std::string t = textoPlanoDe(cursor);
    // Separators go first, then the word before them. In "uno dos" followed by two spaces, offset
    // 9 goes back to 7 and then to 4. Separators are single ASCII bytes, so the stop cannot fall
    // inside a UTF-8 sequence.
    size_t o = std::min(size_t(cursor.offset), t.size());
    while (o > 0 && interno::esSeparador(t[o - 1])) --o;
    while (o > 0 && !interno::esSeparador(t[o - 1])) --o;
    cursor.offset = int32_t(o);
  } else if (cursor.zona == 0 && cursor.fila < 0 && cursor.nodo >= 1) {
    // A word move crosses into a neighbouring paragraph but not into a table.
    if (const nucleo::Nodo* n = nodoEn(cursor.seccion, cursor.nodo - 1); n && std::holds_alternative<Parrafo>(*n)) {
      --cursor.nodo;
      cursor.offset = longitudDe(cursor);
    }
  }
  moverConShift(extender, antes);
}

void Editor::moverPalabraDerecha(bool extender) {
  const PosicionTexto antes = empezarMovimiento();
  const std::string t = textoPlanoDe(cursor);
  if (cursor.offset < int32_t(t.size())) {
    // The reverse order of moverPalabraIzquierda: the rest of the word, then the separators, so
    // the caret lands where the next word begins. In "uno dos", offset 1 goes to 3 and then to 4.
    size_t o = size_t(std::max(cursor.offset, 0));
    while (o < t.size() && !interno::esSeparador(t[o])) ++o;
    while (o < t.size() && interno::esSeparador(t[o])) ++o;
    cursor.offset = int32_t(o);
  } else if (cursor.zona == 0 && cursor.fila < 0) {
    if (const nucleo::Nodo* n = nodoEn(cursor.seccion, cursor.nodo + 1); n && std::holds_alternative<Parrafo>(*n)) {
      ++cursor.nodo;
      cursor.offset = 0;
    }
  }
  moverConShift(extender, antes);
}

void Editor::irInicio(bool extender) {
  const PosicionTexto antes = empezarMovimiento();
  cursor.offset = 0;
  moverConShift(extender, antes);
}

void Editor::irFin(bool extender) {
  const PosicionTexto antes = empezarMovimiento();
  cursor.offset = longitudDe(cursor);
  moverConShift(extender, antes);
}

void Editor::irInicioDoc() {
  formatoPendiente.reset();
  cursor = PosicionTexto{};
  clampearCursor();
  haySeleccion = false;
}

void Editor::irFinDoc() {
  formatoPendiente.reset();
  // With no node to stand on, the caret and the selection stay as they were.
  if (documento.secciones.empty() || documento.secciones.back().nodos.empty()) return;
  const int32_t s = int32_t(documento.secciones.size()) - 1;
  cursor = PosicionTexto{s, int32_t(documento.secciones.back().nodos.size()) - 1, 0, -1, -1, 0};
  // The clamp comes before the length is read, because the last node may be a table and the
  // position above names no cell.
  clampearCursor();
  cursor.offset = longitudDe(cursor);
  haySeleccion = false;
}

}  // namespace editor
