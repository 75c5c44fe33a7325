/*
 * Checks the Word export at three depths: the raw bytes of the ZIP package, the XML of the
 * document part, and the file on disk, read back by the importer or byte by byte. Small helpers
 * build the documents, and the XML comes out through one chain: cuerpo calls documentoXml, which
 * calls partes, so a test that looks only at the body also has the archive around it checked.
 * Expected XML is compared as literal text, while table rows are read with an XML reader and
 * reduced to short strings.
 */
#include "exportacion/docx.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <clocale>

#include "exportacion/crc32.h"
#include "importacion/docx.h"
#include "nucleo/documento.h"

namespace {

// ZIP numbers are little-endian. The cast to uint8_t keeps a byte above 0x7F from being
// sign-extended where char is signed. Bytes 50 4B 03 04 read through u32 as 0x4B50 | 0x0403 << 16,
// the local header signature 0x04034B50.
uint32_t u16(const std::string& s, size_t p) { return uint8_t(s[p]) | (uint8_t(s[p + 1]) << 8); }
uint32_t u32(const std::string& s, size_t p) { return u16(s, p) | (u16(s, p + 2) << 16); }

struct Parte {
  std::string nombre, bytes;
};

// Reads the archive the way a strict ZIP tool checks it: local headers back to back, then the
// central directory matching them field by field, then the end record. Fails the test otherwise.
std::vector<Parte> partes(const std::string& z) {
  // EXPECT rather than ASSERT throughout, because ASSERT returns without a value and this function
  // returns one; a mismatch is recorded and reading goes on.
  std::vector<Parte> r;
  std::vector<size_t> locales;
  size_t p = 0;
  // Ends at the first signature that is not a local header, which has to be the start of the
  // central directory. The size test comes first so u32 has four bytes to read.
  while (p + 4 <= z.size() && u32(z, p) == 0x04034B50u) {
    locales.push_back(p);
    EXPECT_EQ(u16(z, p + 4), 20u);
    EXPECT_EQ(u16(z, p + 6), 0u);
    EXPECT_EQ(u16(z, p + 8), 0u) << "stored";
    EXPECT_EQ(u16(z, p + 10), 0u) << "time";
    EXPECT_EQ(u16(z, p + 12), 0x21u) << "1980-01-01";
    const uint32_t crc = u32(z, p + 14), comp = u32(z, p + 18), desc = u32(z, p + 22);
    const uint32_t ln = u16(z, p + 26);
    EXPECT_EQ(u16(z, p + 28), 0u);
    EXPECT_EQ(comp, desc);
    // A local header is 30 fixed bytes, then the name, then the data; the extra field is checked
    // to be empty, so nothing lies between the last two.
    Parte e{z.substr(p + 30, ln), z.substr(p + 30 + ln, comp)};
    EXPECT_EQ(crc, uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(e.bytes.data()), uInt(e.bytes.size()))))
        << e.nombre;
    r.push_back(e);
    p += 30 + ln + comp;
  }
  const size_t central = p;
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(u32(z, p), 0x02014B50u);
    EXPECT_EQ(u16(z, p + 4), 20u);
    EXPECT_EQ(u16(z, p + 6), 20u);
    EXPECT_EQ(u16(z, p + 10), 0u);
    EXPECT_EQ(u16(z, p + 14), 0x21u);
    EXPECT_EQ(z.substr(p + 16, 12), z.substr(locales[i] + 14, 12)) << "CRC and sizes as in the local header";
    const uint32_t ln = u16(z, p + 28);
    EXPECT_EQ(u16(z, p + 30) + u16(z, p + 32), 0u);
    EXPECT_EQ(u32(z, p + 42), locales[i]);
    EXPECT_EQ(z.substr(p + 46, ln), r[i].nombre);
    p += 46 + ln;
  }
  EXPECT_EQ(u32(z, p), 0x06054B50u);
  EXPECT_EQ(u16(z, p + 8), r.size());
  EXPECT_EQ(u16(z, p + 10), r.size());
  EXPECT_EQ(u32(z, p + 12), p - central);
  EXPECT_EQ(u32(z, p + 16), central);
  // The end record is 22 bytes when it carries no comment, so this also rejects trailing bytes.
  EXPECT_EQ(p + 22, z.size());
  return r;
}

std::string documentoXml(const nucleo::Documento& doc) {
  const auto r = partes(exportacion::paqueteDocx(doc));
  // The document is the third part by position; with another count the empty string avoids
  // indexing past the end.
  return r.size() == 3 ? r[2].bytes : std::string();
}

