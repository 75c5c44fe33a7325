#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "lienzo.h"
#include "nucleo/presentacion.h"
#include "renderizador/fuentes.h"
#include "renderizador/renderizador.h"

namespace {

using renderizador::Renderizador;

nucleo::ContenidoTexto texto(const std::string& s, float pt = 24, bool subrayado = false) {
  nucleo::ContenidoTexto t;
  nucleo::Fragmento f;
  f.texto = s;
  f.tamano = pt;
  f.subrayado = subrayado;
  t.fragmentos.push_back(f);
  return t;
}

// Rows with any ink, from the top.
std::vector<int> filasConTinta(Lienzo& l, int w, int h) {
  std::vector<int> filas;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (l.alfa(x, y) > 0) {
        filas.push_back(y);
        break;
      }
    }
  }
  return filas;
}

// The first (or, from the right, the last) column with ink in the rows y0..y1; -1 when none.
int columnaConTinta(Lienzo& l, int w, int y0, int y1, bool desdeLaDerecha = false) {
  for (int i = 0; i < w; ++i) {
    const int x = desdeLaDerecha ? w - 1 - i : i;
    for (int y = y0; y < y1; ++y) {
      if (l.alfa(x, y) > 0) return x;
    }
  }
  return -1;
}

TEST(Texto, FamiliasDeLaTablaSeResuelvenConFontconfig) {
  Renderizador r;
  ASSERT_TRUE(r.inicializar(renderizador::OrigenFuentes{{}, true}));
  struct Caso {
    const char* familia;
    bool negrita, cursiva;
    const char* archivo;
  };
  const Caso casos[] = {
      {"Arial", false, false, "LiberationSans-Regular.ttf"},
      {"Calibri", true, false, "Carlito-Bold.ttf"},
      {"Times New Roman", false, true, "LiberationSerif-Italic.ttf"},
      {"Courier New", true, true, "LiberationMono-BoldItalic.ttf"},
      {"Tahoma", false, true, "DejaVuSans.ttf"},  // no italic column: upright
      {"Tahoma", true, true, "DejaVuSans.ttf"},
      {"Georgia", true, false, "DejaVuSerif-Bold.ttf"},
  };
  for (const Caso& c : casos) {
    const std::string ruta = r.fuentes->rutaArchivoFuente(c.familia, c.negrita, c.cursiva);
    EXPECT_EQ(ruta.substr(ruta.rfind('/') + 1), c.archivo) << c.familia;
  }
  EXPECT_EQ(r.fuentes->rutaArchivoFuente("arial", false, false), "");
  EXPECT_EQ(r.fuentes->rutaArchivoFuente("Papyrus", false, false), "");
}

TEST(Texto, NombresDesconocidosUsanLaEntradaDeArial) {
  Renderizador r;
  ASSERT_TRUE(r.inicializar(renderizador::OrigenFuentes{{}, true}));
  renderizador::Cara* arial = r.fuentes->obtener("Arial", false, false);
  ASSERT_NE(arial, nullptr);
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(r.fuentes->obtener("Papyrus" + std::to_string(i), false, false), arial);
  }
  EXPECT_EQ(r.fuentes->obtener("arial", false, false), arial);
  EXPECT_EQ(r.fuentes->caras.size(), 1u);
}

// A fonts folder of our own: Arial's files are Liberation Sans, Georgia has no italic file.
class CarpetaFuentes : public ::testing::Test {
protected:
  QTemporaryDir dir;
  void SetUp() override {
    const QString lib = "/usr/share/fonts/truetype/liberation/";
    ASSERT_TRUE(QFile::copy(lib + "LiberationSans-Regular.ttf", dir.filePath("arial.ttf")));
    ASSERT_TRUE(QFile::copy(lib + "LiberationSans-Italic.ttf", dir.filePath("ariali.ttf")));
    ASSERT_TRUE(QFile::copy(lib + "LiberationSerif-Regular.ttf", dir.filePath("georgia.ttf")));
  }
  renderizador::OrigenFuentes origen() { return {{dir.path().toStdString()}, false}; }
};

