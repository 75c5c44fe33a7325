// Pasting text from another program: a single column of 60 000 lines (no TAB anywhere) and a
// block of 20 000 lines × 10 fields, each into an empty sheet.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "editor/editor.h"
#include "motor_formulas/motor.h"
#include "nucleo/libro.h"

namespace {

// Times how long the editor takes to turn pasted text into cells. The text is built once per
// benchmark; each iteration then pastes it into a new workbook with its own engine and editor, and
// the cell count is checked with the clock stopped. The engine and the editor are built from
// pointers to the workbook, so it has to be declared first, which also makes it the last one
// destroyed.
struct Banco {
  nucleo::Libro libro;
  motor_formulas::Motor motor{&libro};
  editor::Editor ed{&libro, &motor};
};

std::string texto(int lineas, int campos, size_t relleno) {
  std::string t;
  for (int f = 0; f < lineas; ++f) {
    for (int c = 0; c < campos; ++c) {
      if (c) t += '\t';
      // Even columns get numbers and odd ones texts, unless padding turns every field into a text:
      // row 3 starts with 30, Alumno 3, 32.
      t += c % 2 || relleno ? "Alumno " + std::to_string(f) : std::to_string(f * 10 + c);
      if (relleno) t.append(relleno, '.');
    }
    t += "\r\n";
  }
  return t;
}

void pegar(benchmark::State& estado, int lineas, int campos, size_t relleno = 0) {
  const std::string t = texto(lineas, campos, relleno);
  for (auto _ : estado) {
    estado.PauseTiming();
    auto b = std::make_unique<Banco>();
    estado.ResumeTiming();
    b->ed.pegarTSV(t);
    estado.PauseTiming();
    // The count must match exactly, so the line break that ends the text may not add a cell.
    if (b->libro.hoja(0).celdas.size() != size_t(lineas) * size_t(campos)) estado.SkipWithError("cells missing");
    b.reset();
    estado.ResumeTiming();
  }
  estado.SetBytesProcessed(int64_t(estado.iterations()) * int64_t(t.size()));
}

void BM_PegarUnaColumna(benchmark::State& estado) { pegar(estado, 60000, 1); }
void BM_PegarUnBloque(benchmark::State& estado) { pegar(estado, 20000, 10); }
void BM_PegarColumnaLarga(benchmark::State& estado) { pegar(estado, 65536, 1, 100); }

}  // namespace

BENCHMARK(BM_PegarUnaColumna)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PegarUnBloque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PegarColumnaLarga)->Unit(benchmark::kMillisecond);
