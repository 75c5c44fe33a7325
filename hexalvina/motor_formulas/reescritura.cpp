// Rewriting of the references inside formula texts: paste, structural edits and sheet renames.
// Only the bytes of reference tokens change; spacing, names and literals stay as typed.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "motor_formulas/motor.h"
#include "motor_formulas/tokenizador.h"
#include "nucleo/libro.h"

namespace motor_formulas {

namespace {

constexpr int32_t kUltimaFila = nucleo::kMaxFilas - 1;
constexpr int32_t kUltimaCol = nucleo::kMaxColumnas - 1;

// One reference of a formula: a single cell, or the two corners of a range («A1:B2»), which are
// rewritten together so that a range can shrink instead of losing a corner.
struct Pieza {
  const ReferenciaVista* primera = nullptr;
  const ReferenciaVista* segunda = nullptr;  // null for a single reference
  const ReferenciaVista* previa = nullptr;   // for a single reference after «X:» (a third corner): X
};

const std::string& textoRef() {
  static const std::string t = nucleo::textoError(nucleo::ErrorCelda::Ref);
  return t;
}

// The rewritten text, built front to back in one pass (a long formula costs its length, not
// length × references): the bytes of the original not yet written go out in one piece when
// something new is written after them. It writes into room made in the string beforehand, not
// by appends: a structural edit writes every reference of the workbook.
class Escritura {
public:
  // Room for the text as long as it was and a few bytes more, as far as the string holds already
  // (a buffer used again is not given up for a larger one); past that it grows as it goes.
  Escritura(std::string_view texto, std::string& r) : texto_(texto), r_(r), usado_(r.size()) {
    const size_t minimo = usado_ + texto.size();
    r_.resize(std::max(minimo, std::min(r_.capacity(), minimo + 16)));
  }
  // The reference token `ref` written again naming the sheet `hoja` (empty: none) and the cell
  // (fila, col), with ref's "$" markers. Calls come in text order.
  void referencia(const ReferenciaVista& ref, std::string_view hoja, int32_t fila, int32_t col) {
    saltar(ref.posicion, ref.posicion + ref.longitud);
    char celda[kLargoMaxCelda];
    const size_t largo = size_t(escribirCelda(celda, fila, col, ref.filaAbs, ref.colAbs) - celda);
    // Exactly the room needed: asking for more would outgrow the buffer a formula's text reuses.
    const bool desnuda = hoja.empty() || hojaDesnuda(hoja);
    const size_t prefijo = hoja.empty() ? 0 : hoja.size() + (desnuda ? 1 : 3);
    char* p = lugar(prefijo + largo);
    if (!hoja.empty()) {
      if (!desnuda) *p++ = '\'';
      std::memcpy(p, hoja.data(), hoja.size());
      p += hoja.size();
      if (!desnuda) *p++ = '\'';
      *p++ = '!';
    }
    std::memcpy(p, celda, largo);
    usado_ += prefijo + largo;
  }
  // The bytes [desde, hasta) of the text replaced by "#¡REF!".
  void perdida(size_t desde, size_t hasta) {
    saltar(desde, hasta);
    const std::string& t = textoRef();
    std::memcpy(lugar(t.size()), t.data(), t.size());
    usado_ += t.size();
  }
  void terminar() {
    saltar(texto_.size(), texto_.size());
    r_.resize(usado_);
  }

private:
  // The bytes not yet written up to `desde` copied as they are; those up to `hasta` left out.
  void saltar(size_t desde, size_t hasta) {
    const size_t n = desde - copiado_;
    std::memcpy(lugar(n), texto_.data() + copiado_, n);
    usado_ += n;
    copiado_ = hasta;
  }
  // Room for n bytes more. Grown by what this text may still need, not by the string's size: the
  // string may hold many texts before this one (the string's own growth keeps it amortized).
  char* lugar(size_t n) {
    if (usado_ + n > r_.size()) r_.resize(usado_ + n + (texto_.size() - copiado_) + 16);
    return r_.data() + usado_;
  }

