/*
 * Checks how calcularLayoutDocumento spreads a document's blocks over pages. A page lists entries
 * that name a block, a line and a height from the top of the content box; a line of -1 stands for
 * a block placed whole, such as a picture, and floating objects are listed apart in flotantes.
 * Small tests fix page edges, gaps and the placing of floats with exact numbers. Larger ones check
 * rules over whole documents: pages and line breaks stay the same at other zooms, and pictures and
 * text do not overlap.
 */
#include <gtest/gtest.h>

#include <array>

#include "nucleo/documento.h"
#include "soporte.h"

using renderizador::Renderizador;

TEST(Paginacion, UnParrafoVacioEsUnaPaginaConUnaEntrada) {
  Renderizador r;
  nucleo::Documento d = documentoCon({nucleo::Parrafo{}});
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_EQ(ld.paginas.size(), 1u);
  ASSERT_EQ(ld.paginas[0].entradas.size(), 1u);
  EXPECT_EQ(ld.paginas[0].entradas[0].bloque, 0);
  EXPECT_EQ(ld.paginas[0].entradas[0].linea, 0);
  EXPECT_EQ(ld.paginas[0].entradas[0].y, 0);
  std::vector<int> anchos, altos;
  d.secciones[0].nodos.emplace_back(nucleo::tablaNueva(1, 1, 2000));
  // The table asks for a width of 2000 but is reduced to the content box, with the fraction cut.
  ASSERT_TRUE(r.geometriaTabla(d, 0, 1, anchos, altos));
  EXPECT_EQ(anchos[0], 453);  // the content box is 453.5 points wide
}

// A section without blocks still takes one page, each section starts on a new page, and a document
// without sections has no pages.
TEST(Paginacion, SeccionesVaciasYVarias) {
  Renderizador r;
  nucleo::Documento d = documentoCon({});
  d.secciones.push_back(d.secciones[0]);
  d.secciones[1].nodos = {nucleo::Parrafo{}};
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_EQ(ld.paginas.size(), 2u);
  EXPECT_TRUE(ld.paginas[0].entradas.empty());
  EXPECT_EQ(ld.paginas[1].seccion, 1);
  d.secciones.clear();
  EXPECT_TRUE(r.calcularLayoutDocumento(d).paginas.empty());
}

TEST(Paginacion, UnaLineaQueTerminaJustoEnElBordeSeQueda) {
  Renderizador r;  // 15-point lines without fonts: 18 pixels
  const struct {
    float margenInferior;  // content height 841 - 56 - trunc(margin)
    size_t enPrimera;
  } casos[] = {{47.0f, 41}, {48.0f, 40}, {56.69f, 40}};
  for (const auto& c : casos) {
    nucleo::Documento d = documentoCon(parrafosDeUnaLinea(45, 15));
    d.secciones[0].margenInferior = c.margenInferior;
    const auto ld = r.calcularLayoutDocumento(d);
    ASSERT_EQ(ld.paginas.size(), 2u);
    EXPECT_EQ(ld.paginas[0].entradas.size(), c.enPrimera) << c.margenInferior;
    EXPECT_EQ(ld.paginas[1].entradas[0].y, 0);
  }
}

TEST(Paginacion, ImagenesEnLineaYBloquesMasAltosQueLaPagina) {
  Renderizador r;
  nucleo::Documento d = documentoCon({imagen(100, 100), imagen(100, 100), parrafo("x"), imagen(100, 900), parrafo("y")});
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_EQ(ld.paginas.size(), 3u);
  EXPECT_EQ(ld.paginas[0].entradas[0].y, 0);
  // The first picture's 100 pixels plus a gap of 6.
  EXPECT_EQ(ld.paginas[0].entradas[1].y, 106);
  // A block taller than the page cannot be divided, so it starts a page at the top and overflows
  // it. The next block then goes to the page after.
  EXPECT_EQ(ld.paginas[1].entradas[0].bloque, 3);
  EXPECT_EQ(ld.paginas[1].entradas[0].y, 0);
  EXPECT_EQ(ld.paginas[2].entradas[0].bloque, 4);
}

