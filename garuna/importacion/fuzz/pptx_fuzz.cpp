// Hostile packages through the whole import: the ZIP reader, the presentation and slide parts, shapes,
// text, pictures and groups. What the import accepts must save and load back unchanged, since the
// window treats it like a loaded document; what it refuses leaves the presentation as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "importacion/pptx.h"
#include "importacion/zip.h"
#include "nucleo/serializador.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  importacion::ArchivoZip zip;
  if (!zip.cargarMemoria(std::string(reinterpret_cast<const char*>(datos), tam))) return 0;
  nucleo::Presentacion p;
  importacion::Informe informe;
  if (!importacion::importarPptx(zip, p, informe)) {
    if (informe.error.empty() || !informe.omitidos.empty()) std::abort();
    if (!p.mismoContenido(nucleo::Presentacion())) std::abort();
    return 0;
  }
  if (!informe.error.empty() || p.diapositivas.empty()) std::abort();
  for (const auto& [etiqueta, cuenta] : informe.omitidos)
    if (cuenta <= 0) std::abort();
  std::vector<uint8_t> bytes;
  if (!nucleo::Serializador::serializar(p, bytes)) std::abort();
  nucleo::Presentacion cargada;
  if (nucleo::Serializador::cargarMemoria(bytes.data(), bytes.size(), cargada) != 0) std::abort();
  if (!cargada.mismoContenido(p)) std::abort();
  return 0;
}
