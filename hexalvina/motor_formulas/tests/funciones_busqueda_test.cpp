// Look-up functions.
//
// `comunes`: rows checked against an independent spreadsheet program; `propias`: rows where this
// program's rule deliberately differs (a failed search is "#¡VALOR!", exact searches take criteria),
// with the value that rule gives.

#include <gtest/gtest.h>

#include "funciones_prueba.h"

using namespace prueba;

TEST(FuncionesBusqueda, BuscarCoincidirIndice) {
  const Celdas tabla = {{"A1", "10"}, {"B1", "diez"},    {"C1", "1"},
                        {"A2", "20"}, {"B2", "veinte"},  {"C2", "2"},
                        {"A3", "30"}, {"B3", "treinta"}, {"C3", "3"}};
  const Celdas repetidas = {{"A1", "1"}, {"A2", "2"}, {"A3", "2"}, {"A4", "3"},
                            {"B1", "p"}, {"B2", "q"}, {"B3", "r"}, {"B4", "s"}};
  const Celdas letras = {{"A1", "a"}, {"A2", "b"}, {"A3", "c"}, {"B1", "1"}, {"B2", "2"}, {"B3", "3"}};
  const Celdas fila = {{"A1", "5"}, {"B1", "10"}, {"C1", "15"}, {"A2", "x"}, {"B2", "y"}, {"C2", "z"}};
  const Celdas bajando = {{"A1", "30"}, {"A2", "20"}, {"A3", "10"}};
  const std::vector<Caso> comunes = {
      {tabla, "=BUSCARV(25;A1:C3;2)", T("veinte")},
      {tabla, "=BUSCARV(35;A1:C3;3)", N(3)},
      {tabla, "=BUSCARV(20;A1:C3;2;FALSO)", T("veinte")},
      {tabla, "=BUSCARV(30;A1:C3;1;0)", N(30)},
      {tabla, "=BUSCARV(20;A1:C3;2,9)", T("veinte")},
      {repetidas, "=BUSCARV(2;A1:B4;2)", T("r")},
      {repetidas, "=BUSCARV(2;A1:B4;2;FALSO)", T("q")},
      {letras, "=BUSCARV(\"B\";A1:B3;2)", N(2)},
      {letras, "=BUSCARV(\"B\";A1:B3;2;FALSO)", N(2)},
      {{{"A1", "=1/0"}}, "=BUSCARV(A1;B1:C3;2)", kDiv0},
      {fila, "=BUSCARH(12;A1:C2;2)", T("y")},
      {fila, "=BUSCARH(15;A1:C2;2;FALSO)", T("z")},
      {fila, "=COINCIDIR(12;A1:C1)", N(2)},
      {fila, "=COINCIDIR(15;A1:C1;0)", N(3)},
      {fila, "=COINCIDIR(\"Y\";A2:C2;0)", N(2)},
      {bajando, "=COINCIDIR(25;A1:A3;-1)", N(1)},
      {bajando, "=COINCIDIR(10;A1:A3;-1)", N(3)},
      {fila, "=COINCIDIR(12;A1:C1;0,5)", N(2)},
      {tabla, "=INDICE(A1:C3;3;2)", T("treinta")},
      {fila, "=INDICE(A1:C1;3)", N(15)},
      {tabla, "=INDICE(A1:C3;\"x\")", kValor},
  };
  comprobar(comunes);

  const std::vector<Caso> propias = {
      // No "not found" error of its own: a failed search is "#¡VALOR!".
      {tabla, "=BUSCARV(5;A1:C3;2)", kValor},
      {tabla, "=BUSCARV(25;A1:C3;2;FALSO)", kValor},
      {fila, "=COINCIDIR(12;A1:C1;0)", kValor},
      {fila, "=COINCIDIR(1;A1:C1)", kValor},
      {fila, "=BUSCARH(99;A1:C2;2;FALSO)", kValor},
      // The sorted search skips keys of another kind.
      {{{"A1", "10"}, {"A2", "b"}, {"A3", "20"}, {"B1", "uno"}, {"B2", "dos"}, {"B3", "tres"}},
       "=BUSCARV(15;A1:B3;2)", T("uno")},
      // The exact search takes the lookup value as a criterion: wildcards, prefixes, no case.
      {{{"A1", "x"}, {"A2", "Árbol"}, {"A3", "ave"}, {"B1", "1"}, {"B2", "2"}, {"B3", "3"}},
       "=BUSCARV(\"a*\";A1:B3;2;FALSO)", N(3)},
      {{{"A1", "x"}, {"A2", "Árbol"}, {"A3", "ave"}, {"B1", "1"}, {"B2", "2"}, {"B3", "3"}},
       "=BUSCARV(\"árbol\";A1:B3;2;FALSO)", N(2)},
      {tabla, "=BUSCARV(\">15\";A1:C3;2;FALSO)", T("veinte")},
      {tabla, "=COINCIDIR(\"<>10\";A1:A3;0)", N(2)},
      // An empty lookup key: "=" meets the first empty cell of the column.
      {{{"A1", "1"}, {"A3", "3"}, {"B2", "hueco"}}, "=BUSCARV(\"=\";A1:B3;2;FALSO)", T("hueco")},
      {{{"A1", "1"}, {"A2", "2"}}, "=COINCIDIR(\"=\";A1:A5;0)", N(3)},
      // A range as the sorted flag reads as empty, so the search is exact.
      {repetidas, "=BUSCARV(2;A1:B4;2;B1:B2)", T("q")},
      {tabla, "=BUSCARV(20;A1:C3;2;\"x\")", kValor},
      {{{"D1", "=1/0"}}, "=BUSCARV(20;A1:C3;2;D1)", kDiv0},
      // An index outside the table is "#¡REF!", row 0 included; a missing column is 1.
      {tabla, "=BUSCARV(20;A1:C3;4)", kRef},
      {fila, "=BUSCARH(15;A1:C2;3)", kRef},
      {tabla, "=INDICE(A1:C3;2)", N(20)},
      {{}, "=INDICE(7;1)", N(7)},
      {tabla, "=INDICE(A1:C3;0;1)", kRef},
      {tabla, "=INDICE(A1:C3;4;1)", kRef},
      {tabla, "=INDICE(A1:C3;1;4)", kRef},
      {tabla, "=BUSCARV(20;A1:C3;0)", kRef},
      // The column is checked before the flag.
      {tabla, "=BUSCARV(20;A1:C3;9;\"x\")", kRef},
      {tabla, "=BUSCARV(A1:A2;A1:C3;2)", kValor},
      {tabla, "=BUSCARV(20;A1:C3;A1:A2)", kValor},
      {tabla, "=BUSCARV(20;A1:C3;10000000000)", kRef},
      {tabla, "=BUSCARV(20;A1:C3)", kValor},
      {tabla, "=BUSCARV(20;A1:C3;2;1;1)", kValor},
      // The found cell comes back whole, empty included.
      {{{"A1", "1"}}, "=BUSCARV(1;A1:B1;2)", kVacio},
      {tabla, "=COINCIDIR(20;A1:B3)", kValor},
      {tabla, "=COINCIDIR(20)", kValor},
      {tabla, "=COINCIDIR(20;A1:A3;A1:A2)", kValor},
      {{}, "=INDICE(1/0;1)", kDiv0},
      {tabla, "=INDICE(A1:C3;A1:A2)", kValor},
      {tabla, "=INDICE(A1:C3)", kValor},
      {tabla, "=INDICE(A1:C3;1,9;2,9)", T("diez")},
  };
  comprobar(propias);
}

