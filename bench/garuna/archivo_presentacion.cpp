// Saving and loading a 200 MB presentation (large images and audio), and what copies of elements
// cost when their media are shared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "nucleo/serializador.h"

namespace {

std::vector<uint8_t> bytesAzar(size_t n, uint32_t semilla) {
  std::vector<uint8_t> v(n);
  uint32_t x = semilla | 1;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    v[i] = uint8_t(x);
  }
  return v;
}

// 10 slides with a 12 MB image and a text box each, plus two 40 MB audio clips: 200 MB of media.
nucleo::Presentacion presentacionGrande() {
  return [] {
    nucleo::Presentacion p;
    for (int i = 0; i < 10; ++i) {
      nucleo::Diapositiva& d = i == 0 ? p.diapositivas[0] : p.agregarDiapositiva();
      nucleo::Elemento imagen;
      imagen.id = p.siguienteId++;
      imagen.ancho = 800;
      imagen.alto = 600;
      nucleo::ContenidoImagen im;
      im.datos = bytesAzar(12u << 20, uint32_t(i + 1));
      im.formato = "jpg";
      im.ancho = 4000;
      im.alto = 3000;
      imagen.contenido = std::move(im);
      d.elementos.push_back(std::move(imagen));
      nucleo::Elemento texto;
      texto.id = p.siguienteId++;
      texto.ancho = 400;
      texto.alto = 100;
      nucleo::ContenidoTexto t;
      nucleo::Fragmento f;
      f.texto = "Diapositiva " + std::to_string(i + 1);
      t.fragmentos.push_back(f);
      texto.contenido = t;
      d.elementos.push_back(std::move(texto));
    }
    for (int c = 0; c < 2; ++c) {
      nucleo::ClipAudio clip;
      clip.nombre = "pista" + std::to_string(c) + ".ogg";
      clip.datos = bytesAzar(40u << 20, uint32_t(100 + c));
      clip.duracion = 50;
      p.canales[size_t(c)].clips.push_back(std::move(clip));
    }
    return p;
  }();
}

std::string rutaBanco() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/banco_garuna_" + std::to_string(getpid()) + ".grz";
}

double picoMb() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return double(uso.ru_maxrss) / 1024.0;
}

void BM_Guardar200MB(benchmark::State& estado) {
  const nucleo::Presentacion p = presentacionGrande();
  const std::string ruta = rutaBanco();
  for (auto _ : estado) {
    if (nucleo::Serializador::guardar(p, ruta) != 0) estado.SkipWithError("guardar falló");
  }
  std::FILE* f = std::fopen(ruta.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const long tam = std::ftell(f);
  std::fclose(f);
  estado.SetBytesProcessed(int64_t(estado.iterations()) * tam);
  estado.counters["MB_archivo"] = double(tam) / (1 << 20);
  estado.counters["pico_RSS_MB"] = picoMb();
  std::remove(ruta.c_str());
}
BENCHMARK(BM_Guardar200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Cargar200MB(benchmark::State& estado) {
  const std::string ruta = rutaBanco();
  nucleo::Serializador::guardar(presentacionGrande(), ruta);  // the source is gone before loading
  for (auto _ : estado) {
    nucleo::Presentacion p;
    if (nucleo::Serializador::cargar(ruta, p) != 0) estado.SkipWithError("cargar falló");
    benchmark::DoNotOptimize(p.diapositivas.data());
  }
  estado.SetBytesProcessed(int64_t(estado.iterations()) * (200ll << 20));
  estado.counters["pico_RSS_MB"] = picoMb();
  std::remove(ruta.c_str());
}
BENCHMARK(BM_Cargar200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// A header announcing 0x4000000 slides in 29 bytes.
void BM_CabeceraHostil(benchmark::State& estado) {
  std::vector<uint8_t> b;
  nucleo::Serializador::serializar(nucleo::Presentacion(), b);
  b.resize(29);
  b[25] = 0;
  b[28] = 0x04;
  for (auto _ : estado) {
    nucleo::Presentacion p;
    benchmark::DoNotOptimize(nucleo::Serializador::cargarMemoria(b.data(), b.size(), p));
  }
}
BENCHMARK(BM_CabeceraHostil);

// 15 opacity edits of an element holding a 20 MB image: each keeps a before and an after copy,
// as the commands do. The image bytes are shared, never copied.
void BM_QuinceEdicionesImagen20MB(benchmark::State& estado) {
  nucleo::Elemento e;
  nucleo::ContenidoImagen im;
  im.datos = std::vector<uint8_t>(20u << 20, 1);
  e.contenido = std::move(im);
  for (auto _ : estado) {
    std::vector<nucleo::Elemento> copias;
    copias.reserve(30);
    for (int i = 0; i < 15; ++i) {
      copias.push_back(e);
      e.opacidad = 1.0 - 0.05 * i;
      copias.push_back(e);
    }
    benchmark::DoNotOptimize(copias.data());
  }
  estado.counters["pico_RSS_MB"] = picoMb();
}
BENCHMARK(BM_QuinceEdicionesImagen20MB);

}  // namespace
