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

  Tipo tipo;
  nucleo::ErrorCelda error = nucleo::ErrorCelda::Ninguno;
  bool valor = false;
  double numero = 0;
  ListaHijos hijos;
  std::string texto;
  std::string op;
  RefCelda ref;
  RefCelda ref2;
};

// A parsed formula: every node in one array and every child pointer in another, so a tree costs
// two allocations however many nodes it has, and is freed without walking it. Moves keep the
// nodes where they are. Used like an owning pointer to the root (null: no tree).
class ArbolExpr {
public:
  ArbolExpr() = default;
  ArbolExpr(std::nullptr_t) {}
  ArbolExpr(ArbolExpr&& o) noexcept
      : nodos_(std::move(o.nodos_)), hijos_(std::move(o.hijos_)), raiz_(std::exchange(o.raiz_, nullptr)) {}
  ArbolExpr& operator=(ArbolExpr&& o) noexcept {
    nodos_ = std::move(o.nodos_);
    hijos_ = std::move(o.hijos_);
    raiz_ = std::exchange(o.raiz_, nullptr);
    return *this;
  }
  ArbolExpr(const ArbolExpr&) = delete;
  ArbolExpr& operator=(const ArbolExpr&) = delete;

  const NodoExpr* get() const { return raiz_; }
  const NodoExpr& operator*() const { return *raiz_; }
  const NodoExpr* operator->() const { return raiz_; }
  explicit operator bool() const { return raiz_ != nullptr; }
  size_t numNodos() const { return nodos_.size(); }

  friend bool operator==(const ArbolExpr& a, std::nullptr_t) { return a.raiz_ == nullptr; }
  friend bool operator!=(const ArbolExpr& a, std::nullptr_t) { return a.raiz_ != nullptr; }

private:
  friend class Parser;
  std::vector<NodoExpr> nodos_;
  std::vector<PunteroNodo> hijos_;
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

  // Trees are built here node by node, children by index: what the parsing members return is the
  // index of the subtree they read, or kNinguno after a failure. Tests build trees by hand the
  // same way.
  static constexpr uint32_t kNinguno = UINT32_MAX;
  uint32_t nuevoNodo(NodoExpr::Tipo t);
  NodoExpr& nodo(uint32_t i) { return nodos_[i]; }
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

  int profundidad_ = 0;
  std::vector<NodoExpr> nodos_;
  std::vector<Enlaces> enlaces_;
};

}  // namespace motor_formulas
