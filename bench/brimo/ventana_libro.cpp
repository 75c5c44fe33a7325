// The real window on the 300-page fixture (a Word book of mixed paragraphs): a keystroke at page
// 150 to its finished paint, one wheel notch to its finished paint, and the proofing pass that runs
// after typing stops, as the window's thread feels it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"
#include "../principal_ventanas.h"

namespace {

const QString kLibro = QStringLiteral(VELMORA_RAIZ "/brimo/importacion/tests/datos/libro_300_paginas.docx");

// The window at 100 % with the book open and the caret in a paragraph of page 150.
struct Libro {
  interfaz::VentanaPrincipal ventana;
  bool bien = false;
  int paginas = 0;
  Libro() {
    ventana.resize(1280, 900);
    ventana.show();
    std::string aviso;
    if (!ventana.cargarDocx(kLibro, aviso)) return;
    // The bench's folder has no program data: the system's Spanish dictionary, as the checker's bench.
    if (!ventana.corrector.listo()) ventana.corrector.cargar("/usr/share/hunspell/es_ES.aff", "/usr/share/hunspell/es_ES.dic");
    ventana.renderizador.setZoom(1.0f);
    int actual = 0;
    ventana.renderizador.infoPaginas(ventana.documento, paginas, actual);
    const auto ld = ventana.renderizador.calcularLayoutDocumento(ventana.documento);
    const auto& pagina = ld.paginas[ld.paginas.size() / 2];
    for (const auto& e : pagina.entradas) {
      if (e.linea < 0) continue;
      ventana.editor.colocarCursor({pagina.seccion, e.bloque, 0, -1, -1, 0}, false);
      break;
    }
    ventana.vista->setFocus();
    ventana.vista->despuesDeEditar(false);
    ventana.renderizador.asegurarCursorVisible(ventana.documento);
    QApplication::processEvents();
    ventana.vista->grab();
    bien = true;
  }
  ~Libro() { ventana.documento.modificado = false; }
};

void BM_TeclaEnLaPagina150HastaPintura(benchmark::State& estado) {
  Libro l;
  if (!l.bien) {
    estado.SkipWithError("fixture missing");
    return;
  }
  int i = 0;
  for (auto _ : estado) {
    // Typing and rubbing out keeps the paragraph's length steady over many iterations.
    const bool borrar = (i++ % 2) == 1;
    QKeyEvent tecla(QEvent::KeyPress, borrar ? Qt::Key_Backspace : Qt::Key_A, Qt::NoModifier,
                    borrar ? QString() : QStringLiteral("a"));
    QApplication::sendEvent(l.ventana.vista, &tecla);
    // The paint the event scheduled runs here, into the window's backing store.
    QApplication::processEvents();
  }
  estado.counters["paginas"] = l.paginas;
}
BENCHMARK(BM_TeclaEnLaPagina150HastaPintura)->Unit(benchmark::kMillisecond);

void BM_MuescaDeRuedaHastaPintura(benchmark::State& estado) {
  Libro l;
  if (!l.bien) {
    estado.SkipWithError("fixture missing");
    return;
  }
  int i = 0;
  for (auto _ : estado) {
    // 40 notches down, then 40 up, so the view stays among the middle pages.
    const int delta = ((i++ / 40) % 2) ? 120 : -120;
    const QPointF p(400, 400);
    QWheelEvent rueda(p, l.ventana.vista->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(l.ventana.vista, &rueda);
    // The paint the event scheduled runs here, into the window's backing store.
    QApplication::processEvents();
  }
  estado.counters["paginas"] = l.paginas;
}
BENCHMARK(BM_MuescaDeRuedaHastaPintura)->Unit(benchmark::kMillisecond);

// The time the window's thread spends in the pass the proofing timer starts after a keystroke.
void BM_PasadaDeCorreccionTrasTeclear(benchmark::State& estado) {
  Libro l;
  if (!l.bien) {
    estado.SkipWithError("fixture missing");
    return;
  }
  l.ventana.analizarDocumento();
  int i = 0;
  for (auto _ : estado) {
    estado.PauseTiming();
    const bool borrar = (i++ % 2) == 1;
    QKeyEvent tecla(QEvent::KeyPress, borrar ? Qt::Key_Backspace : Qt::Key_A, Qt::NoModifier,
                    borrar ? QString() : QStringLiteral("a"));
    QApplication::sendEvent(l.ventana.vista, &tecla);
    QApplication::processEvents();
    estado.ResumeTiming();
    l.ventana.analizarDocumento();
    QApplication::processEvents();
  }
  estado.counters["marcas"] = double(l.ventana.marcas.size());
}
BENCHMARK(BM_PasadaDeCorreccionTrasTeclear)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return correrConVentanas(argc, argv); }
