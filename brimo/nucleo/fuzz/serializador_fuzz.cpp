#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "nucleo/documento.h"
#include "nucleo/serializador.h"

// Whatever the reader accepts must save and load back to the very same bytes: the normalisation
// on reading leaves nothing the next load would change again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  std::vector<nucleo::Seccion> secciones;
  if (nucleo::Serializador::desdeBytes(datos, tam, secciones) != 0) return 0;
  nucleo::Documento doc;
  doc.secciones = std::move(secciones);
  const std::vector<uint8_t> b = nucleo::Serializador::aBytes(doc);
  std::vector<nucleo::Seccion> otra;
  if (nucleo::Serializador::desdeBytes(b.data(), b.size(), otra) != 0) std::abort();
  nucleo::Documento doc2;
  doc2.secciones = std::move(otra);
  if (nucleo::Serializador::aBytes(doc2) != b) std::abort();
  return 0;
}
