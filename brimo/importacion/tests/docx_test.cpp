/*
 * Checks the Word import at two levels: whole packages, either stored samples or ZIPs built on the
 * spot, and bare XML parts wrapped by a helper. Small accessors pull out a paragraph, its joined
 * text or the format of a run found by its text, and table-driven cases compare those with
 * expected values. Failure cases fill the result beforehand to prove that a refused import leaves
 * it alone. The last test runs its imports in child processes, so an abort or a hang there becomes
 * an ordinary test failure.
 */
#include "importacion/docx.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "importacion/tests/zip_prueba.h"
#include "shared/tests/soporte/hijo_limitado.h"

namespace {

using nucleo::AlineacionParrafo;
using nucleo::Parrafo;

// Throws when the index is out of range or the block is not a paragraph, which gtest reports as a
// failure. The reference points into r, so a temporary result may only be used within the same
// expression.
const Parrafo& parrafo(const importacion::ResultadoDocx& r, size_t i) { return std::get<Parrafo>(r.bloques.at(i)); }

// Joins the runs, so text checks do not depend on where the formatting splits them.
std::string texto(const Parrafo& p) {
  std::string s;
  for (const auto& f : p.fragmentos) s += f.texto;
  return s;
}

// The format of the first run whose text is `t`.
const nucleo::Formato* formatoDe(const importacion::ResultadoDocx& r, const std::string& t) {
  // The whole text of a run must match, not a part of it. The pointer refers to storage inside r.
  for (const auto& n : r.bloques)
    for (const auto& f : std::get<Parrafo>(n).fragmentos)
      if (f.texto == t) return &f.formato;
  return nullptr;
}

// Binds w to the namespace the reader looks attributes up in; without that, every val would seem
// to be missing.
std::string documento(const std::string& cuerpo) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
         cuerpo + "</w:body></w:document>";
}

importacion::ResultadoDocx leer(const std::string& cuerpo) {
  importacion::ResultadoDocx r;
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded and
  // the empty result goes on to the caller.
  EXPECT_TRUE(importacion::leerDocumentoXml(documento(cuerpo), r));
  return r;
}

// One run's expected format, by the text that identifies it.
struct Esperado {
  // For the sample file this is the run's text; in the property table it is the XML placed inside
  // rPr, and the run is found by its text "x". In both it labels the failure messages.
  const char* clave;
  bool negrita, cursiva, subrayado, tachado;
  float tamano;
  // Opaque colours, with alpha 0xFF in the top byte.
  uint32_t color;
  const char* fuente;
  // 0 is the baseline, 1 subscript and 2 superscript.
  uint8_t posicion;
};

void comprobar(const nucleo::Formato* f, const Esperado& e) {
  // A missing run ends only this helper, before the pointer is used; the caller's loop goes on
  // with its next row.
  ASSERT_NE(f, nullptr) << e.clave;
  EXPECT_EQ(f->negrita, e.negrita) << e.clave;
  EXPECT_EQ(f->cursiva, e.cursiva) << e.clave;
  EXPECT_EQ(f->subrayado, e.subrayado) << e.clave;
  EXPECT_EQ(f->tachado, e.tachado) << e.clave;
  EXPECT_FLOAT_EQ(f->tamano, e.tamano) << e.clave;
  EXPECT_EQ(f->color, e.color) << e.clave;
  EXPECT_EQ(f->fuente, e.fuente) << e.clave;
  EXPECT_EQ(f->posicion, e.posicion) << e.clave;
}

