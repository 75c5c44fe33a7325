// Hostile packages and document parts: the ZIP reader, then the reading of the part. The first
// byte chooses whether the rest is a package or the part's XML itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "importacion/docx.h"
#include "importacion/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  if (tam == 0) return 0;
  const bool esXml = datos[0] & 1;
  ++datos;
  --tam;
  std::string parte;
  if (esXml) {
    parte.assign(reinterpret_cast<const char*>(datos), tam);
  } else if (!importacion::extraerDeZipMemoria(datos, tam, "word/document.xml", parte)) {
    return 0;
  }
  importacion::ResultadoDocx r;
  if (importacion::leerDocumentoXml(parte, r)) {
    for (const auto& n : r.bloques)
      if (std::get<nucleo::Parrafo>(n).fragmentos.empty()) __builtin_trap();
  }
  return 0;
}
