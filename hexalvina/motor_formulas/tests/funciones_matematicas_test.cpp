// Mathematical and statistical functions.
//
// `comunes`: rows where the rule is the common spreadsheet one; their values were checked against
// an independent spreadsheet program (numbers to its full precision). `propias`: rows where this
// program's rule deliberately differs; the expected value follows that rule.

#include <gtest/gtest.h>

#include <cmath>

#include "funciones_prueba.h"

using namespace prueba;

TEST(FuncionesMatematicas, ComoLasPlanillasHabituales) {
  const Celdas numeros = {{"A1", "4"}, {"A2", "1"}, {"A3", "3"}, {"A4", "2"}};
  const Celdas errores = {{"A1", "1"}, {"A2", "=1/0"}, {"A3", "3"}, {"A4", "=NOEXISTE()"}};
  const Celdas mezcla = {{"A1", "5"}, {"A2", "texto"}, {"A3", "=VERDADERO"}, {"A5", "7"}};
  const Celdas desv = {{"A1", "2"}, {"A2", "4"}, {"A3", "4"}, {"A4", "4"},
                       {"A5", "5"}, {"A6", "5"}, {"A7", "7"}, {"A8", "9"}};
  const std::vector<Caso> comunes = {
      {numeros, "=SUMA(A1:A4)", N(10)},
      {numeros, "=SUMA(A1:A4;10;A1)", N(24)},
      {numeros, "=PRODUCTO(A1:A4)", N(24)},
      {numeros, "=PROMEDIO(A1:A4)", N(2.5)},
      {numeros, "=MEDIANA(A1:A4)", N(2.5)},
      {{{"A1", "5"}, {"A2", "1"}, {"A3", "3"}}, "=MEDIANA(A1:A3)", N(3)},
      {{}, "=MODA(3;1;3;1;2)", N(1)},
      {{}, "=MODA(5;2;2;5;5)", N(5)},
      {numeros, "=MAX(A1:A4)", N(4)},
      {numeros, "=MIN(A1:A4;-1)", N(-1)},
      {desv, "=DESVEST(A1:A8)", N(2.1380899352994), 1e-13},
      {{{"A1", "1"}, {"A2", "=1/0"}, {"A3", "3"}}, "=SUMA(A1:A3)", kDiv0},
      {{}, "=DESVEST(1)", kDiv0},
      {mezcla, "=CONTARA(A1:A5)", N(4)},
      {{{"A1", "1"}, {"A2", "=1/0"}}, "=CONTARA(A1:A4)", N(2)},
      {{}, "=REDONDEAR(1250;-2)", N(1300)},
      {{}, "=REDONDEAR(-2,5;0)", N(-3)},
      {{}, "=REDONDEAR(2,567;1,9)", N(2.6)},
      {{}, "=REDONDEAR(3,14159;3)", N(3.142)},
      {{}, "=POTENCIA(2;10)", N(1024)},
      {{}, "=POTENCIA(0;0)", N(1)},
      {{}, "=POTENCIA(4;0,5)", N(2)},
      {{}, "=RAIZ(16)", N(4)},
      {{}, "=RAIZ(2)", N(1.4142135623731), 1e-13},
      {{}, "=ABS(-3,5)", N(3.5)},
      {{}, "=ENTERO(-1,5)", N(-2)},
      {{}, "=ENTERO(2,9)", N(2)},
      {{}, "=RESIDUO(-3;2)", N(1)},
      {{}, "=RESIDUO(3;-2)", N(-1)},
      {{}, "=RESIDUO(5,5;2)", N(1.5)},
      {{}, "=RESIDUO(5;0)", kDiv0},
      {{}, "=ABS(\"abc\")", kValor},
      {{}, "=ABS(1/0)", kDiv0},
  };
  comprobar(comunes);

  const std::vector<Caso> propias = {
      // A boolean inside a range is no number, so ranges skip it.
      {mezcla, "=SUMA(A1:A5)", N(12)},
      {mezcla, "=PROMEDIO(A1:A5)", N(6)},
      {mezcla, "=CONTAR(A1:A5)", N(2)},
      // Direct arguments: CONTAR counts booleans but never texts; SUMA converts both.
      {{}, "=CONTAR(1;\"2\";VERDADERO)", N(2)},
      {{}, "=SUMA(\"3\";VERDADERO)", N(4)},
      // The first error in row-major order wins.
      {errores, "=SUMA(A1:A4)", kDiv0},
      // A text reached through a one-cell reference is converted, through a range skipped.
      {{{"A1", "abc"}}, "=SUMA(A1)", kValor},
      {{{"A1", "abc"}}, "=SUMA(A1:A1)", N(0)},
      {{{"A1", "15/3/2024"}}, "=SUMA(\"1/1/2024\")", N(45292)},
      {{}, "=PRODUCTO()", N(0)},
      {{}, "=PRODUCTO(A1:A3)", N(0)},
      {{{"A1", "a"}, {"A2", "b"}}, "=PROMEDIO(A1:A2)", kDiv0},
      {{{"A1", "a"}, {"A2", "b"}}, "=MEDIANA(A1:A2)", kValor},
      {{}, "=MODA(1;2;3)", kValor},
      {{{"A1", "a"}}, "=MAX(A1:A2)", N(0)},
      {{}, "=MAX(\"x\")", kValor},
      {{}, "=MIN()", N(0)},
      // A boolean and a numeric text in a range: CONTAR counts only the number.
      {{{"A1", "1"}, {"A2", "=VERDADERO"}, {"A3", "=\"5\""}}, "=CONTAR(A1:A3)", N(1)},
      {{}, "=CONTARA(\"\";A1;1/0)", N(2)},
      // Rounded without decimal correction: the double product is 100.4999…
      {{}, "=REDONDEAR(1,005;2)", N(1)},
      {{}, "=REDONDEAR(5;10000000000)", N(std::nan(""))},
      {{}, "=POTENCIA(0;-1)", kValor},
      {{}, "=POTENCIA(-8;1/3)", kValor},
      {{}, "=RAIZ(-1)", kValor},
      {{}, "=ABS(1;2)", kValor},
      {{{"A1", "-2"}}, "=ABS(A1:A1)", kValor},
      {{}, "=ABS(VERDADERO)", N(1)},
      {{}, "=ENTERO(A1)", N(0)},
      {{}, "=REDONDEAR(1)", kValor},
      {{}, "=RESIDUO(1;2;3)", kValor},
  };
  comprobar(propias);
}

