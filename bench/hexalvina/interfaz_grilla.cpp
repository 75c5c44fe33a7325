// Painting the visible grid far down a sheet, with frozen panes.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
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

void PintarGrillaEnLaFila60000(benchmark::State& estado) {
  aplicacion();
  nucleo::Hoja hoja;
  for (int f = 59900; f < 60200; ++f) {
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
  r.scrollY = r.yDeFila(60000) - r.yDeFila(hoja.filasInmovilizadas);
  QImage imagen(1920, 1080, QImage::Format_RGB32);
  renderizador::SeleccionVista sel{60000, 2, 60010, 5, 60000, 2};
  for (auto _ : estado) {
    QPainter p(&imagen);
    r.dibujar(p, imagen.size(), sel);
  }
}
BENCHMARK(PintarGrillaEnLaFila60000)->Unit(benchmark::kMillisecond);

}  // namespace
