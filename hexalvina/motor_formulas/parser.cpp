#include "motor_formulas/parser.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace motor_formulas {

NodoExpr::~NodoExpr() {
  if (hijos.empty()) return;
  std::vector<PtrNodo> pendientes = std::move(hijos);
  while (!pendientes.empty()) {
    PtrNodo n = std::move(pendientes.back());
    pendientes.pop_back();
    if (!n) continue;
    for (auto& h : n->hijos) pendientes.push_back(std::move(h));
    n->hijos.clear();
    // n is destroyed here with no children left, so no recursion happens.
  }
}

namespace {

PtrNodo nodo(NodoExpr::Tipo t) { return std::make_unique<NodoExpr>(t); }

PtrNodo binario(std::string op, PtrNodo izq, PtrNodo der) {
  PtrNodo n = nodo(NodoExpr::Binario);
  n->op = std::move(op);
  n->hijos.push_back(std::move(izq));
  n->hijos.push_back(std::move(der));
  return n;
}

PtrNodo unarioDe(const char* op, PtrNodo operando) {
  PtrNodo n = nodo(NodoExpr::Unario);
  n->op = op;
  n->hijos.push_back(std::move(operando));
  return n;
}

}  // namespace

void Parser::avanzar() {
  if (pos + 1 < tokens.size()) ++pos;
}

PtrNodo Parser::fallar() {
  error = true;
  return nullptr;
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
  return t.tipo == Token::Operador && t.texto == texto;
}

// Levels 1 to 4: left operand, then any number of (operator, right operand), grouped to the left.
PtrNodo Parser::izquierda(std::initializer_list<const char*> operadores, PtrNodo (Parser::*siguiente)()) {
  PtrNodo izq = (this->*siguiente)();
  while (izq) {
    const char* op = nullptr;
    for (const char* o : operadores)
      if (esOperador(o)) op = o;
    if (!op) break;
    avanzar();
    PtrNodo der = (this->*siguiente)();
    if (!der) return fallar();
    izq = binario(op, std::move(izq), std::move(der));
  }
  return izq;
}

PtrNodo Parser::comparacion() {
  // Every parenthesis and argument comes back here: this is where nesting is counted.
  if (!entrar()) return nullptr;
  PtrNodo r = izquierda({"=", "<>", "<", ">", "<=", ">="}, &Parser::concatenacion);
  salir();
  return r;
}

PtrNodo Parser::concatenacion() { return izquierda({"&"}, &Parser::suma); }
PtrNodo Parser::suma() { return izquierda({"+", "-"}, &Parser::producto); }
PtrNodo Parser::producto() { return izquierda({"*", "/"}, &Parser::potencia); }

PtrNodo Parser::potencia() {
  PtrNodo base = unario();
  if (!base) return nullptr;
  if (!esOperador("^")) return base;
  avanzar();
  if (!entrar()) return nullptr;
  PtrNodo exponente = potencia();
  salir();
  if (!exponente) return fallar();
  return binario("^", std::move(base), std::move(exponente));
}

PtrNodo Parser::unario() {
  if (esOperador("-") || esOperador("+")) {
    const char* op = esOperador("-") ? "u-" : "u+";
    avanzar();
    if (!entrar()) return nullptr;
    PtrNodo operando = unario();
    salir();
    if (!operando) return fallar();
    return unarioDe(op, std::move(operando));
  }
  return posfijo(primario());
}

PtrNodo Parser::posfijo(PtrNodo operando) {
  int envolturas = 0;
  while (operando && esOperador("%")) {
    // Each "%" is one level more for the evaluator.
    if (profundidad_ + ++envolturas > kProfundidadMaxima) return fallar();
    avanzar();
    operando = unarioDe("%", std::move(operando));
  }
  return operando;
}

PtrNodo Parser::primario() {
  const Token& t = actual();
  switch (t.tipo) {
    case Token::Numero: {
      PtrNodo n = nodo(NodoExpr::Numero);
      n->numero = t.numero;
      avanzar();
      return n;
    }
    case Token::Texto: {
      PtrNodo n = nodo(NodoExpr::Texto);
      n->texto = t.texto;
      avanzar();
      return n;
    }
    case Token::Referencia: {
      RefCelda ref = t.ref;
      avanzar();
      if (actual().tipo != Token::DosPuntos) {
        PtrNodo n = nodo(NodoExpr::Referencia);
        n->ref = std::move(ref);
        return n;
      }
      avanzar();
      if (actual().tipo != Token::Referencia) return fallar();
      PtrNodo n = nodo(NodoExpr::Rango);
      n->ref2 = actual().ref;
      if (n->ref2.hoja.empty()) n->ref2.hoja = ref.hoja;
      n->ref = std::move(ref);
      avanzar();
      return n;
    }
    case Token::Nombre: {
      std::string nombre = normalizarIdentificador(t.texto);
      avanzar();
      if (nombre == "VERDADERO" || nombre == "FALSO") {
        PtrNodo n = nodo(NodoExpr::Booleano);
        n->valor = nombre == "VERDADERO";
        return n;
      }
      if (actual().tipo == Token::AbreParen) return llamadaFuncion(nombre);
      PtrNodo n = nodo(NodoExpr::Error);
      n->error = nucleo::ErrorCelda::NombreDesconocido;
      return n;
    }
    case Token::AbreParen: {
      avanzar();
      PtrNodo e = comparacion();
      if (!e) return fallar();
      if (actual().tipo != Token::CierraParen) return fallar();
      avanzar();
      return e;
    }
    case Token::Error: {
      PtrNodo n = nodo(NodoExpr::Error);
      n->error = t.error;
      avanzar();
      return n;
    }
    default:
      return fallar();
  }
}

PtrNodo Parser::llamadaFuncion(const std::string& nombre) {
  avanzar();
  PtrNodo f = nodo(NodoExpr::Funcion);
  f->texto = nombre;
  if (actual().tipo == Token::CierraParen) {
    avanzar();
    return f;
  }
  for (;;) {
    PtrNodo arg = comparacion();
    if (!arg) return fallar();
    f->hijos.push_back(std::move(arg));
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
  Parser p;
  p.tokens.reserve(std::min<size_t>(texto.size() + 1, 256));
  if (!tokenizar(texto, p.tokens)) return nullptr;
  PtrNodo raiz = p.comparacion();
  if (!raiz || p.error || p.actual().tipo != Token::Fin) return nullptr;
  return raiz;
}

}  // namespace motor_formulas
