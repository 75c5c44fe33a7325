/*
 * Checks the PowerPoint import by feeding it packages and comparing the resulting model, and the
 * report of what was left out, with fixed values. Most tests write shape markup with small string
 * builders; diapositivaXml wraps it in a slide, armar zips the parts, and importar loads that
 * archive from memory and imports it. importarUna runs this whole path for a single slide. A few
 * tests go through a file path instead, with packages written by LibreOffice or a temporary file.
 * Boxes are given in pixels of 9525 EMU, so on the default 1280 × 720 slide the expected numbers
 * equal the ones written.
 */
#include "importacion/pptx.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <clocale>
#include <cmath>

#include "importacion/zip.h"
#include "nucleo/presentacion.h"
#include "shared/tests/soporte/zip_prueba.h"

namespace {

using nucleo::Elemento;
using nucleo::Presentacion;
using Omitidos = std::vector<std::pair<std::string, int32_t>>;

// Declared on the root of each presentation and slide part. The fragments use these prefixes
// without declaring them, and a namespace-aware XML reader stops with an error at an undeclared
// prefix.
const char kEspacios[] =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\"";

// Slide i refers to relationship rId<i>, the same ids armar writes, so the two must change
// together. Slide ids start at 255 + 1 = 256, the lowest the format allows. An empty tamano leaves
// the size element out altogether.
std::string presentacionXml(size_t diapositivas, const std::string& tamano = "") {
  std::string s = std::string("<p:presentation ") + kEspacios + "><p:sldIdLst>";
  for (size_t i = 1; i <= diapositivas; ++i)
    s += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"rId" + std::to_string(i) + "\"/>";
  return s + "</p:sldIdLst>" + tamano + "</p:presentation>";
}

// The relationships carry no Type attribute, so an importer can classify them here by target
// alone. Ids and targets go in unescaped and must not contain XML special characters.
std::string relsXml(const std::vector<std::pair<std::string, std::string>>& rels) {
  std::string s = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, destino] : rels) s += "<Relationship Id=\"" + id + "\" Target=\"" + destino + "\"/>";
  return s + "</Relationships>";
}

// A slide part around the shape tree's children, with what follows the tree (transition, timing).
std::string diapositivaXml(const std::string& arbol, const std::string& despues = "") {
  // The two empty elements are the tree's own group properties, which precede the shapes. What
  // follows the tree goes after cSld, where the format keeps transitions and timing.
  return std::string("<p:sld ") + kEspacios + "><p:cSld><p:spTree><p:nvGrpSpPr/><p:grpSpPr/>" + arbol +
         "</p:spTree></p:cSld>" + despues + "</p:sld>";
}

// The contents of a test package. armar derives the presentation part, the part names and the
// relationship files from it, so a test fills in just what it is about.
struct Paquete {
  std::vector<std::string> diapositivas;  // slide parts, ppt/slides/slideN.xml
  // 12192000 / 9525 = 1280 and 6858000 / 9525 = 720, so the default slide matches the 16:9 canvas
  // and nothing is scaled.
  std::string tamano = "<p:sldSz cx=\"12192000\" cy=\"6858000\"/>";
  // Further entries such as media or macros, added as they are, with their full names inside the
  // package.
  std::vector<prueba::EntradaZip> otras;
  std::vector<std::pair<std::string, std::string>> relsDiapositiva;  // the same for every slide
};

// Parts are stored, so a test can edit their bytes in place; LibreOffice's packages cover deflate.
std::string armar(const Paquete& p) {
  // The trailing 0 selects storing without compression. Tests that search the finished archive for
  // text depend on it.
  std::vector<prueba::EntradaZip> e = {{"ppt/presentation.xml", presentacionXml(p.diapositivas.size(), p.tamano), 0}};
  std::vector<std::pair<std::string, std::string>> rels;
  // Part names and relationship ids count from 1 while the vector counts from 0, hence the i - 1
  // below.
  for (size_t i = 1; i <= p.diapositivas.size(); ++i) {
    const std::string n = std::to_string(i);
    rels.emplace_back("rId" + n, "slides/slide" + n + ".xml");
    e.push_back({"ppt/slides/slide" + n + ".xml", p.diapositivas[i - 1], 0});
    // Written even when relsDiapositiva is empty; the slide then has a relationships part without
    // entries.
    e.push_back({"ppt/slides/_rels/slide" + n + ".xml.rels", relsXml(p.relsDiapositiva), 0});
  }
  e.push_back({"ppt/_rels/presentation.xml.rels", relsXml(rels), 0});
  e.insert(e.end(), p.otras.begin(), p.otras.end());
  return prueba::armarZip(e);
}

// Returns false both when the bytes do not load as a ZIP and when the import fails. In the first
// case informe is left untouched, so a test of the error text has to call the path version of
// importarPptx.
bool importar(const std::string& zipBytes, Presentacion& p, importacion::Informe& informe) {
  importacion::ArchivoZip zip;
  if (!zip.cargarMemoria(zipBytes)) return false;
  return importacion::importarPptx(zip, p, informe);
}

// One slide's import; fails the test when nothing imports.
Presentacion importarUna(const std::string& arbol, const std::string& despues = "",
                         importacion::Informe* informe = nullptr, Paquete p = {}) {
  // Replaces whatever slides the caller put in p; its size, extra entries and slide relationships
  // are kept.
  p.diapositivas = {diapositivaXml(arbol, despues)};
  Presentacion pres;
  importacion::Informe local;
  // EXPECT and not ASSERT, because gtest's fatal assertions contain a plain return and do not
  // compile in a function that returns a value.
  EXPECT_TRUE(importar(armar(p), pres, informe ? *informe : local));
  return pres;
}

