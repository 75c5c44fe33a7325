// Saving and loading a workbook of a million cells (numbers, texts and formulas), against the
// plain cost of copying the file's bytes in memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "nucleo/serializador.h"
#include "shared/nucleo/binario.h"

namespace {

// Compares the serializer's work, in memory and through a file, with two floors: a plain copy of
// the same bytes and a walk over the fields that builds no cells. One large workbook and its
// serialized bytes are built on first use and shared, read-only, by the benchmarks that need them.
// The throughput figures of the large workbook all divide by its serialized size, so they can be
// compared with one another. A failed save or load aborts the program, as its time would mean
// nothing.
constexpr int kFilas = 50000;
constexpr int kColumnas = 20;  // 10^6 cells

const nucleo::Libro& libroGrande() {
  static const nucleo::Libro libro = [] {
    nucleo::Libro l;
    nucleo::Hoja& h = l.hoja(0);
    for (int f = 0; f < kFilas; ++f) {
      for (int c = 0; c < kColumnas; ++c) {
        nucleo::Celda& celda = h.celdaMut(f, c);
        // Of the 20 columns, 8 hold numbers, 6 texts and 6 formulas: 400 000, 300 000 and 300 000
        // cells in all. No engine runs here, so the formulas are stored without ever being
        // calculated.
        if (c < 8) {
          celda.tipo = nucleo::TipoCelda::Numero;
          celda.numero = f * 0.5 + c;
          celda.entrada = std::to_string(f) + "," + std::to_string(c);
        } else if (c < 14) {
          celda.tipo = nucleo::TipoCelda::Texto;
          celda.entrada = "Alumno " + std::to_string(f);
        } else {
          celda.tipo = nucleo::TipoCelda::Formula;
          celda.entrada = "=A" + std::to_string(f + 1) + "*2+SUMA(B" + std::to_string(f + 1) + ":D" +
                          std::to_string(f + 1) + ")";
          celda.formato.formatoNumero = nucleo::FormatoNumero::Moneda;
        }
      }
    }
    return l;
  }();
  return libro;
}

// Builds the bytes once, from libroGrande, on the first call. Callers that read and time them
// fetch the reference before their loop, which keeps that cost out of the measurement.
const std::vector<uint8_t>& bytesGrandes() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b;
    if (nucleo::Serializador::serializar(libroGrande(), b) != 0) std::abort();
    return b;
  }();
  return bytes;
}

// Uses TMPDIR when it is set and /tmp otherwise. The name is fixed, so the saving and the loading
// benchmark write to the same path.
std::string rutaTemporal() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/bench_libro_archivo.hxv";
}

// ru_maxrss is the peak of the whole process, in KiB on Linux, and it never goes down. The figure
// therefore includes whatever ran earlier; to see one benchmark's own peak, run it alone with a
// filter.
void picoMemoria(benchmark::State& estado) {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  estado.counters["pico_MiB"] = double(uso.ru_maxrss) / 1024.0;
}

