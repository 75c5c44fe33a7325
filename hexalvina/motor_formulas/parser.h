#pragma once

// Recursive-descent parser over the token list: one member per precedence level.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "motor_formulas/tokenizador.h"

namespace motor_formulas {

struct NodoExpr {
  enum Tipo : uint32_t {
    Numero = 0,
    Texto = 1,
    Booleano = 2,
    Referencia = 3,
    Rango = 4,
    Unario = 5,    // op "u-", "u+" or "%"
    Binario = 6,   // op "+", "-", "*", "/", "^", "&", "=", "<>", "<", ">", "<=", ">="
    Funcion = 7,   // texto = normalised name
    Error = 8,
  };

  explicit NodoExpr(Tipo t = Numero) : tipo(t) {}
  NodoExpr(const NodoExpr&) = delete;
  NodoExpr& operator=(const NodoExpr&) = delete;
  // Frees the subtree without recursion: a sum of a million terms is a million levels deep.
  ~NodoExpr();

  Tipo tipo;
  double numero = 0;
  std::string texto;
  bool valor = false;
  RefCelda ref;
  RefCelda ref2;
  std::string op;
  nucleo::ErrorCelda error = nucleo::ErrorCelda::Ninguno;
  std::vector<std::unique_ptr<NodoExpr>> hijos;
};

using PtrNodo = std::unique_ptr<NodoExpr>;

class Parser {
public:
  // Nesting deeper than this (parentheses, prefix signs, "^" exponents, "%" in a row) makes the
  // formula invalid like any other malformed text; it keeps parsing and evaluation off the
  // stack's limit.
  static constexpr int kProfundidadMaxima = 128;

  // The tree of a formula text without its "=", or null when the text is no valid formula.
  static PtrNodo parsear(const std::string& texto);

  std::vector<Token> tokens;
  uint64_t pos = 0;
  bool error = false;

  PtrNodo comparacion();
  PtrNodo concatenacion();
  PtrNodo suma();
  PtrNodo producto();
  PtrNodo potencia();
  PtrNodo unario();
  PtrNodo posfijo(PtrNodo operando);
  PtrNodo primario();
  PtrNodo llamadaFuncion(const std::string& nombre);
  bool esOperador(const char* texto) const;

private:
  const Token& actual() const { return tokens[pos]; }
  void avanzar();
  PtrNodo fallar();
  PtrNodo izquierda(std::initializer_list<const char*> operadores, PtrNodo (Parser::*siguiente)());
  bool entrar();  // one nesting level more; false (and error) past the limit
  void salir() { --profundidad_; }

  int profundidad_ = 0;
};

}  // namespace motor_formulas
