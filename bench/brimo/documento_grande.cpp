// A 300-page document with 10 large photos: bold toggled 15 times over Select All, then saving
// and loading it. Peak memory is the process's maximum resident set.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "editor/comandos.h"
#include "editor/historial.h"
#include "nucleo/documento.h"
#include "nucleo/serializador.h"

namespace {

// Builds a document of 2400 three-run paragraphs and ten uncompressed photos, then times repeated
// bold changes through the history, saving and loading. Each benchmark builds its own copy outside
// the timed loop and reports the peak memory of the process. Saving and loading share one
// temporary path, but the loading benchmark writes the file itself and so does not depend on the
// saving one having run.
constexpr int kPaginas = 300;
constexpr int kParrafosPorPagina = 8;  // about 8 paragraphs of 400 characters fill a page
constexpr int kFotos = 10;
constexpr int kAnchoFoto = 3000, kAltoFoto = 2000;  // 6 megapixels, 24 MB each

double picoMemoriaMB() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  // Linux gives ru_maxrss in KiB. The mark never falls during the process, so a benchmark that
  // runs later also reports any higher peak left by an earlier one.
  return double(r.ru_maxrss) / 1024.0;
}

nucleo::Documento documentoGrande() {
  nucleo::Documento d;
  auto& nodos = d.secciones[0].nodos;
  nodos.clear();
  const std::string frase = "La fotosíntesis convierte la luz en energía química para la planta. ";
  int foto = 0;
  for (int pag = 0; pag < kPaginas; ++pag) {
    for (int i = 0; i < kParrafosPorPagina; ++i) {
      nucleo::Parrafo p;
      nucleo::Fragmento normal{std::string(), {}};
      for (int k = 0; k < 6; ++k) normal.texto += frase;
      nucleo::Fragmento cursiva = normal;
      cursiva.texto = "término clave";
      cursiva.formato.cursiva = true;
      p.fragmentos = {normal, cursiva, normal};
      nodos.emplace_back(std::move(p));
    }
    // 300 / 10 puts a photo after the text of pages 0, 30 … 270. The paragraph added after each
    // brings the total to 2420 nodes.
    if (foto < kFotos && pag % (kPaginas / kFotos) == 0) {
      nucleo::NodoImagen img;
      img.anchoPx = kAnchoFoto;
      img.altoPx = kAltoFoto;
      // The fill value runs from 0 to 180 in steps of 20, so no two photos have the same bytes.
      img.pixeles = std::vector<uint8_t>(size_t(kAnchoFoto) * kAltoFoto * 4, uint8_t(foto * 20));
      img.ancho = 400;
      img.alto = 266;
      nodos.emplace_back(std::move(img));
      nodos.emplace_back(nucleo::parrafoConFragmento());
      ++foto;
    }
  }
  return d;
}

void BM_QuinceNegritasSobreTodo(benchmark::State& state) {
  nucleo::Documento d = documentoGrande();
  const int32_t ultimo = int32_t(d.secciones[0].nodos.size()) - 1;
  // std::get needs the last node to be a paragraph; it is, because page 299 gets no photo.
  const int32_t fin = editor::util::longitudParrafo(std::get<nucleo::Parrafo>(d.secciones[0].nodos.back()));
  for (auto _ : state) {
    editor::Historial h;
    for (int i = 0; i < 15; ++i) {
      // Even steps set bold and odd ones clear it, so step 14 leaves the text bold for the next
      // pass. The lambda copies poner because the command outlives this turn of the loop.
      const bool poner = i % 2 == 0;
      h.registrar(std::make_unique<editor::CambiarFormato>(0, 0, ultimo, 0, fin,
                                                           [poner](nucleo::Formato& f) { f.negrita = poner; }),
                  d);
    }
    benchmark::DoNotOptimize(h.indice);
  }
  state.counters["pico_MB"] = picoMemoriaMB();
}
BENCHMARK(BM_QuinceNegritasSobreTodo)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string rutaTemporal() {
  const char* t = std::getenv("TMPDIR");
  return std::string(t ? t : "/tmp") + "/bench_brimo_documento_grande.brm";
}

void BM_GuardarDocumentoGrande(benchmark::State& state) {
  const nucleo::Documento d = documentoGrande();
  const std::string ruta = rutaTemporal();
  for (auto _ : state) {
    if (nucleo::Serializador::guardar(d, ruta) != 0) state.SkipWithError("guardar falló");
  }
  state.counters["pico_MB"] = picoMemoriaMB();
}
BENCHMARK(BM_GuardarDocumentoGrande)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CargarDocumentoGrande(benchmark::State& state) {
  const std::string ruta = rutaTemporal();
  // The document built here is a temporary, gone before the loop starts, though its memory still
  // counts towards the peak.
  if (nucleo::Serializador::guardar(documentoGrande(), ruta) != 0) state.SkipWithError("guardar falló");
  for (auto _ : state) {
    nucleo::Documento d;
    if (nucleo::Serializador::cargar(ruta, d) != 0) state.SkipWithError("cargar falló");
    benchmark::DoNotOptimize(d.secciones.data());
  }
  state.counters["pico_MB"] = picoMemoriaMB();
  std::remove(ruta.c_str());
}
BENCHMARK(BM_CargarDocumentoGrande)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
