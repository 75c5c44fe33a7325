/*
 * Checks how calcularLayout breaks one paragraph into lines for a given width in pixels. Each line
 * carries its tokens, its range of text offsets from desde up to but excluding hasta, its position
 * and its height, and the tests compare these with values worked out by hand or measured with
 * medirTexto. Renderers without fonts give text no width, which isolates the height rules; tests
 * that wrap text load Liberation Serif first. The tests on floating objects set the flotante
 * fields on the renderer directly before asking for the layout.
 */
#include <gtest/gtest.h>

#include "renderizador/renderizador_interno.h"
#include "soporte.h"

using renderizador::LineaL;
using renderizador::Renderizador;

TEST(Layout, UnParrafoVacioEsUnaLineaDelFormatoBase) {
  Renderizador r;  // no fonts: lines are trunc(1.2 · size · zoom) high
  nucleo::Parrafo p;
  p.alineacion = nucleo::AlineacionParrafo::Centro;
  p.interlineado = 1.0f;
  const auto l = r.calcularLayout(p, 455);
  ASSERT_EQ(l.lineas.size(), 1u);
  const LineaL& linea = l.lineas[0];
  EXPECT_TRUE(linea.tokens.empty());
  EXPECT_EQ(linea.desde, 0);
  EXPECT_EQ(linea.hasta, 0);
  EXPECT_EQ(linea.ancho, 0);
  EXPECT_EQ(linea.alto, 14);
  EXPECT_EQ(linea.x, 227);
  EXPECT_EQ(l.alto, 14);
}

TEST(Layout, ElInterlineadoMultiplicaLaAlturaNatural) {
  Renderizador r;  // 16 points without fonts: natural height 19.2 points
  const struct {
    float interlineado;
    int alto;
  } casos[] = {{1.15f, 22}, {0.5f, 9}, {1.0f, 19}, {5.0f, 95}};
  for (const auto& c : casos) {
    nucleo::Parrafo p = parrafo("uno dos", 16);
    p.interlineado = c.interlineado;
    EXPECT_EQ(r.calcularLayout(p, 300).lineas[0].alto, c.alto) << c.interlineado;
  }
}

TEST(Layout, SinFuentesTodoElParrafoEsUnaLinea) {
  Renderizador r;
  const auto l = r.calcularLayout(parrafo("muchas palabras que nunca ocupan lugar alguno"), 40);
  ASSERT_EQ(l.lineas.size(), 1u);
  // The text is 45 characters long, so the single line covers all of it: with zero widths nothing
  // ever exceeds the 40 pixels.
  EXPECT_EQ(l.lineas[0].hasta, 45);
}

TEST(Layout, CortaAntesDeLaPalabraQueNoEntra) {
  Renderizador r;
  iniciarConSerif(r);
  nucleo::Parrafo p = parrafo("a b", 40);
  // One pixel more than "a " leaves room for the space but not for the next letter.
  const int ancho = r.medirTexto("a ", p.fragmentos[0].formato) + 1;  // "b" cannot follow "a "
  p.sangriaDerecha = 0;
  // Segments are at least 40 pixels: use a size where "a b" is wider than that.
  const auto l = r.calcularLayout(p, std::max(ancho, 40));
  ASSERT_EQ(l.lineas.size(), 2u);
  ASSERT_EQ(l.lineas[0].tokens.size(), 1u);
  EXPECT_EQ(l.lineas[0].tokens[0].texto, "a");
  // The space at the break is kept apart from the tokens but still counts in the offsets. The
  // first line ends at 2, after "a" and the space, and the next starts at 2, so no offset is lost
  // between lines.
  ASSERT_EQ(l.lineas[0].espaciosFinales.size(), 1u);
  EXPECT_EQ(l.lineas[0].hasta, 2);
  EXPECT_EQ(l.lineas[1].desde, 2);
  EXPECT_EQ(l.lineas[1].tokens[0].texto, "b");
  EXPECT_EQ(l.lineas[1].y, l.lineas[0].alto);
}