// The body between "<w:body>" and "<w:sectPr>".
std::string cuerpo(const nucleo::Documento& doc) {
  const std::string x = documentoXml(doc);
  const size_t a = x.find("<w:body>") + 8;
  return x.substr(a, x.find("<w:sectPr>") - a);
}

nucleo::Fragmento fragmento(const std::string& texto) {
  nucleo::Fragmento f;
  f.texto = texto;
  return f;
}

nucleo::Documento documentoCon(std::vector<nucleo::Nodo> nodos) {
  nucleo::Documento d;
  d.secciones[0].nodos = std::move(nodos);
  return d;
}

nucleo::Documento documentoConFragmento(const nucleo::Fragmento& f) {
  nucleo::Parrafo p;
  p.fragmentos.push_back(f);
  return documentoCon({p});
}

bool bienFormado(const std::string& xml) {
  QXmlStreamReader r(QByteArray::fromStdString(xml));
  while (!r.atEnd()) r.readNext();
  return !r.hasError();
}

TEST(Crc32, ValoresConocidos) {
  EXPECT_EQ(exportacion::crc32("", 0), 0u);
  EXPECT_EQ(exportacion::crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(exportacion::crc32("a", 1), 0xE8B7BE43u);
}

// Whole parts are compared byte for byte, so any change to the fixed XML shows here. A new
// document has one paragraph without text, which gives its properties and no run.
TEST(ExportarDocx, DocumentoNuevoDaTresPartesGuardadasYElCuerpoMinimo) {
  const nucleo::Documento doc;
  const auto r = partes(exportacion::paqueteDocx(doc));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].nombre, "[Content_Types].xml");
  EXPECT_EQ(r[1].nombre, "_rels/.rels");
  EXPECT_EQ(r[2].nombre, "word/document.xml");
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  EXPECT_EQ(r[0].bytes,
            decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
                   "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
                   "PartName=\"/word/document.xml\" ContentType=\"application/"
                   "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
  EXPECT_EQ(r[0].bytes.size(), 429u);
  EXPECT_EQ(r[1].bytes,
            decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                   "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
  EXPECT_EQ(r[1].bytes.size(), 297u);
  const std::string apertura =
      decl + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
  EXPECT_EQ(apertura.size(), 146u);
  EXPECT_EQ(r[2].bytes, apertura +
                            "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:p><w:sectPr><w:pgSz w:w=\"11905\" "
                            "w:h=\"16837\"/><w:pgMar w:top=\"1133\" w:right=\"1417\" w:bottom=\"1133\" "
                            "w:left=\"1417\"/></w:sectPr></w:body></w:document>");
}

TEST(ExportarDocx, FragmentosEnElOrdenDelEsquema) {
  nucleo::Fragmento negrita = fragmento("Hola");
  negrita.formato.negrita = true;
  // w:sz counts half points, so 24 means 12 points. Only the styles that are set get an element:
  // w:i, w:strike, w:u and w:vertAlign are absent here.
  EXPECT_EQ(cuerpo(documentoConFragmento(negrita)),
            "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"Liberation Serif\" "
            "w:hAnsi=\"Liberation Serif\"/><w:b/><w:color w:val=\"000000\"/><w:sz w:val=\"24\"/></w:rPr><w:t "
            "xml:space=\"preserve\">Hola</w:t></w:r></w:p>");

  nucleo::Fragmento todo = fragmento("x");
  nucleo::Formato& f = todo.formato;
  f.negrita = f.cursiva = f.subrayado = f.tachado = true;
  f.posicion = 2;
  f.fuente = "A&B";
  EXPECT_NE(cuerpo(documentoConFragmento(todo))
                .find("<w:rPr><w:rFonts w:ascii=\"A&amp;B\" w:hAnsi=\"A&amp;B\"/><w:b/><w:i/><w:strike/><w:color "
                      "w:val=\"000000\"/><w:sz w:val=\"24\"/><w:u w:val=\"single\"/><w:vertAlign "
                      "w:val=\"superscript\"/></w:rPr>"),
            std::string::npos);
  f.posicion = 1;
  f.fuente.clear();
  EXPECT_NE(cuerpo(documentoConFragmento(todo)).find("<w:rFonts w:ascii=\"\" w:hAnsi=\"\"/>"), std::string::npos);
  EXPECT_NE(cuerpo(documentoConFragmento(todo)).find("<w:vertAlign w:val=\"subscript\"/>"), std::string::npos);
}

TEST(ExportarDocx, TamanosColoresYEscapado) {
  struct Caso {
    float tamano;
    uint32_t color;
    std::string texto;
    std::string esperado;
  };
  // Sizes double and truncate: 11.3 gives 22.6 and is written 22. Colours drop the alpha byte and
  // use upper-case hex. The length of 12 takes in the literal's closing NUL, so a zero byte is
  // tested with the other control characters. In the last text the first 0xC3 has no continuation
  // byte and goes alone, leaving the '('; 0xFF, an encoded surrogate, U+FFFE and the cut-off final
  // 0xC3 go too.
  const Caso casos[] = {
      {10.5f, 0xFF000000, "a", "<w:color w:val=\"000000\"/><w:sz w:val=\"21\"/>"},
      {11.3f, 0xFF000000, "a", "<w:sz w:val=\"22\"/>"},
      {12.0f, 0x80FF0000, "a", "<w:color w:val=\"FF0000\"/>"},
      {12.0f, 0xFF1f4e79, "a", "<w:color w:val=\"1F4E79\"/>"},
      {12.0f, 0xFF000000, "a<b & \"c\" l'o", ">a&lt;b &amp; &quot;c&quot; l'o</w:t>"},
      {12.0f, 0xFF000000, "ñandú€😀", ">ñandú€😀</w:t>"},
      // XML cannot carry these; they are left out so the part stays well-formed.
      {12.0f, 0xFF000000, std::string("a\x01\x1F\x7F\tb\nc\rd\x0B", 12), ">a\x7F\tb\nc\rd</w:t>"},
      {12.0f, 0xFF000000, "a\xC3\x28z\xFF\xED\xA0\x80\xEF\xBF\xBE\xC3", ">a(z</w:t>"},
  };
  for (const Caso& c : casos) {
    nucleo::Fragmento f = fragmento(c.texto);
    f.formato.tamano = c.tamano;
    f.formato.color = c.color;
    const nucleo::Documento doc = documentoConFragmento(f);
    const std::string x = documentoXml(doc);
    EXPECT_NE(x.find(c.esperado), std::string::npos) << c.esperado << "\n" << x;
    EXPECT_TRUE(bienFormado(x)) << c.esperado;
  }
}

TEST(ExportarDocx, AlineacionesYFragmentosVacios) {
  nucleo::Documento doc;
  auto& nodos = doc.secciones[0].nodos;
  nodos.clear();
  // 7 lies outside the four mapped values and has to come out as left.
  const std::pair<int, const char*> casos[] = {{0, "left"}, {1, "center"}, {2, "right"}, {3, "both"}, {7, "left"}};
  for (const auto& c : casos) {
    nucleo::Parrafo p;
    p.alineacion = nucleo::AlineacionParrafo(c.first);
    // The empty fragment gives no run at all, so one run a paragraph is expected.
    p.fragmentos = {fragmento(""), fragmento("t")};
    nodos.push_back(p);
  }
  // Images and shapes add nothing to the body, not even an empty paragraph.
  nodos.push_back(nucleo::NodoImagen{});
  nodos.push_back(nucleo::NodoForma{});
  std::string esperado;
  for (const auto& c : casos)
    esperado += std::string("<w:p><w:pPr><w:jc w:val=\"") + c.second +
                "\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation "
                "Serif\"/><w:color w:val=\"000000\"/><w:sz w:val=\"24\"/></w:rPr><w:t "
                "xml:space=\"preserve\">t</w:t></w:r></w:p>";
  EXPECT_EQ(cuerpo(doc), esperado);
}

nucleo::NodoTabla tabla(int filas, int columnas) {
  nucleo::NodoTabla t = nucleo::tablaNueva(filas, columnas, 300.0f);
  for (int r = 0; r < filas; ++r)
    for (int c = 0; c < columnas; ++c)
      t.celdas[r][c].parrafo.fragmentos[0].texto = std::to_string(r) + std::to_string(c);
  return t;
}

// Merges a block as the model holds it: the top-left cell carries the spans and the others are
// marked covered. A 2 by 2 block at (1, 0) leaves (1, 0) uncovered and covers (1, 1), (2, 0) and
// (2, 1). The block must lie inside the table, since the indices are not checked.
void combinar(nucleo::NodoTabla& t, int r0, int c0, int filas, int columnas) {
  for (int r = r0; r < r0 + filas; ++r)
    for (int c = c0; c < c0 + columnas; ++c) {
      t.celdas[r][c].cubierta = r != r0 || c != c0;
      // Every paragraph of the block is replaced, so old text cannot show in the result and
      // fragmentos[0] exists for the "M".
      t.celdas[r][c].parrafo = nucleo::parrafoConFragmento();
    }
  t.celdas[r0][c0].filasAbarcadas = filas;
  t.celdas[r0][c0].columnasAbarcadas = columnas;
  t.celdas[r0][c0].parrafo.fragmentos[0].texto = "M";
}

// The table's rows as "cell|cell" with each cell written as its properties and its text.
std::vector<std::string> filasDe(const std::string& xml) {
  std::vector<std::string> filas;
  QXmlStreamReader r(QByteArray::fromStdString(xml));
  std::string fila, celda;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement() && r.name() == u"tr") fila.clear();
    if (r.isStartElement() && r.name() == u"tc") celda.clear();
    if (r.isStartElement() && r.name() == u"gridSpan") celda += "span" + r.attributes().value("w:val").toString().toStdString();
    // A w:vMerge with no value continues the cell above; one with a value starts the merge.
    if (r.isStartElement() && r.name() == u"vMerge")
      celda += r.attributes().hasAttribute("w:val") ? "restart" : "continue";
    // readElementText moves the reader to the closing w:t, so the cell's own end tag is still to
    // come.
    if (r.isStartElement() && r.name() == u"t") celda += ":" + r.readElementText().toStdString();
    if (r.isEndElement() && r.name() == u"tc") fila += (fila.empty() ? "" : "|") + celda;
    if (r.isEndElement() && r.name() == u"tr") filas.push_back(fila);
  }
  EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
  return filas;
}

