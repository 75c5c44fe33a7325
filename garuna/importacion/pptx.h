#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nucleo {
class Presentacion;
}

namespace importacion {

class ArchivoZip;

// What a PowerPoint import left out, and why it failed.
struct Informe {
  // (Spanish label, count) per omitted feature with a count above 0, in a fixed order.
  std::vector<std::pair<std::string, int32_t>> omitidos;
  std::string error;  // empty after a successful import
};

// Imports the .pptx at `ruta` (UTF-8). True when at least one slide was read: `presentacion` then
// holds the new document, without a path and marked modified. On failure it is untouched and
// `informe.error` says why.
bool importarPptx(const std::string& ruta, nucleo::Presentacion& presentacion, Informe& informe);
// The same over a package already loaded (tests, fuzzing).
bool importarPptx(const ArchivoZip& zip, nucleo::Presentacion& presentacion, Informe& informe);

}  // namespace importacion
