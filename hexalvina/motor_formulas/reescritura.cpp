// Rewriting of the references inside formula texts: paste, structural edits and sheet renames.
// Only the bytes of reference tokens change; spacing, names and literals stay as typed.

#include <algorithm>
#include <new>
#include <unordered_set>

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
  const ReferenciaHallada* primera = nullptr;
  const ReferenciaHallada* segunda = nullptr;  // null for a single reference
  const ReferenciaHallada* previa = nullptr;   // for a single reference after «X:» (a third corner): X
};

// What replaces a piece: `todo` over the whole piece, else each corner by its own text. An empty
// text leaves that part as written.
struct Reemplazo {
  std::string todo;
  std::string primera;
  std::string segunda;
};

// Appends the rewritten text to `r`; f(const Pieza&) gives each piece's Reemplazo.
template <class Reescritor>
void reescribirRefsEn(std::string_view texto, const Reescritor& f, std::string& r) {
  // Scratch kept between calls: a structural edit rewrites every formula of the workbook. Only
  // the reference tokens matter, so the shape scan finds them without cutting every token.
  static thread_local std::vector<ReferenciaHallada> refs;
  static thread_local std::vector<Pieza> piezas;
  hallarReferencias(texto, refs);
  piezas.clear();
  for (size_t i = 0; i < refs.size(); ++i) {
    Pieza p;
    p.primera = &refs[i];
    if (i >= 1 && unidasPorDosPuntos(texto, refs[i - 1], refs[i])) p.previa = &refs[i - 1];
    if (i + 1 < refs.size() && unidasPorDosPuntos(texto, refs[i], refs[i + 1])) {
      p.segunda = &refs[i + 1];
      p.previa = nullptr;
      i += 1;
    }
    piezas.push_back(p);
  }
  // Built front to back in one pass, so a long formula costs its length, not length × references.
  r.reserve(r.size() + texto.size());
  uint64_t copiado = 0;
  auto copiarHasta = [&](uint64_t pos) {
    r.append(texto, size_t(copiado), size_t(pos - copiado));
    copiado = pos;
  };
  auto poner = [&](const ReferenciaHallada* t, const std::string& por) {
    copiarHasta(t->posicion);
    if (por.empty()) r.append(texto, size_t(t->posicion), size_t(t->longitud));
    else r += por;
    copiado = t->posicion + t->longitud;
  };
  for (const Pieza& p : piezas) {
    Reemplazo nuevo = f(p);
    if (!nuevo.todo.empty()) {
      const ReferenciaHallada* ultimo = p.segunda ? p.segunda : p.primera;
      copiarHasta(p.primera->posicion);
      r += nuevo.todo;
      copiado = ultimo->posicion + ultimo->longitud;
      continue;
    }
    poner(p.primera, nuevo.primera);
    if (p.segunda) poner(p.segunda, nuevo.segunda);
  }
  copiarHasta(texto.size());
  // A huge formula's scratch goes back rather than staying.
  if (refs.capacity() > 4096) std::vector<ReferenciaHallada>().swap(refs);
  if (piezas.capacity() > 4096) std::vector<Pieza>().swap(piezas);
}

template <class Reescritor>
std::string reescribirRefs(const std::string& texto, const Reescritor& f) {
  std::string r;
  reescribirRefsEn(texto, f, r);
  return r;
}

const std::string& textoRef() {
  static const std::string t = nucleo::textoError(nucleo::ErrorCelda::Ref);
  return t;
}

// Keeps two coordinates of a range inside 0..ultimo; false when both lie off the same side.
bool recortar(int64_t& a, int64_t& b, int64_t ultimo) {
  if ((a < 0 && b < 0) || (a > ultimo && b > ultimo)) return false;
  a = std::clamp<int64_t>(a, 0, ultimo);
  b = std::clamp<int64_t>(b, 0, ultimo);
  return true;
}