// Line height and space are added before cutting: 24.4 · 1.5 = 36.6 gives 36, and 24.4 · 0.25 =
// 6.1 gives 6. Cutting each part on its own would give 3 + 2 = 5 in the second case.
TEST(Paginacion, ElEspacioDespuesSigueAlZoom) {
  const struct {
    float zoom;
    int y;
  } casos[] = {{1.5f, 36}, {0.25f, 6}};  // 14.4 + 10 points without fonts, scaled
  for (const auto& c : casos) {
    Renderizador r;
    r.setZoom(c.zoom);
    nucleo::Parrafo p = parrafo("x");
    p.interlineado = 1.0f;
    p.espacioDespues = 10;
    const auto ld = r.calcularLayoutDocumento(documentoCon({p, p}));
    EXPECT_EQ(ld.paginas[0].entradas[1].y, c.y) << c.zoom;
  }
}

// A floating picture waits for the next paragraph, even with a table in between, and takes that
// paragraph's height on the page. It has no entry of its own, so the third entry is block 3.
TEST(Paginacion, ElFlotanteSeColocaJuntoAlParrafoQueLeSigue) {
  Renderizador r;
  nucleo::Documento d = documentoCon(
      {parrafo("antes"), imagen(101, 50, nucleo::ModoAjuste::AmbosLados), nucleo::tablaNueva(2, 2, 300), parrafo("al lado")});
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_EQ(ld.flotantes.size(), 1u);
  const auto& f = ld.flotantes[0];
  EXPECT_EQ(f.bloque, 1);
  // (453.5 - 101) / 2 = 176.25, cut to 176.
  EXPECT_EQ(f.x, 176);  // centred in the 453.5-point content box
  EXPECT_EQ(f.y, ld.paginas[0].entradas[2].y);  // the paragraph after the table
  EXPECT_EQ(ld.paginas[0].entradas[2].bloque, 3);
  EXPECT_EQ(f.ancho, 101);
  EXPECT_EQ(f.alto, 50);
}

// With no paragraph after it there is no text to flow round the picture, so it is placed as a
// plain block. The first page takes 40 of the 50 lines, and the picture follows the other 10 at 10
// · 18 = 180.
TEST(Paginacion, UnFlotanteAlFinalDeLaSeccionEsUnBloque) {
  Renderizador r;
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(50, 15));
  d.secciones[0].nodos.emplace_back(imagen(100, 100, nucleo::ModoAjuste::Izquierda));
  const auto ld = r.calcularLayoutDocumento(d);
  EXPECT_TRUE(ld.flotantes.empty());
  ASSERT_EQ(ld.paginas.size(), 2u);
  const auto& e = ld.paginas[1].entradas.back();
  EXPECT_EQ(e.bloque, 50);
  EXPECT_EQ(e.linea, -1);
  EXPECT_EQ(e.y, 10 * 18);
}

// Only one floating object can wait for a paragraph. When a second arrives first, the earlier one
// becomes a block and takes up height, 40 plus a gap of 6, so the second starts at 46.
TEST(Paginacion, UnSegundoFlotanteNoHaceDesaparecerAlPrimero) {
  Renderizador r;
  nucleo::Documento d = documentoCon({imagen(80, 40, nucleo::ModoAjuste::Izquierda),
                                      imagen(90, 30, nucleo::ModoAjuste::Derecha), parrafo("texto")});
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_EQ(ld.paginas[0].entradas.size(), 2u);
  EXPECT_EQ(ld.paginas[0].entradas[0].bloque, 0);
  EXPECT_EQ(ld.paginas[0].entradas[0].linea, -1);
  ASSERT_EQ(ld.flotantes.size(), 1u);
  EXPECT_EQ(ld.flotantes[0].bloque, 1);
  EXPECT_EQ(ld.flotantes[0].y, 46);  // below the first, now a block
  int s = -1, b = -1, forma = -1;
  r.redimensionar(800, 1000);
  // The page, 595 pixels wide, is centred in the 800 of the view with 24 above it, and its content
  // starts 70 in and 56 down. The point tested, 10 pixels further each way, falls inside the 80 by
  // 40 picture.
  const int X = (800 - 595) / 2 + 70, Y = 24 + 56;
  ASSERT_TRUE(r.elementoEnPixel(d, X + 10, Y + 10, s, b, forma));
  EXPECT_EQ(b, 0);
}

