/*
 * Checks the document serialiser from both sides: documents built in memory are saved, loaded and
 * compared, and byte streams written by hand are loaded to see which result code and field values
 * come out. A small writer produces streams of versions 1 to 8, and cargarBytes takes a stream to
 * the loader through one scratch file under TMPDIR. The codes the tests expect are 0 for success,
 * 1 for a missing file, 2 for a bad signature or version, 3 for a failed save and 4 for content
 * that is cut short or out of bounds.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>
#include <vector>

#include "nucleo/documento.h"
#include "nucleo/serializador.h"
#include "shared/nucleo/binario.h"

namespace {

using nucleo::Serializador;

// TMPDIR has to be set, since std::string cannot be built from the null pointer getenv gives for a
// missing variable. The names under it are fixed, so two runs at once need different folders.
std::string tmp(const std::string& nombre) { return std::string(std::getenv("TMPDIR")) + "/" + nombre; }

// A file that cannot be opened comes back as an empty vector, not as an error.
std::vector<uint8_t> leer(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void escribir(const std::string& ruta, const std::vector<uint8_t>& b) {
  // The stream is a temporary, closed at the end of this statement, so the load that follows sees
  // the whole content. Opening it truncates, so a shorter case keeps no tail of a longer one
  // before it.
  std::ofstream(ruta, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// `d` reaches the loader as it is, so a caller can check what a failed load does to a document
// already in use.
int cargarBytes(const std::vector<uint8_t>& b, nucleo::Documento& d) {
  const std::string ruta = tmp("cargado.brm");
  escribir(ruta, b);
  return Serializador::cargar(ruta, d);
}

// A small writer of the older versions, field by field as those versions stored them.
struct EscritorVersion {
  // Decides which fields the methods write. Calls have to follow the format: cabecera, then for
  // each section seccion, its announced number of blocks, and finSeccion. Nothing here checks the
  // counts, which lets the tests announce false ones.
  uint32_t v;
  zorvani::EscritorBinario e;

  void cabecera(uint32_t secciones) {
    e.bytes("BRM", 4);  // with its NUL
    e.u32(v);
    e.u32(secciones);
  }
  void seccion(uint32_t bloques, float ancho = 595.28f, float alto = 841.89f) {
    e.u8(0);
    e.u8(0);
    e.f32(ancho);
    e.f32(alto);
    for (int i = 0; i < 4; ++i) e.f32(50.0f);
    e.u32(bloques);
  }
  // Sections gained this tail in version 7. The flag byte 3 turns on both the header and footer
  // and the page number; the two paragraphs are the header, with one run, and the footer, with
  // none.
  void finSeccion() {
    if (v < 7) return;
    e.u8(3);
    parrafo({{"cabeza", 1}});
    parrafo({});
  }
  // Writes no block tag, because the same fields stand bare inside cells, text boxes, headers and
  // footers; a paragraph block needs a 0 byte first. The second member of a run is its style byte,
  // where 1 reads back as bold and 2 as italic.
  void parrafo(const std::vector<std::pair<std::string, uint8_t>>& runs, uint8_t alineacion = 1) {
    e.u8(alineacion);
    e.f32(1.0f);
    e.f32(2.0f);
    e.f32(1.5f);
    // In version 1 these floats are absent, not zero: a loader that expected them would take the
    // run count for an indent.
    if (v >= 2) {
      e.f32(3.0f);
      e.f32(4.0f);
      e.f32(5.0f);
    }
    e.u32(uint32_t(runs.size()));
    for (const auto& r : runs) {
      e.cadena(r.first);
      e.cadena("Carlito");
      e.f32(14.0f);
      e.u8(r.second);
      if (v >= 2) e.u8(2);
      e.u32(0xFF112233u);
      if (v >= 2) e.u32(0x80FFFF00u);
    }
  }
  // `bytes` is given apart from `w` and `h` so that a test can make them disagree; a consistent
  // picture needs w × h × 4.
  void imagen(int32_t w, int32_t h, uint32_t bytes) {
    e.u8(1);
    e.f32(100.0f);
    e.f32(50.0f);
    if (v >= 6) {
      e.i32(w);
      e.i32(h);
      e.u8(2);
    }
    e.u32(bytes);
    for (uint32_t i = 0; i < bytes; ++i) e.u8(uint8_t(i));
    if (v >= 8) cuadro();
  }
  void cuadro() {
    e.u8(1);
    for (int i = 0; i < 4; ++i) e.f32(10.0f);
    parrafo({{"caja", 0}});
  }
  void forma(uint32_t tipo = 5) {
    e.u8(2);
    e.u32(tipo);
    e.f32(80.0f);
    e.f32(40.0f);
    e.u32(0xFF00FF00u);
    if (v >= 6) {
      e.u32(0xFF0000FFu);
      e.i32(4);
      e.u8(1);
      e.f32(45.0f);
      e.u8(3);
    }
    if (v >= 8) cuadro();
  }
  void tabla(uint32_t filas, uint32_t columnas) {
    e.u8(3);
    e.u32(filas);
    e.u32(columnas);
    // Versions 1 and 2 end a table here, after 1 + 4 + 4 = 9 bytes, with no widths and no cell
    // contents.
    if (v < 3) return;
    e.f32(30.0f);
    e.u32(columnas);
    for (uint32_t c = 0; c < columnas; ++c) e.f32(100.0f + float(c));
    if (v >= 5) {
      e.u32(filas);
      for (uint32_t f = 0; f < filas; ++f) e.f32(7.0f);
    }
    // Cells go row by row and their text carries the position: "c21" is row 2, column 1, so
    // swapped rows and columns would be noticed.
    for (uint32_t f = 0; f < filas; ++f) {
      for (uint32_t c = 0; c < columnas; ++c) {
        parrafo({{"c" + std::to_string(f) + std::to_string(c), 0}});
        e.u32(0xFFEEEEEEu);
        e.u8(1);
        if (v >= 4) {
          const bool ancla = f == 0 && c == 0;
          e.i32(ancla ? 1 : 1);
          // The first cell spans two columns, so the cell to its right is flagged as covered by
          // the byte after the spans. In a table of one column this span reaches past the edge,
          // and the loader is expected to accept that.
          e.i32(ancla ? 2 : 1);
          e.u8(f == 0 && c == 1 ? 1 : 0);
        }
      }
    }
  }
};

// Holds one block of each kind, with values set so that a dropped field shows up in a comparison.
// They must be values the loader keeps as they stand, since a normalised one would break the exact
// round trip.
nucleo::Documento documentoRico() {
  nucleo::Documento d;
  nucleo::Seccion& s = d.secciones[0];
  auto& p = std::get<nucleo::Parrafo>(s.nodos[0]);
  p.fragmentos = {{"Hola ", {}}, {"mundo ñandú", {}}};
  p.fragmentos[1].formato.negrita = true;
  p.fragmentos[1].formato.resaltado = 0xFFFFFF00u;
  p.alineacion = nucleo::AlineacionParrafo::Justificado;
  p.sangriaPrimera = 12.5f;
  nucleo::NodoImagen img;
  img.anchoPx = 3;
  img.altoPx = 2;
  // 3 × 2 pixels at 4 bytes each make 24, the only length the format accepts for this size.
  img.pixeles = std::vector<uint8_t>(24, 0x7F);
  img.ancho = 90;
  img.alto = 60;
  img.modoAjuste = nucleo::ModoAjuste::AmbosLados;
  img.cuadro.activo = true;
  img.cuadro.parrafo = nucleo::parrafoConFragmento();
  img.cuadro.parrafo.fragmentos[0].texto = "pie de foto";
  s.nodos.emplace_back(img);
  nucleo::NodoForma f;
  f.tipo = nucleo::TipoForma::Flecha;
  f.rotacion = 30;
  s.nodos.emplace_back(f);
  nucleo::NodoTabla t = nucleo::tablaNueva(2, 3, 300);
  t.celdas[0][0].columnasAbarcadas = 2;
  // Has to agree with the span of the cell before it: the loader marks what a span covers, so
  // false here would make the loaded table differ.
  t.celdas[0][1].cubierta = true;
  t.celdas[1][2].parrafo.fragmentos[0].texto = "celda";
  s.nodos.emplace_back(t);
  s.conEncabezadoPie = true;
  s.numeroPagina = true;
  s.encabezado.fragmentos.push_back({"Encabezado", {}});
  d.secciones.push_back(nucleo::Seccion{});
  d.secciones[1].ancho = 841.89f;
  d.secciones[1].alto = 595.28f;
  // The loader gives a section without blocks a paragraph, so an empty section would not compare
  // equal after loading.
  d.secciones[1].nodos.emplace_back(nucleo::parrafoConFragmento());
  return d;
}

}  // namespace

// 169 is the sum of the fields: 12 for the header, 30 for the section, 1 for the block tag, 29 for
// the paragraph, 38 for its one empty run with a 16-letter font name, and 1 + 29 + 29 for the
// flags, page header and footer. A change in a field's width or in the default content shows here.
TEST(Serializador, UnDocumentoNuevoOcupa169BytesYEmpiezaConFirmaYVersion8) {
  nucleo::Documento d;
  const std::string ruta = tmp("nuevo.brm");
  ASSERT_EQ(Serializador::guardar(d, ruta), 0);
  const std::vector<uint8_t> b = leer(ruta);
  ASSERT_EQ(b.size(), 169u);
  const std::vector<uint8_t> inicio(b.begin(), b.begin() + 8);
  // The version is a 32-bit little-endian number, hence the 8 comes before its zeros.
  EXPECT_EQ(inicio, (std::vector<uint8_t>{0x42, 0x52, 0x4D, 0x00, 0x08, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Serializador::aBytes(d), b);
}

TEST(Serializador, UnDocumentoRicoVuelveIgual) {
  const nucleo::Documento d = documentoRico();
  const std::string ruta = tmp("rico.brm");
  ASSERT_EQ(Serializador::guardar(d, ruta), 0);
  nucleo::Documento otro;
  ASSERT_EQ(Serializador::cargar(ruta, otro), 0);
  EXPECT_EQ(otro.secciones, d.secciones);
  // Also notices a written field that == does not compare.
  EXPECT_EQ(Serializador::aBytes(otro), leer(ruta));
}

TEST(Serializador, UnaFuenteVaciaVuelveComoLiberationSerif) {
  nucleo::Documento d;
  std::get<nucleo::Parrafo>(d.secciones[0].nodos[0]).fragmentos[0].formato.fuente.clear();
  nucleo::Documento otro;
  ASSERT_EQ(cargarBytes(Serializador::aBytes(d), otro), 0);
  const auto& f = std::get<nucleo::Parrafo>(otro.secciones[0].nodos[0]).fragmentos[0];
  EXPECT_EQ(f.formato.fuente, "Liberation Serif");
  EXPECT_EQ(f.texto, "");
}

TEST(Serializador, NoDependeDelLocaleDelProceso) {
  // This locale writes decimals with a comma, which would alter a number that passed through
  // locale-dependent text. It must be installed, or the test fails here.
  ASSERT_NE(std::setlocale(LC_ALL, "es_AR.UTF-8"), nullptr);
  const nucleo::Documento d = documentoRico();
  nucleo::Documento otro;
  ASSERT_EQ(cargarBytes(Serializador::aBytes(d), otro), 0);
  EXPECT_EQ(otro.secciones, d.secciones);
  // The locale belongs to the whole process, so tests that run later would inherit it.
  std::setlocale(LC_ALL, "C");
}

TEST(Serializador, LeeCadaVersionAntiguaConLosValoresPorDefectoDeLoQueNoGuardaba) {
  // The same content is written in each version, and each expectation splits at the version that
  // introduced the field: the written value from there on, the default below. The thresholds have
  // to match those in EscritorVersion.
  for (uint32_t v = 1; v <= 8; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    EscritorVersion w{v, {}};
    w.cabecera(1);
    w.seccion(4);
    // The paragraph's block tag; the other three blocks write their own.
    w.e.u8(0);
    w.parrafo({{"uno", 1}, {"dos", 2}}, 2);
    w.imagen(2, 1, 8);
    w.forma();
    w.tabla(3, 2);
    w.finSeccion();
    nucleo::Documento d;
    ASSERT_EQ(cargarBytes(w.e.datos(), d), 0);
    const nucleo::Seccion& s = d.secciones[0];
    ASSERT_EQ(s.nodos.size(), 4u);

    const auto& p = std::get<nucleo::Parrafo>(s.nodos[0]);
    EXPECT_EQ(p.alineacion, nucleo::AlineacionParrafo::Derecha);
    EXPECT_EQ(p.interlineado, 1.5f);
    EXPECT_EQ(p.sangriaDerecha, v >= 2 ? 5.0f : 0.0f);
    ASSERT_EQ(p.fragmentos.size(), 2u);
    EXPECT_EQ(p.fragmentos[0].texto, "uno");
    EXPECT_EQ(p.fragmentos[0].formato.fuente, "Carlito");
    EXPECT_TRUE(p.fragmentos[0].formato.negrita);
    EXPECT_TRUE(p.fragmentos[1].formato.cursiva);
    EXPECT_EQ(p.fragmentos[0].formato.posicion, v >= 2 ? 2 : 0);
    EXPECT_EQ(p.fragmentos[0].formato.resaltado, v >= 2 ? 0x80FFFF00u : 0u);

    const auto& img = std::get<nucleo::NodoImagen>(s.nodos[1]);
    EXPECT_EQ(img.ancho, 100.0f);
    // Before version 6 there is no pixel size to draw the bytes with: an empty picture.
    EXPECT_EQ(img.pixeles.size(), v >= 6 ? 8u : 0u);
    EXPECT_EQ(img.anchoPx, v >= 6 ? 2 : 0);
    EXPECT_EQ(img.modoAjuste, v >= 6 ? nucleo::ModoAjuste::Derecha : nucleo::ModoAjuste::EnLinea);
    EXPECT_EQ(img.cuadro.activo, v >= 8);

    const auto& f = std::get<nucleo::NodoForma>(s.nodos[2]);
    EXPECT_EQ(f.tipo, nucleo::TipoForma::Estrella);
    EXPECT_EQ(f.relleno, 0xFF00FF00u);
    EXPECT_EQ(f.borde, v >= 6 ? 0xFF0000FFu : 0xFF1A6BAFu);
    EXPECT_EQ(f.grosorBorde, v >= 6 ? 4 : 2);
    EXPECT_EQ(f.sinBorde, v >= 6);
    EXPECT_EQ(f.rotacion, v >= 6 ? 45.0f : 0.0f);
    EXPECT_EQ(f.modoAjuste, v >= 6 ? nucleo::ModoAjuste::AmbosLados : nucleo::ModoAjuste::EnLinea);
    EXPECT_EQ(f.cuadro.activo, v >= 8);
    if (v >= 8) EXPECT_EQ(f.cuadro.parrafo.fragmentos[0].texto, "caja");

    const auto& t = std::get<nucleo::NodoTabla>(s.nodos[3]);
    EXPECT_EQ(t.filas, 3);
    EXPECT_EQ(t.columnas, 2);
    ASSERT_EQ(t.celdas.size(), 3u);
    ASSERT_EQ(t.celdas[0].size(), 2u);
    // There is one height per row in every version; before version 5 each is 0.
    EXPECT_EQ(t.altos, std::vector<float>(3, v >= 5 ? 7.0f : 0.0f));
    if (v < 3) {
      EXPECT_EQ(t.altoMinimo, 22.0f);
      // Half of this section's own content width would be (595.28 − 100) / 2 = 247.64, so the
      // default widths of an old table do not follow the margins of the section it sits in.
      EXPECT_NEAR(t.anchos.at(0), 226.77f, 0.001f);
      EXPECT_EQ(t.anchos.size(), 2u);
      for (const auto& fila : t.celdas)
        for (const auto& c : fila) {
          ASSERT_EQ(c.parrafo.fragmentos.size(), 1u);
          EXPECT_EQ(c.parrafo.fragmentos[0], nucleo::Fragmento{});
        }
    } else {
      EXPECT_EQ(t.altoMinimo, 30.0f);
      EXPECT_EQ(t.anchos, (std::vector<float>{100.0f, 101.0f}));
      EXPECT_EQ(t.celdas[2][1].parrafo.fragmentos[0].texto, "c21");
      EXPECT_EQ(t.celdas[1][0].alineacionV, nucleo::AlineacionCeldaV::Medio);
      EXPECT_EQ(t.celdas[0][0].columnasAbarcadas, v >= 4 ? 2 : 1);
      EXPECT_EQ(t.celdas[0][1].cubierta, v >= 4);
    }

    EXPECT_EQ(s.conEncabezadoPie, v >= 7);
    EXPECT_EQ(s.numeroPagina, v >= 7);
    EXPECT_EQ(s.encabezado.fragmentos.size(), v >= 7 ? 1u : 0u);
  }
}

// The code tells how far the loader got: 2 while the first 8 bytes do not give the signature and a
// version from 1 to 8, 4 for trouble after that. Five bytes with the right signature still give 2,
// because the version is incomplete.
TEST(Serializador, FirmaYVersionInvalidasDan2YCortesPosterioresDan4) {
  nucleo::Documento d;
  std::vector<uint8_t> b = Serializador::aBytes(d);
  struct Caso {
    std::vector<uint8_t> bytes;
    int codigo;
  };
  // Byte 4 is the low byte of the version and byte 8 that of the section count, so clearing byte 8
  // turns one section into none.
  std::vector<uint8_t> v0 = b, v9 = b, sinSecciones(b.begin(), b.begin() + 12);
  v0[4] = 0;
  v9[4] = 9;
  sinSecciones[8] = 0;
  const Caso casos[] = {
      {{}, 2}, {{'B', 'R'}, 2}, {{'B', 'R', 'M', 0, 8}, 2}, {v0, 2}, {v9, 2},
      {{'T', 'e', 'x', 't', 'o', ' ', 'p', 'l', 'a', 'n', 'o', '!'}, 2}, {sinSecciones, 4},
  };
  for (const Caso& c : casos) {
    nucleo::Documento x;
    EXPECT_EQ(cargarBytes(c.bytes, x), c.codigo);
  }
  nucleo::Documento x;
  EXPECT_EQ(Serializador::cargar(tmp("falta.brm"), x), 1);
}

TEST(Serializador, CadaCorteDeUnDocumentoRicoDa4YNoTocaElDocumentoAbierto) {
  const std::vector<uint8_t> b = Serializador::aBytes(documentoRico());
  nucleo::Documento abierto;
  std::get<nucleo::Parrafo>(abierto.secciones[0].nodos[0]).fragmentos[0].texto = "intacto";
  const auto antes = abierto.secciones;
  // Cuts start at 8 because shorter ones lack part of the signature or version and give 2. Every
  // longer cut must fail, so no field at the end of the format may be optional.
  for (size_t n = 8; n < b.size(); ++n) {
    std::vector<nucleo::Seccion> s;
    ASSERT_EQ(Serializador::desdeBytes(b.data(), n, s), 4) << n;
  }
  // And through the file, as the window opens it, read as the format asks: every cut as in memory.
  for (size_t n = 8; n < b.size(); ++n) {
    ASSERT_EQ(cargarBytes(std::vector<uint8_t>(b.begin(), b.begin() + std::ptrdiff_t(n)), abierto), 4) << n;
    ASSERT_EQ(abierto.secciones, antes) << n;
  }
  // The uncut bytes load, which shows that the failures above came from the cuts.
  ASSERT_EQ(cargarBytes(b, abierto), 0);
}

TEST(Serializador, TablasFueraDeLimitesDan4) {
  struct Caso {
    uint32_t version, filas, columnas;
    int codigo;
  };
  // The limits are 500 rows and 64 columns, both still accepted. Zero rows or columns are refused
  // in version 8 but accepted in version 2, where the table comes back with at least one row.
  const Caso casos[] = {
      {8, 501, 2, 4}, {8, 2, 0, 4}, {8, 2, 65, 4}, {8, 0, 2, 4}, {8, 0xFFFFFFFFu, 1, 4},
      {2, 501, 1, 4}, {2, 1, 65, 4}, {2, 0, 0, 0}, {8, 500, 1, 0}, {3, 1, 64, 0},
  };
  for (const Caso& c : casos) {
    EscritorVersion w{c.version, {}};
    w.cabecera(1);
    w.seccion(1);
    if (c.codigo == 0 || c.version < 3) {
      w.tabla(c.filas, c.columnas);
    } else {
      // Written by hand because tabla() would write out every row, up to 0xFFFFFFFF of them. The
      // 800 zero bytes at the end keep the file from stopping right after the counts.
      w.e.u8(3);
      w.e.u32(c.filas);
      w.e.u32(c.columnas);
      w.e.f32(22);
      w.e.u32(0);
      w.e.u32(0);
      for (int i = 0; i < 200; ++i) w.e.u32(0);
    }
    w.finSeccion();
    nucleo::Documento d;
    EXPECT_EQ(cargarBytes(w.e.datos(), d), c.codigo) << c.version << " " << c.filas << "x" << c.columnas;
    if (c.codigo == 0) {
      const auto& t = std::get<nucleo::NodoTabla>(d.secciones[0].nodos[0]);
      EXPECT_EQ(t.celdas.size(), size_t(t.filas));
      EXPECT_GE(t.filas, 1);
    }
  }
}

TEST(Serializador, LosPixelesDebenSerExactamenteAnchoPorAltoPorCuatro) {
  struct Caso {
    int32_t w, h;
    uint32_t bytes;
    int codigo;
  };
  // 2 × 2 × 4 = 16, so 15 and 17 are refused. −2 × −2 × 4 is also 16, so the signs need a check of
  // their own. The last two products, 2^34 and 2^32, become 0 in 32 bits and would then agree with
  // the announced 0 bytes.
  const Caso casos[] = {
      {2, 2, 16, 0}, {0, 0, 0, 0}, {2, 2, 15, 4}, {2, 2, 17, 4}, {-2, -2, 16, 4},
      {0x40000000, 4, 0, 4},  // 2^32 bytes would wrap in 32 bits
      {65536, 16384, 0, 4},
  };
  for (const Caso& c : casos) {
    EscritorVersion w{8, {}};
    w.cabecera(1);
    w.seccion(1);
    w.imagen(c.w, c.h, c.bytes);
    w.finSeccion();
    nucleo::Documento d;
    EXPECT_EQ(cargarBytes(w.e.datos(), d), c.codigo) << c.w << "x" << c.h << " " << c.bytes;
  }
}

TEST(Serializador, LosCuentosAnunciadosNoReservanMasDeLoQueQueda) {
  // Each announces a count far beyond what the few remaining bytes could hold.
  struct Caso {
    const char* nombre;
    void (*escribir)(EscritorVersion&);
  };
  const Caso casos[] = {
      {"secciones", [](EscritorVersion& w) { w.cabecera(0x7FFFFFFF); }},
      {"bloques", [](EscritorVersion& w) { w.cabecera(1); w.seccion(0x7FFFFFFF); }},
      {"fragmentos",
       [](EscritorVersion& w) {
         w.cabecera(1);
         w.seccion(1);
         w.e.u8(0);
         for (int i = 0; i < 7; ++i) w.e.f32(0);
         w.e.u32(0x7FFFFFFF);
       }},
      {"cadena",
       [](EscritorVersion& w) {
         w.cabecera(1);
         w.seccion(1);
         w.e.u8(0);
         for (int i = 0; i < 7; ++i) w.e.f32(0);
         w.e.u32(1);
         w.e.u32(0xFFFFFFF0u);
       }},
      {"anchos",
       [](EscritorVersion& w) {
         w.cabecera(1);
         w.seccion(1);
         w.e.u8(3);
         w.e.u32(1);
         w.e.u32(1);
         w.e.f32(22);
         // 1 × 1 is a valid table, so it is the width count that has to be refused.
         w.e.u32(0x7FFFFFFF);
       }},
      {"pixeles", [](EscritorVersion& w) { w.cabecera(1); w.seccion(1); w.e.u8(1); w.e.f32(1); w.e.f32(1);
                                           // 0x4000 × 0x4000 × 4 is exactly 0x40000000, so the
                                           // sizes agree and only the bytes left in the file give
                                           // the count away.
                                           w.e.i32(0x4000); w.e.i32(0x4000); w.e.u8(0); w.e.u32(0x40000000); }},
  };
  for (const Caso& c : casos) {
    EscritorVersion w{8, {}};
    c.escribir(w);
    for (int i = 0; i < 64; ++i) w.e.u8(0);
    nucleo::Documento d;
    EXPECT_EQ(cargarBytes(w.e.datos(), d), 4) << c.nombre;
  }
}

TEST(Serializador, MuchasTablasAntiguasDiminutasAgotanElPresupuestoDeCeldas) {
  // 9 bytes a table, 32 000 default cells each: a few kilobytes must not become gigabytes.
  EscritorVersion w{2, {}};
  w.cabecera(1);
  const uint32_t tablas = 4000;
  w.seccion(tablas);
  // 36 000 bytes of tables stand for 4000 × 500 × 64 = 128 million cells. Each table is within the
  // row and column limits, so only a total kept across tables can refuse this.
  for (uint32_t i = 0; i < tablas; ++i) w.tabla(500, 64);
  nucleo::Documento d;
  EXPECT_EQ(cargarBytes(w.e.datos(), d), 4);

  // One table of the largest size and a small one, 32 000 + 9 cells, must still fit. Version 2 has
  // no section tail, so finSeccion is not called.
  EscritorVersion pocas{2, {}};
  pocas.cabecera(1);
  pocas.seccion(2);
  pocas.tabla(500, 64);
  pocas.tabla(3, 3);
  EXPECT_EQ(cargarBytes(pocas.e.datos(), d), 0);
}

// Out-of-range values are repaired, not refused, so the load gives 0. The hand-written fields must
// follow the order of version 8 exactly, since one missing float would shift all that comes after.
TEST(Serializador, NormalizaLoQueElEditorNoPodriaHaberProducido) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EscritorVersion w{8, {}};
  w.cabecera(2);
  // Section 0: NaN width, negative height, margins wider than the page, no blocks at all.
  w.e.u8(0);
  w.e.u8(0);
  w.e.f32(nan);
  w.e.f32(-5);
  w.e.f32(inf);
  w.e.f32(10);
  w.e.f32(400);
  w.e.f32(400);
  w.e.u32(0);
  w.finSeccion();
  // Section 1: bad enumerations, zero font size, NaN spacing.
  w.seccion(3);
  w.e.u8(0);
  w.e.u8(9);  // alignment
  w.e.f32(nan);
  w.e.f32(-1);
  w.e.f32(inf);
  for (int i = 0; i < 3; ++i) w.e.f32(0);
  w.e.u32(1);
  w.e.cadena("x");
  w.e.cadena("Carlito");
  w.e.f32(0);
  w.e.u8(0);
  w.e.u8(7);  // position
  w.e.u32(0);
  w.e.u32(0);
  w.e.u8(2);
  w.e.u32(99);  // shape kind
  w.e.f32(-3);
  w.e.f32(nan);
  w.e.u32(0);
  w.e.u32(0);
  w.e.i32(-7);
  w.e.u8(0);
  w.e.f32(-90);
  w.e.u8(200);  // wrap mode
  w.cuadro();
  w.e.u8(3);
  w.e.u32(1);
  w.e.u32(2);
  w.e.f32(nan);
  w.e.u32(2);
  w.e.f32(inf);
  w.e.f32(50);
  w.e.u32(1);
  w.e.f32(-4);
  for (int c = 0; c < 2; ++c) {
    w.parrafo({});
    w.e.u32(0);
    w.e.u8(5);     // vertical alignment
    w.e.i32(1);
    w.e.i32(c == 0 ? 9 : 1);  // a span past the table's edge
    // Written as not covered, though the span before it, cut from 9 to 2, does cover the second
    // cell: the loader has to work the flag out itself.
    w.e.u8(0);
  }
  w.finSeccion();

  nucleo::Documento d;
  ASSERT_EQ(cargarBytes(w.e.datos(), d), 0);
  const nucleo::Seccion& s0 = d.secciones[0];
  EXPECT_EQ(s0.ancho, 595.28f);
  EXPECT_EQ(s0.alto, 841.89f);
  EXPECT_TRUE(std::isfinite(s0.margenSuperior));
  // Only the relation is fixed, not the values: the margins must leave room on the repaired page,
  // so they can be judged only after its size.
  EXPECT_LT(s0.margenIzquierdo + s0.margenDerecho, s0.ancho);
  EXPECT_LT(s0.margenSuperior + s0.margenInferior, s0.alto);
  ASSERT_EQ(s0.nodos.size(), 1u);
  EXPECT_EQ(std::get<nucleo::Parrafo>(s0.nodos[0]).fragmentos.size(), 1u);

  const nucleo::Seccion& s1 = d.secciones[1];
  const auto& p = std::get<nucleo::Parrafo>(s1.nodos[0]);
  EXPECT_EQ(p.alineacion, nucleo::AlineacionParrafo::Izquierda);
  EXPECT_EQ(p.espacioAntes, 0.0f);
  EXPECT_EQ(p.espacioDespues, 0.0f);
  EXPECT_EQ(p.interlineado, 1.15f);
  EXPECT_EQ(p.fragmentos[0].formato.tamano, 4.0f);
  EXPECT_EQ(p.fragmentos[0].formato.posicion, 0);
  const auto& f = std::get<nucleo::NodoForma>(s1.nodos[1]);
  EXPECT_EQ(f.tipo, nucleo::TipoForma::Circulo);
  EXPECT_EQ(f.ancho, 0.0f);
  EXPECT_EQ(f.alto, 0.0f);
  EXPECT_GE(f.grosorBorde, 0);
  // −90 is brought into one turn: −90 + 360 = 270.
  EXPECT_EQ(f.rotacion, 270.0f);
  EXPECT_EQ(f.modoAjuste, nucleo::ModoAjuste::EnLinea);
  const auto& t = std::get<nucleo::NodoTabla>(s1.nodos[2]);
  EXPECT_EQ(t.altoMinimo, 22.0f);
  EXPECT_EQ(t.anchos, (std::vector<float>{0.0f, 50.0f}));
  EXPECT_EQ(t.altos, (std::vector<float>{0.0f}));
  EXPECT_EQ(t.celdas[0][0].alineacionV, nucleo::AlineacionCeldaV::Arriba);
  EXPECT_EQ(t.celdas[0][0].columnasAbarcadas, 2);
  EXPECT_TRUE(t.celdas[0][1].cubierta);

  // What was normalised saves and loads back unchanged.
  nucleo::Documento otra;
  ASSERT_EQ(cargarBytes(Serializador::aBytes(d), otra), 0);
  EXPECT_EQ(otra.secciones, d.secciones);
}

// Missing parent folders are not created.
TEST(Serializador, GuardarEnUnaCarpetaInexistenteDa3) {
  EXPECT_EQ(Serializador::guardar(nucleo::Documento{}, tmp("no/hay/carpeta.brm")), 3);
}

TEST(Serializador, UnGuardadoFallidoDejaIntactoElArchivoAnterior) {
  const std::string carpeta = tmp("guardados");
  // The folder must not exist yet and the test leaves it behind, so each run needs a fresh TMPDIR.
  ASSERT_EQ(::mkdir(carpeta.c_str(), 0700), 0);
  const std::string ruta = carpeta + "/doc.brm";
  ASSERT_EQ(Serializador::guardar(documentoRico(), ruta), 0);
  const std::vector<uint8_t> antes = leer(ruta);
  // Without write permission on the folder (not for root), the temporary file cannot be made.
  ASSERT_EQ(::chmod(carpeta.c_str(), 0500), 0);
  if (::access(carpeta.c_str(), W_OK) != 0) EXPECT_EQ(Serializador::guardar(nucleo::Documento{}, ruta), 3);
  ::chmod(carpeta.c_str(), 0700);
  EXPECT_EQ(leer(ruta), antes);

  // A target that cannot be replaced (a folder) fails at the rename and leaves no temporary file.
  const std::string destino = carpeta + "/carpeta.brm";
  ASSERT_EQ(::mkdir(destino.c_str(), 0700), 0);
  // A file inside lets the test see that the failed save neither emptied nor replaced the folder.
  escribir(destino + "/dentro", {1, 2, 3});
  EXPECT_EQ(Serializador::guardar(nucleo::Documento{}, destino), 3);
  EXPECT_EQ(leer(destino + "/dentro"), (std::vector<uint8_t>{1, 2, 3}));
  int entradas = 0;
  if (DIR* d = ::opendir(carpeta.c_str())) {
    while (const dirent* e = ::readdir(d)) entradas += e->d_name[0] != '.';
    ::closedir(d);
  }
  EXPECT_EQ(entradas, 2);  // doc.brm and carpeta.brm
  EXPECT_EQ(leer(ruta), antes);
}

// The writer repairs inconsistent fields before writing them. The 10 × 10 picture would need 400
// bytes and has none; written as it is, the loader would refuse the whole document with 4.
TEST(Serializador, NoEscribeNadaQueElLectorRechazaria) {
  nucleo::Documento d;
  nucleo::NodoImagen img;
  img.anchoPx = 10;  // but no pixels
  img.altoPx = 10;
  img.ancho = 40;
  nucleo::NodoTabla sinFilas = nucleo::tablaNueva(2, 2, 100);
  sinFilas.filas = 0;
  // Claims 900 × 90 while its cells stay at 2 × 2, so the writer has to cut the claim to the
  // limits and supply the cells that do not exist.
  nucleo::NodoTabla enorme = nucleo::tablaNueva(2, 2, 100);
  enorme.filas = 900;
  enorme.columnas = 90;
  enorme.altos.assign(900, 1.0f);
  d.secciones[0].nodos = {img, sinFilas, enorme};
  nucleo::Documento leido;
  ASSERT_EQ(cargarBytes(Serializador::aBytes(d), leido), 0);
  const auto& i = std::get<nucleo::NodoImagen>(leido.secciones[0].nodos[0]);
  EXPECT_EQ(i.anchoPx, 0);
  EXPECT_TRUE(i.pixeles.empty());
  EXPECT_EQ(i.ancho, 40.0f);
  EXPECT_EQ(std::get<nucleo::NodoTabla>(leido.secciones[0].nodos[1]).filas, 1);
  EXPECT_EQ(std::get<nucleo::NodoTabla>(leido.secciones[0].nodos[2]).filas, nucleo::kMaxFilasTabla);

  nucleo::Documento sinSecciones;
  sinSecciones.secciones.clear();
  ASSERT_EQ(cargarBytes(Serializador::aBytes(sinSecciones), leido), 0);
  EXPECT_EQ(leido.secciones.size(), 1u);
  // `leido` still held a section of three blocks, so a single one shows that a load replaces the
  // old contents.
  EXPECT_EQ(leido.secciones[0].nodos.size(), 1u);
}