TEST(ImportarDocx, DocumentoDeLibreOfficeDaParrafosAlineacionesYFormatos) {
  importacion::ResultadoDocx r;
  // The macro must expand to a string literal, since it is joined with the file name at compile
  // time.
  ASSERT_TRUE(importacion::importarDocx(VELMORA_DATOS "/formatos.docx", r));
  ASSERT_EQ(r.bloques.size(), 12u);
  EXPECT_FALSE(r.tablasOmitidas);
  EXPECT_FALSE(r.imagenesOmitidas);
  EXPECT_EQ(importacion::avisoOmitidos(r), "");

  EXPECT_EQ(texto(parrafo(r, 0)), "Canción del niño: áéíóú ÁÉÍÓÚ ñÑ ü ¿qué? ¡sí!");
  // The first four paragraphs of the sample carry these in this order.
  const AlineacionParrafo alineaciones[] = {AlineacionParrafo::Izquierda, AlineacionParrafo::Centro,
                                            AlineacionParrafo::Derecha, AlineacionParrafo::Justificado};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(parrafo(r, i).alineacion, alineaciones[i]) << i;
  EXPECT_EQ(texto(parrafo(r, 4)), "Normal negrita cursiva subrayado tachado");
  // That makes eight: "Normal " with its own space, four formatted words and the three spaces
  // between them.
  EXPECT_EQ(parrafo(r, 4).fragmentos.size(), 8u);  // one run per span and per space between them

  const Esperado esperados[] = {
      {"Normal ", false, false, false, false, 12, 0xFF000000, "Liberation Serif", 0},
      {"negrita", true, false, false, false, 12, 0xFF000000, "Liberation Serif", 0},
      {"cursiva", false, true, false, false, 12, 0xFF000000, "Liberation Serif", 0},
      {"subrayado", false, false, true, false, 12, 0xFF000000, "Liberation Serif", 0},
      {"tachado", false, false, false, true, 12, 0xFF000000, "Liberation Serif", 0},
      {"diez y medio", false, false, false, false, 10.5f, 0xFF000000, "Liberation Serif", 0},
      {"dieciocho", false, false, false, false, 18, 0xFF000000, "Liberation Serif", 0},
      {"rojo", false, false, false, false, 12, 0xFFFF0000, "Liberation Serif", 0},
      {"azul", false, false, false, false, 12, 0xFF1F4E79, "Liberation Serif", 0},
      {"Sans", false, false, false, false, 12, 0xFF000000, "Liberation Sans", 0},
      {"DejaVu", false, false, false, false, 12, 0xFF000000, "DejaVu Serif", 0},
      {"todo junto", true, true, false, false, 14, 0xFF00B050, "Liberation Serif", 0},
  };
  // Each key has to be the full text of one run, so this also fails if two differently formatted
  // spans were merged.
  for (const Esperado& e : esperados) comprobar(formatoDe(r, e.clave), e);
  const Parrafo& quimica = parrafo(r, 8);
  // The count is asserted first because runs 1 and 3 are indexed below: the subscript and the
  // superscript.
  ASSERT_EQ(quimica.fragmentos.size(), 4u);
  EXPECT_EQ(quimica.fragmentos[1].texto, "2");
  EXPECT_EQ(quimica.fragmentos[1].formato.posicion, 1);
  EXPECT_EQ(quimica.fragmentos[3].formato.posicion, 2);
  // The empty paragraph keeps its one empty run.
  ASSERT_EQ(parrafo(r, 10).fragmentos.size(), 1u);
  EXPECT_EQ(parrafo(r, 10).fragmentos[0].texto, "");
  EXPECT_EQ(texto(parrafo(r, 11)), "Fin.");
}

TEST(ImportarDocx, TablaEImagenSeOmitenYElAvisoNombraAmbas) {
  importacion::ResultadoDocx r;
  ASSERT_TRUE(importacion::importarDocx(VELMORA_DATOS "/tabla_imagen.docx", r));
  EXPECT_TRUE(r.tablasOmitidas);
  EXPECT_TRUE(r.imagenesOmitidas);
  std::vector<std::string> textos;
  for (size_t i = 0; i < r.bloques.size(); ++i) textos.push_back(texto(parrafo(r, i)));
  // Nothing stands in for a skipped table, so its neighbours become consecutive blocks and no cell
  // text appears. A paragraph that loses its image stays as an empty one.
  EXPECT_EQ(textos, (std::vector<std::string>{"Antes de la tabla", "Entre tabla e imagen", "", "Después de la imagen"}));
  EXPECT_EQ(importacion::avisoOmitidos(r),
            "Este documento contiene elementos que Brimo no importó: tablas, imágenes o formas. El resto del "
            "documento se importó correctamente.");
}

