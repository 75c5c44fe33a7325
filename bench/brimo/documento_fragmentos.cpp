// A paragraph of 50 000 runs, as imported documents have: a format change and deletions across it.
#include <benchmark/benchmark.h>

#include "editor/comandos.h"
#include "editor/historial.h"
#include "nucleo/documento.h"

namespace {

constexpr int kFragmentos = 50000;

nucleo::Documento documentoFragmentado() {
  nucleo::Documento d;
  nucleo::Parrafo p;
  p.fragmentos.reserve(kFragmentos);
  for (int i = 0; i < kFragmentos; ++i) {
    nucleo::Fragmento f;
    f.texto = "palabra ";
    f.formato.color = 0xFF000000u + uint32_t(i % 7);  // neighbours differ, so nothing merges
    p.fragmentos.push_back(f);
  }
  d.secciones[0].nodos[0] = p;
  return d;
}

int32_t longitud(const nucleo::Documento& d) {
  return editor::util::longitudParrafo(std::get<nucleo::Parrafo>(d.secciones[0].nodos[0]));
}

void BM_NegritaSobreTodoElParrafo(benchmark::State& state) {
  nucleo::Documento d = documentoFragmentado();
  const int32_t len = longitud(d);
  for (auto _ : state) {
    editor::CambiarFormato c(0, 0, 0, 3, len - 3, [](nucleo::Formato& f) { f.negrita = !f.negrita; });
    c.ejecutar(d);
    c.deshacer(d);
  }
}
BENCHMARK(BM_NegritaSobreTodoElParrafo)->Unit(benchmark::kMillisecond);

void BM_BorrarFragmentoAtravesDelParrafo(benchmark::State& state) {
  nucleo::Documento d = documentoFragmentado();
  const int32_t len = longitud(d);
  for (auto _ : state) {
    editor::BorrarFragmento c(0, 0, 0, 3, len - 3);
    c.ejecutar(d);
    c.deshacer(d);
  }
}
BENCHMARK(BM_BorrarFragmentoAtravesDelParrafo)->Unit(benchmark::kMillisecond);

void BM_EliminarTextoAtravesDelParrafo(benchmark::State& state) {
  nucleo::Documento d = documentoFragmentado();
  const int32_t len = longitud(d);
  for (auto _ : state) {
    editor::EliminarTexto c(editor::PosicionTexto{0, 0, 3}, len - 6);
    c.ejecutar(d);
    c.deshacer(d);
  }
}
BENCHMARK(BM_EliminarTextoAtravesDelParrafo)->Unit(benchmark::kMillisecond);

// Worst case of the merge: every run has the same format and all collapse into one.
void BM_FusionarFragmentosIguales(benchmark::State& state) {
  nucleo::Parrafo p;
  for (int i = 0; i < kFragmentos; ++i) p.fragmentos.push_back(nucleo::Fragmento{"palabra ", {}});
  for (auto _ : state) {
    state.PauseTiming();
    nucleo::Parrafo q = p;
    state.ResumeTiming();
    editor::util::fusionarFragmentosIguales(q);
    benchmark::DoNotOptimize(q.fragmentos.data());
  }
}
BENCHMARK(BM_FusionarFragmentosIguales)->Unit(benchmark::kMillisecond);

// One key press at the end of the paragraph (finding the run is a walk over all of them).
void BM_TecleoAlFinal(benchmark::State& state) {
  nucleo::Documento d = documentoFragmentado();
  const int32_t len = longitud(d);
  for (auto _ : state) {
    editor::InsertarTexto c(editor::PosicionTexto{0, 0, len}, "x");
    c.ejecutar(d);
    c.deshacer(d);
  }
}
BENCHMARK(BM_TecleoAlFinal)->Unit(benchmark::kMicrosecond);

}  // namespace