TEST_F(CarpetaFuentes, UnArchivoQueFaltaCaeEnArialYSeIntentaUnaVez) {
  Renderizador r;
  ASSERT_TRUE(r.inicializar(origen()));
  renderizador::Cara* ariali = r.fuentes->obtener("Arial", false, true);
  ASSERT_NE(ariali, nullptr);
  EXPECT_EQ(r.fuentes->obtener("Georgia", false, true), ariali);
  EXPECT_EQ(r.fuentes->caras.count("Georgia|-c"), 1u);
  EXPECT_EQ(r.fuentes->caras.at("Georgia|-c").ftCairo, nullptr);
  // Found later, the file is not picked up: the failure stays recorded.
  ASSERT_TRUE(QFile::copy("/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf",
                          dir.filePath("georgiai.ttf")));
  EXPECT_EQ(r.fuentes->obtener("Georgia", false, true), ariali);
  EXPECT_NE(r.fuentes->obtener("Georgia", false, false), ariali);
  EXPECT_EQ(r.fuentes->obtener("Arial", true, false), nullptr);  // no arialbd.ttf: no face
}

TEST(Texto, AnchoDelSubrayado) {
  struct Caso {
    float pt;
    double ancho;
  };
  const Caso casos[] = {{24, 32.0 / 14}, {12, 16.0 / 14}, {9, 1.0}};
  for (const Caso& c : casos) {
    Renderizador r;
    ASSERT_TRUE(r.inicializar(renderizador::OrigenFuentes{{}, true}));
    Lienzo l(200, 80);
    // Spaces have no ink: what is drawn is the underline alone.
    r.dibujarTexto(l.cr, texto("      ", c.pt, true), 200, 80);
    double suma = 0;
    for (int y = 0; y < 80; ++y) suma += l.alfa(5, y) / 255.0;
    EXPECT_NEAR(suma, c.ancho, 0.02) << c.pt;
  }
}

TEST(Texto, LineasVaciasYSangria) {
  Renderizador r;
  ASSERT_TRUE(r.inicializar(renderizador::OrigenFuentes{{}, true}));
  Lienzo l(300, 300);
  r.dibujarTexto(l.cr, texto("I\n\nI"), 300, 300);
  const auto filas = filasConTinta(l, 300, 300);
  ASSERT_FALSE(filas.empty());
  // Three lines of one font: the second letter starts two line heights below the first.
  int saltos = 0;
  for (size_t i = 1; i < filas.size(); ++i) saltos += filas[i] != filas[i - 1] + 1;
  EXPECT_EQ(saltos, 1);

  nucleo::ContenidoTexto t = texto("I\nI");
  t.sangria = 18;
  Lienzo s(300, 300);
  r.dibujarTexto(s.cr, t, 300, 300);
  const int a = columnaConTinta(s, 300, 0, 30);
  const int b = columnaConTinta(s, 300, 30, 80);
  EXPECT_NEAR(a - b, 24, 1);
  // A title ignores indent and alignment.
  t.rol = nucleo::RolTexto::Titulo1;
  t.alineacion = 2;
  Lienzo ti(300, 300);
  r.dibujarTexto(ti.cr, t, 300, 300);
  EXPECT_EQ(columnaConTinta(ti, 300, 0, 30), b);
}

TEST(Texto, ElCorteDejaElEspacioAlFinalYUnaCajaSinAlturaDibujaUnaLinea) {
  Renderizador r;
  ASSERT_TRUE(r.inicializar(renderizador::OrigenFuentes{{}, true}));
  // Right-aligned in a box too narrow for both words: each line ends at the box's right edge,
  // the first one with its trailing spaces.
  nucleo::ContenidoTexto t = texto("II  II");
  t.alineacion = 2;
  Lienzo l(40, 100);
  r.dibujarTexto(l.cr, t, 40, 100);
  int derecha1 = -1, derecha2 = -1;
  for (int x = 0; x < 40; ++x) {
    for (int y = 0; y < 34; ++y) if (l.alfa(x, y)) derecha1 = x;
    for (int y = 38; y < 72; ++y) if (l.alfa(x, y)) derecha2 = x;
  }
  ASSERT_GT(derecha1, 0);
  ASSERT_GT(derecha2, 0);
  EXPECT_LT(derecha1, derecha2 - 5);  // the spaces kept at the end of line 1 push it left
  Lienzo c(200, 100);
  r.dibujarTexto(c.cr, texto("II\nII\nII"), 200, 0);
  for (int y : filasConTinta(c, 200, 100)) EXPECT_LT(y, 1);  // clipped to one pixel of height
}