// One coordinate of a single reference after an insertion (delta > 0) or a deletion of −delta
// lines from pos; -1 when it lies in the deleted block.
int64_t moverCoordenada(int64_t c, int32_t pos, int32_t delta) {
  if (delta > 0) return c >= pos ? c + delta : c;
  if (delta < 0) {
    if (c >= int64_t(pos) - delta) return c + delta;
    if (c >= pos) return -1;
  }
  return c;
}

}  // namespace

std::string Motor::ajustarReferencias(const std::string& texto, int32_t dFila, int32_t dCol) {
  auto mover = [&](const RefCelda& r, int64_t& fila, int64_t& col) {
    fila = r.filaAbs ? r.fila : int64_t(r.fila) + dFila;
    col = r.colAbs ? r.col : int64_t(r.col) + dCol;
  };
  return reescribirRefs(texto, [&](const Pieza& p) {
    Reemplazo nuevo;
    RefCelda a = p.primera->ref;
    int64_t fa, ca;
    mover(a, fa, ca);
    if (!p.segunda) {
      if (!nucleo::dentroDeLaGrilla(fa, ca)) {
        nuevo.todo = textoRef();
      } else {
        a.fila = int32_t(fa);
        a.col = int32_t(ca);
        nuevo.primera = textoReferencia(a);
      }
      return nuevo;
    }
    // A range keeps the part that is still on the sheet; only a range moved wholly off it is lost.
    RefCelda b = p.segunda->ref;
    int64_t fb, cb;
    mover(b, fb, cb);
    if (!recortar(fa, fb, kUltimaFila) || !recortar(ca, cb, kUltimaCol)) {
      nuevo.todo = textoRef();
      return nuevo;
    }
    a.fila = int32_t(fa);
    a.col = int32_t(ca);
    b.fila = int32_t(fb);
    b.col = int32_t(cb);
    nuevo.primera = textoReferencia(a);
    nuevo.segunda = textoReferencia(b);
    return nuevo;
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
  const int64_t ultimo = esFila ? kUltimaFila : kUltimaCol;
  auto cambia = [mismasCeldas] {
    if (mismasCeldas) *mismasCeldas = false;
  };
  auto hojaDe = [&](const RefCelda& r, const RefCelda* primeraEsquina) -> const std::string& {
    if (!r.hoja.empty()) return r.hoja;
    if (primeraEsquina) return primeraEsquina->hoja.empty() ? hojaFormula : primeraEsquina->hoja;
    return hojaFormula;
  };
  auto coordenada = [&](RefCelda& r) -> int32_t& { return esFila ? r.fila : r.col; };
  // A single reference: moved, or "#¡REF!" when deleted or pushed off the sheet; empty = as is.
  auto sola = [&](const RefCelda& original, const RefCelda* primeraEsquina) -> std::string {
    if (hojaDe(original, primeraEsquina) != hojaEditada) return {};
    RefCelda r = original;
    const int64_t c = moverCoordenada(coordenada(r), pos, delta);
    if (c < 0 || c > ultimo) {
      cambia();
      return textoRef();
    }
    coordenada(r) = int32_t(c);
    return textoReferencia(r);
  };
  reescribirRefsEn(texto, [&](const Pieza& p) {
    Reemplazo nuevo;
    const RefCelda& a = p.primera->ref;
    if (!p.segunda) {
      if (p.previa) cambia();  // a corner after a range: no telling what it spans
      nuevo.primera = sola(a, p.previa ? &p.previa->ref : nullptr);
      return nuevo;
    }
    const RefCelda& b = p.segunda->ref;
    const std::string& hojaA = hojaDe(a, nullptr);
    const std::string& hojaB = hojaDe(b, &a);
    if (hojaA != hojaB) {
      // Corners on two sheets: each follows its own sheet; a lost corner loses the range.
      if (hojaA == hojaEditada || hojaB == hojaEditada) cambia();
      nuevo.primera = sola(a, nullptr);
      nuevo.segunda = sola(b, &a);
      if (nuevo.primera == textoRef() || nuevo.segunda == textoRef()) nuevo.todo = textoRef();
      return nuevo;
    }
    if (hojaA != hojaEditada) return nuevo;
    RefCelda ra = a, rb = b;
    int64_t ca = coordenada(ra), cb = coordenada(rb);
    const bool aArriba = ca <= cb;
    int64_t lo = std::min(ca, cb), hi = std::max(ca, cb);
    if (delta > 0) {
      if (lo < pos && hi >= pos) cambia();  // the new lines fall inside
      lo = moverCoordenada(lo, pos, delta);
      hi = moverCoordenada(hi, pos, delta);
      if (lo > ultimo) {
        cambia();
        nuevo.todo = textoRef();
        return nuevo;
      }
      if (hi > ultimo) cambia();
      hi = std::min(hi, ultimo);  // the lines pushed off the sheet leave the range
    } else if (delta < 0) {
      // Lines deleted inside the range shrink it; a range deleted whole is lost.
      const int64_t finBloque = int64_t(pos) - delta;  // first line after the block
      if (lo < finBloque && hi >= pos) cambia();
      auto nuevoLo = lo < pos ? lo : (lo < finBloque ? pos : lo + delta);
      auto nuevoHi = hi < pos ? hi : (hi < finBloque ? int64_t(pos) - 1 : hi + delta);
      if (nuevoLo > nuevoHi) {
        nuevo.todo = textoRef();
        return nuevo;
      }
      lo = nuevoLo;
      hi = nuevoHi;
    }
    coordenada(ra) = int32_t(aArriba ? lo : hi);
    coordenada(rb) = int32_t(aArriba ? hi : lo);
    nuevo.primera = textoReferencia(ra);
    nuevo.segunda = textoReferencia(rb);
    return nuevo;
  }, salida);
}

void Motor::reescribirTrasEstructura(const std::string& hojaEditada, bool esFila, int32_t pos,
                                     int32_t delta) {
  reescribirTextos(hojaEditada, esFila, pos, delta, nullptr);
  recalcularTodo();
}

void Motor::reescribirTextos(const std::string& hojaEditada, bool esFila, int32_t pos, int32_t delta,
                             TablaIds<char>* cambiadas) {
  std::string nueva;
  for (int32_t h = 0; h < libro_->numHojas(); ++h) {
    auto& hoja = libro_->hojas[size_t(h)];
    if (!hoja) continue;
    for (auto& [clave, celda] : hoja->celdas) {
      if (celda.tipo != nucleo::TipoCelda::Formula || celda.entrada.empty()) continue;
      nueva.assign(1, '=');
      bool mismasCeldas = true;
      ajustarPorEstructuraEn(std::string_view(celda.entrada).substr(1), hojaEditada, hoja->nombre, esFila,
                             pos, delta, nueva, cambiadas ? &mismasCeldas : nullptr);
      if (nueva != celda.entrada) celda.entrada.swap(nueva);  // the old buffer serves the next one
      if (!mismasCeldas) {
        const int32_t fila = nucleo::filaDeClaveMapa(clave), col = nucleo::columnaDeClaveMapa(clave);
        bool agregada = false;
        if (nucleo::dentroDeLaGrilla(fila, col)) cambiadas->insertar(nucleo::claveCelda(h, fila, col), agregada);
      }
    }
  }
  libro_->modificado = true;
}

template <class Mover>
void Motor::moverEstado(int32_t h, bool esFila, int32_t pos, int32_t delta, const Mover& mover) {
  const int64_t ultimo = esFila ? kUltimaFila : kUltimaCol;
  // Every formula not in cambiadas_ reads the same cells under their new ids, so its lists are
  // its old ones mapped, still ascending: the move keeps the order of the ids it keeps. The
  // formulas in cambiadas_ get theirs from their new texts afterwards.
  libro_->precedentes.remapear(mover);
  libro_->dependientes.remapear(mover);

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
        if (delta > 0) {
          lo = moverCoordenada(lo, pos, delta);
          hi = std::min<int64_t>(moverCoordenada(hi, pos, delta), ultimo);
        } else {
          const int64_t finBloque = int64_t(pos) - delta;
          lo = lo < pos ? lo : (lo < finBloque ? pos : lo + delta);
          hi = hi < pos ? hi : (hi < finBloque ? int64_t(pos) - 1 : hi + delta);
        }
        if (lo > hi || lo > ultimo) continue;  // gone: its formula is among cambiadas_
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
    eje = moverCoordenada(eje, pos, delta);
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
  // Each moved formula may take again the shape it had, or the one its new cell had (a column
  // filled down reads its fixed cells from each row with the row's own offsets); both are offered
  // before the shapes are looked up. None of them goes from the table until the end.
  const int32_t h = libro_->indiceHoja(hojaEditada);
  struct Retencion {
    TablaFormas& formas;
    TablaIds<const Forma*>& movidas;
    TablaIds<char>& cambiadas;
    ~Retencion() {
      movidas.clear();
      cambiadas.clear();
      formas.soltarRetenidas();
    }
  } retencion{formas_, movidas_, cambiadas_};
  formas_.retener(2 * arboles_.size() + 16);
  // Every other value moved with its cell and reads what it read: only the formulas whose
  // references changed what they name need evaluating, with their dependents, unless a cycle
  // left formulas unevaluated (their ids are those of before the move).
  const bool soloCambiadas = h >= 0 && enCiclo_.empty();
  if (h >= 0 && delta != 0) {
    const int64_t ultimo = esFila ? kUltimaFila : kUltimaCol;
    movidas_.reservar(arboles_.size());
    for (size_t p = 0; p < arboles_.size(); ++p) {
      const uint64_t id = arboles_[p].id;
      const Forma* forma = arboles_[p].valor.forma.get();
      if (!forma || nucleo::hojaDeClaveCelda(id) != h) continue;
      int64_t fila = nucleo::filaDeClaveCelda(id), col = nucleo::columnaDeClaveCelda(id);
      int64_t& eje = esFila ? fila : col;
      eje = moverCoordenada(eje, pos, delta);
      if (eje < 0 || eje > ultimo) continue;  // deleted, or pushed off the sheet
      movidas_(nucleo::claveCelda(h, int32_t(fila), int32_t(col))) = forma;
    }
  }
  cambiadas_.clear();
  reescribirTextos(hojaEditada, esFila, pos, delta, soloCambiadas ? &cambiadas_ : nullptr);
  recalcularTodo(soloCambiadas);
}

void Motor::renombrarHoja(int32_t indice, const std::string& nuevo) {
  if (!hojaValida(indice)) return;
  const std::string viejo = libro_->hoja(indice).nombre;
  if (!libro_->renombrarHoja(indice, nuevo)) return;
  auto renombrar = [&](const RefCelda& r) -> std::string {
    if (r.hoja != viejo) return {};
    RefCelda copia = r;
    copia.hoja = nuevo;
    return textoReferencia(copia);
  };
  for (auto& hoja : libro_->hojas) {
    if (!hoja) continue;
    for (auto& [clave, celda] : hoja->celdas) {
      if (celda.tipo != nucleo::TipoCelda::Formula || celda.entrada.empty()) continue;
      celda.entrada = "=" + reescribirRefs(celda.entrada.substr(1), [&](const Pieza& p) {
                        Reemplazo r;
                        r.primera = renombrar(p.primera->ref);
                        if (p.segunda) r.segunda = renombrar(p.segunda->ref);
                        return r;
                      });
    }
  }
  recalcularTodo();
}

}  // namespace motor_formulas
