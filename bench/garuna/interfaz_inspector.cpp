// One opacity edit in the inspector, from the box's editingFinished to the repainted canvas,
// thumbnail and panel, on a slide of 20 text boxes and 10 large pictures in a 1920×1080 window.
#include <QSpinBox>
#include <benchmark/benchmark.h>

#include "escena.h"
#include "interfaz/garuna_widget.h"
#include "interfaz/inspector.h"
#include "interfaz/ventana.h"

namespace {

void EdicionDeOpacidad(benchmark::State& estado) {
  aplicacion();
  interfaz::VentanaPrincipal v;
  llenar(v.presentacion, v.editor, int(estado.range(0)));
  v.resize(1920, 1080);
  v.show();
  QApplication::processEvents();
  v.vistaDiapositiva->repaint();
  v.editor.seleccionarIds({v.presentacion.diapositivas[0].elementos[0].id});
  v.alCambiarSeleccion();
  v.vistaDiapositiva->repaint();
  int valor = 0;
  for (auto _ : estado) {
    v.inspector->opacidad->setValue(valor = (valor + 7) % 100);
    emit v.inspector->opacidad->editingFinished();
    v.vistaDiapositiva->repaint();
    v.inspector->repaint();
  }
  if (v.editor.historial.nombreDeshacer() != "Opacidad") estado.SkipWithError("no opacity step");
  v.presentacion.modificado = false;
}
// The argument is the pictures' pixel width: 4000 is the case asked for, 400 shows the window's own
// share once the pictures cost little to draw.
BENCHMARK(EdicionDeOpacidad)->Arg(4000)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
