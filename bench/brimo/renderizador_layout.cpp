// Laying out every paragraph of a generated 100-page document (every paint does it), cold and
// with the renderer's reuse of unchanged paragraphs, and a click in a 50 KB word without spaces.
#include <benchmark/benchmark.h>

#include <string>

#include "nucleo/documento.h"
#include "renderizador/renderizador.h"

namespace {

constexpr const char* kFuente = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
constexpr int kPaginas = 100;
constexpr int kParrafosPorPagina = 8;

nucleo::Documento documento100() {
  nucleo::Documento d;
  auto& nodos = d.secciones[0].nodos;
  nodos.clear();
  const std::string frase = "La fotosíntesis convierte la luz en energía química para la planta. ";
  for (int i = 0; i < kPaginas * kParrafosPorPagina; ++i) {
    nucleo::Parrafo p;
    nucleo::Fragmento normal{std::string(), {}};
    for (int k = 0; k < 3; ++k) normal.texto += frase;
    nucleo::Fragmento cursiva = normal;
    cursiva.texto = "término clave " + std::to_string(i);
    cursiva.formato.cursiva = true;
    cursiva.formato.negrita = (i % 3) == 0;
    p.fragmentos = {normal, cursiva, normal};
    p.alineacion = (i % 2) ? nucleo::AlineacionParrafo::Justificado : nucleo::AlineacionParrafo::Izquierda;
    nodos.emplace_back(std::move(p));
  }
  return d;
}

int layoutDeTodo(renderizador::Renderizador& r, const nucleo::Documento& d) {
  const auto& s = d.secciones[0];
  const int ancho = int(s.ancho * r.zoom) - int(s.margenIzquierdo * r.zoom) - int(s.margenDerecho * r.zoom);
  int lineas = 0;
  for (const auto& n : s.nodos) lineas += int(r.calcularLayout(std::get<nucleo::Parrafo>(n), ancho).lineas.size());
  return lineas;
}

// First pass of a fresh renderer: every word shaped once.
void BM_LayoutCienPaginasPrimeraVez(benchmark::State& state) {
  const nucleo::Documento d = documento100();
  for (auto _ : state) {
    state.PauseTiming();
    renderizador::Renderizador r;
    r.inicializar(kFuente);
    r.setZoom(float(state.range(0)));
    state.ResumeTiming();
    benchmark::DoNotOptimize(layoutDeTodo(r, d));
  }
}
BENCHMARK(BM_LayoutCienPaginasPrimeraVez)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// A paint after a keystroke: one paragraph changed, the others as in the pass before.
void BM_LayoutCienPaginasTrasUnaTecla(benchmark::State& state) {
  nucleo::Documento d = documento100();
  renderizador::Renderizador r;
  r.inicializar(kFuente);
  r.setZoom(float(state.range(0)));
  layoutDeTodo(r, d);
  auto& texto = std::get<nucleo::Parrafo>(d.secciones[0].nodos[400]).fragmentos[0].texto;
  for (auto _ : state) {
    texto.push_back('x');
    benchmark::DoNotOptimize(layoutDeTodo(r, d));
  }
}
BENCHMARK(BM_LayoutCienPaginasTrasUnaTecla)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ClicEnPalabraDe50KB(benchmark::State& state) {
  renderizador::Renderizador r;
  r.inicializar(kFuente);
  nucleo::Parrafo p;
  std::string palabra;
  while (palabra.size() < 50 * 1024) palabra += "anticonstitucionalmente";
  p.fragmentos.push_back({palabra, {}});
  const auto l = r.calcularLayout(p, 455);
  const int x = l.lineas[0].ancho - 3;  // near the end: the walk covers the whole word
  for (auto _ : state) benchmark::DoNotOptimize(r.offsetEnLinea(l.lineas[0], x));
}
BENCHMARK(BM_ClicEnPalabraDe50KB)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
void BM_MedirPalabraDe50KB(benchmark::State& state) {
  renderizador::Renderizador r;
  r.inicializar(kFuente);
  std::string palabra;
  while (palabra.size() < 50 * 1024) palabra += "anticonstitucionalmente";
  for (auto _ : state) benchmark::DoNotOptimize(r.medirTexto(palabra, nucleo::Formato{}));
}
BENCHMARK(BM_MedirPalabraDe50KB)->Unit(benchmark::kMillisecond);
}  // namespace