// A word wider than the line is not split. It gets a line of its own that runs past the 60 pixels,
// and the text after it starts on a new line.
TEST(Layout, UnaPalabraMasAnchaQueLaLineaSobresaleSola) {
  Renderizador r;
  iniciarConSerif(r);
  const auto l = r.calcularLayout(parrafo("si anticonstitucionalmente no"), 60);
  ASSERT_EQ(l.lineas.size(), 3u);
  EXPECT_EQ(l.lineas[1].tokens.size(), 1u);
  EXPECT_GT(l.lineas[1].ancho, 60);
  EXPECT_EQ(l.lineas[2].tokens[0].texto, "no");
}

// Unlike spaces at a line break, spaces at the start of the paragraph stay as tokens, one per
// space, and add to the width. Two spaces and a word make three tokens.
TEST(Layout, LosEspaciosInicialesDelParrafoSeConservan) {
  Renderizador r;
  iniciarConSerif(r);
  const auto l = r.calcularLayout(parrafo("  hola"), 400);
  ASSERT_EQ(l.lineas[0].tokens.size(), 3u);
  EXPECT_EQ(l.lineas[0].desde, 0);
  EXPECT_EQ(l.lineas[0].ancho, r.medirTexto("hola", formato(12)) + 2 * r.medirTexto(" ", formato(12)));
}

// There is no space between the two fragments, yet the boundary between them counts as a place to
// break. Offsets run on through the whole paragraph, so the first line ends at 7, the length of
// "palabra".
TEST(Layout, UnaPalabraDeDosFragmentosPuedePartirseEntreEllos) {
  Renderizador r;
  iniciarConSerif(r);
  nucleo::Parrafo p;
  p.fragmentos.push_back({"palabra", formato(12, true)});
  p.fragmentos.push_back({"compuesta", formato(12)});
  const int ancho = std::max(40, r.medirTexto("palabra", formato(12, true)) + 2);
  const auto l = r.calcularLayout(p, ancho);
  ASSERT_EQ(l.lineas.size(), 2u);
  EXPECT_EQ(l.lineas[0].hasta, 7);
  // Tokens point to the format inside the paragraph, so p has to stay alive and its fragments must
  // not move while the layout is in use.
  EXPECT_EQ(l.lineas[1].tokens[0].formato, &p.fragmentos[1].formato);
}

TEST(Layout, JustificadoEstiraTodasMenosLaUltima) {
  Renderizador r;
  iniciarConSerif(r);
  nucleo::Parrafo p = parrafo("uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece");
  p.alineacion = nucleo::AlineacionParrafo::Justificado;
  const auto l = r.calcularLayout(p, 150);
  ASSERT_GE(l.lineas.size(), 3u);
  // The last line is left out here because it keeps its natural spacing, as checked after the
  // loop.
  for (size_t i = 0; i + 1 < l.lineas.size(); ++i) {
    const LineaL& linea = l.lineas[i];
    int espacios = 0;
    for (const auto& tk : linea.tokens) espacios += tk.esEspacio;
    // Stretched in reference units: the line reaches the right edge to within the pixel its
    // scaled width rounds away.
    const float e = float(150 - linea.ancho) / float(espacios);
    EXPECT_NEAR(linea.extraEspacio, e, 1.0f / float(espacios)) << i;
    EXPECT_NEAR(float(linea.x + linea.ancho) + float(espacios) * linea.extraEspacio, 150.0f, 1.0f) << i;
  }
  EXPECT_EQ(l.lineas.back().extraEspacio, 0.0f);
}

