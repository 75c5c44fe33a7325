#include <gtest/gtest.h>

#include "motor_formulas/evaluador.h"
#include "motor_formulas/motor.h"
#include "nucleo/libro.h"

using motor_formulas::Evaluador;
using motor_formulas::Motor;
using nucleo::FormatoNumero;
using nucleo::TipoCelda;

namespace {

class MotorTest : public ::testing::Test {
protected:
  nucleo::Libro libro;
  Motor motor{&libro};

  static void leer(const std::string& ref, int32_t& fila, int32_t& col) {
    size_t i = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) ++i;
    col = nucleo::columnaDesdeNombre(ref.substr(0, i));
    fila = std::stoi(ref.substr(i)) - 1;
  }
  void poner(const std::string& ref, const std::string& texto, int32_t hoja = 0) {
    int32_t f, c;
    leer(ref, f, c);
    motor.establecerCelda(hoja, f, c, texto);
  }
  void limpiar(const std::string& ref, int32_t hoja = 0) {
    int32_t f, c;
    leer(ref, f, c);
    motor.limpiarCelda(hoja, f, c);
  }
  const nucleo::Celda* celda(const std::string& ref, int32_t hoja = 0) {
    int32_t f, c;
    leer(ref, f, c);
    return libro.hoja(hoja).celda(f, c);
  }
  // What the cell shows to a formula that reads it.
  std::string ver(const std::string& ref, int32_t hoja = 0) {
    return Evaluador::aTexto(motor_formulas::valorDeCelda(celda(ref, hoja)));
  }
  uint64_t id(const std::string& ref, int32_t hoja = 0) {
    int32_t f, c;
    leer(ref, f, c);
    return nucleo::claveCelda(hoja, f, c);
  }
};

}  // namespace

TEST_F(MotorTest, ClasificaLasEntradasTecleadas) {
  const struct {
    const char* texto;
    TipoCelda tipo;
    double numero;
    FormatoNumero formato;
    int decimales;
  } casos[] = {
      {"=", TipoCelda::Texto, 0, FormatoNumero::General, 2},
      {"=1", TipoCelda::Formula, 0, FormatoNumero::General, 2},
      {"15/08/2024", TipoCelda::Numero, 45519, FormatoNumero::Fecha, 2},
      {"50%", TipoCelda::Numero, 0.5, FormatoNumero::Porcentaje, 2},
      {"$ 1.234,50", TipoCelda::Numero, 1234.5, FormatoNumero::Moneda, 2},
      {"1.5", TipoCelda::Numero, 1.5, FormatoNumero::General, 2},
      {"'123", TipoCelda::Texto, 0, FormatoNumero::General, 2},
      {"1/2", TipoCelda::Texto, 0, FormatoNumero::General, 2},
      {"2024-01-15", TipoCelda::Texto, 0, FormatoNumero::General, 2},
  };
  int fila = 0;
  for (const auto& c : casos) {
    motor.establecerCelda(0, fila, 0, c.texto);
    const nucleo::Celda* x = libro.hoja(0).celda(fila, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->tipo, c.tipo) << c.texto;
    EXPECT_EQ(x->entrada, c.texto);
    if (c.tipo == TipoCelda::Numero) EXPECT_EQ(x->numero, c.numero) << c.texto;
    EXPECT_EQ(x->formato.formatoNumero, c.formato) << c.texto;
    EXPECT_EQ(int(x->formato.decimales), c.decimales) << c.texto;
    ++fila;
  }
  EXPECT_TRUE(libro.modificado);
}

TEST_F(MotorTest, UnFormatoElegidoNoSeReemplaza) {
  libro.hoja(0).celdaMut(0, 0).formato.formatoNumero = FormatoNumero::Numero;
  poner("A1", "15/08/2024");
  EXPECT_EQ(celda("A1")->formato.formatoNumero, FormatoNumero::Numero);
  EXPECT_EQ(celda("A1")->numero, 45519);
  libro.hoja(0).celdaMut(1, 0).formato.formatoNumero = FormatoNumero::Porcentaje;
  libro.hoja(0).celdaMut(1, 0).formato.decimales = 0;
  poner("A2", "$5");
  EXPECT_EQ(celda("A2")->formato.formatoNumero, FormatoNumero::Porcentaje);
  EXPECT_EQ(celda("A2")->formato.decimales, 0);
  EXPECT_EQ(celda("A2")->numero, 5);
}

