// Evaluation of arbitrary formulas in a small fixed workbook, typed into a cell through the
// engine so that the graph, the cascade and the cycle handling run too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "motor_formulas/motor.h"
#include "nucleo/libro.h"

namespace {

const nucleo::Libro& plantilla() {
  static const nucleo::Libro libro = [] {
    nucleo::Libro l;
    l.agregarHoja();
    l.renombrarHoja(1, "Datos");
    motor_formulas::Motor m(&l);
    const char* entradas[] = {"1", "2,5", "texto", "15/08/2024", "=A1+A2", "=1/0", "-3", "VERDADERO",
                              "=SUMA(A1:B4)", "manzana", "0", "=B1&\"x\""};
    for (int i = 0; i < 12; ++i) m.establecerCelda(0, i % 4, i / 4, entradas[i]);
    for (int i = 0; i < 12; ++i) m.establecerCelda(1, i, 0, entradas[(i * 5) % 12]);
    m.establecerCelda(0, 65535, 701, "9");
    return l;
  }();
  return libro;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  if (tam > 4096) return 0;  // long texts only slow the search down; depth is bounded elsewhere
  nucleo::Libro libro(plantilla());
  motor_formulas::Motor motor(&libro);
  motor.recalcularTodo();
  const std::string texto = "=" + std::string(reinterpret_cast<const char*>(datos), tam);
  motor.establecerCelda(0, 1, 3, texto);  // D2, read by nothing yet
  motor.establecerCelda(0, 0, 4, "=D2+1");
  motor.establecerCelda(0, 2, 3, texto);  // D3, inside ranges some inputs read
  motor.limpiarCelda(0, 1, 3);
  motor.recalcularTodo();
  return 0;
}