// An empty xfrm yields a shape without a position. extra lands after the geometry but still inside
// spPr, which is the place for fills and lines.
std::string forma(const std::string& prst, const std::string& xfrm, const std::string& extra = "") {
  return "<p:sp><p:spPr>" + xfrm + "<a:prstGeom prst=\"" + prst + "\"/>" + extra + "</p:spPr></p:sp>";
}
// EMU are whole numbers, so the product is rounded: 10 px gives 95250, and 100.5 px gives
// 957262.5, written as 957263.
std::string xfrmPx(double x, double y, double w, double h) {
  auto emu = [](double v) { return std::to_string(int64_t(std::llround(v * 9525))); };
  return "<a:xfrm><a:off x=\"" + emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(w) + "\" cy=\"" + emu(h) +
         "\"/></a:xfrm>";
}
// An empty ph makes an ordinary text shape instead of a placeholder, and an empty xfrm leaves its
// position to the importer. cuerpo is the paragraphs, without the txBody element around them.
std::string texto(const std::string& ph, const std::string& cuerpo, const std::string& xfrm = "") {
  return "<p:sp><p:nvSpPr><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr><p:spPr>" + xfrm + "</p:spPr><p:txBody>" + cuerpo +
         "</p:txBody></p:sp>";
}

// Half an EMU is about 5e-5 px, more than this tolerance. Boxes passed through xfrmPx must
// therefore be whole EMU, or the rounding there alone makes the check fail.
void esperarCaja(const Elemento& e, double x, double y, double w, double h) {
  EXPECT_NEAR(e.x, x, 1e-6);
  EXPECT_NEAR(e.y, y, 1e-6);
  EXPECT_NEAR(e.ancho, w, 1e-6);
  EXPECT_NEAR(e.alto, h, 1e-6);
}

// --- LibreOffice's own packages ---

TEST(ImportarPptx, PresentacionDeLibreOffice16x9) {
  Presentacion p;
  importacion::Informe informe;
  ASSERT_TRUE(importacion::importarPptx(VELMORA_DATOS "/presentacion_16x9.pptx", p, informe)) << informe.error;
  EXPECT_EQ(informe.error, "");
  EXPECT_EQ(p.aspecto, 0);
  // The imported presentation does not take the .pptx path as its own, and it counts as modified
  // from the start.
  EXPECT_TRUE(p.ruta.empty());
  EXPECT_TRUE(p.modificado);
  // Fatal, because the lines below index into the vector; the same holds for the other ASSERT
  // checks on sizes and element kinds.
  ASSERT_EQ(p.diapositivas.size(), 2u);
  const nucleo::Diapositiva& d = p.diapositivas[0];
  ASSERT_EQ(d.elementos.size(), 5u);

  // The title: black text although its underline is green.
  const Elemento& titulo = d.elementos[0];
  ASSERT_TRUE(titulo.texto());
  esperarCaja(titulo, 720000 / 9525.0, 360000 / 9525.0, 10728000 / 9525.0, 1080000 / 9525.0);
  EXPECT_EQ(titulo.texto()->rol, nucleo::RolTexto::Titulo1);
  // Alignment codes are those of leerTxBody: 0 when no other applies, 1 centred, 2 right, 3
  // justified.
  EXPECT_EQ(titulo.texto()->alineacion, 1);
  ASSERT_EQ(titulo.texto()->fragmentos.size(), 1u);
  const nucleo::Fragmento& t = titulo.texto()->fragmentos[0];
  EXPECT_EQ(t.texto, "Ciencias naturales");
  EXPECT_EQ(t.fuente, "Calibri");
  // The default for Titulo1 is 44, so 24 can only come from the run's own size.
  EXPECT_FLOAT_EQ(t.tamano, 24);
  EXPECT_TRUE(t.negrita);
  EXPECT_TRUE(t.subrayado);
  EXPECT_EQ(t.color, 0xFF000000u);

  const Elemento& cuerpo = d.elementos[1];
  ASSERT_TRUE(cuerpo.texto());
  EXPECT_EQ(cuerpo.texto()->rol, nucleo::RolTexto::Parrafo);
  ASSERT_EQ(cuerpo.texto()->fragmentos.size(), 2u);
  // A paragraph break is appended to the last fragment before it, so the newline belongs to the
  // first run and not to the second.
  EXPECT_EQ(cuerpo.texto()->fragmentos[0].texto, "Plantas\n");
  EXPECT_EQ(cuerpo.texto()->fragmentos[1].texto, "Animales");
  EXPECT_EQ(cuerpo.texto()->fragmentos[0].fuente, "Arial");
  EXPECT_TRUE(cuerpo.texto()->fragmentos[0].cursiva);
  EXPECT_EQ(cuerpo.texto()->fragmentos[0].color, 0xFF1F4E79u);

  const Elemento& rectangulo = d.elementos[2];
  ASSERT_TRUE(rectangulo.forma());
  EXPECT_EQ(rectangulo.forma()->tipo, nucleo::TipoForma::Rectangulo);
  EXPECT_EQ(rectangulo.forma()->relleno, 0xFF70AD47u);
  EXPECT_EQ(rectangulo.forma()->borde, 0xFFC00000u);
  EXPECT_FALSE(rectangulo.forma()->sinBorde);
  EXPECT_EQ(rectangulo.forma()->grosor, 1);

  const Elemento& elipse = d.elementos[3];
  ASSERT_TRUE(elipse.forma());
  EXPECT_EQ(elipse.forma()->tipo, nucleo::TipoForma::Circulo);
  EXPECT_EQ(elipse.forma()->relleno, 0xFFFFC000u);
  EXPECT_TRUE(elipse.forma()->sinBorde);

  const Elemento& imagen = d.elementos[4];
  ASSERT_TRUE(imagen.imagen());
  EXPECT_EQ(imagen.imagen()->formato, "png");
  // The picture's own pixels, not its 151 × 113 box.
  EXPECT_EQ(imagen.imagen()->ancho, 40u);
  EXPECT_EQ(imagen.imagen()->alto, 30u);
  // Opens the package a second time to compare bytes: the model must hold the media part exactly
  // as stored, not a re-encoded picture.
  importacion::ArchivoZip zip;
  ASSERT_TRUE(zip.cargar(VELMORA_DATOS "/presentacion_16x9.pptx"));
  std::vector<uint8_t> png;
  ASSERT_TRUE(zip.extraer("ppt/media/image1.png", png));
  EXPECT_EQ(imagen.imagen()->datos.copia(), png);

  // Layers follow the order of the shapes in the slide, starting at 0, and group 0 means that the
  // element belongs to none.
  for (size_t i = 0; i < d.elementos.size(); ++i) {
    EXPECT_EQ(d.elementos[i].capa, int32_t(i));
    EXPECT_EQ(d.elementos[i].grupo, 0u);
  }

  // The second slide: one group of a rectangle and an ellipse, where LibreOffice put them.
  const nucleo::Diapositiva& g = p.diapositivas[1];
  ASSERT_EQ(g.grupos.size(), 1u);
  EXPECT_EQ(g.grupos[0].nombre, "Grupo 1");
  ASSERT_EQ(g.elementos.size(), 2u);
  for (const Elemento& e : g.elementos) EXPECT_EQ(e.grupo, g.grupos[0].id);
  esperarCaja(g.elementos[0], 1440000 / 9525.0, 1440000 / 9525.0, 1440000 / 9525.0, 1440000 / 9525.0);
  // The preset is judged by its box: equal sides of 1440000 EMU make the rectangle a square.
  EXPECT_EQ(g.elementos[0].forma()->tipo, nucleo::TipoForma::Cuadrado);

  // One real transition (the second slide's empty one is none), the notes and the unknown font.
  EXPECT_EQ(informe.omitidos, (Omitidos{{"Transiciones", 1},
                                        {"Notas del orador", 1},
                                        {"Fuentes sustituidas por la predeterminada", 1}}));
}

