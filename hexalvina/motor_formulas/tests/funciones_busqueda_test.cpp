// Look-up functions.
//
// `comunes`: rows checked against an independent spreadsheet program; `propias`: rows where this
// program's rule deliberately differs (a failed search is "#¡VALOR!", exact searches take criteria),
// with the value that rule gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "funciones_prueba.h"
#include "motor_formulas/evaluador.h"
#include "motor_formulas/funciones.h"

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

// ---- The recalculation's tables of a key line against the plain walk ----

namespace {

using motor_formulas::Arg;
using motor_formulas::IndiceColumnas;

// A key of the set-up: Vacio leaves the cell out, a number or a text is typed as a constant, a
// logical or an error comes from a formula.
void ponerClave(nucleo::Hoja& hoja, int32_t fila, int32_t col, const nucleo::Valor& v) {
  if (v.tipo == nucleo::TipoValor::Vacio) return;
  nucleo::Celda& c = hoja.celdaMut(fila, col);
  switch (v.tipo) {
    case nucleo::TipoValor::Numero:
      c.tipo = nucleo::TipoCelda::Numero;
      c.numero = v.numero;
      c.entrada = std::to_string(v.numero);
      break;
    case nucleo::TipoValor::Texto:
      c.tipo = nucleo::TipoCelda::Texto;
      c.entrada = v.texto;
      break;
    default:
      c.tipo = nucleo::TipoCelda::Formula;
      c.entrada = v.tipo == nucleo::TipoValor::Logico ? (v.logico ? "=1=1" : "=1=0") : "=1/0";
      break;
  }
}

nucleo::Valor llamar(const std::string& nombre, std::vector<Arg> args) {
  for (const auto& e : motor_formulas::funcionesBusqueda()) {
    if (nombre != e.nombre) continue;
    motor_formulas::Evaluador ev(nullptr, 0);
    return e.funcion(args, ev);
  }
  ADD_FAILURE() << nombre;
  return {};
}

// A call over a range of the sheet: a look-up over its key line, or "INDICE".
struct Llamada {
  std::string funcion;
  std::vector<Arg> args;
  size_t rango = 1;  // which argument is the range
  std::string describir() const {
    std::string s = funcion + "(";
    for (size_t i = 0; i < args.size(); ++i) {
      const Arg& a = args[i];
      if (i > 0) s += "; ";
      s += a.esRango ? nucleo::nombreRef(a.filaInicio, a.colInicio) + ":" +
                           nucleo::nombreRef(a.filaInicio + a.filas - 1, a.colInicio + a.columnas - 1)
                     : prueba::describir(a.escalar);
    }
    return s + ")";
  }
};

// The keys along a row lie in row kFilaClaves, apart from those down column A.
constexpr int32_t kFilaClaves = 1000;

// Every look-up the tables answer, over the n keys laid down column A (values in B) and along row
// kFilaClaves (values in the row below), from row (column) `desde` on, looking up `buscado`.
std::vector<Llamada> llamadas(const nucleo::Hoja& hoja, int32_t n, int32_t desde, const nucleo::Valor& buscado) {
  const auto v = [](nucleo::Valor x) { return Arg::desdeValor(std::move(x)); };
  const int32_t hasta = std::max(desde, n - 1);
  const Arg columna = Arg::desdeHoja(&hoja, desde, 0, hasta, 1);
  const Arg clavesColumna = Arg::desdeHoja(&hoja, desde, 0, hasta, 0);
  const Arg fila = Arg::desdeHoja(&hoja, kFilaClaves, desde, kFilaClaves + 1, hasta);
  const Arg clavesFila = Arg::desdeHoja(&hoja, kFilaClaves, desde, kFilaClaves, hasta);
  std::vector<Llamada> r;
  for (const Arg* t : {&columna, &fila}) {
    const std::string f = t == &columna ? "BUSCARV" : "BUSCARH";
    r.push_back({f, {v(buscado), *t, v(N(2))}});
    r.push_back({f, {v(buscado), *t, v(N(2)), v(B(true))}});
    r.push_back({f, {v(buscado), *t, v(N(2)), v(B(false))}});
  }
  for (const Arg* t : {&clavesColumna, &clavesFila})
    for (double tipo : {1.0, 0.0, -1.0}) r.push_back({"COINCIDIR", {v(buscado), *t, v(N(tipo))}});
  for (int32_t k = 0; k <= hasta - desde + 2; ++k) {
    r.push_back({"INDICE", {columna, v(N(k)), v(N(2))}, 0});
    r.push_back({"INDICE", {fila, v(N(2)), v(N(k))}, 0});
  }
  return r;
}

// Each call without the recalculation's index (the walk) against the same call with it, searched
// three times (the first search walks, the second builds the tables, the third reads them). With
// `conTablas` the line must have been answered from tables.
void compararConRecorrido(const nucleo::Hoja& hoja, const std::vector<Llamada>& casos, bool conTablas,
                          const std::string& contexto) {
  IndiceColumnas indice;
  indice.contar(&hoja, uint64_t(1) << 40);  // indexed at once
  for (const Llamada& c : casos) {
    const nucleo::Valor esperado = llamar(c.funcion, c.args);
    Llamada indexada = c;
    indexada.args[c.rango].indice = &indice;
    for (int vez = 0; vez < 3; ++vez)
      ASSERT_TRUE(igual(llamar(c.funcion, indexada.args), esperado)) << contexto << ": " << c.describir() << " vez " << vez;
    if (c.funcion == "INDICE") continue;
    const Arg& t = c.args[1];
    const bool enColumna = c.funcion == "BUSCARV" || (c.funcion == "COINCIDIR" && t.columnas == 1);
    if (conTablas)
      EXPECT_NE(enColumna ? indice.clavesDe(&hoja, true, t.colInicio, t.filaInicio, t.filaInicio + t.filas - 1)
                          : indice.clavesDe(&hoja, false, t.filaInicio, t.colInicio, t.colInicio + t.columnas - 1),
                nullptr)
          << contexto << ": " << c.describir();
  }
}

}  // namespace

