/*
 * Asks a renderer what lies under a view pixel, or where an element, the caret or the scroll ends
 * up, and compares the answers with positions worked out by hand. The documents are built in
 * memory with helpers. The view is sized to 800 × 600 before the queries, because the page is
 * centred in its width and the expected x values depend on it. Answers come back through reference
 * arguments; where a query returns a bool, it tells whether something was found.
 */
#include <gtest/gtest.h>

#include "nucleo/documento.h"
#include "soporte.h"

using renderizador::Renderizador;

namespace {

// A view 800 pixels wide: A4 pages start at x = 102, their content at 172; the first page's
// top is at 24 − scroll and its content at 80.
constexpr int kXContenido = (800 - 595) / 2 + 70;
constexpr int kYContenido = 24 + 56;
constexpr int kPaso = 841 + 20;

struct Posicion {
  // No test expects -9, so a field the query leaves unwritten fails its comparison instead of
  // passing as a plausible 0.
  int seccion = -9, bloque = -9, offset = -9, fila = -9, columna = -9, zona = -9;
};

Posicion en(Renderizador& r, const nucleo::Documento& d, int x, int y, bool* hallada = nullptr) {
  Posicion p;
  const bool ok = r.posicionDesdePixel(d, x, y, p.seccion, p.bloque, p.offset, p.fila, p.columna, p.zona);
  if (hallada) *hallada = ok;
  return p;
}

}  // namespace

TEST(Consultas, PixelesEntrePaginasArribaYDebajo) {
  Renderizador r;
  r.redimensionar(800, 600);
  // The content height, 841 − 2 · 56 = 729, holds 40 lines of 18 pixels (720); a 41st would need
  // 738.
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(50, 15));  // 40 lines on page 1, 10 on page 2
  // y = 875 falls in the gap between the first page's end at 865 and the second's top at 885. The
  // answer is the start of page 2, not the end of page 1.
  const Posicion hueco = en(r, d, 300, 24 + 841 + 10);
  EXPECT_EQ(hueco.bloque, 40);
  EXPECT_EQ(hueco.offset, 0);
  const Posicion arriba = en(r, d, 300, 5);
  EXPECT_EQ(arriba.bloque, 0);
  const Posicion abajo = en(r, d, 300, 24 + 2 * kPaso + 100);
  EXPECT_EQ(abajo.bloque, 49);
  EXPECT_EQ(abajo.offset, 5);
  // A pixel in the left margin beside a line answers that line; the bottom margin the page's last.
  EXPECT_EQ(en(r, d, 5, kYContenido + 18 * 3 + 2).bloque, 3);
  EXPECT_EQ(en(r, d, 300, 24 + 841 - 10).bloque, 39);
  // A table last: below the last page it answers offset 0 in row and column 0.
  d.secciones[0].nodos.emplace_back(nucleo::tablaNueva(2, 2, 300));
  // The queries above already used this document, and the table went straight into the node list,
  // so the change is announced before the next query.
  d.marcarModificado();
  const Posicion tabla = en(r, d, 300, 24 + 2 * kPaso + 100);
  EXPECT_EQ(tabla.bloque, 50);
  EXPECT_EQ(tabla.fila, 0);
  EXPECT_EQ(tabla.columna, 0);
  nucleo::Documento vacio = documentoCon({});
  bool hallada = true;
  en(r, vacio, 300, 300, &hallada);
  EXPECT_FALSE(hallada);
}

TEST(Consultas, EncabezadoYPie) {
  Renderizador r;
  r.redimensionar(800, 600);
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(50, 15));
  d.secciones[0].conEncabezadoPie = true;
  const Posicion cabeza = en(r, d, 300, 24 + kPaso + 10);
  EXPECT_EQ(cabeza.zona, 1);
  EXPECT_EQ(cabeza.bloque, 0);
  // y = 855 is the pixel that answered block 39 in the test above; with header and footer turned
  // on it belongs to zone 2.
  EXPECT_EQ(en(r, d, 300, 24 + 841 - 10).zona, 2);
}