// The slide is 960 × 720 px and the 4:3 canvas 1024 × 768, so both axes grow by 16/15. The
// Argentine locale writes decimals with a comma, which would upset number parsing that follows it.
// If that locale is not installed, setlocale changes nothing and the test runs under the current
// one.
TEST(ImportarPptx, PresentacionDeLibreOffice4x3EscalaAlLienzo) {
  // Numbers of the package never follow the process locale.
  std::setlocale(LC_ALL, "es_AR.UTF-8");
  Presentacion p;
  importacion::Informe informe;
  ASSERT_TRUE(importacion::importarPptx(VELMORA_DATOS "/presentacion_4x3.pptx", p, informe)) << informe.error;
  EXPECT_EQ(p.aspecto, 1);
  const Elemento& titulo = p.diapositivas[0].elementos[0];
  // The font size is scaled with the slide: 24 × 1024 / 960 = 25.6.
  EXPECT_FLOAT_EQ(titulo.texto()->fragmentos[0].tamano, 25.6f);
  EXPECT_NEAR(titulo.x, 720000 / 9525.0 * 1024 / 960, 1e-9);
  EXPECT_NEAR(titulo.alto, 1080000 / 9525.0 * 768 / 720, 1e-9);
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  std::setlocale(LC_ALL, "C");
}

// --- The driver ---

TEST(ImportarPptx, FallosDejanLaPresentacionIntacta) {
  Paquete sinDiapositivas;
  Paquete destinosPerdidos;
  destinosPerdidos.diapositivas = {diapositivaXml("")};
  std::string perdidos = armar(destinosPerdidos);
  // The closing quote makes the match land on the Target attribute; the entry names in the ZIP
  // headers are not followed by one. The text can be found because armar stores its parts
  // uncompressed.
  const size_t n = perdidos.find("slides/slide1.xml\"");  // the presentation's relationship target
  ASSERT_NE(n, std::string::npos);
  // Swapping one letter keeps the sizes and offsets of the archive unchanged, while the target now
  // reads Slides/slide1.xml, a name the package does not hold.
  perdidos[n] = 'S';
  struct Caso {
    const char* zip;
    std::string bytes;
    const char* error;
  };
  const Caso casos[] = {
      {"no es un ZIP", std::string(300, 'x'), "No se pudo abrir el archivo."},
      {"sin presentación", prueba::armarZip({{"word/document.xml", "<w:document/>"}}),
       "El archivo no es una presentación de PowerPoint (.pptx) válida."},
      {"sin diapositivas", armar(sinDiapositivas), "La presentación no tiene diapositivas."},
      {"destinos perdidos", perdidos, "No se pudo leer ninguna diapositiva."},
  };
  QTemporaryDir dir;
  // The same file is rewritten for each case, since "wb" truncates it. The temporary directory
  // removes itself when the test ends.
  for (const Caso& c : casos) {
    const std::string ruta = dir.filePath("p.pptx").toStdString();
    FILE* f = std::fopen(ruta.c_str(), "wb");
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    // The presentation starts with a slide and a path of its own, so that a failed import which
    // cleared or half filled it would show up.
    Presentacion p;
    p.agregarDiapositiva();
    p.ruta = "/tmp/mia.grz";
    const Presentacion antes = p;
    importacion::Informe informe;
    // A leftover from an earlier import: a failing one must still empty the list, not just set the
    // error.
    informe.omitidos = {{"viejo", 1}};
    EXPECT_FALSE(importacion::importarPptx(ruta, p, informe)) << c.zip;
    EXPECT_EQ(informe.error, c.error) << c.zip;
    EXPECT_TRUE(informe.omitidos.empty()) << c.zip;
    EXPECT_TRUE(p.mismoContenido(antes)) << c.zip;
    EXPECT_EQ(p.ruta, "/tmp/mia.grz");
  }
}

