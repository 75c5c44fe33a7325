// The editor's snapshot history on a workbook of 200 000 cells with 1 000 formulas: one edit, one
// undo, and the memory held after 15 edits.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <malloc.h>

#include "editor/editor.h"
#include "motor_formulas/motor.h"
#include "nucleo/libro.h"

namespace {

// Times an edit, an undo and a redo on a prefilled workbook, and measures the heap that the
// workbook and its edits hold. Each benchmark builds its own Banco, whose cells are written
// straight into the sheet and calculated once before the editor makes a change. Undo and redo
// prepare their edit with the clock paused.
constexpr int kFilas = 10000;
constexpr int kColumnas = 20;  // 200 000 cells
constexpr int kFormulas = 1000;

// Member order matters: motor and ed take pointers to members declared before them, which are
// therefore built first and destroyed last.
struct Banco {
  nucleo::Libro libro;
  motor_formulas::Motor motor{&libro};
  editor::Editor ed{&libro, &motor};

  Banco() {
    nucleo::Hoja& h = libro.hoja(0);
    for (int f = 0; f < kFilas; ++f)
      for (int c = 0; c < kColumnas - 1; ++c) {
        nucleo::Celda& celda = h.celdaMut(f, c);
        if (c % 4 == 3) {
          celda.tipo = nucleo::TipoCelda::Texto;
          celda.entrada = "Alumno " + std::to_string(f);
        } else {
          celda.tipo = nucleo::TipoCelda::Numero;
          celda.numero = f + c;
          celda.entrada = std::to_string(f + c);
        }
      }
    for (int f = 0; f < kFilas; ++f) {
      nucleo::Celda& celda = h.celdaMut(f, kColumnas - 1);
      if (f < kFormulas) {
        celda.tipo = nucleo::TipoCelda::Formula;
        // Row 1 starts as 0+1+2 plus A1, which is 0, so 3; the text columns begin at D, outside
        // the sum.
        celda.entrada = "=SUMA(A" + std::to_string(f + 1) + ":C" + std::to_string(f + 1) + ")+$A$1";
      } else {
        celda.tipo = nucleo::TipoCelda::Numero;
        celda.entrada = "1";
        celda.numero = 1;
      }
    }
    motor.recalcularTodo();
  }
};

// Heap in use, so that memory freed and reused between benchmarks does not blur the figure.
double enUsoMiB() {
  const struct mallinfo2 m = mallinfo2();
  // glibc counts directly mapped blocks in hblkhd, not in uordblks, so large allocations need
  // both.
  return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// A1 is read by every formula: each edit recalculates all 1 000 of them.
void BM_UnaEdicion(benchmark::State& estado) {
  Banco b;
  int i = 0;
  for (auto _ : estado) b.ed.establecerContenido(0, 0, std::to_string(++i));
  estado.counters["en_uso_MiB"] = enUsoMiB();
}

void BM_UnDeshacer(benchmark::State& estado) {
  Banco b;
  int i = 0;
  for (auto _ : estado) {
    estado.PauseTiming();
    // F6 lies outside A:C, so no formula reads it; the undo puts it back before the next edit.
    b.ed.establecerContenido(5, 5, std::to_string(++i));
    estado.ResumeTiming();
    b.ed.deshacer();
  }
}

void BM_UnRehacer(benchmark::State& estado) {
  Banco b;
  int i = 0;
  for (auto _ : estado) {
    estado.PauseTiming();
    b.ed.establecerContenido(5, 5, std::to_string(++i));
    // Redo needs an undone edit to work on.
    b.ed.deshacer();
    estado.ResumeTiming();
    b.ed.rehacer();
  }
}

void BM_MemoriaTrasQuinceEdiciones(benchmark::State& estado) {
  for (auto _ : estado) {
    estado.PauseTiming();
    const double inicio = enUsoMiB();
    auto b = std::make_unique<Banco>();
    const double conLibro = enUsoMiB();
    estado.ResumeTiming();
    for (int i = 0; i < 15; ++i) b->ed.establecerContenido(i, 0, "nuevo " + std::to_string(i));
    estado.PauseTiming();
    estado.counters["libro_MiB"] = conLibro - inicio;
    // Also counted from before the workbook, so subtracting libro_MiB leaves what the 15 edits
    // added.
    estado.counters["tras_15_MiB"] = enUsoMiB() - inicio;
    estado.counters["instantaneas"] = double(b->ed.pilaDeshacer.size());
    // Freed here so that the next iteration's baseline does not include this workbook.
    b.reset();
    estado.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_UnaEdicion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnDeshacer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnRehacer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoriaTrasQuinceEdiciones)->Unit(benchmark::kMillisecond)->Iterations(2);
