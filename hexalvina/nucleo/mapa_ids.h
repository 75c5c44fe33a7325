#pragma once

// The dependency graph's maps, cell id → a few cell ids, kept flat: one open-addressing table of
// 16-byte slots (id and value), where the value is the single id itself or, for two and more, the
// offset of a pair or a block in one pool of words. Blocks have a power-of-two capacity and are
// recycled through a free list per capacity. A set that grows past a handful of ids (a cell read
// by thousands of formulas) turns its block into a hash set, so adding and removing stay cheap.
// A workbook of a million formulas thus costs a few large arrays, not millions of nodes, and
// copying a map copies three vectors.
//
// Ids are below 2^63, as every claveCelda is (its sheet index is below kMaxHojas): the top bit of a
// value marks a pair or block, and all ones marks an empty place.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace nucleo {

// The ids of one entry, read-only, valid until its map changes. Precedent lists come in the order
// they were stored (ascending); sets of dependents in no particular order.
class VistaIds {
public:
  class Iterador {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = uint64_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const uint64_t*;
    using reference = const uint64_t&;

    Iterador() = default;
    Iterador(const uint64_t* p, const uint64_t* fin) : p_(p), fin_(fin) { saltarHuecos(); }
    reference operator*() const { return *p_; }
    Iterador& operator++() {
      ++p_;
      saltarHuecos();
      return *this;
    }
    Iterador operator++(int) {
      Iterador antes = *this;
      ++*this;
      return antes;
    }
    bool operator==(const Iterador& o) const { return p_ == o.p_; }
    bool operator!=(const Iterador& o) const { return p_ != o.p_; }

  private:
    // Only a hash set has holes.
    void saltarHuecos() {
      while (p_ != fin_ && *p_ == ~uint64_t(0)) ++p_;
    }
    const uint64_t* p_ = nullptr;
    const uint64_t* fin_ = nullptr;
  };

  VistaIds() = default;
  VistaIds(const uint64_t* datos, size_t n, size_t largo, bool disperso)
      : datos_(datos), n_(n), largo_(largo), disperso_(disperso) {}

  Iterador begin() const { return {datos_, datos_ + largo_}; }
  Iterador end() const { return {datos_ + largo_, datos_ + largo_}; }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  size_t count(uint64_t id) const;
  // The ids in their stored order, and ascending.
  std::vector<uint64_t> enVector() const { return std::vector<uint64_t>(begin(), end()); }
  std::vector<uint64_t> ordenados() const;
  // Appends the ids to `salida`, ascending.
  void anexarOrdenados(std::vector<uint64_t>& salida) const;
  // Same ids in the same order.
  bool operator==(const std::vector<uint64_t>& lista) const;
  bool operator!=(const std::vector<uint64_t>& lista) const { return !(*this == lista); }

private:
  const uint64_t* datos_ = nullptr;
  size_t n_ = 0;
  size_t largo_ = 0;  // words to walk: n, or a hash set's capacity
  bool disperso_ = false;
};

namespace detalle {

class MapaIds {
public:
  struct Par {
    uint64_t id;
    VistaIds ids;
  };
  class Iterador {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Par;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Par;

    Iterador(const MapaIds* mapa, size_t ranura) : mapa_(mapa), ranura_(ranura) { saltarHuecos(); }
    Par operator*() const { return {mapa_->ranuras_[ranura_].id, mapa_->vista(ranura_)}; }
    Iterador& operator++() {
      ++ranura_;
      saltarHuecos();
      return *this;
    }
    bool operator==(const Iterador& o) const { return ranura_ == o.ranura_; }
    bool operator!=(const Iterador& o) const { return ranura_ != o.ranura_; }

  private:
    void saltarHuecos() {
      while (ranura_ < mapa_->ranuras_.size() && mapa_->ranuras_[ranura_].id == kHueco) ++ranura_;
    }
    const MapaIds* mapa_;
    size_t ranura_;
  };

