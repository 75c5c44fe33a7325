// Formulas of one shape share one tree: each must still read, evaluate and depend exactly as its
// own text says, wherever it sits on the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "motor_formulas/motor.h"
#include "motor_formulas/tokenizador.h"
#include "nucleo/libro.h"

using motor_formulas::Motor;

namespace {

void formula(nucleo::Libro& libro, int32_t hoja, int32_t fila, int32_t col, const std::string& entrada) {
  nucleo::Celda& c = libro.hoja(hoja).celdaMut(fila, col);
  c.tipo = nucleo::TipoCelda::Formula;
  c.entrada = entrada;
}

void numero(nucleo::Libro& libro, int32_t hoja, int32_t fila, int32_t col, double n) {
  nucleo::Celda& c = libro.hoja(hoja).celdaMut(fila, col);
  c.tipo = nucleo::TipoCelda::Numero;
  c.numero = n;
  c.entrada = std::to_string(n);
}

void esperarMismoValor(const nucleo::Valor& a, const nucleo::Valor& b, const std::string& donde) {
  EXPECT_EQ(int(a.tipo), int(b.tipo)) << donde;
  EXPECT_EQ(a.numero, b.numero) << donde;
  EXPECT_EQ(a.texto, b.texto) << donde;
  EXPECT_EQ(a.logico, b.logico) << donde;
  EXPECT_EQ(int(a.error), int(b.error)) << donde;
}

}  // namespace

// Random texts from pieces that tell references from look-alikes: the shape scan must find the
// very reference tokens the tokenizer cuts, or two different formulas could share a tree.
TEST(Formas, LaClaveHallaLasReferenciasDelTokenizador) {
  const char* piezas[] = {"A1",     "$A$1",   "a1",   "B$2",  "$C3",     "ZZ65536", "AAA1", "A0",
                          "A65537", "A01",    "Hoja2!", "'Mi hoja'!", "'", "!", "\"", "\"\"",
                          "\"A1\"", "#¡REF!", "#N/A", "#",   "1",       ",5",      ".",    "1.5",
                          "1,",     "E5",     ":",    "(",    ")",       ";",       "+",    " ",
                          "\t",     "SUMA",   "_x",   "\xC3\xB1", "\x01", "\x01\x02", "$", "?",
                          "<>",     "A1.5",   "x!",   "Hoja 2"};
  std::mt19937 azar(20240611);
  std::uniform_int_distribution<size_t> pieza(0, std::size(piezas) - 1), cuantas(1, 12);
  std::uniform_int_distribution<int32_t> fila(0, 65535), col(0, 701);
  std::vector<motor_formulas::Token> tokens;
  std::vector<motor_formulas::ReferenciaHallada> halladas;
  std::string clave;
  for (int caso = 0; caso < 20000; ++caso) {
    std::string texto;
    for (size_t n = cuantas(azar); n > 0; --n) texto += piezas[pieza(azar)];
    motor_formulas::claveDeForma(texto, fila(azar), col(azar), clave, &halladas);
    motor_formulas::tokenizar(texto, tokens);
    size_t k = 0;
    for (const motor_formulas::Token& t : tokens) {
      if (t.tipo != motor_formulas::Token::Referencia) continue;
      ASSERT_LT(k, halladas.size()) << texto;
      EXPECT_EQ(halladas[k].posicion, t.posicion) << texto;
      EXPECT_EQ(halladas[k].longitud, t.longitud) << texto;
      EXPECT_TRUE(halladas[k].ref == t.ref) << texto;
      ++k;
    }
    ASSERT_EQ(k, halladas.size()) << texto;
    // The rewriting pairs corners without the tokens: two references are one range exactly when
    // the tokenizer cuts a lone DosPuntos between them.
    std::vector<motor_formulas::ReferenciaHallada> sinClave;
    motor_formulas::hallarReferencias(texto, sinClave);
    ASSERT_EQ(sinClave.size(), halladas.size()) << texto;
    // The copy-free list the rewriting reads names the same references, its sheet a view.
    std::vector<motor_formulas::ReferenciaVista> vistas;
    motor_formulas::hallarReferencias(texto, vistas);
    ASSERT_EQ(vistas.size(), halladas.size()) << texto;
    for (size_t j = 0; j < vistas.size(); ++j) {
      const motor_formulas::RefCelda& r = halladas[j].ref;
      EXPECT_EQ(vistas[j].posicion, halladas[j].posicion) << texto;
      EXPECT_EQ(vistas[j].longitud, halladas[j].longitud) << texto;
      EXPECT_EQ(vistas[j].hoja, r.hoja) << texto;
      EXPECT_TRUE(vistas[j].fila == r.fila && vistas[j].col == r.col && vistas[j].filaAbs == r.filaAbs &&
                  vistas[j].colAbs == r.colAbs)
          << texto;
      if (j + 1 < vistas.size())
        EXPECT_EQ(motor_formulas::unidasPorDosPuntos(texto, vistas[j], vistas[j + 1]),
                  motor_formulas::unidasPorDosPuntos(texto, sinClave[j], sinClave[j + 1]))
            << texto;
    }
    for (size_t j = 0, r = 0; j + 1 < tokens.size(); ++j) {
      if (tokens[j].tipo != motor_formulas::Token::Referencia) continue;
      size_t siguiente = j + 1;
      while (siguiente < tokens.size() && tokens[siguiente].tipo != motor_formulas::Token::Referencia) ++siguiente;
      if (siguiente < tokens.size()) {
        const bool unidas = siguiente == j + 2 && tokens[j + 1].tipo == motor_formulas::Token::DosPuntos;
        EXPECT_EQ(motor_formulas::unidasPorDosPuntos(texto, sinClave[r], sinClave[r + 1]), unidas) << texto;
      }
      ++r;
    }
  }
}

