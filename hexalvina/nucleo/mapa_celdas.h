#pragma once

// The cells of a sheet, keyed by claveMapaCelda(fila, col) and iterated in row-major order, as an
// ordered map would be. Inside, the rows are cut in bands of kFilasPorBanda, each band an ordered
// map of its own held through a shared pointer: copying a sheet (the editor's snapshots copy whole
// workbooks) shares every band, and a band is copied only when it is written while shared. So a
// snapshot of 200 000 cells costs a few thousand pointers, and an edit copies the bands it touches.
//
// Writing means any non-const access: operator[], non-const find / lower_bound / begin (a
// non-const iterator copies each shared band it enters), erase, extract, insert. Const access
// never copies. A pointer or reference to a cell obtained from a non-const access stays valid
// until that cell is removed, but it must not be written through after the sheet has been copied
// (the band may be shared again by then): take it again after a snapshot. A pointer obtained from
// a const access must never be written through.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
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

class MapaCeldas {
public:
  using Banda = std::map<uint64_t, Celda, std::less<uint64_t>,
                         detalle::AsignadorNodos<std::pair<const uint64_t, Celda>>>;
  using key_type = uint64_t;
  using mapped_type = Celda;
  using value_type = Banda::value_type;
  using node_type = Banda::node_type;
  using size_type = size_t;

  static constexpr int32_t kFilasPorBanda = 16;
  static uint32_t bandaDe(uint64_t clave) { return uint32_t(clave >> 32) / uint32_t(kFilasPorBanda); }

private:
  struct Tramo {
    uint32_t banda;
    std::shared_ptr<Banda> celdas;  // never empty
  };

  template <bool Constante>
  class Iterador {
    using Mapa = std::conditional_t<Constante, const MapaCeldas, MapaCeldas>;
    using Interno = std::conditional_t<Constante, Banda::const_iterator, Banda::iterator>;

  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = MapaCeldas::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Constante, const value_type&, value_type&>;
    using pointer = std::conditional_t<Constante, const value_type*, value_type*>;

    Iterador() = default;
    Iterador(Mapa* mapa, size_t tramo, Interno it) : mapa_(mapa), tramo_(tramo), it_(it) {}
    // A mutable iterator reads as a constant one.
    template <bool C = Constante, class = std::enable_if_t<C>>
    Iterador(const Iterador<false>& o) : mapa_(o.mapa_), tramo_(o.tramo_), it_(o.it_) {}

    reference operator*() const { return *it_; }
    pointer operator->() const { return &*it_; }
    Iterador& operator++() {
      if (++it_ == banda(tramo_).end()) {
        ++tramo_;
        if (tramo_ < mapa_->tramos_.size()) it_ = banda(tramo_).begin();
      }
      return *this;
    }
    Iterador operator++(int) {
      Iterador r = *this;
      ++*this;
      return r;
    }
    Iterador& operator--() {
      if (tramo_ >= mapa_->tramos_.size() || it_ == banda(tramo_).begin()) {
        --tramo_;
        it_ = banda(tramo_).end();
      }
      --it_;
      return *this;
    }
    Iterador operator--(int) {
      Iterador r = *this;
      --*this;
      return r;
    }
    bool operator==(const Iterador& b) const {
      if (tramo_ != b.tramo_) return false;
      return mapa_ == nullptr || tramo_ >= mapa_->tramos_.size() || it_ == b.it_;
    }
    bool operator!=(const Iterador& b) const { return !(*this == b); }

  private:
    friend class MapaCeldas;
    friend class Iterador<true>;
    auto& banda(size_t t) const {
      if constexpr (Constante) return static_cast<const Banda&>(*mapa_->tramos_[t].celdas);
      else return mapa_->bandaPropia(t);
    }

    Mapa* mapa_ = nullptr;
    size_t tramo_ = 0;
    Interno it_{};
  };

public:
  using iterator = Iterador<false>;
  using const_iterator = Iterador<true>;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  MapaCeldas() = default;
  MapaCeldas(const MapaCeldas& o) : tramos_(o.tramos_), tam_(o.tam_) {}
  MapaCeldas& operator=(const MapaCeldas& o) {
    tramos_ = o.tramos_;
    tam_ = o.tam_;
    return *this;
  }
  MapaCeldas(MapaCeldas&& o) noexcept : tramos_(std::move(o.tramos_)), tam_(std::exchange(o.tam_, 0)) {
    o.tramos_.clear();
  }
  MapaCeldas& operator=(MapaCeldas&& o) noexcept {
    tramos_ = std::move(o.tramos_);
    tam_ = std::exchange(o.tam_, 0);
    o.tramos_.clear();
    return *this;
  }

  size_t size() const { return tam_; }
  bool empty() const { return tam_ == 0; }
  void clear() {
    tramos_.clear();
    tam_ = 0;
  }

