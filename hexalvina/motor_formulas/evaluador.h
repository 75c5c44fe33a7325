#pragma once

// Evaluation of one parsed formula against a workbook. Errors are values, never exceptions.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "motor_formulas/parser.h"
#include "nucleo/hoja.h"
#include "nucleo/tipos.h"

namespace nucleo {
class Libro;
}  // namespace nucleo

namespace motor_formulas {

class ClavesLinea;

// What a cell contributes to a formula: absent or format-only → Vacio, Numero → its number,
// Texto → its entry as typed, Formula → a copy of its cached value.
nucleo::Valor valorDeCelda(const nucleo::Celda* celda);
// The same without a copy: the cell's cached value, or `provisional` filled in; null for Vacio.
inline const nucleo::Valor* valorDeCelda(const nucleo::Celda& celda, nucleo::Valor& provisional) {
  switch (celda.tipo) {
    case nucleo::TipoCelda::Numero:
      provisional.tipo = nucleo::TipoValor::Numero;
      provisional.numero = celda.numero;
      provisional.texto.clear();
      return &provisional;
    case nucleo::TipoCelda::Texto:
      provisional.tipo = nucleo::TipoValor::Texto;
      provisional.numero = 0;
      provisional.texto = celda.entrada;
      return &provisional;
    case nucleo::TipoCelda::Formula:
      return celda.valor.tipo == nucleo::TipoValor::Vacio ? nullptr : &celda.valor;
    default: return nullptr;
  }
}

// The cells of a sheet by column, for one recalculation: long one-column ranges then read a
// contiguous list instead of stepping through the whole sheet. A sheet is indexed only once the
// walks over it have cost more than indexing it. It also holds the key tables of the look-up lines
// searched more than once. Valid while no cell is added or removed (a recalculation only changes
// cached values).
class IndiceColumnas {
public:
  using Columna = std::vector<std::pair<int32_t, const nucleo::Celda*>>;  // by row, ascending

  IndiceColumnas();
  ~IndiceColumnas();
  IndiceColumnas(const IndiceColumnas&) = delete;
  IndiceColumnas& operator=(const IndiceColumnas&) = delete;

  // The column's cells once the sheet is indexed; null before.
  const Columna* columna(const nucleo::Hoja* hoja, int32_t col);
  // Records `pasos` cells stepped over in a walk of the sheet; enough of them index it.
  void contar(const nucleo::Hoja* hoja, uint64_t pasos);

  // What adding the numbers of column `col` from row fila1 to fila2, in row order from 0, gives:
  // the same additions in the same order, done once per column for the whole recalculation (a
  // column of running totals then costs one pass, not one per total); `error` is the first error
  // value among them (Ninguno when none), where such a walk stops. Only when the range starts at
  // or above the column's first cell; false otherwise, and for a sheet not indexed yet. The sums
  // reach each row when first asked for: a formula reading the range is evaluated after every
  // formula in it, and the range holds every cell of the column above its last row, so the values
  // summed are final by then.
  bool sumaDesdeArriba(const nucleo::Hoja* hoja, int32_t col, int32_t fila1, int32_t fila2, double& suma,
                       nucleo::ErrorCelda& error);

  // What valorDeCelda gives for the cell at (fila, col), read from the column's list: a binary
  // search over adjacent entries instead of a descent of the sheet's tree. False for a sheet not
  // indexed yet and outside the grid.
  bool valorEn(const nucleo::Hoja* hoja, int32_t fila, int32_t col, nucleo::Valor& valor);

