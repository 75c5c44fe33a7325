#pragma once

// The cells of a sheet, keyed by claveMapaCelda(fila, col) and iterated in row-major order, as an
// ordered map would be. Inside, the rows are cut in bands of kFilasPorBanda, each band a sorted
// array of pointers to its cells, held through a shared pointer: copying a sheet (the editor's
// snapshots copy whole workbooks) shares every band, and a band is copied only when it is written
// while shared. So a snapshot of 200 000 cells costs a few thousand pointers, and an edit copies
// the bands it touches. Each cell (key and Celda) sits in a pooled block of its own, so it never
// moves while it exists; the array costs one pointer per cell.
//
// Writing means any non-const access: operator[], non-const find / lower_bound / begin (a
// non-const iterator copies each shared band it enters), erase, extract, insert. Const access
// never copies. A pointer or reference to a cell obtained from a non-const access stays valid
// until that cell is removed, but it must not be written through after the sheet has been copied
// (the band may be shared again by then): take it again after a snapshot. A pointer obtained from
// a const access must never be written through.
//
// Unlike a map's, iterators are invalidated by any insertion or removal in the sheet (the arrays
// shift); pointers and references to the cells themselves are not.
//
// desplazarLineas moves whole rows or columns at once, as inserting or deleting lines does: the
// bands before the first moved row are left as they are (still shared), a cell of a band of this
// map's own is rekeyed where it is, and a cell of a shared band is copied once, straight into its
// new band.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "nucleo/tipos.h"

namespace nucleo {

// Line v (a row or a column) after inserting n lines at pos (n > 0) or deleting the lines
// [pos, pos - n) (n < 0); -1 when it is deleted.
inline int64_t lineaDesplazada(int64_t v, int64_t pos, int64_t n) {
  if (n > 0) return v >= pos ? v + n : v;
  if (v < pos) return v;
  if (v < pos - n) return -1;
  return v + n;
}

namespace detalle {

// Fixed-size blocks carved from large slabs, with a free list: a sheet of a million cells costs
// a few hundred allocations instead of a million. All slabs go back to the system once every
// block is free again. Like the whole model, it is used from one thread only.
class PoolBloques {
public:
  explicit PoolBloques(size_t tam, size_t alineacion = alignof(std::max_align_t));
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
  using key_type = uint64_t;
  using mapped_type = Celda;
  using value_type = std::pair<const uint64_t, Celda>;
  using size_type = size_t;

  // A cell taken out of the map with extract and put back (under another key, if wanted) with
  // insert, without copying it, as a map's node handle.
  class node_type {
  public:
    node_type() = default;
    node_type(node_type&& o) noexcept : celda_(std::exchange(o.celda_, nullptr)), clave_(o.clave_) {}
    node_type& operator=(node_type&& o) noexcept {
      if (this != &o) {
        liberar();
        celda_ = std::exchange(o.celda_, nullptr);
        clave_ = o.clave_;
      }
      return *this;
    }
    ~node_type() { liberar(); }
    bool empty() const { return celda_ == nullptr; }
    explicit operator bool() const { return celda_ != nullptr; }
    uint64_t& key() { return clave_; }
    uint64_t key() const { return clave_; }
    Celda& mapped() const { return celda_->second; }

  private:
    friend class MapaCeldas;
    explicit node_type(value_type* celda) : celda_(celda), clave_(celda->first) {}
    void liberar() noexcept;
    // The block, under the handle's key (rebuilt in place when the key was changed); the handle
    // is left empty.
    value_type* soltar() noexcept;

    value_type* celda_ = nullptr;
    uint64_t clave_ = 0;
  };

  static constexpr int32_t kFilasPorBanda = 16;
  static uint32_t bandaDe(uint64_t clave) { return uint32_t(clave >> 32) / uint32_t(kFilasPorBanda); }

private:
  // Pointers in key order. Taking the first one only moves the start (a sheet drained from its
  // first cell onwards costs no shifting); the room is given back once it outgrows what is left.
  class Punteros {
  public:
    value_type* const* data() const { return v_.data() + desde_; }
    value_type* const* begin() const { return data(); }
    value_type* const* end() const { return v_.data() + v_.size(); }
    size_t size() const { return v_.size() - desde_; }
    bool empty() const { return v_.size() == desde_; }
    value_type* operator[](size_t i) const { return v_[desde_ + i]; }
    value_type* back() const { return v_.back(); }
    void reserve(size_t n) { v_.reserve(desde_ + n); }
    // Room for one more, growing as push_back would (so that insertar then cannot fail).
    void hacerLugar() {
      if (v_.size() == v_.capacity()) v_.reserve(std::max<size_t>(2 * v_.size(), 4));
    }
    void push_back(value_type* c) { v_.push_back(c); }
    // n empty places, each filled later with poner.
    void ponerTamano(size_t n) {
      v_.assign(n, nullptr);
      desde_ = 0;
    }
    void poner(size_t i, value_type* c) { v_[desde_ + i] = c; }
    // Forgets every cell without destroying it (they have gone to another band).
    void soltarTodas() {
      v_.clear();
      desde_ = 0;
    }
    void insertar(size_t i, value_type* c) {
      if (i == 0 && desde_ > 0) v_[--desde_] = c;
      else v_.insert(v_.begin() + ptrdiff_t(desde_ + i), c);
    }
    void quitar(size_t i) {
      if (i > 0) {
        v_.erase(v_.begin() + ptrdiff_t(desde_ + i));
      } else if (++desde_ == v_.size()) {
        v_.clear();
        desde_ = 0;
      } else if (desde_ >= 16 && desde_ > size()) {
        compactar();
      }
    }
    void shrink_to_fit() {
      compactar();
      v_.shrink_to_fit();
    }

