// The canvas as a teacher uses it, in a 1920×1080 window: a repaint, and a 100-step move drag over a
// slide of 20 text boxes and 10 large pictures, each step repainting (frame times, 99th percentile);
// and the autosave tick of a 200 MB presentation, which stalls the window while it writes.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

#include "interfaz/garuna_widget.h"
#include "escena.h"
#include "interfaz/ventana.h"
#include "nucleo/serializador.h"

namespace {

void informar(benchmark::State& estado, std::vector<double> tiempos) {
  std::sort(tiempos.begin(), tiempos.end());
  estado.counters["cuadro_p50_ms"] = tiempos[tiempos.size() / 2];
  estado.counters["cuadro_p99_ms"] = tiempos[std::min(tiempos.size() - 1, tiempos.size() * 99 / 100)];
  estado.counters["cuadro_max_ms"] = tiempos.back();
}

void ArrastreDe100PasosSobre30Elementos(benchmark::State& estado) {
  aplicacion();
  interfaz::VentanaPrincipal v;
  llenar(v.presentacion, v.editor);
  v.presentacion.modificado = false;
  v.resize(1920, 1080);
  v.show();
  QApplication::processEvents();
  interfaz::GarunaWidget* w = v.vistaDiapositiva;
  w->repaint();  // decodes the pictures once, as the first paint of a real session does
  estado.counters["lienzo_ancho"] = w->width();
  estado.counters["lienzo_alto"] = w->height();
  std::vector<double> tiempos;
  QElapsedTimer reloj;
  for (auto _ : estado) {
    const QPointF inicio = w->aWidget(150, 100);
    QMouseEvent pulsar(QEvent::MouseButtonPress, inicio, w->mapToGlobal(inicio), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(w, &pulsar);
    for (int paso = 1; paso <= 100; ++paso) {
      const QPointF p = inicio + QPointF(paso * 4, paso * 2);
      reloj.start();
      QMouseEvent mover(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w, &mover);
      w->repaint();
      tiempos.push_back(reloj.nsecsElapsed() / 1e6);
    }
    QMouseEvent soltar(QEvent::MouseButtonRelease, inicio, w->mapToGlobal(inicio), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(w, &soltar);
    if (v.editor.historial.nombreDeshacer() != "Mover") estado.SkipWithError("the drag moved nothing");
    v.editor.deshacer();
  }
  informar(estado, tiempos);
  v.presentacion.modificado = false;
}
BENCHMARK(ArrastreDe100PasosSobre30Elementos)->Unit(benchmark::kMillisecond)->Iterations(3);

void RepintadoDelLienzo(benchmark::State& estado) {
  aplicacion();
  interfaz::VentanaPrincipal v;
  llenar(v.presentacion, v.editor);
  v.resize(1920, 1080);
  v.show();
  QApplication::processEvents();
  v.vistaDiapositiva->repaint();
  for (auto _ : estado) v.vistaDiapositiva->repaint();
  v.presentacion.modificado = false;
}
BENCHMARK(RepintadoDelLienzo)->Unit(benchmark::kMillisecond);

void AutoguardadoDe200MB(benchmark::State& estado) {
  aplicacion();
  interfaz::VentanaPrincipal v;
  // Twenty 10 MB pictures: the copy is the file format, media included.
  std::vector<uint8_t> bytes(10 << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 2654435761u >> 24);
  const nucleo::BytesCompartidos datos(std::move(bytes));
  for (int i = 0; i < 20; ++i) {
    nucleo::Elemento e;
    e.ancho = 100;
    e.alto = 100;
    nucleo::ContenidoImagen im;
    im.datos = datos;
    im.formato = "png";
    im.ancho = 10;
    im.alto = 10;
    e.contenido = im;
    v.editor.insertarElemento(e);
  }
  // The window's time is the tick alone (arg 0); arg 1 also waits until the copy is on disk.
  const bool hastaElDisco = estado.range(0) == 1;
  for (auto _ : estado) {
    v.autoguardar();
    if (hastaElDisco) {
      v.esperarAutoguardado();
    } else {
      estado.PauseTiming();
      v.esperarAutoguardado();
      estado.ResumeTiming();
    }
  }
  estado.SetBytesProcessed(int64_t(estado.iterations()) * 20 * (10 << 20));
  nucleo::Autosave::descartar(v.rutaAutosave);
  v.presentacion.modificado = false;
}
BENCHMARK(AutoguardadoDe200MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
