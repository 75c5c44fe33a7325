#include <gtest/gtest.h>

#include "nucleo/documento.h"
#include "soporte.h"

using renderizador::Renderizador;

namespace {

nucleo::NodoTabla tabla(int filas, int columnas, std::vector<float> anchos) {
  nucleo::NodoTabla t = nucleo::tablaNueva(filas, columnas, 300);
  t.anchos = std::move(anchos);
  return t;
}

}  // namespace

TEST(Tabla, AnchosDeColumna) {
  const struct {
    std::vector<float> anchos;
    int columnas;
    float zoom;
    int ancho;
    int esperado;
  } casos[] = {
      {{100, 100, 100}, 3, 1.0f, 455, 100},
      {{300, 300, 300}, 3, 1.0f, 455, 151},  // 151.67 each, borders scaled: 151, 152, 151
      {{300, 300}, 3, 1.0f, 455, 151},
      {{}, 64, 0.25f, 114, 2},  // at least 8 points: 2 pixels at 25 %
  };
  for (const auto& c : casos) {
    Renderizador r;
    r.setZoom(c.zoom);
    const auto lt = r.calcularLayoutTabla(tabla(2, c.columnas, c.anchos), c.ancho);
    ASSERT_EQ(lt.anchos.size(), size_t(c.columnas));
    int suma = 0;
    for (int w : lt.anchos) {
      EXPECT_GE(w, c.esperado) << c.columnas << " " << c.anchos.size();
      EXPECT_LE(w, c.esperado + 1) << c.columnas << " " << c.anchos.size();
      suma += w;
    }
    EXPECT_EQ(lt.xColumnas[1], c.esperado);
    EXPECT_EQ(lt.anchoTotal, suma);
  }
}

TEST(Tabla, AltosDeFilaYCeldasCombinadas) {
  Renderizador r;  // no fonts: a 15-point line is 18 pixels
  nucleo::NodoTabla t = tabla(3, 2, {});
  t.celdas[1][0].parrafo = parrafo("x", 15);
  t.celdas[1][0].parrafo.interlineado = 1.0f;
  auto lt = r.calcularLayoutTabla(t, 455);
  EXPECT_EQ(lt.altos[0], 22);
  EXPECT_EQ(lt.altos[1], 24);  // max(22, 18 + 2 · 3)
  EXPECT_EQ(lt.yFilas[2], 46);
  // A cell over rows 1 and 2 whose text needs 80 pixels: the last row it covers grows.
  t.celdas[1][0].parrafo.interlineado = 74.0f / 18.0f;  // one line of 74 pixels + 6 of padding
  t.celdas[1][0].filasAbarcadas = 2;
  t.celdas[2][0].cubierta = true;
  lt = r.calcularLayoutTabla(t, 455);
  // Rows of empty cells are 22.56 points (a 12-point line at 1.15 and the padding): the borders
  // fall at 22.56, 45.1 and 102.5 points.
  EXPECT_EQ(lt.altos[1], 23);
  EXPECT_EQ(lt.altos[2], 57);
  EXPECT_EQ(lt.altoTotal, 22 + 23 + 57);
}

TEST(Tabla, FilasSinCeldasEnElModelo) {
  Renderizador r;
  nucleo::NodoTabla t = tabla(3, 3, {});
  t.celdas.resize(1);
  t.celdas[0].resize(2);
  const auto lt = r.calcularLayoutTabla(t, 300);
  EXPECT_EQ(lt.altos.size(), 3u);
  EXPECT_TRUE(lt.celdas[0][2].lineas.empty());
  EXPECT_TRUE(lt.celdas[2][0].lineas.empty());
  r.redimensionar(400, 200);
  r.limpiarBuffer(0);
  r.dibujarTabla(t, 0, 0, 300, 0, 0);  // missing cells draw nothing and do not crash
  EXPECT_EQ(r.buffer[size_t(50) * 400 + 250], 0u);
}

