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

// The window at 100 % with the book open (`veces` times over, one after the other) and the caret
// in a paragraph of the middle page.
struct Libro {
  interfaz::VentanaPrincipal ventana;
  bool bien = false;
  int paginas = 0;
  explicit Libro(int veces) {
    ventana.resize(1280, 900);
    ventana.show();
    std::string aviso;
    if (!ventana.cargarDocx(kLibro, aviso)) return;
    // The bench's folder has no program data: the system's Spanish dictionary, as the checker's bench.
    if (!ventana.corrector.listo()) ventana.corrector.cargar("/usr/share/hunspell/es_ES.aff", "/usr/share/hunspell/es_ES.dic");
    auto& nodos = ventana.documento.secciones[0].nodos;
    const std::vector<nucleo::Nodo> uno = nodos;
    for (int k = 1; k < veces; ++k) nodos.insert(nodos.end(), uno.begin(), uno.end());
    ventana.documento.registrarCambio();
    ventana.analizarDocumento();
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

  bool listo(benchmark::State& estado) {
    if (!bien) estado.SkipWithError("fixture missing");
    return bien;
  }

  // Typing and rubbing out in turn keeps the paragraph's length steady over many iterations.
  void teclear(int i) {
    const bool borrar = i % 2 == 1;
    QKeyEvent tecla(QEvent::KeyPress, borrar ? Qt::Key_Backspace : Qt::Key_A, Qt::NoModifier,
                    borrar ? QString() : QStringLiteral("a"));
    QApplication::sendEvent(ventana.vista, &tecla);
  }
};

void BM_TeclaEnLaPagina150HastaPintura(benchmark::State& estado) {
  Libro l(int(estado.range(0)));
  if (!l.listo(estado)) return;
  int i = 0;
  for (auto _ : estado) {
    l.teclear(i++);
    // The paint the event scheduled runs here, into the window's backing store.
    QApplication::processEvents();
  }
  estado.counters["paginas"] = l.paginas;
}
BENCHMARK(BM_TeclaEnLaPagina150HastaPintura)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(2);

void BM_MuescaDeRuedaHastaPintura(benchmark::State& estado) {
  Libro l(int(estado.range(0)));
  if (!l.listo(estado)) return;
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
BENCHMARK(BM_MuescaDeRuedaHastaPintura)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(2);

// The time the window's thread spends in the pass the proofing timer starts after a keystroke.
void BM_PasadaDeCorreccionTrasTeclear(benchmark::State& estado) {
  Libro l(int(estado.range(0)));
  if (!l.listo(estado)) return;
  int i = 0;
  for (auto _ : estado) {
    estado.PauseTiming();
    l.teclear(i++);
    QApplication::processEvents();
    estado.ResumeTiming();
    l.ventana.analizarDocumento();
    QApplication::processEvents();
  }
  estado.counters["marcas"] = double(l.ventana.marcas.size());
}
BENCHMARK(BM_PasadaDeCorreccionTrasTeclear)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(2);

}  // namespace

int main(int argc, char** argv) { return correrConVentanas(argc, argv); }
