// libFuzzer target for the copied cells read from the system clipboard: any bytes either give a
// copy that pastes (and writes back to bytes that read the same) or are refused, leaving the
// clipboard as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editor/editor.h"
#include "motor_formulas/motor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  editor::Portapapeles p;
  p.filas = 77;
  if (!editor::leerPortapapeles(datos, tam, p)) {
    if (p.filas != 77 || !p.celdas.empty()) std::abort();
    return 0;
  }
  if (p.filas < 1 || p.cols < 1) std::abort();
  for (const editor::CeldaCopiada& c : p.celdas)
    if (c.dFila < 0 || c.dCol < 0 || c.dFila >= p.filas || c.dCol >= p.cols) std::abort();
  const std::vector<uint8_t> otra = editor::serializarPortapapeles(p);
  editor::Portapapeles releida;
  if (!editor::leerPortapapeles(otra.data(), otra.size(), releida) || releida.celdas.size() != p.celdas.size())
    std::abort();
  // Pasting it at the far corner of a sheet stays inside the grid.
  nucleo::Libro libro;
  motor_formulas::Motor motor(&libro);
  editor::Editor ed(&libro, &motor);
  ed.seleccionar(nucleo::kMaxFilas - 2, nucleo::kMaxColumnas - 2);
  ed.pegarCeldas(p);
  return 0;
}