TEST(Formas, DosTextosSonUnaFormaSoloSiLeenLoMismoDesdeSuCelda) {
  const struct {
    const char* a;
    int32_t filaA, colA;
    const char* b;
    int32_t filaB, colB;
    bool misma;
  } casos[] = {
      {"A1*2+B1", 0, 2, "A2*2+B2", 1, 2, true},
      {"A1*2+B1", 0, 2, "A2*2+B2", 0, 2, false},
      {"A1", 0, 1, "B1", 0, 2, true},
      {"a1", 0, 1, "A01", 0, 1, true},           // the same cell, written two ways
      {"$A1", 0, 1, "$A1", 0, 5, true},
      {"$A1", 0, 1, "$B1", 0, 2, false},
      {"A$1", 0, 0, "A$1", 9, 0, true},
      {"A$1", 0, 0, "A$2", 1, 0, false},
      {"$A$1", 0, 0, "$A$1", 7, 7, true},
      {"$A1", 0, 0, "A$1", 0, 0, false},
      {"\"A1\"", 0, 0, "\"A2\"", 1, 0, false},   // texts are not references
      {"AB C", 0, 0, "ABC", 0, 0, false},        // two names are not one
      {"A1 +1", 0, 1, "B1+1", 0, 2, false},
      {"Hoja2!A1", 0, 1, "Hoja2!B1", 0, 2, true},
      {"Hoja2!A1", 0, 1, "hoja2!B1", 0, 2, false},
      {"'Mi hoja'!A1:B2", 0, 0, "'Mi hoja'!A2:B3", 1, 0, true},
      {"A0", 0, 0, "A0", 5, 5, true},            // a name, whatever the cell
      {"A0", 0, 0, "A1", 1, 0, false},
      {"#¡REF!+A1", 0, 0, "#¡REF!+A2", 1, 0, true},
      {"1E5", 0, 0, "1E6", 1, 0, true},          // the number 1, then a reference
      {"\x01\x02", 0, 0, "A1", 0, 0, false},
  };
  std::string a, b;
  for (const auto& c : casos) {
    motor_formulas::claveDeForma(c.a, c.filaA, c.colA, a);
    motor_formulas::claveDeForma(c.b, c.filaB, c.colB, b);
    EXPECT_EQ(a == b, c.misma) << c.a << " / " << c.b;
  }
}