TEST(ExportarDocx, TablasConCombinacionesYRejilla) {
  struct Caso {
    const char* que;
    int filas, columnas;
    int r0, c0, alto, ancho;
    std::vector<std::string> esperado;
  };
  // Cells covered sideways disappear into w:gridSpan, while those covered from above stay as a
  // continued cell with the same span. The 2 by 2 block therefore gives one cell in each of its
  // two rows, and every row still adds up to the grid.
  const Caso casos[] = {
      {"sin combinar", 2, 2, 0, 0, 1, 1, {":00|:01", ":10|:11"}},
      {"dos filas", 2, 2, 0, 0, 2, 1, {"restart:M|:01", "continue|:11"}},
      {"dos columnas", 2, 3, 1, 1, 1, 2, {":00|:01|:02", ":10|span2:M"}},
      {"bloque 2x2 en medio", 3, 3, 1, 0, 2, 2, {":00|:01|:02", "span2restart:M|:12", "span2continue|:22"}},
  };
  for (const Caso& c : casos) {
    nucleo::NodoTabla t = tabla(c.filas, c.columnas);
    if (c.alto > 1 || c.ancho > 1) combinar(t, c.r0, c.c0, c.alto, c.ancho);
    const nucleo::Documento doc = documentoCon({t});
    const std::string b = cuerpo(doc);
    EXPECT_EQ(filasDe(documentoXml(doc)), c.esperado) << c.que;
    const size_t rejilla = b.find("</w:tblPr><w:tblGrid>");
    ASSERT_NE(rejilla, std::string::npos) << c.que;
    EXPECT_EQ(b.substr(0, 7), "<w:tbl>");
    EXPECT_EQ(b.substr(b.size() - 14), "</w:tbl><w:p/>") << c.que;
  }
  // 300 points over three columns: 100 points, 2000 twentieths each.
  const nucleo::Documento doc = documentoCon({tabla(1, 3)});
  EXPECT_NE(cuerpo(doc).find("<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol "
                             "w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:tcPr></w:tcPr><w:p>"),
            std::string::npos);
}

