// Hostile workbook files, each opened in a child process under an address-space limit: the error
// code, never an abort or a hang, and the open workbook unchanged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "nucleo/libro.h"
#include "nucleo/serializador.h"
#include "shared/tests/soporte/hijo_limitado.h"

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