  // The keys of a look-up line: column `linea` from row `desde` to `hasta`, or with `enColumna`
  // false row `linea` from column `desde` to `hasta`. Built on the line's second search in this
  // recalculation (a line searched once is walked, which costs no more than building). Null for
  // the first search, for a line holding a formula (whose value may change during the
  // recalculation), for a column of a sheet not indexed yet, and past a budget of keys per sheet.
  ClavesLinea* clavesDe(const nucleo::Hoja* hoja, bool enColumna, int32_t linea, int32_t desde, int32_t hasta);

private:
  // The running sums and formula counts of a column, built once per recalculation (the sums as
  // far as they have been asked for).
  struct Prefijos;
  Prefijos* prefijosDe(const nucleo::Hoja* hoja, int32_t col, const Columna& c);
  struct Prefijos {
    std::vector<double> sumas;        // sumas[k]: the numbers of the first k cells, added in order
    std::vector<nucleo::ErrorCelda> errores;  // errores[k]: the first error among them
    std::vector<uint32_t> formulas;   // formulas[k]: formula cells among the first k
  };
  struct PorHoja {
    uint64_t pasos = 0;
    bool indexada = false;
    std::unordered_map<int32_t, Columna> columnas;
    std::unordered_map<int32_t, Prefijos> prefijos;
    // The look-up lines by (enColumna, linea, desde, hasta).
    struct Linea {
      uint32_t busquedas = 0;
      bool sinTablas = false;  // a formula in the line, or past the budget below
      std::unique_ptr<ClavesLinea> claves;
    };
    std::map<std::tuple<bool, int32_t, int32_t, int32_t>, Linea> lineas;
    // Keys held by the lines' tables. Many short ranges searched twice each (a relative range
    // per row) would copy the sheet many times over: past twice its cells, lines are walked.
    uint64_t claves = 0;
  };
  std::unordered_map<const nucleo::Hoja*, PorHoja> hojas_;
};

// One evaluated argument of a function call: a single value, or a range.
//
// A range is a lazy VIEW of a rectangle of a sheet: nothing is copied when it is built, so
// «A1:ZZ65536» (46 million cells) costs nothing until it is read. Read it with:
//   - celdas():           filas × columnas, the number of cells of the rectangle (64-bit);
//   - valor(f, c):        the value at row f, column c relative to the top-left corner (0-based),
//                         one look-up in the sheet's ordered map; Vacio outside the rectangle;
//   - recorrer(visita):   calls visita(f, c, valor) for every NON-EMPTY cell (value not Vacio), in
//                         row-major order (all columns of the first row, then the next row), with
//                         f and c relative as above; visita returns false to stop early. Returns
//                         how many cells it visited. After a complete walk the rectangle holds
//                         celdas() − visited empty cells, which sit at the positions not visited.
//                         `valor` is valid during the call only (copy it to keep it).
//                         Cost: the cells that exist in the rectangle's rows, never its area.
//   - materializar():     every value row-major, empty cells as Vacio (filas × columnas entries).
//                         Only for small rectangles or where a result truly needs every cell;
//                         check celdas() against kMaxMaterializar first.
// The row-major order of recorrer is the order of materializar with the Vacio entries left out,
// so a function written over recorrer gives the same result as one over materializar.
//
// A range built from values (Arg::desdeValores, for results and tests) answers the same calls.
//
// Invariants: esRango false → filas = columnas = 0 and the value is in `escalar`. esRango true →
// `escalar` is Vacio and filas, columnas ≥ 1. A range whose named sheet does not exist is no range:
// esRango false and `escalar` "#¡REF!". A view points into the workbook: it is valid only during the
// evaluation that made it.
struct Arg {
  static constexpr uint64_t kMaxMaterializar = uint64_t(1) << 22;

  bool esRango = false;
  nucleo::Valor escalar;
  int32_t filas = 0;
  int32_t columnas = 0;

  // Range over a sheet (esRango and !propios): hoja null means a sheet without cells.
  const nucleo::Hoja* hoja = nullptr;
  int32_t filaInicio = 0;
  int32_t colInicio = 0;
  // Column index of the running recalculation, when there is one (a shortcut, never needed).
  IndiceColumnas* indice = nullptr;
  // Range over own values (desdeValores): row-major, filas × columnas entries.
  bool propios = false;
  std::vector<nucleo::Valor> valoresPropios;

  static Arg desdeValor(nucleo::Valor v);
  static Arg desdeValores(int32_t filas, int32_t columnas, std::vector<nucleo::Valor> valores);
  static Arg desdeHoja(const nucleo::Hoja* hoja, int32_t fila1, int32_t col1, int32_t fila2,
                       int32_t col2);