TEST(ExportarDocx, TablaDanadaSigueDandoFilasCompletas) {
  nucleo::NodoTabla t = tabla(2, 3);
  // Cell (0, 0) claims 9 columns but only (0, 1) is covered, so its span shrinks to 2 and "02"
  // keeps its own cell. In row 1 the covered (1, 1) has no owner and is written as a normal cell.
  t.celdas[0][0].columnasAbarcadas = 9;  // past the edge
  t.celdas[0][1].cubierta = true;
  t.celdas[1][1].cubierta = true;  // covered by nothing
  t.celdas[1].pop_back();          // a missing cell
  const nucleo::Documento doc = documentoCon({t});
  // The bar at the end of the second row marks an empty cell put in for the missing one.
  EXPECT_EQ(filasDe(documentoXml(doc)), (std::vector<std::string>{"span2:00|:02", ":10|:11|"}));
}

TEST(ExportarDocx, DosSeccionesUnCuerpoYLaHojaDeLaPrimera) {
  nucleo::Documento doc;
  doc.secciones[0].nodos = {nucleo::Parrafo{{fragmento("uno")}}};
  nucleo::Seccion carta;
  carta.ancho = 612.0f;
  carta.alto = 792.0f;
  carta.nodos = {nucleo::Parrafo{{fragmento("dos")}}};
  doc.secciones.push_back(carta);
  // Lengths are written in twentieths of a point, so this margin becomes 210. The width of the
  // second section would be 612 * 20 = 12240, which must not appear.
  doc.secciones[0].margenIzquierdo = 10.5f;
  const std::string x = documentoXml(doc);
  EXPECT_LT(x.find(">uno<"), x.find(">dos<"));
  EXPECT_NE(x.find("<w:sectPr><w:pgSz w:w=\"11905\" w:h=\"16837\"/><w:pgMar w:top=\"1133\" w:right=\"1417\" "
                   "w:bottom=\"1133\" w:left=\"210\"/></w:sectPr></w:body></w:document>"),
            std::string::npos);
  EXPECT_EQ(x.find("12240"), std::string::npos);
}