// A table of shapes filled over the corners and edges of the grid, on two sheets, as a fill
// writes them (references that would leave the grid become "#¡REF!"). Each formula is checked
// against its own text parsed and evaluated alone by a fresh engine, and against the same
// workbook where blanks make every formula a shape of its own (a cycle shows only there).
TEST(Formas, CadaFormulaDeUnaFormaDaLoQueSuTextoSolo) {
  const struct {
    const char* texto;
    bool conCiclos;
  } formas[] = {
      {"A1*2+B2", false},
      {"$A$1+B2", false},
      {"A$1+$A2", false},
      {"SUMA(A1:B2)", false},
      {"Datos!A1+'Datos'!C3*2", false},
      {"Datos!E5-Datos!A1", false},
      {"SUMA(Datos!A1:E5)", false},
      {"CONTAR(Datos!$A$1:C3)", false},
      {"CONTARA(Datos!A1:ZZ65536)", false},
      {"\"B2\"&B2", false},
      {"A1:B2", false},
      {"SI(B2>3;A1;\"no\")", false},
      {"C3", false},
      {"Nada!B2", false},
      {"B2 + #¡REF! ", false},
      {"SUMA($A1:B$2)*-1", false},
      {"B2+D4", true},
      {"SI.ERROR(D4;B2)+1", true},
  };
  const int32_t filas[] = {0, 1, 2, 3, 65533, 65534, 65535};
  const int32_t cols[] = {0, 1, 2, 3, 699, 700, 701};
  const int32_t hojasConFormulas[] = {0, 2};
  auto esPosicion = [&](int32_t f, int32_t c) {
    return std::count(std::begin(filas), std::end(filas), f) && std::count(std::begin(cols), std::end(cols), c);
  };
  // Numbers around every corner of the three sheets, different on each; formulas in between.
  auto libroDe = [&](nucleo::Libro& libro, const char* forma, bool separadas) {
    libro.agregarHoja();
    libro.agregarHoja();
    ASSERT_TRUE(libro.renombrarHoja(1, "Datos"));
    for (int32_t h = 0; h < 3; ++h)
      for (int32_t f : {0, 1, 2, 3, 4, 5, 65530, 65531, 65532, 65533, 65534, 65535})
        for (int32_t c : {0, 1, 2, 3, 4, 5, 696, 697, 698, 699, 700, 701})
          if (h == 1 || !esPosicion(f, c)) numero(libro, h, f, c, 1 + f % 97 * 3 + c % 89 * 0.5 + h * 1000);
    libro.hoja(1).celdaMut(2, 2).tipo = nucleo::TipoCelda::Texto;
    libro.hoja(1).celdaMut(2, 2).entrada = "hola";
    // Written at C3, filled everywhere else.
    size_t blancos = 0;
    for (int32_t h : hojasConFormulas)
      for (int32_t f : filas)
        for (int32_t c : cols)
          formula(libro, h, f, c,
                  "=" + std::string(separadas ? blancos++ : 0, ' ') + Motor::ajustarReferencias(forma, f - 2, c - 2));
  };
  size_t conRef = 0;
  for (const auto& forma : formas) {
    nucleo::Libro libro, separado;
    libroDe(libro, forma.texto, false);
    libroDe(separado, forma.texto, true);
    Motor motor(&libro), motorSeparado(&separado);
    motor.recalcularTodo();
    motorSeparado.recalcularTodo();
    EXPECT_LE(motor.formasEnUso(), std::size(filas) * std::size(cols)) << forma.texto;
    EXPECT_EQ(motorSeparado.formasEnUso(), std::size(hojasConFormulas) * std::size(filas) * std::size(cols));
    Motor solo(&libro);
    for (int32_t h : hojasConFormulas)
      for (int32_t f : filas)
        for (int32_t c : cols) {
          const nucleo::Celda* celda = libro.hoja(h).celda(f, c);
          const std::string donde = std::string(forma.texto) + " en " + std::to_string(h) + "!" +
                                    nucleo::nombreRef(f, c) + ": " + celda->entrada;
          conRef += celda->entrada.find("#¡REF!") != std::string::npos;
          esperarMismoValor(celda->valor, separado.hoja(h).celda(f, c)->valor, donde);
          if (!forma.conCiclos) esperarMismoValor(celda->valor, solo.evaluarFormula(h, celda->entrada), donde);
          const uint64_t id = nucleo::claveCelda(h, f, c);
          EXPECT_EQ(libro.precedentes.de(id).enVector(), solo.extraerPrecedentes(h, celda->entrada))
              << donde;
          const auto* rangos = motor.rangosDe(id);
          EXPECT_EQ(rangos ? *rangos : std::vector<Motor::Rectangulo>{}, solo.extraerRangos(h, celda->entrada))
              << donde;
        }
  }
  EXPECT_GT(conRef, 0u);  // the edges were reached
}