TEST(Paginacion, ElFlotanteNoEstrechaLasLineasDeLaPaginaSiguiente) {
  Renderizador r;
  iniciarConSerif(r);
  std::string texto;
  for (int i = 0; i < 400; ++i) texto += "palabra ";
  // With this face a 15-point line is about 17 pixels, so the 38 lines end near 646. The picture's
  // 70 more reach about 716, within the 729 of the content box.
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(38, 15));
  // Just fits below the 38 lines: beside the paragraph's last lines on the first page.
  d.secciones[0].nodos.emplace_back(imagen(200, 70, nucleo::ModoAjuste::Izquierda));
  d.secciones[0].nodos.emplace_back(parrafo(texto));
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_GE(ld.paginas.size(), 2u);
  ASSERT_EQ(ld.flotantes.size(), 1u);
  // Blocks 0 to 37 are the short paragraphs, 38 is the picture and 39 the long text.
  const auto& l = ld.parrafos[0][39];
  int junto = 0;
  for (const auto& e : ld.paginas[0].entradas) {
    if (e.bloque != 39) continue;
    // 200 pixels of picture plus the gap of 6.
    EXPECT_EQ(l.lineas[size_t(e.linea)].x, 206);
    ++junto;
  }
  // Without this the loop above could pass having checked no line at all.
  EXPECT_GT(junto, 0);
  for (const auto& e : ld.paginas[1].entradas) {
    ASSERT_EQ(e.bloque, 39);
    // Lines carried over to the next page have no picture beside them and must get the full width
    // back, although they belong to the same paragraph.
    EXPECT_EQ(l.lineas[size_t(e.linea)].x, 0) << e.linea;
  }
}

TEST(Paginacion, LosMargenesDejanAlMenosCuarentaDeAlto) {
  Renderizador r;
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(5, 15));
  // 841 - 400 - 420 would leave only 21 pixels, so the content height is raised to 40.
  d.secciones[0].margenSuperior = 400;
  d.secciones[0].margenInferior = 420;
  const auto ld = r.calcularLayoutDocumento(d);
  EXPECT_EQ(ld.paginas[0].entradas.size(), 2u);  // 40 pixels: 18 + 18 fit, a third would end at 54
}

namespace {

// Several pages of paragraphs of varied sizes and weights, tables with text, inline and floating pictures.
nucleo::Documento documentoMixto() {
  const std::string frases[] = {
      "Él come semillas, frutas y hojas tiernas que encuentra en el bosque húmedo. ",
      "La fotosíntesis convierte la luz en energía química para la planta. ",
      "Averigua cuántos kilómetros recorre el agua desde la montaña hasta el mar. ",
  };
  std::vector<nucleo::Nodo> nodos;
  // The remainders vary length, size, weight, alignment and spacing at different rhythms, so many
  // combinations occur while the document is identical on each run.
  for (int i = 0; i < 60; ++i) {
    nucleo::Parrafo p;
    std::string t;
    for (int k = 0; k <= i % 5; ++k) t += frases[(i + k) % 3];
    nucleo::Formato f = formato(10.0f + float(i % 4) * 1.5f, i % 3 == 0);
    p.fragmentos.push_back({t, f});
    p.fragmentos.push_back({"término clave ", formato(13.0f, true)});
    if (i % 7 == 3) p.alineacion = nucleo::AlineacionParrafo::Justificado;
    p.espacioDespues = float(i % 3) * 4.0f;
    nodos.emplace_back(std::move(p));
    if (i % 9 == 4) {
      nucleo::NodoTabla t = nucleo::tablaNueva(3, 3, 453.54f);
      for (auto& fila : t.celdas)
        for (auto& c : fila) c.parrafo = parrafo(frases[size_t(i) % 3] + frases[size_t(i + 1) % 3], 10.5f);
      nodos.emplace_back(std::move(t));
    }
    if (i % 11 == 5) nodos.emplace_back(imagen(160, 90));
    // The values of i that match are 7, 20, 33, 46 and 59. The last comes after the final
    // paragraph, so that picture has no text to stand beside and also covers the case of a float
    // placed as a block.
    if (i % 13 == 7) nodos.emplace_back(imagen(120, 80, i % 2 ? nucleo::ModoAjuste::Derecha : nucleo::ModoAjuste::Izquierda));
  }
  return documentoCon(std::move(nodos));
}

// Page count, and for every paragraph line the page it stands on and its start offset.
std::vector<std::array<int, 3>> paginasYLineas(const Renderizador::LayoutDocumento& ld) {
  std::vector<std::array<int, 3>> v;
  for (size_t pi = 0; pi < ld.paginas.size(); ++pi) {
    for (const auto& e : ld.paginas[pi].entradas) {
      // The layout of a paragraph is found by section and block, and the entry's line is an index
      // into its lines.
      const int desde = e.linea >= 0 ? ld.parrafos[size_t(ld.paginas[pi].seccion)][size_t(e.bloque)]
                                           .lineas[size_t(e.linea)]
                                           .desde
                                     : -1;
      v.push_back({int(pi), e.bloque, desde});
    }
  }
  return v;
}

}  // namespace

