// "+ Diapositiva" on a 300-slide deck, each slide with a title, a paragraph and a shape: the list
// is rebuilt and, without kept thumbnails, every slide would be drawn again.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "escena.h"
#include "interfaz/panel_diapositivas.h"
#include "interfaz/ventana.h"

namespace {

void llenar(interfaz::VentanaPrincipal& v, int diapositivas) {
  for (int i = 0; i < diapositivas; ++i) {
    if (i > 0) v.presentacion.agregarDiapositiva();
    v.editor.diapositivaActual = uint64_t(i);
    v.insertarTexto(nucleo::RolTexto::Titulo1);
    v.insertarTexto(nucleo::RolTexto::Parrafo);
    v.insertarForma(nucleo::TipoForma::Estrella);
  }
  v.editor.diapositivaActual = 0;
  v.panelDiapositivas->refrescar();
}

void NuevaDiapositivaEn300(benchmark::State& estado) {
  aplicacion();
  interfaz::VentanaPrincipal v;
  llenar(v, 300);
  for (auto _ : estado) {
    v.panelDiapositivas->agregarDespuesDeActual();
    estado.PauseTiming();
    v.deshacer();
    estado.ResumeTiming();
  }
  v.presentacion.modificado = false;
}
BENCHMARK(NuevaDiapositivaEn300)->Unit(benchmark::kMillisecond);

void ReconstruirSinMiniaturasGuardadas(benchmark::State& estado) {
  aplicacion();
  for (auto _ : estado) {
    estado.PauseTiming();
    auto v = std::make_unique<interfaz::VentanaPrincipal>();
    llenar(*v, 1);
    // Slides that differ (by their duration), so no kept thumbnail matches.
    for (int i = 1; i < 300; ++i) {
      v->presentacion.diapositivas.push_back(v->presentacion.diapositivas[0]);
      v->presentacion.diapositivas.back().duracion = i + 5;
    }
    estado.ResumeTiming();
    v->panelDiapositivas->refrescar();
    estado.PauseTiming();
    v->presentacion.modificado = false;
    v.reset();
    estado.ResumeTiming();
  }
}
BENCHMARK(ReconstruirSinMiniaturasGuardadas)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
