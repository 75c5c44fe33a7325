#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exportacion/pdf.h"

namespace {

std::vector<uint8_t> inflar(const std::vector<uint8_t>& datos, size_t n) {
  std::vector<uint8_t> salida(n);
  uLongf largo = uLongf(n);
  if (uncompress(salida.data(), &largo, datos.data(), uLong(datos.size())) != Z_OK || largo != n) return {};
  return salida;
}

// A page is grey exactly when no pixel has colour; the samples come back as they were.
TEST(Pdf, PaginaGrisSalvoQueAlgunPixelTengaColor) {
  struct Caso {
    const char* nombre;
    uint32_t distinto;  // pixel 5; all others white
    bool gris;
  };
  const Caso casos[] = {
      {"blanca", 0xFFFFFFFFu, true},
      {"texto gris", 0xFF404040u, true},
      {"alfa distinto no es color", 0x00808080u, true},
      {"un azul apenas", 0xFF40404Bu, false},
      {"rojo", 0xFFDC1E1Eu, false},
  };
  for (const Caso& c : casos) {
    std::vector<uint32_t> px(4 * 3, 0xFFFFFFFFu);
    px[5] = c.distinto;
    const exportacion::PaginaPdf p = exportacion::comprimirPagina(px.data(), 4, 3);
    EXPECT_EQ(p.gris, c.gris) << c.nombre;
    const std::vector<uint8_t> m = inflar(p.datos, c.gris ? 12 : 36);
    ASSERT_FALSE(m.empty()) << c.nombre;
    if (c.gris) {
      EXPECT_EQ(m[5], uint8_t(c.distinto)) << c.nombre;
    } else {
      EXPECT_EQ(m[15], uint8_t(c.distinto >> 16)) << c.nombre;
      EXPECT_EQ(m[16], uint8_t(c.distinto >> 8)) << c.nombre;
      EXPECT_EQ(m[17], uint8_t(c.distinto)) << c.nombre;
    }
  }
}

TEST(Pdf, SinPaginasOCarpetaInexistenteNoDejaArchivo) {
  const std::string carpeta = ::testing::TempDir();
  exportacion::EscritorPdf vacio(carpeta + "/vacio.pdf");
  ASSERT_TRUE(vacio.abrir());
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
    const size_t pos = std::stoul(s.substr(tabla + size_t(n - 1) * 20, 10));
    EXPECT_EQ(s.compare(pos, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
  }
}

}  // namespace