TEST(Paginacion, LasPaginasYLosCortesDeLineaNoDependenDelZoom) {
  Renderizador r;
  iniciarConSerif(r);
  const nucleo::Documento d = documentoMixto();
  r.setZoom(1.0f);
  const auto referencia = r.calcularLayoutDocumento(d);
  // A short document would have too few page breaks for the comparison to mean much.
  ASSERT_GE(referencia.paginas.size(), 5u);
  const auto esperado = paginasYLineas(referencia);
  const struct {
    float zoom;
    const char* nombre;
  } casos[] = {{0.5f, "50 %"}, {0.75f, "75 %"}, {1.5f, "150 %"}, {2.0f, "200 %"}, {200.0f / 72.0f, "export"}};
  for (const auto& c : casos) {
    r.zoom = c.zoom;  // directly, as the export sets its own scale past the view's clamp
    const auto ld = r.calcularLayoutDocumento(d);
    EXPECT_EQ(ld.paginas.size(), referencia.paginas.size()) << c.nombre;
    EXPECT_EQ(paginasYLineas(ld), esperado) << c.nombre;
    // The view's own pagination agrees with a fresh one.
    r.redimensionar(800, 600);
    int total = 0, actual = 0;
    // infoPaginas is given only the document, so it has to work at whatever zoom is set at that
    // moment.
    r.infoPaginas(d, total, actual);
    EXPECT_EQ(size_t(total), referencia.paginas.size()) << c.nombre;
  }
  // The export draws exactly those pages.
  r.setZoom(1.0f);
  // The callback adds one for each page it receives. The renderer is back at zoom 1 while the
  // export gets its own scale, so the page count must not depend on the two being equal.
  int exportadas = 0;
  EXPECT_TRUE(r.exportarPaginas(d, 200.0f / 72.0f, [&](int, const std::vector<uint32_t>&, int, int) {
    ++exportadas;
    return true;
  }));
  EXPECT_EQ(size_t(exportadas), referencia.paginas.size());
}

