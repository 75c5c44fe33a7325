#include "nucleo/mapa_celdas.h"

#include <algorithm>
#include <stdexcept>

namespace nucleo {

namespace {

// Never destroyed, as the node pools: cells of static workbooks may outlive other statics.
detalle::PoolBloques& poolCeldas() {
  static detalle::PoolBloques* const pool =
      new detalle::PoolBloques(sizeof(MapaCeldas::value_type), alignof(MapaCeldas::value_type));
  return *pool;
}

}  // namespace

void* MapaCeldas::tomarBloque() {
  if constexpr (detalle::kUsarPool) return poolCeldas().tomar();
  else return ::operator new(sizeof(value_type));
}

void MapaCeldas::devolverBloque(void* p) noexcept {
  if constexpr (detalle::kUsarPool) poolCeldas().devolver(p);
  else ::operator delete(p);
}

void MapaCeldas::node_type::liberar() noexcept {
  if (celda_) destruir(std::exchange(celda_, nullptr));
}

MapaCeldas::value_type* MapaCeldas::node_type::soltar() noexcept {
  value_type* c = std::exchange(celda_, nullptr);
  if (c->first != clave_) {
    // The key of a pair is constant: the pair is rebuilt around the same cell storage.
    static_assert(std::is_nothrow_move_constructible_v<Celda>);
    Celda celda = std::move(c->second);
    c->~value_type();
    c = new (c) value_type(clave_, std::move(celda));
  }
  return c;
}

MapaCeldas::Banda::Banda(const Banda& o) {
  celdas.reserve(o.celdas.size());
  try {
    for (const value_type* c : o.celdas) celdas.push_back(crear(c->first, c->second));
  } catch (...) {
    for (value_type* c : celdas) destruir(c);
    throw;
  }
}

MapaCeldas::Banda::~Banda() {
  for (value_type* c : celdas) destruir(c);
}

size_t MapaCeldas::primerTramoDesde(uint32_t banda) const {
  // A sheet filled from its first row down holds band b at position b: found without a search.
  if (banda < tramos_.size() && tramos_[banda].banda == banda) return banda;
  return size_t(std::lower_bound(tramos_.begin(), tramos_.end(), banda,
                                 [](const Tramo& t, uint32_t b) { return t.banda < b; }) -
                tramos_.begin());
}

size_t MapaCeldas::tramoDe(uint32_t banda) const {
  const size_t t = primerTramoDesde(banda);
  return t < tramos_.size() && tramos_[t].banda == banda ? t : kNinguno;
}

MapaCeldas::Banda& MapaCeldas::copiarBanda(size_t t) {
  std::shared_ptr<Banda>& p = tramos_[t].celdas;
  p = std::make_shared<Banda>(*p);
  return *p;
}

size_t MapaCeldas::tramoParaEscribir(uint64_t clave) {
  const uint32_t banda = bandaDe(clave);
  const size_t t = primerTramoDesde(banda);
  if (t == tramos_.size() || tramos_[t].banda != banda)
    tramos_.insert(tramos_.begin() + ptrdiff_t(t), Tramo{banda, std::make_shared<Banda>()});
  else
    bandaPropia(t);
  return t;
}

void MapaCeldas::quitarTramoSiVacio(size_t t) {
  if (tramos_[t].celdas->celdas.empty()) tramos_.erase(tramos_.begin() + ptrdiff_t(t));
}

const Celda& MapaCeldas::at(uint64_t clave) const {
  const auto it = find(clave);
  if (it == cend()) throw std::out_of_range("MapaCeldas::at");
  return it->second;
}

Celda& MapaCeldas::at(uint64_t clave) {
  const auto it = find(clave);
  if (it == end()) throw std::out_of_range("MapaCeldas::at");
  return it->second;
}

size_t MapaCeldas::erase(uint64_t clave) {
  const size_t t = tramoDe(bandaDe(clave));
  if (t == kNinguno) return 0;
  const size_t i = tramos_[t].celdas->posicion(clave);
  if (!tramos_[t].celdas->tiene(i, clave)) return 0;
  Banda& b = bandaPropia(t);
  destruir(b.celdas[i]);
  b.celdas.quitar(i);
  --tam_;
  quitarTramoSiVacio(t);
  return 1;
}

MapaCeldas::node_type MapaCeldas::extract(const_iterator posicion) {
  // The position first: the band may be copied before it is written, and keeps its order.
  const size_t t = posicion.tramo_;
  const size_t i = size_t(posicion.pos_ - tramos_[t].celdas->celdas.data());
  Banda& b = bandaPropia(t);
  value_type* c = b.celdas[i];
  b.celdas.quitar(i);
  --tam_;
  quitarTramoSiVacio(t);
  return node_type(c);
}

MapaCeldas::iterator MapaCeldas::insert(const_iterator, node_type&& nodo) {
  if (nodo.empty()) return end();
  const uint64_t clave = nodo.key();
  size_t t, i;
  if (!tramos_.empty() && tramos_.back().banda == bandaDe(clave) && tramos_.back().celdas->celdas.back()->first < clave) {
    // Past the last key, as a map rebuilt in key order gets its cells: no search.
    t = tramos_.size() - 1;
    i = bandaPropia(t).celdas.size();
  } else {
    t = tramoParaEscribir(clave);
    i = tramos_[t].celdas->posicion(clave);
    if (tramos_[t].celdas->tiene(i, clave)) return iterator(this, t, i);
  }
  Banda& b = *tramos_[t].celdas;
  // Room first, so that a failure leaves the cell in the handle.
  try {
    b.celdas.hacerLugar();
  } catch (...) {
    quitarTramoSiVacio(t);
    throw;
  }
  b.celdas.insertar(i, nodo.soltar());
  ++tam_;
  return iterator(this, t, i);
}

bool operator==(const MapaCeldas& a, const MapaCeldas& b) {
  // Bands are never empty, so equal maps have the same bands; shared ones are equal at once.
  if (a.tam_ != b.tam_ || a.tramos_.size() != b.tramos_.size()) return false;
  for (size_t i = 0; i < a.tramos_.size(); ++i) {
    const auto& x = a.tramos_[i];
    const auto& y = b.tramos_[i];
    if (x.banda != y.banda) return false;
    if (x.celdas == y.celdas) continue;
    const auto& cx = x.celdas->celdas;
    const auto& cy = y.celdas->celdas;
    if (cx.size() != cy.size()) return false;
    for (size_t j = 0; j < cx.size(); ++j)
      if (cx[j]->first != cy[j]->first || cx[j]->second != cy[j]->second) return false;
  }
  return true;
}

}  // namespace nucleo
