/*
 * Computes the value of a parsed formula and speeds up repeated reads of the same columns and
 * lines. evaluar limits the depth and passes each node to evaluarNodo, which resolves literals and
 * references, folds operators and hands functions their unevaluated node; evaluarArg turns an
 * argument into an Arg, either one value or a view of a range. References read the results stored
 * in the cells, so formulas they depend on must be calculated first. IndiceColumnas builds its
 * index and tables only after enough use, and answers null or false when the caller has to walk
 * the cells itself. It keeps pointers into the sheet's cell map, so cells must not be added or
 * removed while it lives.
 */
#include "motor_formulas/evaluador.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "motor_formulas/claves_linea.h"
#include "motor_formulas/funciones.h"
#include "nucleo/hoja.h"
#include "nucleo/libro.h"

namespace motor_formulas {

using nucleo::ErrorCelda;
using nucleo::TipoValor;
using nucleo::Valor;

// A formula yields its last stored result; nothing is calculated here. A text cell's value is its
// entry, and a null pointer counts as an empty cell.
nucleo::Valor valorDeCelda(const nucleo::Celda* celda) {
  if (!celda) return Valor{};
  switch (celda->tipo) {
    case nucleo::TipoCelda::Numero: return Valor::deNumero(celda->numero);
    case nucleo::TipoCelda::Texto: return Valor::deTexto(celda->entrada);
    case nucleo::TipoCelda::Formula: return celda->valor;
    default: return Valor{};  // Vacia, or a kind byte no version writes
  }
}

// ---- IndiceColumnas ----

IndiceColumnas::IndiceColumnas() = default;
// Defined here because destroying the owned ClavesLinea tables needs the complete type, which this
// file includes.
IndiceColumnas::~IndiceColumnas() = default;

// Tells two cases apart: null means the sheet is not indexed and the caller must walk it, while
// the shared empty column means it is indexed and has no cells there.
const IndiceColumnas::Columna* IndiceColumnas::columna(const nucleo::Hoja* hoja, int32_t col) {
  auto it = hojas_.find(hoja);
  if (it == hojas_.end() || !it->second.indexada) return nullptr;
  static const Columna vacia;
  auto c = it->second.columnas.find(col);
  return c == it->second.columnas.end() ? &vacia : &c->second;
}

// Adds up the cost of the walks made so far and indexes the sheet once they pass its size. With
// 1000 cells, 1064 accumulated steps still build nothing and the next one does.
void IndiceColumnas::contar(const nucleo::Hoja* hoja, uint64_t pasos) {
  PorHoja& h = hojas_[hoja];
  if (h.indexada) return;
  h.pasos += pasos;
  // Indexing costs one pass over the sheet: worth it once the walks have cost that much.
  if (h.pasos <= hoja->celdas.size() + 64) return;
  // The map is ordered by row first, so each column receives its cells with rows ascending. The
  // binary searches in posicionEn depend on that order.
  for (const auto& [clave, celda] : hoja->celdas) {
    const int32_t fila = nucleo::filaDeClaveMapa(clave), col = nucleo::columnaDeClaveMapa(clave);
    if (nucleo::dentroDeLaGrilla(fila, col)) h.columnas[col].emplace_back(fila, &celda);
  }
  h.indexada = true;
}

// Creates a column's running totals on first use. Entry k of formulas counts the formulas among
// the first k cells: number, formula, number, formula gives 0, 0, 1, 1, 2, so any stretch is
// checked with one subtraction.
IndiceColumnas::Prefijos* IndiceColumnas::prefijosDe(const nucleo::Hoja* hoja, int32_t col, const Columna& c) {
  auto [it, nueva] = hojas_[hoja].prefijos.try_emplace(col);
  Prefijos& p = it->second;
  if (nueva) {
    p.formulas.reserve(c.size() + 1);
    uint32_t f = 0;
    p.formulas.push_back(f);
    for (const auto& e : c) {
      if (e.second->tipo == nucleo::TipoCelda::Formula) ++f;
      p.formulas.push_back(f);
    }
    // Sums and errors start with just the entry for zero cells; sumaDesdeArriba extends them on
    // demand.
    p.sumas.assign(1, 0.0);
    p.errores.assign(1, nucleo::ErrorCelda::Ninguno);
  }
  return &p;
}

namespace {

// Position in a column's cells of the first at or below `fila` (or past it, with `despues`).
size_t posicionEn(const IndiceColumnas::Columna& c, int32_t fila, bool despues) {
  // The two lambdas differ in argument order because lower_bound passes the element first and
  // upper_bound the searched value first.
  const auto menor = [](const auto& e, int32_t f) { return e.first < f; };
  const auto mayor = [](int32_t f, const auto& e) { return f < e.first; };
  // In rows 2, 5, 9 a search for 5 gives 1, or 2 with despues. The pair thus bounds a half-open
  // stretch of cells.
  return size_t((despues ? std::upper_bound(c.begin(), c.end(), fila, mayor)
                         : std::lower_bound(c.begin(), c.end(), fila, menor)) -
                c.begin());
}

}  // namespace

// Sums a column from its first cell down to fila2, reusing what earlier calls added up. Totals
// such as A1:A5, A1:A6, A1:A7 then cost one new cell each. False means the caller has to add the
// range itself.
bool IndiceColumnas::sumaDesdeArriba(const nucleo::Hoja* hoja, int32_t col, int32_t fila1, int32_t fila2,
                                     double& suma, nucleo::ErrorCelda& error) {
  const Columna* c = columna(hoja, col);
  if (!c) return false;
  // The totals start at the column's first cell, so a cell above fila1 would be wrongly included.
  if (!c->empty() && c->front().first < fila1) return false;
  Prefijos* p = prefijosDe(hoja, col, *c);
  const size_t k = posicionEn(*c, fila2, true);
  nucleo::Valor provisional;
  // Continues where the last call stopped and goes no further than fila2: formulas below may not
  // have their result yet. What is added stays fixed, so those cells must already hold their final
  // values. Cells holding 10, a text and 5 give sums 0, 10, 10, 15.
  for (size_t j = p->sumas.size() - 1; j < k; ++j) {
    double s = p->sumas.back();
    nucleo::ErrorCelda e = p->errores.back();
    if (const nucleo::Valor* v = valorDeCelda(*(*c)[j].second, provisional)) {
      if (v->tipo == nucleo::TipoValor::Numero) s += v->numero;
      else if (v->tipo == nucleo::TipoValor::Error && e == nucleo::ErrorCelda::Ninguno) e = v->error;
    }
    p->sumas.push_back(s);
    p->errores.push_back(e);
  }
  suma = p->sumas[k];
  error = p->errores[k];
  return true;
}

// True with an empty value means the cell is known to be empty; false means the index cannot tell
// and the caller must look in the sheet.
bool IndiceColumnas::valorEn(const nucleo::Hoja* hoja, int32_t fila, int32_t col, nucleo::Valor& valor) {
  if (!nucleo::dentroDeLaGrilla(fila, col)) return false;
  const Columna* c = columna(hoja, col);
  if (!c) return false;
  // A column without gaps holds row f at f - its first row: try that before searching.
  size_t k = c->empty() ? 0 : size_t(std::max<int64_t>(int64_t(fila) - c->front().first, 0));
  if (k >= c->size() || (*c)[k].first != fila) k = posicionEn(*c, fila, false);
  valor = k < c->size() && (*c)[k].first == fila ? valorDeCelda((*c)[k].second) : nucleo::Valor();
  return true;
}

// Returns the search tables of one stretch of a column or row, or null when the caller should walk
// it. The stretch's limits are part of the key, so A1:A10 and A1:A20 have separate tables.
ClavesLinea* IndiceColumnas::clavesDe(const nucleo::Hoja* hoja, bool enColumna, int32_t linea, int32_t desde,
                                      int32_t hasta) {
  if (desde > hasta || desde < 0 || linea < 0) return nullptr;
  const Columna* c = enColumna ? columna(hoja, linea) : nullptr;
  if (enColumna && !c) {
    // The line's tables will read it whole: count it so, which indexes the sheet sooner than the
    // walks of searches (which stop early) would.
    contar(hoja, uint64_t(hasta - desde) + 1);
    return nullptr;
  }
  PorHoja& h = hojas_[hoja];
  PorHoja::Linea& l = h.lineas[{enColumna, linea, desde, hasta}];
  if (l.claves) return l.claves.get();
  // The first search of a line only counts: building tables pays off from the second one on.
  // sinTablas is final, so a rejected line is not examined again.
  if (l.sinTablas || l.busquedas++ == 0) return nullptr;
  // Limits the keys held for all lines of one sheet together, as overlapping ranges each store
  // their own copy: 1000 cells allow 6096 keys.
  const uint64_t presupuesto = 2 * uint64_t(hoja->celdas.size()) + 4096;
  auto claves = std::make_unique<ClavesLinea>();
  nucleo::Valor provisional;
  uint64_t n = 0;
  if (enColumna) {
    const Prefijos* p = prefijosDe(hoja, linea, *c);
    const size_t k1 = posicionEn(*c, desde, false), k2 = posicionEn(*c, hasta, true);
    n = k2 - k1;
    // Formula results may change during the recalculation, so a stretch with a formula gets no
    // tables. The counts settle this before anything is copied.
    l.sinTablas = p->formulas[k2] != p->formulas[k1] || h.claves + n > presupuesto;
    for (size_t k = k1; k < k2 && !l.sinTablas; ++k)
      if (const nucleo::Valor* v = valorDeCelda(*(*c)[k].second, provisional))
        claves->agregar(uint32_t((*c)[k].first - desde), *v);
  } else {
    // A row's cells are adjacent in the sheet's row-major map.
    const uint64_t fin = nucleo::claveMapaCelda(linea, hasta);
    for (auto it = hoja->celdas.lower_bound(nucleo::claveMapaCelda(linea, desde));
         it != hoja->celdas.end() && it->first <= fin && !l.sinTablas; ++it) {
      // A row has no formula counts, so formulas and budget are checked cell by cell. Keys
      // gathered before a rejection are dropped with the local table.
      l.sinTablas = it->second.tipo == nucleo::TipoCelda::Formula || h.claves + ++n > presupuesto;
      if (const nucleo::Valor* v = valorDeCelda(it->second, provisional))
        claves->agregar(uint32_t(nucleo::columnaDeClaveMapa(it->first) - desde), *v);
    }
  }
  if (l.sinTablas) return nullptr;
  h.claves += n;
  l.claves = std::move(claves);
  return l.claves.get();
}

// ---- Arg ----

Arg Arg::desdeValor(nucleo::Valor v) {
  Arg a;
  a.escalar = std::move(v);
  return a;
}

// Takes values in row-major order. Sizes below 1 are raised to 1.
Arg Arg::desdeValores(int32_t filas, int32_t columnas, std::vector<nucleo::Valor> valores) {
  Arg a;
  a.esRango = true;
  a.filas = std::max(filas, 1);
  a.columnas = std::max(columnas, 1);
  a.propios = true;
  // Makes the vector match the shape, so that valor can index it without a further check: 5 values
  // for 2 by 3 gain an empty sixth, and extra ones are cut.
  valores.resize(size_t(a.filas) * size_t(a.columnas));
  a.valoresPropios = std::move(valores);
  return a;
}

// Accepts the corners in any order: rows 5 and 2 give a start of 2 and 4 rows. The cells are not
// copied, so the sheet must outlive the Arg.
Arg Arg::desdeHoja(const nucleo::Hoja* hoja, int32_t fila1, int32_t col1, int32_t fila2,
                   int32_t col2) {
  Arg a;
  a.esRango = true;
  a.hoja = hoja;
  a.filaInicio = std::min(fila1, fila2);
  a.colInicio = std::min(col1, col2);
  a.filas = std::max(fila1, fila2) - a.filaInicio + 1;
  a.columnas = std::max(col1, col2) - a.colInicio + 1;
  return a;
}

// Positions count from the range's top-left corner, not from the sheet's. A scalar Arg, a position
// outside the range and a missing sheet all read as empty.
nucleo::Valor Arg::valor(int32_t fila, int32_t col) const {
  if (!esRango || fila < 0 || col < 0 || fila >= filas || col >= columnas) return Valor{};
  if (propios) return valoresPropios[size_t(fila) * size_t(columnas) + size_t(col)];
  if (!hoja) return Valor{};
  return valorDeCelda(hoja->celda(filaInicio + fila, colInicio + col));
}

std::vector<nucleo::Valor> Arg::materializar() const {
  std::vector<Valor> r;
  if (!esRango) return r;
  if (propios) return valoresPropios;
  // Allocates a value for every position, so the cost follows the range's area and not its filled
  // cells. Positions that recorrer does not visit stay empty.
  r.resize(size_t(celdas()));
  recorrer([&](int32_t f, int32_t c, const Valor& v) {
    r[size_t(f) * size_t(columnas) + size_t(c)] = v;
    return true;
  });
  return r;
}

// ---- Evaluador ----

const nucleo::Hoja* Evaluador::hojaPorIndice(int indice) const {
  if (!libro || indice < 0 || indice >= libro->numHojas()) return nullptr;
  return libro->hojas[size_t(indice)].get();
}

// A reference without a sheet name means the sheet being evaluated. A name that is not found, or a
// name without a workbook, leaves a negative index and returns false.
bool Evaluador::resolverHoja(const RefCelda& ref, int& indice) const {
  indice = ref.hoja.empty() ? hojaActual : (libro ? libro->indiceHoja(ref.hoja) : -1);
  return indice >= 0;
}

nucleo::Valor Evaluador::valorReferencia(const RefCelda& ref) {
  int indice = -1;
  // The result can be ignored: hojaPorIndice turns a negative index into null, which becomes the
  // Ref error below.
  resolverHoja(ref, indice);
  const nucleo::Hoja* hoja = hojaPorIndice(indice);
  if (!hoja) return Valor::deError(ErrorCelda::Ref);
  return valorDeCelda(hoja->celda(filaDe(ref), columnaDe(ref)));
}

// Empty counts as 0 and logicals as 1 or 0. On failure numero is left untouched and codigo says
// why: the value's own error, or ValorInvalido.
bool Evaluador::aNumero(const nucleo::Valor& v, double& numero, nucleo::ErrorCelda& codigo) {
  switch (v.tipo) {
    case TipoValor::Vacio: numero = 0; return true;
    case TipoValor::Numero: numero = v.numero; return true;
    case TipoValor::Logico: numero = v.logico ? 1 : 0; return true;
    case TipoValor::Texto: {
      double n = 0;
      // A text is tried as a number first and as a date only if that fails, so a text readable
      // both ways is a number.
      if (nucleo::parsearNumeroUsuario(v.texto, n) || nucleo::parsearFecha(v.texto, n)) {
        numero = n;
        return true;
      }
      codigo = ErrorCelda::ValorInvalido;
      return false;
    }
    case TipoValor::Error: codigo = v.error; return false;
    default: codigo = ErrorCelda::ValorInvalido; return false;
  }
}

// Uses a fixed General format and not the cell's own, so joining with "&" gives the same text
// however the cell is displayed.
std::string Evaluador::aTexto(const nucleo::Valor& v) {
  nucleo::Formato f;
  f.formatoNumero = nucleo::FormatoNumero::General;
  f.decimales = 2;
  f.miles = false;
  return nucleo::textoVisible(v, f);
}

// Stricter than aNumero: a text is refused even when it reads as a number.
bool Evaluador::aLogico(const nucleo::Valor& v, bool& logico, nucleo::ErrorCelda& codigo) {
  switch (v.tipo) {
    case TipoValor::Vacio: logico = false; return true;
    case TipoValor::Numero: logico = v.numero != 0 || std::isnan(v.numero); return true;
    case TipoValor::Logico: logico = v.logico; return true;
    case TipoValor::Error: codigo = v.error; return false;
    default: codigo = ErrorCelda::ValorInvalido; return false;  // texts included
  }
}

// Returns exactly -1, 0 or 1, which operarBinario tests for. Kinds rank before contents: numbers
// and empties, then texts, then logicals, so 100 is less than the text "5". Callers must deal with
// errors first.
int Evaluador::comparar(const nucleo::Valor& izq, const nucleo::Valor& der) {
  auto clase = [](const Valor& v) {
    switch (v.tipo) {
      case TipoValor::Texto: return 1;
      case TipoValor::Logico: return 2;
      default: return 0;  // Vacio and Numero; errors never get here
    }
  };
  const int ci = clase(izq), cd = clase(der);
  if (ci != cd) return ci < cd ? -1 : 1;
  if (ci == 0) {
    const double a = izq.tipo == TipoValor::Numero ? izq.numero : 0;
    const double b = der.tipo == TipoValor::Numero ? der.numero : 0;
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;  // equal, or a NaN on either side
  }
  if (ci == 2) return izq.logico == der.logico ? 0 : (izq.logico ? 1 : -1);
  const std::string& a = izq.texto;
  const std::string& b = der.texto;
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Only A to Z are folded; accented letters compare by their bytes, so "Ñ" and "ñ" differ. When
    // one text begins the other, the shorter is smaller.
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {

// The operator text as one number, so that one switch tells the operators apart: "<=" is
// ('<' << 8) | '='. Longer texts are no operator.
constexpr int codigoOperador(char a, char b = 0) { return (int(uint8_t(a)) << 8) | int(uint8_t(b)); }
// "<" gives 60 * 256 = 15360 and "<=" gives 15421. The -1 for other lengths matches no case, so
// such an operator ends in ValorInvalido.
int codigoOperador(const std::string& op) {
  if (op.empty() || op.size() > 2) return -1;
  return codigoOperador(op[0], op.size() == 2 ? op[1] : 0);
}

}  // namespace

nucleo::Valor Evaluador::operarBinario(const std::string& op, const nucleo::Valor& izq,
                                       const nucleo::Valor& der) {
  // Errors pass through before the operator is looked at, and the left one wins when both sides
  // have one.
  if (izq.tipo == TipoValor::Error) return izq;
  if (der.tipo == TipoValor::Error) return der;
  const int codigo = codigoOperador(op);
  switch (codigo) {
    case codigoOperador('&'): {
      // The same cap as CONCATENAR: a doubling chain of "&" must not take memory without bound.
      const auto largo = [](const Valor& v) { return v.tipo == TipoValor::Texto ? v.texto.size() : 0; };
      // Checked before converting, so two huge texts are not copied just to be refused. The check
      // after joining is still needed, as numbers and logicals gain length only once they are
      // text.
      if (largo(izq) + largo(der) > nucleo::kMaxLongitudTexto) return Valor::deError(ErrorCelda::ValorInvalido);
      std::string t = aTexto(izq);
      t += aTexto(der);
      if (t.size() > nucleo::kMaxLongitudTexto) return Valor::deError(ErrorCelda::ValorInvalido);
      return Valor::deTexto(std::move(t));
    }
    case codigoOperador('='): return Valor::deLogico(comparar(izq, der) == 0);
    case codigoOperador('<', '>'): return Valor::deLogico(comparar(izq, der) != 0);
    case codigoOperador('<'): return Valor::deLogico(comparar(izq, der) == -1);
    case codigoOperador('>'): return Valor::deLogico(comparar(izq, der) == 1);
    case codigoOperador('<', '='): return Valor::deLogico(comparar(izq, der) != 1);
    case codigoOperador('>', '='): return Valor::deLogico(comparar(izq, der) != -1);
    default: break;
  }
  double a = 0, b = 0;
  ErrorCelda motivo = ErrorCelda::ValorInvalido;
  if (!aNumero(izq, a, motivo) || !aNumero(der, b, motivo)) {
    // Operands that are errors have already returned, so a failure here is a text that is no
    // number.
    return Valor::deError(ErrorCelda::ValorInvalido);
  }
  double r = 0;
  switch (codigo) {
    case codigoOperador('+'): r = a + b; break;
    case codigoOperador('-'): r = a - b; break;
    case codigoOperador('*'): r = a * b; break;
    case codigoOperador('/'):
      // An empty divisor counts as 0 and ends here too, as does 0 / 0.
      if (b == 0) return Valor::deError(ErrorCelda::DivCero);
      r = a / b;
      break;
    case codigoOperador('^'): r = std::pow(a, b); break;
    default: return Valor::deError(ErrorCelda::ValorInvalido);
  }
  // Overflow such as 1e308 * 10, or the NaN from (-1) ^ 0.5, becomes an error so that no infinity
  // or NaN is stored as a number.
  if (!std::isfinite(r)) return Valor::deError(ErrorCelda::ValorInvalido);
  return Valor::deNumero(r);
}

// Every nested operand passes through here, so the counter bounds the recursion. A formula nested
// too deeply gives an error instead of exhausting the stack.
nucleo::Valor Evaluador::evaluar(const NodoExpr& nodo) {
  if (profundidad_ >= kProfundidadMaxima) return Valor::deError(ErrorCelda::ValorInvalido);
  ++profundidad_;
  Valor v = evaluarNodo(nodo);
  --profundidad_;
  return v;
}

// A left-leaning chain of binary operators («1+2+3+…») is walked in a loop: only right operands
// recurse, so the stack depth follows the nesting of the formula, not its length.
nucleo::Valor Evaluador::evaluarCadena(const NodoExpr& nodo) {
  // Most chains are short: they live on the stack, longer ones spill into a vector.
  const NodoExpr* corta[16];
  std::vector<const NodoExpr*> larga;
  size_t largo = 0;
  const NodoExpr* n = &nodo;
  // Goes down the left side and collects operators from the outermost in. It stops at a malformed
  // node, which evaluarNodo then reports as an error.
  while (n->tipo == NodoExpr::Binario && n->hijos.size() == 2 && n->hijos[0] && n->hijos[1]) {
    if (largo < 16) {
      corta[largo] = n;
    } else {
      // The 17th operator moves the first 16 into the vector, so the chain is always contiguous in
      // one of the two places.
      if (larga.empty()) larga.assign(corta, corta + 16);
      larga.push_back(n);
    }
    ++largo;
    n = n->hijos[0].get();
  }
  const NodoExpr* const* cadena = largo <= 16 ? corta : larga.data();
  Valor acumulado = evaluar(*n);
  // Applies the operators from the innermost out. For 1-2-3 the chain is [-3, -2] and the start is
  // 1: first 1-2 = -1, then -1-3 = -4.
  for (size_t i = largo; i-- > 0;) {
    const NodoExpr* b = cadena[i];
    acumulado = operarBinario(b->op(), acumulado, evaluar(*b->hijos[1]));
  }
  return acumulado;
}

nucleo::Valor Evaluador::evaluarNodo(const NodoExpr& nodo) {
  switch (nodo.tipo) {
    case NodoExpr::Numero: return Valor::deNumero(nodo.numero);
    case NodoExpr::Texto: return Valor::deTexto(nodo.texto());
    case NodoExpr::Booleano: return Valor::deLogico(nodo.valor);
    case NodoExpr::Referencia: return valorReferencia(nodo.ref());
    // A range has no single value; it is accepted only as an argument, through evaluarArg.
    case NodoExpr::Rango: return Valor::deError(ErrorCelda::ValorInvalido);
    case NodoExpr::Unario: {
      if (nodo.hijos.size() != 1 || !nodo.hijos[0]) return Valor::deError(ErrorCelda::ValorInvalido);
      Valor v = evaluar(*nodo.hijos[0]);
      if (v.tipo == TipoValor::Error) return v;
      double x = 0;
      ErrorCelda codigo = ErrorCelda::ValorInvalido;
      if (!aNumero(v, x, codigo)) return Valor::deError(ErrorCelda::ValorInvalido);
      // Negation and percent change the number, so 50% gives 0.5; another unary operator returns
      // the operand converted to a number.
      if (nodo.op() == "u-") x = -x;
      else if (nodo.op() == "%") x = x / 100;
      return Valor::deNumero(x);
    }
    case NodoExpr::Binario:
      // Checked first so that evaluarCadena finds at least one link. Without a link it would call
      // evaluar on this same node again and again.
      if (nodo.hijos.size() != 2 || !nodo.hijos[0] || !nodo.hijos[1]) {
        return Valor::deError(ErrorCelda::ValorInvalido);
      }
      return evaluarCadena(nodo);
    case NodoExpr::Funcion: return llamarFuncion(nodo.texto(), nodo, *this);
    case NodoExpr::Error: return Valor::deError(nodo.error);
    default: return Valor::deError(ErrorCelda::ValorInvalido);
  }
}

// Only a range node becomes a range. A single reference is evaluated like any other expression and
// arrives as one value.
Arg Evaluador::evaluarArg(const NodoExpr& nodo) {
  if (nodo.tipo != NodoExpr::Rango) return Arg::desdeValor(evaluar(nodo));
  int indice = -1;
  // An unknown sheet name makes the whole argument a single Ref error. The sheet is taken from the
  // first corner alone.
  if (!nodo.ref().hoja.empty() && !resolverHoja(nodo.ref(), indice)) {
    return Arg::desdeValor(Valor::deError(ErrorCelda::Ref));
  }
  if (nodo.ref().hoja.empty()) indice = hojaActual;
  // An own sheet that does not exist reads as a sheet without cells.
  Arg a = Arg::desdeHoja(hojaPorIndice(indice), filaDe(nodo.ref()), columnaDe(nodo.ref()), filaDe(nodo.ref2()),
                         columnaDe(nodo.ref2()));
  // The local int hides the evaluator's member of the same name, hence this->.
  a.indice = this->indice;
  return a;
}

}  // namespace motor_formulas
