// A generated 300-page document with tables and images: full layout, a paint of the view at
// zoom 1 and 4 (first and after one keystroke), geometry queries and the export of every page.
#include <benchmark/benchmark.h>

#include <string>

#include "nucleo/documento.h"
#include "renderizador/renderizador.h"

namespace {

// Times the renderer on a generated document in which six justified paragraphs alternate with a
// table or an image. Some benchmarks keep one renderer across passes, so that it can reuse earlier
// work, and one creates a new renderer for each pass. The painting and query benchmarks set the
// view size and paint once before their loops. The two export benchmarks use the same scale, so
// their times can be compared.
constexpr const char* kFuente = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

nucleo::Documento documento(int paginas) {
  nucleo::Documento d;
  auto& nodos = d.secciones[0].nodos;
  nodos.clear();
  const std::string frase = "La fotosíntesis convierte la luz en energía química para la planta. ";
  for (int pag = 0; pag < paginas; ++pag) {
    for (int i = 0; i < 6; ++i) {
      nucleo::Parrafo p;
      nucleo::Fragmento normal{std::string(), {}};
      for (int k = 0; k < 4; ++k) normal.texto += frase;
      nucleo::Fragmento cursiva = normal;
      cursiva.texto = "término clave " + std::to_string(pag);
      cursiva.formato.cursiva = true;
      p.fragmentos = {normal, cursiva, normal};
      p.alineacion = nucleo::AlineacionParrafo::Justificado;
      nodos.emplace_back(std::move(p));
    }
    // Pages cycle through a table, an inline image and a left-wrapped image. Each page adds 7
    // nodes, so 300 pages give 2100 nodes with 100 of each kind.
    if (pag % 3 == 0) {
      nucleo::NodoTabla t = nucleo::tablaNueva(4, 3, 450);
      for (auto& fila : t.celdas)
        for (auto& c : fila) c.parrafo.fragmentos[0].texto = "celda con texto";
      nodos.emplace_back(std::move(t));
    } else {
      nucleo::NodoImagen img;
      img.anchoPx = img.altoPx = 64;
      img.pixeles = std::vector<uint8_t>(64 * 64 * 4, 200);
      img.ancho = 150;
      img.alto = 100;
      img.modoAjuste = (pag % 3 == 1) ? nucleo::ModoAjuste::EnLinea : nucleo::ModoAjuste::Izquierda;
      nodos.emplace_back(std::move(img));
    }
  }
  return d;
}

void BM_LayoutDocumento300(benchmark::State& state) {
  const nucleo::Documento d = documento(300);
  renderizador::Renderizador r;
  r.inicializar(kFuente);
  for (auto _ : state) benchmark::DoNotOptimize(r.calcularLayoutDocumento(d).paginas.size());
  // One more layout after the loop, outside the timing, just to read the page count.
  state.counters["paginas"] = double(r.calcularLayoutDocumento(d).paginas.size());
}
BENCHMARK(BM_LayoutDocumento300)->Unit(benchmark::kMillisecond);

void BM_LayoutDocumento300PrimeraVez(benchmark::State& state) {
  const nucleo::Documento d = documento(300);
  for (auto _ : state) {
    state.PauseTiming();
    // Created with the timer stopped but destroyed at the end of the pass with it running, so the
    // time includes freeing what the layout stored.
    renderizador::Renderizador r;
    r.inicializar(kFuente);
    state.ResumeTiming();
    benchmark::DoNotOptimize(r.calcularLayoutDocumento(d).paginas.size());
  }
}
BENCHMARK(BM_LayoutDocumento300PrimeraVez)->Unit(benchmark::kMillisecond);

// A repaint after one keystroke in the middle of the document, at zoom 1 and 4.
void BM_PintarTrasUnaTecla(benchmark::State& state) {
  nucleo::Documento d = documento(int(state.range(1)));
  renderizador::Renderizador r;
  r.inicializar(kFuente);
  r.setZoom(float(state.range(0)));
  r.redimensionar(1280, 900);
  r.renderizarEnBuffer(d);
  const size_t medio = d.secciones[0].nodos.size() / 2;
  // The node must be a paragraph, or std::get throws. With 300 pages medio is 1050, the first
  // paragraph of page 150; with 100 it is 350, lowered to 348, the sixth paragraph of page 49.
  // Another page count could land on a table or image, which sit at index 6 of each group of 7.
  auto& texto = std::get<nucleo::Parrafo>(d.secciones[0].nodos[medio - medio % 6]).fragmentos[0].texto;
  // Set after the first paint, because altoDocumento is read from the renderer.
  r.scrollY = r.altoDocumento / 2;
  for (auto _ : state) {
    texto.push_back('x');
    r.renderizarEnBuffer(d);
  }
}
// The first argument is the zoom and the second the number of pages.
BENCHMARK(BM_PintarTrasUnaTecla)->Args({1, 100})->Args({4, 100})->Args({1, 300})->Args({4, 300})->Unit(benchmark::kMillisecond);

void BM_CienConsultas(benchmark::State& state) {
  const nucleo::Documento d = documento(300);
  renderizador::Renderizador r;
  r.inicializar(kFuente);
  r.redimensionar(1280, 900);
  r.renderizarEnBuffer(d);
  for (auto _ : state) {
    int s, b, o, f, c, z;
    // One pass is 100 queries, so the reported time is for all of them. The points run from (300,
    // 50) to (399, 842), inside the 1280 × 900 view.
    for (int i = 0; i < 100; ++i) r.posicionDesdePixel(d, 300 + i, 50 + 8 * i, s, b, o, f, c, z);
  }
}
BENCHMARK(BM_CienConsultas)->Unit(benchmark::kMillisecond);

void BM_ExportarTodasLasPaginas(benchmark::State& state) {
  const nucleo::Documento d = documento(300);
  renderizador::Renderizador r;
  r.inicializar(kFuente);
  for (auto _ : state) {
    int paginas = 0;
    // The callback only counts pages and keeps no pixels, so the time is that of rendering alone.
    r.exportarPaginas(d, 200.0f / 72.0f, [&](int, const std::vector<uint32_t>&, int, int) {
      ++paginas;
      return true;
    });
    state.counters["paginas"] = paginas;
  }
}
BENCHMARK(BM_ExportarTodasLasPaginas)->Unit(benchmark::kSecond)->Iterations(1);

// The export as written: one call per page, each paginating again.
void BM_ExportarPaginaPorPagina(benchmark::State& state) {
  const nucleo::Documento d = documento(300);
  renderizador::Renderizador r;
  r.inicializar(kFuente);
  for (auto _ : state) {
    std::vector<uint32_t> px;
    int w, h;
    // The page count is not known beforehand: the loop ends when the call returns false. The
    // buffer px is passed again for each page.
    for (int p = 0; r.renderizarPaginaExport(d, p, 200.0f / 72.0f, px, w, h); ++p) {
    }
  }
}
BENCHMARK(BM_ExportarPaginaPorPagina)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