TEST(FuncionesBusqueda, LasTablasDeUnaLineaDanLoQueDaElRecorrido) {
  const nucleo::Valor x = kVacio;
  const double nan = std::nan("");
  struct CasoLinea {
    const char* nombre;
    std::vector<nucleo::Valor> claves;  // from row 1 (column A) on
    std::vector<nucleo::Valor> buscados;
    int32_t desde = 0;                  // first row (column) of the range
    bool conTablas = true;
  };
  const std::vector<nucleo::Valor> numeros = {N(-5), N(0), N(-0.0), N(5), N(10), N(15), N(20), N(25), N(30),
                                              N(35), N(40), N(99), N(nan), T("10"), T("=20"), B(true), x};
  const std::vector<nucleo::Valor> textos = {T("a"), T("A"), T("árbol"), T("ÁRBOL"), T("b"), T("ba"), T("c"), T("z"),
                                             T(""), T("a*"), T("?"), T("<b"), T(">=c"), T("#¡div/0!"), T("#¡VALOR!"), T("10"),
                                             N(10), B(false), x, kDiv0};
  std::vector<nucleo::Valor> todos = numeros;
  todos.insert(todos.end(), textos.begin(), textos.end());
  const std::vector<CasoLinea> casos = {
      {"ascendentes", {N(10), N(20), N(30), N(40)}, numeros},
      {"descendentes", {N(40), N(30), N(20), N(10)}, numeros},
      {"desordenados", {N(30), N(10), N(50), N(20), N(40), N(5), N(35)}, numeros},
      {"repetidos", {N(1), N(2), N(2), N(3), N(2), N(0), N(-0.0)}, {N(0), N(-0.0), N(1), N(2), N(2.5), N(3), N(4)}},
      {"con huecos", {N(10), x, N(20), x, x, N(30)}, numeros},
      {"mezclados", {N(10), T("b"), N(20), T("A"), N(5), T("10"), T("Z"), N(30)}, todos},
      {"textos", {T("Árbol"), T("ave"), T("B"), T("árbol"), T("ba"), T("Zeta"), T("#¡DIV/0!"), T("c")}, textos},
      {"textos de números", {T("10"), N(10), T("1e1"), N(20), T("VERDADERO")}, todos},
      {"desde la fila 3", {N(50), N(5), N(10), N(30), N(20), N(30), N(40)}, numeros, 2},
      {"una sola clave", {N(20)}, numeros},
      // NaN compares as equal to everything in the sorted walk, and equals nothing in the exact one.
      {"con NaN", {N(10), N(nan), N(20), N(30)}, numeros},
      // A key that no number format shows reads as "#¡VALOR!" to a text criterion.
      {"con NaN primero", {N(nan), N(10), N(HUGE_VAL), N(20), N(-HUGE_VAL), N(30)}, todos},
      {"todas vacías salvo una lejana", {x, x, x, x, x, x, N(20)}, numeros},
      // Formula keys change during a recalculation: the walk answers.
      {"con errores", {N(10), kDiv0, N(20), B(true), N(30)}, todos, 0, false},
  };
  for (const CasoLinea& c : casos) {
    prueba::Planilla p;
    nucleo::Hoja& hoja = p.libro.hoja(0);
    const int32_t n = int32_t(c.claves.size());
    for (int32_t i = 0; i < n; ++i) {
      ponerClave(hoja, i, 0, c.claves[i]);
      ponerClave(hoja, kFilaClaves, i, c.claves[i]);
      // The found cells name their row (column); some are empty.
      if (i % 3 == 1) continue;
      ponerClave(hoja, i, 1, T("fila " + std::to_string(i + 1)));
      ponerClave(hoja, kFilaClaves + 1, i, T("columna " + std::to_string(i + 1)));
    }
    p.motor.recalcularTodo();
    std::vector<Llamada> todas;
    for (const nucleo::Valor& b : c.buscados)
      for (Llamada& l : llamadas(hoja, n, c.desde, b)) todas.push_back(std::move(l));
    compararConRecorrido(hoja, todas, c.conTablas, c.nombre);
  }
}

