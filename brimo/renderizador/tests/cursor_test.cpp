/*
 * Checks the caret's arithmetic: from a text offset to an x and back within one laid-out line,
 * then the limits of a visual line, moves up and down across blocks, and the part of a selection
 * that falls in each block. Expected positions come from measuring text with the same renderer, so
 * they hold for whatever widths the font gives. The tests that measure load the font first.
 * Offsets count bytes of UTF-8 text, not characters.
 */
#include <gtest/gtest.h>

#include <climits>

#include "nucleo/documento.h"
#include "renderizador/renderizador_interno.h"
#include "soporte.h"

using renderizador::LineaL;
using renderizador::Renderizador;
using renderizador::TokenL;

namespace {

int medirCon(Renderizador& r, const std::string& t, const nucleo::Formato& f) { return r.medirTexto(t, f); }

// The walk over code points exactly as first written: one measurement per prefix.
int offsetIngenuo(Renderizador& r, const LineaL& linea, int x) {
  float s = float(linea.x);
  for (const TokenL& tk : linea.tokens) {
    const float w = float(tk.ancho);
    // Stops at the first token whose right edge lies past x. An x at or before that token's left
    // edge, such as a negative one, answers the token's own offset.
    if (s + w > float(x)) {
      if (s >= float(x)) return tk.offset;
      int p = 0;
      size_t q = 0;
      for (size_t k = 0; k < tk.texto.size();) {
        // Advances by whole code points, so an offset never falls between the two bytes of an ñ.
        k += renderizador::interno::largoCodigo(tk.texto, k);
        const int m = r.medirTexto(tk.texto.substr(0, k), *tk.formato);
        // The caret goes to the nearer side of the code point. With prefixes of 10 and 18 pixels
        // the middle is 14: 13 pixels into the token answers the offset before it, 14 the one
        // after.
        if (float(p + m) / 2.0f > float(x) - s) return tk.offset + int(q);
        p = m;
        q = k;
      }
      return tk.offset + int(tk.texto.size());
    }
    s += w;
  }
  // Past the last token the answer is that token's end. The line must hold at least one token,
  // since back() on an empty vector is undefined.
  return linea.tokens.back().offset + int(linea.tokens.back().texto.size());
}

}  // namespace

TEST(Cursor, XDeUnOffsetEnLaLinea) {
  Renderizador r;
  iniciarConSerif(r);
  const nucleo::Parrafo p = parrafo("hola mundo  cruel", 12);
  const auto l = r.calcularLayout(p, r.medirTexto("hola mundo  ", formato(12)) + 3);
  ASSERT_EQ(l.lineas.size(), 2u);
  const LineaL& linea = l.lineas[0];
  const auto medir = [&](const std::string& t, const nucleo::Formato& f) { return medirCon(r, t, f); };
  using renderizador::interno::xDeOffsetEnLinea;
  EXPECT_EQ(xDeOffsetEnLinea(linea, 0, medir), linea.x);
  EXPECT_EQ(xDeOffsetEnLinea(linea, 2, medir), r.medirTexto("ho", formato(12)));
  // Inside the trailing spaces: after the placed tokens and the spaces before the offset.
  EXPECT_EQ(xDeOffsetEnLinea(linea, 11, medir), r.medirTexto("hola mundo ", formato(12)));
  EXPECT_EQ(xDeOffsetEnLinea(linea, 12, medir), r.medirTexto("hola mundo  ", formato(12)));
}

TEST(Cursor, OffsetBajoUnaX) {
  Renderizador r;
  iniciarConSerif(r);
  const nucleo::Parrafo p = parrafo("Una prueba");  // layouts point into their paragraph
  const auto l = r.calcularLayout(p, 400);
  const LineaL& linea = l.lineas[0];
  const int u = r.medirTexto("U", formato(12)), un = r.medirTexto("Un", formato(12));
  const int espacio = r.medirTexto(" ", formato(12)), una = r.medirTexto("Una", formato(12));
  // Each x lies just to one side of a glyph's middle. For a 5-pixel space the two cases are 2 and
  // 4 pixels into it, around 2.5, and answer offsets 3 and 4.
  const struct {
    int x, offset;
  } casos[] = {
      {-5, 0},  {u / 2 - 1, 0}, {(u + un) / 2 + 1, 2}, {una + espacio / 2 - 1 + (espacio % 2), 3},
      {una + (espacio + 1) / 2 + 1, 4}, {1000, 10},
  };
  for (const auto& c : casos) EXPECT_EQ(r.offsetEnLinea(linea, c.x), c.offset) << c.x;
}

TEST(Cursor, ALaDerechaDeUnaLineaPartidaDaElFinDeSuUltimaPalabra) {
  Renderizador r;
  iniciarConSerif(r);
  const nucleo::Parrafo p = parrafo("hola   mundo");
  const auto l = r.calcularLayout(p, 60);
  ASSERT_EQ(l.lineas.size(), 2u);
  // Offset 7, after the three spaces, is where "mundo" starts on the next line; a click here must
  // stay on the first one.
  EXPECT_EQ(r.offsetEnLinea(l.lineas[0], 59), 4);
}

