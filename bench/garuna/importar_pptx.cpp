// PowerPoint import of a 200-slide presentation that LibreOffice wrote, each slide with a title, a
// bulleted body and its own picture (the generator is beside the fixture).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "importacion/pptx.h"
#include "nucleo/presentacion.h"

namespace {

const std::string& rutaPresentacion() {
  static const std::string ruta = [] {
    std::string f = __FILE__;  // bench/garuna/importar_pptx.cpp
    return f.substr(0, f.rfind("/bench/")) + "/garuna/importacion/tests/datos/presentacion_200.pptx";
  }();
  return ruta;
}

void BM_Importar200Diapositivas(benchmark::State& estado) {
  size_t elementos = 0;
  for (auto _ : estado) {
    nucleo::Presentacion p;
    importacion::Informe informe;
    if (!importacion::importarPptx(rutaPresentacion(), p, informe) || p.diapositivas.size() != 200) {
      estado.SkipWithError("la importación falló");
      return;
    }
    elementos = 0;
    for (const nucleo::Diapositiva& d : p.diapositivas) elementos += d.elementos.size();
    benchmark::DoNotOptimize(p.diapositivas.data());
  }
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  estado.counters["elementos"] = double(elementos);
  estado.counters["pico_RSS_MiB"] = double(uso.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Importar200Diapositivas)->Unit(benchmark::kMillisecond);

}  // namespace
