// Recalculation engine: full recalculation after a load, edits with many dependents, running
// totals over long ranges. The argument is the number of formulas; doubling it should about
// double the time.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <string>

#include "motor_formulas/motor.h"
#include "nucleo/libro.h"

namespace {

// A cell as a load leaves it: entry and kind, no value, no graph.
void formula(nucleo::Libro& libro, int fila, int col, std::string entrada) {
  nucleo::Celda& c = libro.hoja(0).celdaMut(fila, col);
  c.tipo = nucleo::TipoCelda::Formula;
  c.entrada = std::move(entrada);
}

void numero(nucleo::Libro& libro, int fila, int col, double n) {
  nucleo::Celda& c = libro.hoja(0).celdaMut(fila, col);
  c.tipo = nucleo::TipoCelda::Numero;
  c.numero = n;
  c.entrada = std::to_string(n);
}

double picoMemoriaMB() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return double(uso.ru_maxrss) / 1024.0;
}

size_t idsDelGrafo(const nucleo::Libro& libro) {
  size_t n = 0;
  for (const auto& [k, lista] : libro.precedentes) n += lista.size();
  return n;
}

// A(i) = A(i-1) + 1 down column A, then on down the next columns: one long chain.
void BM_CargaYRecalculoCadena(benchmark::State& estado) {
  const int n = int(estado.range(0));
  for (auto _ : estado) {
    estado.PauseTiming();
    auto libro = std::make_unique<nucleo::Libro>();
    numero(*libro, 0, 0, 1);
    for (int i = 1; i < n; ++i)
      formula(*libro, i % 65536, i / 65536, "=" + nucleo::nombreRef((i - 1) % 65536, (i - 1) / 65536) + "+1");
    auto motor = std::make_unique<motor_formulas::Motor>(libro.get());
    estado.ResumeTiming();
    motor->recalcularTodo();
    benchmark::DoNotOptimize(libro->hoja(0).celda((n - 1) % 65536, (n - 1) / 65536)->valor.numero);
    estado.PauseTiming();  // freeing the workbook is no part of the recalculation
    motor.reset();
    libro.reset();
    estado.ResumeTiming();
  }
  estado.SetComplexityN(n);
}
BENCHMARK(BM_CargaYRecalculoCadena)->Arg(20000)->Arg(40000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();

// B(i) = A(i) * 2 + 1: formulas that depend on nothing but a number beside them.
void BM_CargaYRecalculoIndependientes(benchmark::State& estado) {
  const int n = int(estado.range(0));
  for (auto _ : estado) {
    estado.PauseTiming();
    auto libro = std::make_unique<nucleo::Libro>();
    for (int i = 0; i < n; ++i) {
      const int fila = i % 65536, col = 2 * (i / 65536);
      numero(*libro, fila, col, i);
      formula(*libro, fila, col + 1, "=" + nucleo::nombreRef(fila, col) + "*2+1");
    }
    auto motor = std::make_unique<motor_formulas::Motor>(libro.get());
    estado.ResumeTiming();
    motor->recalcularTodo();
    estado.PauseTiming();
    motor.reset();
    libro.reset();
    estado.ResumeTiming();
  }
  estado.SetComplexityN(n);
}
BENCHMARK(BM_CargaYRecalculoIndependientes)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

// 100 000 formulas read B1; each edit of B1 recalculates all of them.
void BM_EditarCeldaLeidaPorMuchas(benchmark::State& estado) {
  const int n = int(estado.range(0));
  nucleo::Libro libro;
  for (int i = 0; i < n; ++i) formula(libro, i % 65536, 2 + i / 65536, "=$B$1*2+" + std::to_string(i));
  motor_formulas::Motor motor(&libro);
  motor.recalcularTodo();
  int v = 0;
  for (auto _ : estado) motor.establecerCelda(0, 0, 1, std::to_string(++v));
  estado.SetComplexityN(n);
}
BENCHMARK(BM_EditarCeldaLeidaPorMuchas)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

// B(i) = SUMA($A$1:Ai) over n rows: editing A1 recalculates every total.
void BM_TotalesAcumuladosEditarA1(benchmark::State& estado) {
  const int n = int(estado.range(0));
  nucleo::Libro libro;
  for (int i = 0; i < n; ++i) {
    numero(libro, i, 0, 1);
    formula(libro, i, 1, "=SUMA($A$1:A" + std::to_string(i + 1) + ")");
  }
  motor_formulas::Motor motor(&libro);
  motor.recalcularTodo();
  int v = 0;
  for (auto _ : estado) motor.establecerCelda(0, 0, 0, std::to_string(++v));
  estado.counters["ids_grafo"] = double(idsDelGrafo(libro));
  estado.counters["pico_MB"] = picoMemoriaMB();
  estado.SetComplexityN(n);
}
BENCHMARK(BM_TotalesAcumuladosEditarA1)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// B(i) = A(i) * 2 and C(i) = SUMA($B$1:Bi) over n rows, as a load leaves them: every total reads
// formulas, so the recalculation has n²/2 edges to order.
void BM_TotalesSobreFormulasCarga(benchmark::State& estado) {
  const int n = int(estado.range(0));
  for (auto _ : estado) {
    estado.PauseTiming();
    auto libro = std::make_unique<nucleo::Libro>();
    for (int i = 0; i < n; ++i) {
      numero(*libro, i, 0, 1);
      formula(*libro, i, 1, "=A" + std::to_string(i + 1) + "*2");
      formula(*libro, i, 2, "=SUMA($B$1:B" + std::to_string(i + 1) + ")");
    }
    auto motor = std::make_unique<motor_formulas::Motor>(libro.get());
    estado.ResumeTiming();
    motor->recalcularTodo();
    estado.PauseTiming();
    motor.reset();
    libro.reset();
    estado.ResumeTiming();
  }
  estado.counters["pico_MB"] = picoMemoriaMB();
}
BENCHMARK(BM_TotalesSobreFormulasCarga)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// CONTARA over the whole sheet, typed while 10 000 cells hold values.
void BM_ContaraHojaEntera(benchmark::State& estado) {
  nucleo::Libro libro;
  for (int i = 0; i < 10000; ++i) numero(libro, i, 0, i);
  motor_formulas::Motor motor(&libro);
  motor.recalcularTodo();
  auto& otra = *libro.agregarHoja();
  (void)otra;
  int v = 0;
  for (auto _ : estado) motor.establecerCelda(1, 0, 0, "=CONTARA('Hoja 1'!A1:ZZ65536)+" + std::to_string(++v));
  estado.counters["pico_MB"] = picoMemoriaMB();
}
BENCHMARK(BM_ContaraHojaEntera)->Unit(benchmark::kMillisecond);

}  // namespace