TEST_F(MotorTest, LosDependientesSeRecalculanAlInstante) {
  poner("A1", "=B1*2");
  poner("B1", "5");
  EXPECT_EQ(ver("A1"), "10");
  poner("C1", "=A1+B1");
  poner("B1", "7");
  EXPECT_EQ(ver("A1"), "14");
  EXPECT_EQ(ver("C1"), "21");
  limpiar("B1");
  EXPECT_EQ(ver("A1"), "0");
  EXPECT_EQ(ver("C1"), "0");
  EXPECT_EQ(celda("B1"), nullptr);
}

TEST_F(MotorTest, LimpiarConservaElFormatoYNoMarcaSiNoHayCelda) {
  poner("A1", "3");
  libro.hoja(0).celdaMut(0, 0).formato.negrita = true;
  limpiar("A1");
  ASSERT_NE(celda("A1"), nullptr);
  EXPECT_EQ(celda("A1")->tipo, TipoCelda::Vacia);
  libro.modificado = false;
  limpiar("Z9");
  EXPECT_FALSE(libro.modificado);
  motor.establecerCelda(5, 0, 0, "1");  // no such sheet
  motor.limpiarCelda(-1, 0, 0);
  EXPECT_FALSE(libro.modificado);
}

TEST_F(MotorTest, LasCoordenadasFueraDeLaGrillaNoTocanOtraCelda) {
  poner("A1", "=B1*2");
  poner("B1", "3");
  libro.modificado = false;
  // Column 65536 and row 2^24 share their id bits with A1.
  for (auto [fila, col] : {std::make_pair(0, 65536), std::make_pair(1 << 24, 0), std::make_pair(-1, 0)}) {
    motor.actualizarDependencias(0, fila, col);
    motor.establecerCelda(0, fila, col, "=1");
    motor.limpiarCelda(0, fila, col);
  }
  EXPECT_FALSE(libro.modificado);
  EXPECT_EQ(libro.precedentes.de(id("A1")).enVector(), std::vector<uint64_t>{id("B1")});
  poner("B1", "4");
  EXPECT_EQ(ver("A1"), "8");
}

TEST_F(MotorTest, ReferenciasCircularesMuestranCircular) {
  poner("A1", "=A1+1");
  EXPECT_EQ(ver("A1"), "#¡CIRCULAR!");
  poner("A2", "=SUMA(A1:A3)");
  EXPECT_EQ(ver("A2"), "#¡CIRCULAR!");

  poner("D1", "=E1");
  poner("E1", "=D1");
  poner("F1", "=SI.ERROR(D1;5)");
  EXPECT_EQ(ver("D1"), "#¡CIRCULAR!");
  EXPECT_EQ(ver("E1"), "#¡CIRCULAR!");
  // Never reached in dependency order, even though it would catch the error.
  EXPECT_EQ(ver("F1"), "#¡CIRCULAR!");
  poner("G1", "=F1*2");
  EXPECT_EQ(ver("G1"), "#¡CIRCULAR!");
  // Breaking the cycle frees every dependent.
  poner("E1", "4");
  EXPECT_EQ(ver("D1"), "4");
  EXPECT_EQ(ver("F1"), "4");
  EXPECT_EQ(ver("G1"), "8");

  // A self-reference is evaluated as an error value its dependents read.
  poner("H1", "=H1");
  poner("H2", "=SI.ERROR(H1;3)");
  EXPECT_EQ(ver("H1"), "#¡CIRCULAR!");
  EXPECT_EQ(ver("H2"), "3");
}

TEST_F(MotorTest, ElGrafoSeReflejaEnAmbosSentidos) {
  poner("A1", "=B1+B1+C2");
  poner("A2", "=SUMA(B1:B3)");
  const std::vector<uint64_t> esperado = {id("B1"), id("C2")};
  EXPECT_EQ(libro.precedentes.de(id("A1")).enVector(), esperado);
  EXPECT_EQ(libro.dependientes.de(id("B1")).ordenados(), (std::vector<uint64_t>{id("A1"), id("A2")}));
  EXPECT_EQ(libro.precedentes.de(id("A2")).enVector(), (std::vector<uint64_t>{id("B1"), id("B2"), id("B3")}));
  poner("A1", "7");
  EXPECT_EQ(libro.precedentes.count(id("A1")), 0u);
  EXPECT_EQ(libro.dependientes.count(id("C2")), 0u);
  poner("A3", "=Nada!A1");
  EXPECT_EQ(ver("A3"), "#¡REF!");
  EXPECT_EQ(libro.precedentes.count(id("A3")), 0u);
}

