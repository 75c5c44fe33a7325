#include "motor_formulas/parser.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace motor_formulas {

uint32_t Parser::nuevoNodo(NodoExpr::Tipo t) {
  nodos_.emplace_back(t);
  enlaces_.emplace_back();
  return uint32_t(nodos_.size() - 1);
}

void Parser::agregarHijo(uint32_t padre, uint32_t hijo) {
  Enlaces& p = enlaces_[padre];
  if (p.ultimo == kNinguno) p.primero = hijo;
  else enlaces_[p.ultimo].siguiente = hijo;
  p.ultimo = hijo;
  ++p.cuantos;
}

ArbolExpr Parser::terminar(uint32_t raiz) {
  ArbolExpr arbol;
  if (raiz == kNinguno) return arbol;
  // Both arrays are sized exactly, once: the scratch arrays of the parser keep their room for the
  // next formula, and the pointers into the child array stay valid.
  arbol.nodos_.reserve(nodos_.size());
  for (NodoExpr& n : nodos_) arbol.nodos_.push_back(std::move(n));
  arbol.hijos_.reserve(nodos_.size() - 1);  // every node but the root is a child of one other
  for (size_t i = 0; i < arbol.nodos_.size(); ++i) {
    const Enlaces& e = enlaces_[i];
    if (e.cuantos == 0) continue;
    const PunteroNodo* inicio = arbol.hijos_.data() + arbol.hijos_.size();
    for (uint32_t h = e.primero; h != kNinguno; h = enlaces_[h].siguiente)
      arbol.hijos_.emplace_back(&arbol.nodos_[h]);
    arbol.nodos_[i].hijos = ListaHijos(inicio, e.cuantos);
  }
  arbol.raiz_ = &arbol.nodos_[raiz];
  nodos_.clear();
  enlaces_.clear();
  return arbol;
}

uint32_t Parser::binario(const char* op, uint32_t izq, uint32_t der) {
  const uint32_t n = nuevoNodo(NodoExpr::Binario);
  nodos_[n].op = op;
  agregarHijo(n, izq);
  agregarHijo(n, der);
  return n;
}

uint32_t Parser::unarioDe(const char* op, uint32_t operando) {
  const uint32_t n = nuevoNodo(NodoExpr::Unario);
  nodos_[n].op = op;
  agregarHijo(n, operando);
  return n;
}

void Parser::avanzar() {
  if (pos + 1 < tokens.size()) ++pos;
}

uint32_t Parser::fallar() {
  error = true;
  return kNinguno;
}

bool Parser::entrar() {
  if (profundidad_ >= kProfundidadMaxima) {
    error = true;
    return false;
  }
  ++profundidad_;
  return true;
}

bool Parser::esOperador(const char* texto) const {
  const Token& t = actual();
  return t.tipo == Token::Operador && std::strcmp(t.texto.c_str(), texto) == 0;
}

// Levels 1 to 4: left operand, then any number of (operator, right operand), grouped to the left.
uint32_t Parser::izquierda(std::initializer_list<const char*> operadores, uint32_t (Parser::*siguiente)()) {
  uint32_t izq = (this->*siguiente)();
  while (izq != kNinguno && actual().tipo == Token::Operador) {
    const char* op = nullptr;
    for (const char* o : operadores)
      if (esOperador(o)) op = o;
    if (!op) break;
    avanzar();
    const uint32_t der = (this->*siguiente)();
    if (der == kNinguno) return fallar();
    izq = binario(op, izq, der);
  }
  return izq;
}

uint32_t Parser::comparacion() {
  // Every parenthesis and argument comes back here: this is where nesting is counted.
  if (!entrar()) return kNinguno;
  const uint32_t r = izquierda({"=", "<>", "<", ">", "<=", ">="}, &Parser::concatenacion);
  salir();
  return r;
}

uint32_t Parser::concatenacion() { return izquierda({"&"}, &Parser::suma); }
uint32_t Parser::suma() { return izquierda({"+", "-"}, &Parser::producto); }
uint32_t Parser::producto() { return izquierda({"*", "/"}, &Parser::potencia); }

uint32_t Parser::potencia() {
  const uint32_t base = unario();
  if (base == kNinguno) return kNinguno;
  if (!esOperador("^")) return base;
  avanzar();
  if (!entrar()) return kNinguno;
  const uint32_t exponente = potencia();
  salir();
  if (exponente == kNinguno) return fallar();
  return binario("^", base, exponente);
}

