// Conditional aggregates and logical functions.
//
// `comunes`: rows checked against an independent spreadsheet program; `propias`: rows where this
// program's rule deliberately differs, with the value that rule gives.

#include <gtest/gtest.h>

#include "funciones_prueba.h"

using namespace prueba;

// Each row gets a workbook of its own from comprobar, so the cell sets below can be shared between
// rows without one formula affecting the next. A row that fails is reported by its formula and the
// remaining rows still run.
TEST(FuncionesCondicionales, AgregadosYLogicas) {
  // Column A holds text keys in mixed case, B the amounts and C numeric keys. "manz*" takes rows
  // 1, 3 and 5, since the asterisk may stand for nothing in "MANZ": 10 + 30 + 50 = 90. Plain
  // "manzana" takes rows 1 and 3 only, giving 40.
  const Celdas frutas = {{"A1", "manzana"}, {"A2", "pera"},  {"A3", "Manzana"}, {"A4", "uva"},
                         {"A5", "MANZ"},    {"B1", "10"},    {"B2", "20"},      {"B3", "30"},
                         {"B4", "40"},      {"B5", "50"},    {"C1", "1"},       {"C2", "2"},
                         {"C3", "3"},       {"C4", "4"},     {"C5", "5"}};
  // The keys run down A1:A3 and the amounts run across C1:E1, so pairing has to go by position:
  // ">1" takes the second and third cells, D1 and E1, 20 + 30 = 50. C1:D1 has one cell too few and
  // gives an error.
  const Celdas tres = {{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"C1", "10"}, {"D1", "20"}, {"E1", "30"}};
  // A2 is left out on purpose. Over A1:A5 the condition "=" counts A2, A4 and A5, and "<>" counts
  // the other two.
  const Celdas huecos = {{"A1", "1"}, {"A3", "3"}, {"B1", "5"}, {"B2", "6"}, {"B3", "7"}};
  // The sum range holds a text and an error. With ">1" on column A, B2 and B3 are chosen; the
  // error in B2 is skipped and only the 4 is added.
  const Celdas sucios = {{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "x"}, {"B2", "=1/0"}, {"B3", "4"}};
  // With nothing selected, a sum is 0 but an average divides by zero. The row with ">m" covers
  // numbers too, yet counts only the five texts of column A.
  const std::vector<Caso> comunes = {
      {tres, "=SUMAR.SI(A1:A3;\">1\")", N(5)},
      {tres, "=SUMAR.SI(A1:A3;\"<>2\")", N(4)},
      {tres, "=SUMAR.SI(A1:A3;2)", N(2)},
      {frutas, "=SUMAR.SI(A1:A5;\"manzana\";B1:B5)", N(40)},
      {frutas, "=SUMAR.SI(A1:A5;\"manz*\";B1:B5)", N(90)},
      {frutas, "=SUMAR.SI(A1:A5;\"?era\";B1:B5)", N(20)},
      {frutas, "=SUMAR.SI(C1:C5;\">=3\";B1:B5)", N(120)},
      {frutas, "=CONTAR.SI(A1:A5;\"manz*\")", N(3)},
      {frutas, "=CONTAR.SI(A1:A5;\"<>pera\")", N(4)},
      {frutas, "=CONTAR.SI(C1:C5;\">2\")", N(3)},
      {frutas, "=CONTAR.SI(A1:C5;\">m\")", N(5)},
      {frutas, "=PROMEDIO.SI(A1:A5;\"manz*\";B1:B5)", N(30)},
      {frutas, "=PROMEDIO.SI(C1:C5;\"<3\")", N(1.5)},
      {frutas, "=SUMAR.SI.CONJUNTO(B1:B5;A1:A5;\"manz*\";C1:C5;\">1\")", N(80)},
      {frutas, "=SUMAR.SI.CONJUNTO(B1:B5;C1:C5;\"<>3\")", N(120)},
      {huecos, "=SUMAR.SI(A1:A3;\"=\";B1:B3)", N(6)},
      {huecos, "=CONTAR.SI(A1:A5;\"=\")", N(3)},
      {huecos, "=CONTAR.SI(A1:A5;\"<>\")", N(2)},
      {tres, "=PROMEDIO.SI(A1:A3;\">5\")", kDiv0},
      {tres, "=SUMAR.SI(A1:A3;\">5\")", N(0)},
      {{{"A1", "=1/0"}}, "=SUMAR.SI(B1:B3;A1)", kDiv0},
      {{}, "=Y(VERDADERO;1;2)", B(true)},
      {{}, "=Y(VERDADERO;0)", B(false)},
      {{}, "=O(FALSO;0)", B(false)},
      {{}, "=O(FALSO;3)", B(true)},
      {{{"A1", "0"}, {"A2", "x"}, {"A3", "1"}}, "=Y(A1:A3)", B(false)},
      {{{"A1", "0"}, {"A2", "x"}, {"A3", "1"}}, "=O(A1:A3)", B(true)},
      {{{"A1", "=1/0"}}, "=O(VERDADERO;A1:A2)", kDiv0},
      {{}, "=O(\"x\")", kValor},
      {{}, "=NO(0)", B(true)},
      {{}, "=NO(5)", B(false)},
      {{}, "=NO(A1)", B(true)},
      {{}, "=NO(1/0)", kDiv0},
  };
  comprobar(comunes);

  const std::vector<Caso> propias = {
      // Ranges pair by cell count, whatever their shapes.
      {tres, "=SUMAR.SI(A1:A3;\">1\";C1:E1)", N(50)},
      {tres, "=SUMAR.SI(A1:A3;\">1\";C1:D1)", kValor},
      {tres, "=PROMEDIO.SI(A1:A3;\">1\";C1:D1)", kValor},
      {tres, "=SUMAR.SI.CONJUNTO(C1:E1;A1:A3;\">1\")", N(50)},
      {tres, "=SUMAR.SI.CONJUNTO(A1:A3;C1:D1;\">1\")", kValor},
      // A criterion error passes through the simple aggregates, not through the multiple one.
      {{{"A1", "=1/0"}}, "=SUMAR.SI.CONJUNTO(B1:B3;B1:B3;A1)", kValor},
      {tres, "=SUMAR.SI(A1:A3;A1:A2)", kValor},
      {tres, "=CONTAR.SI(A1:A3;A1:A2)", kValor},
      {tres, "=CONTAR.SI(A1:A3;1;2)", kValor},
      {tres, "=SUMAR.SI(A1:A3)", kValor},
      {tres, "=SUMAR.SI.CONJUNTO(A1:A3;A1:A3)", kValor},
      {tres, "=SUMAR.SI.CONJUNTO(A1:A3;A1:A3;1;A1:A3)", kValor},
      // A single value stands for a 1 × 1 range.
      {{}, "=CONTAR.SI(5;5)", N(1)},
      {{}, "=SUMAR.SI(5;\">1\")", N(5)},
      // Criteria never read dates, and numeric texts never equal numbers.
      {{{"A1", "1/1/2024"}, {"A2", "x"}}, "=CONTAR.SI(A1:A2;\"1/1/2024\")", N(0)},
      {{{"A1", "=\"5\""}, {"A2", "5"}}, "=CONTAR.SI(A1:A2;5)", N(1)},
      {{{"A1", "=VERDADERO"}, {"A2", "1"}}, "=CONTAR.SI(A1:A2;VERDADERO)", N(1)},
      {{{"A1", "=VERDADERO"}, {"A2", "x"}, {"A3", "5"}}, "=CONTAR.SI(A1:A4;\"<>5\")", N(2)},
      {{{"A1", "ÁRBOL"}}, "=CONTAR.SI(A1;\"árbol\")", N(1)},
      {{{"A1", "ñ"}}, "=CONTAR.SI(A1;\"?\")", N(0)},
      {{{"A1", "ñ"}}, "=CONTAR.SI(A1;\"??\")", N(1)},
      {{{"A1", "5"}, {"A2", "c"}, {"A3", "ba"}}, "=CONTAR.SI(A1:A3;\">b\")", N(2)},
      // Errors inside the ranges are only offered to the condition or skipped.
      {{{"A1", "=1/0"}, {"A2", "2"}}, "=CONTAR.SI(A1:A2;\"#¡DIV/0!\")", N(1)},
      {{{"A1", "=1/0"}, {"A2", "2"}}, "=SUMAR.SI(A1:A2;\"<>0\")", N(2)},
      {sucios, "=SUMAR.SI(A1:A3;\">1\";B1:B3)", N(4)},
      {{{"A1", "x"}, {"A2", "y"}}, "=Y(A1:A2)", B(true)},
      {{{"A1", "x"}, {"A2", "y"}}, "=O(A1:A2)", B(false)},
      {{}, "=Y(A1)", B(false)},
      {{}, "=Y(A1:A1)", B(true)},
      {{}, "=O(VERDADERO;\"x\")", kValor},
      {{}, "=Y()", kValor},
      {{}, "=O()", kValor},
      {{{"A1", "1"}}, "=NO(A1:A2)", kValor},
      {{}, "=NO(1;2)", kValor},
      {{}, "=NO(\"VERDADERO\")", kValor},
  };
  comprobar(propias);
}

