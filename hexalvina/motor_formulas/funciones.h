#pragma once

// The function library: the dispatcher with the lazy "SI" and "SI.ERROR", the catalogue of 44
// functions under their Spanish names, and the helpers with which the functions read their
// arguments. Every failure is an error value, never an exception.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "motor_formulas/evaluador.h"
#include "nucleo/tipos.h"

namespace motor_formulas {

struct Arg;
struct NodoExpr;
class Evaluador;

// Evaluates the call `nodo` of the function `nombre` (as the parser normalised it).
nucleo::Valor llamarFuncion(const std::string& nombre, const NodoExpr& nodo, Evaluador& evaluador);

// The clock of "HOY" and "AHORA", in seconds since the epoch; they break it down in local time.
// An empty function puts the system clock back. Tests pin it.
void establecerReloj(std::function<std::time_t()> reloj);

// ---- Shared argument helpers ----

// A parsed condition of the conditional aggregates and of the exact look-ups.
struct Criterio {
  enum class Op : int32_t { Igual = 0, Distinto = 1, Menor = 2, MenorIgual = 3, Mayor = 4, MayorIgual = 5 };

  Op op = Op::Igual;
  bool esNumero = false;  // true: compare numbers; false: compare texts
  double numero = 0;
  std::string texto;  // lower case; may hold the wildcards "*" and "?"

  static Criterio desdeValor(const nucleo::Valor& v);
  bool cumple(const nucleo::Valor& v) const;
};

// The rectangle that one argument stands for: a range as it is, a single value (of any kind) as
// 1 × 1. It is a view, not a copy: a whole-sheet range costs only its non-empty cells, and it is
// valid only while the argument lives. Positions are row-major indices.
class Matriz {
public:
  explicit Matriz(const Arg& arg);

  int32_t filas = 1;
  int32_t columnas = 1;

  uint64_t celdas() const { return uint64_t(filas) * uint64_t(columnas); }
  nucleo::Valor valor(uint64_t indice) const;
  nucleo::Valor valor(int32_t fila, int32_t col) const;
  // Calls visita(indice, valor) for every non-empty cell in row-major order until it returns false;
  // returns the cells visited. The positions not visited hold empty values.
  uint64_t recorrer(const std::function<bool(uint64_t indice, const nucleo::Valor&)>& visita) const;
  // The same over one row or one column of the rectangle; indices count within it.
  uint64_t recorrerFila(int32_t fila, const std::function<bool(uint64_t, const nucleo::Valor&)>& visita) const;
  uint64_t recorrerColumna(int32_t col, const std::function<bool(uint64_t, const nucleo::Valor&)>& visita) const;

private:
  uint64_t recorrerRect(int32_t fila, int32_t col, int32_t filas, int32_t columnas,
                        const std::function<bool(uint64_t, const nucleo::Valor&)>& visita) const;

  const Arg* arg_;
};

Matriz comoMatriz(const Arg& arg);

// Calls visita(x) for the numbers of the arguments in order, a range's in row-major order: range
// cells that are not numbers are skipped, single values are converted. Nothing is copied, so a
// range named thousands of times costs time, not memory. False at the first error, whose code goes
// to `error`. visita returns false to stop early (that is no error).
template <class F>
bool recorrerNumeros(const std::vector<Arg>& args, F&& visita, nucleo::ErrorCelda& error) {
  for (const Arg& a : args) {
    if (a.esRango) {
      bool bien = true, sigue = true;
      a.recorrer([&](int32_t, int32_t, const nucleo::Valor& v) {
        if (v.tipo == nucleo::TipoValor::Error) {
          error = v.error;
          bien = false;
          return false;
        }
        if (v.tipo == nucleo::TipoValor::Numero && !visita(v.numero)) sigue = false;
        return sigue;
      });
      if (!bien) return false;
      if (!sigue) return true;
      continue;
    }
    const nucleo::Valor& v = a.escalar;
    if (v.tipo == nucleo::TipoValor::Vacio) continue;
    if (v.tipo == nucleo::TipoValor::Error) {
      error = v.error;
      return false;
    }
    double x = 0;
    if (!Evaluador::aNumero(v, x, error)) return false;
    if (!visita(x)) return true;
  }
  return true;
}

// The functions that must hold every number at once (MEDIANA, MODA) take at most this many:
// past it they give "#¡VALOR!" instead of taking memory without bound.
inline constexpr size_t kMaxNumerosRecolectados = size_t(1) << 22;

// The same numbers into `salida`, at most kMaxNumerosRecolectados of them: past it, false with
// "#¡VALOR!".
bool recolectarNumeros(const std::vector<Arg>& args, std::vector<double>& salida, nucleo::ErrorCelda& error);

// Whether t from byte j matches the pattern p from byte i: "*" any run of bytes, "?" one byte.
bool coincideComodin(const std::string& p, const std::string& t, uint64_t i, uint64_t j);

// One piece per UTF-8 character; a cut sequence gives its bytes one by one.
std::vector<std::string> puntosDeCodigo(const std::string& s);

// The same split without building the pieces: how many there are, and the byte offset after the
// first n of them (the text's length when it has fewer). A text of 16 MiB is counted and cut
// without a string per character.
uint64_t contarPuntosDeCodigo(const std::string& s);
size_t bytesDePuntos(const std::string& s, uint64_t n);

// ASCII letters and the Latin letters of the two-byte block C3 (À..þ), nothing else.
std::string cambiarCaso(const std::string& s, bool mayusculas);

// ---- For the function families ----

using FuncionCatalogo = nucleo::Valor (*)(std::vector<Arg>& args, Evaluador& evaluador);

struct EntradaCatalogo {
  const char* nombre;
  FuncionCatalogo funcion;
};

// The entries of each family, in catalogue order.
const std::vector<EntradaCatalogo>& funcionesMatematicas();
const std::vector<EntradaCatalogo>& funcionesCondicionales();
const std::vector<EntradaCatalogo>& funcionesBusqueda();
const std::vector<EntradaCatalogo>& funcionesTexto();
const std::vector<EntradaCatalogo>& funcionesFinancieras();

// Walks the non-empty cells of a range in row-major order; the first error cell stops the walk and
// goes to `error` (false).
bool recorrerSinError(const Arg& rango, const std::function<void(const nucleo::Valor&)>& visita,
                      nucleo::Valor& error);

// Single-value readers. On false, `error` is the result the function returns.
nucleo::Valor errorValor();  // "#¡VALOR!"
bool leerNumero(const Arg& arg, double& numero, nucleo::Valor& error);
bool leerTexto(const Arg& arg, std::string& texto, nucleo::Valor& error);
// A number truncated toward zero; `dentro` false when it does not fit in 32 bits (or is NaN).
bool leerIndice(const Arg& arg, int32_t& indice, bool& dentro, nucleo::Valor& error);

}  // namespace motor_formulas
