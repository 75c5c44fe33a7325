// Hostile .brm files, each opened in a child process under an address-space limit: a clear error
// code, never an abort or a hang, and the open document unchanged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "nucleo/documento.h"
#include "nucleo/modelo.h"
#include "nucleo/serializador.h"
#include "shared/nucleo/binario.h"
#include "shared/tests/soporte/hijo_limitado.h"

namespace {

std::string tmp(const std::string& nombre) { return std::string(std::getenv("TMPDIR")) + "/" + nombre; }

// A version-1 file of one section holding `tablas` one-cell tables of 9 bytes each.
void escribirTablasViejas(const std::string& ruta, uint32_t tablas) {
  zorvani::EscritorBinario e;
  e.bytes("BRM", 4);
  e.u32(1);
  e.u32(1);
  e.u8(0);
  e.u8(0);
  for (float v : {612.0f, 792.0f, 72.0f, 72.0f, 72.0f, 72.0f}) e.f32(v);
  e.u32(tablas);
  for (uint32_t i = 0; i < tablas; ++i) {
    e.u8(3);
    e.u32(1);
    e.u32(1);
  }
  std::ofstream(ruta, std::ios::binary).write(reinterpret_cast<const char*>(e.datos().data()),
                                              std::streamsize(e.datos().size()));
}

// A valid start and then nothing: a sparse file of 2 GiB that takes no disk.
void escribirDisperso(const std::string& ruta, const std::vector<uint8_t>& inicio) {
  std::ofstream f(ruta, std::ios::binary);
  f.write(reinterpret_cast<const char*>(inicio.data()), std::streamsize(inicio.size()));
  f.seekp((int64_t(1) << 31) - 1);
  f.put('\0');
}

}  // namespace

TEST(Hostiles, CadaArchivoDaSuCodigoSinAbortarNiColgarse) {
  const std::string tablas = tmp("tablas.brm"), disperso = tmp("disperso.brm"), fifo = tmp("tuberia.brm");
  escribirTablasViejas(tablas, 4000000);
  nucleo::Documento chico;
  escribirDisperso(disperso, nucleo::Serializador::aBytes(chico));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Caso {
    const char* nombre;
    std::string ruta;
    int codigo;
  } casos[] = {
      {"4 million old tables", tablas, nucleo::kArchivoMalformado},
      {"sparse 2 GiB file", disperso, nucleo::kArchivoMalformado},
      {"FIFO", fifo, nucleo::kArchivoNoAbre},
  };
  for (const Caso& c : casos) {
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&c] {
          nucleo::Documento doc;
          doc.secciones[0].ancho = 500;
          const int codigo = nucleo::Serializador::cargar(c.ruta, doc);
          if (doc.secciones.size() != 1 || doc.secciones[0].ancho != 500) return 100;  // touched
          return codigo;
        },
        size_t(2) << 30, 30);
    EXPECT_TRUE(fin.termino()) << c.nombre << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, c.codigo) << c.nombre;
  }
}

// A fuzzer's file: a subnormal page width with ordinary margins shrank the margins again at every
// load. A page now has a minimum size, and a second normalisation changes nothing.
TEST(Hostiles, UnaPaginaSubnormalVuelveIgualASiMisma) {
  const char hex[] =
      "42524d000600000001000000ff002b000000ecd11444f67872448fc262428fc26240428d204200000000";
  std::vector<uint8_t> bytes;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
    bytes.push_back(uint8_t(std::stoi(std::string(hex + i, 2), nullptr, 16)));
  std::vector<nucleo::Seccion> una;
  ASSERT_EQ(nucleo::Serializador::desdeBytes(bytes.data(), bytes.size(), una), nucleo::kArchivoBien);
  nucleo::Documento doc;
  doc.secciones = una;
  const std::vector<uint8_t> primera = nucleo::Serializador::aBytes(doc);
  std::vector<nucleo::Seccion> dos;
  ASSERT_EQ(nucleo::Serializador::desdeBytes(primera.data(), primera.size(), dos), nucleo::kArchivoBien);
  doc.secciones = dos;
  EXPECT_EQ(nucleo::Serializador::aBytes(doc), primera);
  EXPECT_GE(dos[0].ancho, 36.0f);
  EXPECT_LT(dos[0].margenIzquierdo + dos[0].margenDerecho, dos[0].ancho);
}
