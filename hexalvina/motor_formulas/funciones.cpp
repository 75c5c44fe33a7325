/*
 * Runs the function calls of a formula and holds the helpers that the catalogue's functions build
 * on. A call first meets the two conditionals, which receive unevaluated nodes; other names get
 * their arguments evaluated into a list and are then looked up in one table merged from five
 * families. The helpers turn an argument into a number, text or index, walk ranges by their
 * non-empty values, split and fold UTF-8 text, and test values against criteria such as ">=10".
 * Failures travel as error values or as false plus an output parameter, so a caller checks the
 * result before using what was filled in.
 */
#include "motor_formulas/funciones.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "motor_formulas/evaluador.h"
#include "nucleo/hoja.h"

namespace motor_formulas {

namespace {

// Bytes of the UTF-8 character that starts at `pos` (pos < s.size()).
size_t longitudPuntoDeCodigo(const std::string& s, size_t pos) {
  const unsigned char b = static_cast<unsigned char>(s[pos]);
  // The result is at least 1 and never more than the bytes left, which is what lets the loops
  // below advance by it without stalling or passing the end of the text.
  size_t n = 4;
  if (b < 0x80)
    n = 1;
  else if ((b & 0xE0) == 0xC0)
    n = 2;
  else if ((b & 0xF0) == 0xE0)
    n = 3;
  // A cut sequence at the end counts as its lead byte alone.
  return s.size() - pos < n ? 1 : n;
}

using Catalogo = std::unordered_map<std::string, FuncionCatalogo>;

// Built once, on first use (a function-local static: thread-safe initialisation), never changed.
const Catalogo& catalogo() {
  static const Catalogo mapa = [] {
    Catalogo m;
    // emplace keeps the entry already present, so if two families register the same name, the one
    // listed earlier here wins.
    for (auto* familia : {&funcionesMatematicas, &funcionesCondicionales, &funcionesBusqueda,
                          &funcionesTexto, &funcionesFinancieras})
      for (const EntradaCatalogo& e : familia()) m.emplace(e.nombre, e.funcion);
    return m;
  }();
  return mapa;
}

// Takes the node rather than evaluated arguments so that just the chosen branch is evaluated; an
// error in the other branch cannot surface. An error in the condition is returned as it is, and a
// condition that cannot be read as a logical gives the code set by aLogico.
nucleo::Valor funcionSi(const NodoExpr& nodo, Evaluador& ev) {
  const auto& hijos = nodo.hijos;
  if (hijos.size() < 2 || hijos.size() > 3) return errorValor();
  const nucleo::Valor condicion = ev.evaluar(*hijos[0]);
  if (condicion.tipo == nucleo::TipoValor::Error) return condicion;
  bool cierto = false;
  nucleo::ErrorCelda codigo = nucleo::ErrorCelda::Ninguno;
  if (!Evaluador::aLogico(condicion, cierto, codigo)) return nucleo::Valor::deError(codigo);
  if (cierto) return ev.evaluar(*hijos[1]);
  if (hijos.size() == 3) return ev.evaluar(*hijos[2]);
  // With two arguments and a false condition the result is the logical false, not an empty value.
  return nucleo::Valor::deLogico(false);
}

// The first argument is evaluated once and its value reused. The second is evaluated only when the
// first gives an error, and an error of its own is passed on.
nucleo::Valor funcionSiError(const NodoExpr& nodo, Evaluador& ev) {
  if (nodo.hijos.size() != 2) return errorValor();
  nucleo::Valor v = ev.evaluar(*nodo.hijos[0]);
  if (v.tipo == nucleo::TipoValor::Error) return ev.evaluar(*nodo.hijos[1]);
  return v;
}

}  // namespace

nucleo::Valor llamarFuncion(const std::string& nombre, const NodoExpr& nodo, Evaluador& evaluador) {
  // These two must be handled before the argument loop: evaluating everything up front would undo
  // their choice of branch.
  if (nombre == "SI") return funcionSi(nodo, evaluador);
  if (nombre == "SI.ERROR") return funcionSiError(nodo, evaluador);
  std::vector<Arg> args;
  args.reserve(nodo.hijos.size());
  // Arguments are evaluated left to right, before the name is looked up. The list outlives the
  // call below, so a function may keep pointers to its arguments while it runs, as Matriz does.
  for (const auto& hijo : nodo.hijos) args.push_back(evaluador.evaluarArg(*hijo));
  const Catalogo& mapa = catalogo();
  const auto it = mapa.find(nombre);
  if (it == mapa.end()) return nucleo::Valor::deError(nucleo::ErrorCelda::NombreDesconocido);
  return it->second(args, evaluador);
}

// ---- Argument readers ----

nucleo::Valor errorValor() { return nucleo::Valor::deError(nucleo::ErrorCelda::ValorInvalido); }

// A range is refused whatever its size, even a single cell; the scalar goes through aNumero, whose
// code becomes the error value.
bool leerNumero(const Arg& arg, double& numero, nucleo::Valor& error) {
  if (arg.esRango) {
    error = errorValor();
    return false;
  }
  nucleo::ErrorCelda codigo = nucleo::ErrorCelda::Ninguno;
  if (!Evaluador::aNumero(arg.escalar, numero, codigo)) {
    error = nucleo::Valor::deError(codigo);
    return false;
  }
  return true;
}

bool leerTexto(const Arg& arg, std::string& texto, nucleo::Valor& error) {
  if (arg.esRango) {
    error = errorValor();
    return false;
  }
  // Checked before the conversion so that an error value propagates instead of becoming ordinary
  // text.
  if (arg.escalar.tipo == nucleo::TipoValor::Error) {
    error = arg.escalar;
    return false;
  }
  texto = Evaluador::aTexto(arg.escalar);
  return true;
}

// Truncates towards zero: 2.9 gives 2 and -2.9 gives -2. A number outside the 32-bit range is
// still a successful read, with `dentro` false and `indice` 0, so callers must test `dentro`
// separately from the return value.
bool leerIndice(const Arg& arg, int32_t& indice, bool& dentro, nucleo::Valor& error) {
  double x = 0;
  if (!leerNumero(arg, x, error)) return false;
  const double t = std::trunc(x);
  // The range test comes before the cast because converting an out-of-range double to int32_t is
  // undefined behaviour.
  dentro = t >= -2147483648.0 && t <= 2147483647.0;  // false for NaN too
  indice = dentro ? int32_t(t) : 0;
  return true;
}

// ---- Numbers ----

bool recorrerSinError(const Arg& rango, const std::function<void(const nucleo::Valor&)>& visita,
                      nucleo::Valor& error) {
  // Values ahead of the first error, in row-major order, have already reached `visita` when this
  // returns false, so anything accumulated from them is partial. Empty cells are not reported.
  bool bien = true;
  rango.recorrer([&](int32_t, int32_t, const nucleo::Valor& v) {
    if (v.tipo == nucleo::TipoValor::Error) {
      error = v;
      bien = false;
      return false;
    }
    visita(v);
    return true;
  });
  return bien;
}

// Appends to `salida` without clearing it, so entries already there count towards the limit. On
// false the numbers gathered so far remain in it.
bool recolectarNumeros(const std::vector<Arg>& args, std::vector<double>& salida, nucleo::ErrorCelda& error) {
  bool cabe = true;
  const bool bien = recorrerNumeros(args, [&](double x) {
    // Tested before adding, so exactly kMaxNumerosRecolectados numbers still fit and only one more
    // makes the call fail.
    if (salida.size() >= kMaxNumerosRecolectados) {
      cabe = false;
      return false;
    }
    salida.push_back(x);
    return true;
  }, error);
  // Stopping at the limit is not an error of the walk, so the code is set here; one reported by
  // recorrerNumeros is left untouched.
  if (bien && !cabe) error = nucleo::ErrorCelda::ValorInvalido;
  return bien && cabe;
}

// ---- Matriz ----

Matriz::Matriz(const Arg& arg) : arg_(&arg) {
  if (arg.esRango) {
    filas = arg.filas;
    columnas = arg.columnas;
  }
}

// The Matriz keeps a pointer to `arg`, not a copy, so the argument must outlive it; a temporary
// would leave it dangling.
Matriz comoMatriz(const Arg& arg) { return Matriz(arg); }

nucleo::Valor Matriz::valor(uint64_t indice) const {
  if (indice >= celdas()) return nucleo::Valor();
  // Row-major position to row and column: with 3 columns, index 7 is row 2, column 1. The bound
  // check above runs first, ahead of the division.
  return valor(int32_t(indice / uint64_t(columnas)), int32_t(indice % uint64_t(columnas)));
}

nucleo::Valor Matriz::valor(int32_t fila, int32_t col) const {
  if (!arg_->esRango) return fila == 0 && col == 0 ? arg_->escalar : nucleo::Valor();
  return arg_->valor(fila, col);
}

uint64_t Matriz::recorrer(const std::function<bool(uint64_t, const nucleo::Valor&)>& visita) const {
  return recorrerRect(0, 0, filas, columnas, visita);
}

uint64_t Matriz::recorrerFila(int32_t fila, const std::function<bool(uint64_t, const nucleo::Valor&)>& visita) const {
  return recorrerRect(fila, 0, 1, columnas, visita);
}

uint64_t Matriz::recorrerColumna(int32_t col, const std::function<bool(uint64_t, const nucleo::Valor&)>& visita) const {
  return recorrerRect(0, col, filas, 1, visita);
}

// The sub-rectangle's own row-major indices are handed to `visita`.
uint64_t Matriz::recorrerRect(int32_t fila0, int32_t col0, int32_t nFilas, int32_t nColumnas,
                              const std::function<bool(uint64_t, const nucleo::Valor&)>& visita) const {
  // A rectangle that does not lie wholly inside the matrix is not clipped: nothing is visited and
  // the count is 0.
  if (fila0 < 0 || col0 < 0 || nFilas <= 0 || nColumnas <= 0 || fila0 + nFilas > filas ||
      col0 + nColumnas > columnas)
    return 0;
  const Arg& a = *arg_;
  if (!a.esRango) {
    if (a.escalar.tipo == nucleo::TipoValor::Vacio) return 0;
    visita(0, a.escalar);
    return 1;
  }
  // Multiplies in 64 bits, since rows times columns of a large range can exceed 32. The width is
  // that of the sub-rectangle, so in a single-column walk the index is simply the row.
  const auto indice = [nColumnas](int32_t f, int32_t c) { return uint64_t(f) * uint64_t(nColumnas) + uint64_t(c); };
  if (!a.propios) {
    // The whole matrix is walked through the existing view. Otherwise the new view takes inclusive
    // corners, hence the -1: a range starting at sheet row 4, with fila0 2 and nFilas 3, covers
    // rows 6 to 8.
    if (fila0 == 0 && col0 == 0 && nFilas == filas && nColumnas == columnas)
      return a.recorrer([&](int32_t f, int32_t c, const nucleo::Valor& v) { return visita(indice(f, c), v); });
    // A narrower view of the same sheet walks only the cells inside it.
    Arg parte = Arg::desdeHoja(a.hoja, a.filaInicio + fila0, a.colInicio + col0,
                               a.filaInicio + fila0 + nFilas - 1, a.colInicio + col0 + nColumnas - 1);
    parte.indice = a.indice;  // the key column of a wide table reads the column index as well
    return parte.recorrer([&](int32_t f, int32_t c, const nucleo::Valor& v) { return visita(indice(f, c), v); });
  }
  uint64_t visitadas = 0;
  for (int32_t f = 0; f < nFilas; ++f)
    for (int32_t c = 0; c < nColumnas; ++c) {
      // The stride is the full width `columnas`, not `nColumnas`, because the values are stored
      // for the whole matrix.
      const nucleo::Valor& v = a.valoresPropios[size_t(fila0 + f) * size_t(columnas) + size_t(col0 + c)];
      if (v.tipo == nucleo::TipoValor::Vacio) continue;
      ++visitadas;
      // The value at which `visita` stops is included in the count, as in Arg::recorrer.
      if (!visita(indice(f, c), v)) return visitadas;
    }
  return visitadas;
}

// ---- Texts ----

std::vector<std::string> puntosDeCodigo(const std::string& s) {
  // Joining the pieces in order gives back `s` byte for byte, including malformed sequences.
  std::vector<std::string> piezas;
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t n = longitudPuntoDeCodigo(s, pos);
    piezas.emplace_back(s, pos, n);
    pos += n;
  }
  return piezas;
}