TEST(Tabla, AlineacionVerticalDelTexto) {
  // The caret of a cell is drawn where its text starts.
  const struct {
    nucleo::AlineacionCeldaV alineacion;
    int inicio;
  } casos[] = {{nucleo::AlineacionCeldaV::Arriba, 3}, {nucleo::AlineacionCeldaV::Medio, 21},
               {nucleo::AlineacionCeldaV::Abajo, 39}};
  for (const auto& c : casos) {
    Renderizador r;
    nucleo::NodoTabla t = tabla(1, 1, {});
    t.altos = {60};
    t.celdas[0][0].parrafo = parrafo("", 15);
    t.celdas[0][0].parrafo.interlineado = 1.0f;
    t.celdas[0][0].alineacionV = c.alineacion;
    r.redimensionar(200, 100);
    r.limpiarBuffer(0);
    r.mostrarCursor = true;
    r.cursorFila = 0;
    r.cursorColumna = 0;
    r.dibujarTabla(t, 0, 0, 100, 0, 0);
    int primera = -1;
    for (int y = 0; y < 100 && primera < 0; ++y) {
      if (r.buffer[size_t(y) * 200 + 4] == 0xFF1A6BAFu) primera = y;
    }
    EXPECT_EQ(primera, c.inicio) << int(c.alineacion);
    int h = 0, f = 0, cc = 0;
    r.hitTestTabla(t, r.calcularLayoutTabla(t, 100), 10, c.inicio + 2, f, cc, h);
    EXPECT_EQ(f, 0);
  }
}

TEST(Tabla, UnRangoDeCeldasConExtremosEnFilasDistintas) {
  // The renderer's ends come ordered by offset: here the start lies in a later row.
  Renderizador r;
  nucleo::NodoTabla t = tabla(3, 3, {100, 100, 100});
  r.redimensionar(400, 200);
  r.limpiarBuffer(0);
  r.haySeleccion = true;
  r.selFilaIni = 1;
  r.selColumnaIni = 2;
  r.selFilaFin = 0;
  r.selColumnaFin = 0;
  r.mostrarCursor = true;
  r.cursorFila = 1;
  r.cursorColumna = 1;
  r.dibujarTabla(t, 0, 0, 300, 0, 0);
  int seleccionadas = 0;
  for (int f = 0; f < 3; ++f) {
    for (int c = 0; c < 3; ++c) {
      const bool sel = r.buffer[size_t(f * 22 + 15) * 400 + c * 100 + 50] == 0xFFB9D2EEu;
      EXPECT_EQ(sel, f <= 1) << f << "," << c;
      seleccionadas += sel;
    }
  }
  EXPECT_EQ(seleccionadas, 6);
  EXPECT_NE(r.buffer[size_t(22 + 5) * 400 + 104], 0xFF1A6BAFu);  // no caret inside the range
}

TEST(Tabla, BordesYAciertos) {
  Renderizador r;
  nucleo::NodoTabla t = tabla(2, 3, {100, 100, 100});
  t.celdas[0][0].columnasAbarcadas = 2;
  t.celdas[0][1].cubierta = true;
  r.redimensionar(400, 100);
  r.limpiarBuffer(0);
  r.dibujarTabla(t, 0, 0, 455, 0, 0);
  const auto lt = r.calcularLayoutTabla(t, 455);
  EXPECT_EQ(r.buffer[size_t(10) * 400 + lt.anchoTotal], 0xFF555555u);
  EXPECT_EQ(r.buffer[size_t(lt.altoTotal) * 400 + 10], 0xFF555555u);
  EXPECT_NE(r.buffer[size_t(10) * 400 + 100], 0xFF555555u);  // no line inside the merged cell
  int f = -1, c = -1, o = -1;
  r.hitTestTabla(t, lt, 150, 5, f, c, o);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(c, 0);
  r.hitTestTabla(t, lt, 1000, 30, f, c, o);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(c, 2);
}
