// What the canvas asks on every mouse move: the handle under the pointer, the element under it, and
// one live drag step over a large selection.
#include <benchmark/benchmark.h>

#include "editor/editor.h"
#include "nucleo/presentacion.h"

namespace {

// Needs slide 0 to exist already. The strides wrap at different moduli, so elements scatter and
// overlap instead of forming rows: i = 40 gives x = 1480 % 1200 = 280 and y = 2120 % 680 = 80.
void llenar(nucleo::Presentacion& p, int n) {
  for (int i = 0; i < n; ++i) {
    nucleo::Elemento e;
    e.id = p.tomarId();
    e.x = (i * 37) % 1200;
    e.y = (i * 53) % 680;
    e.ancho = 40 + i % 60;
    e.alto = 30 + i % 40;
    e.rotacion = (i * 13) % 360;
    e.capa = i % 7;
    e.contenido = nucleo::ContenidoForma{};
    p.diapositivas[0].elementos.push_back(e);
  }
}

void BM_ElementoEnPunto(benchmark::State& state) {
  nucleo::Presentacion p;
  llenar(p, static_cast<int>(state.range(0)));
  editor::Editor ed(&p);
  double x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ed.elementoEnPunto(x, 360));
    // Sweeps the row y = 360 in steps of 3, reaching 1281 before returning to 0, so the timing
    // averages hits and misses.
    x = x > 1280 ? 0 : x + 3;
  }
}
BENCHMARK(BM_ElementoEnPunto)->Arg(50)->Arg(500);

void BM_PasoDeArrastre(benchmark::State& state) {
  nucleo::Presentacion p;
  llenar(p, static_cast<int>(state.range(0)));
  editor::Editor ed(&p);
  ed.seleccionarTodo();
  const editor::Manejador h = state.range(1) ? editor::Manejador::InferiorDerecho : editor::Manejador::Mover;
  // Taken once before the drag, so the pointer path doesn't follow the selection as it moves or
  // grows.
  const editor::Rectangulo r = ed.rectSeleccion();
  ed.iniciarArrastre(h, r.x + r.ancho, r.y + r.alto);
  double d = 0;
  for (auto _ : state) {
    ed.manejadorEnPunto(r.x + r.ancho + d, r.y + r.alto + d, 7);
    ed.actualizarArrastre(r.x + r.ancho + d, r.y + r.alto + d);
    // The offset runs from 0 to 201, then jumps back in one step.
    d = d > 200 ? 0 : d + 1;
  }
  // Runs once, after the timed loop, so the cost of confirming stays out of the per-step figure.
  ed.confirmarArrastre();
}
BENCHMARK(BM_PasoDeArrastre)->Args({50, 0})->Args({500, 0})->Args({500, 1});

}  // namespace
