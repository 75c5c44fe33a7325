#pragma once

// The keys of one line of a look-up (the first column or row of a table, or a vector), held for
// one recalculation so that many searches of the same line cost a hash probe or a binary search
// each instead of a walk. Every answer is the one the look-up functions' walks give over the same
// cells, whatever their order: sorted searches over unsorted keys included.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nucleo/tipos.h"

namespace motor_formulas {

class ClavesLinea {
public:
  static constexpr int64_t kNinguna = -1;

  // The line's non-empty values in order, at their positions from the line's start. Values that
  // do not change while the tables live (no formula results).
  void agregar(uint32_t posicion, const nucleo::Valor& valor);

  // Exact searches: the first position holding the number x (compared with ==), and the first
  // position whose value, folded to lower-case text as the exact criteria fold a key, is
  // `minusculas`.
  int64_t primeraConNumero(double x);
  int64_t primeraConTexto(const std::string& minusculas);

  // The sorted search: among the keys of the lookup value's kind (numbers or texts, texts without
  // regard to case), the last one not beyond it before the first one beyond it (greater when
  // ascending, smaller when descending). False when a NaN is among the keys: the tables do not
  // model how it compares.
  bool ordenada(const nucleo::Valor& buscado, bool ascendente, int64_t& posicion);

private:
  // The keys of one kind in line order, with the running extremes that make the walk's stopping
  // point a binary search: the first key beyond the lookup value is where the running maximum
  // (minimum) first goes beyond it. Numbers keep the extremes themselves, adjacent for the
  // search; texts keep the index of the key that is the extreme.
  struct Orden {
    bool hecho = false;
    bool conNaN = false;
    std::vector<uint32_t> entradas;       // indices into valores_
    std::vector<double> maximos, minimos;  // numbers: the largest (smallest) of the first j + 1
    std::vector<std::string> minusculas;  // texts: each key lower-cased
    std::vector<uint32_t> textoMaximo, textoMinimo;  // texts: index in `entradas` of that extreme
  };
  Orden& orden(nucleo::TipoValor tipo);
  void construirNumeros();

  std::vector<uint32_t> posiciones_;
  std::vector<nucleo::Valor> valores_;
  bool numerosHechos_ = false, textosHechos_ = false;
  // Number → first index, open addressing on the number's bits (std::hash<double> hashes bytes,
  // slowly): a power-of-two table, kVacia where free.
  static constexpr uint32_t kVacia = UINT32_MAX;
  std::vector<std::pair<uint64_t, uint32_t>> numeros_;
  std::unordered_map<std::string, uint32_t> textos_;  // folded text → first index
  Orden ordenNumeros_, ordenTextos_;
};

}  // namespace motor_formulas
