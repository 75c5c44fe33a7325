#include "nucleo/mapa_celdas.h"

#include <algorithm>
#include <stdexcept>

namespace nucleo {

size_t MapaCeldas::primerTramoDesde(uint32_t banda) const {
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
  if (tramos_[t].celdas->empty()) tramos_.erase(tramos_.begin() + ptrdiff_t(t));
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
  if (t == kNinguno || tramos_[t].celdas->count(clave) == 0) return 0;
  bandaPropia(t).erase(clave);
  --tam_;
  quitarTramoSiVacio(t);
  return 1;
}

MapaCeldas::node_type MapaCeldas::extract(const_iterator posicion) {
  // The key first: the band may be copied before it is written.
  const uint64_t clave = posicion->first;
  const size_t t = posicion.tramo_;
  node_type nodo = bandaPropia(t).extract(clave);
  --tam_;
  quitarTramoSiVacio(t);
  return nodo;
}

MapaCeldas::iterator MapaCeldas::insert(const_iterator, node_type&& nodo) {
  if (nodo.empty()) return end();
  const uint64_t clave = nodo.key();
  const size_t t = tramoParaEscribir(clave);
  auto r = tramos_[t].celdas->insert(std::move(nodo));
  if (r.inserted) ++tam_;
  else nodo = std::move(r.node);
  quitarTramoSiVacio(t);  // nothing when the node went in; the band was new and empty otherwise
  return r.inserted ? iterator(this, tramoDe(bandaDe(clave)), r.position) : find(clave);
}

bool operator==(const MapaCeldas& a, const MapaCeldas& b) {
  // Bands are never empty, so equal maps have the same bands; shared ones are equal at once.
  if (a.tam_ != b.tam_ || a.tramos_.size() != b.tramos_.size()) return false;
  for (size_t i = 0; i < a.tramos_.size(); ++i) {
    const auto& x = a.tramos_[i];
    const auto& y = b.tramos_[i];
    if (x.banda != y.banda) return false;
    if (x.celdas != y.celdas && !(*x.celdas == *y.celdas)) return false;
  }
  return true;
}

}  // namespace nucleo