TEST(ImportarDocx, ParrafoConSoloUnaImagenQuedaVacioConUnFragmento) {
  importacion::ResultadoDocx r;
  ASSERT_TRUE(importacion::importarDocx(VELMORA_DATOS "/solo_imagen.docx", r));
  ASSERT_EQ(r.bloques.size(), 1u);
  // An image leaves no text behind, yet the paragraph must still hold one run, since every block
  // is promised at least one.
  ASSERT_EQ(parrafo(r, 0).fragmentos.size(), 1u);
  EXPECT_EQ(parrafo(r, 0).fragmentos[0].texto, "");
  EXPECT_FALSE(r.tablasOmitidas);
  EXPECT_EQ(importacion::avisoOmitidos(r),
            "Este documento contiene elementos que Brimo no importó: imágenes o formas. El resto del documento "
            "se importó correctamente.");
}

TEST(ImportarDocx, TabulacionesYSaltosDeLineaSeparanLasPalabras) {
  importacion::ResultadoDocx r;
  ASSERT_TRUE(importacion::importarDocx(VELMORA_DATOS "/tabulaciones.docx", r));
  ASSERT_EQ(r.bloques.size(), 2u);
  // Both spaces count: each tab or break adds its own and they are not collapsed.
  EXPECT_EQ(texto(parrafo(r, 0)), "Default  tab stops");
  EXPECT_EQ(texto(parrafo(r, 1)), "Primera línea segunda línea");
  // The temporary result lives until the end of this statement, long enough for the reference
  // taken into it.
  EXPECT_EQ(texto(parrafo(leer("<w:p><w:r><w:t>a</w:t><w:cr/><w:t>b</w:t></w:r></w:p>"), 0)), "a b");
}

TEST(ImportarDocx, ValoresQueApaganUnEstiloApaganLaPropiedad) {
  // LibreOffice writes b/i val="false" and u val="none" to undo a bold, italic, underlined style.
  importacion::ResultadoDocx r;
  ASSERT_TRUE(importacion::importarDocx(VELMORA_DATOS "/anulaciones.docx", r));
  const nucleo::Formato* f = formatoDe(r, "anulado");
  // Stops here if the run is missing, before the pointer is followed.
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->negrita);
  EXPECT_FALSE(f->cursiva);
  EXPECT_FALSE(f->subrayado);
}

TEST(ImportarDocx, PaqueteSinParteDeDocumentoFallaYNoTocaElResultado) {
  QTemporaryDir dir;
  const std::string ruta = dir.filePath("sin_parte.docx").toStdString();
  // The capital D is the point: part names are matched with case, so this package has no
  // "word/document.xml" although its XML is valid.
  const std::string zip = prueba::armarZip({{"word/Document.xml", documento("<w:p/>")}, {"[Content_Types].xml", "x"}});
  FILE* f = std::fopen(ruta.c_str(), "wb");
  std::fwrite(zip.data(), 1, zip.size(), f);
  std::fclose(f);
  importacion::ResultadoDocx r;
  // Recognisable contents, a flag and three blocks, that both failed imports below must leave in
  // place.
  r.tablasOmitidas = true;
  r.bloques.resize(3);
  EXPECT_FALSE(importacion::importarDocx(ruta, r));
  // A missing file fails earlier, when it is opened, and must leave the result alone just the
  // same.
  EXPECT_FALSE(importacion::importarDocx(dir.filePath("no_existe.docx").toStdString(), r));
  EXPECT_EQ(r.bloques.size(), 3u);
  EXPECT_TRUE(r.tablasOmitidas);
}

