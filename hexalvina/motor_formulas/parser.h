#pragma once

// Recursive-descent parser over the token list: one member per precedence level.

#include <cstdint>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "motor_formulas/tokenizador.h"

namespace motor_formulas {

struct NodoExpr;

// A child of a node: a plain pointer into the same tree, which owns every node.
class PunteroNodo {
public:
  PunteroNodo() = default;
  explicit PunteroNodo(const NodoExpr* p) : p_(p) {}
  const NodoExpr* get() const { return p_; }
  const NodoExpr& operator*() const { return *p_; }
  const NodoExpr* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

private:
  const NodoExpr* p_ = nullptr;
};

// The children of a node, in order: a view of a stretch of its tree's child array.
class ListaHijos {
public:
  using const_iterator = const PunteroNodo*;
  using const_reverse_iterator = std::reverse_iterator<const PunteroNodo*>;

  ListaHijos() = default;
  ListaHijos(const PunteroNodo* datos, uint32_t n) : datos_(datos), n_(n) {}
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  const PunteroNodo& operator[](size_t i) const { return datos_[i]; }
  const PunteroNodo* begin() const { return datos_; }
  const PunteroNodo* end() const { return datos_ + n_; }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

private:
  const PunteroNodo* datos_ = nullptr;
  uint32_t n_ = 0;
};

// One node of a parsed formula, 48 bytes: its texts and references live in its tree's block.
struct NodoExpr {
  enum Tipo : uint8_t {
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

  Tipo tipo = Numero;
  nucleo::ErrorCelda error = nucleo::ErrorCelda::Ninguno;
  bool valor = false;
  uint8_t codigoOp = 0;  // position in the operator table; 0 is no operator
  double numero = 0;
  ListaHijos hijos;

  // Empty for a node without one.
  const std::string& texto() const { return *texto_; }
  const std::string& op() const;
  const RefCelda& ref() const { return refs_[0]; }
  const RefCelda& ref2() const;

private:
  friend class Parser;
  const std::string* texto_ = nullptr;
  const RefCelda* refs_ = nullptr;
};

// A node as the parser builds it, before its tree is packed.
struct NodoConstruccion {
  explicit NodoConstruccion(NodoExpr::Tipo t = NodoExpr::Numero) : tipo(t) {}

  NodoExpr::Tipo tipo;
  double numero = 0;
  std::string texto;
  bool valor = false;
  RefCelda ref;
  RefCelda ref2;
  std::string op;
  nucleo::ErrorCelda error = nucleo::ErrorCelda::Ninguno;
};

// A parsed formula in ONE allocation: the nodes, then the child pointers, then the references and
// texts the nodes point to. Freeing it is one call however many nodes it has, and moves keep the
// nodes where they are. Used like an owning pointer to the root (null: no tree).
class ArbolExpr {
public:
  ArbolExpr() = default;
  ArbolExpr(std::nullptr_t) {}
  ArbolExpr(ArbolExpr&& o) noexcept { tomar(o); }
  ArbolExpr& operator=(ArbolExpr&& o) noexcept {
    if (this != &o) {
      liberar();
      tomar(o);
    }
    return *this;
  }
  ArbolExpr(const ArbolExpr&) = delete;
  ArbolExpr& operator=(const ArbolExpr&) = delete;
  ~ArbolExpr() { liberar(); }

  const NodoExpr* get() const { return raiz_; }
  const NodoExpr& operator*() const { return *raiz_; }
  const NodoExpr* operator->() const { return raiz_; }
  explicit operator bool() const { return raiz_ != nullptr; }
  size_t numNodos() const { return numNodos_; }

  friend bool operator==(const ArbolExpr& a, std::nullptr_t) { return a.raiz_ == nullptr; }
  friend bool operator!=(const ArbolExpr& a, std::nullptr_t) { return a.raiz_ != nullptr; }

private:
  friend class Parser;
  void tomar(ArbolExpr& o) noexcept;
  void liberar() noexcept;

  char* bloque_ = nullptr;
  uint32_t numNodos_ = 0;
  uint32_t numRefs_ = 0;
  uint32_t numTextos_ = 0;
  RefCelda* refs_ = nullptr;
  std::string* textos_ = nullptr;
  const NodoExpr* raiz_ = nullptr;
};

using PtrNodo = ArbolExpr;

class Parser {
public:
  // Nesting deeper than this (parentheses, prefix signs, "^" exponents, "%" in a row) makes the
  // formula invalid like any other malformed text; it keeps parsing and evaluation off the
  // stack's limit.
  static constexpr int kProfundidadMaxima = 128;

  // The tree of a formula text without its "=", or null when the text is no valid formula.
  static PtrNodo parsear(const std::string& texto);
  // The same with every relative part of a reference (row or column without "$") stored as an
  // offset from the cell (fila, col) the formula is in; absolute parts stay as written. Resolved
  // against that cell, the tree reads exactly what parsear's does, and any formula of the same
  // shape can use it from its own cell.
  static PtrNodo parsear(const std::string& texto, int32_t fila, int32_t col);

  // Trees are built here node by node, children by index: what the parsing members return is the
  // index of the subtree they read, or kNinguno after a failure. Tests build trees by hand the
  // same way.
  static constexpr uint32_t kNinguno = UINT32_MAX;
  uint32_t nuevoNodo(NodoExpr::Tipo t);
  NodoConstruccion& nodo(uint32_t i) { return nodos_[i]; }
  void agregarHijo(uint32_t padre, uint32_t hijo);
  // The finished tree with `raiz` at its root; the parser is left empty.
  ArbolExpr terminar(uint32_t raiz);

  std::vector<Token> tokens;
  uint64_t pos = 0;
  bool error = false;

  uint32_t comparacion();
  uint32_t concatenacion();
  uint32_t suma();
  uint32_t producto();
  uint32_t potencia();
  uint32_t unario();
  uint32_t posfijo(uint32_t operando);
  uint32_t primario();
  uint32_t llamadaFuncion(const std::string& nombre);
  bool esOperador(const char* texto) const;

private:
  struct Enlaces {
    uint32_t primero = kNinguno;
    uint32_t ultimo = kNinguno;
    uint32_t siguiente = kNinguno;
    uint32_t cuantos = 0;
  };

  const Token& actual() const { return tokens[pos]; }
  void avanzar();
  uint32_t fallar();
  uint32_t izquierda(std::initializer_list<const char*> operadores, uint32_t (Parser::*siguiente)());
  uint32_t binario(const char* op, uint32_t izq, uint32_t der);
  uint32_t unarioDe(const char* op, uint32_t operando);
  bool entrar();  // one nesting level more; false (and error) past the limit
  void salir() { --profundidad_; }

  RefCelda relativa(RefCelda ref) const;

  int profundidad_ = 0;
  int32_t filaBase_ = 0;
  int32_t colBase_ = 0;
  std::vector<NodoConstruccion> nodos_;
  std::vector<Enlaces> enlaces_;
};

}  // namespace motor_formulas