uint64_t contarPuntosDeCodigo(const std::string& s) {
  uint64_t n = 0;
  for (size_t pos = 0; pos < s.size(); pos += longitudPuntoDeCodigo(s, pos)) ++n;
  return n;
}

// Converts a count of characters into a byte offset usable for cutting the string: for "año" and n
// = 2 it gives 3, since "ñ" takes two bytes. A count past the end gives s.size().
size_t bytesDePuntos(const std::string& s, uint64_t n) {
  size_t pos = 0;
  for (; n > 0 && pos < s.size(); --n) pos += longitudPuntoDeCodigo(s, pos);
  return pos;
}

namespace {

// cambiarCaso into `r`, which keeps its capacity: the criteria fold one text per cell.
void cambiarCasoEn(const std::string& s, bool mayusculas, std::string& r) {
  r.clear();
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      // By hand rather than toupper/tolower: the process locale must not matter.
      if (mayusculas && b >= 'a' && b <= 'z')
        r.push_back(static_cast<char>(b - 0x20));
      else if (!mayusculas && b >= 'A' && b <= 'Z')
        r.push_back(static_cast<char>(b + 0x20));
      else
        r.push_back(static_cast<char>(b));
    } else if (b == 0xC3 && i + 1 < s.size()) {
      // Lead byte C3 covers U+00C0 to U+00FF, where the two cases differ by 0x20 in the second
      // byte: "é" (C3 A9) becomes "É" (C3 89). The exclusions B7 and 97 are the signs ÷ and ×,
      // which are not letters. Length in bytes does not change.
      unsigned char c = static_cast<unsigned char>(s[i + 1]);
      if (mayusculas && c >= 0xA0 && c <= 0xBE && c != 0xB7)
        c = static_cast<unsigned char>(c - 0x20);
      else if (!mayusculas && c >= 0x80 && c <= 0x9E && c != 0x97)
        c = static_cast<unsigned char>(c + 0x20);
      r.push_back(static_cast<char>(b));
      r.push_back(static_cast<char>(c));
      ++i;
    } else {
      r.push_back(static_cast<char>(b));
    }
  }
}

}  // namespace

