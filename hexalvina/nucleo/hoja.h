#pragma once

#include <cstdint>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "nucleo/tipos.h"

namespace nucleo {

namespace detalle {

// Fixed-size blocks carved from large slabs, with a free list: a sheet of a million cells costs
// a few hundred allocations instead of a million. All slabs go back to the system once every
// block is free again. Like the whole model, it is used from one thread only.
class PoolBloques {
public:
  explicit PoolBloques(size_t tam);
  void* tomar();
  void devolver(void* p);

private:
  struct Libre {
    Libre* siguiente;
  };
  size_t tam_;
  Libre* libres_ = nullptr;
  char* cursor_ = nullptr;
  char* fin_ = nullptr;
  size_t vivos_ = 0;
  std::vector<char*> bloques_;
};

// One pool per block size, never destroyed: cells held by static workbooks may outlive every
// other static object.
template <size_t Tam>
PoolBloques& poolDeTamano() {
  static PoolBloques* const pool = new PoolBloques(Tam);
  return *pool;
}

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUsarPool = false;  // the sanitizer must see every node on its own
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUsarPool = false;
#else
inline constexpr bool kUsarPool = true;
#endif
#else
inline constexpr bool kUsarPool = true;
#endif

// Stateless allocator over the pool of its node size; any other request goes to operator new.
template <class T>
struct AsignadorNodos {
  using value_type = T;
  AsignadorNodos() = default;
  template <class U>
  AsignadorNodos(const AsignadorNodos<U>&) noexcept {}
  T* allocate(size_t n) {
    if (kUsarPool && n == 1 && alignof(T) <= alignof(std::max_align_t))
      return static_cast<T*>(poolDeTamano<sizeof(T)>().tomar());
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (kUsarPool && n == 1 && alignof(T) <= alignof(std::max_align_t)) poolDeTamano<sizeof(T)>().devolver(p);
    else std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const AsignadorNodos<U>&) const noexcept { return true; }
  template <class U>
  bool operator!=(const AsignadorNodos<U>&) const noexcept { return false; }
};

}  // namespace detalle

// The cells of a sheet, keyed by claveMapaCelda(fila, col). An ordered map: iteration runs in
// row-major order (row, then column, both ascending for coordinates inside the grid), so a range
// walks only the cells that exist (see Hoja::recorrerRango). Lookups are logarithmic.
using MapaCeldas = std::map<uint64_t, Celda, std::less<uint64_t>,
                            detalle::AsignadorNodos<std::pair<const uint64_t, Celda>>>;

// One sheet; a plain value type (the editor's snapshots copy whole sheets).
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
