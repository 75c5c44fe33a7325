// Rewriting of the references inside formula texts: paste, structural edits and sheet renames.
// Only the bytes of reference tokens change; spacing, names and literals stay as typed.

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>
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
  // Room for the text with each of its `refs` references a few bytes longer, as moving them
  // makes them at most ("A9" to "A10", "A1" to "#¡REF!"); past that it grows as it goes.
  Escritura(std::string_view texto, std::string& r, size_t refs) : texto_(texto), r_(r), usado_(r.size()) {
    r_.resize(usado_ + texto.size() + 8 * refs);
  }
  // The reference token `ref` written again naming the sheet `hoja` (empty: none) and the cell
  // (fila, col), with ref's "$" markers. Calls come in text order.
  void referencia(const ReferenciaVista& ref, std::string_view hoja, int32_t fila, int32_t col) {
    saltar(ref.posicion, ref.posicion + ref.longitud);
    char* p = lugar(hoja.size() + 3 + kLargoMaxCelda);
    if (!hoja.empty()) {
      const bool desnuda = hojaDesnuda(hoja);
      if (!desnuda) *p++ = '\'';
      std::memcpy(p, hoja.data(), hoja.size());
      p += hoja.size();
      if (!desnuda) *p++ = '\'';
      *p++ = '!';
    }
    usado_ = size_t(escribirCelda(p, fila, col, ref.filaAbs, ref.colAbs) - r_.data());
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
  char* lugar(size_t n) {
    if (usado_ + n > r_.size()) r_.resize(std::max(usado_ + n, 2 * r_.size()));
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
  Escritura e(texto, r, refs.size());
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
    const int64_t c = moverCoordenada(coordenada(r), pos, delta);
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
    if (delta > 0) {
      if (lo < pos && hi >= pos) cambia();  // the new lines fall inside
      lo = moverCoordenada(lo, pos, delta);
      hi = moverCoordenada(hi, pos, delta);
      if (lo > ultimo) {
        cambia();
        perderRango();
        return;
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
        perderRango();
        return;
      }
      lo = nuevoLo;
      hi = nuevoHi;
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

void Motor::reescribirTextos(const std::string& hojaEditada, bool esFila, int32_t pos, int32_t delta,
                             TablaIds<char>* cambiadas) {
  const EdicionLineas edicion{hojaEditada, esFila, pos, delta};
  std::string nueva;
  for (int32_t h = 0; h < libro_->numHojas(); ++h) {
    auto& hoja = libro_->hojas[size_t(h)];
    if (!hoja) continue;
    const bool propiaEditada = hoja->nombre == hojaEditada;
    // Read through const access: a mutable walk would copy every band the undo snapshot shares,
    // its texts changed or not. A cell whose text changes is taken mutably: found once in its
    // band, then the mutable iterator walks forward to the next one in the same band, never past
    // its end (entering the next band would copy that one). The const walk goes on over the
    // shared band it started on, whose cells still hold the texts of the copied ones.
    nucleo::MapaCeldas& celdas = hoja->celdas;
    const nucleo::MapaCeldas& lectura = celdas;
    nucleo::MapaCeldas::iterator escritura;
    uint32_t bandaEscritura = UINT32_MAX;
    for (const auto& [clave, celda] : lectura) {
      if (celda.tipo != nucleo::TipoCelda::Formula || celda.entrada.empty()) continue;
      nueva.assign(1, '=');
      bool mismasCeldas = true;
      ajustarTrasEdicion(std::string_view(celda.entrada).substr(1), edicion, hoja->nombre, propiaEditada, nueva,
                         cambiadas ? &mismasCeldas : nullptr);
      if (nueva != celda.entrada) {
        const uint32_t banda = nucleo::MapaCeldas::bandaDe(clave);
        if (banda != bandaEscritura) {
          escritura = celdas.find(clave);
          bandaEscritura = banda;
        } else {
          while (escritura->first != clave) ++escritura;
        }
        escritura->second.entrada.swap(nueva);  // the old buffer serves the next one
      }
      if (!mismasCeldas) {
        const int32_t fila = nucleo::filaDeClaveMapa(clave), col = nucleo::columnaDeClaveMapa(clave);
        bool agregada = false;
        if (nucleo::dentroDeLaGrilla(fila, col)) cambiadas->insertar(nucleo::claveCelda(h, fila, col), agregada);
      }
    }
  }
  libro_->modificado = true;
}

void Motor::reescribirTrasMoverLineas(const std::string& hojaEditada, bool esFila, int32_t pos,
                                      int32_t delta) {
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
