// Any bytes: the reader returns 0 or 2, never crashes, and what it accepts writes back and reads
// again to the same presentation.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "nucleo/serializador.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  nucleo::Presentacion p;
  const int r = nucleo::Serializador::cargarMemoria(datos, tam, p);
  if (r != 0 && r != 2) std::abort();
  if (r != 0) {
    if (!p.mismoContenido(nucleo::Presentacion())) std::abort();
    return 0;
  }
  // Whatever a file holds must be usable by the model's own operations.
  for (const nucleo::Diapositiva& d : p.diapositivas) {
    (void)d.duracionMinima();
    (void)d.elementosOrdenados();
  }
  (void)p.duracionTotal();
  (void)p.inicioDiapositiva(p.diapositivas.size());
  std::vector<uint8_t> bytes;
  if (!nucleo::Serializador::serializar(p, bytes)) std::abort();
  nucleo::Presentacion otra;
  if (nucleo::Serializador::cargarMemoria(bytes.data(), bytes.size(), otra) != 0) std::abort();
  if (!otra.mismoContenido(p)) std::abort();
  return 0;
}
