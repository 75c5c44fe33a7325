/*
 * Turns the text of a formula into a tree by recursive descent. Each precedence level is a method
 * that calls the next tighter one, from comparisons down to single operands, and parentheses and
 * arguments climb back to the top. While parsing, nodes sit in two parallel scratch arrays and are
 * named by index; once the whole text is accepted, they are packed into a single memory block that
 * the tree owns. A failure travels up as kNinguno with the error flag set, and the caller then
 * gets an empty tree.
 */
#include "motor_formulas/parser.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

namespace motor_formulas {

// Both arrays grow together, so one index names a node and its links. Callers keep the index
// because growing nodos_ may move the nodes.
uint32_t Parser::nuevoNodo(NodoExpr::Tipo t) {
  nodos_.emplace_back(t);
  enlaces_.emplace_back();
  return uint32_t(nodos_.size() - 1);
}

// Appending through `ultimo` keeps operands and arguments in written order without walking the
// list. The `siguiente` link lives in the child's own entry, so a node can have only one parent.
void Parser::agregarHijo(uint32_t padre, uint32_t hijo) {
  Enlaces& p = enlaces_[padre];
  if (p.ultimo == kNinguno) p.primero = hijo;
  else enlaces_[p.ultimo].siguiente = hijo;
  p.ultimo = hijo;
  ++p.cuantos;
}

namespace {

// Operator texts by NodoExpr::codigoOp; 0 is no operator.
const std::string* tablaOperadores() {
  static const std::string tabla[] = {"",  "+",  "-",  "*",  "/",  "^",  "&",  "=", "<>",
                                      "<", ">",  "<=", ">=", "u-", "u+", "%"};
  return tabla;
}
// Must equal the number of entries in the table above, since both look-ups are bounded by it.
constexpr size_t kOperadores = 16;

// The position in the table is the code, so "^" gives 5 and "u-" gives 13; a text that is not
// there gives 0, the same as no operator.
uint8_t codigoDe(const std::string& op) {
  if (op.empty()) return 0;
  const std::string* tabla = tablaOperadores();
  for (size_t i = 1; i < kOperadores; ++i)
    if (tabla[i] == op) return uint8_t(i);
  return 0;
}

// Shared by every node without text, so such nodes take no string in the block and still have one
// to point at.
const std::string& textoVacio() {
  static const std::string vacio;
  return vacio;
}
// Two entries, because ref2() reads index 1.
const RefCelda* refsVacias() {
  static const RefCelda vacias[2];
  return vacias;
}

// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
constexpr size_t alinear(size_t n) { return (n + 7) & ~size_t(7); }

}  // namespace

const std::string& NodoExpr::op() const { return tablaOperadores()[codigoOp < kOperadores ? codigoOp : 0]; }

// Only a range has a second corner; every other node reads an empty one.
const RefCelda& NodoExpr::ref2() const { return tipo == Rango ? refs_[1] : refsVacias()[1]; }

// Overwrites the fields without freeing them, so any block held here must be released first. The
// source is left with a null block, which makes its own liberar do nothing.
void ArbolExpr::tomar(ArbolExpr& o) noexcept {
  bloque_ = std::exchange(o.bloque_, nullptr);
  numNodos_ = std::exchange(o.numNodos_, 0);
  numRefs_ = std::exchange(o.numRefs_, 0);
  numTextos_ = std::exchange(o.numTextos_, 0);
  refs_ = std::exchange(o.refs_, nullptr);
  textos_ = std::exchange(o.textos_, nullptr);
  raiz_ = std::exchange(o.raiz_, nullptr);
}

// Only references and texts need their destructors run, and that must happen before the block
// holding them goes. The null block makes a second call harmless.
void ArbolExpr::liberar() noexcept {
  if (!bloque_) return;
  for (uint32_t i = 0; i < numRefs_; ++i) refs_[i].~RefCelda();
  for (uint32_t i = 0; i < numTextos_; ++i) textos_[i].~basic_string();
  ::operator delete(bloque_);
  bloque_ = nullptr;
  raiz_ = nullptr;
}

// Counts first, then lays out nodes, child pointers, references and texts in one allocation. A
// range plus a number gives 3 nodes, 2 child pointers, 2 references and no texts. Texts and
// references are moved out of the scratch nodes, which are spent afterwards.
ArbolExpr Parser::terminar(uint32_t raiz) {
  ArbolExpr arbol;
  if (raiz == kNinguno) return arbol;
  const size_t n = nodos_.size();
  size_t refs = 0, textos = 0;
  for (const NodoConstruccion& c : nodos_) {
    refs += c.tipo == NodoExpr::Rango ? 2 : c.tipo == NodoExpr::Referencia ? 1 : 0;
    textos += c.texto.empty() ? 0 : 1;
  }
  // Every node but the root is the child of exactly one other.
  const size_t hijos = n - 1;
  const size_t enHijos = alinear(n * sizeof(NodoExpr));
  const size_t enRefs = alinear(enHijos + hijos * sizeof(PunteroNodo));
  const size_t enTextos = alinear(enRefs + refs * sizeof(RefCelda));
  const size_t total = enTextos + textos * sizeof(std::string);
  static_assert(alignof(NodoExpr) <= 8 && alignof(RefCelda) <= 8 && alignof(std::string) <= 8, "");
  char* bloque = static_cast<char*>(::operator new(total));
  arbol.bloque_ = bloque;
  NodoExpr* nodos = reinterpret_cast<NodoExpr*>(bloque);
  // All nodes are built before any is linked: a function node comes before its arguments, so its
  // child pointers look ahead in the array.
  for (size_t i = 0; i < n; ++i) new (nodos + i) NodoExpr();
  PunteroNodo* punteros = reinterpret_cast<PunteroNodo*>(bloque + enHijos);
  arbol.refs_ = reinterpret_cast<RefCelda*>(bloque + enRefs);
  arbol.textos_ = reinterpret_cast<std::string*>(bloque + enTextos);
  arbol.numNodos_ = uint32_t(n);
  size_t hijo = 0;
  for (size_t i = 0; i < n; ++i) {
    NodoConstruccion& c = nodos_[i];
    NodoExpr& d = nodos[i];
    d.tipo = c.tipo;
    d.error = c.error;
    d.valor = c.valor;
    d.numero = c.numero;
    d.codigoOp = codigoDe(c.op);
    // Counted up as they are built, so that a throw part way frees exactly what exists.
    if (c.texto.empty()) {
      d.texto_ = &textoVacio();
    } else {
      d.texto_ = new (arbol.textos_ + arbol.numTextos_) std::string(std::move(c.texto));
      ++arbol.numTextos_;
    }
    if (c.tipo == NodoExpr::Referencia || c.tipo == NodoExpr::Rango) {
      // A range's two corners go side by side, which is what lets ref2() read refs_[1].
      RefCelda* r = arbol.refs_ + arbol.numRefs_;
      new (r) RefCelda(std::move(c.ref));
      ++arbol.numRefs_;
      if (c.tipo == NodoExpr::Rango) {
        new (r + 1) RefCelda(std::move(c.ref2));
        ++arbol.numRefs_;
      }
      d.refs_ = r;
    } else {
      d.refs_ = refsVacias();
    }
    const Enlaces& e = enlaces_[i];
    if (e.cuantos == 0) continue;
    PunteroNodo* inicio = punteros + hijo;
    // Nodes keep their scratch index, so a link becomes an address directly. Each parent's
    // pointers end up contiguous, and a start and a count describe them.
    for (uint32_t h = e.primero; h != kNinguno; h = enlaces_[h].siguiente) punteros[hijo++] = PunteroNodo(&nodos[h]);
    d.hijos = ListaHijos(inicio, e.cuantos);
  }
  arbol.raiz_ = &nodos[raiz];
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

// Stops on the last token, so repeated calls at the end of the text cannot run past the array.
void Parser::avanzar() {
  if (pos + 1 < tokens.size()) ++pos;
}

uint32_t Parser::fallar() {
  error = true;
  return kNinguno;
}

// Guards the stack against deep nesting. Call salir only after a true result, since a refusal
// leaves the counter untouched.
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
    // An operator of another level stays unread for the caller: in 2*3+1, producto stops at "+"
    // and suma takes it.
    if (!op) break;
    avanzar();
    const uint32_t der = (this->*siguiente)();
    if (der == kNinguno) return fallar();
    // The result becomes the next left operand, so 8-3-2 is built as (8-3)-2.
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

// Recursing for the exponent groups to the right: 2^3^2 is 2^(3^2). The base comes from unario, so
// a sign binds tighter and -2^2 is (-2)^2. This recursion bypasses comparacion and has to count
// its own depth.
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

// The percent is applied to the operand before the sign, so -5% is -(5%).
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
      // The token array does not change during the parse, so this still names the first corner
      // after pos moves on.
      const Token& primera = t;
      avanzar();
      if (actual().tipo != Token::DosPuntos) {
        const uint32_t n = nuevoNodo(NodoExpr::Referencia);
        nodos_[n].ref = relativa(primera.ref);
        return n;
      }
      avanzar();
      if (actual().tipo != Token::Referencia) return fallar();
      const uint32_t n = nuevoNodo(NodoExpr::Rango);
      // This reference holds only while no node is added, which is the case until the return.
      NodoConstruccion& r = nodos_[n];
      r.ref2 = relativa(actual().ref);
      // A second corner without a sheet takes the first one's, so both corners lie on the same
      // sheet.
      if (r.ref2.hoja.empty()) r.ref2.hoja = primera.ref.hoja;
      r.ref = relativa(primera.ref);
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
      // A bare unknown name is not a syntax error: it becomes an error node and the rest of the
      // formula still parses.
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
      // Parentheses add no node; the grouping is already in the shape of the tree.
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

// Entered with the opening parenthesis as current token. An empty list is accepted, but an empty
// argument is not: after the ";" in F(1;) comparacion finds no operand and the parse fails.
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

// Axes marked absolute keep their position and the others become offsets from the base cell: row 7
// read from row 5 is stored as 2, row 4 as -1.
RefCelda Parser::relativa(RefCelda ref) const {
  if (!ref.filaAbs) ref.fila -= filaBase_;
  if (!ref.colAbs) ref.col -= colBase_;
  return ref;
}

// With a base of 0, 0 the references keep the positions the tokens gave them.
PtrNodo Parser::parsear(const std::string& texto) { return parsear(texto, 0, 0); }

PtrNodo Parser::parsear(const std::string& texto, int32_t fila, int32_t col) {
  // One parser per thread, reused: its token and node arrays keep their room from one formula to
  // the next, so a recalculation of a million formulas does not allocate them a million times.
  static thread_local Parser p;
  // The previous parse may have failed half way, leaving nodes and the error flag behind, so
  // everything is reset here.
  p.pos = 0;
  p.error = false;
  p.profundidad_ = 0;
  p.filaBase_ = fila;
  p.colBase_ = col;
  p.nodos_.clear();
  p.enlaces_.clear();
  ArbolExpr arbol;
  if (tokenizar(texto, p.tokens)) {
    const uint32_t raiz = p.comparacion();
    // The text must be used up: in "1 2" the first number parses, but the token after it is not
    // Fin and the tree stays empty.
    if (raiz != Parser::kNinguno && !p.error && p.actual().tipo == Token::Fin) arbol = p.terminar(raiz);
  }
  // A huge formula's scratch goes back rather than staying with the thread.
  if (p.tokens.capacity() > 4096) {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<Token>().swap(p.tokens);
    std::vector<NodoConstruccion>().swap(p.nodos_);
    std::vector<Enlaces>().swap(p.enlaces_);
  }
  return arbol;
}

}  // namespace motor_formulas
