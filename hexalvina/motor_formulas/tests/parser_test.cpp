/*
 * Checks the trees the formula parser builds, and that malformed or very deep input gives null.
 * parsea sends a text to Parser::parsear and arbol prints the result in prefix form, so a test
 * compares plain strings and the grouping shows as brackets. The tests of depth and length look at
 * the pointer or the root alone and do not print the tree.
 */
#include <gtest/gtest.h>

#include "motor_formulas/parser.h"

using motor_formulas::NodoExpr;
using motor_formulas::Parser;

namespace {

// The tree as a compact prefix text: (+ 1 (* 2 3)), A1, A1:B2, SUMA(A1 2), #5, V/F, "texto".
std::string arbol(const NodoExpr& n) {
  switch (n.tipo) {
    case NodoExpr::Numero: {
      char buf[32];
      snprintf(buf, sizeof buf, "%g", n.numero);
      return buf;
    }
    case NodoExpr::Texto: return "\"" + n.texto() + "\"";
    case NodoExpr::Booleano: return n.valor ? "V" : "F";
    case NodoExpr::Referencia: return motor_formulas::textoReferencia(n.ref());
    case NodoExpr::Rango:
      return motor_formulas::textoReferencia(n.ref()) + ":" + motor_formulas::textoReferencia(n.ref2());
    // Errors print as the integer of their enum, so the expected texts depend on its order: the
    // unknown name FOO gives #5 and #¡DIV/0! gives #2.
    case NodoExpr::Error: return "#" + std::to_string(int(n.error));
    case NodoExpr::Funcion: {
      std::string r = n.texto() + "(";
      for (size_t i = 0; i < n.hijos.size(); ++i) r += (i ? " " : "") + arbol(*n.hijos[i]);
      return r + ")";
    }
    default: {
      std::string r = "(" + n.op();
      for (const auto& h : n.hijos) r += " " + arbol(*h);
      return r + ")";
    }
  }
}

std::string parsea(const std::string& texto) {
  auto raiz = Parser::parsear(texto);
  return raiz ? arbol(*raiz) : "null";
}

}  // namespace

TEST(Parser, PrecedenciaYAsociatividad) {
  // The sign binds tighter than ^, so -2^2 is (-2)^2, that is 4, while % binds tighter than the
  // sign. Powers group from the right: 2^3^2 is 2^9, or 512, not 8^2, or 64.
  const struct {
    const char* texto;
    const char* arbol;
  } casos[] = {
      {"1+2*3", "(+ 1 (* 2 3))"},
      {"(1+2)*3", "(* (+ 1 2) 3)"},
      {"-2^2", "(^ (u- 2) 2)"},
      {"2^3^2", "(^ 2 (^ 3 2))"},
      {"2^-1", "(^ 2 (u- 1))"},
      {"50%%", "(% (% 50))"},
      {"-50%", "(u- (% 50))"},
      {"+1", "(u+ 1)"},
      {"--1", "(u- (u- 1))"},
      {"1-2-3", "(- (- 1 2) 3)"},
      {"1<2<3", "(< (< 1 2) 3)"},
      {"1<2=VERDADERO", "(= (< 1 2) V)"},
      {"\"a\"&1+2", "(& \"a\" (+ 1 2))"},
      {"1&2=3&4", "(= (& 1 2) (& 3 4))"},
      {"A1:B2", "A1:B2"},
      {"A1:Hoja2!B2", "A1:Hoja2!B2"},
      {"Hoja2!A1:B2", "Hoja2!A1:Hoja2!B2"},
      {"suma(a1;2)", "SUMA(A1 2)"},
      {"SUMA()", "SUMA()"},
      {"raíz(4)", "RAIZ(4)"},
      {"verdadero", "V"},
      {"Verdadero", "V"},
      {"falso", "F"},
      {"FOO", "#5"},
      {"FOO(1)", "FOO(1)"},
      {"#¡DIV/0!", "#2"},
      {"SI(A1>0;\"sí\";SI.ERROR(1/0;2))", "SI((> A1 0) \"sí\" SI.ERROR((/ 1 0) 2))"},
      {" 1 + 2 ", "(+ 1 2)"},
  };
  for (const auto& c : casos) EXPECT_EQ(parsea(c.texto), c.arbol) << c.texto;
}

TEST(Parser, FormulasMalFormadasDanNulo) {
  // Each text must fail as a whole: a valid start, as in "1 2" or "(1))", is not enough, and an
  // empty argument is refused although SUMA() parses.
  for (const char* texto : {"A1+", "SUMA(1;;2)", "SUMA(;1)", "SUMA(1;)", "SUMA(1", "(1", "1 2", "(1))",
                            "A1 B1", "VERDADERO()", "A1:5", "A1:SUMA", "A1:B2:C3", "", "*1", ")",
                            "1.", "Hoja 2!B3", "\"abierto", "2^", "-", "50%+"}) {
    EXPECT_EQ(parsea(texto), "null") << texto;
  }
}

TEST(Parser, ElAnidamientoTieneUnLimite) {
  const int n = Parser::kProfundidadMaxima;
  // Within the limit the formula parses; one level more fails like any malformed formula.
  EXPECT_NE(Parser::parsear(std::string(n - 1, '(') + "1" + std::string(n - 1, ')')), nullptr);
  EXPECT_EQ(Parser::parsear(std::string(n + 1, '(') + "1" + std::string(n + 1, ')')), nullptr);
  EXPECT_EQ(Parser::parsear(std::string(1000000, '(')), nullptr);
  EXPECT_EQ(Parser::parsear(std::string(1000000, '(') + "1" + std::string(1000000, ')')), nullptr);
  // Prefix signs, postfix %, the right operands of ^ and function calls all deepen the tree in
  // their own way, and each has to meet the limit too.
  EXPECT_EQ(Parser::parsear(std::string(1000000, '-') + "1"), nullptr);
  EXPECT_EQ(Parser::parsear("1" + std::string(1000000, '%')), nullptr);
  std::string potencias = "2";
  for (int i = 0; i < 100000; ++i) potencias += "^2";
  EXPECT_EQ(Parser::parsear(potencias), nullptr);
  std::string funciones;
  for (int i = 0; i < 100000; ++i) funciones += "ABS(";
  EXPECT_EQ(Parser::parsear(funciones + "1" + std::string(100000, ')')), nullptr);
}

TEST(Parser, UnaCadenaLargaDeSumasParseaYSeLibera) {
  // Left-associative chains do not nest the parser: a million terms parse and are freed.
  std::string s = "1";
  for (int i = 0; i < 1000000; ++i) s += "+1";
  auto raiz = Parser::parsear(s);
  ASSERT_NE(raiz, nullptr);
  // Only the root is read, since arbol would recurse a million levels down the left operands.
  EXPECT_EQ(raiz->op(), "+");
}