// The aspect follows the ratio of the sides: a square slide goes to 4:3, a ratio of 1.55 already
// to 16:9, and an upright 9:16 slide to aspect 2. Content is then stretched to the canvas on each
// axis separately.
TEST(ImportarPptx, TamanoDeDiapositivaYAspecto) {
  struct Caso {
    std::string sldSz;
    uint8_t aspecto;
    double escalaX, escalaY;  // pixels per 9525 EMU
  };
  // Expected scale is canvas side / (slide side / 9525). For cx = 1000 that is 1024 / 0.10499 =
  // 9753.6, so the ellipse at x = 10 ends up at 97536: positions far off the canvas are kept as
  // they are.
  const Caso casos[] = {
      {"", 0, 1, 1},
      {"<p:sldSz cx=\"9144000\" cy=\"6858000\"/>", 1, 1024.0 / 960, 768.0 / 720},
      {"<p:sldSz cx=\"1000\" cy=\"1000\"/>", 1, 1024 / (1000 / 9525.0), 768 / (1000 / 9525.0)},
      {"<p:sldSz cx=\"1550\" cy=\"1000\"/>", 0, 1280 / (1550 / 9525.0), 720 / (1000 / 9525.0)},
      {"<p:sldSz cx=\"6858000\" cy=\"12192000\"/>", 2, 1, 1},
      // A side of 0 (or none at all) takes the default size instead of infinite scales.
      {"<p:sldSz cx=\"0\" cy=\"6858000\"/>", 0, 1, 1},
      {"<p:sldSz cx=\"9144000\"/>", 0, 1, 1},
  };
  for (const Caso& c : casos) {
    Paquete p;
    p.tamano = c.sldSz;
    // An ellipse, because its type does not depend on the proportions of its box, which these
    // scales change.
    const Presentacion pres = importarUna(forma("ellipse", xfrmPx(10, 20, 100, 50)), "", nullptr, p);
    ASSERT_EQ(pres.diapositivas[0].elementos.size(), 1u) << c.sldSz;
    EXPECT_EQ(pres.aspecto, c.aspecto) << c.sldSz;
    esperarCaja(pres.diapositivas[0].elementos[0], 10 * c.escalaX, 20 * c.escalaY, 100 * c.escalaX, 50 * c.escalaY);
  }
}

// A slide whose part cannot be found is skipped, the others keep their order, and the import still
// succeeds. Different shapes on the first and third slides show which ones survived.
TEST(ImportarPptx, ListaDeDiapositivasYRelaciones) {
  Paquete p;
  p.diapositivas = {diapositivaXml(forma("ellipse", xfrmPx(1, 1, 10, 10))), diapositivaXml(""),
                    diapositivaXml(forma("triangle", xfrmPx(1, 1, 10, 10)))};
  p.relsDiapositiva = {{"rId7", "../notesSlides/notesSlide1.xml"}};
  p.otras = {{"ppt/vbaProject.bin", "macro"}};
  std::string bytes = armar(p);
  // The central directory comes after the parts, so the last occurrence of the name is the one
  // there. The name is 21 characters long and so is its replacement, which keeps the archive's
  // offsets valid.
  bytes.replace(bytes.rfind("ppt/slides/slide2.xml"), 21, "ppt/slides/slideX.xml");  // its central record
  Presentacion pres;
  importacion::Informe informe;
  ASSERT_TRUE(importar(bytes, pres, informe));
  ASSERT_EQ(pres.diapositivas.size(), 2u);
  EXPECT_EQ(pres.diapositivas[0].elementos[0].forma()->tipo, nucleo::TipoForma::Circulo);
  EXPECT_EQ(pres.diapositivas[1].elementos[0].forma()->tipo, nucleo::TipoForma::Triangulo);
  EXPECT_EQ(pres.canales.size(), 2u);
  // Notes are counted for the two imported slides and not for the lost one. The relationship alone
  // is enough, as the package has no notes part.
  EXPECT_EQ(informe.omitidos, (Omitidos{{"Notas del orador", 2}, {"Macros y scripts", 1}}));
}

TEST(ImportarPptx, TransicionesYAnimaciones) {
  struct Caso {
    const char* que;
    std::string despues;
    Omitidos omitidos;
  };
  // set, animEffect and animMotion count as animations, while the par and cTn containers around
  // them do not: 3 in total.
  const std::string timing =
      "<p:timing><p:tnLst><p:par><p:cTn><p:childTnLst><p:set/><p:animEffect/><p:animMotion/><p:cTn/>"
      "</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
  // A transition counts when it has an effect inside or a type; a speed alone is none. In the
  // alternative content both branches hold a transition, yet it counts once. The lists are
  // compared in order, so Animaciones must come first although the timing follows the transition
  // in the slide.
  const Caso casos[] = {
      {"vacía", "<p:transition spd=\"slow\"/>", {}},
      {"con efecto", "<p:transition><p:fade/></p:transition>" + timing, {{"Animaciones", 3}, {"Transiciones", 1}}},
      {"con tipo", "<p:transition type=\"fade\"/>", {{"Transiciones", 1}}},
      {"contenido alternativo",
       "<mc:AlternateContent><mc:Choice Requires=\"p14\"><p:transition p14:dur=\"2000\"><p:fade/></p:transition>"
       "</mc:Choice><mc:Fallback><p:transition><p:fade/></p:transition></mc:Fallback></mc:AlternateContent>",
       {{"Transiciones", 1}}},
  };
  for (const Caso& c : casos) {
    importacion::Informe informe;
    importarUna("", c.despues, &informe);
    EXPECT_EQ(informe.omitidos, c.omitidos) << c.que;
  }
}

