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
#include "shared/tests/soporte/archivos_prueba.h"
#include "shared/tests/soporte/hijo_limitado.h"
#include "shared/tests/soporte/memoria_residente.h"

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

}  // namespace

TEST(Hostiles, CadaArchivoDaSuCodigoSinAbortarNiColgarse) {
  const std::string tablas = tmp("tablas.brm"), disperso = tmp("disperso.brm"), fifo = tmp("tuberia.brm");
  escribirTablasViejas(tablas, 4000000);
  nucleo::Documento chico;
  prueba::escribirDisperso(disperso, nucleo::Serializador::aBytes(chico), uint64_t(1) << 31);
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

// A file whose bytes the format does not account for is damaged: 16 valid header bytes or a whole
// document, then zeros to 1 GB (under the size limit), or one byte too many. It is read as the
// format asks, so the huge ones cost no memory (they used to be read whole, about 1 GB resident,
// and open as an empty page): the child's peak resident size stays put.
TEST(Hostiles, BytesQueElFormatoNoExplicaSonUnArchivoDanado) {
  const std::vector<uint8_t> documento = nucleo::Serializador::aBytes(nucleo::Documento());
  for (const prueba::CasoSobrante& c : prueba::casosSobrantes(documento)) {
    const std::string ruta = tmp("sobrante.brm");
    prueba::escribirDisperso(ruta, c.inicio, c.tam);
    const prueba::FinHijo fin = prueba::enHijoSinCrecer([&ruta] {
      nucleo::Documento doc;
      doc.secciones[0].ancho = 500;
      const int codigo = nucleo::Serializador::cargar(ruta, doc);
      if (doc.secciones.size() != 1 || doc.secciones[0].ancho != 500) return 100;  // touched
      return codigo;
    });
    EXPECT_TRUE(fin.termino()) << c.nombre << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, nucleo::kArchivoMalformado) << c.nombre;
  }
  std::vector<nucleo::Seccion> secciones;
  std::vector<uint8_t> unoDeMas = documento;
  unoDeMas.push_back(0);
  EXPECT_EQ(nucleo::Serializador::desdeBytes(unoDeMas.data(), unoDeMas.size(), secciones), nucleo::kArchivoMalformado)
      << "in memory too";
  EXPECT_EQ(nucleo::Serializador::desdeBytes(documento.data(), documento.size(), secciones), nucleo::kArchivoBien);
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