TEST_F(MotorTest, RangosGrandesSeRecalculanAlEditarDentro) {
  // 130 000 cells: beyond what a cell-by-cell graph keeps, recorded as a rectangle.
  libro.agregarHoja();
  poner("AA1", "=SUMA(A1:Z5000)");
  poner("AC1", "=SUMA(A1:J10000)");
  poner("A1", "=CONTARA('Hoja 1'!A1:ZZ65536)", 1);
  EXPECT_EQ(ver("AA1"), "0");
  EXPECT_EQ(ver("A1", 1), "2");
  poner("Z5000", "3");
  poner("C2", "4");
  EXPECT_EQ(ver("AA1"), "7");
  EXPECT_EQ(ver("AC1"), "4");
  EXPECT_EQ(ver("A1", 1), "4");
  poner("ZZ65536", "x");
  EXPECT_EQ(ver("A1", 1), "5");
  limpiar("C2");
  EXPECT_EQ(ver("AA1"), "3");
  EXPECT_EQ(ver("A1", 1), "4");
  EXPECT_EQ(libro.precedentes.count(id("AA1")), 0u);
  ASSERT_NE(motor.rangosDe(id("A1", 1)), nullptr);
  EXPECT_EQ(motor.formulasQueLeenRango(id("AD77")), (std::vector<uint64_t>{id("A1", 1)}));
  EXPECT_EQ(motor.formulasQueLeenRango(id("B2")), (std::vector<uint64_t>{id("AA1"), id("AC1"), id("A1", 1)}));
}

TEST_F(MotorTest, UnRangoDeHojaEnteraQueSeContieneEsCircular) {
  poner("B2", "=CONTARA(A1:ZZ65536)");
  EXPECT_EQ(ver("B2"), "#¡CIRCULAR!");
}

TEST_F(MotorTest, RecalcularTodoReconstruyeYEvaluaEnOrden) {
  // Cells set straight into the model, as a load leaves them: no values, no graph.
  auto& h = libro.hoja(0);
  for (int i = 0; i < 50; ++i) {
    nucleo::Celda& c = h.celdaMut(i, 0);
    c.tipo = TipoCelda::Formula;
    c.entrada = i == 0 ? "=1" : "=A" + std::to_string(i) + "+1";
  }
  nucleo::Celda& ciclo = h.celdaMut(0, 2);
  ciclo.tipo = TipoCelda::Formula;
  ciclo.entrada = "=C2";
  nucleo::Celda& ciclo2 = h.celdaMut(1, 2);
  ciclo2.tipo = TipoCelda::Formula;
  ciclo2.entrada = "=C1";
  nucleo::Celda& vacia = h.celdaMut(2, 2);
  vacia.tipo = TipoCelda::Formula;  // a damaged file: formula without text
  nucleo::Celda& atrapa = h.celdaMut(3, 2);
  atrapa.tipo = TipoCelda::Formula;
  atrapa.entrada = "=SI.ERROR(C1;0)";
  motor.recalcularTodo();
  EXPECT_EQ(ver("A50"), "50");
  EXPECT_EQ(ver("C1"), "#¡CIRCULAR!");
  EXPECT_EQ(ver("C4"), "#¡CIRCULAR!");
  EXPECT_EQ(ver("C3"), "#¡VALOR!");
  EXPECT_EQ(libro.dependientes.de(id("A49")).ordenados(), std::vector<uint64_t>{id("A50")});
}

TEST_F(MotorTest, UnaFormulaEnormeFallaSinDesbordarLaPila) {
  // A million "(" as typed, and as a load leaves it before the full recalculation.
  poner("A1", "=" + std::string(1000000, '('));
  EXPECT_EQ(ver("A1"), "#¡VALOR!");
  nucleo::Celda& c = libro.hoja(0).celdaMut(1, 0);
  c.tipo = TipoCelda::Formula;
  c.entrada = "=" + std::string(1000000, '(') + "1" + std::string(1000000, ')');
  motor.recalcularTodo();
  EXPECT_EQ(ver("A2"), "#¡VALOR!");
  EXPECT_TRUE(motor.extraerPrecedentes(0, c.entrada).empty());
}