TEST(ImportarPptx, UnaDiapositivaListadaSinFinTieneUnTope) {
  // 300 000 entries of the slide list in a few kilobytes of package, all naming one tiny slide.
  std::string lista;
  // At 22 characters an entry this makes about 6.6 MB of XML. The entries are repetitive enough
  // for compression to bring the package below the 64 KiB checked later.
  for (int i = 0; i < 300000; ++i) lista += "<p:sldId r:id=\"rId1\"/>";
  const std::string presentacion = std::string("<p:presentation ") + kEspacios + "><p:sldIdLst>" + lista +
                                   "</p:sldIdLst></p:presentation>";
  // Assembled by hand because armar writes one part per listed slide, while here every entry names
  // the same relationship.
  const std::string zip = prueba::armarZip({{"ppt/presentation.xml", presentacion},
                                            {"ppt/_rels/presentation.xml.rels", relsXml({{"rId1", "slides/s.xml"}})},
                                            {"ppt/slides/s.xml", diapositivaXml(forma("ellipse", xfrmPx(0, 0, 9, 9)))}});
  ASSERT_LT(zip.size(), 64u << 10);
  Presentacion p;
  importacion::Informe informe;
  ASSERT_TRUE(importar(zip, p, informe));
  // Loose bounds: the import must cut the list short and still succeed, and the exact cap can
  // change without touching this test.
  EXPECT_GT(p.diapositivas.size(), 1000u);
  EXPECT_LT(p.diapositivas.size(), 300000u);
}

// --- Shapes, geometry and fills ---

TEST(ImportarPptx, GeometriasYCuadrados) {
  struct Caso {
    const char* prst;
    double ancho, alto;
    nucleo::TipoForma tipo;
  };
  using T = nucleo::TipoForma;
  // The rectangle family becomes a square when the sides are nearly equal: a difference of 0.5 px
  // still passes and 1 px does not. Rounded and snipped corners fall into the same two types.
  const Caso casos[] = {
      {"rect", 100, 100.5, T::Cuadrado},   {"rect", 100, 101, T::Rectangulo},
      {"roundRect", 80, 80, T::Cuadrado},  {"snip2SameRect", 80, 40, T::Rectangulo},
      {"ellipse", 10, 30, T::Circulo},     {"trapezoid", 10, 10, T::Trapecio},
      {"star4", 10, 10, T::Estrella},      {"rightArrow", 10, 10, T::Flecha},
  };
  for (const Caso& c : casos) {
    const Presentacion p = importarUna(forma(c.prst, xfrmPx(0, 0, c.ancho, c.alto)));
    ASSERT_EQ(p.diapositivas[0].elementos.size(), 1u) << c.prst;
    EXPECT_EQ(p.diapositivas[0].elementos[0].forma()->tipo, c.tipo) << c.prst << " " << c.alto;
  }
  importacion::Informe informe;
  // Five children go in, none becomes an element and the expected count is 4, so a dropped shape
  // is not necessarily a reported one.
  const Presentacion p = importarUna(
      "<p:sp><p:spPr>" + xfrmPx(0, 0, 5, 5) + "<a:custGeom/></p:spPr></p:sp>" + forma("cloud", xfrmPx(0, 0, 5, 5)) +
          forma("rect", "") + "<p:graphicFrame><a:graphic/></p:graphicFrame><p:cxnSp/>",
      "", &informe);
  EXPECT_TRUE(p.diapositivas[0].elementos.empty());
  EXPECT_EQ(informe.omitidos, (Omitidos{{"Formas complejas, SmartArt o gráficos", 4}}));
}

TEST(ImportarPptx, RellenosYBordes) {
  struct Caso {
    const char* que;
    std::string spPr;
    uint32_t relleno, borde;
    bool sinBorde;
    uint8_t grosor;
    double opacidad;
  };
  // 12700 EMU are one point, so 25400 is 2 pt and gives grosor 1, and 57150 is 4.5 pt and gives 2.
  // An alpha of 50000 is 50 %: 127.5 rounds to 128, and it goes to the element's opacity while the
  // fill stays opaque. A later noFill clears only the alpha byte, hence 0x0000FF00.
  const Caso casos[] = {
      {"sin nada", "", 0xFF4A90D9, 0xFF1A3A5C, false, 0, 1.0},
      {"color de esquema", "<a:solidFill><a:schemeClr val=\"accent6\"/></a:solidFill>", 0xFF70AD47, 0xFF1A3A5C,
       false, 0, 1.0},
      {"hipervínculo", "<a:solidFill><a:schemeClr val=\"hlink\"/></a:solidFill>", 0xFF808080, 0xFF1A3A5C, false, 0,
       1.0},
      {"alfa", "<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/></a:srgbClr></a:solidFill>",
       0xFFFF0000, 0xFF1A3A5C, false, 0, 128 / 255.0},
      {"sin relleno", "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:noFill/>", 0x0000FF00, 0xFF1A3A5C,
       false, 0, 1.0},
      {"línea de 2 pt", "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill></a:ln>", 0xFF4A90D9,
       0xFF123456, false, 1, 1.0},
      {"línea de 4,5 pt", "<a:ln w=\"57150\"/>", 0xFF4A90D9, 0xFF1A3A5C, false, 2, 1.0},
      {"línea sin relleno", "<a:ln><a:noFill/></a:ln>", 0xFF4A90D9, 0xFF1A3A5C, true, 0, 1.0},
      {"línea de ancho 0", "<a:ln w=\"0\"/>", 0xFF4A90D9, 0xFF1A3A5C, true, 0, 1.0},
  };
  for (const Caso& c : casos) {
    const Presentacion p = importarUna(forma("ellipse", xfrmPx(0, 0, 10, 10), c.spPr));
    ASSERT_EQ(p.diapositivas[0].elementos.size(), 1u) << c.que;
    const Elemento& e = p.diapositivas[0].elementos[0];
    EXPECT_EQ(e.forma()->relleno, c.relleno) << c.que;
    EXPECT_EQ(e.forma()->borde, c.borde) << c.que;
    EXPECT_EQ(e.forma()->sinBorde, c.sinBorde) << c.que;
    EXPECT_EQ(e.forma()->grosor, c.grosor) << c.que;
    EXPECT_NEAR(e.opacidad, c.opacidad, 1e-12) << c.que;
  }
}