void BM_CopiarBytesEnMemoria(benchmark::State& estado) {
  const auto& bytes = bytesGrandes();
  // Building the vector zeroes it, so its memory pages are already mapped when the timed copies
  // start.
  std::vector<uint8_t> copia(bytes.size());
  for (auto _ : estado) {
    std::memcpy(copia.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copia.data());
    // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  estado.SetBytesProcessed(int64_t(estado.iterations()) * int64_t(bytes.size()));
}

void BM_Serializar(benchmark::State& estado) {
  const auto& libro = libroGrande();
  // Lives outside the loop because its size after the last iteration gives the bytes per
  // iteration.
  std::vector<uint8_t> bytes;
  for (auto _ : estado) {
    benchmark::DoNotOptimize(nucleo::Serializador::serializar(libro, bytes));
  }
  estado.SetBytesProcessed(int64_t(estado.iterations()) * int64_t(bytes.size()));
  estado.counters["bytes"] = double(bytes.size());
  picoMemoria(estado);
}

// Freeing the loaded workbook is left out of the timing: it is the cost of closing, not of loading.
void BM_Deserializar(benchmark::State& estado) {
  const auto& bytes = bytesGrandes();
  for (auto _ : estado) {
    auto libro = std::make_unique<nucleo::Libro>();
    if (nucleo::Serializador::deserializar(bytes.data(), bytes.size(), *libro) != 0) std::abort();
    estado.PauseTiming();
    libro.reset();
    estado.ResumeTiming();
  }
  estado.SetBytesProcessed(int64_t(estado.iterations()) * int64_t(bytes.size()));
  picoMemoria(estado);
}

// The checked walk over every field without building cells: the floor a reader can reach.
void BM_RecorrerCamposSinConstruir(benchmark::State& estado) {
  const auto& bytes = bytesGrandes();
  for (auto _ : estado) {
    zorvani::LectorBinario e(bytes);
    // These skips and reads follow the serialized layout field by field up to the cell count. A
    // change of format has to be mirrored here, or the walk will read its lengths from the wrong
    // place.
    e.saltar(16);
    e.cadena();
    e.saltar(8 + 4 + 4 + 4);
    const uint32_t n = e.u32();
    uint64_t suma = 0;
    for (uint32_t i = 0; i < n; ++i) {
      // Each cell takes 34 fixed bytes plus its entry text, whose length comes just before it: an
      // entry of 8 bytes makes a record of 42.
      suma += e.u64() + e.u8();
      const uint32_t largo = e.u32();
      e.saltar(largo);
      suma += e.u64() + e.u8() + e.u8() + e.u8() + e.u8() + e.u32() + e.u32() + e.u8();
    }
    // Checked once, after the walk, rather than after each field.
    if (!e.bien()) std::abort();
    // Without a use of the sum, the compiler could remove the reads that produce it.
    benchmark::DoNotOptimize(suma);
  }
  estado.SetBytesProcessed(int64_t(estado.iterations()) * int64_t(bytes.size()));
}

void BM_GuardarArchivo(benchmark::State& estado) {
  const auto& libro = libroGrande();
  const std::string ruta = rutaTemporal();
  for (auto _ : estado) {
    if (nucleo::Serializador::guardar(libro, ruta) != 0) std::abort();
  }
  estado.SetBytesProcessed(int64_t(estado.iterations()) * int64_t(bytesGrandes().size()));
  picoMemoria(estado);
}

void BM_CargarArchivo(benchmark::State& estado) {
  const std::string ruta = rutaTemporal();
  // Writes its own file before the clock starts, so this benchmark does not depend on the saving
  // one having run.
  if (nucleo::Serializador::guardar(libroGrande(), ruta) != 0) std::abort();
  for (auto _ : estado) {
    auto libro = std::make_unique<nucleo::Libro>();
    if (nucleo::Serializador::cargar(ruta, *libro) != 0) std::abort();
    estado.PauseTiming();
    libro.reset();
    estado.ResumeTiming();
  }
  estado.SetBytesProcessed(int64_t(estado.iterations()) * int64_t(bytesGrandes().size()));
  picoMemoria(estado);
  std::remove(ruta.c_str());
}

// A small sheet with a hundred merges: past 64 the reader filters them through an index, whose
// cost should follow the merges, not the grid.
void BM_DeserializarCienFusiones(benchmark::State& estado) {
  nucleo::Libro escrito;
  // Merge 0 is {0, 0, 1, 1} and merge 1 is {3, 0, 4, 1}; the step of 3 leaves a gap between
  // neighbours, so none overlap.
  for (int32_t i = 0; i < 100; ++i) escrito.hoja(0).fusiones.push_back({i * 3, 0, i * 3 + 1, 1});
  std::vector<uint8_t> bytes;
  if (nucleo::Serializador::serializar(escrito, bytes) != 0) std::abort();
  for (auto _ : estado) {
    // Built and destroyed inside the timing, unlike in BM_Deserializar, since this workbook holds
    // no cells.
    nucleo::Libro libro;
    if (nucleo::Serializador::deserializar(bytes.data(), bytes.size(), libro) != 0) std::abort();
    benchmark::DoNotOptimize(libro.hoja(0).fusiones.data());
  }
}

}  // namespace

BENCHMARK(BM_CopiarBytesEnMemoria)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serializar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecorrerCamposSinConstruir)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deserializar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuardarArchivo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CargarArchivo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeserializarCienFusiones)->Unit(benchmark::kMicrosecond);