std::string cambiarCaso(const std::string& s, bool mayusculas) {
  std::string r;
  cambiarCasoEn(s, mayusculas, r);
  return r;
}

bool coincideComodin(const std::string& p, const std::string& t, uint64_t i, uint64_t j) {
  // Greedy walk with one resume point: on a mismatch only the latest "*" needs to absorb one more
  // byte, since anything an earlier "*" could absorb the latest one can absorb too. At most
  // O(len(p) * len(t)) steps, no recursion, the same answers as plain backtracking.
  const uint64_t np = p.size();
  const uint64_t nt = t.size();
  if (j > nt) return false;
  if (i > np) i = np;
  uint64_t estrella = np;  // position of the latest "*" seen; np: none
  uint64_t reanudar = 0;   // text position that "*" matches up to, exclusive
  while (j < nt) {
    // The star is tested before the literal comparison, so a "*" in the text cannot use up the
    // pattern's wildcard as a plain character.
    if (i < np && p[i] == '*') {
      estrella = i++;
      reanudar = j;
    } else if (i < np && (p[i] == '?' || p[i] == t[j])) {
      ++i;
      ++j;
    } else if (estrella != np) {
      // Retries just after the star with one more byte absorbed. For "a*c" against "abcc", the
      // star first absorbs nothing, then "b", then "bc", and the last "c" completes the match.
      i = estrella + 1;
      j = ++reanudar;
    } else {
      return false;
    }
  }
  while (i < np && p[i] == '*') ++i;
  // Once the text is used up, only trailing stars may remain in the pattern, as they can match
  // nothing.
  return i == np;
}

