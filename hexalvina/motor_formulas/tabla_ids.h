#pragma once

// A hash table keyed by cell ids for the engine's own per-formula state: the entries in one dense
// array (in insertion order, until a removal moves the last one into the gap) and open addressing
// over their positions. A look-up costs one probe into a small array and one read of the entry,
// where a node-based map would chase two or three pointers; a table of 200 000 formulas makes no
// allocation per entry.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "nucleo/tipos.h"

namespace motor_formulas {

template <class V>
class TablaIds {
public:
  struct Entrada {
    uint64_t id;
    V valor;
  };

  size_t size() const { return entradas_.size(); }
  bool empty() const { return entradas_.empty(); }
  // Entries in positions 0..size()-1; `posicion` answers where an id sits.
  Entrada& operator[](size_t posicion) { return entradas_[posicion]; }
  const Entrada& operator[](size_t posicion) const { return entradas_[posicion]; }

  static constexpr size_t kNinguna = SIZE_MAX;
  size_t posicion(uint64_t id) const {
    if (ranuras_.empty()) return kNinguna;
    for (size_t i = inicio(id);; i = (i + 1) & mascara_) {
      const uint32_t r = ranuras_[i];
      if (r == 0) return kNinguna;
      if (entradas_[r - 1].id == id) return r - 1;
    }
  }
  V* buscar(uint64_t id) {
    const size_t p = posicion(id);
    return p == kNinguna ? nullptr : &entradas_[p].valor;
  }
  const V* buscar(uint64_t id) const {
    const size_t p = posicion(id);
    return p == kNinguna ? nullptr : &entradas_[p].valor;
  }

  // Asks the cache for the slot `id` would be looked up in, ahead of the look-up.
  void anticipar(uint64_t id) const {
    if (!ranuras_.empty()) __builtin_prefetch(&ranuras_[inicio(id)]);
  }

  // The position of `id`, appended with a default value when absent (`agregada` says so).
  size_t insertar(uint64_t id, bool& agregada) {
    reservar(entradas_.size() + 1);
    size_t i = inicio(id);
    for (;; i = (i + 1) & mascara_) {
      const uint32_t r = ranuras_[i];
      if (r == 0) break;
      if (entradas_[r - 1].id == id) {
        agregada = false;
        return r - 1;
      }
    }
    entradas_.push_back({id, V{}});
    ranuras_[i] = uint32_t(entradas_.size());
    agregada = true;
    return entradas_.size() - 1;
  }
  V& operator()(uint64_t id) {
    bool agregada = false;
    return entradas_[insertar(id, agregada)].valor;
  }

  // Removes `id`; the last entry moves into its position.
  bool quitar(uint64_t id) {
    const size_t p = posicion(id);
    if (p == kNinguna) return false;
    vaciarRanura(ranuraDe(p));
    const size_t ultima = entradas_.size() - 1;
    if (p != ultima) {
      ranuras_[ranuraDe(ultima)] = uint32_t(p + 1);
      entradas_[p] = std::move(entradas_[ultima]);
    }
    entradas_.pop_back();
    return true;
  }
  // Removes every entry for which quitar(entrada) is true.
  template <class P>
  void quitarSi(P quitarla) {
    for (size_t p = entradas_.size(); p-- > 0;)
      if (quitarla(entradas_[p])) quitar(entradas_[p].id);
  }
  void clear() {
    entradas_.clear();
    ranuras_.clear();
    mascara_ = 0;
  }
  // Room for `cuantas` entries, at most half the slots.
  void reservar(size_t cuantas) {
    if (cuantas > entradas_.capacity() && cuantas > entradas_.size() + 1) entradas_.reserve(cuantas);
    if (cuantas * 2 <= ranuras_.size()) return;
    size_t capacidad = 16;
    int bits = 4;
    while (capacidad < cuantas * 2) {
      capacidad *= 2;
      ++bits;
    }
    ranuras_.assign(capacidad, 0);
    mascara_ = capacidad - 1;
    desplazamiento_ = 64 - bits;
    for (size_t p = 0; p < entradas_.size(); ++p) {
      size_t i = inicio(entradas_[p].id);
      while (ranuras_[i] != 0) i = (i + 1) & mascara_;
      ranuras_[i] = uint32_t(p + 1);
    }
  }

private:
  size_t inicio(uint64_t id) const { return nucleo::ranuraInicialDeCelda(id, desplazamiento_); }
  size_t ranuraDe(size_t p) const {
    size_t i = inicio(entradas_[p].id);
    while (ranuras_[i] != p + 1) i = (i + 1) & mascara_;
    return i;
  }
  // Linear probing without tombstones: the entries after the gap that may fill it move back.
  void vaciarRanura(size_t hueco) {
    ranuras_[hueco] = 0;
    for (size_t i = (hueco + 1) & mascara_; ranuras_[i] != 0; i = (i + 1) & mascara_) {
      const size_t deseada = inicio(entradas_[ranuras_[i] - 1].id);
      // The entry at i may move to the gap when its home does not lie in (hueco, i].
      const bool entre = hueco <= i ? (deseada > hueco && deseada <= i) : (deseada > hueco || deseada <= i);
      if (entre) continue;
      ranuras_[hueco] = ranuras_[i];
      ranuras_[i] = 0;
      hueco = i;
    }
  }

  std::vector<Entrada> entradas_;
  std::vector<uint32_t> ranuras_;
  size_t mascara_ = 0;
  int desplazamiento_ = 64;
};

}  // namespace motor_formulas
