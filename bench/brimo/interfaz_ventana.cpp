// The page view and the program's commands on large documents: one keystroke to its finished paint,
// one mouse move of a selection drag, importing the 302-page fixture to its first painted page, and
// exporting it as PDF.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

#include "interfaz/buscar.h"
#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"
#include "../principal_ventanas.h"

namespace {

const QString kLibro = QStringLiteral(VELMORA_RAIZ "/brimo/importacion/tests/datos/libro_300_paginas.docx");

// 100 pages of plain paragraphs, about 8 of 400 characters to a page.
void llenarCienPaginas(interfaz::VentanaPrincipal& v) {
  const std::string frase = "La fotosíntesis convierte la luz en energía química para la planta. ";
  auto& nodos = v.documento.secciones[0].nodos;
  nodos.clear();
  for (int i = 0; i < 800; ++i) {
    nucleo::Parrafo p;
    std::string t;
    for (int k = 0; k < 6; ++k) t += frase;
    p.fragmentos.push_back({t, {}});
    nodos.emplace_back(std::move(p));
  }
  v.editor.colocarCursor({0, 400, 10, -1, -1, 0}, false);
}

struct Vista {
  interfaz::VentanaPrincipal ventana;
  Vista() {
    llenarCienPaginas(ventana);
    ventana.resize(1280, 900);
    ventana.show();
    ventana.vista->setFocus();
    ventana.vista->despuesDeEditar(false);
    QApplication::processEvents();
    ventana.vista->grab();
  }
  ~Vista() { ventana.documento.modificado = false; }
};

void BM_TeclaHastaPinturaCienPaginas(benchmark::State& estado) {
  Vista v;
  for (auto _ : estado) {
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(v.ventana.vista, &tecla);
    // The paint and the status bar the key scheduled run here, as after a real key press.
    QApplication::processEvents();
  }
}
BENCHMARK(BM_TeclaHastaPinturaCienPaginas)->Unit(benchmark::kMillisecond);

// A caret move with its refresh of the format display, the ruler, the status bar and the paint.
void BM_MovimientoDelCursorCienPaginas(benchmark::State& estado) {
  Vista v;
  int i = 0;
  for (auto _ : estado) {
    QKeyEvent tecla(QEvent::KeyPress, (i++ / 50) % 2 ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(v.ventana.vista, &tecla);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_MovimientoDelCursorCienPaginas)->Unit(benchmark::kMillisecond);

void BM_MovimientoDeArrastreSobreTexto(benchmark::State& estado) {
  Vista v;
  QMouseEvent pulsar(QEvent::MouseButtonPress, QPointF(300, 300), QPointF(300, 300), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
  QApplication::sendEvent(v.ventana.vista, &pulsar);
  int paso = 0;
  for (auto _ : estado) {
    const QPointF p(300 + (paso++ % 200), 320);
    QMouseEvent mover(QEvent::MouseMove, p, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.ventana.vista, &mover);
    benchmark::DoNotOptimize(v.ventana.vista->grab());
  }
}
BENCHMARK(BM_MovimientoDeArrastreSobreTexto)->Unit(benchmark::kMillisecond);

// One step of dragging an image's corner handle: a live resize without undo and a repaint.
void BM_PasoDeArrastreDeAsa(benchmark::State& estado) {
  Vista v;
  interfaz::WidgetDocumento* vista = v.ventana.vista;
  v.ventana.editor.insertarImagen(std::vector<uint8_t>(64 * 64 * 4, 0x80), 64, 64, 200, 150);
  vista->despuesDeEditar(true);
  vista->grab();
  int32_t x, y, w, h;
  QRect asas[8];
  if (!vista->elementoRectHandles(x, y, w, h, asas)) estado.SkipWithError("no handles");
  const QPointF inicio = asas[7].center();
  QMouseEvent pulsar(QEvent::MouseButtonPress, inicio, inicio, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vista, &pulsar);
  int paso = 0;
  for (auto _ : estado) {
    const QPointF p = inicio + QPointF(paso++ % 60, 0);
    QMouseEvent mover(QEvent::MouseMove, p, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vista, &mover);
    benchmark::DoNotOptimize(vista->grab());
  }
}
BENCHMARK(BM_PasoDeArrastreDeAsa)->Unit(benchmark::kMillisecond);

void BM_ImportarLibroHastaPrimeraPagina(benchmark::State& estado) {
  interfaz::VentanaPrincipal v;
  v.resize(1280, 900);
  v.show();
  std::string aviso;
  for (auto _ : estado) {
    if (!v.cargarDocx(kLibro, aviso)) estado.SkipWithError("fixture missing");
    benchmark::DoNotOptimize(v.vista->grab());
  }
  v.documento.modificado = false;
}
BENCHMARK(BM_ImportarLibroHastaPrimeraPagina)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Reemplazar todo" of about 5 000 matches: one undo step and one refresh.
void BM_ReemplazarTodoLibro(benchmark::State& estado) {
  interfaz::VentanaPrincipal v;
  std::string aviso;
  if (!v.cargarDocx(kLibro, aviso)) estado.SkipWithError("fixture missing");
  // The word of the book whose count comes nearest to 5 000.
  QString palabra;
  size_t mejor = 0;
  for (const char* w : {"la", "de", "que", "el", "los", "las", "en", "una", "del", "con", "por"}) {
    const size_t n = interfaz::buscarCoincidencias(v.documento, w, true).size();
    if (palabra.isEmpty() || std::labs(long(n) - 5000) < std::labs(long(mejor) - 5000)) palabra = w, mejor = n;
  }
  v.abrirBuscar();
  size_t reemplazos = 0;
  for (auto _ : estado) {
    v.campoBuscar->setText(palabra);
    v.campoReemplazar->setText(palabra.toUpper());
    v.cajaMayusculas->setChecked(true);
    v.reemplazarTodo();
    estado.PauseTiming();
    reemplazos = mejor;
    v.editor.deshacer();
    estado.ResumeTiming();
  }
  estado.counters["coincidencias"] = double(reemplazos);
  v.documento.modificado = false;
}
BENCHMARK(BM_ReemplazarTodoLibro)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportarPdfLibro(benchmark::State& estado) {
  interfaz::VentanaPrincipal v;
  std::string aviso;
  if (!v.cargarDocx(kLibro, aviso)) estado.SkipWithError("fixture missing");
  QTemporaryDir dir;
  int paginas = 0;
  for (auto _ : estado) {
    QElapsedTimer reloj;
    reloj.start();
    qint64 primera = -1;
    paginas = v.escribirPDF(dir.filePath("libro.pdf"), [&](int hechas, int) {
      if (hechas > 0 && primera < 0) primera = reloj.elapsed();
      return true;
    });
    estado.counters["ms_primera_pagina"] = double(primera);
  }
  estado.counters["paginas"] = paginas;
  estado.counters["KB_por_pagina"] = double(QFileInfo(dir.filePath("libro.pdf")).size()) / 1024.0 / std::max(1, paginas);
  v.documento.modificado = false;
}
BENCHMARK(BM_ExportarPdfLibro)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer suite on the same file, headless, as a black box: .docx to PDF with a profile of its
// own, after one warm-up run that creates the profile. Skipped when it is not installed.
void BM_SuiteParDocxAPdf(benchmark::State& estado) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) {
    estado.SkipWithError("soffice not installed");
    return;
  }
  QTemporaryDir dir;
  const QStringList argumentos = {QStringLiteral("-env:UserInstallation=file://") + dir.filePath("perfil"),
                                  QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                  QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                  dir.path(), kLibro};
  auto convertir = [&] { QProcess::execute(soffice, argumentos); };
  convertir();
  for (auto _ : estado) convertir();
  const QString pdf = dir.filePath(QFileInfo(kLibro).completeBaseName() + QStringLiteral(".pdf"));
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  info.waitForFinished();
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                        .match(QString::fromUtf8(info.readAllStandardOutput()));
  const int paginas = m.hasMatch() ? m.captured(1).toInt() : 0;
  estado.counters["paginas"] = paginas;
  estado.counters["KB_por_pagina"] = double(QFileInfo(pdf).size()) / 1024.0 / std::max(1, paginas);
}
BENCHMARK(BM_SuiteParDocxAPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

// What the PDF export spends on rasterising alone.
void BM_RasterizarLibroSinPdf(benchmark::State& estado) {
  interfaz::VentanaPrincipal v;
  std::string aviso;
  if (!v.cargarDocx(kLibro, aviso)) estado.SkipWithError("fixture missing");
  for (auto _ : estado)
    v.renderizador.exportarPaginas(v.documento, 2.7777777f,
                                   [](int, const std::vector<uint32_t>&, int, int) { return true; });
  v.documento.modificado = false;
}
BENCHMARK(BM_RasterizarLibroSinPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return correrConVentanas(argc, argv); }
