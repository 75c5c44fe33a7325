/*
 * Checks how a Renderizador measures and draws text, first with no font loaded and then with real
 * font files. Most tests build a fresh renderer, load Liberation Serif through iniciarConSerif and
 * compare medirTexto, alturaLinea and ascenderDe with expected pixels. Drawing tests paint on a
 * white buffer and look for pixels that changed, so white has to stay the background. The last two
 * tests cover how a family name becomes a font file, and what happens when none is found.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "renderizador/fuentes.h"
#include "shared/tests/soporte/archivos_prueba.h"
#include "soporte.h"

using renderizador::Renderizador;

// At zoom 1.5 a 10-point line is 1.2 · 10 · 1.5 = 18 pixels high and its ascent is 10 · 1.5 = 15.
// Layout can therefore still stack lines when no font is loaded, although text has no width and
// drawing it leaves every pixel white.
TEST(Fuentes, SinFuentesElTextoNoOcupaYLasLineasSonDeUnoComaDos) {
  Renderizador r;
  r.setZoom(1.5f);
  EXPECT_EQ(r.medirTexto("Hola", formato(10)), 0);
  EXPECT_EQ(r.alturaLinea(formato(10)), 18);
  EXPECT_EQ(r.ascenderDe(formato(10)), 15);
  r.redimensionar(50, 50);
  r.limpiarBuffer(0xFFFFFFFFu);
  r.renderizarTexto("Hola", 5, 30, formato(10));
  for (uint32_t p : r.buffer) ASSERT_EQ(p, 0xFFFFFFFFu);
}

// A failed inicializar must leave both pointers null, so that the same object can be initialised
// again with a file that exists.
TEST(Fuentes, UnArchivoQueNoAbreDejaElRenderizadorComoEstaba) {
  Renderizador r;
  EXPECT_FALSE(r.inicializar(rutaFuente("no-existe.ttf")));
  EXPECT_EQ(r.libreria, nullptr);
  EXPECT_EQ(r.fuentes, nullptr);
  EXPECT_TRUE(r.inicializar(rutaFuente("LiberationSerif-Regular.ttf")));
}

TEST(Fuentes, MedidasDeLiberationSerif) {
  Renderizador r;
  iniciarConSerif(r);
  // Unhinted advances scale with the zoom: a word at 200 % is twice its width at 100 %, give or
  // take the pixel each rounds down.
  const int hola = r.medirTexto("Hola", formato(12));
  EXPECT_GT(hola, 15);
  r.setZoom(2.0f);
  // A true width of 20.4 gives 20 and then 40, while 20.6 gives 20 and then 41, hence the two
  // bounds.
  EXPECT_GE(r.medirTexto("Hola", formato(12)), 2 * hola);
  EXPECT_LE(r.medirTexto("Hola", formato(12)), 2 * hola + 1);
  r.setZoom(1.0f);
  // Unhinted metrics of a 12-point line: 13.8 points high, ascent 10.7.
  EXPECT_EQ(r.alturaLinea(formato(12)), 13);
  // Both metrics are cut down, not rounded: 13.8 becomes 13 and 10.7 becomes 10.
  EXPECT_EQ(r.ascenderDe(formato(12)), 10);
  // Sub- and superscripts keep the line of full-size text but measure smaller.
  EXPECT_EQ(r.alturaLinea(formato(12, false, 2)), r.alturaLinea(formato(12)));
  // The reduced size is 12 · 0.65 = 7.8 points.
  EXPECT_EQ(r.medirTexto("Hola", formato(12, false, 2)), r.medirTexto("Hola", formato(12 * 0.65f)));
}

// Bold widens the advance of each glyph, so three letters show three times the extra. The cases
// fit size / 24 cut to an integer with a minimum of 1: 47 gives 1, 48 gives 2, 72 gives 3, and 12
// would give 0 but is raised to 1.
TEST(Fuentes, LaNegritaSumaUnExtraPorGlifoSegunElTamano) {
  Renderizador r;
  iniciarConSerif(r);
  const struct {
    float tamano;
    int extra;
  } casos[] = {{47, 1}, {48, 2}, {72, 3}, {12, 1}};
  for (const auto& c : casos) {
    EXPECT_EQ(r.medirTexto("iii", formato(c.tamano, true)) - r.medirTexto("iii", formato(c.tamano)), 3 * c.extra)
        << c.tamano;
  }
}

namespace {

// Returns a copy of the buffer, so a picture stays intact when the next call clears and repaints
// the same renderer.
std::vector<uint32_t> pintar(Renderizador& r, const std::function<void()>& dibujo) {
  r.redimensionar(300, 120);
  r.limpiarBuffer(0xFFFFFFFFu);
  dibujo();
  return r.buffer;
}

// Leftmost and topmost columns and rows with ink.
std::pair<int, int> esquinaTinta(const std::vector<uint32_t>& p, int ancho) {
  // Both values stay at INT32_MAX when the buffer is all white, which callers use to detect that
  // nothing was drawn.
  int x = INT32_MAX, y = INT32_MAX;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != 0xFFFFFFFFu) {
      // Column and row are minimised separately, so the resulting corner may itself be a white
      // pixel.
      x = std::min(x, int(i % ancho));
      y = std::min(y, int(i / ancho));
    }
  }
  return {x, y};
}

int fondoTinta(const std::vector<uint32_t>& p, int ancho) {
  // With no ink the result is -1, a row that cannot occur.
  int y = -1;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != 0xFFFFFFFFu) y = std::max(y, int(i / ancho));
  }
  return y;
}

}  // namespace

TEST(Fuentes, DibujarAvanzaLoMismoQueMide) {
  Renderizador r;
  iniciarConSerif(r);
  for (bool negrita : {false, true}) {
    const nucleo::Formato f = formato(30, negrita);
    const auto junto = pintar(r, [&] { r.renderizarTexto("Vamos", 10, 60, f); });
    const auto partes = pintar(r, [&] {
      r.renderizarTexto("Va", 10, 60, f);
      // The second piece starts where medirTexto says the first ends. If drawing advanced by even
      // one pixel more or less than measuring, the two pictures would differ.
      r.renderizarTexto("mos", 10 + r.medirTexto("Va", f), 60, f);
    });
    // Shaping "Va" alone loses only kerning with "m" (none in this face): same pixels.
    EXPECT_EQ(junto, partes) << negrita;
  }
}

// The letter x has no descender, so its lowest inked row follows the baseline. Since all three
// glyphs have the same pixel size, any difference between those rows comes from the baseline shift
// alone.
TEST(Fuentes, SuperindiceYSubindiceMuevenLaLineaBase) {
  Renderizador r;
  iniciarConSerif(r);
  // A 7-pixel glyph drawn plainly, then as 12-point super- and subscript (7 pixels too).
  const auto normal = pintar(r, [&] { r.renderizarTexto("x", 10, 60, formato(7)); });
  const auto sup = pintar(r, [&] { r.renderizarTexto("x", 10, 60, formato(12, false, 2)); });
  const auto sub = pintar(r, [&] { r.renderizarTexto("x", 10, 60, formato(12, false, 1)); });
  // Rows grow downwards, so the superscript ends 3 rows higher and the subscript 1 row lower.
  EXPECT_EQ(fondoTinta(sup, 300), fondoTinta(normal, 300) - 3);
  EXPECT_EQ(fondoTinta(sub, 300), fondoTinta(normal, 300) + 1);
}

TEST(Fuentes, DoscientosPuntosAZoomCuatro) {
  Renderizador r;
  iniciarConSerif(r);
  r.setZoom(4.0f);
  // 200 points at zoom 4 are 800 pixels per em, larger than the 400 by 300 buffer used below.
  const nucleo::Formato f = formato(200, true);
  EXPECT_GT(r.alturaLinea(f), 800);
  EXPECT_GT(r.medirTexto("W", f), 600);
  r.redimensionar(400, 300);
  r.limpiarBuffer(0xFFFFFFFFu);
  r.renderizarTexto("W", -100, 500, f);  // mostly outside: clipped, no write past the buffer
  // Some ink must remain: clipping drops the outside part of the glyph but not the whole glyph.
  EXPECT_NE(esquinaTinta(r.buffer, 400).first, INT32_MAX);
}

TEST(Fuentes, FamiliasDeLaTablaSeBuscanEnLasCarpetasYSinoQuedaLaPorDefecto) {
  const prueba::CarpetaPropia propia;
  const std::filesystem::path& carpeta = propia.ruta;
  ASSERT_FALSE(carpeta.empty());
  std::filesystem::copy_file(rutaFuente("LiberationSans-Regular.ttf"), carpeta / "arial.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  Renderizador r;
  renderizador::LocalizadorFuentes loc;
  loc.carpetas = {carpeta.string()};
  // With the system lookup off, only the test's own folder can supply a family, so the result does
  // not depend on the fonts installed on the machine.
  loc.usarFontconfig = false;
  r.setLocalizador(loc);
  ASSERT_TRUE(r.inicializar(rutaFuente("LiberationSerif-Regular.ttf")));
  nucleo::Formato arial = formato(40), minusculas = formato(40), calibri = formato(40);
  arial.fuente = "Arial";
  minusculas.fuente = "arial";
  calibri.fuente = "Calibri";
  // Width serves to tell the faces apart: a family that falls back to the default must measure
  // exactly the same as this.
  const int serif = r.medirTexto("Temas", formato(40));
  EXPECT_NE(r.medirTexto("Temas", arial), serif);
  // The family name is matched with its case, so "arial" falls back to the default although
  // arial.ttf is in the folder.
  EXPECT_EQ(r.medirTexto("Temas", minusculas), serif);
  EXPECT_EQ(r.medirTexto("Temas", calibri), serif);
  // Missing families are remembered, not retried.
  std::filesystem::copy_file(rutaFuente("LiberationSans-Regular.ttf"), carpeta / "calibri.ttf");
  EXPECT_EQ(r.medirTexto("Temas", calibri), serif);
  EXPECT_EQ(r.fuentes->cache.count("Calibri"), 1u);
  // The failed search leaves an entry with a null face, and that entry is why the file copied
  // above goes unnoticed.
  EXPECT_EQ(r.fuentes->cache.at("Calibri").caraFt, nullptr);
}

// A known family may resolve to its metric-compatible substitute, but an unknown one must give an
// empty path, not whatever font the system would offer as nearest.
TEST(Fuentes, LaFamiliaCompatibleDeDebianSeAceptaSoloSiEsEsaMisma) {
  renderizador::LocalizadorFuentes loc;
  const std::string ruta = loc.buscar("Times New Roman", "times.ttf");
  ASSERT_FALSE(ruta.empty());  // fonts-liberation2 is a dependency
  EXPECT_NE(ruta.find("LiberationSerif"), std::string::npos);
  EXPECT_TRUE(loc.buscar("Gotham Imaginaria", "").empty());
  EXPECT_EQ(renderizador::familiaCompatible("Verdana"), "DejaVu Sans");
}