TEST(ExportarDocx, IdaYVueltaConservaTextoEstilosTamanoColorYAlineacion) {
  QTemporaryDir dir;
  const std::string ruta = dir.filePath("ida.docx").toStdString();
  nucleo::Documento doc;
  nucleo::Parrafo p;
  p.alineacion = nucleo::AlineacionParrafo::Justificado;
  nucleo::Fragmento a = fragmento("Año <1> & \"ñ\" ");
  a.formato.negrita = a.formato.tachado = true;
  a.formato.tamano = 10.5f;
  a.formato.color = 0xFF1F4E79;
  a.formato.fuente = "DejaVu Sans";
  nucleo::Fragmento b = fragmento("fin");
  b.formato.cursiva = b.formato.subrayado = true;
  b.formato.posicion = 2;
  p.fragmentos = {a, b};
  nucleo::Parrafo centrado{{fragmento("centro")}, nucleo::AlineacionParrafo::Centro};
  doc.secciones[0].nodos = {p, centrado};
  doc.ruta = "/algun/lado.brm";
  const nucleo::Documento copia = doc;
  ASSERT_TRUE(exportacion::exportarDocx(doc, ruta));
  EXPECT_EQ(doc.secciones, copia.secciones);
  EXPECT_EQ(doc.ruta, copia.ruta);

  importacion::ResultadoDocx r;
  ASSERT_TRUE(importacion::importarDocx(ruta, r));
  ASSERT_EQ(r.bloques.size(), 2u);
  EXPECT_EQ(std::get<nucleo::Parrafo>(r.bloques[0]), p);
  EXPECT_EQ(std::get<nucleo::Parrafo>(r.bloques[1]), centrado);
}

TEST(ExportarDocx, DestinoImposibleFallaYUnaCarpetaQuedaIntacta) {
  QTemporaryDir dir;
  const nucleo::Documento doc;
  EXPECT_FALSE(exportacion::exportarDocx(doc, dir.filePath("no/existe/x.docx").toStdString()));
  ASSERT_TRUE(QDir(dir.path()).mkdir("carpeta.docx"));
  // A file cannot be renamed over a directory, so the export has to report failure here even if
  // the package itself was written.
  EXPECT_FALSE(exportacion::exportarDocx(doc, dir.filePath("carpeta.docx").toStdString()));
  EXPECT_TRUE(QFileInfo(dir.filePath("carpeta.docx")).isDir());
  // Only the target is left behind, no temporary file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
}

TEST(ExportarDocx, ReemplazaUnArchivoExistenteEntero) {
  QTemporaryDir dir;
  const QString ruta = dir.filePath("x.docx");
  {
    // The old content is far longer than the package, so any tail left from it would show in the
    // comparison. The inner block closes the file before the export replaces it.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100000, 'v'));
  }
  const nucleo::Documento doc;
  ASSERT_TRUE(exportacion::exportarDocx(doc, ruta.toStdString()));
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Two exports of one document are equal byte for byte because the headers carry a fixed date.
  EXPECT_EQ(f.readAll().toStdString(), exportacion::paqueteDocx(doc));
}

TEST(ExportarDocx, NumerosNoDependenDelLocale) {
  // This locale writes a decimal comma, so number formatting that followed it would show. The test
  // needs the locale installed.
  ASSERT_NE(std::setlocale(LC_ALL, "es_AR.UTF-8"), nullptr);
  nucleo::Fragmento f = fragmento("a");
  f.formato.tamano = 10.5f;
  const nucleo::Documento doc = documentoConFragmento(f);
  const std::string x = documentoXml(doc);
  EXPECT_NE(x.find("<w:sz w:val=\"21\"/>"), std::string::npos);
  EXPECT_NE(x.find("<w:pgSz w:w=\"11905\" w:h=\"16837\"/>"), std::string::npos);
}

}  // namespace