TEST(Cursor, UnClicEnUnaPalabraEnormeDaLoMismoQueMedirCadaPrefijo) {
  Renderizador r;
  iniciarConSerif(r);
  // Kerning pairs, accents and a ligature candidate, where cut and whole shaping may differ.
  std::string palabra;
  // The literal is split after \xB1 because a hex escape takes in all the hex digits that follow,
  // and the f of "fiLTy" is one.
  for (int i = 0; i < 25; ++i) palabra += "AVWaTo\xC3\xB1" "fiLTy";
  nucleo::Parrafo p = parrafo(palabra, 20);
  const auto l = r.calcularLayout(p, 100);
  const LineaL& linea = l.lineas[0];
  for (int x = -3; x < linea.ancho + 5; x += 7) EXPECT_EQ(r.offsetEnLinea(linea, x), offsetIngenuo(r, linea, x)) << x;
}

TEST(Cursor, LimitesDeLaLineaVisual) {
  Renderizador r;
  iniciarConSerif(r);
  nucleo::Documento doc;
  doc.secciones[0].nodos = {parrafo(
      "Esta es una linea bastante larga que se parte en varias lineas dentro de la pagina por su ancho total "
      "y sigue un rato")};
  doc.secciones[0].nodos.emplace_back(nucleo::NodoTabla{});
  const int longitud = int(std::get<nucleo::Parrafo>(doc.secciones[0].nodos[0]).fragmentos[0].texto.size());
  int desde = -1, hasta = -1;
  ASSERT_TRUE(r.limitesLineaVisual(doc, 0, 0, 0, desde, hasta));
  EXPECT_EQ(desde, 0);
  EXPECT_LT(hasta, longitud);
  const int finPrimera = hasta;
  // The limit stops before the spaces at the break, which is why the last line starts strictly
  // after it below.
  EXPECT_NE(std::get<nucleo::Parrafo>(doc.secciones[0].nodos[0]).fragmentos[0].texto[size_t(finPrimera) - 1], ' ');
  ASSERT_TRUE(r.limitesLineaVisual(doc, 0, 0, longitud, desde, hasta));
  EXPECT_EQ(hasta, longitud);
  EXPECT_GT(desde, finPrimera);
  EXPECT_FALSE(r.limitesLineaVisual(doc, 0, 1, 0, desde, hasta));
  EXPECT_FALSE(r.limitesLineaVisual(doc, 0, 2, 0, desde, hasta));
  EXPECT_FALSE(r.limitesLineaVisual(doc, 1, 0, 0, desde, hasta));
  EXPECT_FALSE(r.limitesLineaVisual(doc, 0, -1, 0, desde, hasta));
}

TEST(Cursor, MoverUnaLineaSaltaTablasYSecciones) {
  Renderizador r;
  iniciarConSerif(r);
  nucleo::Documento doc;
  doc.secciones[0].nodos = {parrafo("arriba del todo"), nucleo::NodoTabla{}, parrafo("debajo de la tabla")};
  doc.secciones.push_back(doc.secciones[0]);
  doc.secciones[1].nodos = {nucleo::NodoImagen{}, parrafo("otra seccion")};
  int s = -1, b = -1, o = -1, x = -1;
  EXPECT_FALSE(r.moverLineaVertical(doc, 0, 0, 3, -1, -1, s, b, o, x));
  // With -1 as the wanted x, the move takes it from the caret, here the width of "arr", and hands
  // it back in x. A given x, such as the 50 below, comes back unchanged.
  ASSERT_TRUE(r.moverLineaVertical(doc, 0, 0, 3, 1, -1, s, b, o, x));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(x, r.medirTexto("arr", formato(12)));
  EXPECT_EQ(o, r.offsetEnLinea(r.calcularLayout(std::get<nucleo::Parrafo>(doc.secciones[0].nodos[2]), 455).lineas[0], x));
  ASSERT_TRUE(r.moverLineaVertical(doc, 0, 2, 0, 1, 50, s, b, o, x));
  EXPECT_EQ(s, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(x, 50);
  ASSERT_TRUE(r.moverLineaVertical(doc, 1, 1, 0, -1, 0, s, b, o, x));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(b, 2);
  EXPECT_FALSE(r.moverLineaVertical(doc, 1, 1, 0, 1, 0, s, b, o, x));
}

TEST(Cursor, SeleccionDeCadaBloque) {
  Renderizador r;
  r.haySeleccion = true;
  r.selSeccionIni = 0;
  r.selBloqueIni = 2;
  r.selOffsetIni = 5;
  r.selSeccionFin = 0;
  r.selBloqueFin = 4;
  r.selOffsetFin = 3;
  // The first block is open to the right (INT32_MAX), a middle one is covered whole, the last ends
  // at its own offset, and blocks outside answer -1 twice.
  const struct {
    int bloque, desde, hasta;
  } casos[] = {{2, 5, INT32_MAX}, {3, 0, INT32_MAX}, {4, 0, 3}, {5, -1, -1}, {1, -1, -1}};
  for (const auto& c : casos) {
    int d = 0, h = 0;
    r.seleccionDeNodo(0, c.bloque, d, h);
    EXPECT_EQ(d, c.desde) << c.bloque;
    EXPECT_EQ(h, c.hasta) << c.bloque;
  }
  r.haySeleccion = false;
  int d = 0, h = 0;
  // Block 3 lies inside the stored range, but the range counts for nothing while haySeleccion is
  // false.
  r.seleccionDeNodo(0, 3, d, h);
  EXPECT_EQ(d, -1);
}
