#pragma once

#include <cstdint>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "nucleo/mapa_celdas.h"
#include "nucleo/tipos.h"

namespace nucleo {

// One sheet; a plain value type (the editor's snapshots copy whole sheets, which shares their
// cells until either copy writes them; see MapaCeldas).
struct Hoja {
  std::string nombre = "Hoja 1";
  MapaCeldas celdas;
  std::vector<Fusion> fusiones;                     // in the order they were made or read
  std::unordered_map<int32_t, int32_t> anchosColumna;  // column → pixels; absent means 88
  std::unordered_map<int32_t, int32_t> altosFila;      // row → pixels; absent means 24
  int32_t filasInmovilizadas = 0;
  int32_t columnasInmovilizadas = 0;

  static constexpr int32_t kAnchoColumnaPorDefecto = 88;
  static constexpr int32_t kAltoFilaPorDefecto = 24;

  const Celda* celda(int32_t fila, int32_t col) const;
  Celda* celda(int32_t fila, int32_t col);
  // Created with the defaults when absent.
  Celda& celdaMut(int32_t fila, int32_t col);
  // Removes content and format; nothing when absent.
  void quitarCelda(int32_t fila, int32_t col);

  // The first merge (in vector order) containing the position, or null.
  const Fusion* fusionEn(int32_t fila, int32_t col) const;
  // Normalises the corners; refuses a single cell or an overlap with an existing merge. On success
  // removes every cell of the rectangle but the top-left one and appends the merge.
  bool fusionar(int32_t fila1, int32_t col1, int32_t fila2, int32_t col2);
  // Removes the first merge containing the position; cells are not touched.
  bool separar(int32_t fila, int32_t col);

  int32_t anchoColumna(int32_t col) const;
  int32_t altoFila(int32_t fila) const;

  // Greatest row (column) among non-Vacia cells and merge bottoms (right edges); -1 when none.
  int32_t ultimaFilaUsada() const;
  int32_t ultimaColUsada() const;

  // Calls f(fila, col, celda) for every existing cell of the inclusive rectangle, in row-major
  // order. Cost: O(cells visited + rows holding cells) lookups, never the rectangle's area. When f
  // returns bool, false stops the walk. Coordinates must be inside the grid (0 ≤ fila1 ≤ fila2,
  // 0 ≤ col1 ≤ col2). Do not add or remove cells of this sheet from inside f.
  template <class F>
  void recorrerRango(int32_t fila1, int32_t col1, int32_t fila2, int32_t col2, F&& f) const {
    recorrer(celdas, fila1, col1, fila2, col2, f);
  }
  template <class F>
  void recorrerRangoMut(int32_t fila1, int32_t col1, int32_t fila2, int32_t col2, F&& f) {
    recorrer(celdas, fila1, col1, fila2, col2, f);
  }
  // Number of existing cells in the rectangle.
  size_t contarCeldasEnRango(int32_t fila1, int32_t col1, int32_t fila2, int32_t col2) const;

private:
  template <class Mapa, class F>
  static void recorrer(Mapa& mapa, int32_t fila1, int32_t col1, int32_t fila2, int32_t col2, F& f) {
    if (fila1 < 0 || col1 < 0 || fila1 > fila2 || col1 > col2) return;
    const uint64_t fin = claveMapaCelda(fila2, col2);
    auto it = mapa.lower_bound(claveMapaCelda(fila1, col1));
    while (it != mapa.end() && it->first <= fin) {
      const int32_t fila = filaDeClaveMapa(it->first);
      const int32_t col = columnaDeClaveMapa(it->first);
      if (uint32_t(col) < uint32_t(col1)) {
        it = mapa.lower_bound(claveMapaCelda(fila, col1));
        continue;
      }
      if (uint32_t(col) > uint32_t(col2)) {
        if (fila >= fila2) break;
        it = mapa.lower_bound(claveMapaCelda(fila + 1, col1));
        continue;
      }
      if constexpr (std::is_same_v<decltype(f(fila, col, it->second)), bool>) {
        if (!f(fila, col, it->second)) return;
      } else {
        f(fila, col, it->second);
      }
      ++it;
    }
  }
};

bool operator==(const Hoja& a, const Hoja& b);
inline bool operator!=(const Hoja& a, const Hoja& b) { return !(a == b); }

}  // namespace nucleo
