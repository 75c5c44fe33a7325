// Proofing on the GUI thread: re-analysing a 100-page document after a one-word change, and the
// first analysis of a 300-page document holding 1 000 names the dictionary does not know.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "corrector/corrector.h"
#include "nucleo/documento.h"

namespace {

// Times a Corrector over generated Spanish text. documento() builds the paragraphs and nombre()
// the unknown words, and each benchmark reports the number of marks from its last analysis. The
// first keeps one Corrector and edits a paragraph before each analysis; the other two build and
// load a new one in each pass with the timer stopped. The last also registers a callback before
// analysing and waits for it outside the benchmark's timer.
constexpr int kParrafosPorPagina = 8;  // about 8 paragraphs of 400 characters fill a page
const char* const kAff = "/usr/share/hunspell/es_ES.aff";
const char* const kDic = "/usr/share/hunspell/es_ES.dic";

const char* const kFrases[] = {
    "La fotosíntesis convierte la luz en energía química para la planta, y la planta crece. ",
    "Sin embargo, el agua también es necesaria porque transporta los nutrientes del suelo. ",
    "Los alumnos observaron las hojas con una lupa y anotaron lo que vieron en el cuaderno. ",
    "Entonces la maestra explicó que las raíces absorben el agua aunque no se vean. ",
    "Además, la temperatura cambia el ritmo del crecimiento de cada especie estudiada. ",
};

// A name the dictionary rejects, different for every k ("Zorbanek", "Zorbanel" …).
std::string nombre(int k) {
  // The decimal digits of k become letters a to j, lowest digit first: 123 gives "Zorbdcba". Names
  // stay distinct for k from 0 to 9999; 10000 would repeat the name of 0.
  std::string s = "Zorb";
  for (int d = 0; d < 4; ++d, k /= 10) s += char('a' + k % 10);
  return s;
}

nucleo::Documento documento(int paginas, int nombres) {
  nucleo::Documento d;
  auto& nodos = d.secciones[0].nodos;
  nodos.clear();
  const int parrafos = paginas * kParrafosPorPagina;
  for (int i = 0; i < parrafos; ++i) {
    nucleo::Parrafo p;
    std::string texto;
    for (int k = 0; k < 5; ++k) texto += kFrases[(i + k) % 5];
    // For 300 pages and 1000 names, 2400 / 1000 gives a step of 2: paragraphs 0, 2 … 1998 take
    // names 0 to 999 and the last 400 take none. Testing nombres > 0 first keeps a zero from
    // reaching the divisions.
    if (nombres > 0 && i % (parrafos / nombres > 0 ? parrafos / nombres : 1) == 0 && i / (parrafos / nombres) < nombres)
      texto += nombre(i / (parrafos / nombres)) + " llegó tarde. ";
    p.fragmentos.push_back({texto, {}});
    nodos.emplace_back(std::move(p));
  }
  return d;
}

void BM_ReanalisisCienPaginasTrasUnaPalabra(benchmark::State& estado) {
  corrector::Corrector c;
  if (!c.cargar(kAff, kDic)) estado.SkipWithError("es_ES missing");
  nucleo::Documento d = documento(100, 0);
  // Untimed, so that the loop measures only analyses that follow an earlier one.
  c.analizar(d, true);
  int vuelta = 0;
  size_t marcas = 0;
  for (auto _ : estado) {
    // The index uses vuelta before the increment below: the first pass puts "Kasa " in node 400,
    // the second "casa " in node 401, and pass 101 returns to 400. The inserted words stay, so the
    // texts slowly grow.
    auto& texto = std::get<nucleo::Parrafo>(d.secciones[0].nodos[size_t(400 + vuelta % 100)]).fragmentos[0].texto;
    texto.insert(0, ++vuelta % 2 ? "Kasa " : "casa ");
    marcas = c.analizar(d, true).size();
    benchmark::DoNotOptimize(marcas);
  }
  estado.counters["marcas"] = double(marcas);
}
BENCHMARK(BM_ReanalisisCienPaginasTrasUnaPalabra)->Unit(benchmark::kMillisecond);

void BM_PrimerAnalisisTrescientasPaginasMilNombres(benchmark::State& estado) {
  const nucleo::Documento d = documento(300, 1000);
  size_t marcas = 0;
  for (auto _ : estado) {
    estado.PauseTiming();
    auto c = std::make_unique<corrector::Corrector>();
    if (!c->cargar(kAff, kDic)) estado.SkipWithError("es_ES missing");
    estado.ResumeTiming();
    marcas = c->analizar(d, true).size();
    benchmark::DoNotOptimize(marcas);
  }
  estado.counters["marcas"] = double(marcas);
}
BENCHMARK(BM_PrimerAnalisisTrescientasPaginasMilNombres)->Unit(benchmark::kMillisecond)->Iterations(1);

// The program's mode: the analysis answers at once and the suggestions follow from their thread.
// "sugerencias_s" is the time until the last of them is ready.
void BM_PrimerAnalisisTrescientasPaginasMilNombresEnSegundoPlano(benchmark::State& estado) {
  const nucleo::Documento d = documento(300, 1000);
  size_t marcas = 0;
  double espera = 0;
  for (auto _ : estado) {
    estado.PauseTiming();
    auto c = std::make_unique<corrector::Corrector>();
    if (!c->cargar(kAff, kDic)) estado.SkipWithError("es_ES missing");
    std::mutex m;
    std::condition_variable cv;
    bool listas = false;
    c->sugerirEnSegundoPlano([&] {
      // The flag is set under the mutex and tested by the wait, so a callback that runs before the
      // wait begins is not missed.
      std::lock_guard<std::mutex> l(m);
      listas = true;
      cv.notify_all();
    });
    const auto inicio = std::chrono::steady_clock::now();
    estado.ResumeTiming();
    marcas = c->analizar(d, true).size();
    benchmark::DoNotOptimize(marcas);
    estado.PauseTiming();
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return listas; });
    // Counted from before analizar, so it covers the analysis as well as the wait.
    espera = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    l.unlock();
    estado.ResumeTiming();
  }
  estado.counters["marcas"] = double(marcas);
  estado.counters["sugerencias_s"] = espera;
}
BENCHMARK(BM_PrimerAnalisisTrescientasPaginasMilNombresEnSegundoPlano)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
