// The editor's own cost per user action on large documents: key presses in a paragraph of 50 000
// runs, Enter and Backspace in a 300-page document, caret moves through a 500 × 64 table, cell
// arithmetic over 5 000 cells, bold over the whole of a long document.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "editor/editor.h"
#include "nucleo/documento.h"

namespace {

// Drives the Editor through the calls behind user actions and times each on a large document.
// Helpers build either one paragraph of many short runs or 3000 plain paragraphs; the table
// benchmarks append a table after the node that a new document already has, so it is node 1. Most
// loops undo or reverse their own edit, while the typing benchmark lets its paragraph grow. Where
// peak memory is reported, it is that of the whole process so far.
void memoriaPico(benchmark::State& state) {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  state.counters["pico_MiB"] = double(uso.ru_maxrss) / 1024.0;
}

nucleo::Parrafo parrafoFragmentado(int fragmentos) {
  nucleo::Parrafo p;
  for (int i = 0; i < fragmentos; ++i) {
    nucleo::Fragmento f;
    f.texto = "palabra ";
    // Seven colours in rotation give each run a different format from the next, also where 6 wraps
    // to 0, so neighbours cannot count as equal.
    f.formato.color = 0xFF000000u + uint32_t(i % 7);
    p.fragmentos.push_back(f);
  }
  return p;
}

// About 300 pages of plain paragraphs of some 60 words each.
nucleo::Documento documentoLargo() {
  nucleo::Documento d;
  d.secciones[0].nodos.clear();
  std::string linea;
  for (int i = 0; i < 60; ++i) linea += "palabra ";
  for (int i = 0; i < 3000; ++i) {
    nucleo::Parrafo p;
    p.fragmentos.push_back(nucleo::Fragmento{linea, {}});
    d.secciones[0].nodos.emplace_back(std::move(p));
  }
  return d;
}

void BM_TeclaEnParrafoDe50000Fragmentos(benchmark::State& state) {
  nucleo::Documento d;
  d.secciones[0].nodos[0] = parrafoFragmentado(50000);
  editor::Editor e(d);
  // Each run is 8 bytes, so 200000 is the middle of the 400000-byte paragraph, where run 25000
  // starts. The two -1 values stand where a table position has its row and column.
  e.colocarCursor(editor::PosicionTexto{0, 0, 200000, -1, -1, 0}, false);
  int n = 0;
  for (auto _ : state) {
    // A space every few letters, so that the steps of the history keep turning over.
    e.insertarCaracter(++n % 6 == 0 ? ' ' : 'a');
  }
  memoriaPico(state);
}
BENCHMARK(BM_TeclaEnParrafoDe50000Fragmentos)->Unit(benchmark::kMicrosecond);

void BM_FlechaEnParrafoDe50000Fragmentos(benchmark::State& state) {
  nucleo::Documento d;
  d.secciones[0].nodos[0] = parrafoFragmentado(50000);
  editor::Editor e(d);
  e.irFinDoc();
  for (auto _ : state) {
    e.moverIzquierda(false);
    e.moverDerecha(false);
  }
}
BENCHMARK(BM_FlechaEnParrafoDe50000Fragmentos)->Unit(benchmark::kMicrosecond);

void BM_EnterYRetrocesoEn300Paginas(benchmark::State& state) {
  nucleo::Documento d = documentoLargo();
  editor::Editor e(d);
  // Offset 100 is 12 words of 8 bytes plus 4, so Enter splits the thirteenth word of the middle
  // paragraph and Backspace joins it again.
  e.colocarCursor(editor::PosicionTexto{0, 1500, 100, -1, -1, 0}, false);
  for (auto _ : state) {
    e.insertarParrafo();
    e.retroceso();
  }
  memoriaPico(state);
}
BENCHMARK(BM_EnterYRetrocesoEn300Paginas)->Unit(benchmark::kMicrosecond);

void BM_NegritaSobreTodoEl300PaginasYDeshacer(benchmark::State& state) {
  nucleo::Documento d = documentoLargo();
  editor::Editor e(d);
  e.seleccionarTodo();
  for (auto _ : state) {
    e.alternarNegrita();
    e.deshacer();
    // Selects again so that each pass starts with the whole document selected, whatever undo does
    // to the selection.
    e.seleccionarTodo();
  }
  memoriaPico(state);
}
BENCHMARK(BM_NegritaSobreTodoEl300PaginasYDeshacer)->Unit(benchmark::kMillisecond);

void BM_TabPorTablaDe500x64(benchmark::State& state) {
  nucleo::Documento d;
  d.secciones[0].nodos.emplace_back(nucleo::tablaNueva(nucleo::kMaxFilasTabla, nucleo::kMaxColumnasTabla, 500.0f));
  d.secciones[0].nodos.emplace_back(nucleo::parrafoConFragmento());
  editor::Editor e(d);
  e.colocarCursor(editor::PosicionTexto{0, 1, 0, 0, 0, 0}, false);
  for (auto _ : state) {
    // Going back to the first cell before stepping means celdaSiguiente is never called from the
    // last one, and the table keeps its size. With 500 × 64 cells a lap is 31999 steps.
    if (e.cursor.fila == nucleo::kMaxFilasTabla - 1 && e.cursor.columna == nucleo::kMaxColumnasTabla - 1)
      e.colocarCursor(editor::PosicionTexto{0, 1, 0, 0, 0, 0}, false);
    e.celdaSiguiente();
  }
}
BENCHMARK(BM_TabPorTablaDe500x64)->Unit(benchmark::kMicrosecond);

void BM_SumaDe5000CeldasYDeshacer(benchmark::State& state) {
  nucleo::Documento d;
  nucleo::NodoTabla t = nucleo::tablaNueva(500, 11, 500.0f);
  for (int r = 0; r < 500; ++r)
    for (int c = 0; c < 10; ++c) t.celdas[size_t(r)][size_t(c)].parrafo.fragmentos[0].texto = std::to_string(r) + ",25";
  d.secciones[0].nodos.emplace_back(std::move(t));
  d.secciones[0].nodos.emplace_back(nucleo::parrafoConFragmento());
  editor::Editor e(d);
  for (auto _ : state) {
    e.colocarCursor(editor::PosicionTexto{0, 1, 0, 0, 0, 0}, false);
    // Extends the selection from the first cell to row 499, column 9: 500 × 10 cells. The eleventh
    // column stays outside it. The values 0,25 to 499,25, ten of each, add up to 1248750.
    e.colocarCursor(editor::PosicionTexto{0, 1, 0, 499, 9, 0}, true);
    if (!e.operarCeldas(editor::Editor::OperacionTabla::Suma)) state.SkipWithError("sin resultado");
    e.deshacer();
  }
  memoriaPico(state);
}
BENCHMARK(BM_SumaDe5000CeldasYDeshacer)->Unit(benchmark::kMillisecond);

}  // namespace