TEST_F(MotorTest, RenombrarHojaReescribeYRecalcula) {
  libro.agregarHoja();  // "Hoja 2"
  poner("A1", "5", 1);
  poner("A1", "='Hoja 2'!A1*2+'Hoja 2'!A1:A2");
  poner("B1", "=SUMA('Hoja 2'!A1:A3)+\"'Hoja 2'!A1\"");
  poner("C2", "=SUMA('Hoja 2'!a1:b2)+c9+'Hoja 1'!c9");  // only references naming the sheet change
  motor.renombrarHoja(1, "Ventas");
  EXPECT_EQ(celda("A1")->entrada, "=Ventas!A1*2+Ventas!A1:A2");
  EXPECT_EQ(celda("B1")->entrada, "=SUMA(Ventas!A1:A3)+\"'Hoja 2'!A1\"");
  EXPECT_EQ(celda("C2")->entrada, "=SUMA(Ventas!A1:b2)+c9+'Hoja 1'!c9");
  poner("A2", "1", 1);
  EXPECT_EQ(ver("B1"), "#¡VALOR!");  // the text literal stays text
  motor.renombrarHoja(1, "Mi hoja");
  EXPECT_EQ(celda("A1")->entrada, "='Mi hoja'!A1*2+'Mi hoja'!A1:A2");
  // Refused (duplicate name): nothing changes.
  motor.renombrarHoja(1, "Hoja 1");
  EXPECT_EQ(celda("A1")->entrada, "='Mi hoja'!A1*2+'Mi hoja'!A1:A2");
  poner("C1", "=SUMA('Mi hoja'!A1:A2)");
  EXPECT_EQ(ver("C1"), "6");
}

TEST_F(MotorTest, UnaFormulaDeMuchosRangosLosSigueTodos) {
  // 200 ranges 50 columns wide: more than a formula files column by column; the rest still count.
  libro.agregarHoja();
  std::string f = "=CONTARA(";
  for (int i = 0; i < 200; ++i) {
    if (i) f += ";";
    f += "'Hoja 1'!B" + std::to_string(i * 300 + 1) + ":AY" + std::to_string(i * 300 + 250);
  }
  poner("A1", f + ")", 1);
  EXPECT_EQ(ver("A1", 1), "0");
  poner("C59900", "x");  // only in the last range
  poner("AY1", "y");     // only in the first
  EXPECT_EQ(ver("A1", 1), "2");
  EXPECT_EQ(motor.formulasQueLeenRango(id("C59900")), (std::vector<uint64_t>{id("A1", 1)}));
  poner("A1", "0", 1);
  EXPECT_TRUE(motor.formulasQueLeenRango(id("C59900")).empty());
  EXPECT_TRUE(motor.formulasQueLeenRango(id("AY1")).empty());
}

