#pragma once

// A small workbook for the function tests: cells typed as a user types them and formulas evaluated
// against it, plus the rows of the expected-value tables.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "motor_formulas/motor.h"
#include "nucleo/hoja.h"
#include "nucleo/libro.h"

namespace prueba {

// "B3" → row 2, column 1.
inline bool leerRef(const std::string& ref, int32_t& fila, int32_t& col) {
  size_t i = 0;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) ++i;
  col = nucleo::columnaDesdeNombre(ref.substr(0, i));
  if (col < 0 || i == ref.size()) return false;
  fila = std::stoi(ref.substr(i)) - 1;
  return fila >= 0;
}

// A cell of the set-up: reference and the text typed into it.
using Celdas = std::vector<std::pair<std::string, std::string>>;

// Cells are typed through the recalculation engine, which classifies and recalculates them.
class Planilla {
public:
  nucleo::Libro libro;
  motor_formulas::Motor motor{&libro};

  nucleo::Valor evaluar(const std::string& formula, int32_t hoja = 0) {
    return motor.evaluarFormula(hoja, formula);
  }

  void poner(const std::string& ref, const std::string& texto, int32_t hoja = 0) {
    int32_t fila = 0, col = 0;
    ASSERT_TRUE(leerRef(ref, fila, col)) << ref;
    motor.establecerCelda(hoja, fila, col, texto);
  }

  void poner(const Celdas& celdas) {
    for (const auto& [ref, texto] : celdas) poner(ref, texto);
  }
};

// Expected values.
inline nucleo::Valor N(double n) { return nucleo::Valor::deNumero(n); }
inline nucleo::Valor T(std::string t) { return nucleo::Valor::deTexto(std::move(t)); }
inline nucleo::Valor B(bool b) { return nucleo::Valor::deLogico(b); }
inline nucleo::Valor E(nucleo::ErrorCelda e) { return nucleo::Valor::deError(e); }
inline const nucleo::Valor kVacio{};
inline const nucleo::Valor kValor = E(nucleo::ErrorCelda::ValorInvalido);
inline const nucleo::Valor kDiv0 = E(nucleo::ErrorCelda::DivCero);
inline const nucleo::Valor kRef = E(nucleo::ErrorCelda::Ref);
inline const nucleo::Valor kNombre = E(nucleo::ErrorCelda::NombreDesconocido);

inline std::string describir(const nucleo::Valor& v) {
  switch (v.tipo) {
    case nucleo::TipoValor::Vacio: return "(vacío)";
    case nucleo::TipoValor::Numero: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", v.numero);
      return std::string("número ") + buf;
    }
    case nucleo::TipoValor::Texto: return "texto «" + v.texto + "»";
    case nucleo::TipoValor::Logico: return v.logico ? "VERDADERO" : "FALSO";
    case nucleo::TipoValor::Error: return std::string("error ") + nucleo::textoError(v.error);
  }
  return "?";
}

// Numbers agree within a relative `tolerancia` (0: exactly, NaN equal to NaN).
inline ::testing::AssertionResult igual(const nucleo::Valor& obtenido, const nucleo::Valor& esperado,
                                       double tolerancia = 0) {
  bool bien = obtenido.tipo == esperado.tipo;
  if (bien && esperado.tipo == nucleo::TipoValor::Numero) {
    const double a = obtenido.numero, b = esperado.numero;
    bien = (std::isnan(a) && std::isnan(b)) || a == b ||
           std::fabs(a - b) <= tolerancia * std::max(std::fabs(b), 1e-300);
  } else if (bien) {
    bien = obtenido == esperado;
  }
  if (bien) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "obtenido " << describir(obtenido) << ", esperado "
                                       << describir(esperado);
}

// One row of a function table: set-up, formula, expected value, relative tolerance.
struct Caso {
  Celdas celdas;
  std::string formula;
  nucleo::Valor esperado;
  double tolerancia = 0;
};

inline void comprobar(const std::vector<Caso>& casos) {
  for (const Caso& c : casos) {
    Planilla p;
    p.poner(c.celdas);
    EXPECT_TRUE(igual(p.evaluar(c.formula), c.esperado, c.tolerancia)) << c.formula;
  }
}

}  // namespace prueba
