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
  return reclavar(std::exchange(celda_, nullptr), clave_);
}

MapaCeldas::value_type* MapaCeldas::reclavar(value_type* c, uint64_t clave) noexcept {
  if (c->first != clave) {
    static_assert(std::is_nothrow_move_constructible_v<Celda>);
    Celda celda = std::move(c->second);
    c->~value_type();
    c = new (c) value_type(clave, std::move(celda));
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
  for (value_type* c : celdas)
    if (c) destruir(c);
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

namespace {

// The key of a cell after desplazarLineas; false when the cell goes.
struct Desplazamiento {
  bool filas;
  int64_t pos, n, limite;

  bool mover(uint64_t clave, uint64_t& nueva) const {
    const int32_t fila = filaDeClaveMapa(clave), col = columnaDeClaveMapa(clave);
    const int64_t v = lineaDesplazada(filas ? fila : col, pos, n);
    if (v < 0 || v >= limite) return false;
    nueva = filas ? claveMapaCelda(int32_t(v), col) : claveMapaCelda(fila, int32_t(v));
    return true;
  }
};

}  // namespace

void MapaCeldas::desplazarLineas(bool filas, int32_t pos, int32_t n, int32_t limite) {
  if (n == 0) return;
  const Desplazamiento d{filas, pos, n, limite};
  // Rows before both pos and limite keep their keys, so bands wholly among them are not looked at.
  size_t desde = 0;
  if (filas) {
    const int64_t quietas = std::clamp<int64_t>(std::min(pos, limite), 0, INT32_MAX);
    desde = primerTramoDesde(uint32_t(quietas) / uint32_t(kFilasPorBanda));
  }
  const size_t hasta = tramos_.size();

  // The bands from desde on are rebuilt in one pass: the shift keeps the order of the cells it
  // keeps, so each kept cell goes at the end of the last new band or starts the next one. Until
  // the pass is over the map is not touched: a cell of a shared band is copied into its place, a
  // cell of a band of this map's own leaves an empty place, filled (the cell rekeyed where it is)
  // only once nothing can fail. A band whose cells all keep their keys is kept whole, shared or
  // not, unless cells of another band join it.
  struct Salida {
    uint32_t banda;
    size_t entera;  // the old band kept whole, or kNinguno
    std::shared_ptr<Banda> celdas;  // null while kept whole
  };
  constexpr uint64_t kQuitada = UINT64_MAX;  // never a kept key: the moved line is below limite
  std::vector<Salida> salidas;
  std::vector<char> entera(hasta - desde, 0);
  std::vector<uint64_t> claves;
  size_t quitadas = 0;
  bool hayPropias = false;
  // The new band for a cell of band banda; a new band makes room for as many as the old one had.
  const auto destino = [&](uint32_t banda, size_t cuantas) -> Banda& {
    if (!salidas.empty() && salidas.back().banda == banda) {
      Salida& s = salidas.back();
      if (!s.celdas) {
        const size_t t = s.entera;
        const std::shared_ptr<Banda>& vieja = tramos_[t].celdas;
        std::shared_ptr<Banda> b;
        if (vieja.use_count() > 1) {
          b = std::make_shared<Banda>(*vieja);
        } else {
          b = std::make_shared<Banda>();
          b->celdas.ponerTamano(vieja->celdas.size());
          hayPropias = true;
        }
        s.celdas = std::move(b);
        s.entera = kNinguno;
        entera[t - desde] = 0;
      }
      return *s.celdas;
    }
    auto b = std::make_shared<Banda>();
    b->celdas.reserve(cuantas);
    salidas.push_back(Salida{banda, kNinguno, std::move(b)});
    return *salidas.back().celdas;
  };
  for (size_t t = desde; t < hasta; ++t) {
    const Banda& vieja = *tramos_[t].celdas;
    const size_t tam = vieja.celdas.size();
    claves.resize(tam);
    bool iguales = true;
    for (size_t i = 0; i < tam; ++i) {
      const uint64_t clave = vieja.celdas[i]->first;
      if (!d.mover(clave, claves[i])) {
        claves[i] = kQuitada;
        iguales = false;
      } else if (claves[i] != clave) {
        iguales = false;
      }
    }
    if (iguales && (salidas.empty() || salidas.back().banda != tramos_[t].banda)) {
      salidas.push_back(Salida{tramos_[t].banda, t, nullptr});
      entera[t - desde] = 1;
      continue;
    }
    const bool propia = tramos_[t].celdas.use_count() == 1;
    hayPropias = hayPropias || propia;
    for (size_t i = 0; i < tam; ++i) {
      if (claves[i] == kQuitada) {
        ++quitadas;
        continue;
      }
      Banda& b = destino(bandaDe(claves[i]), tam);
      b.celdas.hacerLugar();
      b.celdas.push_back(propia ? nullptr : crear(claves[i], vieja.celdas[i]->second));
    }
  }
  const auto conservada = [](const Salida& s) { return !s.celdas; };
  if (quitadas == 0 && std::all_of(salidas.begin(), salidas.end(), conservada)) return;  // nothing moves
  std::vector<Tramo> tramos;
  tramos.reserve(desde + salidas.size());

  // From here nothing fails. The cells of bands of this map's own fill the empty places in order.
  if (hayPropias) {
    size_t j = 0, i = 0;  // where the next empty place is looked for
    for (size_t t = desde; t < hasta; ++t) {
      if (entera[t - desde] || tramos_[t].celdas.use_count() > 1) continue;
      Punteros& viejas = tramos_[t].celdas->celdas;
      for (value_type* c : viejas) {
        uint64_t clave;
        if (!d.mover(c->first, clave)) {
          destruir(c);
          continue;
        }
        for (;;) {
          const Banda* b = salidas[j].celdas.get();
          if (b && i < b->celdas.size()) {
            if (!b->celdas[i]) break;
            ++i;
          } else {
            ++j;
            i = 0;
          }
        }
        salidas[j].celdas->celdas.poner(i++, reclavar(c, clave));
      }
      viejas.soltarTodas();
    }
  }
  for (size_t t = 0; t < desde; ++t) tramos.push_back(std::move(tramos_[t]));
  for (Salida& s : salidas) {
    if (s.celdas) tramos.push_back(Tramo{s.banda, std::move(s.celdas)});
    else tramos.push_back(std::move(tramos_[s.entera]));
  }
  tramos_.swap(tramos);
  tam_ -= quitadas;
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