namespace {

struct Rect {
  int x, y, w, h;
  // The comparisons are strict, so rectangles that only touch do not overlap: one from 0 to 40 and
  // another starting at 40 are apart.
  bool corta(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// One paragraph with the same sentence repeated, to get a text of a chosen length that wraps over
// many lines.
nucleo::Parrafo largo(int frases) {
  std::string t;
  for (int i = 0; i < frases; ++i) t += "Las plantas verdes convierten la luz del sol en energía química. ";
  return parrafo(t);
}

}  // namespace

// After 38 lines a picture 600 high no longer fits on the page. The paragraph has to move with it,
// although its first lines would still fit, or text and picture would end up on different pages.
TEST(Paginacion, UnFlotanteQueNoCabeAlPieEmpiezaLaPaginaSiguienteConSuParrafo) {
  Renderizador r;
  iniciarConSerif(r);
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(38, 15));
  d.secciones[0].nodos.emplace_back(imagen(200, 600, nucleo::ModoAjuste::Izquierda));
  d.secciones[0].nodos.emplace_back(largo(20));
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_EQ(ld.flotantes.size(), 1u);
  EXPECT_EQ(ld.flotantes[0].pagina, 1);
  EXPECT_EQ(ld.flotantes[0].y, 0);
  EXPECT_EQ(ld.paginas[1].entradas[0].bloque, 39);
}

// Runs the same checks over several arrangements of blocks. Lines below a float are expected at x
// = 0 even if another float lies further down the page, so a case with two floats on one page
// needs the later one at the right, where it leaves the start of the lines alone.
TEST(Paginacion, NingunaImagenSeDibujaSobreOtraYLasLineasSoloSeEstrechanJuntoAlFlotante) {
  using M = nucleo::ModoAjuste;
  const struct {
    const char* nombre;
    std::vector<nucleo::Nodo> nodos;
  } casos[] = {
      // A table, a picture at the right, a short paragraph, a wide picture in line, text.
      {"flotante y luego imagen en línea",
       {nucleo::tablaNueva(3, 3, 453.54f), imagen(150, 110, M::Derecha), parrafo("Texto breve."),
        imagen(450, 253), largo(12), largo(6)}},
      {"imagen en línea justo tras el flotante",
       {parrafo("antes"), imagen(120, 200, M::Izquierda), imagen(300, 100), largo(10)}},
      {"dos flotantes seguidos",
       {imagen(140, 120, M::Derecha), parrafo("uno"), imagen(140, 120, M::Derecha), parrafo("dos"), largo(15)}},
      {"tabla bajo un flotante",
       {imagen(100, 150, M::AmbosLados), parrafo("al lado"), nucleo::tablaNueva(2, 2, 300), largo(8)}},
      {"espacio después de los párrafos",
       {imagen(200, 90, M::Derecha), [] {
          // Built in a function called on the spot, because the space after the paragraph cannot
          // be set within the list itself.
          nucleo::Parrafo p = parrafo("corto");
          p.espacioDespues = 30;
          return p;
        }(), largo(3), largo(3), largo(3)}},
      {"flotante al pie de la página",
       {largo(44), imagen(160, 300, M::Derecha), largo(10), imagen(200, 100)}},
  };
  for (const auto& c : casos) {
    Renderizador r;
    iniciarConSerif(r);
    const nucleo::Documento d = documentoCon(c.nodos);
    const auto ld = r.calcularLayoutDocumento(d);
    const auto& nodos = d.secciones[0].nodos;
    int flotantesVistos = 0;
    for (size_t pi = 0; pi < ld.paginas.size(); ++pi) {
      std::vector<Rect> imagenes, flotantes;
      for (const auto& e : ld.paginas[pi].entradas) {
        const auto* img = std::get_if<nucleo::NodoImagen>(&nodos[size_t(e.bloque)]);
        // An entry has no horizontal position, so pictures in line are taken to start at the left
        // edge. Their size in points can be used as pixels because the zoom is left at its initial
        // value.
        if (e.linea < 0 && img) imagenes.push_back({0, e.y, int(img->ancho), int(img->alto)});
      }
      for (const auto& f : ld.flotantes) {
        if (f.pagina == int(pi)) flotantes.push_back({f.x, f.y, f.ancho, f.alto});
      }
      flotantesVistos += int(flotantes.size());
      // Pictures in line and floats go into one list, so that each pair on the page is compared,
      // whichever kind it is.
      imagenes.insert(imagenes.end(), flotantes.begin(), flotantes.end());
      for (size_t a = 0; a < imagenes.size(); ++a) {
        for (size_t b = a + 1; b < imagenes.size(); ++b) {
          EXPECT_FALSE(imagenes[a].corta(imagenes[b])) << c.nombre << ", página " << pi << ": " << a << " y " << b;
        }
      }
      for (const auto& e : ld.paginas[pi].entradas) {
        if (e.linea < 0) continue;
        const renderizador::LineaL& linea = ld.parrafos[0][size_t(e.bloque)].lineas[size_t(e.linea)];
        for (const Rect& f : flotantes) {
          // Strictly below the float, a line must have its full width again and must not be split
          // in two. A line that starts exactly at the bottom edge goes to the other branch, where
          // merely touching is allowed.
          if (e.y > f.y + f.h) {
            EXPECT_EQ(linea.x, 0) << c.nombre << ", bloque " << e.bloque << " línea " << e.linea;
            EXPECT_EQ(linea.indiceSegmento, -1) << c.nombre << ", bloque " << e.bloque << " línea " << e.linea;
          } else if (e.y + linea.alto > f.y && linea.indiceSegmento < 0 && !linea.tokens.empty()) {
            // Beside the object: the text keeps out of its rectangle.
            const Rect texto{linea.x, e.y, linea.ancho, linea.alto};
            // Lines divided around both sides do not get here, since a single rectangle cannot
            // describe them, nor do empty lines, which have no text to collide.
            EXPECT_FALSE(texto.corta(f)) << c.nombre << ", bloque " << e.bloque << " línea " << e.linea;
          }
        }
      }
    }
    // If no float was placed, the checks on lines would not have run and the case would pass
    // without testing anything.
    EXPECT_GT(flotantesVistos, 0) << c.nombre;
  }
}