  MapaIds();
  MapaIds(const MapaIds&) = default;
  MapaIds& operator=(const MapaIds&) = default;
  // A map moved from is left empty.
  MapaIds(MapaIds&& otro) noexcept;
  MapaIds& operator=(MapaIds&& otro) noexcept;

  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  size_t count(uint64_t id) const { return buscar(id) != kNinguna ? 1 : 0; }
  // The entry's ids; empty when the map has none for it.
  VistaIds de(uint64_t id) const;
  Iterador begin() const { return {this, 0}; }
  Iterador end() const { return {this, ranuras_.size()}; }
  void clear();
  // Gives every id, key or value, the id nuevo(id, otro) puts in `otro`, dropping those for which
  // it returns false; an entry left without ids goes. Ids kept must stay distinct, and a list's
  // order must be one the map keeps (for precedents: ascending). In place: no block is taken,
  // only the slots are laid out again.
  template <class F>
  void remapear(F nuevo) {
    std::vector<Ranura> vivas;
    vivas.reserve(n_);
    std::vector<uint64_t> ids;
    // A list sits far from its slot: the ones a few slots ahead are asked for early.
    constexpr size_t kAdelanto = 16;
    for (size_t i = 0; i < ranuras_.size(); ++i) {
      if (i + kAdelanto < ranuras_.size()) {
        const Ranura& a = ranuras_[i + kAdelanto];
        if (a.id != kHueco && (a.valor & kBloque)) __builtin_prefetch(&pool_[offsetDe(a.valor)]);
      }
      const Ranura r = ranuras_[i];
      if (r.id == kHueco) continue;
      uint64_t id = 0;
      if (!nuevo(r.id, id)) {
        liberar(r.valor);
        continue;
      }
      uint64_t valor = r.valor;
      if (!(valor & kBloque)) {
        if (!nuevo(r.valor, valor)) continue;
      } else if (!(valor & kPar) && dispersoDe(pool_[offsetDe(valor)])) {
        // A hash set is laid out again around its new ids.
        ids.clear();
        for (uint64_t v : vista(i)) {
          uint64_t w = 0;
          if (nuevo(v, w)) ids.push_back(w);
        }
        if (ids.empty()) {
          liberar(valor);
          continue;
        }
        if (ids.size() == 1) {
          liberar(valor);
          valor = ids[0];
        } else {
          reponerDisperso(valor, ids);
        }
      } else {
        // A pair or a list is mapped where it stands, the ids kept closing up.
        const size_t offset = offsetDe(valor);
        const bool par = (valor & kPar) != 0;
        uint64_t* datos = par ? &pool_[offset] : &pool_[offset + 1];
        const size_t n = par ? 2 : cuentaDe(pool_[offset]);
        size_t quedan = 0;
        for (size_t k = 0; k < n; ++k) {
          uint64_t w = 0;
          if (nuevo(datos[k], w)) datos[quedan++] = w;
        }
        if (quedan == 0) {
          liberar(valor);
          continue;
        }
        if (quedan == 1) {
          const uint64_t unico = datos[0];
          liberar(valor);
          valor = unico;
        } else if (!par) {
          pool_[offset] = cabecera(quedan, claseDe(pool_[offset]), false);
        }
      }
      vivas.push_back({id, valor});
    }
    reubicar(vivas);
  }
  // Bytes held by the three arrays (for benchmarks and layout tests).
  size_t bytesReservados() const;

protected:
  static constexpr uint64_t kHueco = ~uint64_t(0);
  static constexpr uint64_t kBloque = uint64_t(1) << 63;
  static constexpr uint64_t kPar = uint64_t(1) << 62;  // with kBloque: two ids, no header
  static constexpr size_t kNinguna = ~size_t(0);
  static constexpr int kClases = 40;

  struct Ranura {
    uint64_t id;
    uint64_t valor;  // the single id, kBloque | kPar | offset of a pair, or kBloque | offset
  };

  size_t buscar(uint64_t id) const;
  // The slot holding `id`, or else the empty one where it would go (kNinguna while the table has
  // no slots); `hallada` says which.
  size_t lugarDe(uint64_t id, bool& hallada) const;
  // Puts `id`, absent, in the slot lugarDe gave (or wherever it goes once the table has grown),
  // with a hole for value.
  size_t ocupar(size_t hueco, uint64_t id);
  // The slot of `id`, made with a hole for value when absent (`nueva` says so).
  size_t ubicar(uint64_t id, bool& nueva);
  // Empties a slot, returning its block to the pool.
  void vaciar(size_t ranura);
  VistaIds vista(size_t ranura) const;
  // Set equality per entry, or list equality when `enOrden`.
  bool igualA(const MapaIds& otro, bool enOrden) const;