TEST(FuncionesCondicionales, ColumnasEnterasSoloLeenLoQueHay) {
  Planilla p;
  p.poner({{"A1", "a"}, {"A2", "b"}, {"A65536", "a"}, {"B1", "1"}, {"B3", "4"}, {"B65536", "8"}});
  EXPECT_TRUE(igual(p.evaluar("=CONTAR.SI(A1:A65536;\"a\")"), N(2)));
  // Three cells of column A are filled, so 65536 - 3 are empty; they must be counted although none
  // of them exists.
  EXPECT_TRUE(igual(p.evaluar("=CONTAR.SI(A1:A65536;\"=\")"), N(65533)));
  // Columns A to ZZ are 26 + 26 × 26 = 702. Empty cells meet a text "<>a", unlike the numeric
  // "<>5" above, so only the two "a" cells are taken off.
  EXPECT_TRUE(igual(p.evaluar("=CONTAR.SI(A1:ZZ65536;\"<>a\")"), N(65536.0 * 702 - 2)));
  // Rows 1 and 65536 hold "a", giving 1 + 8, so the last row has to be read as well.
  EXPECT_TRUE(igual(p.evaluar("=SUMAR.SI(A1:A65536;\"a\";B1:B65536)"), N(9)));
  // Empty keys meet "=": the sum cell B3 sits beside the empty A3.
  EXPECT_TRUE(igual(p.evaluar("=SUMAR.SI(A1:A65536;\"=\";B1:B65536)"), N(4)));
  // Row 3 passes the first condition with an empty key; the second one drops B1, leaving 4 + 8.
  EXPECT_TRUE(igual(p.evaluar("=SUMAR.SI.CONJUNTO(B1:B65536;A1:A65536;\"<>b\";B1:B65536;\">1\")"), N(12)));
  EXPECT_TRUE(igual(p.evaluar("=PROMEDIO.SI(A1:A65536;\"a\";B1:B65536)"), N(4.5)));
}
