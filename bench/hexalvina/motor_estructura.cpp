// Reference rewriting after a structural edit: every formula is rewritten, then the workbook is
// recalculated once; and the whole insertion of a row as the editor makes it.
#include <benchmark/benchmark.h>

#include <string>

#include "editor/editor.h"
#include "motor_formulas/motor.h"
#include "nucleo/libro.h"

namespace {

// n numbers down columns A, C, E … and beside each a formula reading it and a small range.
void llenar(nucleo::Libro& libro, int n) {
  for (int i = 0; i < n; ++i) {
    const int fila = i % 65536, col = 2 * (i / 65536);
    nucleo::Celda& a = libro.hoja(0).celdaMut(fila, col);
    a.tipo = nucleo::TipoCelda::Numero;
    a.numero = i;
    nucleo::Celda& b = libro.hoja(0).celdaMut(fila, col + 1);
    b.tipo = nucleo::TipoCelda::Formula;
    b.entrada = "=" + nucleo::nombreRef(fila, col) + "*2+SUMA($A$1:A3)";
  }
}

void BM_InsertarFilaConMuchasFormulas(benchmark::State& estado) {
  const int n = int(estado.range(0));
  nucleo::Libro libro;
  llenar(libro, n);
  motor_formulas::Motor motor(&libro);
  motor.recalcularTodo();
  bool insertar = true;
  for (auto _ : estado) {
    // Alternating insert and delete keeps the workbook the same size between iterations.
    motor.reescribirTrasEstructura("Hoja 1", true, 70000 % 65536, insertar ? 1 : -1);
    insertar = !insertar;
  }
  estado.SetComplexityN(n);
}
BENCHMARK(BM_InsertarFilaConMuchasFormulas)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

// The same sheet through the editor, as the user inserts a row: the snapshot for undo, the cells
// moved down, the formulas rewritten and the workbook recalculated; undo between iterations.
void BM_InsertarFilaEnElEditor(benchmark::State& estado) {
  const int n = int(estado.range(0));
  nucleo::Libro libro;
  llenar(libro, n);
  motor_formulas::Motor motor(&libro);
  editor::Editor ed(&libro, &motor);
  motor.recalcularTodo();
  for (auto _ : estado) {
    ed.insertarFilas(70000 % 65536, 1);
    estado.PauseTiming();
    ed.deshacer();
    estado.ResumeTiming();
  }
  estado.SetComplexityN(n);
}
BENCHMARK(BM_InsertarFilaEnElEditor)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