TEST(Texto, ElJustificadoEstiraSoloLasLineasCortadas) {
  Renderizador r;
  ASSERT_TRUE(r.inicializar(renderizador::OrigenFuentes{{}, true}));
  const std::string s = "uno dos tres cuatro cinco seis siete ocho\nnueve diez once doce trece catorce";
  int derecha[2][4];  // [alignment 0 or 3][line]
  for (int j = 0; j < 2; ++j) {
    nucleo::ContenidoTexto t = texto(s, 12);
    t.alineacion = j == 0 ? 0 : 3;
    Lienzo l(200, 200);
    r.dibujarTexto(l.cr, t, 200, 200);
    const auto filas = filasConTinta(l, 200, 200);
    ASSERT_FALSE(filas.empty());
    // Lines are one line height apart (about 18.4 px at 16 px): sample the middle of each.
    for (int k = 0; k < 4; ++k) derecha[j][k] = columnaConTinta(l, 200, k * 18 + 2, k * 18 + 16, true);
  }
  EXPECT_GT(derecha[1][0], derecha[0][0]);  // wrapped: stretched towards the right edge
  EXPECT_EQ(derecha[1][1], derecha[0][1]);  // ended by the line break: natural spacing
  EXPECT_EQ(derecha[1][3], derecha[0][3]);  // the last line: natural spacing
}

// cairo may keep a face after the renderer that opened it is gone: drawing through the context
// afterwards must still find it alive.
TEST(Texto, LaCaraSobreviveAlRenderizadorMientrasCairoLaUse) {
  Lienzo l(200, 60);
  {
    Renderizador r;
    ASSERT_TRUE(r.inicializar(renderizador::OrigenFuentes{{}, true}));
    r.dibujarTexto(l.cr, texto("Hola"), 200, 60);
    cairo_set_font_face(l.cr, r.fuentes->obtener("Arial", false, false)->caraCairo);
  }
  cairo_set_font_size(l.cr, 20);
  cairo_glyph_t g{36, 10, 40};
  cairo_show_glyphs(l.cr, &g, 1);
  EXPECT_EQ(cairo_status(l.cr), CAIRO_STATUS_SUCCESS);
  for (int i = 0; i < 20; ++i) {
    Renderizador r;
    ASSERT_TRUE(r.inicializar(renderizador::OrigenFuentes{{}, true}));
    r.dibujarTexto(l.cr, texto("Hola"), 200, 60);
  }
}

// A tiny thumbnail or a huge scale track asks FreeType for sizes it refuses; the context must stay
// usable for what comes after.
TEST(Texto, TamanosQueFreetypeRechazaNoArruinanElContexto) {
  Renderizador r;
  ASSERT_TRUE(r.inicializar(renderizador::OrigenFuentes{{}, true}));
  for (double escala : {0.01, 0.0001, 3000.0, 1e6}) {
    Lienzo l(64, 64);
    cairo_save(l.cr);
    cairo_scale(l.cr, escala, escala);
    r.dibujarTexto(l.cr, texto("Hola mundo", 18, true), 300, 80);
    cairo_restore(l.cr);
    EXPECT_EQ(cairo_status(l.cr), CAIRO_STATUS_SUCCESS) << escala;
    cairo_set_source_rgb(l.cr, 1, 0, 0);
    cairo_paint(l.cr);
    EXPECT_EQ(l.pixel(30, 30), 0xFFFF0000u) << escala;
  }
}

TEST(Texto, SinParteDeFuentesNoSeDibujaTexto) {
  nucleo::Presentacion p;
  p.diapositivas.resize(1);
  nucleo::Elemento e;
  e.ancho = 200;
  e.alto = 50;
  e.contenido = texto("Hola");
  p.diapositivas[0].elementos.push_back(e);
  p.diapositivas[0].fondo = 0;
  Renderizador r;
  Lienzo l(200, 50);
  r.dibujarDiapositiva(l.cr, p, p.diapositivas[0]);
  EXPECT_TRUE(filasConTinta(l, 200, 50).empty());
  ASSERT_TRUE(r.inicializar(renderizador::OrigenFuentes{{}, true}));
  r.dibujarDiapositiva(l.cr, p, p.diapositivas[0]);
  EXPECT_FALSE(filasConTinta(l, 200, 50).empty());
}

}  // namespace
