/*
 * Checks formula evaluation from three sides: whole formulas run through the engine and compared
 * as text, the coercion functions called directly, and range arguments walked cell by cell. The
 * fixture supplies a workbook and an engine bound to it; tests fill sheet 0 through the engine, or
 * write cells directly when they need a state that typing would not give. Range tests parse a bare
 * expression without "=", hand the tree to an Evaluador for a chosen sheet and inspect the
 * resulting Arg. The last test compares ways of reading the same random sheet against each other.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <random>

#include "motor_formulas/evaluador.h"
#include "motor_formulas/motor.h"
#include "nucleo/libro.h"

using motor_formulas::Arg;
using motor_formulas::Evaluador;
using motor_formulas::Motor;
using nucleo::ErrorCelda;
using nucleo::Valor;

namespace {

std::string mostrar(const Valor& v) { return Evaluador::aTexto(v); }

// gtest builds a new fixture for each test, so no cell carries over from one to the next.
class EvaluadorTest : public ::testing::Test {
protected:
  // Declared before motor, which is built from its address; members are destroyed in reverse
  // order, so the workbook outlives the engine.
  nucleo::Libro libro;
  Motor motor{&libro};

  std::string eval(const std::string& formula) { return mostrar(motor.evaluarFormula(0, formula)); }
  void poner(int fila, int col, const std::string& texto) { motor.establecerCelda(0, fila, col, texto); }
};

}  // namespace

TEST_F(EvaluadorTest, OperadoresYCoerciones) {
  poner(0, 1, "5");        // B1 number 5
  poner(1, 1, "abc");      // B2 text
  poner(2, 1, "15/08/2024");
  // Written straight into the cell because typing 5 would store a number, as in B1.
  libro.hoja(0).celdaMut(3, 1).tipo = nucleo::TipoCelda::Texto;  // B4 text "5"
  libro.hoja(0).celdaMut(3, 1).entrada = "5";
  // Some rows fix less obvious rules. Unary minus binds tighter than "^", so -2^2 is (-2)^2 = 4,
  // and "^" groups to the right, so 2^3^2 is 2^9 = 512. Comparison does not coerce: text "5" is
  // not equal to 5, though B4+0 is 5, and numbers sort before text, text before logicals. An empty
  // cell equals 0 but not "". With two errors, the left one wins.
  const struct {
    const char* formula;
    const char* resultado;
  } casos[] = {
      {"=B4+1", "6"},
      {"=B2+1", "#¡VALOR!"},
      {"=\"15/08/2024\"+0", "45519"},
      {"=VERDADERO+1", "2"},
      {"=A1+1", "1"},
      {"=1,5&2", "1,52"},
      {"=VERDADERO&\"x\"", "VERDADEROx"},
      {"=A1&\"\"", ""},
      {"=\"a\"<\"B\"", "VERDADERO"},
      {"=\"a\"=\"A\"", "VERDADERO"},
      {"=\"á\"=\"Á\"", "FALSO"},
      {"=\"abc\"<\"abcd\"", "VERDADERO"},
      {"=1<\"0\"", "VERDADERO"},
      {"=FALSO<VERDADERO", "VERDADERO"},
      {"=\"z\"<FALSO", "VERDADERO"},
      {"=A1=0", "VERDADERO"},
      {"=A1=\"\"", "FALSO"},
      {"=B4=5", "FALSO"},
      {"=B4+0", "5"},
      {"=1/0", "#¡DIV/0!"},
      {"=0/0", "#¡DIV/0!"},
      {"=0^-1", "#¡VALOR!"},
      {"=(-8)^(1/3)", "#¡VALOR!"},
      {"=2^0,5", "1,414213562"},
      {"=-2^2", "4"},
      {"=2^3^2", "512"},
      {"=50%", "0,5"},
      {"=-B4", "-5"},
      {"=-VERDADERO", "-1"},
      {"=-B2", "#¡VALOR!"},
      {"=A1:B2", "#¡VALOR!"},
      {"=A1:B2+1", "#¡VALOR!"},
      {"=#¡REF!+#¡DIV/0!", "#¡REF!"},
      {"=#¡DIV/0!&#¡REF!", "#¡DIV/0!"},
      {"=#¡REF!=#¡REF!", "#¡REF!"},
      {"=1+#¡NOMBRE?", "#¡NOMBRE?"},
      {"=FOO", "#¡NOMBRE?"},
      {"='hoja 1'!B1", "#¡REF!"},
      {"='Hoja 1'!B1", "5"},
      {"=10^308*10", "#¡VALOR!"},
      {"=1+", "#¡VALOR!"},
      {"=", "#¡VALOR!"},
  };
  for (const auto& c : casos) EXPECT_EQ(eval(c.formula), c.resultado) << c.formula;
}

TEST_F(EvaluadorTest, LasCoercionesDejanSuSalidaIntactaAlFallar) {
  double n = 7;
  ErrorCelda e = ErrorCelda::Ninguno;
  EXPECT_FALSE(Evaluador::aNumero(Valor::deTexto("x"), n, e));
  // The output still holds its initial 7 after the failure; only the error is written.
  EXPECT_EQ(n, 7);
  EXPECT_EQ(e, ErrorCelda::ValorInvalido);
  // An error value passes on its own code instead of becoming ValorInvalido.
  EXPECT_FALSE(Evaluador::aNumero(Valor::deError(ErrorCelda::DivCero), n, e));
  EXPECT_EQ(e, ErrorCelda::DivCero);
  bool b = true;
  EXPECT_FALSE(Evaluador::aLogico(Valor::deTexto("VERDADERO"), b, e));
  EXPECT_TRUE(b);
  EXPECT_EQ(e, ErrorCelda::ValorInvalido);
  // NaN counts as true, while the empty value below gives false.
  EXPECT_TRUE(Evaluador::aLogico(Valor::deNumero(NAN), b, e));
  EXPECT_TRUE(b);
  EXPECT_TRUE(Evaluador::aLogico(Valor{}, b, e));
  EXPECT_FALSE(b);
  EXPECT_TRUE(Evaluador::aNumero(Valor::deTexto("1.234,5"), n, e));
  EXPECT_EQ(n, 1234.5);
}

// The corners are given reversed, yet offsets count from the top-left cell, A1.
TEST_F(EvaluadorTest, ElRangoEsUnaVistaEnOrdenPorFilas) {
  poner(0, 0, "1");
  poner(0, 1, "x");
  poner(2, 0, "=1/0");
  libro.hoja(0).celdaMut(1, 1).formato.negrita = true;  // format only: empty value
  auto raiz = motor_formulas::Parser::parsear("C3:A1");
  ASSERT_NE(raiz, nullptr);
  Evaluador ev(&libro, 0);
  Arg a = ev.evaluarArg(*raiz);
  ASSERT_TRUE(a.esRango);
  EXPECT_EQ(a.filas, 3);
  EXPECT_EQ(a.columnas, 3);
  EXPECT_EQ(a.celdas(), 9u);
  std::vector<std::string> vistos;
  const uint64_t n = a.recorrer([&](int32_t f, int32_t c, const Valor& v) {
    vistos.push_back(std::to_string(f) + std::to_string(c) + "=" + mostrar(v));
    return true;
  });
  // Three of nine cells are visited: B2 is stored but has only a format, so the walk skips it,
  // while materializar keeps its place at index 1*3+1 = 4.
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(vistos, (std::vector<std::string>{"00=1", "01=x", "20=#¡DIV/0!"}));
  std::vector<Valor> todos = a.materializar();
  ASSERT_EQ(todos.size(), 9u);
  EXPECT_EQ(mostrar(todos[1]), "x");
  EXPECT_EQ(todos[4].tipo, nucleo::TipoValor::Vacio);
  EXPECT_EQ(mostrar(a.valor(2, 0)), "#¡DIV/0!");
  EXPECT_EQ(a.valor(5, 5).tipo, nucleo::TipoValor::Vacio);

  // Stopping early.
  EXPECT_EQ(a.recorrer([](int32_t, int32_t, const Valor&) { return false; }), 1u);
}

TEST_F(EvaluadorTest, UnRangoDeHojaEnteraNoSeMaterializa) {
  poner(65535, 701, "7");
  poner(5, 3, "2");
  auto raiz = motor_formulas::Parser::parsear("A1:ZZ65536");
  Evaluador ev(&libro, 0);
  Arg a = ev.evaluarArg(*raiz);
  // 65536 rows by 702 columns. The walk below visits just the two cells that hold values, 7 and 2.
  EXPECT_EQ(a.celdas(), 46006272u);
  double suma = 0;
  EXPECT_EQ(a.recorrer([&](int32_t, int32_t, const Valor& v) {
    suma += v.numero;
    return true;
  }),
            2u);
  EXPECT_EQ(suma, 9);
}

TEST_F(EvaluadorTest, RangoDeHojaInexistenteEsRefYHojaPropiaInvalidaEstaVacia) {
  auto raiz = motor_formulas::Parser::parsear("Nada!A1:B2");
  Evaluador ev(&libro, 0);
  Arg a = ev.evaluarArg(*raiz);
  EXPECT_FALSE(a.esRango);
  EXPECT_EQ(mostrar(a.escalar), "#¡REF!");
  auto propio = motor_formulas::Parser::parsear("A1:B2");
  // Sheet index 9 does not exist. Unlike an unknown sheet name, which gives an error, this keeps
  // the 2x2 shape and visits nothing.
  Evaluador fuera(&libro, 9);
  Arg b = fuera.evaluarArg(*propio);
  EXPECT_TRUE(b.esRango);
  EXPECT_EQ(b.recorrer([](int32_t, int32_t, const Valor&) { return true; }), 0u);
  EXPECT_EQ(b.celdas(), 4u);
}

TEST_F(EvaluadorTest, ArgDesdeValoresResponde) {
  Arg a = Arg::desdeValores(2, 2, {Valor::deNumero(1), Valor{}, Valor::deTexto("t"), Valor::deLogico(true)});
  std::string r;
  a.recorrer([&](int32_t f, int32_t c, const Valor& v) {
    r += std::to_string(f) + std::to_string(c) + mostrar(v) + ";";
    return true;
  });
  // Values are given row by row. Each piece is row offset, column offset and value, so "001" is 1
  // at (0,0); the empty value at (0,1) is missing.
  EXPECT_EQ(r, "001;10t;11VERDADERO;");
  EXPECT_EQ(a.materializar().size(), 4u);
}

TEST_F(EvaluadorTest, LaProfundidadDeEvaluacionTieneUnLimite) {
  // A tree deeper than the evaluator allows (built by hand) gives "#¡VALOR!" instead of a crash.
  motor_formulas::Parser p;
  uint32_t n = p.nuevoNodo(motor_formulas::NodoExpr::Numero);
  for (int i = 0; i < 100000; ++i) {
    // Each pass wraps the previous root in one more minus, so the number ends up 100000 levels
    // down.
    const uint32_t u = p.nuevoNodo(motor_formulas::NodoExpr::Unario);
    p.nodo(u).op = "u-";
    p.agregarHijo(u, n);
    n = u;
  }
  const motor_formulas::ArbolExpr raiz = p.terminar(n);
  Evaluador ev(&libro, 0);
  EXPECT_EQ(mostrar(ev.evaluar(*raiz)), "#¡VALOR!");
  // A long flat chain is no deep recursion.
  std::string s = "=1";
  for (int i = 0; i < 200000; ++i) s += "+1";
  EXPECT_EQ(eval(s), "200001");
}

TEST_F(EvaluadorTest, NumerosYTextosNoDependenDelLocale) {
  // This locale writes decimals with a comma. Where it is not installed, setlocale returns null
  // and leaves the current one in place.
  setlocale(LC_ALL, "es_AR.UTF-8");
  EXPECT_EQ(eval("=1,5+1.25"), "2,75");
  EXPECT_EQ(eval("=\"2,5\"*2"), "5");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  setlocale(LC_ALL, "C");
}

TEST_F(EvaluadorTest, LasFormulasAlLimiteDeAnidamientoSeEvaluan) {
  // The deepest nesting the parser accepts evaluates normally (also under the sanitizers, whose
  // stack frames are larger); one level more is an invalid formula.
  const int n = motor_formulas::Parser::kProfundidadMaxima - 1;
  std::string sumas;
  for (int i = 0; i < n; ++i) sumas += "SUMA(1;";
  sumas += "1" + std::string(n, ')');
  // Each level adds 1 to the innermost 1: with n = 3, SUMA(1;SUMA(1;SUMA(1;1))) is 4.
  EXPECT_EQ(eval("=" + sumas), std::to_string(n + 1));
  EXPECT_EQ(eval("=SUMA(1;" + sumas + ")"), "#¡VALOR!");

  // Each "-(" is two levels, each "^" exponent one.
  const int k = n / 2 - 2;
  std::string signos;
  for (int i = 0; i < k; ++i) signos += "-(";
  signos += "2^2^2" + std::string(k, ')');
  // 2^2^2 is 2^4 = 16, and the parentheses make each minus apply to that result, so an odd k
  // leaves it negative.
  EXPECT_EQ(eval("=" + signos), k % 2 ? "-16" : "16");
}

TEST_F(EvaluadorTest, ElIndicePorColumnasRecorreLoMismoQueLaHoja) {
  std::mt19937 azar(7);
  auto& h = libro.hoja(0);
  for (int i = 0; i < 3000; ++i) {
    // Positions can repeat, and a later write changes only the fields its case sets, so cells may
    // mix leftovers of several kinds.
    nucleo::Celda& c = h.celdaMut(int(azar() % 2000), int(azar() % 4));
    switch (azar() % 4) {
      case 0: c.tipo = nucleo::TipoCelda::Numero; c.numero = i; break;
      case 1: c.tipo = nucleo::TipoCelda::Texto; c.entrada = "t" + std::to_string(i); break;
      case 2: c.tipo = nucleo::TipoCelda::Formula; c.valor = i % 3 ? Valor::deLogico(true) : Valor{}; break;
      default: c.formato.negrita = true; break;  // format only
    }
  }
  // The callback returns false once hasta cells are recorded, which ends the walk early.
  auto visitas = [](const Arg& a, int hasta) {
    std::vector<std::string> r;
    a.recorrer([&](int32_t f, int32_t c, const Valor& v) {
      r.push_back(std::to_string(f) + "," + std::to_string(c) + "=" + mostrar(v));
      return int(r.size()) < hasta;
    });
    return r;
  };
  // The walk against cell-by-cell reading, over rectangles of any width.
  for (int i = 0; i < 200; ++i) {
    // Limits go past the filled 2000 rows and 4 columns, so some rectangles lie partly or wholly
    // over empty cells; corners come in either order.
    const int c1 = int(azar() % 6), c2 = int(azar() % 6), f1 = int(azar() % 2100), f2 = int(azar() % 2100);
    Arg a = Arg::desdeHoja(&h, f1, c1, f2, c2);
    std::vector<std::string> esperado;
    for (int f = 0; f < a.filas; ++f)
      for (int c = 0; c < a.columnas; ++c)
        if (a.valor(f, c).tipo != nucleo::TipoValor::Vacio)
          esperado.push_back(std::to_string(f) + "," + std::to_string(c) + "=" + mostrar(a.valor(f, c)));
    ASSERT_EQ(visitas(a, 1 << 30), esperado) << c1 << " " << c2 << " " << f1 << " " << f2;
  }
  motor_formulas::IndiceColumnas indice;
  indice.contar(&h, uint64_t(1) << 40);  // indexed at once
  for (int i = 0; i < 300; ++i) {
    const int col = int(azar() % 5), f1 = int(azar() % 2100), f2 = int(azar() % 2100);
    Arg directo = Arg::desdeHoja(&h, f1, col, f2, col);
    Arg indexado = directo;
    indexado.indice = &indice;
    // Two passes in three run to the end; the others stop after 1 to 20 visits, so the indexed
    // walk must also stop at the same cell.
    const int hasta = i % 3 ? 1 << 30 : int(azar() % 20) + 1;
    ASSERT_EQ(visitas(directo, hasta), visitas(indexado, hasta)) << col << " " << f1 << " " << f2;
  }
}
