// Opening a 60-slide deck of 4000 × 3000 photos in the window (the slide list draws every
// thumbnail, the canvas the first slide): arg 1, one photo copied on every slide, as duplicating a
// slide makes; arg 60, sixty different photos. Then the PDF export of the 60 copies.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "escena.h"
#include "exportacion/pdf.h"
#include "foto_jpeg.h"
#include "interfaz/ventana.h"
#include "nucleo/serializador.h"
#include "renderizador/imagenes.h"

namespace {

// Each slide's photo in a buffer of its own, as a file stores it.
QString mazo(const QTemporaryDir& dir, int distintas) {
  const QString ruta = dir.filePath(QString("fotos%1.grz").arg(distintas));
  nucleo::Presentacion p;
  p.diapositivas.resize(60);
  std::vector<std::vector<uint8_t>> fotos;
  for (int i = 0; i < distintas; ++i) fotos.push_back(fotoJpeg(4000, 3000, i, 200));
  for (size_t i = 0; i < p.diapositivas.size(); ++i) {
    nucleo::Elemento e;
    e.id = 1 + i;
    e.x = 160;
    e.ancho = 960;
    e.alto = 720;
    nucleo::ContenidoImagen c;
    c.datos = fotos[i % fotos.size()];
    c.formato = "jpg";
    c.ancho = 4000;
    c.alto = 3000;
    e.contenido = c;
    p.diapositivas[i].elementos.push_back(e);
  }
  p.siguienteId = 61;
  nucleo::Serializador::guardar(p, ruta.toStdString());
  return ruta;
}

void AbrirSesentaFotos(benchmark::State& estado) {
  aplicacion();
  QTemporaryDir dir;
  const QString ruta = mazo(dir, int(estado.range(0)));
  for (auto _ : estado) {
    estado.PauseTiming();
    auto v = std::make_unique<interfaz::VentanaPrincipal>();
    estado.ResumeTiming();
    v->cargarArchivo(ruta);
    estado.counters["decodificaciones"] = double(v->renderizador.imagenes->decodificaciones);
    estado.PauseTiming();
    v.reset();
    estado.ResumeTiming();
  }
}
BENCHMARK(AbrirSesentaFotos)->Arg(1)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(2);

void PdfDeSesentaCopias(benchmark::State& estado) {
  aplicacion();
  QTemporaryDir dir;
  nucleo::Presentacion p;
  if (nucleo::Serializador::cargar(mazo(dir, 1).toStdString(), p) != 0) estado.SkipWithError("no deck");
  renderizador::Renderizador r;
  if (!r.inicializar()) estado.SkipWithError("no renderer");
  for (auto _ : estado) exportacion::exportarPdf(p, r, dir.filePath("salida.pdf").toStdString());
}
BENCHMARK(PdfDeSesentaCopias)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