// Without a position of their own, placeholders get a box by role. On the 1280 × 720 canvas the
// title's is 6 % and 5 % from the corner and 88 % by 18 % in size; the body's starts at 28 % and
// is 60 % high. The last shape, with neither placeholder nor geometry, yields nothing.
TEST(ImportarPptx, MarcadoresSinPosicionTomanLaCajaFija) {
  const std::string cuerpo = "<a:p><a:r><a:t>Hola</a:t></a:r></a:p>";
  const Presentacion p = importarUna(texto("<p:ph type=\"title\"/>", cuerpo) + texto("<p:ph idx=\"1\"/>", cuerpo) +
                                     texto("<p:ph type=\"subTitle\"/>", cuerpo) + "<p:sp><p:spPr/></p:sp>");
  const auto& e = p.diapositivas[0].elementos;
  ASSERT_EQ(e.size(), 3u);
  esperarCaja(e[0], 76.8, 36, 1126.4, 129.6);
  EXPECT_EQ(e[0].texto()->rol, nucleo::RolTexto::Titulo1);
  // The run has no size, so it takes the default of its role, here at scale 1.
  EXPECT_FLOAT_EQ(e[0].texto()->fragmentos[0].tamano, 44);
  esperarCaja(e[1], 76.8, 201.6, 1126.4, 432);
  EXPECT_EQ(e[2].texto()->rol, nucleo::RolTexto::Titulo2);
  EXPECT_FLOAT_EQ(e[2].texto()->fragmentos[0].tamano, 36);
}

// Choice and Fallback hold the same shape, so the test proves that one branch is read, not which
// one.
TEST(ImportarPptx, ContenidoAlternativoSeLeeUnaVez) {
  const std::string rect = forma("ellipse", xfrmPx(0, 0, 10, 10));
  const Presentacion p = importarUna("<mc:AlternateContent><mc:Choice Requires=\"p14\">" + rect +
                                     "</mc:Choice><mc:Fallback>" + rect + "</mc:Fallback></mc:AlternateContent>");
  EXPECT_EQ(p.diapositivas[0].elementos.size(), 1u);
}

// --- Text bodies ---

TEST(ImportarPptx, ParrafosSaltosYAlineacion) {
  struct Caso {
    const char* que;
    std::string cuerpo;
    std::vector<std::string> textos;  // empty: the shape yields no text element
    uint8_t alineacion;
  };
  // An empty first paragraph leaves no fragment to carry the break, so the second one adds a
  // fragment holding just a newline. Three empty paragraphs collect two newlines but no run with
  // text, so leerTxBody returns false and no element appears. An explicit left alignment matches
  // no code and leaves 0, yet it settles the matter, and the later right one is ignored.
  const Caso casos[] = {
      {"dos párrafos", "<a:p><a:r><a:t>Hola</a:t></a:r></a:p><a:p><a:r><a:t>Mundo</a:t></a:r></a:p>",
       {"Hola\n", "Mundo"}, 0},
      {"primer párrafo vacío", "<a:p/><a:p><a:pPr algn=\"ctr\"/><a:r><a:t>Hola</a:t></a:r></a:p>", {"\n", "Hola"}, 1},
      {"tres párrafos vacíos", "<a:p/><a:p/><a:p/>", {}, 0},
      {"salto de línea", "<a:p><a:r><a:t>a</a:t></a:r><a:br/><a:r><a:t>b</a:t><a:t>c</a:t></a:r></a:p>",
       {"a\n", "bc"}, 0},
      {"la primera alineación decide",
       "<a:p><a:pPr algn=\"l\"/><a:r><a:t>a</a:t></a:r></a:p><a:p><a:pPr algn=\"r\"/></a:p>", {"a\n"}, 0},
      {"campo no importado", "<a:p><a:fld type=\"slidenum\"><a:t>3</a:t></a:fld><a:r><a:t>x</a:t></a:r></a:p>",
       {"x"}, 0},
  };
  for (const Caso& c : casos) {
    const Presentacion p = importarUna(texto("", c.cuerpo, xfrmPx(0, 0, 100, 100)));
    const auto& e = p.diapositivas[0].elementos;
    if (c.textos.empty()) {
      EXPECT_TRUE(e.empty()) << c.que;
      continue;
    }
    ASSERT_EQ(e.size(), 1u) << c.que;
    std::vector<std::string> textos;
    for (const nucleo::Fragmento& f : e[0].texto()->fragmentos) textos.push_back(f.texto);
    EXPECT_EQ(textos, c.textos) << c.que;
    EXPECT_EQ(e[0].texto()->alineacion, c.alineacion) << c.que;
  }
}