// A document part cut short (a damaged file) gives what came before its end, and the notice says
// the file is damaged instead of "El resto del documento se importó correctamente".
TEST(ImportarDocx, ParteCortadaDaLoLeidoYAvisaQueElArchivoEstaDanado) {
  std::string cuerpo;
  for (int i = 0; i < 50; ++i) cuerpo += "<w:p><w:r><w:t>Párrafo " + std::to_string(i) + "</w:t></w:r></w:p>";
  // The table goes last so that a cut at 0.6 never reaches it, while a cut at 0.99 falls inside
  // its closing tag, where it already counts as omitted.
  cuerpo += "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>";
  const std::string entero = documento(cuerpo);
  struct Caso {
    double fraccion;
    bool leido;
    bool danado;
    const char* aviso;
  };
  // The part is about 2400 bytes long. The 0.02 cut keeps 48 of them, which ends inside the XML
  // declaration, so no paragraph has been seen and the import is refused.
  const Caso casos[] = {
      {1.0, true, false,
       "Este documento contiene elementos que Brimo no importó: tablas. El resto del documento se importó "
       "correctamente."},
      {0.6, true, true, "El archivo está dañado: solo se pudo leer una parte del documento."},
      {0.99, true, true,
       "El archivo está dañado: solo se pudo leer una parte del documento. De esa parte, Brimo no importó: tablas."},
      {0.02, false, false, ""},  // cut before the first paragraph: nothing to show
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fraccion);
    QTemporaryDir dir;
    const std::string ruta = dir.filePath("cortado.docx").toStdString();
    const std::string zip = prueba::armarZip(
        {{"word/document.xml", entero.substr(0, size_t(double(entero.size()) * c.fraccion))}});
    FILE* f = std::fopen(ruta.c_str(), "wb");
    std::fwrite(zip.data(), 1, zip.size(), f);
    std::fclose(f);
    importacion::ResultadoDocx r;
    ASSERT_EQ(importacion::importarDocx(ruta, r), c.leido);
    // A refused import leaves r at its defaults, so there is no first paragraph to look at.
    if (!c.leido) continue;
    EXPECT_EQ(r.danado, c.danado);
    EXPECT_EQ(importacion::avisoOmitidos(r), c.aviso);
    EXPECT_EQ(texto(parrafo(r, 0)), "Párrafo 0");
    // Only the 0.6 row gets here. It keeps about 30 of the 50 paragraphs, and the wide bounds
    // leave room for small changes in the wrapper's length; at 0.99 all 50 are present.
    if (c.danado && c.fraccion < 0.9) {
      EXPECT_GT(r.bloques.size(), 20u);
      EXPECT_LT(r.bloques.size(), 40u);
    }
  }
}

TEST(LeerDocumentoXml, PropiedadesDeFragmentoComoLasDefineElFormato) {
  const char* kLS = "Liberation Serif";
  // Fields a row does not touch expect the defaults: 12 points, opaque black, Liberation Serif.
  // Sizes are half-points limited to 4 to 200: "21" gives 10.5, "2" would be 1 and is raised to 4,
  // "2000" would be 1000 and is lowered to 200. Values that are not positive finite numbers keep
  // 12. "1FFFFFFFF" needs 33 bits, so it does not parse and the colour stays black.
  const Esperado casos[] = {
      {"<w:b/><w:i/><w:u w:val=\"single\"/><w:strike/>", true, true, true, true, 12, 0xFF000000, kLS, 0},
      {"<w:b w:val=\"0\"/><w:i w:val=\"false\"/><w:strike w:val=\"off\"/>", false, false, false, false, 12, 0xFF000000, kLS, 0},
      {"<w:b w:val=\"1\"/><w:i w:val=\"true\"/><w:strike w:val=\"on\"/>", true, true, false, true, 12, 0xFF000000, kLS, 0},
      {"<w:u w:val=\"none\"/>", false, false, false, false, 12, 0xFF000000, kLS, 0},
      {"<w:u w:val=\"double\"/>", false, false, true, false, 12, 0xFF000000, kLS, 0},
      {"<w:u/>", false, false, true, false, 12, 0xFF000000, kLS, 0},
      {"<w:sz w:val=\"21\"/>", false, false, false, false, 10.5f, 0xFF000000, kLS, 0},
      {"<w:sz w:val=\"21.5\"/>", false, false, false, false, 10.75f, 0xFF000000, kLS, 0},
      {"<w:sz w:val=\"abc\"/>", false, false, false, false, 12, 0xFF000000, kLS, 0},
      {"<w:sz w:val=\"\"/>", false, false, false, false, 12, 0xFF000000, kLS, 0},
      {"<w:sz w:val=\"-4\"/>", false, false, false, false, 12, 0xFF000000, kLS, 0},
      {"<w:sz w:val=\"nan\"/>", false, false, false, false, 12, 0xFF000000, kLS, 0},
      {"<w:sz w:val=\"1e300\"/>", false, false, false, false, 200, 0xFF000000, kLS, 0},
      {"<w:sz w:val=\"2000\"/>", false, false, false, false, 200, 0xFF000000, kLS, 0},
      {"<w:sz w:val=\"2\"/>", false, false, false, false, 4, 0xFF000000, kLS, 0},
      {"<w:color w:val=\"FF0000\"/>", false, false, false, false, 12, 0xFFFF0000, kLS, 0},
      {"<w:color w:val=\"80ff0000\"/>", false, false, false, false, 12, 0xFFFF0000, kLS, 0},
      {"<w:color w:val=\"auto\"/>", false, false, false, false, 12, 0xFF000000, kLS, 0},
      {"<w:color w:val=\"1FFFFFFFF\"/>", false, false, false, false, 12, 0xFF000000, kLS, 0},
      {"<w:rFonts w:hAnsi=\"Arial\"/>", false, false, false, false, 12, 0xFF000000, kLS, 0},
      {"<w:rFonts w:ascii=\"\" w:hAnsi=\"Arial\"/>", false, false, false, false, 12, 0xFF000000, kLS, 0},
      {"<w:rFonts w:ascii=\"Comic Sans MS\"/>", false, false, false, false, 12, 0xFF000000, "Comic Sans MS", 0},
      {"<w:rFonts ascii=\"Arial\"/>", false, false, false, false, 12, 0xFF000000, kLS, 0},  // other namespace
      {"<w:vertAlign w:val=\"subscript\"/>", false, false, false, false, 12, 0xFF000000, kLS, 1},
      {"<w:vertAlign w:val=\"superscript\"/>", false, false, false, false, 12, 0xFF000000, kLS, 2},
      {"<w:vertAlign w:val=\"baseline\"/>", false, false, false, false, 12, 0xFF000000, kLS, 0},
      // Formatting from before a tracked change is not the run's.
      {"<w:rPrChange><w:rPr><w:b/></w:rPr></w:rPrChange>", false, false, false, false, 12, 0xFF000000, kLS, 0},
  };
  // Each row becomes a one-run paragraph. The format pointer leads into the temporary returned by
  // leer, which survives until comprobar returns because both are in one expression.
  for (const Esperado& c : casos)
    comprobar(formatoDe(leer(std::string("<w:p><w:r><w:rPr>") + c.clave + "</w:rPr><w:t>x</w:t></w:r></w:p>"), "x"), c);
}

