/*
 * Keeps maps from a cell id to a few ids in flat arrays: a probed table of slots, and one pool of
 * words for what a slot cannot hold. A change finds the slot, takes or reuses room in the pool,
 * writes the ids, and stores the tagged offset in the slot. Freed room is chained in free lists
 * threaded through the pool itself. Taking room may move the pool and a new entry may move the
 * table, so offsets and slot indexes are carried across such calls, not pointers. Precedents
 * replace whole lists; dependents edit sets id by id, switching between plain lists and hash sets.
 */
#include "nucleo/mapa_ids.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "nucleo/tipos.h"

namespace nucleo {

namespace {

constexpr uint64_t kHueco = ~uint64_t(0);
// The top `clase` bits of the product give the home position, so `clase` must be at least 1:
// shifting a 64-bit word by 64 is undefined.
constexpr uint64_t kDorado = 0x9E3779B97F4A7C15ull;

// ---- Hash sets inside a block: 2^clase words, holes marked kHueco, linear probing ----

size_t posicionEnBloque(uint64_t id, int clase) { return size_t((id * kDorado) >> (64 - clase)); }

// The walk has no bound of its own: it ends at the id or at a hole, so the block must keep at
// least one hole. The half-full limit on hash sets sees to that.
bool contieneEnBloque(const uint64_t* datos, int clase, uint64_t id) {
  const size_t mascara = (size_t(1) << clase) - 1;
  for (size_t i = posicionEnBloque(id, clase);; i = (i + 1) & mascara) {
    if (datos[i] == id) return true;
    if (datos[i] == kHueco) return false;
  }
}

bool insertarEnBloque(uint64_t* datos, int clase, uint64_t id) {
  const size_t mascara = (size_t(1) << clase) - 1;
  for (size_t i = posicionEnBloque(id, clase);; i = (i + 1) & mascara) {
    if (datos[i] == id) return false;
    if (datos[i] == kHueco) {
      datos[i] = id;
      return true;
    }
  }
}

// Whether an entry at `i` whose home is `deseada` may move back into the hole at `hueco`: only
// when its home does not lie in (hueco, i], cyclically.
bool puedeOcuparHueco(size_t hueco, size_t i, size_t deseada) {
  // The second form is for a run that wraps past the end. With 8 words, a hole at 6 and an entry
  // at 1, a home of 7 must stay, since a search from 7 would never look at 6; a home of 5 may
  // move.
  const bool entre = hueco <= i ? (deseada > hueco && deseada <= i) : (deseada > hueco || deseada <= i);
  return !entre;
}

// Linear probing without tombstones: the entries after the hole that may fill it move back.
bool quitarDeBloque(uint64_t* datos, int clase, uint64_t id) {
  const size_t mascara = (size_t(1) << clase) - 1;
  size_t hueco = posicionEnBloque(id, clase);
  while (datos[hueco] != id) {
    if (datos[hueco] == kHueco) return false;
    hueco = (hueco + 1) & mascara;
  }
  datos[hueco] = kHueco;
  for (size_t i = (hueco + 1) & mascara; datos[i] != kHueco; i = (i + 1) & mascara) {
    // An entry that must stay does not end the pass: a later one in the same run may still have
    // its home at or before the hole, and would be lost to searches if left behind it.
    if (!puedeOcuparHueco(hueco, i, posicionEnBloque(datos[i], clase))) continue;
    datos[hueco] = datos[i];
    datos[i] = kHueco;
    hueco = i;
  }
  return true;
}

// Ascending. A large set comes out of its hash table in scattered order: a radix sort over the
// bytes that differ (for one sheet's cells, three or four of the eight) beats comparisons there.
void ordenarIds(uint64_t* ids, size_t n) {
  if (n < 4096) {
    std::sort(ids, ids + n);
    return;
  }
  // OR and AND of all the ids differ exactly in the bits that are not the same in every id. For
  // 0x0103 and 0x0203 they are 0x0303 and 0x0003, so `varian` is 0x0300 and only byte 1 needs a
  // pass.
  uint64_t alguno = 0, todos = ~uint64_t(0);
  for (size_t i = 0; i < n; ++i) {
    alguno |= ids[i];
    todos &= ids[i];
  }
  const uint64_t varian = alguno ^ todos;
  std::vector<uint64_t> otro(n);
  uint64_t* desde = ids;
  uint64_t* hacia = otro.data();
  for (int byte = 0; byte < 8; ++byte) {
    const int corrimiento = 8 * byte;
    if (((varian >> corrimiento) & 0xFF) == 0) continue;
    size_t inicio[256] = {};
    for (size_t i = 0; i < n; ++i) ++inicio[(desde[i] >> corrimiento) & 0xFF];
    size_t suma = 0;
    // Turns counts into starting positions: 3, 0, 2 become 0, 3, 3.
    for (size_t& c : inicio) suma += std::exchange(c, suma);
    // Reading in order and advancing each start keeps ids with equal bytes in their earlier order.
    // The passes go from the lowest byte up and rely on that.
    for (size_t i = 0; i < n; ++i) hacia[inicio[(desde[i] >> corrimiento) & 0xFF]++] = desde[i];
    std::swap(desde, hacia);
  }
  // After an odd number of passes the sorted ids are in the auxiliary array.
  if (desde != ids) std::copy(desde, desde + n, ids);
}

}  // namespace

// ---- VistaIds ----

size_t VistaIds::count(uint64_t id) const {
  // A hash set's `largo_` is its capacity, a power of two, so its trailing zeros give the class
  // back.
  if (disperso_) return contieneEnBloque(datos_, __builtin_ctzll(largo_), id) ? 1 : 0;
  return std::find(datos_, datos_ + largo_, id) != datos_ + largo_ ? 1 : 0;
}

std::vector<uint64_t> VistaIds::ordenados() const {
  std::vector<uint64_t> v;
  anexarOrdenados(v);
  return v;
}

void VistaIds::anexarOrdenados(std::vector<uint64_t>& salida) const {
  const size_t desde = salida.size();
  salida.reserve(desde + n_);
  for (uint64_t id : *this) salida.push_back(id);
  // Sorts only the ids just appended; what `salida` held before keeps its place.
  ordenarIds(salida.data() + desde, n_);
}

bool VistaIds::operator==(const std::vector<uint64_t>& lista) const {
  // A hash set is walked in table order, so the same ids in another order compare as different.
  // The size test comes first because std::equal reads as many elements of `lista` as the view
  // has.
  return n_ == lista.size() && std::equal(begin(), end(), lista.begin());
}

namespace detalle {

// ---- The table of slots ----

MapaIds::MapaIds() { std::fill(std::begin(libres_), std::end(libres_), kHueco); }

MapaIds::MapaIds(MapaIds&& otro) noexcept
    : ranuras_(std::move(otro.ranuras_)),
      n_(otro.n_),
      desplazamiento_(otro.desplazamiento_),
      pool_(std::move(otro.pool_)) {
  std::copy(std::begin(otro.libres_), std::end(otro.libres_), std::begin(libres_));
  // The count and free lists are plain values that moving leaves behind; without this the source
  // would still have offsets into a pool it no longer owns.
  otro.clear();
}

MapaIds& MapaIds::operator=(MapaIds&& otro) noexcept {
  if (this != &otro) {
    ranuras_ = std::move(otro.ranuras_);
    n_ = otro.n_;
    desplazamiento_ = otro.desplazamiento_;
    pool_ = std::move(otro.pool_);
    std::copy(std::begin(otro.libres_), std::end(otro.libres_), std::begin(libres_));
    otro.clear();
  }
  return *this;
}

size_t MapaIds::inicio(uint64_t id) const { return ranuraInicialDeCelda(id, desplazamiento_); }

size_t MapaIds::lugarDe(uint64_t id, bool& hallada) const {
  hallada = false;
  if (ranuras_.empty()) return kNinguna;
  const size_t mascara = ranuras_.size() - 1;
  // The probe stops because `ocupar` keeps at least one slot in five empty.
  for (size_t i = inicio(id);; i = (i + 1) & mascara) {
    if (ranuras_[i].id == kHueco) return i;
    if (ranuras_[i].id == id) {
      hallada = true;
      return i;
    }
  }
}

size_t MapaIds::buscar(uint64_t id) const {
  bool hallada = false;
  const size_t i = lugarDe(id, hallada);
  return hallada ? i : kNinguna;
}

size_t MapaIds::ocupar(size_t hueco, uint64_t id) {
  assert(id < kBloque);
  // At most four slots in five taken: the runs of eight keep probes short even so.
  if ((n_ + 1) * 5 > ranuras_.size() * 4) {
    redimensionar(std::max<size_t>(16, ranuras_.size() * 2));
    // The hole found earlier was an index into the old table, so it is searched for again.
    hueco = kNinguna;
  }
  if (hueco == kNinguna) {
    const size_t mascara = ranuras_.size() - 1;
    hueco = inicio(id);
    while (ranuras_[hueco].id != kHueco) hueco = (hueco + 1) & mascara;
  }
  // The hole in `valor` has the block bit set but points nowhere: the caller must store a real
  // value before anything views or frees this entry.
  ranuras_[hueco] = {id, kHueco};
  ++n_;
  return hueco;
}

size_t MapaIds::ubicar(uint64_t id, bool& nueva) {
  bool hallada = false;
  const size_t i = lugarDe(id, hallada);
  nueva = !hallada;
  return hallada ? i : ocupar(i, id);
}

void MapaIds::reponerDisperso(uint64_t valor, const std::vector<uint64_t>& ids) {
  // The block keeps its class: a set that shrank stays a valid set, at most half full.
  const size_t offset = offsetDe(valor);
  const int clase = claseDe(pool_[offset]);
  uint64_t* datos = &pool_[offset + 1];
  std::fill(datos, datos + (size_t(1) << clase), kHueco);
  // The home of the id eight places ahead is fetched early, as consecutive ids land far apart in a
  // large block.
  constexpr size_t kAdelanto = 8;
  for (size_t k = 0; k < ids.size(); ++k) {
    if (k + kAdelanto < ids.size()) __builtin_prefetch(datos + posicionEnBloque(ids[k + kAdelanto], clase), 1);
    insertarEnBloque(datos, clase, ids[k]);
  }
  pool_[offset] = cabecera(ids.size(), clase, true);
}

// Keeps the table's size, so `vivas` must not outnumber the entries it held. Their ids must be
// distinct, because the probe looks only for an empty slot and never compares ids.
void MapaIds::reubicar(const std::vector<Ranura>& vivas) {
  std::fill(ranuras_.begin(), ranuras_.end(), Ranura{kHueco, 0});
  const size_t mascara = ranuras_.size() - 1;
  constexpr size_t kAdelanto = 8;
  for (size_t k = 0; k < vivas.size(); ++k) {
    if (k + kAdelanto < vivas.size()) __builtin_prefetch(&ranuras_[inicio(vivas[k + kAdelanto].id)], 1);
    size_t i = inicio(vivas[k].id);
    while (ranuras_[i].id != kHueco) i = (i + 1) & mascara;
    ranuras_[i] = vivas[k];
  }
  n_ = vivas.size();
}

void MapaIds::redimensionar(size_t capacidad) {
  // The only allocation comes before any change, so a failure leaves the table as it was.
  std::vector<Ranura> viejas(capacidad, Ranura{kHueco, 0});
  viejas.swap(ranuras_);
  int bits = 0;
  while ((size_t(1) << bits) < capacidad) ++bits;
  // The capacity must be a power of two, for the shift and for the mask alike: 32 slots give 5
  // bits and a shift of 59.
  desplazamiento_ = 64 - bits;
  const size_t mascara = capacidad - 1;
  for (const Ranura& r : viejas) {
    if (r.id == kHueco) continue;
    size_t i = inicio(r.id);
    while (ranuras_[i].id != kHueco) i = (i + 1) & mascara;
    ranuras_[i] = r;
  }
}

// Later entries of the run may move back, so slot indexes obtained before this call can no longer
// be relied on.
void MapaIds::vaciar(size_t ranura) {
  liberar(ranuras_[ranura].valor);
  const size_t mascara = ranuras_.size() - 1;
  size_t hueco = ranura;
  ranuras_[hueco].id = kHueco;
  for (size_t i = (hueco + 1) & mascara; ranuras_[i].id != kHueco; i = (i + 1) & mascara) {
    if (!puedeOcuparHueco(hueco, i, inicio(ranuras_[i].id))) continue;
    ranuras_[hueco] = ranuras_[i];
    ranuras_[i].id = kHueco;
    hueco = i;
  }
  --n_;
}

VistaIds MapaIds::vista(size_t ranura) const {
  const uint64_t& valor = ranuras_[ranura].valor;
  // The view of a single id points at the slot itself, hence the reference: a copy of the value
  // would be gone on return. Such a view dies when the table moves, the others when the pool does.
  if (!(valor & kBloque)) return VistaIds(&valor, 1, 1, false);
  const size_t offset = offsetDe(valor);
  // An id below 2^63 may itself have bit 62 set, so `kPar` means something only after `kBloque`
  // has been seen.
  if (valor & kPar) return VistaIds(&pool_[offset], 2, 2, false);
  const uint64_t cab = pool_[offset];
  const bool disperso = dispersoDe(cab);
  const size_t n = cuentaDe(cab);
  return VistaIds(&pool_[offset + 1], n, disperso ? size_t(1) << claseDe(cab) : n, disperso);
}

VistaIds MapaIds::de(uint64_t id) const {
  const size_t r = buscar(id);
  return r == kNinguna ? VistaIds() : vista(r);
}

void MapaIds::clear() {
  // Swapping with an empty vector gives the memory back, which vector::clear would not.
  std::vector<Ranura>().swap(ranuras_);
  std::vector<uint64_t>().swap(pool_);
  n_ = 0;
  desplazamiento_ = 64;
  std::fill(std::begin(libres_), std::end(libres_), kHueco);
}

size_t MapaIds::bytesReservados() const {
  return ranuras_.capacity() * sizeof(Ranura) + pool_.capacity() * sizeof(uint64_t);
}

bool MapaIds::igualA(const MapaIds& otro, bool enOrden) const {
  if (n_ != otro.n_) return false;
  for (const Par& p : *this) {
    const VistaIds o = otro.de(p.id);
    if (o.size() != p.ids.size()) return false;
    if (enOrden) {
      if (!std::equal(p.ids.begin(), p.ids.end(), o.begin())) return false;
    } else {
      // The ids of a set are distinct, so with equal sizes finding each one in the other set is
      // enough.
      for (uint64_t id : p.ids)
        if (!o.count(id)) return false;
    }
  }
  return true;
}

// ---- The pool of blocks ----

int MapaIds::claseDeCuenta(size_t n) {
  // Starts at 1 because free list 0 belongs to pairs. Four ids give class 2, five give class 3.
  int clase = 1;
  while ((size_t(1) << clase) < n) ++clase;
  return clase;
}

size_t MapaIds::tomarBloque(int clase) {
  assert(clase < kClases);
  if (libres_[clase] != kHueco) {
    const size_t offset = size_t(libres_[clase]);
    // A free block's first word holds the offset of the next free one. The caller must therefore
    // write a new header, and a hash set must also fill its words with holes, since a recycled
    // block keeps old ids.
    libres_[clase] = pool_[offset];
    return offset;
  }
  const size_t offset = pool_.size();
  pool_.resize(offset + 1 + (size_t(1) << clase));
  return offset;
}

size_t MapaIds::tomarPar() {
  if (libres_[0] != kHueco) {
    const size_t offset = size_t(libres_[0]);
    libres_[0] = pool_[offset];
    return offset;
  }
  const size_t offset = pool_.size();
  pool_.resize(offset + 2);
  return offset;
}

void MapaIds::liberar(uint64_t valor) {
  if (!(valor & kBloque)) return;
  const size_t offset = offsetDe(valor);
  if (valor & kPar) {
    pool_[offset] = libres_[0];
    libres_[0] = offset;
  } else {
    devolverBloque(offset);
  }
}

void MapaIds::devolverBloque(size_t offset) {
  // The class has to be read before the link overwrites the header that holds it.
  const int clase = claseDe(pool_[offset]);
  pool_[offset] = libres_[clase];
  libres_[clase] = offset;
}

}  // namespace detalle

// ---- Precedents: whole lists ----

void MapaPrecedentes::fijar(uint64_t id, const uint64_t* ids, size_t n) {
  bool hallada = false;
  const size_t lugar = lugarDe(id, hallada);
  fijarEn(lugar, hallada, id, ids, n);
}

// `ids` must not point into this map's own pool, which may move when room is taken.
void MapaPrecedentes::fijarEn(size_t lugar, bool hallada, uint64_t id, const uint64_t* ids, size_t n) {
  if (n == 0) {
    if (hallada) vaciar(lugar);
    return;
  }
  const uint64_t antes = hallada ? ranuras_[lugar].valor : 0;  // 0 holds no block
  // Whatever may fail to allocate comes before the entry changes; a block of the right size is
  // written over in place.
  uint64_t valor = ids[0];
  assert(valor < kBloque);
  if (n == 2) {
    const size_t offset = (antes & kBloque) && (antes & kPar) ? offsetDe(antes) : tomarPar();
    pool_[offset] = ids[0];
    pool_[offset + 1] = ids[1];
    valor = kBloque | kPar | offset;
  } else if (n > 2) {
    const int clase = claseDeCuenta(n);
    // A block is reused only if its class matches exactly; a list that shrinks to a smaller class
    // moves, and its old block is freed below.
    const bool mismo = (antes & kBloque) && !(antes & kPar) && claseDe(pool_[offsetDe(antes)]) == clase;
    const size_t offset = mismo ? offsetDe(antes) : tomarBloque(clase);
    pool_[offset] = cabecera(n, clase, false);
    std::copy(ids, ids + n, pool_.begin() + std::ptrdiff_t(offset + 1));
    valor = kBloque | offset;
  }
  size_t r = lugar;
  if (!hallada) {
    try {
      r = ocupar(lugar, id);
    } catch (...) {
      // The new block is not in any slot yet, so it would be lost to the pool if it were not given
      // back here.
      liberar(valor);
      throw;
    }
  }
  // Equal values mean the block was rewritten in place; freeing it would put a block still in use
  // on the free list.
  if (antes != valor) liberar(antes);
  ranuras_[r].valor = valor;
}

bool MapaPrecedentes::quitar(uint64_t id) {
  const size_t r = buscar(id);
  if (r == kNinguna) return false;
  vaciar(r);
  return true;
}

// ---- Dependents: sets that grow and shrink one id at a time ----

void MapaDependientes::rehacerBloque(size_t& offset, int clase, bool disperso, uint64_t extra) {
  // The ids are copied out first, since taking the new block may move the pool. `offset` comes
  // back changed, and the caller must store it in the slot.
  std::vector<uint64_t> ids;
  {
    const uint64_t cab = pool_[offset];
    const size_t largo = dispersoDe(cab) ? size_t(1) << claseDe(cab) : cuentaDe(cab);
    ids.reserve(cuentaDe(cab) + 1);
    for (size_t i = 0; i < largo; ++i)
      if (pool_[offset + 1 + i] != kHueco) ids.push_back(pool_[offset + 1 + i]);
  }
  if (extra != kHueco) ids.push_back(extra);
  // The new block first: should taking it fail, the old one still holds the set.
  const size_t nuevo = tomarBloque(clase);
  uint64_t* datos = &pool_[nuevo + 1];
  if (disperso) {
    std::fill(datos, datos + (size_t(1) << clase), kHueco);
    for (uint64_t id : ids) insertarEnBloque(datos, clase, id);
  } else {
    std::copy(ids.begin(), ids.end(), datos);
  }
  pool_[nuevo] = cabecera(ids.size(), clase, disperso);
  devolverBloque(offset);
  offset = nuevo;
}

void MapaDependientes::agregar(uint64_t id, uint64_t dependiente) {
  assert(dependiente < kBloque);
  bool nueva = false;
  const size_t r = ubicar(id, nueva);
  if (nueva) {
    ranuras_[r].valor = dependiente;
    return;
  }
  const uint64_t valor = ranuras_[r].valor;
  if (!(valor & kBloque)) {
    if (valor == dependiente) return;
    const size_t offset = tomarPar();
    pool_[offset] = valor;
    pool_[offset + 1] = dependiente;
    ranuras_[r].valor = kBloque | kPar | offset;
    return;
  }
  size_t offset = offsetDe(valor);
  if (valor & kPar) {
    const uint64_t a = pool_[offset], b = pool_[offset + 1];
    if (dependiente == a || dependiente == b) return;
    const size_t bloque = tomarBloque(2);
    pool_[bloque] = cabecera(3, 2, false);
    pool_[bloque + 1] = a;
    pool_[bloque + 2] = b;
    pool_[bloque + 3] = dependiente;
    liberar(valor);
    ranuras_[r].valor = kBloque | bloque;
    return;
  }
  const uint64_t cab = pool_[offset];
  const size_t n = cuentaDe(cab);
  const int clase = claseDe(cab);
  if (dispersoDe(cab)) {
    // Inserting before growing is possible because the set was at most half full. In 32 words the
    // seventeenth id goes in, and then 17 * 2 > 32 moves the set to 64.
    if (!insertarEnBloque(&pool_[offset + 1], clase, dependiente)) return;
    pool_[offset] = cabecera(n + 1, clase, true);
    // At most half full.
    if ((n + 1) * 2 > (size_t(1) << clase)) rehacerBloque(offset, clase + 1, true, kHueco);
  } else {
    uint64_t* datos = &pool_[offset + 1];
    if (std::find(datos, datos + n, dependiente) != datos + n) return;
    if (n < (size_t(1) << clase)) {
      datos[n] = dependiente;
      pool_[offset] = cabecera(n + 1, clase, false);
      return;
    }
    // A fifth id moves a plain list from 4 words to 8. A ninth passes `kMaxLineal` and gives a
    // hash set sized for 18, that is 32 words.
    if (n + 1 <= kMaxLineal) rehacerBloque(offset, clase + 1, false, dependiente);
    else rehacerBloque(offset, claseDeCuenta(2 * (n + 1)), true, dependiente);
  }
  ranuras_[r].valor = kBloque | offset;
}

void MapaDependientes::quitar(uint64_t id, uint64_t dependiente) {
  const size_t r = buscar(id);
  if (r == kNinguna) return;
  const uint64_t valor = ranuras_[r].valor;
  if (!(valor & kBloque)) {
    if (valor == dependiente) vaciar(r);
    return;
  }
  size_t offset = offsetDe(valor);
  if (valor & kPar) {
    // Both ids are read before the pair is freed, because the free list's link overwrites the
    // first word.
    const uint64_t a = pool_[offset], b = pool_[offset + 1];
    if (dependiente != a && dependiente != b) return;
    liberar(valor);
    ranuras_[r].valor = dependiente == a ? b : a;
    return;
  }
  const uint64_t cab = pool_[offset];
  // The count as it will be after the removal; until the id is found, the block still holds one
  // more.
  const size_t n = cuentaDe(cab) - 1;
  const int clase = claseDe(cab);
  if (dispersoDe(cab)) {
    if (!quitarDeBloque(&pool_[offset + 1], clase, dependiente)) return;
    pool_[offset] = cabecera(n, clase, true);
    // A set becomes a hash at nine ids but turns back only at four, so adding and removing around
    // eight does not rebuild it each time. Otherwise the capacity halves when under an eighth is
    // used: 64 words become 32 at seven ids.
    if (n <= kMaxLineal / 2) rehacerBloque(offset, claseDeCuenta(kMaxLineal), false, kHueco);
    else if (n * 8 < (size_t(1) << clase)) rehacerBloque(offset, clase - 1, true, kHueco);
    ranuras_[r].valor = kBloque | offset;
    return;
  }
  uint64_t* datos = &pool_[offset + 1];
  // The last id takes the place of the removed one, so nothing is shifted and the set's order is
  // not kept.
  uint64_t* hallado = std::find(datos, datos + n + 1, dependiente);
  if (hallado == datos + n + 1) return;
  *hallado = datos[n];
  if (n == 1) {
    const uint64_t unico = datos[0];
    devolverBloque(offset);
    ranuras_[r].valor = unico;
    return;
  }
  pool_[offset] = cabecera(n, clase, false);
}

}  // namespace nucleo