TEST(FuncionesBusqueda, LasTablasDeLineasAlAzarDanLoQueDaElRecorrido) {
  std::mt19937 azar(20261226);
  const std::vector<nucleo::Valor> pozo = {N(1), N(2), N(2), N(3), N(5), N(8), N(-1), N(0), N(13), N(2.5),
                                           T("a"), T("B"), T("b"), T("ábaco"), T("Ábaco"), T("c"), T("cc"), T("2"),
                                           kVacio, kVacio, kVacio};
  const std::vector<nucleo::Valor> buscados = {N(0), N(1), N(2), N(2.2), N(4), N(8), N(14), N(-3), T("a"),
                                               T("b"), T("ÁBACO"), T("bz"), T("cc"), T("2"), T("zz"), B(true)};
  for (int ronda = 0; ronda < 60; ++ronda) {
    prueba::Planilla p;
    nucleo::Hoja& hoja = p.libro.hoja(0);
    const int32_t n = 1 + int32_t(azar() % 40);
    const bool ordenada = azar() % 2 == 0;  // sorted keys as well as shuffled ones
    std::vector<nucleo::Valor> claves;
    for (int32_t i = 0; i < n; ++i) claves.push_back(pozo[azar() % pozo.size()]);
    if (ordenada)
      std::sort(claves.begin(), claves.end(), [](const nucleo::Valor& a, const nucleo::Valor& b) {
        return motor_formulas::Evaluador::comparar(a, b) < 0;
      });
    for (int32_t i = 0; i < n; ++i) {
      ponerClave(hoja, i, 0, claves[i]);
      ponerClave(hoja, kFilaClaves, i, claves[i]);
      if (azar() % 4 == 0) continue;  // an empty found cell
      ponerClave(hoja, i, 1, N(100 + i));
      ponerClave(hoja, kFilaClaves + 1, i, N(200 + i));
    }
    const int32_t desde = int32_t(azar() % uint32_t(n));
    std::vector<Llamada> todas;
    for (int k = 0; k < 6; ++k)
      for (Llamada& l : llamadas(hoja, n, desde, buscados[azar() % buscados.size()])) todas.push_back(std::move(l));
    compararConRecorrido(hoja, todas, true, "ronda " + std::to_string(ronda));
  }
}

TEST(FuncionesBusqueda, UnaLineaConFormulasSeLeeDeSusCeldasAunqueCambienDuranteElRecalculo) {
  // A recalculation changes formula results between two searches of the same line: the answer
  // must follow the cells, never a table built before the change.
  prueba::Planilla p;
  nucleo::Hoja& hoja = p.libro.hoja(0);
  for (int32_t i = 0; i < 6; ++i) {
    ponerClave(hoja, i, 0, N(10 * (i + 1)));
    ponerClave(hoja, i, 1, N(100 + i));
    ponerClave(hoja, kFilaClaves, i, N(10 * (i + 1)));
    ponerClave(hoja, kFilaClaves + 1, i, N(200 + i));
  }
  for (nucleo::Celda* c : {&hoja.celdaMut(3, 0), &hoja.celdaMut(kFilaClaves, 3)}) {
    c->tipo = nucleo::TipoCelda::Formula;
    c->entrada = "=40";
    c->valor = N(40);
  }
  IndiceColumnas indice;
  indice.contar(&hoja, uint64_t(1) << 40);
  for (int vez = 0; vez < 4; ++vez) {
    if (vez == 3) {
      hoja.celdaMut(3, 0).valor = N(5);
      hoja.celdaMut(kFilaClaves, 3).valor = N(5);
    }
    for (double buscado : {40.0, 45.0, 5.0}) {
      for (const Llamada& c : llamadas(hoja, 6, 0, N(buscado))) {
        Llamada indexada = c;
        indexada.args[c.rango].indice = &indice;
        EXPECT_TRUE(igual(llamar(c.funcion, indexada.args), llamar(c.funcion, c.args))) << c.describir() << " vez " << vez;
      }
    }
  }
}