TEST(LeerDocumentoXml, TamanosSeLeenIgualBajoLocaleConComaDecimal) {
  // Asserted because without this locale installed the test would prove nothing.
  ASSERT_NE(std::setlocale(LC_ALL, "es_AR.UTF-8"), nullptr);
  const auto r = leer("<w:p><w:r><w:rPr><w:sz w:val=\"21.5\"/></w:rPr><w:t>x</w:t></w:r></w:p>");
  // A parser that followed the locale would stop at the point and read 21, giving 10.5; the
  // quarter point shows that the fraction was read.
  EXPECT_FLOAT_EQ(formatoDe(r, "x")->tamano, 10.75f);
}

TEST(LeerDocumentoXml, EstructuraDelCuerpo) {
  struct Caso {
    const char* que;
    const char* cuerpo;
    // One entry per expected block, so comparing the vectors checks the number of paragraphs as
    // well as their text.
    std::vector<std::string> textos;
  };
  // In the malformed row the wrong end tag stops the reading in the second paragraph, whose "a" is
  // kept. In the hyperlink row the run is not a direct child of its paragraph and still counts.
  // The table row expects two empty paragraphs, the ones on either side of the table.
  const Caso casos[] = {
      {"sin párrafos da uno vacío", "", {""}},
      {"un run antes del primer párrafo se ignora", "<w:r><w:t>suelto</w:t></w:r><w:p><w:r><w:t>a</w:t></w:r></w:p>", {"a"}},
      {"cada tabulador y salto es un espacio", "<w:p><w:r><w:t>a</w:t><w:tab/><w:br/><w:t>b</w:t></w:r></w:p>", {"a  b"}},
      {"espacios se conservan", "<w:p><w:r><w:t xml:space=\"preserve\">  dos  </w:t></w:r></w:p>", {"  dos  "}},
      {"el texto de las tablas no llega", "<w:p/><w:tbl><w:tr><w:tc><w:p><w:r><w:t>celda</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>", {"", ""}},
      {"runs dentro de hipervínculos cuentan", "<w:p><w:hyperlink><w:r><w:t>enlace</w:t></w:r></w:hyperlink></w:p>", {"enlace"}},
      {"XML mal formado conserva lo anterior", "<w:p><w:r><w:t>bien</w:t></w:r></w:p><w:p><w:r><w:t>a</w:x></w:r></w:p>", {"bien", "a"}},
      {"entidades y acentos", "<w:p><w:r><w:t>a&lt;b &amp; &quot;ñ&quot;</w:t></w:r></w:p>", {"a<b & \"ñ\""}},
  };
  for (const Caso& c : casos) {
    importacion::ResultadoDocx r;
    ASSERT_TRUE(importacion::leerDocumentoXml(documento(c.cuerpo), r)) << c.que;
    std::vector<std::string> textos;
    for (size_t i = 0; i < r.bloques.size(); ++i) {
      // Checked even for paragraphs without text, since the editor's model relies on a run being
      // there.
      EXPECT_FALSE(parrafo(r, i).fragmentos.empty()) << c.que;
      textos.push_back(texto(parrafo(r, i)));
    }
    EXPECT_EQ(textos, c.textos) << c.que;
  }
}