  private:
    void compactar() {
      v_.erase(v_.begin(), v_.begin() + ptrdiff_t(desde_));
      desde_ = 0;
    }
    std::vector<value_type*> v_;
    size_t desde_ = 0;  // v_[0, desde_) are taken
  };

  // The cells of one band in key order; a copy copies every cell. Only a band being built by
  // desplazarLineas holds empty places (null), until it is complete.
  struct Banda {
    Punteros celdas;

    Banda() = default;
    Banda(const Banda& o);
    Banda& operator=(const Banda&) = delete;
    ~Banda();
    // First position whose key is not less than clave.
    size_t posicion(uint64_t clave) const {
      size_t desde = 0, n = celdas.size();
      while (n > 0) {
        const size_t mitad = n / 2;
        if (celdas[desde + mitad]->first < clave) {
          desde += mitad + 1;
          n -= mitad + 1;
        } else {
          n = mitad;
        }
      }
      return desde;
    }
    bool tiene(size_t i, uint64_t clave) const { return i < celdas.size() && celdas[i]->first == clave; }
  };
  struct Tramo {
    uint32_t banda;
    std::shared_ptr<Banda> celdas;  // never empty
  };

  template <bool Constante>
  class Iterador {
    using Mapa = std::conditional_t<Constante, const MapaCeldas, MapaCeldas>;

  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = MapaCeldas::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Constante, const value_type&, value_type&>;
    using pointer = std::conditional_t<Constante, const value_type*, value_type*>;

    Iterador() = default;
    // A mutable iterator reads as a constant one.
    template <bool C = Constante, class = std::enable_if_t<C>>
    Iterador(const Iterador<false>& o) : mapa_(o.mapa_), tramo_(o.tramo_), pos_(o.pos_), fin_(o.fin_) {}

    reference operator*() const { return **pos_; }
    pointer operator->() const { return *pos_; }
    Iterador& operator++() {
      if (++pos_ == fin_) entrar(tramo_ + 1, false);
      return *this;
    }
    Iterador operator++(int) {
      Iterador r = *this;
      ++*this;
      return r;
    }
    Iterador& operator--() {
      if (tramo_ >= mapa_->tramos_.size() || pos_ == mapa_->tramos_[tramo_].celdas->celdas.data())
        entrar(tramo_ - 1, true);
      --pos_;
      return *this;
    }
    Iterador operator--(int) {
      Iterador r = *this;
      --*this;
      return r;
    }
    bool operator==(const Iterador& b) const { return pos_ == b.pos_ && tramo_ == b.tramo_; }
    bool operator!=(const Iterador& b) const { return !(*this == b); }

  private:
    friend class MapaCeldas;
    friend class Iterador<true>;
    Iterador(Mapa* mapa, size_t tramo, size_t i) : mapa_(mapa) {
      entrar(tramo, false);
      if (pos_) pos_ += i;
    }
    // At the first cell of band t (past its last one when alFinal), or at the end when t is past
    // the last band. A mutable iterator makes the band the map's own first.
    void entrar(size_t t, bool alFinal) {
      tramo_ = t;
      if (t >= mapa_->tramos_.size()) {
        pos_ = fin_ = nullptr;
        return;
      }
      const Banda* b;
      if constexpr (Constante) b = mapa_->tramos_[t].celdas.get();
      else b = &mapa_->bandaPropia(t);
      pos_ = b->celdas.data();
      fin_ = pos_ + b->celdas.size();
      if (alFinal) pos_ = fin_;
    }

    Mapa* mapa_ = nullptr;
    size_t tramo_ = 0;
    value_type* const* pos_ = nullptr;  // null at the end
    value_type* const* fin_ = nullptr;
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

