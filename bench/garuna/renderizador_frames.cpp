// Playback of a heavy slide at 1280×720: 20 text boxes of 150 words and 10 large pictures, 600
// frames at 60 fps, with the frame-time percentiles the preview and the show care about; and a
// slide where 30 elements fade at once (each through an opacity group).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "foto_jpeg.h"
#include "nucleo/presentacion.h"
#include "renderizador/renderizador.h"

namespace {

// Builds one crowded slide in memory and draws it 600 times into a 1280×720 image surface, timing
// each frame on its own. Both benchmarks use the same slide and playback loop; the second first
// switches on an entrance for every element. The frame times are sorted afterwards for the
// percentiles.
const char* const kPalabras[] = {"la",       "escuela",  "presenta", "un",     "proyecto", "sobre",  "el",
                                 "agua",     "y",        "sus",      "ciclos", "natural",  "cuando", "llueve",
                                 "montañas", "río",      "océano",   "nubes",  "evapora",  "clima"};

std::string parrafo(int palabras, int semilla) {
  std::string s;
  for (int i = 0; i < palabras; ++i) {
    if (i) s += ' ';
    // Stepping by 7 through 20 words takes each one once before repeating; semilla shifts the
    // start by 3, so paragraph 1 opens with entry 3, "un", then entry 10, "ciclos".
    s += kPalabras[(i * 7 + semilla * 3) % 20];
  }
  return s;
}

nucleo::Presentacion diapositivaPesada() {
  nucleo::Presentacion p;
  p.diapositivas.resize(1);
  nucleo::Diapositiva& d = p.diapositivas[0];
  d.fondo = 0xFFF4F1E8;
  uint64_t id = 1;
  for (int i = 0; i < 10; ++i) {
    nucleo::Elemento e;
    e.id = id++;
    // Five columns by two rows of 256×360 cells fill the frame: picture 7 lands at 512, 360.
    e.x = (i % 5) * 256;
    e.y = (i / 5) * 360;
    e.ancho = 240;
    e.alto = 160;
    nucleo::ContenidoImagen img;
    img.datos = fotoJpeg(2400, 1600, i, 200);
    img.formato = "jpg";
    e.contenido = std::move(img);
    d.elementos.push_back(std::move(e));
  }
  for (int i = 0; i < 20; ++i) {
    nucleo::Elemento e;
    e.id = id++;
    // Four columns by five rows of 320×144 cells, over the pictures; box 19 sits at 964, 580 and
    // ends 4 short of both edges.
    e.x = (i % 4) * 320 + 4;
    e.y = (i / 4) * 144 + 4;
    e.ancho = 312;
    e.alto = 136;
    e.capa = 1;
    nucleo::ContenidoTexto t;
    t.alineacion = uint8_t(i % 4);
    nucleo::Fragmento f;
    f.texto = parrafo(150, i);
    f.tamano = 9;
    f.color = 0xFF202020;
    f.negrita = i % 3 == 0;
    t.fragmentos.push_back(f);
    e.contenido = std::move(t);
    d.elementos.push_back(std::move(e));
  }
  return p;
}

void informar(benchmark::State& state, std::vector<double>& ms) {
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  // For 600 sorted times this is index 594, with five entries above it.
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["max_ms"] = ms.back();
}

void reproducir(benchmark::State& state, const nucleo::Presentacion& p, const char* png) {
  renderizador::Renderizador r;
  if (!r.inicializar()) state.SkipWithError("no renderer");
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 720);
  cairo_t* cr = cairo_create(s);
  std::vector<double> ms;
  for (auto _ : state) {
    ms.clear();
    for (int f = 0; f < 600; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      r.dibujarFrame(cr, p, p.diapositivas[0], f / 60.0);
      // Flushed before the clock is read, so any drawing cairo still holds back counts in this
      // frame.
      cairo_surface_flush(s);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  informar(state, ms);
  // The surface still holds the frame at 599/60 s, and writing it here stays out of the frame
  // times.
  if (const char* carpeta = std::getenv("VELMORA_BENCH_PNG")) {
    cairo_surface_write_to_png(s, (std::string(carpeta) + "/" + png).c_str());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

void BM_DiapositivaPesada600Frames(benchmark::State& state) {
  const nucleo::Presentacion p = diapositivaPesada();
  reproducir(state, p, "pesada.png");
}
BENCHMARK(BM_DiapositivaPesada600Frames)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TreintaFundidos(benchmark::State& state) {
  nucleo::Presentacion p = diapositivaPesada();
  nucleo::Diapositiva& d = p.diapositivas[0];
  // All 30 elements fade in together over the 10 s.
  for (nucleo::Elemento& e : d.elementos) {
    e.entrada.activa = true;
    e.entrada.tipo = 1;
    e.entrada.inicio = 0;
    // The last frame is at 9.98 s, so all 600 fall inside the entrance.
    e.entrada.duracion = 10;
  }
  reproducir(state, p, "fundidos.png");
}
BENCHMARK(BM_TreintaFundidos)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
