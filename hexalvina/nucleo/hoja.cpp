/*
 * Implements a fixed-size block allocator and the lookups, merges and extents of one sheet. The
 * allocator cuts blocks from large slabs, reusing returned ones first. The sheet keeps its cells
 * in a map sorted by row, then column, so range walks go row by row and the last used row is
 * sought from the end. Merges sit in a separate list that is scanned linearly, and an accepted
 * merge also deletes the cells it covers.
 */
#include "nucleo/hoja.h"

#include <algorithm>

namespace nucleo {
namespace detalle {

namespace {
constexpr size_t kBytesBloque = size_t(1) << 18;
}

// A free block stores the link to the next free one in its own bytes, so it must be big enough and
// aligned for Libre. Rounding up keeps consecutive blocks aligned: 20 bytes at alignment 8 become
// (20 + 7) / 8 * 8 = 24.
PoolBloques::PoolBloques(size_t tam, size_t alineacion) : tam_(std::max(tam, sizeof(Libre))) {
  const size_t a = std::max(alineacion, alignof(Libre));
  tam_ = (tam_ + a - 1) / a * a;
}

void* PoolBloques::tomar() {
  ++vivos_;
  if (libres_) {
    Libre* l = libres_;
    libres_ = l->siguiente;
    return l;
  }
  // A slab's tail too short for one block is abandoned. After devolver empties the pool both
  // pointers are null, so the difference is 0 and a new slab is made.
  if (size_t(fin_ - cursor_) < tam_) {
    char* bloque = static_cast<char*>(::operator new(kBytesBloque));
    bloques_.push_back(bloque);
    cursor_ = bloque;
    fin_ = bloque + kBytesBloque;
  }
  void* p = cursor_;
  cursor_ += tam_;
  return p;
}

void PoolBloques::devolver(void* p) {
  Libre* l = static_cast<Libre*>(p);
  l->siguiente = libres_;
  libres_ = l;
  if (--vivos_ == 0) {
    // Nothing lives in the slabs any more: give them all back.
    for (char* b : bloques_) ::operator delete(b);
    // The free list and the cursor point into the slabs just deleted, so they must be reset with
    // them.
    bloques_.clear();
    libres_ = nullptr;
    cursor_ = fin_ = nullptr;
  }
}

}  // namespace detalle

const Celda* Hoja::celda(int32_t fila, int32_t col) const {
  const auto it = celdas.find(claveMapaCelda(fila, col));
  return it == celdas.end() ? nullptr : &it->second;
}

Celda* Hoja::celda(int32_t fila, int32_t col) {
  const auto it = celdas.find(claveMapaCelda(fila, col));
  return it == celdas.end() ? nullptr : &it->second;
}

Celda& Hoja::celdaMut(int32_t fila, int32_t col) { return celdas[claveMapaCelda(fila, col)]; }

void Hoja::quitarCelda(int32_t fila, int32_t col) { celdas.erase(claveMapaCelda(fila, col)); }

const Fusion* Hoja::fusionEn(int32_t fila, int32_t col) const {
  for (const Fusion& f : fusiones)
    if (f.contiene(fila, col)) return &f;
  return nullptr;
}

bool Hoja::fusionar(int32_t fila1, int32_t col1, int32_t fila2, int32_t col2) {
  Fusion nueva{std::min(fila1, fila2), std::min(col1, col2), std::max(fila1, fila2), std::max(col1, col2)};
  if (nueva.fila1 == nueva.fila2 && nueva.col1 == nueva.col2) return false;
  for (const Fusion& f : fusiones)
    if (f.seSolapaCon(nueva)) return false;
  // Keys are gathered first because f must not remove cells during the walk.
  std::vector<uint64_t> cubiertas;
  recorrerRango(nueva.fila1, nueva.col1, nueva.fila2, nueva.col2, [&](int32_t f, int32_t c, const Celda&) {
    if (f != nueva.fila1 || c != nueva.col1) cubiertas.push_back(claveMapaCelda(f, c));
  });
  for (uint64_t k : cubiertas) celdas.erase(k);
  fusiones.push_back(nueva);
  return true;
}

bool Hoja::separar(int32_t fila, int32_t col) {
  for (auto it = fusiones.begin(); it != fusiones.end(); ++it) {
    if (it->contiene(fila, col)) {
      fusiones.erase(it);
      return true;
    }
  }
  return false;
}

int32_t Hoja::anchoColumna(int32_t col) const {
  const auto it = anchosColumna.find(col);
  return it == anchosColumna.end() ? kAnchoColumnaPorDefecto : it->second;
}

int32_t Hoja::altoFila(int32_t fila) const {
  const auto it = altosFila.find(fila);
  return it == altosFila.end() ? kAltoFilaPorDefecto : it->second;
}

int32_t Hoja::ultimaFilaUsada() const {
  int32_t ultima = -1;
  // Row-major order: the last non-empty cell from the end has the greatest row.
  for (auto it = celdas.rbegin(); it != celdas.rend(); ++it) {
    if (it->second.tipo != TipoCelda::Vacia) {
      ultima = std::max(ultima, filaDeClaveMapa(it->first));
      if (filaDeClaveMapa(it->first) >= 0) break;  // negative rows sort last; keep looking past them
    }
  }
  for (const Fusion& f : fusiones) ultima = std::max(ultima, f.fila2);
  return ultima;
}

int32_t Hoja::ultimaColUsada() const {
  int32_t ultima = -1;
  // Keys sort by row first, so the greatest column may be in any row and the whole map is read.
  for (const auto& [clave, c] : celdas)
    if (c.tipo != TipoCelda::Vacia) ultima = std::max(ultima, columnaDeClaveMapa(clave));
  for (const Fusion& f : fusiones) ultima = std::max(ultima, f.col2);
  return ultima;
}

size_t Hoja::contarCeldasEnRango(int32_t fila1, int32_t col1, int32_t fila2, int32_t col2) const {
  size_t n = 0;
  recorrerRango(fila1, col1, fila2, col2, [&](int32_t, int32_t, const Celda&) { ++n; });
  return n;
}

bool operator==(const Hoja& a, const Hoja& b) {
  // Sizes are compared as stored: an explicit width of 88 differs from an absent one, though
  // anchoColumna returns 88 for both. Merge order counts too.
  return a.nombre == b.nombre && a.celdas == b.celdas && a.fusiones == b.fusiones &&
         a.anchosColumna == b.anchosColumna && a.altosFila == b.altosFila &&
         a.filasInmovilizadas == b.filasInmovilizadas && a.columnasInmovilizadas == b.columnasInmovilizadas;
}

}  // namespace nucleo