  // A block: one header word (count, capacity class, hash flag), then 2^clase words. Two ids, the
  // commonest list of more than one, go in a pair of words without a header instead.
  static uint64_t cabecera(size_t n, int clase, bool disperso) {
    return uint64_t(n) | (uint64_t(clase) << 40) | (disperso ? uint64_t(1) << 48 : 0);
  }
  static size_t cuentaDe(uint64_t cab) { return size_t(cab & ((uint64_t(1) << 40) - 1)); }
  static int claseDe(uint64_t cab) { return int((cab >> 40) & 0xFF); }
  static bool dispersoDe(uint64_t cab) { return (cab >> 48) & 1; }
  // The smallest class that holds n ids.
  static int claseDeCuenta(size_t n);
  static size_t offsetDe(uint64_t valor) { return size_t(valor & ~(kBloque | kPar)); }
  size_t tomarBloque(int clase);
  void devolverBloque(size_t offset);
  size_t tomarPar();
  // Gives back the block or pair a value points to, if any.
  void liberar(uint64_t valor);
  // A hash set's block holding `ids` instead (no more than it held, at least two).
  void reponerDisperso(uint64_t valor, const std::vector<uint64_t>& ids);
  // The table emptied and filled with these slots.
  void reubicar(const std::vector<Ranura>& vivas);

  std::vector<Ranura> ranuras_;
  size_t n_ = 0;
  int desplazamiento_ = 64;
  std::vector<uint64_t> pool_;
  uint64_t libres_[kClases];  // first free block of each class (pairs at 0), or kHueco

private:
  size_t inicio(uint64_t id) const;
  void redimensionar(size_t capacidad);
};

}  // namespace detalle

// Formula → the cell ids it reads, ascending and without repeats.
class MapaPrecedentes : public detalle::MapaIds {
public:
  // `ids` ascending and without repeats; an empty list removes the entry.
  void fijar(uint64_t id, const uint64_t* ids, size_t n);
  void fijar(uint64_t id, const std::vector<uint64_t>& ids) { fijar(id, ids.data(), ids.size()); }
  bool quitar(uint64_t id);
  // fijar with one look-up for the whole change: calls quitado(p) for every id of the list it had
  // and agregado(p) for every id of the new one (which must not touch this map), then stores it.
  // The same list again: false, and nothing is called.
  template <class Quitado, class Agregado>
  bool reemplazar(uint64_t id, const std::vector<uint64_t>& ids, Quitado quitado, Agregado agregado) {
    bool hallada = false;
    const size_t lugar = lugarDe(id, hallada);
    const VistaIds antes = hallada ? vista(lugar) : VistaIds();
    if (antes == ids) return false;
    for (uint64_t p : antes) quitado(p);
    for (uint64_t p : ids) agregado(p);
    fijarEn(lugar, hallada, id, ids.data(), ids.size());
    return true;
  }
  bool operator==(const MapaPrecedentes& o) const { return igualA(o, true); }
  bool operator!=(const MapaPrecedentes& o) const { return !igualA(o, true); }

private:
  // `lugar` and `hallada` as lugarDe gave them, nothing in this map changed since.
  void fijarEn(size_t lugar, bool hallada, uint64_t id, const uint64_t* ids, size_t n);
};

// Cell → the formulas that read it, a set.
class MapaDependientes : public detalle::MapaIds {
public:
  // Nothing happens when it is there already.
  void agregar(uint64_t id, uint64_t dependiente);
  // The entry goes once its set is empty.
  void quitar(uint64_t id, uint64_t dependiente);
  bool operator==(const MapaDependientes& o) const { return igualA(o, false); }
  bool operator!=(const MapaDependientes& o) const { return !igualA(o, false); }

  // Sets of more ids than this become hash sets; back to a plain block below kMaxLineal / 2.
  static constexpr size_t kMaxLineal = 8;

private:
  // Moves a block's ids (and `extra` unless it is a hole) into a new block of that class and kind.
  void rehacerBloque(size_t& offset, int clase, bool disperso, uint64_t extra);
};

}  // namespace nucleo
