#pragma once

// Parsed trees shared by the formulas of one shape. A formula filled down a column repeats its
// shape in every row: «=B2*2+C2», «=B3*2+C3» … are one tree with its references stored relative to
// the formula's cell (see Parser::parsear), found from the text by claveDeForma without parsing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "motor_formulas/parser.h"
#include "motor_formulas/tokenizador.h"

namespace motor_formulas {

class TablaFormas;

// One shape: its tree (null when the text is no valid formula) and how many formulas use it.
struct Forma {
  ArbolExpr arbol;
  uint32_t usos = 0;
  TablaFormas* tabla = nullptr;
  const std::string* clave = nullptr;  // its key in the table
};

// One formula's use of a shape, given back when the handle goes (or takes another).
class UsoForma {
public:
  UsoForma() = default;
  explicit UsoForma(Forma* f) : f_(f) {}
  UsoForma(UsoForma&& o) noexcept : f_(std::exchange(o.f_, nullptr)) {}
  UsoForma& operator=(UsoForma&& o) noexcept {
    if (this != &o) {
      soltar();
      f_ = std::exchange(o.f_, nullptr);
    }
    return *this;
  }
  UsoForma(const UsoForma&) = delete;
  UsoForma& operator=(const UsoForma&) = delete;
  ~UsoForma() { soltar(); }

  const Forma* get() const { return f_; }
  explicit operator bool() const { return f_ != nullptr; }

private:
  void soltar() noexcept;
  Forma* f_ = nullptr;
};

class TablaFormas {
public:
  TablaFormas() = default;
  TablaFormas(const TablaFormas&) = delete;
  TablaFormas& operator=(const TablaFormas&) = delete;

  // The shape of a non-empty entry (with its "=") in cell (fila, col), one use more. Only a shape
  // not in the table yet is parsed. Should the references of the parsed tree not be those the key
  // was made from, the entry gets a shape of its own, keyed by its text and cell.
  // When the key is that of `actual` (the shape the cell had), that shape is taken without a
  // look-up.
  UsoForma tomar(const std::string& entrada, int32_t fila, int32_t col, const UsoForma* actual = nullptr);

  size_t size() const { return formas_.size(); }

private:
  friend class UsoForma;
  void quitar(Forma* f) noexcept;
  Forma* agregar(std::string clave, ArbolExpr arbol);

  std::unordered_map<std::string, Forma> formas_;
  std::string clave_;  // scratch of tomar
  std::vector<ReferenciaHallada> halladas_;
  std::vector<Token> tokens_;
};

}  // namespace motor_formulas
