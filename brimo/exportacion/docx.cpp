/*
 * Builds a .docx package in memory and writes it to disk. The document is turned into one XML
 * string by functions that append to it, from the body down through paragraphs and tables to runs,
 * with text escaped on the way. That string and two fixed parts become uncompressed entries of a
 * ZIP, whose checksums and offsets are filled in while the local headers are written and read
 * again for the central directory. The output file is opened only once the whole package exists.
 */
#include "exportacion/docx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "exportacion/crc32.h"
#include "nucleo/documento.h"
#include "shared/nucleo/escritura_segura.h"

namespace exportacion {

namespace {

constexpr char kDeclaracion[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// The part name here, the target in kRelaciones and the entry name in paqueteDocx must agree, or a
// reader will not find the document.
constexpr char kTiposContenido[] =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

constexpr char kRelaciones[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

constexpr char kAperturaDocumento[] =
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";

constexpr char kAperturaTabla[] =
    "<w:tbl><w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/>"
    "<w:left w:val=\"single\" w:sz=\"4\"/><w:bottom w:val=\"single\" w:sz=\"4\"/>"
    "<w:right w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/>"
    "<w:insideV w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>";

// Length of the well-formed UTF-8 sequence at p (1 to 4), 0 when it is not one.
size_t largoUtf8(const unsigned char* p, size_t quedan) {
  const unsigned char c = p[0];
  // Also false past the end of the input, so a sequence cut short is reported as malformed without
  // reading beyond it.
  auto cont = [&](size_t i) { return i < quedan && (p[i] & 0xC0) == 0x80; };
  if (c < 0x80) return 1;
  // C0 and C1 are excluded because they could only begin overlong forms of ASCII characters.
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (quedan < 3 || !cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (c == 0xED && p[1] > 0x9F) return 0;  // surrogates
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (quedan < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;
    // Anything higher would lie above U+10FFFF, the last code point.
    if (c == 0xF4 && p[1] > 0x8F) return 0;
    return 4;
  }
  return 0;
}

// XML escaping. Bytes XML cannot carry at all (C0 controls other than tab, line feed and carriage
// return, broken UTF-8, U+FFFE and U+FFFF) are left out, so the part is always well-formed.
std::string esc(const std::string& s) {
  std::string r;
  r.reserve(s.size() + s.size() / 8);
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default:
          if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') r += char(c);
      }
      ++i;
      continue;
    }
    const size_t l = largoUtf8(p + i, n - i);
    // Drops a single byte and tries again at the next, so valid text after a broken lead survives:
    // C3 41 gives "A".
    if (l == 0) {
      ++i;
      continue;
    }
    // U+FFFE and U+FFFF end in BE and BF; masking the lowest bit matches both.
    const bool noCaracter = l == 3 && c == 0xEF && p[i + 1] == 0xBF && (p[i + 2] & 0xFE) == 0xBE;
    if (!noCaracter) r.append(s, i, l);
    i += l;
  }
  return r;
}

// Low byte first, as ZIP requires.
void put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

void anexarEntero(std::string& s, long long v) {
  char b[24];
  const auto r = std::to_chars(b, b + sizeof b, v);
  s.append(b, r.ptr);
}

// trunc(v × factor) in 32-bit floats; nonsense from a damaged model becomes 0 instead of
// undefined behaviour.
long long truncado(float v, float factor) {
  const float x = v * factor;
  // Both limits are tested before the cast, because converting a float that does not fit in the
  // integer type is undefined.
  if (!std::isfinite(x) || x <= 0.0f) return 0;
  return x >= 1e9f ? 1000000000LL : (long long)x;
}

void runXml(std::string& s, const nucleo::Fragmento& f) {
  const nucleo::Formato& fmt = f.formato;
  const std::string fuente = esc(fmt.fuente);
  // Schema order: rFonts, b, i, strike, color, sz, u, vertAlign.
  s += "<w:r><w:rPr><w:rFonts w:ascii=\"";
  s += fuente;
  s += "\" w:hAnsi=\"";
  s += fuente;
  s += "\"/>";
  if (fmt.negrita) s += "<w:b/>";
  if (fmt.cursiva) s += "<w:i/>";
  if (fmt.tachado) s += "<w:strike/>";
  static const char kHex[] = "0123456789ABCDEF";
  s += "<w:color w:val=\"";
  // Drops the top byte and then prints six digits from the highest down, so 0xFF8000 gives
  // "FF8000".
  const uint32_t rgb = fmt.color & 0xFFFFFFu;
  for (int i = 5; i >= 0; --i) s += kHex[(rgb >> (4 * i)) & 0xF];
  s += "\"/>";
  s += "<w:sz w:val=\"";
  // The sum in 32-bit floats, truncated; outside Word's range it is held to it.
  const float medios = fmt.tamano + fmt.tamano;
  anexarEntero(s, std::isfinite(medios) ? (long long)std::clamp(medios, 2.0f, 3276.0f) : 24);
  s += "\"/>";
  if (fmt.subrayado) s += "<w:u w:val=\"single\"/>";
  if (fmt.posicion == 1) s += "<w:vertAlign w:val=\"subscript\"/>";
  else if (fmt.posicion == 2) s += "<w:vertAlign w:val=\"superscript\"/>";
  s += "</w:rPr><w:t xml:space=\"preserve\">";
  s += esc(f.texto);
  s += "</w:t></w:r>";
}

void parrafoXml(std::string& s, const nucleo::Parrafo& p) {
  s += "<w:p><w:pPr><w:jc w:val=\"";
  switch (p.alineacion) {
    case nucleo::AlineacionParrafo::Centro: s += "center"; break;
    case nucleo::AlineacionParrafo::Derecha: s += "right"; break;
    case nucleo::AlineacionParrafo::Justificado: s += "both"; break;
    default: s += "left";
  }
  s += "\"/></w:pPr>";
  // Empty runs are skipped, but the paragraph itself is still written, so blank lines are kept.
  for (const nucleo::Fragmento& f : p.fragmentos)
    if (!f.texto.empty()) runXml(s, f);
  s += "</w:p>";
}

// Column widths in points, as the layout shares them: the model's widths when there is one per
// column (shrunk to the text width when wider), otherwise equal parts of the text width.
std::vector<float> anchosColumnas(const nucleo::NodoTabla& t, int columnas, float anchoTexto) {
  std::vector<float> a(size_t(columnas), anchoTexto / float(columnas));
  if (t.anchos.size() == size_t(columnas)) {
    float suma = 0.0f;
    for (int c = 0; c < columnas; ++c) {
      const float w = t.anchos[size_t(c)];
      a[size_t(c)] = std::isfinite(w) && w > 0.0f ? w : 0.0f;
      suma += a[size_t(c)];
    }
    // Scaling keeps the proportions: widths of 300 and 600 in a text width of 450 become 150 and
    // 300. Unusable widths already count as 0 in the sum.
    if (suma > anchoTexto && anchoTexto > 0.0f)
      for (float& w : a) w = w * anchoTexto / suma;
  }
  return a;
}

// Works in two passes: the first settles which cells each merge really covers, the second writes
// the rows from that map. Row and column counts are clamped first because they size the map and
// the grid.
void tablaXml(std::string& s, const nucleo::NodoTabla& t, float anchoTexto) {
  const int filas = std::clamp<int>(t.filas, 1, nucleo::kMaxFilasTabla);
  const int columnas = std::clamp<int>(t.columnas, 1, nucleo::kMaxColumnasTabla);
  // Returns null where the stored cells are fewer than the declared rows and columns.
  auto celda = [&](int r, int c) -> const nucleo::CeldaTabla* {
    if (size_t(r) >= t.celdas.size() || size_t(c) >= t.celdas[size_t(r)].size()) return nullptr;
    return &t.celdas[size_t(r)][size_t(c)];
  };

  // Which merged block owns each position: every block takes only covered cells no other block
  // took, so a damaged model still gives rows whose spans add up to the grid.
  struct Bloque {
    int fila, columna, filas, columnas;
  };
  std::vector<Bloque> bloques;
  // One entry per grid position, row by row, with the index of its block or -1 for a cell on its
  // own.
  std::vector<int> dueno(size_t(filas) * size_t(columnas), -1);
  auto libre = [&](int r, int c) {
    const nucleo::CeldaTabla* x = celda(r, c);
    return x && x->cubierta && dueno[size_t(r) * columnas + c] < 0;
  };
  for (int r = 0; r < filas; ++r) {
    for (int c = 0; c < columnas; ++c) {
      const nucleo::CeldaTabla* x = celda(r, c);
      if (!x || x->cubierta || dueno[size_t(r) * columnas + c] >= 0) continue;
      if (x->filasAbarcadas < 2 && x->columnasAbarcadas < 2) continue;
      // The width is settled on the first row, and each further row must then be free across that
      // whole width, so a block is a rectangle. If a 2×2 merge finds (1,1) not covered, it keeps
      // two columns and one row.
      int cs = 1;
      while (cs < x->columnasAbarcadas && c + cs < columnas && libre(r, c + cs)) ++cs;
      int rs = 1;
      while (rs < x->filasAbarcadas && r + rs < filas) {
        bool todas = true;
        for (int k = 0; k < cs && todas; ++k) todas = libre(r + rs, c + k);
        if (!todas) break;
        ++rs;
      }
      // Nothing could be taken, so the cell is written as an ordinary one.
      if (rs == 1 && cs == 1) continue;
      const int id = int(bloques.size());
      bloques.push_back({r, c, rs, cs});
      for (int i = 0; i < rs; ++i)
        for (int k = 0; k < cs; ++k) dueno[size_t(r + i) * columnas + c + k] = id;
    }
  }

  s += kAperturaTabla;
  s += "<w:tblGrid>";
  for (float w : anchosColumnas(t, columnas, anchoTexto)) {
    s += "<w:gridCol w:w=\"";
    anexarEntero(s, truncado(w, 20.0f));
    s += "\"/>";
  }
  s += "</w:tblGrid>";
  for (int r = 0; r < filas; ++r) {
    s += "<w:tr>";
    for (int c = 0; c < columnas;) {
      const nucleo::CeldaTabla* x = celda(r, c);
      const int id = dueno[size_t(r) * columnas + c];
      int paso = 1;
      s += "<w:tc><w:tcPr>";
      if (id >= 0) {
        const Bloque& b = bloques[size_t(id)];
        // Blocks are rectangles that do not overlap, so a row enters each at its left column: for
        // a block at column 1 that is 2 wide, 1 + 2 - 1 gives 2 and the next cell is column 3.
        paso = b.columna + b.columnas - c;  // the rest of the block's columns in this row
        if (paso > 1) {
          s += "<w:gridSpan w:val=\"";
          anexarEntero(s, paso);
          s += "\"/>";
        }
        // Cells below the first row of a vertical merge are still written, marked as continuing
        // it; without them the row would be short of columns.
        if (b.filas > 1) s += r == b.fila ? "<w:vMerge w:val=\"restart\"/>" : "<w:vMerge/>";
      }
      s += "</w:tcPr>";
      // A table cell must contain at least one paragraph, even when the model has no cell here.
      if (x) parrafoXml(s, x->parrafo);
      else s += "<w:p/>";
      s += "</w:tc>";
      c += paso;
    }
    s += "</w:tr>";
  }
  // The empty paragraph keeps two tables in a row from being joined into one by Word.
  s += "</w:tbl><w:p/>";
}

// Sections follow one another in a single body, and page size and margins come from the first
// alone. Nodes that are neither paragraphs nor tables produce no output.
std::string documentoXml(const nucleo::Documento& doc) {
  std::string s;
  s.reserve(4096);
  s += kDeclaracion;
  s += kAperturaDocumento;
  for (const nucleo::Seccion& sec : doc.secciones) {
    // Each table is laid out against its own section's text width; when that is not a positive
    // finite number, 451 points are used.
    const float anchoTexto = sec.ancho - sec.margenIzquierdo - sec.margenDerecho;
    for (const nucleo::Nodo& n : sec.nodos) {
      if (const auto* p = std::get_if<nucleo::Parrafo>(&n)) parrafoXml(s, *p);
      else if (const auto* t = std::get_if<nucleo::NodoTabla>(&n))
        tablaXml(s, *t, std::isfinite(anchoTexto) && anchoTexto > 0.0f ? anchoTexto : 451.0f);
    }
  }
  s += "<w:sectPr>";
  if (!doc.secciones.empty()) {
    const nucleo::Seccion& s0 = doc.secciones.front();
    const float valores[] = {s0.ancho, s0.alto, s0.margenSuperior, s0.margenDerecho, s0.margenInferior,
                             s0.margenIzquierdo};
    // Each string closes the attribute before it and opens the next, so the order must match
    // valores. Points become twentieths: a width of 595 is written as 11900.
    const char* const nombres[] = {"<w:pgSz w:w=\"", "\" w:h=\"", "\"/><w:pgMar w:top=\"", "\" w:right=\"",
                                   "\" w:bottom=\"", "\" w:left=\""};
    for (int i = 0; i < 6; ++i) {
      s += nombres[i];
      anexarEntero(s, truncado(valores[i], 20.0f));
    }
    s += "\"/>";
  }
  s += "</w:sectPr></w:body></w:document>";
  return s;
}

// crc and desplazamiento stay 0 until the first loop of paqueteDocx fills them in.
struct Entrada {
  const char* nombre;
  std::string bytes;
  uint32_t crc = 0;
  uint32_t desplazamiento = 0;
};

// The run of fields that local and central headers share in the same order. The size appears twice
// because stored data has equal compressed and uncompressed sizes.
void cabeceraComun(std::string& s, const Entrada& e) {
  put16(s, 0);       // flags
  put16(s, 0);       // stored
  put16(s, 0);       // time
  put16(s, 0x0021);  // 1 January 1980
  put32(s, e.crc);
  put32(s, uint32_t(e.bytes.size()));
  put32(s, uint32_t(e.bytes.size()));
  put16(s, uint16_t(std::char_traits<char>::length(e.nombre)));
  put16(s, 0);  // extra
}

}  // namespace

std::string paqueteDocx(const nucleo::Documento& doc) {
  Entrada entradas[3] = {{"[Content_Types].xml", std::string(kDeclaracion) + kTiposContenido},
                         {"_rels/.rels", std::string(kDeclaracion) + kRelaciones},
                         {"word/document.xml", documentoXml(doc)}};
  // 22 bytes for the end record; each entry adds a 30-byte local header, a 46-byte central one,
  // its name twice and its data. Checking the total first ensures that the 32-bit sizes and
  // offsets below fit.
  size_t total = 22;
  for (const Entrada& e : entradas) total += 30 + 46 + 2 * std::char_traits<char>::length(e.nombre) + e.bytes.size();
  if (total > 0xFFFFFFFFu) return std::string();  // no room without ZIP64

  std::string s;
  s.reserve(total);
  // Taken by reference, since the central directory loop needs the values stored here. The offset
  // is read before the header is appended, so it points at the signature.
  for (Entrada& e : entradas) {
    e.crc = crc32(e.bytes.data(), e.bytes.size());
    e.desplazamiento = uint32_t(s.size());
    put32(s, 0x04034B50u);
    put16(s, 20);
    cabeceraComun(s, e);
    s += e.nombre;
    s += e.bytes;
  }
  const uint32_t central = uint32_t(s.size());
  for (const Entrada& e : entradas) {
    put32(s, 0x02014B50u);
    put16(s, 20);  // made by
    put16(s, 20);  // needed
    cabeceraComun(s, e);
    put16(s, 0);  // comment
    put16(s, 0);  // disk
    put16(s, 0);  // internal attributes
    put32(s, 0);  // external attributes
    put32(s, e.desplazamiento);
    s += e.nombre;
  }
  const uint32_t tamCentral = uint32_t(s.size()) - central;
  put32(s, 0x06054B50u);
  put16(s, 0);
  put16(s, 0);
  // Entries on this disk and in total; both must follow the size of entradas.
  put16(s, 3);
  put16(s, 3);
  put32(s, tamCentral);
  put32(s, central);
  put16(s, 0);
  return s;
}

// An empty package means it was too large, and returns false before the destination is touched.
// Otherwise the result is the one confirmar gives after the single write.
bool exportarDocx(const nucleo::Documento& doc, const std::string& ruta) {
  const std::string paquete = paqueteDocx(doc);
  if (paquete.empty()) return false;
  zorvani::EscrituraSegura salida(ruta);
  if (!salida.abrir()) return false;
  salida.escribir(paquete.data(), paquete.size());
  return salida.confirmar();
}

}  // namespace exportacion
