// Shifting the cells of a sheet of 200 000 numbers down by one row (what inserting a row does to
// the cells), on a narrow sheet and on one as wide as the grid.
#include <benchmark/benchmark.h>

#include "editor/editor.h"
#include "nucleo/hoja.h"

namespace {

void BM_DesplazarCeldasUnaFila(benchmark::State& estado) {
  const int ancho = int(estado.range(0));
  const int filas = 200000 / ancho;
  nucleo::Hoja hoja;
  for (int f = 0; f < filas; ++f)
    for (int c = 0; c < ancho; ++c) {
      nucleo::Celda& celda = hoja.celdaMut(f, c);
      celda.tipo = nucleo::TipoCelda::Numero;
      celda.numero = f;
    }
  bool insertar = true;
  for (auto _ : estado) {
    // Down and back up again: the sheet keeps its size between iterations.
    editor::desplazarCeldas(hoja, true, 5, insertar ? 1 : -1);
    insertar = !insertar;
  }
  estado.counters["celdas"] = double(hoja.celdas.size());
}
BENCHMARK(BM_DesplazarCeldasUnaFila)->Arg(20)->Arg(702)->Unit(benchmark::kMillisecond);

}  // namespace