TEST(FuncionesBusqueda, TablasDeColumnaEnteraSinCopiarla) {
  Planilla p;
  p.poner({{"A5", "1"}, {"A60000", "2"}, {"B60000", "fin"}, {"C65536", "z"}});
  EXPECT_TRUE(igual(p.evaluar("=BUSCARV(5;A1:ZZ65536;2)"), T("fin")));
  EXPECT_TRUE(igual(p.evaluar("=BUSCARV(2;A1:ZZ65536;2;FALSO)"), T("fin")));
  EXPECT_TRUE(igual(p.evaluar("=BUSCARV(1;A1:ZZ65536;702;FALSO)"), kVacio));
  EXPECT_TRUE(igual(p.evaluar("=COINCIDIR(2;A1:A65536;0)"), N(60000)));
  EXPECT_TRUE(igual(p.evaluar("=COINCIDIR(\"=\";A5:A65536;0)"), N(2)));
  EXPECT_TRUE(igual(p.evaluar("=INDICE(A1:ZZ65536;65536;3)"), T("z")));
  EXPECT_TRUE(igual(p.evaluar("=BUSCARH(\"z\";C65536:ZZ65536;1;FALSO)"), T("z")));
}

TEST(FuncionesBusqueda, MuchasBusquedasEnUnaTablaAnchaAlRecalcularTodo) {
  // Enough look-ups for the recalculation to index the sheet by column: the key column of the
  // table is then read from that index, and every result must stay the same.
  Planilla p;
  nucleo::Hoja& hoja = p.libro.hoja(0);
  constexpr int32_t kFilas = 1500;
  for (int32_t f = 0; f < kFilas; ++f) {
    nucleo::Celda& a = hoja.celdaMut(f + 10, 0);
    a.tipo = nucleo::TipoCelda::Numero;
    a.numero = 2.0 * (f + 1);
    a.entrada = std::to_string(2 * (f + 1));
    nucleo::Celda& c = hoja.celdaMut(f + 10, 2);
    c.tipo = nucleo::TipoCelda::Texto;
    c.entrada = "f" + std::to_string(f + 1);
  }
  constexpr int32_t kFormulas = 400;
  for (int32_t i = 0; i < kFormulas; ++i) {
    const int32_t clave = 1 + (i * 7) % (2 * kFilas);
    nucleo::Celda& e = hoja.celdaMut(i, 4);
    e.tipo = nucleo::TipoCelda::Formula;
    e.entrada = "=BUSCARV(" + std::to_string(clave) + ";A1:C" + std::to_string(kFilas + 10) + ";3)";
    nucleo::Celda& g = hoja.celdaMut(i, 5);
    g.tipo = nucleo::TipoCelda::Formula;
    g.entrada = "=BUSCARV(" + std::to_string(clave) + ";A1:C" + std::to_string(kFilas + 10) + ";3;FALSO)";
  }
  p.motor.recalcularTodo();
  for (int32_t i = 0; i < kFormulas; ++i) {
    const int32_t clave = 1 + (i * 7) % (2 * kFilas);
    const nucleo::Valor ordenada = clave < 2 ? kValor : T("f" + std::to_string(clave / 2));
    const nucleo::Valor exacta = clave % 2 == 0 ? T("f" + std::to_string(clave / 2)) : kValor;
    EXPECT_TRUE(igual(hoja.celda(i, 4)->valor, ordenada)) << hoja.celda(i, 4)->entrada;
    EXPECT_TRUE(igual(hoja.celda(i, 5)->valor, exacta)) << hoja.celda(i, 5)->entrada;
  }
}
