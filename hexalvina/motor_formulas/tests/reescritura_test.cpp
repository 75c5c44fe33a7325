#include <gtest/gtest.h>

#include "motor_formulas/evaluador.h"
#include "motor_formulas/motor.h"
#include "nucleo/libro.h"

using motor_formulas::Motor;

TEST(Reescritura, PegarDesplazaLasReferenciasRelativas) {
  const struct {
    const char* texto;
    int dFila, dCol;
    const char* resultado;
  } casos[] = {
      {"A1+$B$2+$C3+D$4", 1, 1, "B2+$B$2+$C4+E$4"},
      {"A1", -1, 0, "#¡REF!"},
      {"ZZ1", 0, 1, "#¡REF!"},
      {"a1 + sheet2!b2", 0, 0, "A1 + sheet2!B2"},
      {"SUMA(A1:B3)", 2, 1, "SUMA(B3:C5)"},
      {"SUMA(A1 : B3)", 0, 0, "SUMA(A1 : B3)"},
      {"\"A1\"&A1", 1, 0, "\"A1\"&A2"},
      // A range pushed partly off the sheet keeps the part still on it; wholly off, it is lost.
      {"SUMA(A5:A10)", -7, 0, "SUMA(A1:A3)"},
      {"SUMA(A1:A10)", 65530, 0, "SUMA(A65531:A65536)"},
      {"SUMA(A1:A10)", 65536, 0, "SUMA(#¡REF!)"},
      {"SUMA(YZ1:ZZ1)", 0, 20, "SUMA(ZT1:ZZ1)"},
      {"SUMA($A$1:A10)", 65530, 0, "SUMA($A$1:A65536)"},
      {"SUMA(B2:A1)", -1, 0, "SUMA(B1:A1)"},
      {"1+", 1, 1, "1+"},
      {"SUMA(A1:B2:C3)", 1, 0, "SUMA(A2:B3:C4)"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Motor::ajustarReferencias(c.texto, c.dFila, c.dCol), c.resultado) << c.texto;
}

TEST(Reescritura, InsertarYBorrarFilasYColumnas) {
  const struct {
    const char* texto;
    const char* hojaFormula;
    bool esFila;
    int pos, delta;
    const char* resultado;
  } casos[] = {
      {"A5+A4+$A$5", "Hoja1", true, 4, 2, "A7+A4+$A$7"},
      {"A5+A6+A7", "Hoja1", true, 4, -2, "#¡REF!+#¡REF!+A5"},
      {"SUMA(A1:A10)", "Hoja1", true, 4, -2, "SUMA(A1:A8)"},
      // Deleting across one end of a range shrinks it; a range deleted whole becomes "#¡REF!".
      {"SUMA(A5:A10)", "Hoja1", true, 4, -2, "SUMA(A5:A8)"},
      {"SUMA(A1:A5)", "Hoja1", true, 4, -2, "SUMA(A1:A4)"},
      {"SUMA(A10:A5)", "Hoja1", true, 4, -2, "SUMA(A8:A5)"},
      {"SUMA(A5:A6)", "Hoja1", true, 4, -2, "SUMA(#¡REF!)"},
      {"SUMA(A5:A6)+1", "Hoja1", true, 3, -4, "SUMA(#¡REF!)+1"},
      {"SUMA(B1:D1)", "Hoja1", false, 1, -1, "SUMA(B1:C1)"},
      {"SUMA(B1:D1)", "Hoja1", false, 0, -2, "SUMA(A1:B1)"},
      {"Z1+ZZ1", "Hoja1", false, 0, 1, "AA1+#¡REF!"},
      {"SUMA(A1:ZZ1)", "Hoja1", false, 0, 1, "SUMA(B1:ZZ1)"},
      {"SUMA(A65530:A65536)", "Hoja1", true, 0, 3, "SUMA(A65533:A65536)"},
      {"SUMA(A65536:A65536)", "Hoja1", true, 0, 3, "SUMA(#¡REF!)"},
      {"Hoja1!A5+A5", "Hoja2", true, 0, 1, "Hoja1!A6+A5"},
      {"SUMA(Hoja2!A1:B5)", "Hoja1", true, 0, 1, "SUMA(Hoja2!A1:B5)"},
      {"\"A5\"&a5", "Hoja1", true, 0, 1, "\"A5\"&A6"},
      {"SUMA(A1:Hoja2!A5)", "Hoja1", true, 0, -1, "SUMA(#¡REF!)"},
      // A corner after a range follows the sheet of the corner before it.
      {"SUMA(Hoja2!A1:Hoja2!B2:C3)+C3", "Hoja1", true, 0, 1, "SUMA(Hoja2!A1:Hoja2!B2:C3)+C4"},
      {"SUMA(A1 : B2\t:C3)", "Hoja1", true, 1, 1, "SUMA(A1 : B3\t:C4)"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Motor::ajustarPorEstructura(c.texto, "Hoja1", c.hojaFormula, c.esFila, c.pos, c.delta),
              c.resultado)
        << c.texto;
  }
  EXPECT_EQ(Motor::ajustarPorEstructura("SUMA(Hoja2!A1:B5)", "Hoja2", "Hoja1", true, 0, 1),
            "SUMA(Hoja2!A2:B6)");
}

TEST(Reescritura, TrasBorrarFilasLaSumaSigueValiendo) {
  nucleo::Libro libro;
  Motor motor(&libro);
  for (int i = 0; i < 10; ++i) motor.establecerCelda(0, i, 0, std::to_string(i + 1));
  motor.establecerCelda(0, 0, 1, "=SUMA(A5:A10)");
  motor.establecerCelda(0, 1, 1, "=A1");
  // The editor moves the cells up, then the engine rewrites the formulas.
  auto& h = libro.hoja(0);
  for (int i = 4; i < 10; ++i) {
    if (i + 2 < 10) h.celdaMut(i, 0) = *h.celda(i + 2, 0);
    else h.quitarCelda(i, 0);
  }
  motor.reescribirTrasEstructura("Hoja 1", true, 4, -2);
  EXPECT_EQ(h.celda(0, 1)->entrada, "=SUMA(A5:A8)");
  EXPECT_EQ(motor_formulas::Evaluador::aTexto(h.celda(0, 1)->valor), "34");
  EXPECT_TRUE(libro.modificado);

  // Deleting the first row: the reference to it is lost and shows the error.
  h.celdaMut(0, 0) = *h.celda(1, 0);
  motor.reescribirTrasEstructura("Hoja 1", true, 0, -1);
  EXPECT_EQ(h.celda(1, 1)->entrada, "=#¡REF!");
  EXPECT_EQ(motor_formulas::Evaluador::aTexto(h.celda(1, 1)->valor), "#¡REF!");
}

TEST(Reescritura, UnaFormulaLargaSeReescribeEnUnaPasada) {
  // 300 000 references: rewriting each in place would move the whole text every time.
  std::string texto, esperado;
  for (int i = 0; i < 300000; ++i) {
    texto += "A1+";
    esperado += "A2+";
  }
  texto += "1";
  esperado += "1";
  EXPECT_EQ(Motor::ajustarReferencias(texto, 1, 0), esperado);
  EXPECT_EQ(Motor::ajustarPorEstructura(texto, "Hoja1", "Hoja1", true, 0, 1), esperado);
}