// The first line holds only "a b", which is well under 50 pixels, a quarter of the 200 available.
// Stretching its single space would leave a huge hole, so the extra stays at 0.
TEST(Layout, JustificadoNoEstiraHastaUnCuartoDelSegmento) {
  Renderizador r;
  iniciarConSerif(r);
  nucleo::Parrafo p = parrafo("a b muyyyyyyyyyyylargaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  p.alineacion = nucleo::AlineacionParrafo::Justificado;
  const auto l = r.calcularLayout(p, 200);
  ASSERT_EQ(l.lineas.size(), 2u);
  EXPECT_EQ(l.lineas[0].extraEspacio, 0.0f);
}

TEST(Layout, LineasJuntoAUnFlotante) {
  Renderizador r;
  iniciarConSerif(r);
  r.flotanteAncho = 100;
  r.flotanteModo = 1;
  r.flotanteAlto = 30;
  nucleo::Parrafo p = parrafo("uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce");
  const auto l = r.calcularLayout(p, 200);
  // Lines beside the object start after its 100 pixels plus a gap of 6. The top of the line
  // decides: one that starts at 29 is still moved aside, one that starts at 30 is not.
  for (const LineaL& linea : l.lineas) EXPECT_EQ(linea.x, linea.y < 30 ? 106 : 0) << linea.y;
  // Makes sure the text is long enough for the loop to have met lines below the object too.
  EXPECT_GT(l.lineas.back().y, 30);

  // Both sides, where neither side has 30 pixels: the line crosses the object.
  r.flotanteModo = 3;
  r.flotanteAncho = 100;
  // Each side has (150 - 100) / 2 = 25 pixels, even before the gap. The index of -1 means that the
  // line is not split.
  const auto cruzada = r.calcularLayout(parrafo("hola"), 150);
  EXPECT_EQ(cruzada.lineas[0].indiceSegmento, -1);
  EXPECT_EQ(cruzada.lineas[0].x, 0);

  // Both sides with room: two segments around the object in the middle.
  const auto doble = r.calcularLayout(p, 455);
  const LineaL& primera = doble.lineas[0];
  ASSERT_GT(primera.indiceSegmento, 0);
  // The right-hand part starts at 177 + 100 + 6 = 283.
  EXPECT_EQ(primera.xSegmento, (455 - 100) / 2 + 100 + 6);
  r.flotanteModo = 0;
}

TEST(Layout, EspaciosAntesDeCambiarDeSegmentoSeDescartan) {
  Renderizador r;
  iniciarConSerif(r);
  r.flotanteAncho = 100;
  r.flotanteModo = 3;
  // Tall enough for all the lines to lie beside the object.
  r.flotanteAlto = 1000;
  const auto l = r.calcularLayout(parrafo("uno dos tres cuatro cinco seis siete ocho nueve diez once doce"), 455);
  const LineaL& linea = l.lineas[0];
  // indiceSegmento is the index of the first token placed right of the object. It must be above 0
  // here because the check below reads the token before it.
  ASSERT_GT(linea.indiceSegmento, 0);
  EXPECT_FALSE(linea.tokens[size_t(linea.indiceSegmento - 1)].esEspacio);
  EXPECT_FALSE(linea.tokens[size_t(linea.indiceSegmento)].esEspacio);
}

// Laying out equal content twice must give equal lines, whether or not earlier work is reused.
// Reuse has to go by content, not by address, and the format pointers have to be set anew for the
// paragraph passed in.
TEST(Layout, LasReutilizadasSonIgualesALasCalculadas) {
  Renderizador r;
  iniciarConSerif(r);
  nucleo::Parrafo p = parrafo("La fotosíntesis convierte la luz en energía química para la planta.");
  p.fragmentos.push_back({" término clave", formato(14, true)});
  const auto primera = r.calcularLayout(p, 180);
  nucleo::Parrafo copia = p;  // same content, other address
  const auto segunda = r.calcularLayout(copia, 180);
  ASSERT_EQ(primera.lineas.size(), segunda.lineas.size());
  for (size_t i = 0; i < primera.lineas.size(); ++i) {
    const auto &a = primera.lineas[i], &b = segunda.lineas[i];
    EXPECT_EQ(a.desde, b.desde);
    EXPECT_EQ(a.hasta, b.hasta);
    EXPECT_EQ(a.ancho, b.ancho);
    EXPECT_EQ(a.alto, b.alto);
    ASSERT_EQ(a.tokens.size(), b.tokens.size());
    for (size_t k = 0; k < a.tokens.size(); ++k) {
      EXPECT_EQ(a.tokens[k].texto, b.tokens[k].texto);
      EXPECT_EQ(*a.tokens[k].formato, *b.tokens[k].formato);
      // Formats point into the paragraph that was asked for.
      const auto* f = b.tokens[k].formato;
      EXPECT_TRUE(f == &copia.fragmentos[0].formato || f == &copia.fragmentos[1].formato);
    }
  }
  // A change of content is a change of layout.
  copia.fragmentos[1].formato.tamano = 30;
  // The last line contains the second fragment, so its height shows whether the new size was taken
  // into account.
  EXPECT_NE(r.calcularLayout(copia, 180).lineas.back().alto, primera.lineas.back().alto);
}