TEST(FuncionesMatematicas, LosRangosDeHojaEnteraNoSeMaterializan) {
  // 46 million cells: only the few that exist are read.
  Planilla p;
  p.poner({{"A1", "1"}, {"ZZ65536", "2"}, {"M300", "x"}, {"B7", "=1/0"}});
  EXPECT_TRUE(igual(p.evaluar("=CONTARA(A1:ZZ65536)"), N(4)));
  EXPECT_TRUE(igual(p.evaluar("=CONTAR(A1:ZZ65536)"), N(2)));
  EXPECT_TRUE(igual(p.evaluar("=SUMA(A1:ZZ65536)"), kDiv0));
  EXPECT_TRUE(igual(p.evaluar("=SUMA(A1:A65536;ZZ1:ZZ65536)"), N(3)));
  EXPECT_TRUE(igual(p.evaluar("=MAX(C1:ZZ65536)"), N(2)));
  EXPECT_TRUE(igual(p.evaluar("=PROMEDIO(A1:A65536;ZZ65536)"), N(1.5)));
}

TEST(FuncionesMatematicas, ValoresNoNumericosCalculadosNoRompenElOrden) {
  // A NaN can arrive as the cached result of another formula.
  Planilla p;
  p.poner({{"A1", "=PAGO(-1;2;100;0;1)"}, {"A2", "3"}, {"A3", "1"}, {"A4", "3"}});
  ASSERT_TRUE(std::isnan(p.libro.hoja(0).celda(0, 0)->valor.numero));
  EXPECT_TRUE(igual(p.evaluar("=MEDIANA(A1:A4)"), N(3)));
  EXPECT_TRUE(igual(p.evaluar("=MODA(A1:A4)"), N(3)));
  EXPECT_TRUE(igual(p.evaluar("=MODA(A1:A4;A1)"), N(3)));
}
