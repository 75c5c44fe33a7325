// libFuzzer target for the workbook reader: any bytes either load (and then save and load again
// to the same workbook) or give 2 and leave the open workbook alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "nucleo/serializador.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  nucleo::Libro libro;
  libro.hoja(0).celdaMut(1, 1).entrada = "abierto";
  const int r = nucleo::Serializador::deserializar(datos, tam, libro);
  if (r == 2) {
    if (libro.numHojas() != 1 || !libro.hoja(0).celda(1, 1)) std::abort();
    return 0;
  }
  if (r != 0) std::abort();
  std::vector<uint8_t> bytes;
  if (nucleo::Serializador::serializar(libro, bytes) != 0) std::abort();  // what loads, saves
  nucleo::Libro otra;
  if (nucleo::Serializador::deserializar(bytes.data(), bytes.size(), otra) != 0) std::abort();
  if (otra.numHojas() != libro.numHojas()) std::abort();
  for (int i = 0; i < libro.numHojas(); ++i)
    if (!(otra.hoja(i) == libro.hoja(i))) std::abort();
  return 0;
}