  uint64_t celdas() const { return esRango ? uint64_t(filas) * uint64_t(columnas) : 0; }
  nucleo::Valor valor(int32_t fila, int32_t col) const;
  // visita: bool(int32_t fila, int32_t col, const nucleo::Valor& valor); see above.
  template <class F>
  uint64_t recorrer(F&& visita) const;
  std::vector<nucleo::Valor> materializar() const;
};

template <class F>
uint64_t Arg::recorrer(F&& visita) const {
  uint64_t visitadas = 0;
  if (!esRango) return 0;
  if (propios) {
    for (int32_t f = 0; f < filas; ++f) {
      for (int32_t c = 0; c < columnas; ++c) {
        const nucleo::Valor& v = valoresPropios[size_t(f) * size_t(columnas) + size_t(c)];
        if (v.tipo == nucleo::TipoValor::Vacio) continue;
        ++visitadas;
        if (!visita(f, c, v)) return visitadas;
      }
    }
    return visitadas;
  }
  if (!hoja || filas <= 0 || columnas <= 0) return 0;
  // The sheet's cells are ordered row-major: walk the band of rows and step over the cells beside
  // the rectangle; only a long run of them is skipped with a look-up.
  const int64_t f1 = std::max<int64_t>(filaInicio, 0), c1 = std::max<int64_t>(colInicio, 0);
  const int64_t f2 = int64_t(filaInicio) + filas - 1, c2 = int64_t(colInicio) + columnas - 1;
  if (f2 < f1 || c2 < c1) return 0;
  nucleo::Valor provisional;
  if (indice && columnas == 1) {
    if (const IndiceColumnas::Columna* col = indice->columna(hoja, int32_t(c1))) {
      auto it = std::lower_bound(col->begin(), col->end(), f1,
                                 [](const auto& e, int64_t fila) { return e.first < fila; });
      for (; it != col->end() && it->first <= f2; ++it) {
        const nucleo::Valor* v = valorDeCelda(*it->second, provisional);
        if (!v) continue;
        ++visitadas;
        if (!visita(int32_t(it->first - filaInicio), 0, *v)) break;
      }
      return visitadas;
    }
  }
  const auto& mapa = hoja->celdas;
  const uint64_t fin = nucleo::claveMapaCelda(int32_t(f2), int32_t(c2));
  int pasosFuera = 0;
  uint64_t pasos = 0;
  auto it = mapa.lower_bound(nucleo::claveMapaCelda(int32_t(f1), int32_t(c1)));
  while (it != mapa.end() && it->first <= fin) {
    ++pasos;
    const int64_t fila = nucleo::filaDeClaveMapa(it->first);
    const int64_t col = int64_t(uint32_t(nucleo::columnaDeClaveMapa(it->first)));
    if (col < c1 || col > c2) {
      if (++pasosFuera <= 4) {
        ++it;
      } else {
        pasosFuera = 0;
        if (col < c1) it = mapa.lower_bound(nucleo::claveMapaCelda(int32_t(fila), int32_t(c1)));
        else if (fila >= f2) break;
        else it = mapa.lower_bound(nucleo::claveMapaCelda(int32_t(fila + 1), int32_t(c1)));
      }
      continue;
    }
    pasosFuera = 0;
    const nucleo::Valor* v = valorDeCelda(it->second, provisional);
    ++it;
    if (!v) continue;
    ++visitadas;
    if (!visita(int32_t(fila - filaInicio), int32_t(col - colInicio), *v)) break;
  }
  if (indice) indice->contar(hoja, pasos);
  return visitadas;
}

class Evaluador {
public:
  // Deeper than this the evaluation gives "#¡VALOR!" instead of running out of stack.
  static constexpr int kProfundidadMaxima = 8 * Parser::kProfundidadMaxima + 64;

  Evaluador(const nucleo::Libro* libro, int32_t hojaActual) : libro(libro), hojaActual(hojaActual) {}

  nucleo::Valor evaluar(const NodoExpr& nodo);
  Arg evaluarArg(const NodoExpr& nodo);
  nucleo::Valor valorReferencia(const RefCelda& ref);
  nucleo::Valor operarBinario(const std::string& op, const nucleo::Valor& izq,
                              const nucleo::Valor& der);
  bool resolverHoja(const RefCelda& ref, int& indice) const;

  static bool aNumero(const nucleo::Valor& v, double& numero, nucleo::ErrorCelda& codigo);
  static std::string aTexto(const nucleo::Valor& v);
  static bool aLogico(const nucleo::Valor& v, bool& logico, nucleo::ErrorCelda& codigo);
  // Ordering of two values for the comparison operators: -1, 0 or 1.
  static int comparar(const nucleo::Valor& izq, const nucleo::Valor& der);

  const nucleo::Libro* libro;
  int32_t hojaActual;
  // The cell the formula is in: the relative parts of its references are offsets from it (see
  // Parser::parsear). A tree parsed without a cell is read with 0, 0.
  int32_t filaBase = 0;
  int32_t colBase = 0;
  // Handed to every range argument; set by the recalculation engine for one pass.
  IndiceColumnas* indice = nullptr;

private:
  nucleo::Valor evaluarNodo(const NodoExpr& nodo);
  nucleo::Valor evaluarCadena(const NodoExpr& nodo);
  const nucleo::Hoja* hojaPorIndice(int indice) const;
  int32_t filaDe(const RefCelda& ref) const { return ref.filaAbs ? ref.fila : ref.fila + filaBase; }
  int32_t columnaDe(const RefCelda& ref) const { return ref.colAbs ? ref.col : ref.col + colBase; }

  int profundidad_ = 0;
};

}  // namespace motor_formulas
