// Hostile workbook files, each opened in a child process under an address-space limit: the error
// code, never an abort or a hang, and the open workbook unchanged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "nucleo/libro.h"
#include "nucleo/serializador.h"
#include "shared/tests/soporte/archivos_prueba.h"
#include "shared/tests/soporte/hijo_limitado.h"
#include "shared/tests/soporte/memoria_residente.h"

TEST(Hostiles, CadaArchivoDaSuCodigoYElLibroAbiertoQueda) {
  const std::string tmp = std::getenv("TMPDIR");
  const std::string fifo = tmp + "/tuberia.hxv", disperso = tmp + "/disperso.hxv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    // A valid workbook, then zeros up to 2 GiB: sparse, it takes no disk.
    std::vector<uint8_t> bytes;
    ASSERT_EQ(nucleo::Serializador::serializar(nucleo::Libro(), bytes), 0);
    std::ofstream f(disperso, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    f.seekp((int64_t(1) << 31) - 1);
    f.put('\0');
  }
  struct Caso {
    std::string ruta;
    int codigo;
  } casos[] = {{fifo, 1}, {tmp, 1}, {disperso, 2}};
  for (const Caso& c : casos) {
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&c] {
          nucleo::Libro libro;
          libro.hoja(0).nombre = "propia";
          const int codigo = nucleo::Serializador::cargar(c.ruta, libro);
          return libro.hoja(0).nombre == "propia" ? codigo : 100;
        },
        size_t(1) << 30, 10);
    EXPECT_TRUE(fin.termino()) << c.ruta << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, c.codigo) << c.ruta;
  }
}

// A file whose bytes the format does not account for is damaged: the 16 header bytes of a workbook
// of two sheets or a whole workbook, then zeros to 1 GB (under the size limit), or one byte too
// many. It is read as the format asks, so the huge ones cost no memory (they used to be read whole,
// about 1 GB resident, and open as two empty sheets): the child's peak resident size stays put.
TEST(Hostiles, BytesQueElFormatoNoExplicaSonUnArchivoDanado) {
  const std::string tmp = std::getenv("TMPDIR");
  nucleo::Libro dos;
  dos.hojas.push_back(std::make_unique<nucleo::Hoja>());
  std::vector<uint8_t> libro;
  ASSERT_EQ(nucleo::Serializador::serializar(dos, libro), 0);
  for (const prueba::CasoSobrante& c : prueba::casosSobrantes(libro)) {
    const std::string ruta = tmp + "/sobrante.hxv";
    prueba::escribirDisperso(ruta, c.inicio, c.tam);
    const prueba::FinHijo fin = prueba::enHijoSinCrecer([&ruta] {
      nucleo::Libro abierto;
      abierto.hoja(0).nombre = "propia";
      const int codigo = nucleo::Serializador::cargar(ruta, abierto);
      return abierto.hoja(0).nombre == "propia" ? codigo : 100;
    });
    EXPECT_TRUE(fin.termino()) << c.nombre << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, 2) << c.nombre;
  }
  nucleo::Libro leido;
  std::vector<uint8_t> unoDeMas = libro;
  unoDeMas.push_back(0);
  EXPECT_EQ(nucleo::Serializador::deserializar(unoDeMas.data(), unoDeMas.size(), leido), 2) << "in memory too";
  EXPECT_EQ(nucleo::Serializador::deserializar(libro.data(), libro.size(), leido), 0);
  EXPECT_EQ(leido.hojas.size(), 2u);
}
