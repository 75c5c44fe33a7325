// Painting the visible grid far down a sheet, with frozen panes.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>

#include "interfaz/renderizador.h"
#include "nucleo/hoja.h"

namespace {

QGuiApplication& aplicacion() {
  static int argc = 1;
  static char nombre[] = "bench";
  static char* argv[] = {nombre, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(argc, argv);
  return app;
}

// One timed paint, apart so that an instruction profiler can tell it from the first one.
__attribute__((noinline)) void pintarVista(const renderizador::Renderizador& r, QImage& imagen,
                                           const renderizador::SeleccionVista& sel) {
  QPainter p(&imagen);
  r.dibujar(p, imagen.size(), sel);
}

// The view's first row is `fila`: 300 rows × 30 columns of numbers around it, every 97th row
// taller, two frozen rows and one frozen column, the selection on screen.
void pintarEn(benchmark::State& estado, int fila) {
  aplicacion();
  nucleo::Hoja hoja;
  const int desde = std::clamp(fila - 100, 0, 65536 - 300);
  for (int f = desde; f < desde + 300; ++f) {
    for (int c = 0; c < 30; ++c) {
      nucleo::Celda& celda = hoja.celdaMut(f, c);
      celda.tipo = nucleo::TipoCelda::Numero;
      celda.numero = f * 0.5 + c;
      celda.entrada = std::to_string(celda.numero);
    }
  }
  for (int f = 0; f < 65536; f += 97) hoja.altosFila[f] = 30;
  hoja.filasInmovilizadas = 2;
  hoja.columnasInmovilizadas = 1;
  const renderizador::Tema tema = renderizador::temaOscuro();
  renderizador::Renderizador r;
  r.hoja = &hoja;
  r.tema = &tema;
  r.scrollY = std::max(0, r.yDeFila(fila) - r.yDeFila(hoja.filasInmovilizadas));
  QImage imagen(1920, 1080, QImage::Format_RGB32);
  renderizador::SeleccionVista sel{fila, 2, fila + 10, 5, fila, 2};
  // The first paint also fills the font caches; the grid repaints far more often than that.
  {
    QPainter p(&imagen);
    r.dibujar(p, imagen.size(), sel);
  }
  for (auto _ : estado) pintarVista(r, imagen, sel);
}

void PintarGrillaEnLaFila60000(benchmark::State& estado) { pintarEn(estado, 60000); }
BENCHMARK(PintarGrillaEnLaFila60000)->Unit(benchmark::kMillisecond);

// Anywhere in the sheet: its top, middle and last screen.
void PintarGrillaEnLaFila(benchmark::State& estado) { pintarEn(estado, int(estado.range(0))); }
BENCHMARK(PintarGrillaEnLaFila)->Arg(0)->Arg(30000)->Arg(65500)->Unit(benchmark::kMillisecond);

// Paging down a sheet full of numbers: every paint shows cells the painter has not drawn yet.
void PintarGrillaPaginaAPagina(benchmark::State& estado) {
  aplicacion();
  nucleo::Hoja hoja;
  constexpr int kFilas = 6000;
  for (int f = 0; f < kFilas; ++f) {
    for (int c = 0; c < 30; ++c) {
      nucleo::Celda& celda = hoja.celdaMut(f, c);
      celda.tipo = nucleo::TipoCelda::Numero;
      celda.numero = f * 100 + c + 0.5;  // no two cells show the same text
    }
  }
  const renderizador::Tema tema = renderizador::temaOscuro();
  renderizador::Renderizador r;
  r.hoja = &hoja;
  r.tema = &tema;
  QImage imagen(1920, 1080, QImage::Format_RGB32);
  renderizador::SeleccionVista sel;
  int fila = 0;
  for (auto _ : estado) {
    r.scrollY = r.yDeFila(fila);
    pintarVista(r, imagen, sel);
    fila = (fila + 45) % (kFilas - 45);
  }
}
BENCHMARK(PintarGrillaPaginaAPagina)->Unit(benchmark::kMillisecond);

}  // namespace
