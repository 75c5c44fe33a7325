/*
 * Checks that repararCombinaciones turns inconsistent table spans and shapes into consistent ones,
 * and that Pixeles behaves as a value while copies share memory. Span cases are written as small
 * grids of Celda, built into a real table, repaired and compared cell by cell with the expected
 * grid.
 */
#include <gtest/gtest.h>

#include "nucleo/modelo.h"
#include "nucleo/normalizacion.h"

namespace {

// One cell of a test table: its spans and whether it is covered.
struct Celda {
  int filas, columnas;
  bool cubierta;
};

// Starts from a new table and overwrites only spans and cover marks; the grid must not exceed
// filas × columnas, as the indexes are unchecked.
nucleo::NodoTabla tabla(int filas, int columnas, std::vector<std::vector<Celda>> celdas) {
  nucleo::NodoTabla t = nucleo::tablaNueva(filas, columnas, 100);
  for (size_t f = 0; f < celdas.size(); ++f)
    for (size_t c = 0; c < celdas[f].size(); ++c) {
      t.celdas[f][c].filasAbarcadas = celdas[f][c].filas;
      t.celdas[f][c].columnasAbarcadas = celdas[f][c].columnas;
      t.celdas[f][c].cubierta = celdas[f][c].cubierta;
    }
  return t;
}

}  // namespace

TEST(RepararCombinaciones, CadaCeldaQuedaBajoUnaSolaAncla) {
  const Celda a{1, 1, false}, c{1, 1, true};
  struct Caso {
    const char* nombre;
    nucleo::NodoTabla entrada;
    std::vector<std::vector<Celda>> salida;
  };
  // Where two spans collide, the anchor that comes first, row by row, wins. In the last case the
  // cell at 0,1 takes column 1 in all three rows, so the 2 × 2 span at 1,0 is cut to 2 × 1 and
  // covers only 2,0.
  const Caso casos[] = {
      {"tramos que se pisan", tabla(2, 3, {{{2, 2, false}, {2, 2, false}, a}, {a, a, a}}),
       {{{2, 2, false}, c, a}, {c, c, a}}},
      {"cubierta sin ancla", tabla(2, 2, {{a, c}, {c, a}}), {{a, a}, {a, a}}},
      {"tramo fuera de la tabla", tabla(2, 2, {{{5, 7, false}, a}, {a, a}}), {{{2, 2, false}, c}, {c, c}}},
      {"tramo cortado por otro de arriba", tabla(3, 2, {{a, {3, 1, false}}, {{2, 2, false}, a}, {a, a}}),
       {{a, {3, 1, false}}, {{2, 1, false}, c}, {c, c}}},
  };
  for (const Caso& k : casos) {
    nucleo::NodoTabla t = k.entrada;
    nucleo::repararCombinaciones(t);
    for (size_t f = 0; f < k.salida.size(); ++f)
      for (size_t col = 0; col < k.salida[f].size(); ++col) {
        const auto& celda = t.celdas[f][col];
        EXPECT_EQ(celda.cubierta, k.salida[f][col].cubierta) << k.nombre << " " << f << "," << col;
        // A covered cell's own spans are not compared, as only an anchor's matter.
        if (!celda.cubierta) {
          EXPECT_EQ(celda.filasAbarcadas, k.salida[f][col].filas) << k.nombre << " " << f << "," << col;
          EXPECT_EQ(celda.columnasAbarcadas, k.salida[f][col].columnas) << k.nombre << " " << f << "," << col;
        }
      }
  }
}

TEST(RepararCombinaciones, AjustaLaFormaDeLaTabla) {
  nucleo::NodoTabla t;
  t.filas = 3;
  t.columnas = 2;
  t.celdas.resize(1);
  nucleo::repararCombinaciones(t);
  ASSERT_EQ(t.celdas.size(), 3u);
  for (const auto& fila : t.celdas) EXPECT_EQ(fila.size(), 2u);
  EXPECT_EQ(t.altos, std::vector<float>(3, 0.0f));
}

TEST(Pixeles, SonUnValorAunqueLasCopiasCompartanElBuffer) {
  nucleo::Pixeles a(std::vector<uint8_t>{1, 2, 3, 4});
  nucleo::Pixeles b = a;
  EXPECT_TRUE(b.comparteCon(a));
  EXPECT_EQ(a, b);
  // Writing detaches b from the shared buffer, so a keeps its 1.
  b.editar()[0] = 9;
  EXPECT_FALSE(b.comparteCon(a));
  EXPECT_EQ(a[0], 1);
  EXPECT_NE(a, b);
  nucleo::Pixeles vacio;
  EXPECT_TRUE(vacio.empty());
  EXPECT_EQ(vacio.data(), nullptr);
  EXPECT_EQ(vacio.begin(), vacio.end());
  vacio.resize(8, 7);
  EXPECT_EQ(vacio.size(), 8u);
  EXPECT_EQ(vacio.vector(), std::vector<uint8_t>(8, 7));
}
