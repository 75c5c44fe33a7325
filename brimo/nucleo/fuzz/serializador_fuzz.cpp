#include <cstddef>
#include <cstdint>
#include <vector>

#include "nucleo/modelo.h"
#include "nucleo/serializador.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  std::vector<nucleo::Seccion> secciones;
  nucleo::Serializador::desdeBytes(datos, tam, secciones);
  return 0;
}