uint32_t Parser::unario() {
  if (esOperador("-") || esOperador("+")) {
    const char* op = esOperador("-") ? "u-" : "u+";
    avanzar();
    if (!entrar()) return kNinguno;
    const uint32_t operando = unario();
    salir();
    if (operando == kNinguno) return fallar();
    return unarioDe(op, operando);
  }
  return posfijo(primario());
}

uint32_t Parser::posfijo(uint32_t operando) {
  int envolturas = 0;
  while (operando != kNinguno && esOperador("%")) {
    // Each "%" is one level more for the evaluator.
    if (profundidad_ + ++envolturas > kProfundidadMaxima) return fallar();
    avanzar();
    operando = unarioDe("%", operando);
  }
  return operando;
}

uint32_t Parser::primario() {
  const Token& t = actual();
  switch (t.tipo) {
    case Token::Numero: {
      const uint32_t n = nuevoNodo(NodoExpr::Numero);
      nodos_[n].numero = t.numero;
      avanzar();
      return n;
    }
    case Token::Texto: {
      const uint32_t n = nuevoNodo(NodoExpr::Texto);
      nodos_[n].texto = t.texto;
      avanzar();
      return n;
    }
    case Token::Referencia: {
      const Token& primera = t;
      avanzar();
      if (actual().tipo != Token::DosPuntos) {
        const uint32_t n = nuevoNodo(NodoExpr::Referencia);
        nodos_[n].ref = primera.ref;
        return n;
      }
      avanzar();
      if (actual().tipo != Token::Referencia) return fallar();
      const uint32_t n = nuevoNodo(NodoExpr::Rango);
      NodoExpr& r = nodos_[n];
      r.ref2 = actual().ref;
      if (r.ref2.hoja.empty()) r.ref2.hoja = primera.ref.hoja;
      r.ref = primera.ref;
      avanzar();
      return n;
    }
    case Token::Nombre: {
      std::string nombre = normalizarIdentificador(t.texto);
      avanzar();
      if (nombre == "VERDADERO" || nombre == "FALSO") {
        const uint32_t n = nuevoNodo(NodoExpr::Booleano);
        nodos_[n].valor = nombre == "VERDADERO";
        return n;
      }
      if (actual().tipo == Token::AbreParen) return llamadaFuncion(nombre);
      const uint32_t n = nuevoNodo(NodoExpr::Error);
      nodos_[n].error = nucleo::ErrorCelda::NombreDesconocido;
      return n;
    }
    case Token::AbreParen: {
      avanzar();
      const uint32_t e = comparacion();
      if (e == kNinguno) return fallar();
      if (actual().tipo != Token::CierraParen) return fallar();
      avanzar();
      return e;
    }
    case Token::Error: {
      const uint32_t n = nuevoNodo(NodoExpr::Error);
      nodos_[n].error = t.error;
      avanzar();
      return n;
    }
    default:
      return fallar();
  }
}

uint32_t Parser::llamadaFuncion(const std::string& nombre) {
  avanzar();
  const uint32_t f = nuevoNodo(NodoExpr::Funcion);
  nodos_[f].texto = nombre;
  if (actual().tipo == Token::CierraParen) {
    avanzar();
    return f;
  }
  for (;;) {
    const uint32_t arg = comparacion();
    if (arg == kNinguno) return fallar();
    agregarHijo(f, arg);
    if (actual().tipo == Token::PuntoYComa) {
      avanzar();
      continue;
    }
    if (actual().tipo == Token::CierraParen) {
      avanzar();
      return f;
    }
    return fallar();
  }
}

PtrNodo Parser::parsear(const std::string& texto) {
  // One parser per thread, reused: its token and node arrays keep their room from one formula to
  // the next, so a recalculation of a million formulas does not allocate them a million times.
  static thread_local Parser p;
  p.pos = 0;
  p.error = false;
  p.profundidad_ = 0;
  p.nodos_.clear();
  p.enlaces_.clear();
  ArbolExpr arbol;
  if (tokenizar(texto, p.tokens)) {
    const uint32_t raiz = p.comparacion();
    if (raiz != Parser::kNinguno && !p.error && p.actual().tipo == Token::Fin) arbol = p.terminar(raiz);
  }
  // A huge formula's scratch goes back rather than staying with the thread.
  if (p.tokens.capacity() > 4096) {
    std::vector<Token>().swap(p.tokens);
    std::vector<NodoExpr>().swap(p.nodos_);
    std::vector<Enlaces>().swap(p.enlaces_);
  }
  return arbol;
}

}  // namespace motor_formulas
