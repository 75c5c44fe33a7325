/*
 * Renders small documents into the renderer's pixel buffer, into exported pages and through a
 * QPainter, and compares exact colours at computed positions. At zoom 1 these positions follow one
 * geometry: a 595 × 841 page centred across the view with its top at row 24, and 20 rows between
 * one page and the next. Tests that check glyph ink load Liberation Serif first; several others
 * run without fonts, where line heights are fixed numbers. The last tests compare whole buffers of
 * two renderers instead of single pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "nucleo/documento.h"
#include "soporte.h"

using renderizador::Renderizador;

namespace {

constexpr uint32_t kPagina = 0xFFF0EEE8u;
constexpr uint32_t kPaginaImpresa = 0xFFFFFFFFu;  // exported pages: white, the view keeps its tint

// Rows are stored one after another without padding. Nothing checks the range, so x and y must lie
// inside the current buffer.
uint32_t pixel(const Renderizador& r, int x, int y) { return r.buffer[size_t(y) * r.anchoBuffer + x]; }

}  // namespace

// In an 800-pixel view the page starts at column (800 - 595) / 2 = 102 and its last column is 696.
// Column 698 already belongs to the shadow, and row 23, one above the page, to the background.
// Dark mode changes the background alone: page, shadow and the height of 889 are the same in both
// rounds.
TEST(Pintura, FondoPaginaYSombra) {
  for (bool oscuro : {false, true}) {
    Renderizador r;
    r.redimensionar(800, 600);
    r.setModoOscuro(oscuro);
    nucleo::Documento d = documentoCon({nucleo::Parrafo{}});
    r.renderizarEnBuffer(d);
    const int X = (800 - 595) / 2;
    EXPECT_EQ(pixel(r, 5, 5), oscuro ? 0xFF0F1E2Eu : 0xFFB5BFC8u);
    EXPECT_EQ(pixel(r, X, 24), kPagina);
    EXPECT_EQ(pixel(r, X + 594, 24 + 500), kPagina);
    EXPECT_EQ(pixel(r, X + 596, 24 + 500), 0xFF666666u);
    EXPECT_EQ(pixel(r, X + 1, 23), oscuro ? 0xFF0F1E2Eu : 0xFFB5BFC8u);
    EXPECT_EQ(r.altoDocumento, 28 + 841 + 20);
  }
}

// Without fonts a 15-point line is 18 pixels, so 100 lines take 1800 pixels and need more than two
// 841-pixel pages. The scroll is clamped during rendering, once the new document height is known.
TEST(Pintura, ElScrollQuedaDentroDelDocumento) {
  Renderizador r;
  r.redimensionar(800, 600);
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(100, 15));
  r.scrollY = 100000;
  r.renderizarEnBuffer(d);
  EXPECT_EQ(r.scrollY, r.altoDocumento - 600);
  d.secciones[0].nodos.resize(1);
  // The document is now shorter than the 600-pixel view, so height minus view is negative and the
  // clamp has to stop at 0.
  d.secciones[0].alto = 300;
  d.marcarModificado();
  r.renderizarEnBuffer(d);
  EXPECT_EQ(r.scrollY, 0);
}

// A4 is about 595.28 × 841.89 points, which at 200/72 gives 1653.5 × 2338.6, cut to 1653 × 2338.
// The scale must apply to the fractional size: starting from 841 whole points the height would
// come out as 2336.
TEST(Pintura, ExportarUnaPaginaA200Ppp) {
  Renderizador r;
  iniciarConSerif(r);
  r.redimensionar(640, 480);
  nucleo::Documento d = documentoCon({parrafo("Hola"), imagen(40, 40)});
  // Selection, caret, element frame, scroll and zoom are all set away from rest, so the test
  // notices both a trace of them on the exported page and a value that is not restored afterwards.
  // Block 1 is the image.
  r.haySeleccion = true;
  r.selOffsetFin = 3;
  r.mostrarCursor = true;
  r.scrollY = 7;
  r.elementoSeleccionado = true;
  r.elementoBloque = 1;
  r.zoom = 1.25f;
  std::vector<uint32_t> pixeles;
  int ancho = 0, alto = 0;
  ASSERT_TRUE(r.renderizarPaginaExport(d, 0, 200.0f / 72.0f, pixeles, ancho, alto));
  EXPECT_EQ(ancho, 1653);
  EXPECT_EQ(alto, 2338);
  ASSERT_EQ(pixeles.size(), size_t(1653) * 2338);
  EXPECT_EQ(pixeles[0], kPaginaImpresa);
  EXPECT_EQ(pixeles.back(), kPaginaImpresa);
  // No selection colour, caret or element frame on the page.
  for (uint32_t p : pixeles) {
    // ASSERT ends the test at the first wrong pixel; EXPECT could print a message for each of 3.8
    // million.
    ASSERT_NE(p, 0xFFB9D2EEu);
    ASSERT_NE(p, 0xFF1A6BAFu);
  }
  // The view is as it was.
  EXPECT_EQ(r.anchoBuffer, 640);
  EXPECT_EQ(r.altoBuffer, 480);
  EXPECT_EQ(r.scrollY, 7);
  EXPECT_FLOAT_EQ(r.zoom, 1.25f);
  EXPECT_TRUE(r.haySeleccion);
  EXPECT_TRUE(r.mostrarCursor);
  EXPECT_TRUE(r.elementoSeleccionado);
}

TEST(Pintura, ExportarFallaSinTocarLaSalida) {
  Renderizador r;
  nucleo::Documento d = documentoCon({nucleo::Parrafo{}});
  // Recognisable values in all three outputs: a failed export must leave them as they are, even
  // when it fails late, at the buffer.
  std::vector<uint32_t> pixeles = {1, 2, 3};
  int ancho = 9, alto = 9;
  EXPECT_FALSE(r.renderizarPaginaExport(d, 1, 1.0f, pixeles, ancho, alto));  // index = page count
  EXPECT_FALSE(r.renderizarPaginaExport(d, -1, 1.0f, pixeles, ancho, alto));
  EXPECT_FALSE(r.renderizarPaginaExport(d, 0, 0.0f, pixeles, ancho, alto));
  // NaN compares false with everything, so a test for "scale <= 0" alone would let it through. The
  // 1e30 below is positive and finite, but the page size it gives does not fit an int.
  EXPECT_FALSE(r.renderizarPaginaExport(d, 0, std::nanf(""), pixeles, ancho, alto));
  EXPECT_FALSE(r.renderizarPaginaExport(d, 0, 1e30f, pixeles, ancho, alto));
  // A page the buffer cannot hold is not a white page that "succeeded".
  d.secciones[0].ancho = 14400;
  // At scale 4 the page is 57600 pixels a side: 3.3 billion pixels, more than a 32-bit int can
  // count and about 13 GB.
  d.secciones[0].alto = 14400;
  EXPECT_FALSE(r.renderizarPaginaExport(d, 0, 4.0f, pixeles, ancho, alto));
  // With no sections there are no pages, so even index 0 is out of range.
  d.secciones.clear();
  EXPECT_FALSE(r.renderizarPaginaExport(d, 0, 1.0f, pixeles, ancho, alto));
  EXPECT_EQ(pixeles, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(ancho, 9);
  EXPECT_EQ(alto, 9);
}

TEST(Pintura, ExportarTodasLasPaginasPaginaUnaVez) {
  Renderizador r;
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(100, 15));
  // Renderers on several threads share an export by taking every paso-th page.
  struct Caso {
    int primera, paso;
    std::vector<int> paginas;
  };
  // The 100 lines fill pages 0 to 2. A start of 1 with step 2 visits page 1 and stops, as 3 is
  // past the end. A start already past the end, as in {3, 2}, is no error: the export succeeds
  // without calling back.
  const Caso casos[] = {{0, 1, {0, 1, 2}}, {0, 2, {0, 2}}, {1, 2, {1}}, {2, 5, {2}}, {3, 2, {}}};
  for (const Caso& c : casos) {
    std::vector<int> vistas;
    ASSERT_TRUE(r.exportarPaginas(
        d, 1.0f,
        [&](int n, const std::vector<uint32_t>& p, int w, int h) {
          EXPECT_EQ(p.size(), size_t(w) * h);
          EXPECT_EQ(p[0], kPaginaImpresa);
          vistas.push_back(n);
          return true;
        },
        c.primera, c.paso));
    EXPECT_EQ(vistas, c.paginas) << c.primera << "/" << c.paso;
  }
}

// Page numbers run on across sections: the first section has three pages, so the only page of the
// second has index 3 and shows "4". The two exports differ only in numeroPagina, so each pixel
// that changes is ink of the number.
TEST(Pintura, NumerosDePaginaSobreTodasLasSecciones) {
  Renderizador r;
  iniciarConSerif(r);
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(100, 15));  // three pages
  d.secciones.push_back(d.secciones[0]);
  d.secciones[1].nodos = {nucleo::Parrafo{}};
  d.secciones[1].conEncabezadoPie = true;
  d.secciones[1].numeroPagina = true;
  std::vector<uint32_t> cuarta, sinNumero;
  int w = 0, h = 0;
  ASSERT_TRUE(r.renderizarPaginaExport(d, 3, 1.0f, cuarta, w, h));
  d.secciones[1].numeroPagina = false;
  ASSERT_TRUE(r.renderizarPaginaExport(d, 3, 1.0f, sinNumero, w, h));
  // The number "4" stands at the right end of the footer's first line.
  const int xDer = 595 - 70, yPie = 841 - 56 + std::max(4, int(56 * 0.25f));
  int tinta = 0, fuera = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (cuarta[size_t(y) * w + x] == sinNumero[size_t(y) * w + x]) continue;
      (x < xDer && x >= xDer - 12 && y >= yPie && y < yPie + 14) ? ++tinta : ++fuera;
    }
  }
  EXPECT_GT(tinta, 10);
  EXPECT_EQ(fuera, 0);
  // numeroPagina has no effect without conEncabezadoPie. The section's one paragraph is empty, so
  // the page must be entirely white.
  d.secciones[1].conEncabezadoPie = false;
  d.secciones[1].numeroPagina = true;
  ASSERT_TRUE(r.renderizarPaginaExport(d, 3, 1.0f, cuarta, w, h));
  for (uint32_t p : cuarta) ASSERT_EQ(p, kPaginaImpresa);
}

TEST(Pintura, ElCursorDelEncabezadoSoloEnLaPrimeraPaginaYLaSeleccionEnTodas) {
  Renderizador r;
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(100, 15));
  d.secciones[0].conEncabezadoPie = true;
  d.secciones[0].encabezado = parrafo("");
  // A height of 2000 shows the first two pages at once, with their tops at rows 24 and 885.
  r.redimensionar(700, 2000);
  r.mostrarCursor = true;
  r.cursorZona = 1;
  r.renderizarEnBuffer(d);
  const int X = (700 - 595) / 2 + 70;
  // 56 · 0.3 is cut to 16, so the two headers start at rows 40 and 901.
  const int hy = std::max(6, int(56 * 0.3f));
  EXPECT_EQ(pixel(r, X, 24 + hy), 0xFF1A6BAFu);
  EXPECT_EQ(pixel(r, X, 24 + 841 + 20 + hy), kPagina);
  // The caret stands on the very pixel checked for the selection colour, so it is switched off
  // first.
  r.mostrarCursor = false;
  r.haySeleccion = true;
  r.selZonaIni = r.selZonaFin = 1;
  r.renderizarEnBuffer(d);
  EXPECT_EQ(pixel(r, X, 24 + hy), 0xFFB9D2EEu);
  EXPECT_EQ(pixel(r, X, 24 + 841 + 20 + hy), 0xFFB9D2EEu);
  // The header's selection never reaches the body.
  EXPECT_NE(pixel(r, X + 1, 24 + 56 + 1), 0xFFB9D2EEu);
}

TEST(Pintura, ImagenesEscaladasYMalformadas) {
  Renderizador r;
  r.redimensionar(20, 20);
  nucleo::NodoImagen img = imagen(4, 4);
  img.anchoPx = img.altoPx = 2;
  // Four RGBA pixels, row by row: red, green, blue and a transparent one. Drawn at 4 × 4 from (1,
  // 1), each covers a 2 × 2 square, so red fills columns and rows 1 to 2 and green starts at
  // column 3.
  img.pixeles = std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 0};
  r.limpiarBuffer(0xFF000000u);
  r.dibujarImagen(img, 1, 1);
  EXPECT_EQ(pixel(r, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(pixel(r, 2, 2), 0xFFFF0000u);
  EXPECT_EQ(pixel(r, 3, 1), 0xFF00FF00u);
  EXPECT_EQ(pixel(r, 1, 3), 0xFF0000FFu);
  EXPECT_EQ(pixel(r, 4, 4), 0xFF000000u);  // alpha 0 leaves the pixel
  // Fewer bytes than the size says: nothing. A size whose 32-bit product wraps: nothing either.
  nucleo::NodoImagen corta = img;
  // A 2 × 2 image needs 16 bytes; this one is a single byte short.
  corta.pixeles = std::vector<uint8_t>(15, 200);
  nucleo::NodoImagen enorme = img;
  // The 16 bytes copied from img would pass a check against a wrapped size of 0, and reading would
  // then run far past them.
  enorme.anchoPx = 65536;
  enorme.altoPx = 16384;  // 4 · 65536 · 16384 wraps to 0 in 32 bits
  for (const auto* i : {&corta, &enorme}) {
    r.limpiarBuffer(0xFF000000u);
    r.dibujarImagen(*i, 0, 0);
    for (uint32_t p : r.buffer) ASSERT_EQ(p, 0xFF000000u);
  }
  // No pixels, or negative sizes: the placeholder's top and bottom rows.
  nucleo::NodoImagen vacia = imagen(5, 5);
  // The 64 bytes are more than any 3 × 4 image needs, so it is the negative width that has to lead
  // to the placeholder.
  vacia.anchoPx = -3;
  vacia.altoPx = 4;
  vacia.pixeles = std::vector<uint8_t>(64, 1);
  r.limpiarBuffer(0xFF000000u);
  r.dibujarImagen(vacia, 2, 2);
  EXPECT_EQ(pixel(r, 2, 2), 0xFF999999u);
  EXPECT_EQ(pixel(r, 6, 6), 0xFF999999u);
  EXPECT_EQ(pixel(r, 3, 3), 0xFF000000u);
}

TEST(Pintura, UnaImagenEnormeSoloRecorreLoVisible) {
  Renderizador r;
  r.setZoom(4.0f);
  r.redimensionar(50, 50);
  // At zoom 4 the image is 57600 pixels a side, 3.3 billion in all. Placed at (-20000, -30000) it
  // reaches column 37600 and row 27600, so it covers the whole 50 × 50 view, and drawing it
  // quickly means visiting those 2500 pixels only.
  nucleo::NodoImagen img = imagen(14400, 14400);
  img.anchoPx = img.altoPx = 1;
  img.pixeles = std::vector<uint8_t>{10, 20, 30, 255};
  r.dibujarImagen(img, -20000, -30000);
  for (uint32_t p : r.buffer) ASSERT_EQ(p, 0xFF0A141Eu);
}

TEST(Pintura, UnPainterRecibeLaVistaDelTamanoDeSuDispositivo) {
  Renderizador r;
  nucleo::Documento d = documentoCon({nucleo::Parrafo{}});
  QImage destino(640, 400, QImage::Format_RGB32);
  // Black is neither background nor page colour, so an image the painter never reached would fail.
  destino.fill(Qt::black);
  {
    // The inner block ends the painter before the image is read.
    QPainter p(&destino);
    r.dibujar(p, d);
  }
  EXPECT_EQ(r.anchoBuffer, 640);
  EXPECT_EQ(r.altoBuffer, 400);
  EXPECT_EQ(destino.pixel(5, 5), 0xFFB5BFC8u);
  EXPECT_EQ(destino.pixel((640 - 595) / 2 + 10, 100), kPagina);
  EXPECT_EQ(r.imagenBuffer().pixel(5, 5), 0xFFB5BFC8u);
}

// One renderer lives through all the changes and may reuse earlier layouts; a new one per step has
// nothing to reuse. Any layout kept too long shows up as a difference between the two buffers.
TEST(Pintura, TrasCadaCambioPintaLoMismoQueUnRenderizadorNuevo) {
  std::string texto;
  for (int i = 0; i < 60; ++i) texto += "palabra ";
  nucleo::Documento d = documentoCon({parrafo(texto), imagen(120, 200, nucleo::ModoAjuste::Izquierda), parrafo(texto),
                                      parrafo(texto), nucleo::tablaNueva(2, 2, 300), parrafo(texto)});
  Renderizador r;
  iniciarConSerif(r);
  r.redimensionar(700, 900);
  r.renderizarEnBuffer(d);
  // The changes build on each other and their order matters. Node 1 is the image until the first
  // paragraph is erased, and later the inserted 3 × 2 table. Moved elsewhere, a std::get could
  // meet another kind of node and throw.
  const std::function<void()> cambios[] = {
      [&] { std::get<nucleo::Parrafo>(d.secciones[0].nodos[2]).fragmentos[0].texto += "x"; },
      [&] { std::get<nucleo::NodoImagen>(d.secciones[0].nodos[1]).alto = 40; },  // lines after it widen
      [&] { std::get<nucleo::Parrafo>(d.secciones[0].nodos[0]).fragmentos[0].formato.tamano = 20; },
      [&] { d.secciones[0].nodos.erase(d.secciones[0].nodos.begin()); },
      [&] { r.setZoom(1.5f); },
      // Blocks come and go in the middle: the ones after keep their layouts under new indices.
      [&] { d.secciones[0].nodos.insert(d.secciones[0].nodos.begin() + 2, parrafo("nuevo " + texto)); },
      [&] { d.secciones[0].nodos.insert(d.secciones[0].nodos.begin() + 1, nucleo::tablaNueva(3, 2, 200)); },
      [&] { std::get<nucleo::NodoTabla>(d.secciones[0].nodos[1]).celdas[1][1].parrafo = parrafo(texto); },
      [&] { d.secciones[0].nodos.erase(d.secciones[0].nodos.begin() + 3, d.secciones[0].nodos.begin() + 5); },
      [&] { d.secciones[0].margenIzquierdo = 100; },
      [&] { d.secciones.push_back(d.secciones[0]); },
      [&] { std::get<nucleo::Parrafo>(d.secciones[1].nodos.back()).fragmentos[0].texto = "fin"; },
      [&] { r.setZoom(1.0f); },
  };
  for (size_t i = 0; i < std::size(cambios); ++i) {
    cambios[i]();
    d.marcarModificado();  // as every writer of the model does
    r.renderizarEnBuffer(d);
    Renderizador nuevo;
    iniciarConSerif(nuevo);
    // Some changes alter the zoom of r rather than the document, so the new renderer has to take
    // it over.
    nuevo.setZoom(r.zoom);
    nuevo.redimensionar(700, 900);
    nuevo.renderizarEnBuffer(d);
    EXPECT_EQ(r.buffer, nuevo.buffer) << i;
  }
}

TEST(Pintura, LasMarcasSeDibujanIgualEnCualquierOrden) {
  nucleo::Documento d = documentoCon({parrafo("uno dos tres"), parrafo("cuatro cinco"), parrafo("seis siete")});
  auto marca = [](int bloque, int inicio, int fin) {
    renderizador::MarcaSubrayado m;
    m.bloque = bloque;
    m.inicio = inicio;
    m.fin = fin;
    return m;
  };
  // Offsets are half-open: 4 to 7 is "dos" and 8 to 12 is "tres" in block 0, 0 to 4 is "seis" in
  // block 2. Block 1 has no mark, so drawing must also step over a block.
  const std::vector<renderizador::MarcaSubrayado> enOrden = {marca(0, 4, 7), marca(0, 8, 12), marca(2, 0, 4)};
  const std::vector<renderizador::MarcaSubrayado> desordenadas = {marca(2, 0, 4), marca(0, 8, 12), marca(0, 4, 7)};
  std::vector<uint32_t> pixeles[2];
  for (int i = 0; i < 2; ++i) {
    Renderizador r;
    iniciarConSerif(r);
    r.redimensionar(700, 300);
    r.marcas = i == 0 ? enOrden : desordenadas;
    r.renderizarEnBuffer(d);
    pixeles[i] = r.buffer;
  }
  EXPECT_EQ(pixeles[0], pixeles[1]);
  // A render without marks must differ; otherwise the equality above would hold even if no mark
  // were ever drawn.
  Renderizador sin;
  iniciarConSerif(sin);
  sin.redimensionar(700, 300);
  sin.renderizarEnBuffer(d);
  EXPECT_NE(sin.buffer, pixeles[0]);
}