TEST(Formas, EditarUnaCeldaDeUnaFormaCompartidaSoloLaCambiaAElla) {
  nucleo::Libro libro;
  Motor motor(&libro);
  for (int32_t f = 0; f < 200; ++f) {
    motor.establecerCelda(0, f, 0, std::to_string(f));
    motor.establecerCelda(0, f, 1, "=A" + std::to_string(f + 1) + "*2");
  }
  EXPECT_EQ(motor.formasEnUso(), 1u);
  motor.establecerCelda(0, 99, 1, "=A100*3");  // as long as the entry it replaces
  EXPECT_EQ(motor.formasEnUso(), 2u);
  EXPECT_EQ(libro.hoja(0).celda(99, 1)->valor.numero, 297);
  EXPECT_EQ(libro.hoja(0).celda(98, 1)->valor.numero, 196);
  EXPECT_EQ(libro.hoja(0).celda(100, 1)->valor.numero, 200);
  motor.establecerCelda(0, 99, 0, "10");
  EXPECT_EQ(libro.hoja(0).celda(99, 1)->valor.numero, 30);
  motor.establecerCelda(0, 100, 0, "10");
  EXPECT_EQ(libro.hoja(0).celda(100, 1)->valor.numero, 20);
  EXPECT_EQ(libro.precedentes.de(nucleo::claveCelda(0, 99, 1)).enVector(),
            std::vector<uint64_t>{nucleo::claveCelda(0, 99, 0)});
  motor.establecerCelda(0, 99, 1, "=A100*2");
  EXPECT_EQ(motor.formasEnUso(), 1u);
  EXPECT_EQ(libro.hoja(0).celda(99, 1)->valor.numero, 20);
  // Changed behind the engine's back, as undo does, then recalculated in full.
  libro.hoja(0).celdaMut(5, 1).entrada = "=A6*4";
  motor.recalcularTodo();
  EXPECT_EQ(libro.hoja(0).celda(5, 1)->valor.numero, 20);
  EXPECT_EQ(libro.hoja(0).celda(6, 1)->valor.numero, 12);
}

TEST(Formas, UnaFormaQueNadieUsaSeLiberaYSeVuelveAFormar) {
  nucleo::Libro libro;
  Motor motor(&libro);
  motor.establecerCelda(0, 0, 0, "5");
  for (int32_t f = 1; f <= 3; ++f) motor.establecerCelda(0, f, 0, "=A" + std::to_string(f) + "+1");
  EXPECT_EQ(motor.formasEnUso(), 1u);
  for (int32_t f = 1; f <= 3; ++f) motor.limpiarCelda(0, f, 0);
  EXPECT_EQ(motor.formasEnUso(), 0u);
  motor.establecerCelda(0, 1, 0, "=A1+1");
  motor.establecerCelda(0, 2, 0, "=A2+1");
  EXPECT_EQ(motor.formasEnUso(), 1u);
  EXPECT_EQ(libro.hoja(0).celda(2, 0)->valor.numero, 7);
  // Hours of typing into one cell keep only the shapes still in the sheet.
  for (int i = 0; i < 1000; ++i) motor.establecerCelda(0, 5, 5, "=" + std::to_string(i) + "+A1");
  EXPECT_EQ(motor.formasEnUso(), 2u);
  EXPECT_EQ(libro.hoja(0).celda(5, 5)->valor.numero, 1004);
  // A formula turned into a number behind the engine's back gives its shape up at the next full
  // recalculation.
  libro.hoja(0).celdaMut(5, 5).tipo = nucleo::TipoCelda::Numero;
  motor.recalcularTodo();
  EXPECT_EQ(motor.formasEnUso(), 1u);
}