TEST(ImportarPptx, PropiedadesDeLosFragmentos) {
  importacion::Informe informe;
  // The value "true" is not "1", so the run is not bold, whereas any underline other than "none"
  // counts. Four fills are present and just the direct child of rPr may colour the text. Font
  // names are compared with case, so "calibri" is unknown.
  const std::string r1 =
      "<a:r><a:rPr b=\"true\" i=\"1\" u=\"dbl\" sz=\"3200\"><a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/>"
      "</a:solidFill></a:ln><a:highlight><a:srgbClr val=\"FFFF00\"/></a:highlight><a:solidFill>"
      "<a:srgbClr val=\"0000FF\"/></a:solidFill><a:uFill><a:solidFill><a:srgbClr val=\"00B050\"/></a:solidFill>"
      "</a:uFill><a:latin typeface=\"calibri\"/></a:rPr><a:t>uno</a:t></a:r>";
  // A name starting with + refers to the theme's font: it is neither applied nor reported. The
  // last run has no text and must not become a fragment.
  const std::string r2 =
      "<a:r><a:rPr b=\"1\" u=\"none\"><a:latin typeface=\"+mn-lt\"/></a:rPr><a:t>dos</a:t></a:r>"
      "<a:r><a:rPr><a:latin typeface=\"Georgia\"/></a:rPr><a:t>tres</a:t></a:r>"
      "<a:r><a:rPr><a:latin typeface=\"calibri\"/></a:rPr><a:t/></a:r>";
  const Presentacion p = importarUna(texto("", "<a:p>" + r1 + r2 + "</a:p>", xfrmPx(0, 0, 100, 100)) +
                                         texto("", "<a:p>" + r1 + "</a:p>", xfrmPx(0, 0, 100, 100)),
                                     "", &informe);
  const auto& f = p.diapositivas[0].elementos[0].texto()->fragmentos;
  ASSERT_EQ(f.size(), 3u);
  EXPECT_FALSE(f[0].negrita);
  EXPECT_TRUE(f[0].cursiva);
  EXPECT_TRUE(f[0].subrayado);
  EXPECT_FLOAT_EQ(f[0].tamano, 32);
  EXPECT_EQ(f[0].color, 0xFF0000FFu) << "the run's own fill, not the outline's, highlight's or underline's";
  EXPECT_EQ(f[0].fuente, "Arial");
  EXPECT_TRUE(f[1].negrita);
  EXPECT_FALSE(f[1].subrayado);
  EXPECT_FLOAT_EQ(f[1].tamano, 18);
  EXPECT_EQ(f[1].fuente, "Arial");
  EXPECT_EQ(f[2].fuente, "Georgia");
  // "calibri" occurs in runs of both shapes but counts once, because the substituted names are
  // collected in a set.
  EXPECT_EQ(informe.omitidos, (Omitidos{{"Fuentes sustituidas por la predeterminada", 1}}));
}

// --- Pictures and groups ---

std::string imagenXml(const std::string& rid, const std::string& xfrm, const std::string& extra = "") {
  // extra goes into nvPr, where the format marks a picture as the poster of a video or sound.
  return "<p:pic><p:nvPicPr><p:nvPr>" + extra + "</p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed=\"" + rid +
         "\"/></p:blipFill><p:spPr>" + xfrm + "</p:spPr></p:pic>";
}

TEST(ImportarPptx, ImagenesYFormatos) {
  Paquete paquete;
  // Targets resolve against the slide's folder: ../media/a.png is ppt/media/a.png and e.gif is
  // ppt/slides/e.gif. A leading slash starts at the package root, so rPng and rRaiz name the same
  // part.
  paquete.relsDiapositiva = {{"rPng", "../media/a.png"},   {"rJpeg", "../media/b.JPEG"}, {"rEmf", "../media/c.emf"},
                             {"rFalta", "../media/d.png"}, {"rRaiz", "/ppt/media/a.png"}, {"rRel", "e.gif"}};
  paquete.otras = {{"ppt/media/a.png", "PNGDATA", 0}, {"ppt/media/b.JPEG", "JPEGDATA"}, {"ppt/media/c.emf", "EMF"},
                   {"ppt/slides/e.gif", "GIF89a"}};
  const std::string x = xfrmPx(10, 10, 20.7, 30.2);
  importacion::Informe informe;
  const Presentacion p = importarUna(
      imagenXml("rPng", x) + imagenXml("rJpeg", x) + imagenXml("rEmf", x) + imagenXml("rFalta", x) +
          imagenXml("rRaiz", x) + imagenXml("rRel", x) + imagenXml("rPng", x, "<a:videoFile r:link=\"rV\"/>") +
          imagenXml("rPng", "") + imagenXml("rNinguna", x),
      "", &informe, paquete);
  const auto& e = p.diapositivas[0].elementos;
  ASSERT_EQ(e.size(), 4u);
  // The bytes are not real pictures, so the format has to come from the file extension, with .JPEG
  // turned into jpg.
  const std::pair<const char*, const char*> esperadas[] = {
      {"png", "PNGDATA"}, {"jpg", "JPEGDATA"}, {"png", "PNGDATA"}, {"gif", "GIF89a"}};
  for (size_t i = 0; i < e.size(); ++i) {
    ASSERT_TRUE(e[i].imagen());
    EXPECT_EQ(e[i].imagen()->formato, esperadas[i].first);
    const std::vector<uint8_t> datos = e[i].imagen()->datos.copia();
    EXPECT_EQ(std::string(datos.begin(), datos.end()), esperadas[i].second);
    // Bytes without a readable header keep their box's size.
    EXPECT_EQ(e[i].imagen()->ancho, 20u);
    EXPECT_EQ(e[i].imagen()->alto, 30u);
  }
  EXPECT_TRUE(e[0].imagen()->datos.comparteCon(e[2].imagen()->datos)) << "one media part, one buffer";
  // Nine pictures go in, four import and three are reported, so two are dropped without a count.
  EXPECT_EQ(informe.omitidos,
            (Omitidos{{"Audio o video incrustado", 1}, {"Imágenes en formato no soportado", 2}}));
}

// One byte over the limit is enough to drop the picture. It is reported under the same label as an
// unsupported format.
TEST(ImportarPptx, ImagenMayorQueElArchivoSeOmite) {
  Paquete paquete;
  paquete.relsDiapositiva = {{"rGrande", "../media/g.png"}};
  paquete.otras = {{"ppt/media/g.png", std::string(nucleo::kLimiteArchivo + 1, 'p'), 0}};
  importacion::Informe informe;
  const Presentacion p = importarUna(imagenXml("rGrande", xfrmPx(0, 0, 10, 10)), "", &informe, paquete);
  EXPECT_TRUE(p.diapositivas[0].elementos.empty());
  EXPECT_EQ(informe.omitidos, (Omitidos{{"Imágenes en formato no soportado", 1}}));
}