// ---- Criterio ----

Criterio Criterio::desdeValor(const nucleo::Valor& v) {
  Criterio c;
  if (v.tipo == nucleo::TipoValor::Numero) {
    c.esNumero = true;
    c.numero = v.numero;
    return c;
  }
  if (v.tipo == nucleo::TipoValor::Logico) {
    c.esNumero = true;
    c.numero = v.logico ? 1 : 0;
    return c;
  }
  static const std::string vacio;
  const std::string& s = v.tipo == nucleo::TipoValor::Texto ? v.texto : vacio;
  struct Prefijo {
    const char* texto;
    size_t largo;
    Op op;
  };
  // Two-character operators come first: otherwise ">=10" would match ">" and leave "=10" as the
  // operand.
  static const Prefijo prefijos[] = {
      {">=", 2, Op::MayorIgual}, {"<=", 2, Op::MenorIgual}, {"<>", 2, Op::Distinto},
      {">", 1, Op::Mayor},       {"<", 1, Op::Menor},       {"=", 1, Op::Igual},
  };
  size_t inicio = 0;
  for (const Prefijo& pr : prefijos) {
    if (s.compare(0, pr.largo, pr.texto) == 0) {
      c.op = pr.op;
      inicio = pr.largo;
      break;
    }
  }
  const std::string resto = s.substr(inicio);
  double n = 0;
  if (nucleo::parsearNumeroUsuario(resto, n)) {
    c.esNumero = true;
    c.numero = n;
  } else {
    // Folded to lower case once here; cumple folds each value the same way, which makes text
    // comparison ignore case for the letters cambiarCaso handles.
    c.texto = cambiarCaso(resto, false);
  }
  return c;
}

