/*
 * Tests the page compressor and the PDF writer by undoing their work. One test compresses
 * synthetic pages, checks which image form was picked, then inflates and repaints the layers and
 * compares them with the source pixels. The others drive the writer through abrir, agregar and
 * terminar, and read the resulting file back as bytes. The repainting helpers report trouble as an
 * empty vector, so the callers check sizes before they compare contents.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exportacion/pdf.h"

namespace {

// Inflates to exactly n bytes: a stream that is corrupt, longer or shorter than n gives an empty
// vector, which the caller reads as failure.
std::vector<uint8_t> inflar(const std::vector<uint8_t>& datos, size_t n) {
  std::vector<uint8_t> salida(n);
  uLongf largo = uLongf(n);
  if (uncompress(salida.data(), &largo, datos.data(), uLong(datos.size())) != Z_OK || largo != n) return {};
  return salida;
}

// The pixels a PDF reader draws from a page's images, as RGB.
std::vector<uint32_t> pintar(const exportacion::PaginaPdf& p) {
  std::vector<uint32_t> px(size_t(p.ancho) * size_t(p.alto), 0);
  auto capa = [&](const exportacion::ImagenPdf& im) {
    const int canales = im.espacio == exportacion::ImagenPdf::Rgb ? 3 : 1;
    // Rows are padded to whole bytes: 37 pixels of 2 bits are 74 bits, so 10 bytes.
    const size_t fila = (size_t(p.ancho) * size_t(canales * im.bits) + 7) / 8;
    const std::vector<uint8_t> m = inflar(im.datos, fila * size_t(p.alto));
    if (m.empty()) return false;
    for (int y = 0; y < p.alto; ++y)
      for (int x = 0; x < p.ancho; ++x) {
        const uint8_t* f = m.data() + size_t(y) * fila;
        uint32_t& d = px[size_t(y) * size_t(p.ancho) + size_t(x)];
        if (canales == 3) {
          d = uint32_t(f[3 * x]) << 16 | uint32_t(f[3 * x + 1]) << 8 | f[3 * x + 2];
          continue;
        }
        const int bit = x * im.bits;
        // Samples are packed from the high bit down. For x = 5 at 2 bits, bit is 10: byte 1,
        // shifted right by 8 - 2 - 2 = 4, masked with 3.
        const int s = (f[bit / 8] >> (8 - im.bits - bit % 8)) & ((1 << im.bits) - 1);
        if (im.espacio == exportacion::ImagenPdf::Gris) {
          // The sample becomes all three channels unscaled, 0x80 giving 0x808080, so this holds
          // for 8-bit grey only.
          d = uint32_t(s) * 0x010101u;
        } else if (s != im.clave) {
          // An index past the palette fails the whole page instead of reading out of bounds.
          if (size_t(3 * s + 2) >= im.paleta.size()) return false;
          d = uint32_t(im.paleta[3 * s]) << 16 | uint32_t(im.paleta[3 * s + 1]) << 8 | im.paleta[3 * s + 2];
        }
      }
    return true;
  };
  // The background must be painted first: the upper layer leaves its key index untouched, so what
  // lies below shows through there.
  if (!capa(p.fondo) || (p.conEncima && !capa(p.encima))) return {};
  return px;
}

// Each page takes the smallest form its colours allow, and every form gives back every pixel.
TEST(Pdf, LaFormaMasLivianaDevuelveCadaPixel) {
  using Im = exportacion::ImagenPdf;
  struct Caso {
    const char* nombre;
    int grises;   // distinct grey levels after white
    int colores;  // distinct other colours
    bool alfa;    // alpha varies: it is not a colour
    Im::Espacio espacio;
    int bits;
    bool conEncima;
  };
  // White counts as one more colour. "dieciséis" has 1 + 5 + 10 = 16, which just fits 4 bits;
  // "grises y colores de sobra" has 256 greys and 3 colours, too many for one 256-entry palette,
  // so a second layer is expected.
  const Caso casos[] = {
      {"blanca", 0, 0, false, Im::Gris, 8, false},
      {"texto gris", 200, 0, true, Im::Gris, 8, false},
      {"un azul apenas", 0, 1, false, Im::Indexada, 2, false},
      {"cuatro tintas", 1, 2, false, Im::Indexada, 2, false},
      {"dieciséis", 5, 10, false, Im::Indexada, 4, false},
      {"texto gris con una palabra roja", 40, 30, false, Im::Indexada, 8, false},
      {"grises y colores de sobra", 255, 3, false, Im::Gris, 8, true},
      {"grises y 200 colores", 255, 200, false, Im::Gris, 8, true},
      {"fotografía", 10, 300, false, Im::Rgb, 8, false},
  };
  for (const Caso& c : casos) {
    const int ancho = 37, alto = 23;  // rows that do not end on a byte
    std::vector<uint32_t> px(size_t(ancho * alto), 0xFFFFFFFFu);
    size_t i = 3;
    // With alfa, odd levels get alpha 0 and even ones 0xFF; the final comparison masks alpha away.
    for (int g = 0; g < c.grises; ++g, i += 1)
      px[i % px.size()] = (c.alfa && g % 2 ? 0x00000000u : 0xFF000000u) | uint32_t(g) * 0x010101u;
    for (int k = 0; k < c.colores; ++k, i += 2)
      px[i % px.size()] = 0xFF800000u | uint32_t(k & 0xFF) << 8 | uint32_t(k >> 8);  // never grey
    const exportacion::PaginaPdf p = exportacion::comprimirPagina(px.data(), ancho, alto);
    ASSERT_TRUE(p.valida()) << c.nombre;
    EXPECT_EQ(p.fondo.espacio, c.espacio) << c.nombre;
    EXPECT_EQ(p.fondo.bits, c.bits) << c.nombre;
    EXPECT_EQ(p.conEncima, c.conEncima) << c.nombre;
    const std::vector<uint32_t> vuelta = pintar(p);
    ASSERT_EQ(vuelta.size(), px.size()) << c.nombre;
    for (size_t j = 0; j < px.size(); ++j) ASSERT_EQ(vuelta[j], px[j] & 0xFFFFFFu) << c.nombre << " pixel " << j;
  }
}

TEST(Pdf, SinPaginasOCarpetaInexistenteNoDejaArchivo) {
  const std::string carpeta = ::testing::TempDir();
  exportacion::EscritorPdf vacio(carpeta + "/vacio.pdf");
  ASSERT_TRUE(vacio.abrir());
  // Checked while the writer is still alive, so the file's absence cannot depend on its
  // destructor.
  EXPECT_FALSE(vacio.terminar());
  EXPECT_FALSE(std::ifstream(carpeta + "/vacio.pdf").good());
  exportacion::EscritorPdf imposible(carpeta + "/no/existe/x.pdf");
  EXPECT_FALSE(imposible.abrir());
}

TEST(Pdf, LaTablaDeReferenciasApuntaACadaObjeto) {
  const std::string ruta = ::testing::TempDir() + "/dos.pdf";
  exportacion::EscritorPdf e(ruta);
  ASSERT_TRUE(e.abrir());
  std::vector<uint32_t> px(6, 0xFFFFFFFFu);
  for (int i = 0; i < 2; ++i) {
    exportacion::PaginaPdf p = exportacion::comprimirPagina(px.data(), 3, 2);
    ASSERT_TRUE(p.valida());
    // The size in points is set apart from the 3 by 2 pixels; 595.5 and 842 check that a fraction
    // is kept and a whole number gets no decimals.
    p.anchoPt = 595.5;
    p.altoPt = 842;
    e.agregar(p);
  }
  ASSERT_TRUE(e.terminar());
  std::ifstream f(ruta, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(s.find("/MediaBox [0 0 595.5 842]"), std::string::npos);
  EXPECT_NE(s.find("/Count 2"), std::string::npos);
  const size_t xref = std::stoul(s.substr(s.rfind("startxref\n") + 10));
  ASSERT_EQ(s.compare(xref, 5, "xref\n"), 0);
  // Entry n gives where "n 0 obj" starts.
  const size_t tabla = s.find('\n', s.find('\n', xref + 5) + 1) + 1;  // after "0 N" and the free entry
  for (int n = 1; n <= 8; ++n) {
    // Entries are 20 bytes long and open with a 10-digit offset; object n sits at n - 1 because
    // the free entry was skipped.
    const size_t pos = std::stoul(s.substr(tabla + size_t(n - 1) * 20, 10));
    EXPECT_EQ(s.compare(pos, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
  }
}

}  // namespace