  std::string_view texto_;
  std::string& r_;
  size_t usado_;
  size_t copiado_ = 0;
};

// Appends the rewritten text to `r`; f(const Pieza&, Escritura&) writes each piece's
// replacement, and a piece it writes nothing for stays as written.
template <class Reescritor>
void reescribirRefsEn(std::string_view texto, const Reescritor& f, std::string& r) {
  // Scratch kept between calls: a structural edit rewrites every formula of the workbook. Only
  // the reference tokens matter, so the shape scan finds them without cutting every token.
  static thread_local std::vector<ReferenciaVista> refs;
  hallarReferencias(texto, refs);
  Escritura e(texto, r);
  for (size_t i = 0; i < refs.size(); ++i) {
    Pieza p;
    p.primera = &refs[i];
    if (i >= 1 && unidasPorDosPuntos(texto, refs[i - 1], refs[i])) p.previa = &refs[i - 1];
    if (i + 1 < refs.size() && unidasPorDosPuntos(texto, refs[i], refs[i + 1])) {
      p.segunda = &refs[i + 1];
      p.previa = nullptr;
      i += 1;
    }
    f(p, e);
  }
  e.terminar();
  // A huge formula's scratch goes back rather than staying.
  if (refs.capacity() > 4096) std::vector<ReferenciaVista>().swap(refs);
}

template <class Reescritor>
std::string reescribirRefs(const std::string& texto, const Reescritor& f) {
  std::string r;
  reescribirRefsEn(texto, f, r);
  return r;
}

// Keeps two coordinates of a range inside 0..ultimo; false when both lie off the same side.
bool recortar(int64_t& a, int64_t& b, int64_t ultimo) {
  if ((a < 0 && b < 0) || (a > ultimo && b > ultimo)) return false;
  a = std::clamp<int64_t>(a, 0, ultimo);
  b = std::clamp<int64_t>(b, 0, ultimo);
  return true;
}

// The lines lo..hi of a range after an insertion (delta > 0) or a deletion of −delta lines from
// pos: lines inserted inside widen it, lines deleted inside or pushed off the sheet leave it;
// false when none is left.
bool moverTramo(int64_t& lo, int64_t& hi, int32_t pos, int32_t delta, int64_t ultimo) {
  if (delta >= 0) {
    lo = nucleo::lineaDesplazada(lo, pos, delta);
    hi = std::min(nucleo::lineaDesplazada(hi, pos, delta), ultimo);
    return lo <= ultimo;
  }
  const int64_t finBloque = int64_t(pos) - delta;  // first line after the block
  lo = lo < pos ? lo : (lo < finBloque ? pos : lo + delta);
  hi = hi < pos ? hi : (hi < finBloque ? int64_t(pos) - 1 : hi + delta);
  return lo <= hi;
}

// A structural edit as the texts follow it: lines from pos on shifted by delta on one sheet.
struct EdicionLineas {
  std::string_view hojaEditada;
  bool esFila;
  int32_t pos;
  int32_t delta;
};

// Motor::ajustarPorEstructuraEn with the formula's sheet compared once: `propiaEditada` when the
// formula sits on the edited sheet (its references without a sheet name that one).
void ajustarTrasEdicion(std::string_view texto, const EdicionLineas& ed, std::string_view hojaFormula,
                        bool propiaEditada, std::string& salida, bool* mismasCeldas) {
  const int64_t ultimo = ed.esFila ? kUltimaFila : kUltimaCol;
  const int32_t pos = ed.pos, delta = ed.delta;
  auto cambia = [mismasCeldas] {
    if (mismasCeldas) *mismasCeldas = false;
  };
  // Whether a corner whose sheet is written as `hoja` (empty: none) lies on the edited sheet.
  auto enEditada = [&](std::string_view hoja) { return hoja.empty() ? propiaEditada : hoja == ed.hojaEditada; };
  auto coordenada = [&](const ReferenciaVista& r) -> int64_t { return ed.esFila ? r.fila : r.col; };
  // A corner's coordinate after the edit; -1 when it is deleted or pushed off the sheet.
  auto movida = [&](const ReferenciaVista& r) -> int64_t {
    const int64_t c = nucleo::lineaDesplazada(coordenada(r), pos, delta);
    return c > ultimo ? -1 : c;
  };
  // The corner written again with `c` as its coordinate along the edit.
  auto escribir = [&](Escritura& e, const ReferenciaVista& r, int64_t c) {
    e.referencia(r, r.hoja, ed.esFila ? int32_t(c) : r.fila, ed.esFila ? r.col : int32_t(c));
  };
  reescribirRefsEn(texto, [&](const Pieza& p, Escritura& e) {
    const ReferenciaVista& a = *p.primera;
    if (!p.segunda) {
      // A corner after a range (no telling what it spans) names the sheet of the corner before it.
      if (p.previa) cambia();
      if (!enEditada(a.hoja.empty() && p.previa ? p.previa->hoja : a.hoja)) return;
      const int64_t c = movida(a);
      if (c < 0) {
        cambia();
        e.perdida(a.posicion, a.posicion + a.longitud);
      } else {
        escribir(e, a, c);
      }
      return;
    }
    const ReferenciaVista& b = *p.segunda;
    auto perderRango = [&] { e.perdida(a.posicion, b.posicion + b.longitud); };
    const bool enA = enEditada(a.hoja);
    // The second corner names the first one's sheet unless it names its own.
    if (!b.hoja.empty() && b.hoja != (a.hoja.empty() ? hojaFormula : a.hoja)) {
      // Corners on two sheets: each follows its own sheet; a lost corner loses the range.
      const bool enB = b.hoja == ed.hojaEditada;
      if (enA || enB) cambia();
      const int64_t ca = enA ? movida(a) : 0, cb = enB ? movida(b) : 0;
      if (ca < 0 || cb < 0) {
        perderRango();
        return;
      }
      if (enA) escribir(e, a, ca);
      if (enB) escribir(e, b, cb);
      return;
    }
    if (!enA) return;
    const int64_t ca = coordenada(a), cb = coordenada(b);
    const bool aArriba = ca <= cb;
    int64_t lo = std::min(ca, cb), hi = std::max(ca, cb);
    // New lines inside, lines pushed off the sheet, lines deleted inside: the range spans others.
    if (delta > 0 ? (lo < pos && hi >= pos) || (hi >= pos && hi + delta > ultimo)
                  : delta < 0 && lo < int64_t(pos) - delta && hi >= pos)
      cambia();
    if (!moverTramo(lo, hi, pos, delta, ultimo)) {
      perderRango();
      return;
    }
    escribir(e, a, aArriba ? lo : hi);
    escribir(e, b, aArriba ? hi : lo);
  }, salida);
}

}  // namespace

std::string Motor::ajustarReferencias(const std::string& texto, int32_t dFila, int32_t dCol) {
  auto mover = [&](const ReferenciaVista& r, int64_t& fila, int64_t& col) {
    fila = r.filaAbs ? r.fila : int64_t(r.fila) + dFila;
    col = r.colAbs ? r.col : int64_t(r.col) + dCol;
  };
  auto escribir = [](Escritura& e, const ReferenciaVista& r, int64_t fila, int64_t col) {
    e.referencia(r, r.hoja, int32_t(fila), int32_t(col));
  };
  return reescribirRefs(texto, [&](const Pieza& p, Escritura& e) {
    const ReferenciaVista& a = *p.primera;
    int64_t fa, ca;
    mover(a, fa, ca);
    if (!p.segunda) {
      if (!nucleo::dentroDeLaGrilla(fa, ca)) e.perdida(a.posicion, a.posicion + a.longitud);
      else escribir(e, a, fa, ca);
      return;
    }
    // A range keeps the part that is still on the sheet; only a range moved wholly off it is lost.
    const ReferenciaVista& b = *p.segunda;
    int64_t fb, cb;
    mover(b, fb, cb);
    if (!recortar(fa, fb, kUltimaFila) || !recortar(ca, cb, kUltimaCol)) {
      e.perdida(a.posicion, b.posicion + b.longitud);
      return;
    }
    escribir(e, a, fa, ca);
    escribir(e, b, fb, cb);
  });
}

std::string Motor::ajustarPorEstructura(const std::string& texto, const std::string& hojaEditada,
                                        const std::string& hojaFormula, bool esFila, int32_t pos,
                                        int32_t delta) {
  std::string r;
  ajustarPorEstructuraEn(texto, hojaEditada, hojaFormula, esFila, pos, delta, r);
  return r;
}

void Motor::ajustarPorEstructuraEn(std::string_view texto, const std::string& hojaEditada,
                                   const std::string& hojaFormula, bool esFila, int32_t pos, int32_t delta,
                                   std::string& salida, bool* mismasCeldas) {
  ajustarTrasEdicion(texto, EdicionLineas{hojaEditada, esFila, pos, delta}, hojaFormula, hojaFormula == hojaEditada,
                     salida, mismasCeldas);
}

void Motor::reescribirTrasEstructura(const std::string& hojaEditada, bool esFila, int32_t pos,
                                     int32_t delta) {
  reescribirTextos(hojaEditada, esFila, pos, delta, nullptr);
  recalcularTodo();
}

namespace {

struct HojaDeFormulas {
  const nucleo::Hoja* hoja = nullptr;
  bool propiaEditada = false;  // the edited sheet: its formulas' references without a sheet name it
};

// What rewriting the formulas of some rows gave: the texts that changed, one after another in
// `textos`, and the formulas whose references may now name other cells.
struct Reescritos {
  struct Cambio {
    int32_t hoja;
    uint64_t clave;
    size_t desde, largo;  // the new text in `textos`
    bool distinto;
    bool mismasCeldas;
    std::string* destino;  // the cell's text, once taken mutably
  };
  std::string textos;
  std::vector<Cambio> cambios;
  std::exception_ptr fallo;
};

// Row bounds of the first and the last run: whatever keys the cells have, every one is in a run.
constexpr int64_t kPrimeraDeTodas = INT64_MIN;
constexpr int64_t kTrasLaUltima = INT64_MAX;

// The formulas of rows [filaDesde, filaHasta) of every sheet, read through const access only
// (a mutable walk would copy every band the undo snapshot shares, its texts changed or not):
// runs on its own thread for a large workbook, beside others reading other rows.
void reescribirFilas(const std::vector<HojaDeFormulas>& hojas, int64_t filaDesde, int64_t filaHasta,
                     const EdicionLineas& edicion, bool conCambiadas, Reescritos& r) {
  try {
    for (size_t h = 0; h < hojas.size(); ++h) {
      if (!hojas[h].hoja) continue;
      const nucleo::MapaCeldas& celdas = hojas[h].hoja->celdas;
      const std::string_view nombre = hojas[h].hoja->nombre;
      auto desde = [&](int64_t fila) {
        if (fila == kPrimeraDeTodas) return celdas.begin();
        if (fila == kTrasLaUltima) return celdas.end();
        return celdas.lower_bound(nucleo::claveMapaCelda(int32_t(fila), 0));
      };
      const auto fin = desde(filaHasta);
      for (auto it = desde(filaDesde); it != fin; ++it) {
        const nucleo::Celda& celda = it->second;
        if (celda.tipo != nucleo::TipoCelda::Formula || celda.entrada.empty()) continue;
        const size_t inicio = r.textos.size();
        r.textos.push_back('=');
        bool mismasCeldas = true;
        ajustarTrasEdicion(std::string_view(celda.entrada).substr(1), edicion, nombre, hojas[h].propiaEditada,
                           r.textos, conCambiadas ? &mismasCeldas : nullptr);
        const bool distinto = std::string_view(r.textos).substr(inicio) != celda.entrada;
        if (!distinto) r.textos.resize(inicio);
        if (distinto || !mismasCeldas)
          r.cambios.push_back({int32_t(h), it->first, inicio, r.textos.size() - inicio, distinto, mismasCeldas, nullptr});
      }
    }
  } catch (...) {
    r.fallo = std::current_exception();
  }
}

// Runs f(0) … f(n - 1), f(0) on this thread and each other on a thread of its own, and waits for
// them all. When no thread can be had, this one runs that part too. f must not throw.
template <class F>
void enHilos(size_t n, const F& f) {
  std::vector<std::thread> trabajadores;
  for (size_t t = 1; t < n; ++t) {
    try {
      trabajadores.emplace_back([&f, t] { f(t); });
    } catch (const std::system_error&) {
      f(t);
    }
  }
  f(0);
  for (std::thread& t : trabajadores) t.join();
}

// Below this many cells a rewrite takes a few milliseconds: no threads are started for it.
constexpr size_t kCeldasParaHilos = 20000;
constexpr size_t kCeldasPorHilo = 10000;

}  // namespace

void Motor::reescribirTextos(const std::string& hojaEditada, bool esFila, int32_t pos, int32_t delta,
                             TablaIds<char>* cambiadas) {
  const EdicionLineas edicion{hojaEditada, esFila, pos, delta};
  std::vector<HojaDeFormulas> hojas(size_t(libro_->numHojas()));
  size_t numCeldas = 0;
  int64_t primeraFila = nucleo::kMaxFilas, ultimaFila = -1;
  for (size_t h = 0; h < hojas.size(); ++h) {
    const nucleo::Hoja* hoja = libro_->hojas[h].get();
    if (!hoja || hoja->celdas.empty()) continue;
    hojas[h] = {hoja, hoja->nombre == hojaEditada};
    numCeldas += hoja->celdas.size();
    primeraFila = std::min<int64_t>(primeraFila, nucleo::filaDeClaveMapa(hoja->celdas.begin()->first));
    ultimaFila = std::max<int64_t>(ultimaFila, nucleo::filaDeClaveMapa(hoja->celdas.rbegin()->first));
  }
  // Scratch kept between edits, as large as the workbook's formulas: fresh pages for it cost
  // more than the rewrite of short formulas. Named through a reference: a worker naming a
  // thread_local would find its own, empty one.
  static thread_local std::vector<Reescritos> tramosGuardados;
  std::vector<Reescritos>& tramos = tramosGuardados;
  // The rows are cut in runs, on a few threads for a large workbook. While the workers run,
  // nothing they read changes (the cells, the sheets) and each writes only its own Reescritos:
  // the scan's scratch is thread_local, the strings allocate through malloc, no pool is touched.
  textoRef();  // built before any worker may ask for it
  size_t hilos = 1;
  if (numCeldas >= kCeldasParaHilos && ultimaFila > primeraFila)
    hilos = std::min({size_t(std::clamp(int(std::thread::hardware_concurrency()), 1, 8)), numCeldas / kCeldasPorHilo,
                      size_t(ultimaFila - primeraFila + 1)});
  tramos.resize(hilos);
  for (Reescritos& r : tramos) {
    r.textos.clear();
    r.cambios.clear();
    r.fallo = nullptr;
  }
  // Runs of as many rows each, from the first row with cells to the last.
  auto corte = [&](size_t t) {
    if (t == 0) return kPrimeraDeTodas;
    if (t == hilos) return kTrasLaUltima;
    return primeraFila + (ultimaFila - primeraFila + 1) * int64_t(t) / int64_t(hilos);
  };
  enHilos(hilos, [&](size_t t) {
    reescribirFilas(hojas, corte(t), corte(t + 1), edicion, cambiadas != nullptr, tramos[t]);
  });
  for (const Reescritos& r : tramos)
    if (r.fallo) std::rethrow_exception(r.fallo);
  // On this thread alone each changed cell is taken mutably (its band made this map's own):
  // found once in its band, then the mutable iterator walks forward to the next one in the same
  // band, never past its end (entering the next band would copy it if shared). The runs cover
  // rows in order and each lists its changes sheet by sheet in key order, so two changes one
  // after the other in one band of one sheet come in key order.
  nucleo::MapaCeldas::iterator escritura;
  int32_t hojaEscritura = -1;
  uint32_t bandaEscritura = 0;
  for (Reescritos& r : tramos) {
    for (Reescritos::Cambio& c : r.cambios) {
      if (c.distinto) {
        const uint32_t banda = nucleo::MapaCeldas::bandaDe(c.clave);
        if (c.hoja != hojaEscritura || banda != bandaEscritura) {
          escritura = libro_->hojas[size_t(c.hoja)]->celdas.find(c.clave);
          hojaEscritura = c.hoja;
          bandaEscritura = banda;
        } else {
          while (escritura->first != c.clave) ++escritura;
        }
        c.destino = &escritura->second.entrada;
      }
      if (!c.mismasCeldas) {
        const int32_t fila = nucleo::filaDeClaveMapa(c.clave), col = nucleo::columnaDeClaveMapa(c.clave);
        bool agregada = false;
        if (nucleo::dentroDeLaGrilla(fila, col)) cambiadas->insertar(nucleo::claveCelda(c.hoja, fila, col), agregada);
      }
    }
  }
  // The new texts are copied in by the workers again, each into the cells of its own run:
  // distinct strings, reached through no structure of the map.
  enHilos(hilos, [&](size_t t) {
    Reescritos& r = tramos[t];
    try {
      for (const Reescritos::Cambio& c : r.cambios)
        if (c.destino) c.destino->assign(r.textos, c.desde, c.largo);
    } catch (...) {
      r.fallo = std::current_exception();
    }
  });
  libro_->modificado = true;
  for (const Reescritos& r : tramos)
    if (r.fallo) std::rethrow_exception(r.fallo);
}

template <class Mover>
void Motor::moverEstado(int32_t h, bool esFila, int32_t pos, int32_t delta, const Mover& mover) {
  const int64_t ultimo = esFila ? kUltimaFila : kUltimaCol;
  // Every formula not in cambiadas_ reads the same cells under their new ids, so its lists are
  // its old ones mapped, still ascending: the move keeps the order of the ids it keeps. The
  // formulas in cambiadas_ get theirs from their new texts afterwards. The two maps share
  // nothing, so a large graph moves both at once.
  std::exception_ptr fallos[2];
  auto remapear = [&](size_t t) {
    try {
      if (t == 0) libro_->dependientes.remapear(mover);
      else libro_->precedentes.remapear(mover);
    } catch (...) {
      fallos[t] = std::current_exception();
    }
  };
  const size_t partes = libro_->precedentes.size() >= kCeldasParaHilos ? 2 : 1;
  enHilos(partes, remapear);
  if (partes == 1) remapear(1);
  for (const std::exception_ptr& f : fallos)
    if (f) std::rethrow_exception(f);

  // Rectangles: a formula's own move, and its corners on the edited sheet; the column index is
  // built again from them, in the same order fijarDependencias files them.
  std::unordered_map<uint64_t, std::vector<Rectangulo>> rangos;
  rangos.reserve(rangos_.size());
  for (auto& [formula, lista] : rangos_) {
    uint64_t id = 0;
    if (!mover(formula, id)) continue;
    std::vector<Rectangulo> movidos;
    for (Rectangulo r : lista) {
      if (r.hoja == h) {
        int32_t& a = esFila ? r.fila1 : r.col1;
        int32_t& b = esFila ? r.fila2 : r.col2;
        int64_t lo = a, hi = b;
        if (!moverTramo(lo, hi, pos, delta, ultimo)) continue;  // gone: its formula is among cambiadas_
        a = int32_t(lo);
        b = int32_t(hi);
      }
      movidos.push_back(r);
    }
    if (!movidos.empty()) rangos.emplace(id, std::move(movidos));
  }
  rangos_ = std::move(rangos);
  porColumna_.clear();
  anchos_.clear();
  for (const auto& [id, lista] : rangos_) archivarRangos(id, lista);

  // The trees stay where they are: an entry belongs to its cell (see EntradaArbol).
  std::unordered_set<uint64_t> volatiles;
  for (uint64_t id : volatiles_) {
    uint64_t nuevo = 0;
    if (mover(id, nuevo)) volatiles.insert(nuevo);
  }
  volatiles_ = std::move(volatiles);
}

void Motor::trasladarTrasMoverLineas(int32_t h, const std::string& hojaEditada, bool esFila, int32_t pos,
                                     int32_t delta) {
  const int64_t ultimo = esFila ? kUltimaFila : kUltimaCol;
  // The id a cell id has after the edit; false when its cell went with it.
  auto mover = [&](uint64_t id, uint64_t& nuevo) {
    if (nucleo::hojaDeClaveCelda(id) != h) {
      nuevo = id;
      return true;
    }
    int64_t fila = nucleo::filaDeClaveCelda(id), col = nucleo::columnaDeClaveCelda(id);
    int64_t& eje = esFila ? fila : col;
    eje = nucleo::lineaDesplazada(eje, pos, delta);
    if (eje < 0 || eje > ultimo) return false;
    nuevo = nucleo::claveCelda(h, int32_t(fila), int32_t(col));
    return true;
  };
  struct Limpieza {
    TablaIds<char>& cambiadas;
    ~Limpieza() { cambiadas.clear(); }
  } limpieza{cambiadas_};
  cambiadas_.clear();
  reescribirTextos(hojaEditada, esFila, pos, delta, &cambiadas_);

  // Should memory run out half-way, everything is built again from the texts instead.
  try {
    moverEstado(h, esFila, pos, delta, mover);
  } catch (const std::bad_alloc&) {
    libro_->limpiarGrafo();
    recalcularTodo();
    return;
  }

  // What to evaluate: the formulas whose references came to name other cells, those that call
  // HOY or AHORA, and whatever reads them.
  std::vector<uint64_t> origenes;
  origenes.reserve(cambiadas_.size());
  for (size_t i = 0; i < cambiadas_.size(); ++i) {
    const uint64_t id = cambiadas_[i].id;
    actualizarDependencias(nucleo::hojaDeClaveCelda(id), nucleo::filaDeClaveCelda(id),
                           nucleo::columnaDeClaveCelda(id));
    origenes.push_back(id);
  }
  for (uint64_t id : volatiles_)
    if (cambiadas_.posicion(id) == TablaIds<char>::kNinguna) origenes.push_back(id);
  recalcular(origenes);
}

void Motor::reescribirTrasMoverLineas(const std::string& hojaEditada, bool esFila, int32_t pos,
                                      int32_t delta) {
  if (delta != 0 && enCiclo_.empty()) {
    const int32_t h = libro_->indiceHoja(hojaEditada);
    if (h >= 0) {
      trasladarTrasMoverLineas(h, hojaEditada, esFila, pos, delta);
      return;
    }
  }
  // A cycle leaves formulas unevaluated under their ids of before the move: all is done again.
  reescribirTrasEstructura(hojaEditada, esFila, pos, delta);
}

void Motor::renombrarHoja(int32_t indice, const std::string& nuevo) {
  if (!hojaValida(indice)) return;
  const std::string viejo = libro_->hoja(indice).nombre;
  if (!libro_->renombrarHoja(indice, nuevo)) return;
  auto renombrar = [&](const ReferenciaVista& r, Escritura& e) {
    if (r.hoja != viejo) return;
    e.referencia(r, nuevo, r.fila, r.col);
  };
  for (auto& hoja : libro_->hojas) {
    if (!hoja) continue;
    for (auto& [clave, celda] : hoja->celdas) {
      if (celda.tipo != nucleo::TipoCelda::Formula || celda.entrada.empty()) continue;
      celda.entrada = "=" + reescribirRefs(celda.entrada.substr(1), [&](const Pieza& p, Escritura& e) {
                        renombrar(*p.primera, e);
                        if (p.segunda) renombrar(*p.segunda, e);
                      });
    }
  }
  recalcularTodo();
}

}  // namespace motor_formulas