TEST(LeerDocumentoXml, AlineacionesDelParrafo) {
  // Only "center", "right" and "both" are told apart; "end", "start" and an empty value all give
  // left.
  const std::pair<const char*, AlineacionParrafo> casos[] = {
      {"center", AlineacionParrafo::Centro},    {"right", AlineacionParrafo::Derecha},
      {"both", AlineacionParrafo::Justificado}, {"end", AlineacionParrafo::Izquierda},
      {"start", AlineacionParrafo::Izquierda},  {"", AlineacionParrafo::Izquierda},
  };
  for (const auto& [val, esperada] : casos) {
    // The paragraph has no runs, which shows that alignment is kept without any text.
    const auto r = leer(std::string("<w:p><w:pPr><w:jc w:val=\"") + val + "\"/></w:pPr></w:p>");
    EXPECT_EQ(parrafo(r, 0).alineacion, esperada) << val;
  }
}

TEST(LeerDocumentoXml, ParteConDemasiadosParrafosSeRechaza) {
  std::string cuerpo;
  // Six bytes is the length of "<w:p/>", so about 6 MB are reserved once instead of growing
  // repeatedly.
  cuerpo.reserve((importacion::kMaxParrafosDocx + 1) * 6);
  // The <= makes one paragraph more than the limit, the smallest part that must be refused.
  for (size_t i = 0; i <= importacion::kMaxParrafosDocx; ++i) cuerpo += "<w:p/>";
  importacion::ResultadoDocx r;
  EXPECT_FALSE(importacion::leerDocumentoXml(documento(cuerpo), r));
  // The paragraphs gathered before the refusal must not leak into the caller's result.
  EXPECT_TRUE(r.bloques.empty());
}

}  // namespace

// Hostile packages, each imported in a child process under an address-space limit: the import
// fails ("No se pudo leer el documento Word."), never aborts or hangs, the result left as it was.
TEST(Docx, PaquetesHostilesFallanSinAbortarNiColgarse) {
  const std::string tmp = std::getenv("TMPDIR");
  const std::string disperso = tmp + "/disperso.docx", fifo = tmp + "/tuberia.docx";
  {
    // Sparse file: a ZIP signature, then a single byte at offset 2^31 - 1. Its size is 2 GiB, four
    // times the 512 MiB limit, while hardly any disk is used. The inner scope closes it before the
    // import.
    std::ofstream f(disperso, std::ios::binary);
    f << "PK\x03\x04";
    f.seekp((int64_t(1) << 31) - 1);
    f.put('\0');
  }
  // Nobody writes to this pipe, so an ordinary blocking open for reading would wait forever.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The third path is the directory itself, which exists but is not a regular file.
  for (const std::string& ruta : {disperso, fifo, tmp}) {
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&ruta] {
          importacion::ResultadoDocx r;
          // Set beforehand so that a result replaced by a fresh one can be noticed.
          r.tablasOmitidas = true;
          if (importacion::importarDocx(ruta, r)) return 1;
          // The outcome travels as a number, since gtest failures recorded in a child would not
          // reach the parent: 1 means the import wrongly succeeded, 2 that the result was changed,
          // 0 that all is well.
          return r.tablasOmitidas && r.bloques.empty() ? 0 : 2;
        },
        size_t(2) << 30, 20);
    // Tells a child killed by a signal apart from one that finished with a wrong code, which the
    // next line checks.
    EXPECT_TRUE(fin.termino()) << ruta << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, 0) << ruta;
  }
}