TEST(FuncionesBusqueda, MuchosRangosCortosBuscadosDosVecesNoCopianLaHojaSinFin) {
  // A relative range per row, searched twice each: tables for the first ones, then walks, once
  // the tables hold twice the sheet's cells; every answer stays the walk's.
  prueba::Planilla p;
  nucleo::Hoja& hoja = p.libro.hoja(0);
  constexpr int32_t kFilas = 3000, kLargo = 60;
  for (int32_t i = 0; i < kFilas; ++i) {
    ponerClave(hoja, i, 0, N(i % 97));
    ponerClave(hoja, i, 1, N(i));
  }
  IndiceColumnas indice;
  indice.contar(&hoja, uint64_t(1) << 40);
  int32_t conTablas = 0;
  for (int32_t i = 0; i + kLargo <= kFilas; ++i) {
    Arg rango = Arg::desdeHoja(&hoja, i, 0, i + kLargo - 1, 1);
    const std::vector<Arg> args = {Arg::desdeValor(N(50)), rango, Arg::desdeValor(N(2)), Arg::desdeValor(B(false))};
    const nucleo::Valor esperado = llamar("BUSCARV", args);
    std::vector<Arg> indexados = args;
    indexados[1].indice = &indice;
    for (int vez = 0; vez < 2; ++vez) ASSERT_TRUE(igual(llamar("BUSCARV", indexados), esperado)) << i;
    if (indice.clavesDe(&hoja, true, 0, i, i + kLargo - 1)) ++conTablas;
  }
  EXPECT_GT(conTablas, 0);
  EXPECT_LE(int64_t(conTablas) * kLargo, 2 * 2 * kFilas + 4096);
}

TEST(FuncionesBusqueda, EnUnRecalculoCompletoCadaBusquedaDaLoQueDaSola) {
  // Enough look-ups for the recalculation to index the sheet and build tables of every line:
  // sorted and shuffled numbers, texts in mixed case, gaps, a key column of formulas computed in
  // the same pass, a table that does not start at the top; each result is the formula's alone.
  prueba::Planilla p;
  constexpr int32_t kFilas = 600;
  for (int32_t i = 0; i < kFilas; ++i) {
    const std::string fila = std::to_string(i + 1);
    if (i % 7 != 3) p.poner("A" + fila, std::to_string(i * 2));                       // ascending, gaps
    p.poner("B" + fila, std::to_string((i * 37) % 101));                               // shuffled, repeated
    p.poner("C" + fila, i % 5 == 0 ? "Ñandú " + std::to_string(i % 40) : "ave " + std::to_string(i % 60));
    p.poner("D" + fila, "=B" + fila + "*3");                                           // formulas
    p.poner("E" + fila, "v" + fila);
  }
  for (int32_t c = 0; c < 40; ++c) p.poner(nucleo::nombreRef(kFilas + 2, c), std::to_string((c * 13) % 29));
  std::vector<std::string> formulas;
  for (int32_t i = 0; i < 150; ++i) {
    const std::string n = std::to_string((i * 7) % 1250), m = std::to_string(i % 110);
    const std::string t = "\"" + std::string(i % 2 ? "ÑANDÚ " : "Ave ") + std::to_string(i % 45) + "\"";
    formulas.push_back("=BUSCARV(" + n + ";$A$1:$E$600;5)");
    formulas.push_back("=BUSCARV(" + m + ";$B$1:$E$600;4)");
    formulas.push_back("=BUSCARV(" + m + ";$B$50:$E$500;4;FALSO)");
    formulas.push_back("=BUSCARV(" + t + ";$C$1:$E$600;3;FALSO)");
    formulas.push_back("=BUSCARV(" + t + ";$C$1:$E$600;3)");
    formulas.push_back("=COINCIDIR(" + m + ";$B$1:$B$600;1)");
    formulas.push_back("=COINCIDIR(" + m + ";$B$1:$B$600;-1)");
    formulas.push_back("=COINCIDIR(" + t + ";$C$1:$C$600;0)");
    formulas.push_back("=INDICE($E$1:$E$600;COINCIDIR(" + m + ";$B$1:$B$600;0))");
    formulas.push_back("=COINCIDIR(" + std::to_string(i % 90) + ";$D$1:$D$600;0)");
    formulas.push_back("=BUSCARV(" + std::to_string(i % 330) + ";$D$1:$E$600;2)");
    formulas.push_back("=BUSCARH(" + std::to_string(i % 30) + ";$A$603:$AN$604;1)");
    formulas.push_back("=COINCIDIR(" + std::to_string(i % 30) + ";$A$603:$AN$603;0)");
  }
  for (size_t i = 0; i < formulas.size(); ++i)
    p.poner(nucleo::nombreRef(int32_t(i % 600), 8 + int32_t(i / 600)), formulas[i]);
  p.motor.recalcularTodo();
  for (size_t i = 0; i < formulas.size(); ++i) {
    const nucleo::Celda* c = p.libro.hoja(0).celda(int32_t(i % 600), 8 + int32_t(i / 600));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(igual(c->valor, p.evaluar(formulas[i]))) << formulas[i];
  }
}
