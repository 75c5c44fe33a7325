// Fifteen opacity edits of an element holding a 20 MB image, the way the inspector makes them:
// each edit is a whole-element replacement whose before/after copies must share the image bytes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

#include "editor/comandos.h"
#include "editor/editor.h"
#include "nucleo/presentacion.h"

namespace {

constexpr size_t kTamanoImagen = 20u * 1024 * 1024;

double picoMiB() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_maxrss / 1024.0;  // ru_maxrss is in KiB on Linux
}

nucleo::Elemento elementoConImagen() {
  nucleo::Elemento e;
  e.x = 100;
  e.y = 100;
  e.ancho = 640;
  e.alto = 480;
  nucleo::ContenidoImagen img;
  img.datos = std::vector<uint8_t>(kTamanoImagen, 0x7F);
  img.formato = "png";
  img.ancho = 4000;
  img.alto = 3000;
  e.contenido = std::move(img);
  return e;
}

// True when every element copy the history keeps shares the slide's image buffer.
bool todoCompartido(const editor::Editor& ed, const nucleo::BytesCompartidos& original) {
  for (const auto& c : ed.historial.comandos()) {
    const auto* r = dynamic_cast<const editor::CmdReemplazarElemento*>(c.get());
    if (!r) continue;
    if (!r->antes.imagen()->datos.comparteCon(original) || !r->despues.imagen()->datos.comparteCon(original))
      return false;
  }
  return true;
}

void quinceEdiciones(editor::Editor& ed, uint64_t id) {
  for (int i = 0; i < 15; ++i) {
    const nucleo::Elemento antes = *ed.presentacion->diapositivas[0].buscarElemento(id);
    nucleo::Elemento despues = antes;
    despues.opacidad = 1.0 - 0.05 * (i + 1);
    ed.ejecutar(std::make_unique<editor::CmdReemplazarElemento>(0, antes, std::move(despues), "Opacidad"));
  }
}

void BM_QuinceOpacidades(benchmark::State& state) {
  const double picoAntes = picoMiB();
  nucleo::Presentacion p;
  editor::Editor ed(&p);
  const uint64_t id = ed.insertarElemento(elementoConImagen());
  const nucleo::BytesCompartidos original = p.diapositivas[0].buscarElemento(id)->imagen()->datos;
  for (auto _ : state) {
    quinceEdiciones(ed, id);
    benchmark::DoNotOptimize(p.diapositivas[0].elementos.data());
  }
  if (!todoCompartido(ed, original)) state.SkipWithError("las copias del historial no comparten la imagen");
  state.counters["pico_MiB"] = picoMiB();
  state.counters["crecimiento_MiB"] = picoMiB() - picoAntes;
}
BENCHMARK(BM_QuinceOpacidades)->Unit(benchmark::kMicrosecond);

// The same fifteen edits, then all fifteen undone and redone.
void BM_QuinceOpacidadesDeshacerRehacer(benchmark::State& state) {
  nucleo::Presentacion p;
  editor::Editor ed(&p);
  const uint64_t id = ed.insertarElemento(elementoConImagen());
  for (auto _ : state) {
    quinceEdiciones(ed, id);
    while (ed.deshacer()) {
    }
    while (ed.rehacer()) {
    }
  }
  state.counters["pico_MiB"] = picoMiB();
}
BENCHMARK(BM_QuinceOpacidadesDeshacerRehacer)->Unit(benchmark::kMicrosecond);

}  // namespace
