/*
 * Implements the commands that insert, remove or change one node of a section, and the table row
 * and column edits. Each mutar is called by ComandoRangoNodos::ejecutar, which has already clamped
 * desde to an existing node and saved that node for undo. The row and column commands only wrap a
 * helper in a function handed to ModificarTabla. Those helpers repair the spans, adjust the merges
 * that cross the place of the change, alter the grid, and repair again.
 */
#include "editor/comandos_nodos.h"

#include <algorithm>

#include "nucleo/normalizacion.h"

namespace editor {

using nucleo::CeldaTabla;
using nucleo::NodoTabla;

namespace {

CeldaTabla celdaVacia() {
  CeldaTabla c;
  c.parrafo = nucleo::parrafoConFragmento();
  return c;
}

// A section's caret always has a paragraph to continue in after an inserted element.
void asegurarRellenoTras(std::vector<nucleo::Nodo>& nodos, size_t i) {
  // The index may equal the node count, in which case the paragraph is appended.
  if (i < nodos.size() && std::holds_alternative<nucleo::Parrafo>(nodos[i])) return;
  nodos.insert(nodos.begin() + std::ptrdiff_t(i), nucleo::Nodo(nucleo::parrafoConFragmento()));
}

// A section never ends up without nodes.
void quitarNodo(std::vector<nucleo::Nodo>& nodos, int32_t i) {
  nodos.erase(nodos.begin() + i);
  if (nodos.empty()) nodos.emplace_back(nucleo::parrafoConFragmento());
}

// The row and column changes below assume consistent spans (every load and every table command
// leaves them so) and repair them afterwards all the same.

void insertarFila(NodoTabla& t, int32_t indice) {
  // Repairing first matters because the loops below trust the spans and the covered flags.
  nucleo::repararCombinaciones(t);
  if (t.filas >= nucleo::kMaxFilasTabla) return;
  const int32_t p = std::clamp(indice, 0, t.filas);
  std::vector<CeldaTabla> fila(size_t(t.columnas), celdaVacia());
  // A merge that runs across the new row's place grows over it.
  for (int32_t r = 0; r < p; ++r) {
    for (int32_t c = 0; c < t.columnas; ++c) {
      CeldaTabla& a = t.celdas[size_t(r)][size_t(c)];
      // A merge from r fills rows r to r + filasAbarcadas - 1, so one ending just above the new
      // row does not grow. With two rows from row 0, inserting at 1 makes it three, and inserting
      // at 2 leaves it alone.
      if (a.cubierta || r + a.filasAbarcadas <= p) continue;
      ++a.filasAbarcadas;
      // The new row's cells under the grown merge are marked covered across its full width, or
      // they would show up as cells of their own.
      for (int32_t k = c; k < c + a.columnasAbarcadas && k < t.columnas; ++k) fila[size_t(k)].cubierta = true;
    }
  }
  t.celdas.insert(t.celdas.begin() + p, std::move(fila));
  t.altos.insert(t.altos.begin() + p, 0.0f);
  ++t.filas;
  nucleo::repararCombinaciones(t);
}

void eliminarFila(NodoTabla& t, int32_t indice) {
  nucleo::repararCombinaciones(t);
  // The last row is never removed, so a table keeps at least one.
  if (t.filas < 2) return;
  const int32_t k = std::clamp(indice, 0, t.filas - 1);
  for (int32_t r = 0; r <= k; ++r) {
    for (int32_t c = 0; c < t.columnas; ++c) {
      CeldaTabla& a = t.celdas[size_t(r)][size_t(c)];
      // Only merges that reach row k matter. One over rows 0 to 2 shrinks to two rows when row 1
      // goes, and when row 0 goes its content moves to row 1 with a span of two.
      if (a.cubierta || r + a.filasAbarcadas <= k) continue;
      if (r < k) {
        --a.filasAbarcadas;
      } else if (a.filasAbarcadas > 1) {
        // The merged cell outlives its first row: the cell below takes over as its anchor.
        CeldaTabla nueva = a;
        --nueva.filasAbarcadas;
        // Row k + 1 exists because the span was greater than one. The loop stops at row k, so the
        // moved anchor is not shrunk a second time.
        t.celdas[size_t(k) + 1][size_t(c)] = std::move(nueva);
      }
    }
  }
  t.celdas.erase(t.celdas.begin() + k);
  if (size_t(k) < t.altos.size()) t.altos.erase(t.altos.begin() + k);
  --t.filas;
  nucleo::repararCombinaciones(t);
}

void insertarColumna(NodoTabla& t, int32_t indice) {
  nucleo::repararCombinaciones(t);
  if (t.columnas >= nucleo::kMaxColumnasTabla) return;
  const int32_t p = std::clamp(indice, 0, t.columnas);
  if (!t.anchos.empty()) {
    // The new column takes the width of the one it pushes aside, or of the last when appended:
    // with widths 100 and 50, inserting at 2 adds another 50. The other columns keep theirs, so
    // the total grows.
    const float w = t.anchos[size_t(std::clamp(p, 0, int32_t(t.anchos.size()) - 1))];
    t.anchos.insert(t.anchos.begin() + std::min<size_t>(size_t(p), t.anchos.size()), w);
  } else {
    t.anchos.push_back(60.0f);
  }
  // Covered rows are only noted in this pass. Inserting the cells at once would shift the column
  // positions the span tests rely on.
  std::vector<bool> cubierta(size_t(t.filas), false);
  for (int32_t r = 0; r < t.filas; ++r) {
    for (int32_t c = 0; c < p; ++c) {
      CeldaTabla& a = t.celdas[size_t(r)][size_t(c)];
      if (a.cubierta || c + a.columnasAbarcadas <= p) continue;
      ++a.columnasAbarcadas;
      for (int32_t k = r; k < r + a.filasAbarcadas && k < t.filas; ++k) cubierta[size_t(k)] = true;
    }
  }
  for (int32_t r = 0; r < t.filas; ++r) {
    CeldaTabla nueva = celdaVacia();
    nueva.cubierta = cubierta[size_t(r)];
    t.celdas[size_t(r)].insert(t.celdas[size_t(r)].begin() + p, std::move(nueva));
  }
  ++t.columnas;
  nucleo::repararCombinaciones(t);
}

void eliminarColumna(NodoTabla& t, int32_t indice) {
  nucleo::repararCombinaciones(t);
  if (t.columnas < 2) return;
  const int32_t k = std::clamp(indice, 0, t.columnas - 1);
  // The width list may be shorter than the column count, so the index is checked first.
  if (size_t(k) < t.anchos.size()) t.anchos.erase(t.anchos.begin() + k);
  for (int32_t r = 0; r < t.filas; ++r) {
    for (int32_t c = 0; c <= k; ++c) {
      CeldaTabla& a = t.celdas[size_t(r)][size_t(c)];
      // The column version of the test in eliminarFila: a merge starting left of k loses one
      // column, and one starting at k hands its content to the cell on its right.
      if (a.cubierta || c + a.columnasAbarcadas <= k) continue;
      if (c < k) {
        --a.columnasAbarcadas;
      } else if (a.columnasAbarcadas > 1) {
        CeldaTabla nueva = a;
        --nueva.columnasAbarcadas;
        t.celdas[size_t(r)][size_t(k) + 1] = std::move(nueva);
      }
    }
  }
  // The cells go only after the anchors have moved, otherwise the content of a merge starting in
  // column k would be lost with it.
  for (auto& fila : t.celdas) fila.erase(fila.begin() + k);
  --t.columnas;
  nucleo::repararCombinaciones(t);
}

}  // namespace

// The node is copied in, not moved, so that a redo can insert it again. It lands at desde + 1,
// which makes desde + 2 the place to look for the following paragraph.
void InsertarNodo::mutar(std::vector<nucleo::Nodo>& nodos) {
  nodos.insert(nodos.begin() + desde + 1, nuevo);
  asegurarRellenoTras(nodos, size_t(desde) + 2);
}

// Removing a section's only node leaves one fresh paragraph in its place, so undo then replaces
// one node with one.
void EliminarNodo::mutar(std::vector<nucleo::Nodo>& nodos) { quitarNodo(nodos, desde); }

// The table is built anew from the stored sizes at each run, so a redo starts with an empty one.
void InsertarTabla::mutar(std::vector<nucleo::Nodo>& nodos) {
  nodos.insert(nodos.begin() + desde + 1, nucleo::Nodo(nucleo::tablaNueva(filas, columnas, anchoTotal)));
  asegurarRellenoTras(nodos, size_t(desde) + 2);
}

void EliminarTabla::mutar(std::vector<nucleo::Nodo>& nodos) { quitarNodo(nodos, desde); }

// A node of another type is left as it is. An empty function is skipped too, since calling one
// would throw.
void ModificarImagen::mutar(std::vector<nucleo::Nodo>& nodos) {
  if (auto* img = std::get_if<nucleo::NodoImagen>(&nodos[size_t(desde)]); img && modificar) modificar(*img);
}

void ModificarForma::mutar(std::vector<nucleo::Nodo>& nodos) {
  if (auto* f = std::get_if<nucleo::NodoForma>(&nodos[size_t(desde)]); f && modificar) modificar(*f);
}

void ModificarTabla::mutar(std::vector<nucleo::Nodo>& nodos) {
  auto* t = std::get_if<NodoTabla>(&nodos[size_t(desde)]);
  if (!t || !modificar) return;
  modificar(*t);
  // The caller's function may set spans freely, so they are made consistent before the change is
  // reported to the document.
  nucleo::repararCombinaciones(*t);
}

// The index is captured by value and clamped inside the helper at each run, so a redo works on the
// same row as the first run.
InsertarFilaTabla::InsertarFilaTabla(int32_t seccion, int32_t nodo, int32_t indice)
    : ModificarTabla(seccion, nodo, [indice](NodoTabla& t) { insertarFila(t, indice); }) {}

EliminarFilaTabla::EliminarFilaTabla(int32_t seccion, int32_t nodo, int32_t indice)
    : ModificarTabla(seccion, nodo, [indice](NodoTabla& t) { eliminarFila(t, indice); }) {}

InsertarColumnaTabla::InsertarColumnaTabla(int32_t seccion, int32_t nodo, int32_t indice)
    : ModificarTabla(seccion, nodo, [indice](NodoTabla& t) { insertarColumna(t, indice); }) {}

EliminarColumnaTabla::EliminarColumnaTabla(int32_t seccion, int32_t nodo, int32_t indice)
    : ModificarTabla(seccion, nodo, [indice](NodoTabla& t) { eliminarColumna(t, indice); }) {}

}  // namespace editor