  iterator begin() { return iterator(this, 0, 0); }
  iterator end() { return iterator(this, tramos_.size(), 0); }
  const_iterator begin() const { return cbegin(); }
  const_iterator end() const { return cend(); }
  const_iterator cbegin() const { return const_iterator(this, 0, 0); }
  const_iterator cend() const { return const_iterator(this, tramos_.size(), 0); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  const_iterator find(uint64_t clave) const {
    const size_t t = tramoDe(bandaDe(clave));
    if (t == kNinguno) return cend();
    const Banda& b = *tramos_[t].celdas;
    const size_t i = b.posicion(clave);
    return b.tiene(i, clave) ? const_iterator(this, t, i) : cend();
  }
  // Looked up first, so that a miss copies nothing; a copied band keeps its positions.
  iterator find(uint64_t clave) {
    const size_t t = tramoDe(bandaDe(clave));
    if (t == kNinguno) return end();
    const Banda& b = *tramos_[t].celdas;
    const size_t i = b.posicion(clave);
    return b.tiene(i, clave) ? iterator(this, t, i) : end();
  }
  size_t count(uint64_t clave) const { return find(clave) == cend() ? 0 : 1; }
  const Celda& at(uint64_t clave) const;
  Celda& at(uint64_t clave);

  const_iterator lower_bound(uint64_t clave) const {
    const size_t t = primerTramoDesde(bandaDe(clave));
    if (t >= tramos_.size()) return cend();
    const size_t i = tramos_[t].celdas->posicion(clave);
    return i < tramos_[t].celdas->celdas.size() ? const_iterator(this, t, i) : const_iterator(this, t + 1, 0);
  }
  iterator lower_bound(uint64_t clave) {
    const size_t t = primerTramoDesde(bandaDe(clave));
    if (t >= tramos_.size()) return end();
    const size_t i = tramos_[t].celdas->posicion(clave);
    return i < tramos_[t].celdas->celdas.size() ? iterator(this, t, i) : iterator(this, t + 1, 0);
  }

  Celda& operator[](uint64_t clave) { return try_emplace(clave).first->second; }
  template <class... A>
  std::pair<iterator, bool> try_emplace(uint64_t clave, A&&... a) {
    const size_t t = tramoParaEscribir(clave);
    Banda& b = *tramos_[t].celdas;
    const size_t i = b.posicion(clave);
    if (b.tiene(i, clave)) return {iterator(this, t, i), false};
    try {
      meter(b, i, crear(clave, std::forward<A>(a)...));
    } catch (...) {
      quitarTramoSiVacio(t);
      throw;
    }
    return {iterator(this, t, i), true};
  }
  // The hint is taken as «at the end» (a reader adds cells in key order): a key past the last one
  // of the last band goes in without a search. A key past the last band starts a new one, and the
  // band before it, complete by then in such a reading, gives back its spare room.
  template <class... A>
  iterator try_emplace(const_iterator, uint64_t clave, A&&... a) {
    if (!tramos_.empty()) {
      Tramo& ultimo = tramos_.back();
      if (ultimo.banda == bandaDe(clave) && ultimo.celdas->celdas.back()->first < clave) {
        const size_t t = tramos_.size() - 1;
        Banda& b = bandaPropia(t);
        const size_t i = b.celdas.size();
        meter(b, i, crear(clave, std::forward<A>(a)...));
        return iterator(this, t, i);
      }
      if (ultimo.banda < bandaDe(clave) && ultimo.celdas.use_count() == 1) ultimo.celdas->celdas.shrink_to_fit();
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
  // When the key is already present the handle keeps its cell and the present one is returned.
  iterator insert(const_iterator, node_type&& nodo);

  // Every cell moves from its line v on one axis (its row when filas, else its column) to
  // lineaDesplazada(v, pos, n); a cell whose line is deleted or falls outside [0, limite) is
  // removed. Nothing changes when n is 0. On failure (bad_alloc) the map is left as it was.
  // Pointers to the cells of bands of this map's own stay valid, as for a node moved by extract
  // and insert.
  void desplazarLineas(bool filas, int32_t pos, int32_t n, int32_t limite);

  friend bool operator==(const MapaCeldas& a, const MapaCeldas& b);
  friend bool operator!=(const MapaCeldas& a, const MapaCeldas& b) { return !(a == b); }

private:
  static constexpr size_t kNinguno = SIZE_MAX;

  // Blocks for single cells (pooled, except under the address sanitizer).
  static void* tomarBloque();
  static void devolverBloque(void* p) noexcept;
  static void destruir(value_type* c) noexcept {
    c->~value_type();
    devolverBloque(c);
  }
  // The cell under another key, in the same block (the key of a pair is constant: the pair is
  // rebuilt around the cell).
  static value_type* reclavar(value_type* c, uint64_t clave) noexcept;
  template <class... A>
  static value_type* crear(uint64_t clave, A&&... a) {
    void* p = tomarBloque();
    try {
      return new (p) value_type(std::piecewise_construct, std::forward_as_tuple(clave),
                                std::forward_as_tuple(std::forward<A>(a)...));
    } catch (...) {
      devolverBloque(p);
      throw;
    }
  }
  // Puts the new cell at position i of the band; on failure the cell is destroyed.
  void meter(Banda& b, size_t i, value_type* c) {
    try {
      b.celdas.insertar(i, c);
    } catch (...) {
      destruir(c);
      throw;
    }
    ++tam_;
  }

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
