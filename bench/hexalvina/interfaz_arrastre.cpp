// A drag selection over a large sheet, as the window handles it: each step extends the selection,
// refreshes the status summary and repaints the grid.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "interfaz/ventana.h"
#include "interfaz/widget_hoja.h"
#include "../principal_ventanas.h"

namespace {

// Measures a whole mouse drag through the real window, from press to release. The cells are
// written straight into the window's workbook, then the window is shown and its pending events are
// run, and only after that are the start point and the viewport size read. Each iteration sends
// synthetic mouse events straight to the viewport, and each send returns once the event has been
// handled.
void ArrastreDe100PasosSobre500000Celdas(benchmark::State& estado) {
  interfaz::VentanaPrincipal v;
  nucleo::Hoja& hoja = v.libro.hoja(0);
  for (int f = 0; f < 25000; ++f) {
    for (int c = 0; c < 20; ++c) {
      nucleo::Celda& celda = hoja.celdaMut(f, c);
      celda.tipo = nucleo::TipoCelda::Numero;
      celda.numero = f + c;
      celda.entrada = std::to_string(f + c);
    }
  }
  v.resize(1920, 1080);
  v.show();
  QApplication::processEvents();
  QWidget* vp = v.hoja->viewport();
  const auto& r = v.hoja->pintor();
  const QPoint inicio = r.rectCelda(0, 0).center();
  estado.counters["vista_ancho"] = vp->width();
  estado.counters["vista_alto"] = vp->height();
  for (auto _ : estado) {
    QMouseEvent pulsar(QEvent::MouseButtonPress, inicio, vp->mapToGlobal(inicio), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(vp, &pulsar);
    for (int paso = 1; paso <= 100; ++paso) {
      // Step 1 is 15 px right of the start and 8 px below it; step 100 is 1500 px and 800 px away.
      const QPoint p(inicio.x() + paso * 15, inicio.y() + paso * 8);
      QMouseEvent mover(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(vp, &mover);
      // Paints at once. With update(), Qt could merge several steps into a single paint and the
      // drag would look cheaper.
      vp->repaint();
    }
    QMouseEvent soltar(QEvent::MouseButtonRelease, inicio, vp->mapToGlobal(inicio), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(vp, &soltar);
    // If the events did not reach the grid, the loop would time a drag that selects nothing.
    if (v.editor.filaActiva < 20) estado.SkipWithError("the drag did not move the selection");
  }
}
BENCHMARK(ArrastreDe100PasosSobre500000Celdas)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return correrConVentanas(argc, argv); }