bool Criterio::cumple(const nucleo::Valor& v) const {
  if (esNumero) {
    // A numeric criterion compares only with numbers. Text or logicals, even a text "5" against 5,
    // satisfy just "<>", and an empty value satisfies none.
    if (v.tipo != nucleo::TipoValor::Numero)
      return op == Op::Distinto && v.tipo != nucleo::TipoValor::Vacio;
    const double x = v.numero;
    switch (op) {
      case Op::Igual: return x == numero;
      case Op::Distinto: return x != numero;
      case Op::Menor: return x < numero;
      case Op::MenorIgual: return x <= numero;
      case Op::Mayor: return x > numero;
      case Op::MayorIgual: return x >= numero;
    }
    return false;
  }
  // One buffer per thread, reused between calls to avoid allocating for each cell. Every path
  // below overwrites or clears it; an empty value is compared as empty text.
  thread_local std::string t;
  if (v.tipo == nucleo::TipoValor::Texto)
    cambiarCasoEn(v.texto, false, t);
  else if (v.tipo != nucleo::TipoValor::Vacio)
    cambiarCasoEn(Evaluador::aTexto(v), false, t);
  else
    t.clear();
  switch (op) {
    case Op::Igual:
    case Op::Distinto: {
      // Wildcards act only for equality and inequality; the ordering operators below treat "*" and
      // "?" as ordinary bytes.
      const bool coincide = texto.find_first_of("*?") != std::string::npos
                                ? coincideComodin(texto, t, 0, 0)
                                : t == texto;
      return op == Op::Igual ? coincide : !coincide;
    }
    // std::string compares through char_traits<char>, which orders bytes as unsigned.
    case Op::Menor: return t < texto;
    case Op::MenorIgual: return t <= texto;
    case Op::Mayor: return t > texto;
    case Op::MayorIgual: return t >= texto;
  }
  return false;
}

}  // namespace motor_formulas