  iterator begin() { return tramos_.empty() ? end() : iterator(this, 0, bandaPropia(0).begin()); }
  iterator end() { return iterator(this, tramos_.size(), {}); }
  const_iterator begin() const { return cbegin(); }
  const_iterator end() const { return cend(); }
  const_iterator cbegin() const {
    return tramos_.empty() ? cend() : const_iterator(this, 0, tramos_[0].celdas->cbegin());
  }
  const_iterator cend() const { return const_iterator(this, tramos_.size(), {}); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  const_iterator find(uint64_t clave) const {
    const size_t t = tramoDe(bandaDe(clave));
    if (t == kNinguno) return cend();
    auto it = tramos_[t].celdas->find(clave);
    return it == tramos_[t].celdas->cend() ? cend() : const_iterator(this, t, it);
  }
  iterator find(uint64_t clave) {
    const size_t t = tramoDe(bandaDe(clave));
    if (t == kNinguno) return end();
    // Looked up first, so that a miss copies nothing.
    std::shared_ptr<Banda>& p = tramos_[t].celdas;
    const auto it = p->find(clave);
    if (it == p->end()) return end();
    if (p.use_count() == 1) return iterator(this, t, it);
    return iterator(this, t, copiarBanda(t).find(clave));
  }
  size_t count(uint64_t clave) const { return find(clave) == cend() ? 0 : 1; }
  const Celda& at(uint64_t clave) const;
  Celda& at(uint64_t clave);

  const_iterator lower_bound(uint64_t clave) const {
    size_t t = primerTramoDesde(bandaDe(clave));
    if (t >= tramos_.size()) return cend();
    const Banda& b = *tramos_[t].celdas;
    auto it = b.lower_bound(clave);
    if (it != b.cend()) return const_iterator(this, t, it);
    ++t;
    return t < tramos_.size() ? const_iterator(this, t, tramos_[t].celdas->cbegin()) : cend();
  }
  iterator lower_bound(uint64_t clave) {
    size_t t = primerTramoDesde(bandaDe(clave));
    if (t >= tramos_.size()) return end();
    if (tramos_[t].celdas->lower_bound(clave) == tramos_[t].celdas->end()) ++t;
    if (t >= tramos_.size()) return end();
    Banda& b = bandaPropia(t);
    return iterator(this, t, b.lower_bound(clave));
  }

  Celda& operator[](uint64_t clave) { return try_emplace(clave).first->second; }
  template <class... A>
  std::pair<iterator, bool> try_emplace(uint64_t clave, A&&... a) {
    const size_t t = tramoParaEscribir(clave);
    Banda& b = *tramos_[t].celdas;
    const size_t antes = b.size();
    typename Banda::iterator it;
    try {
      it = b.try_emplace(clave, std::forward<A>(a)...).first;
    } catch (...) {
      quitarTramoSiVacio(t);
      throw;
    }
    const bool nueva = b.size() != antes;
    tam_ += nueva;
    return {iterator(this, t, it), nueva};
  }
  // The hint is taken as «at the end» (a reader adds cells in key order): a key in the last band
  // goes in with that band's end as its hint, past its last key without a search.
  template <class... A>
  iterator try_emplace(const_iterator, uint64_t clave, A&&... a) {
    if (!tramos_.empty() && tramos_.back().banda == bandaDe(clave)) {
      const size_t t = tramos_.size() - 1;
      Banda& b = bandaPropia(t);
      const size_t antes = b.size();
      auto it = b.try_emplace(b.end(), clave, std::forward<A>(a)...);
      tam_ += b.size() != antes;
      return iterator(this, t, it);
    }
    return try_emplace(clave, std::forward<A>(a)...).first;
  }
  template <class V>
  std::pair<iterator, bool> insert_or_assign(uint64_t clave, V&& v) {
    auto r = try_emplace(clave);
    r.first->second = std::forward<V>(v);
    return r;
  }
  size_t erase(uint64_t clave);
  node_type extract(const_iterator posicion);
  iterator insert(const_iterator, node_type&& nodo);

  friend bool operator==(const MapaCeldas& a, const MapaCeldas& b);
  friend bool operator!=(const MapaCeldas& a, const MapaCeldas& b) { return !(a == b); }

private:
  static constexpr size_t kNinguno = SIZE_MAX;

  // The position of the band in tramos_, or kNinguno; the first band at or after it.
  size_t tramoDe(uint32_t banda) const;
  size_t primerTramoDesde(uint32_t banda) const;
  // The band as this map's own (copied first when shared).
  Banda& bandaPropia(size_t t) {
    std::shared_ptr<Banda>& p = tramos_[t].celdas;
    return p.use_count() == 1 ? *p : copiarBanda(t);
  }
  Banda& copiarBanda(size_t t);
  // The position of the band for a key, created (empty) when missing and made this map's own;
  // the caller adds to it at once, or removes it again.
  size_t tramoParaEscribir(uint64_t clave);
  void quitarTramoSiVacio(size_t t);

  std::vector<Tramo> tramos_;  // ascending by band
  size_t tam_ = 0;
};

}  // namespace nucleo
