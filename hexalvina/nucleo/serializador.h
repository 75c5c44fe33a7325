#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nucleo/libro.h"

namespace zorvani {
class EscritorBinario;
class LectorBinario;
}  // namespace zorvani

namespace nucleo {

inline constexpr char kMagia[] = "HXLV";  // 4 bytes in the file, no terminator
inline constexpr uint32_t kVersion = 1;

// The workbook file (".hxv", autosave ".hxt"), little-endian. Result codes: 0 success,
// 1 cannot open, 2 bad or truncated file (cargar), 3 write error (guardar).
class Serializador {
public:
  // Through a temporary file renamed over the target: on any failure the old file is intact.
  // A workbook the reader would refuse (over the sheet or text limits, cells outside the grid) is
  // not written: 3.
  static int guardar(const Libro& libro, const std::string& ruta);
  // Reads into a fresh workbook and moves it into `libro` only on success; on 1 or 2 `libro` is
  // untouched. On success `ruta` is the path, not modified, graph empty, formula values empty.
  static int cargar(const std::string& ruta, Libro& libro);

  // The same in memory: `serializar` gives 0 or 3; `deserializar` 0 or 2 (`libro` untouched on 2).
  static int serializar(const Libro& libro, std::vector<uint8_t>& bytes);
  static int deserializar(const uint8_t* datos, size_t tam, Libro& libro);
  // The whole workbook from `entrada`; bytes after its last sheet are a damaged file (2).
  static int deserializar(zorvani::LectorBinario& entrada, Libro& libro);

  // One record each. Writers return false for what the reader would refuse.
  static bool escribirString(zorvani::EscritorBinario& salida, const std::string& s);
  static bool leerString(zorvani::LectorBinario& entrada, std::string& s);
  static bool escribirHoja(zorvani::EscritorBinario& salida, const Hoja& hoja);
  static bool leerHoja(zorvani::LectorBinario& entrada, Hoja& hoja, uint32_t version);
  static bool escribirCelda(zorvani::EscritorBinario& salida, uint64_t clave, const Celda& celda);
  static bool leerCelda(zorvani::LectorBinario& entrada, Hoja& hoja, uint32_t version);
};

}  // namespace nucleo
