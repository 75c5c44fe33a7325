// Playing and scrubbing in a 1920×1080 window: one preview tick (engine, canvas and timeline) on a
// slide of 20 text boxes and 10 large pictures, and one seek while dragging the playhead over a
// 300-slide presentation; and one frame of the show at 3840 px during a fade.
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include "escena.h"
#include "interfaz/barra_tiempo.h"
#include "interfaz/garuna_widget.h"
#include "interfaz/pantalla_presentacion.h"
#include "interfaz/panel_diapositivas.h"
#include "interfaz/util_render.h"
#include "interfaz/ventana.h"
#include "interfaz/vista_tiempo.h"

namespace {

void TickDePreview(benchmark::State& estado) {
  aplicacion();
  interfaz::VentanaPrincipal v;
  llenar(v.presentacion, v.editor);
  for (nucleo::Elemento& e : v.presentacion.diapositivas[0].elementos) {
    e.entrada.activa = true;
    e.entrada.duracion = 4;
  }
  v.presentacion.diapositivas[0].duracion = 1000;
  v.resize(1920, 1080);
  v.show();
  QApplication::processEvents();
  v.alternarPlayLocal();
  for (auto _ : estado) {
    v.tickPreview();
    v.vistaDiapositiva->repaint();
    v.barraTiempo->vista->repaint();
  }
  v.detenerPlayLocal(true);
  v.presentacion.modificado = false;
}
BENCHMARK(TickDePreview)->Unit(benchmark::kMillisecond);

void BusquedaSobre300Diapositivas(benchmark::State& estado) {
  aplicacion();
  interfaz::VentanaPrincipal v;
  for (int i = 0; i < 300; ++i) {
    if (i > 0) v.presentacion.agregarDiapositiva();
    v.editor.diapositivaActual = uint64_t(i);
    v.insertarTexto(nucleo::RolTexto::Titulo1);
    v.insertarForma(nucleo::TipoForma::Estrella);
  }
  v.editor.diapositivaActual = 0;
  v.panelDiapositivas->refrescar();
  v.barraTiempo->refrescar();
  v.resize(1920, 1080);
  v.show();
  QApplication::processEvents();
  interfaz::VistaTiempo* vista = v.barraTiempo->vista;
  int x = 10;
  for (auto _ : estado) {
    x = 10 + (x + 37) % (vista->width() - 20);
    const QPointF p(x, 20);
    QMouseEvent mover(QEvent::MouseMove, p, vista->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vista, &mover);
    v.vistaDiapositiva->repaint();
    vista->repaint();
  }
  v.presentacion.modificado = false;
}
BENCHMARK(BusquedaSobre300Diapositivas)->Unit(benchmark::kMillisecond);

void CuadroDeShowA3840EnUnFundido(benchmark::State& estado) {
  aplicacion();
  nucleo::Presentacion p;
  editor::Editor ed(&p);
  llenar(p, ed);
  p.diapositivas[0].transicion.tipo = 1;
  p.agregarDiapositiva();
  renderizador::Renderizador r;
  r.inicializar();
  // The first frame decodes the pictures; the show's later frames reuse them.
  interfaz::renderizarTransicion(r, p, p.diapositivas[0], p.diapositivas[1], p.diapositivas[0].transicion, 0.4, 3840);
  for (auto _ : estado) {
    const QImage imagen = interfaz::renderizarTransicion(r, p, p.diapositivas[0], p.diapositivas[1],
                                                         p.diapositivas[0].transicion, 0.5, 3840);
    benchmark::DoNotOptimize(imagen.constBits());
  }
}
BENCHMARK(CuadroDeShowA3840EnUnFundido)->Unit(benchmark::kMillisecond);

// The same slide at 3840 px outside a transition, for comparison with the fade.
void CuadroDeShowA3840(benchmark::State& estado) {
  aplicacion();
  nucleo::Presentacion p;
  editor::Editor ed(&p);
  llenar(p, ed);
  renderizador::Renderizador r;
  r.inicializar();
  interfaz::renderizarFrame(r, p, p.diapositivas[0], 1, 3840);
  for (auto _ : estado) {
    const QImage imagen = interfaz::renderizarFrame(r, p, p.diapositivas[0], 1, 3840);
    benchmark::DoNotOptimize(imagen.constBits());
  }
}
BENCHMARK(CuadroDeShowA3840)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Starting the preview writes every clip to its temporary file before the first sound.
void ReproducirHastaElPrimerSonido20ClipsDe50MB(benchmark::State& estado) {
  aplicacion();
  interfaz::VentanaPrincipal v;
  const nucleo::BytesCompartidos datos(std::vector<uint8_t>(50u << 20, 0x80));
  for (int i = 0; i < 20; ++i) {
    nucleo::ClipAudio c;
    c.nombre = "clip" + std::to_string(i) + ".wav";
    c.datos = datos;
    c.inicio = i;
    c.duracion = 5;
    v.presentacion.canales[size_t(i % 2)].clips.push_back(c);
  }
  for (auto _ : estado) {
    v.alternarPlayLocal();
    v.tickPreview();
    estado.PauseTiming();
    v.detenerPlayLocal(true);
    QApplication::processEvents();
    estado.ResumeTiming();
  }
  v.presentacion.modificado = false;
}
BENCHMARK(ReproducirHastaElPrimerSonido20ClipsDe50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