TEST(Consultas, BordesDeColumnaYTablaBajoElPixel) {
  for (float zoom : {1.0f, 0.5f}) {
    Renderizador r;
    r.setZoom(zoom);
    r.redimensionar(800, 600);
    nucleo::NodoTabla t = nucleo::tablaNueva(2, 3, 300);
    nucleo::Documento d = documentoCon({t});
    const auto g = r.calcularLayoutDocumento(d).tablas.at({0, 0});
    // Each term is truncated by itself: at zoom 0.5 the page is 297 wide, so X = 251 + 35 = 286;
    // at zoom 1, X = 102 + 70 = 172.
    const int X = (800 - int(595.28f * zoom)) / 2 + int(70.87f * zoom);
    const int Y = 24 + int(56.69f * zoom);
    const int tolerancia = zoom == 1.0f ? 4 : 3;
    int s = -1, b = -1, tipo = -1, indice = -1;
    const int borde = X + g.xColumnas[1];
    EXPECT_TRUE(r.bordeTablaEnPixel(d, borde + tolerancia, Y + 5, s, b, tipo, indice));
    EXPECT_EQ(tipo, 1);
    EXPECT_EQ(indice, 0);
    EXPECT_TRUE(r.bordeTablaEnPixel(d, borde - tolerancia, Y + 5, s, b, tipo, indice));
    EXPECT_FALSE(r.bordeTablaEnPixel(d, borde + tolerancia + 1, Y + 5, s, b, tipo, indice));
    EXPECT_FALSE(r.bordeTablaEnPixel(d, X, Y + 5, s, b, tipo, indice));                   // outer edge
    EXPECT_TRUE(r.bordeTablaEnPixel(d, X + 20, Y + g.yFilas[1] + 1, s, b, tipo, indice));  // row border
    EXPECT_EQ(tipo, 2);
    int xt = 0, yt = 0;
    std::vector<int> anchos, altos;
    // The margin of 20 reaches left of and above the table, corner included, but not right or
    // below: the last two checks miss by one pixel.
    EXPECT_TRUE(r.tablaBajoPixel(d, X - 20, Y - 20, 20, s, b, xt, yt, anchos, altos));
    EXPECT_EQ(xt, X);
    EXPECT_EQ(anchos, g.anchos);
    EXPECT_FALSE(r.tablaBajoPixel(d, X + g.anchoTotal + 1, Y, 20, s, b, xt, yt, anchos, altos));
    EXPECT_FALSE(r.tablaBajoPixel(d, X, Y + g.altoTotal + 1, 20, s, b, xt, yt, anchos, altos));
  }
}

TEST(Consultas, BordesDeImagenesYFlotantes) {
  Renderizador r;
  r.redimensionar(800, 600);
  nucleo::Documento d = documentoCon({imagen(100, 50), imagen(60, 60, nucleo::ModoAjuste::Derecha), parrafo("x")});
  int s = -1, b = -1, forma = -1;
  // The far corner still counts as the image: 100 pixels from its left edge hits, 101 misses.
  EXPECT_TRUE(r.elementoEnPixel(d, kXContenido + 100, kYContenido + 50, s, b, forma));
  EXPECT_EQ(b, 0);
  EXPECT_EQ(forma, 0);
  EXPECT_FALSE(r.elementoEnPixel(d, kXContenido + 101, kYContenido + 10, s, b, forma));
  // The float stands at the right edge of the 453.5-point content box, beside the paragraph at y 56.
  const int fx = kXContenido + 393, fy = kYContenido + 56;
  EXPECT_TRUE(r.elementoEnPixel(d, fx, fy, s, b, forma));
  EXPECT_EQ(b, 1);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(r.rectElementoEnPantalla(d, 0, 1, x, y, w, h));
  EXPECT_EQ(x, fx);
  EXPECT_EQ(y, fy);
  EXPECT_EQ(w, 60);
  EXPECT_FALSE(r.rectElementoEnPantalla(d, 0, 2, x, y, w, h));
  EXPECT_FALSE(r.rectElementoEnPantalla(d, 3, 0, x, y, w, h));
}

TEST(Consultas, CuadrosDeTexto) {
  Renderizador r;
  r.redimensionar(800, 600);
  nucleo::NodoImagen img = imagen(100, 100);
  img.cuadro.activo = true;
  img.cuadro.x = 10;
  img.cuadro.y = 10;
  img.cuadro.ancho = 2;
  img.cuadro.alto = 2;
  nucleo::Documento d = documentoCon({img});
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(r.rectCuadroEnPantalla(d, 0, 0, x, y, w, h));
  // A 2 × 2 box is reported as 8 × 8, while its origin stays 10 pixels into the image.
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(x, kXContenido + 10);
  int s = -1, b = -1, o = -1;
  bool marco = false;
  EXPECT_TRUE(r.cuadroEnPixel(d, x + 8, y + 8, s, b, o, marco));
  EXPECT_TRUE(marco);
  EXPECT_FALSE(r.cuadroEnPixel(d, x + 9, y, s, b, o, marco));
  EXPECT_FALSE(r.rectCuadroEnPantalla(d, 0, 5, x, y, w, h));
}

TEST(Consultas, PaginasYCursorVisible) {
  Renderizador r;
  r.redimensionar(800, 600);
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(100, 15));
  int total = 0, actual = 0;
  r.cursorBloque = 99;
  r.cursorOffset = 5;
  r.infoPaginas(d, total, actual);
  EXPECT_EQ(total, 3);
  EXPECT_EQ(actual, 3);
  nucleo::Documento vacio;
  vacio.secciones.clear();
  r.infoPaginas(vacio, total, actual);
  EXPECT_EQ(total, 1);
  EXPECT_EQ(actual, 1);

  r.mostrarCursor = true;
  r.cursorBloque = 10;
  r.cursorOffset = 0;
  const int topLinea = kYContenido + 10 * 18;
  r.scrollY = topLinea - 5;  // the caret's line 5 pixels below the view's top edge
  r.asegurarCursorVisible(d);
  // The line's top is at 260, so the scroll goes back from 255 to 248 to leave 12 pixels above it.
  EXPECT_EQ(r.scrollY, topLinea - 12);
  r.scrollY = 0;
  r.cursorBloque = 45;
  r.asegurarCursorVisible(d);
  const int top45 = 24 + kPaso + 56 + 5 * 18;
  // 1031 + 18 + 12 − 600 = 461: the scroll moves just far enough to leave the same 12 pixels below
  // the line.
  EXPECT_EQ(r.scrollY, top45 + 18 + 12 - 600);
}