namespace {

// Running totals read a recalculation's column sums; each must be, bit for bit, what the same SUMA
// evaluated alone (a walk of the cells) gives: numbers that lose digits when added out of order,
// texts and gaps between them, a formula inside the column, ranges starting below its top.
TEST(MotorTotales, LosTotalesAcumuladosSonLosDeLaSumaCeldaPorCelda) {
  nucleo::Libro libro;
  Motor motor(&libro);
  const char* numeros[] = {"0,1", "0,2", "1e16", "texto", "-1e16", "0,3", "", "1,7976931348623157e308", "7"};
  for (int32_t i = 0; i < 600; ++i) {
    const std::string n = numeros[i % 9];
    if (!n.empty()) motor.establecerCelda(0, i + 2, 0, n);
    if (i % 9 == 8) motor.establecerCelda(0, i + 2, 2, n);
  }
  motor.establecerCelda(0, 300, 2, "=A1*2");  // column C holds a formula half way down
  std::vector<std::string> formulas;
  for (int32_t i = 0; i < 600; ++i) {
    const std::string fila = std::to_string(i + 3);
    formulas.push_back("=SUMA($A$1:A" + fila + ")");
    formulas.push_back("=SUMA($A$3:A" + fila + ";0,5)");
    formulas.push_back("=SUMA($A$5:A" + fila + ")");
    formulas.push_back("=SUMA($C$1:C" + fila + ")");
  }
  for (size_t i = 0; i < formulas.size(); ++i)
    motor.establecerCelda(0, int32_t(i % 600) + 2, 4 + int32_t(i / 600), formulas[i]);
  motor.recalcularTodo();
  for (size_t i = 0; i < formulas.size(); ++i) {
    const nucleo::Valor solo = motor.evaluarFormula(0, formulas[i]);
    EXPECT_EQ(libro.hoja(0).celda(int32_t(i % 600) + 2, 4 + int32_t(i / 600))->valor, solo) << formulas[i];
  }
}

// Running totals over a column of formulas: the sums reach each row as the recalculation gets
// there, and every total must still be what the same SUMA evaluated alone gives once all values
// are in, after a load (every formula at once) and after edits: numbers, errors (a total past one
// shows it, SI.ERROR catches it), texts and booleans among the formulas, a gap, a formula of the
// column that reads its own total (a cycle) and totals that start below the column's top.
TEST(MotorTotales, LosTotalesSobreFormulasSonLosDeLaSumaCeldaPorCelda) {
  nucleo::Libro libro;
  {
    Motor carga(&libro);
    for (int32_t i = 0; i < 700; ++i) {
      carga.establecerCelda(0, i, 0, std::to_string(i % 13) + ",25");
      std::string b = "=A" + std::to_string(i + 1) + "*2";
      if (i == 150) b = "=1/0";
      if (i == 151) b = "=\"texto\"";
      if (i == 152) b = "=A1>0";
      if (i == 500) b = "=SUMA($B$1:B501)";  // reads itself
      if (i != 200) carga.establecerCelda(0, i, 1, b);
      const std::string fila = std::to_string(i + 1);
      carga.establecerCelda(0, i, 2, "=SUMA($B$1:B" + fila + ")");
      carga.establecerCelda(0, i, 3, "=SI.ERROR(SUMA($B$1:B" + fila + ";1);-1)");
      carga.establecerCelda(0, i, 4, "=SUMA($B$160:B" + fila + ")");
    }
  }
  auto comprobar = [&libro](Motor& motor, const char* cuando) {
    for (int32_t i = 0; i < 700; ++i) {
      for (int32_t col = 2; col <= 4; ++col) {
        const nucleo::Celda* c = libro.hoja(0).celda(i, col);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->valor, motor.evaluarFormula(0, c->entrada)) << cuando << ": " << c->entrada;
      }
    }
  };
  // As a load leaves the workbook: no values, no graph.
  for (auto& [clave, celda] : libro.hoja(0).celdas) celda.valor = nucleo::Valor();
  libro.limpiarGrafo();
  Motor motor(&libro);
  motor.recalcularTodo();
  comprobar(motor, "load");
  EXPECT_EQ(libro.hoja(0).celda(149, 2)->valor.tipo, nucleo::TipoValor::Numero);
  EXPECT_EQ(libro.hoja(0).celda(150, 2)->valor, nucleo::Valor::deError(nucleo::ErrorCelda::DivCero));
  EXPECT_EQ(libro.hoja(0).celda(500, 1)->valor, nucleo::Valor::deError(nucleo::ErrorCelda::Circular));
  motor.establecerCelda(0, 0, 0, "3");
  motor.establecerCelda(0, 150, 1, "=A151");
  comprobar(motor, "after edits");
  motor.establecerCelda(0, 500, 1, "7");
  comprobar(motor, "cycle broken");
  motor.recalcularTodo();
  comprobar(motor, "again");
}

}  // namespace

namespace {

// Exact look-ups of numbers read a recalculation's hash of the key column; each must find what the
// same BUSCARV evaluated alone (a walk of the keys) finds: repeated keys, 0 and -0, texts and gaps
// among the keys, a key column holding a formula, values that are missing.
TEST(MotorBusquedas, LasBusquedasExactasSonLasDelRecorrido) {
  nucleo::Libro libro;
  Motor motor(&libro);
  for (int32_t i = 0; i < 800; ++i) {
    if (i % 11 == 5) continue;
    motor.establecerCelda(0, i, 0, i % 13 == 0 ? "clave" : std::to_string((i * 7) % 300));
    motor.establecerCelda(0, i, 1, "fila " + std::to_string(i));
    motor.establecerCelda(0, i, 3, std::to_string(i % 50));
  }
  motor.establecerCelda(0, 3, 0, "-0");
  motor.establecerCelda(0, 400, 3, "=A1");  // column D holds a formula half way down
  std::vector<std::string> formulas;
  for (int32_t i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i % 320);
    formulas.push_back("=BUSCARV(" + n + ";$A$1:$B$800;2;FALSO)");
    formulas.push_back("=BUSCARV(" + n + ";$A$100:$B$700;2;FALSO)");
    formulas.push_back("=BUSCARV(" + std::to_string(i % 60) + ";$D$1:$E$800;1;FALSO)");
    formulas.push_back("=BUSCARV(" + std::string(i % 2 ? "VERDADERO" : "0") + ";$A$1:$B$800;2;FALSO)");
  }
  for (size_t i = 0; i < formulas.size(); ++i)
    motor.establecerCelda(0, int32_t(i % 400), 6 + int32_t(i / 400), formulas[i]);
  motor.recalcularTodo();
  for (size_t i = 0; i < formulas.size(); ++i) {
    const nucleo::Valor solo = motor.evaluarFormula(0, formulas[i]);
    EXPECT_EQ(libro.hoja(0).celda(int32_t(i % 400), 6 + int32_t(i / 400))->valor, solo) << formulas[i];
  }
}

}  // namespace
