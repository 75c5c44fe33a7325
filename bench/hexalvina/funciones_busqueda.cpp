// Look-ups and conditional sums over large tables, through the recalculation engine.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "motor_formulas/motor.h"
#include "nucleo/libro.h"

namespace {

void numero(nucleo::Hoja& hoja, int32_t fila, int32_t col, double n) {
  nucleo::Celda& c = hoja.celdaMut(fila, col);
  c.tipo = nucleo::TipoCelda::Numero;
  c.numero = n;
  c.entrada = std::to_string(n);
}

void texto(nucleo::Hoja& hoja, int32_t fila, int32_t col, const std::string& t) {
  nucleo::Celda& c = hoja.celdaMut(fila, col);
  c.tipo = nucleo::TipoCelda::Texto;
  c.entrada = t;
}

void formula(nucleo::Hoja& hoja, int32_t fila, int32_t col, const std::string& f) {
  nucleo::Celda& c = hoja.celdaMut(fila, col);
  c.tipo = nucleo::TipoCelda::Formula;
  c.entrada = f;
}

void memoriaMaxima(benchmark::State& estado) {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  estado.counters["rss_max_MiB"] = double(uso.ru_maxrss) / 1024.0;
}

// 2 000 "BUSCARV" over a 10 000-row table (keys 1..10 000 ascending, three columns), each formula
// looking up a different key; one full recalculation per iteration.
void BM_BuscarV2000En10000Filas(benchmark::State& estado) {
  const bool exacto = estado.range(0) != 0;
  nucleo::Libro libro;
  nucleo::Hoja& hoja = libro.hoja(0);
  for (int32_t f = 0; f < 10000; ++f) {
    numero(hoja, f, 0, f + 1);
    texto(hoja, f, 1, "fila " + std::to_string(f + 1));
    numero(hoja, f, 2, (f + 1) * 0.5);
  }
  for (int32_t i = 0; i < 2000; ++i) {
    const int clave = 1 + (i * 7919) % 10000;  // spread over the whole table
    formula(hoja, i, 5,
            "=BUSCARV(" + std::to_string(clave) + ";A1:C10000;2" + (exacto ? ";FALSO)" : ")"));
  }
  motor_formulas::Motor motor(&libro);
  for (auto _ : estado) {
    motor.recalcularTodo();
    benchmark::DoNotOptimize(hoja.celda(1999, 5)->valor);
  }
  if (hoja.celda(0, 5)->valor.texto != "fila 1") estado.SkipWithError("resultado inesperado");
  estado.SetItemsProcessed(int64_t(estado.iterations()) * 2000);
  memoriaMaxima(estado);
}
BENCHMARK(BM_BuscarV2000En10000Filas)->ArgName("exacto")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 10 000 look-ups of other kinds over a 50 000-row table (column A keys 0, 3, 6 … ascending, B
// codes as texts, C the keys descending); one full recalculation per iteration. The sorted ones
// look up numbers just above a key.
void BM_Busquedas10000En50000Filas(benchmark::State& estado) {
  constexpr int32_t kFilas = 50000, kFormulas = 10000;
  nucleo::Libro libro;
  nucleo::Hoja& hoja = libro.hoja(0);
  for (int32_t f = 0; f < kFilas; ++f) {
    numero(hoja, f, 0, f * 3.0);
    texto(hoja, f, 1, "Código " + std::to_string(f));
    numero(hoja, f, 2, (kFilas - 1 - f) * 3.0);
  }
  const int64_t tipo = estado.range(0);
  for (int32_t i = 0; i < kFormulas; ++i) {
    const int32_t k = int32_t(int64_t(i) * 7919 % kFilas);
    const std::string n = std::to_string(k * 3 + 1);
    std::string f;
    switch (tipo) {
      case 0: f = "=BUSCARV(" + n + ";A1:B50000;2)"; break;
      case 1: f = "=BUSCARV(\"código " + std::to_string(k) + "\";B1:C50000;2;FALSO)"; break;
      case 2: f = "=COINCIDIR(" + n + ";A1:A50000;1)"; break;
      default: f = "=COINCIDIR(" + n + ";C1:C50000;-1)"; break;
    }
    formula(hoja, i, 5, f);
  }
  motor_formulas::Motor motor(&libro);
  for (auto _ : estado) {
    motor.recalcularTodo();
    benchmark::DoNotOptimize(hoja.celda(kFormulas - 1, 5)->valor);
  }
  // Row 2 looks up key 7919: its code, its position, or the descending position just above it.
  const nucleo::Valor& v = hoja.celda(1, 5)->valor;
  const bool bien = tipo == 0   ? v.texto == "Código 7919"
                    : tipo == 1 ? v.numero == (kFilas - 1 - 7919) * 3.0
                    : tipo == 2 ? v.numero == 7920
                                : v.numero == kFilas - 1 - 7919;
  if (!bien) estado.SkipWithError("resultado inesperado");
  estado.SetItemsProcessed(int64_t(estado.iterations()) * kFormulas);
  memoriaMaxima(estado);
}
BENCHMARK(BM_Busquedas10000En50000Filas)
    ->ArgName("tipo")  // 0 sorted BUSCARV, 1 exact BUSCARV of texts, 2 COINCIDIR 1, 3 COINCIDIR -1
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

// "SUMAR.SI" over 100 000 cells: a sheet has 65 536 rows, so the range is 50 000 rows × 2 columns
// with a sum range of the same size. Numeric and wildcard criteria; one evaluation per iteration.
void BM_SumarSi100000Celdas(benchmark::State& estado) {
  const bool comodin = estado.range(0) != 0;
  nucleo::Libro libro;
  nucleo::Hoja& hoja = libro.hoja(0);
  for (int32_t f = 0; f < 50000; ++f)
    for (int32_t c = 0; c < 2; ++c) {
      const int32_t i = f * 2 + c;
      if (comodin)
        texto(hoja, f, c, i % 3 == 0 ? "manzana " + std::to_string(i) : "pera " + std::to_string(i));
      else
        numero(hoja, f, c, i % 1000);
      numero(hoja, f, c + 2, 1);
    }
  motor_formulas::Motor motor(&libro);
  const std::string f =
      comodin ? "=SUMAR.SI(A1:B50000;\"manz*\";C1:D50000)" : "=SUMAR.SI(A1:B50000;\">499\";C1:D50000)";
  double resultado = 0;
  for (auto _ : estado) {
    resultado = motor.evaluarFormula(0, f).numero;
    benchmark::DoNotOptimize(resultado);
  }
  if (resultado != (comodin ? 33334 : 50000)) estado.SkipWithError("resultado inesperado");
  estado.SetItemsProcessed(int64_t(estado.iterations()) * 100000);
  memoriaMaxima(estado);
}
BENCHMARK(BM_SumarSi100000Celdas)->ArgName("comodin")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "SUMAR.SI" and "CONTARA" over whole-sheet ranges holding 100 000 cells.
void BM_HojaEntera(benchmark::State& estado) {
  nucleo::Libro libro;
  nucleo::Hoja& hoja = libro.hoja(0);
  for (int32_t i = 0; i < 100000; ++i) numero(hoja, i % 65536, i / 65536, i % 10);
  motor_formulas::Motor motor(&libro);
  const std::string f = estado.range(0) ? "=CONTARA(A1:ZZ65536)" : "=SUMAR.SI(A1:ZZ65536;\">4\")";
  for (auto _ : estado) benchmark::DoNotOptimize(motor.evaluarFormula(0, f));
  memoriaMaxima(estado);
}
BENCHMARK(BM_HojaEntera)->ArgName("contara")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