std::string grupoXml(const std::string& xfrm, const std::string& hijos) {
  return "<p:grpSp><p:nvGrpSpPr/><p:grpSpPr>" + xfrm + "</p:grpSpPr>" + hijos + "</p:grpSp>";
}
// The first four numbers are the group's box in its parent, the last four the coordinate space of
// its children. A child at x lands at off + (x - chOff) × ext / chExt.
std::string xfrmGrupoPx(double x, double y, double w, double h, double chX, double chY, double chW, double chH) {
  auto emu = [](double v) { return std::to_string(int64_t(std::llround(v * 9525))); };
  return "<a:xfrm><a:off x=\"" + emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(w) + "\" cy=\"" + emu(h) +
         "\"/><a:chOff x=\"" + emu(chX) + "\" y=\"" + emu(chY) + "\"/><a:chExt cx=\"" + emu(chW) + "\" cy=\"" +
         emu(chH) + "\"/></a:xfrm>";
}

// The outer group doubles and shifts by 100: the child at 10 with size 50 goes to 100 + 2 × 10 =
// 120 with size 100. The inner group first makes that 20 and 100, and the outer one then 140 and
// 200. Nested groups merge into the outermost, while an empty one still gets its entry.
TEST(ImportarPptx, GruposAnidadosUnGrupoDelModelo) {
  const std::string hijo = forma("ellipse", xfrmPx(10, 10, 50, 50));
  const std::string interior = grupoXml(xfrmGrupoPx(0, 0, 100, 100, 0, 0, 50, 50), hijo);
  const Presentacion p = importarUna(grupoXml(xfrmGrupoPx(100, 100, 200, 200, 0, 0, 100, 100), hijo + interior) +
                                     grupoXml(xfrmGrupoPx(0, 0, 10, 10, 0, 0, 10, 10), "") + hijo);
  const nucleo::Diapositiva& d = p.diapositivas[0];
  ASSERT_EQ(d.grupos.size(), 2u);
  EXPECT_EQ(d.grupos[0].nombre, "Grupo 1");
  EXPECT_EQ(d.grupos[1].nombre, "Grupo 2");
  ASSERT_EQ(d.elementos.size(), 3u);
  esperarCaja(d.elementos[0], 120, 120, 100, 100);
  esperarCaja(d.elementos[1], 140, 140, 200, 200);
  EXPECT_EQ(d.elementos[0].grupo, d.grupos[0].id);
  EXPECT_EQ(d.elementos[1].grupo, d.grupos[0].id);
  EXPECT_EQ(d.elementos[2].grupo, 0u);
}

// The inner group has no grpSpPr at all, so its shape comes right after nvGrpSpPr and must not be
// swallowed in search of one. The outer group has an empty one; both leave coordinates unscaled.
TEST(ImportarPptx, GrupoSinTransformacionConservaSuPrimerHijo) {
  const std::string a = forma("ellipse", xfrmPx(10, 10, 5, 5));
  const std::string b = forma("triangle", xfrmPx(20, 20, 5, 5));
  const std::string interior = "<p:grpSp><p:nvGrpSpPr/>" + a + "</p:grpSp>";
  const Presentacion p = importarUna("<p:grpSp><p:nvGrpSpPr/><p:grpSpPr/>" + interior + b + "</p:grpSp>" + a);
  const nucleo::Diapositiva& d = p.diapositivas[0];
  ASSERT_EQ(d.grupos.size(), 1u);
  ASSERT_EQ(d.elementos.size(), 3u);
  EXPECT_EQ(d.elementos[0].grupo, d.grupos[0].id);
  EXPECT_EQ(d.elementos[1].grupo, d.grupos[0].id);
  EXPECT_EQ(d.elementos[1].forma()->tipo, nucleo::TipoForma::Triangulo);
  EXPECT_EQ(d.elementos[2].grupo, 0u);
}

// Beyond some depth the rest of the nesting is skipped and counts as one complex shape, not one
// per level. The outermost group stays, without elements.
TEST(ImportarPptx, GruposDemasiadoProfundosCuentanComoFormasComplejas) {
  std::string arbol = forma("ellipse", xfrmPx(1, 1, 5, 5));
  for (int i = 0; i < 5000; ++i) arbol = "<p:grpSp><p:nvGrpSpPr/>" + arbol + "</p:grpSp>";
  importacion::Informe informe;
  const Presentacion p = importarUna(arbol + forma("ellipse", xfrmPx(1, 1, 5, 5)), "", &informe);
  EXPECT_EQ(p.diapositivas[0].grupos.size(), 1u);
  EXPECT_EQ(p.diapositivas[0].elementos.size(), 1u) << "the shape after the deep group still imports";
  EXPECT_EQ(informe.omitidos, (Omitidos{{"Formas complejas, SmartArt o gráficos", 1}}));
}

// Values that are huge or not a number must still give finite positions and sides of at least 1
// px.
TEST(ImportarPptx, ValoresImposiblesSeNormalizan) {
  const Presentacion p = importarUna(
      "<p:sp><p:spPr><a:xfrm rot=\"1e308\"><a:off x=\"1e308\" y=\"-1e308\"/><a:ext cx=\"1e308\" cy=\"nan\"/>"
      "</a:xfrm><a:prstGeom prst=\"rect\"/></p:spPr></p:sp>" +
      texto("", "<a:p><a:r><a:rPr sz=\"99999999\"/><a:t>x</a:t></a:r></a:p>", xfrmPx(0, 0, 10, 10)));
  for (const Elemento& e : p.diapositivas[0].elementos) {
    EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.rotacion));
    EXPECT_TRUE(std::isfinite(e.ancho) && e.ancho >= 1 && std::isfinite(e.alto) && e.alto >= 1);
  }
  // Index 1 relies on the impossible rectangle being kept as element 0. The size would otherwise
  // be 99999999 / 100, close to a million points.
  EXPECT_LT(p.diapositivas[0].elementos[1].texto()->fragmentos[0].tamano, 10000);
}

}  // namespace
