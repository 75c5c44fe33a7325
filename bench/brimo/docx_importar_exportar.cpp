// Word import and export of a 302-page document that LibreOffice wrote (6000 paragraphs, about
// 33000 runs; the generator is beside the fixture).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <string>

#include "exportacion/docx.h"
#include "importacion/docx.h"
#include "importacion/zip.h"
#include "nucleo/documento.h"

namespace {

// Times four stages of Word handling on one fixture: unpacking the main XML part, the full import,
// building the package in memory, and exporting to a file. The two export benchmarks share a
// document that is imported once, on first use, before their timed loops; the import benchmark
// starts from the file in each pass.
const std::string& rutaLibro() {
  static const std::string ruta = VELMORA_RAIZ "/brimo/importacion/tests/datos/libro_300_paginas.docx";
  return ruta;
}

const nucleo::Documento& documentoLibro() {
  static const nucleo::Documento doc = [] {
    importacion::ResultadoDocx r;
    // A failed import ends the whole process, since there is no benchmark state here on which to
    // report an error.
    if (!importacion::importarDocx(rutaLibro(), r)) std::abort();
    nucleo::Documento d;
    d.secciones[0].nodos = std::move(r.bloques);
    return d;
  }();
  return doc;
}

void memoriaMaxima(benchmark::State& st) {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  st.counters["rss_max_MiB"] = double(uso.ru_maxrss) / 1024.0;
}

void BM_ExtraerDocumentXml(benchmark::State& st) {
  std::string parte;
  for (auto _ : st) {
    if (!importacion::extraerDeZip(rutaLibro(), "word/document.xml", parte)) st.SkipWithError("extraer");
    benchmark::DoNotOptimize(parte.data());
  }
  // The rate is based on the size of the extracted XML, not on that of the .docx file.
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(parte.size()));
}
BENCHMARK(BM_ExtraerDocumentXml)->Unit(benchmark::kMillisecond);

void BM_ImportarDocx300Paginas(benchmark::State& st) {
  size_t parrafos = 0;
  for (auto _ : st) {
    importacion::ResultadoDocx r;
    if (!importacion::importarDocx(rutaLibro(), r)) st.SkipWithError("importar");
    // Counts the entries of bloques, the same list that documentoLibro() moves into a section as
    // its nodes.
    parrafos = r.bloques.size();
    benchmark::DoNotOptimize(r.bloques.data());
  }
  st.counters["parrafos"] = double(parrafos);
  memoriaMaxima(st);
}
BENCHMARK(BM_ImportarDocx300Paginas)->Unit(benchmark::kMillisecond);

void BM_PaqueteDocx300Paginas(benchmark::State& st) {
  const nucleo::Documento& doc = documentoLibro();
  size_t bytes = 0;
  for (auto _ : st) {
    const std::string p = exportacion::paqueteDocx(doc);
    bytes = p.size();
    benchmark::DoNotOptimize(p.data());
  }
  // Here the rate refers to the finished package, whose size is taken from the last pass.
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bytes));
  memoriaMaxima(st);
}
BENCHMARK(BM_PaqueteDocx300Paginas)->Unit(benchmark::kMillisecond);

void BM_ExportarDocx300Paginas(benchmark::State& st) {
  const nucleo::Documento& doc = documentoLibro();
  const std::string ruta = QDir::tempPath().toStdString() + "/bench_docx_exportar.docx";
  for (auto _ : st)
    if (!exportacion::exportarDocx(doc, ruta)) st.SkipWithError("exportar");
  // Each pass writes to the same path, so one removal is enough.
  QFile::remove(QString::fromStdString(ruta));
}
BENCHMARK(BM_ExportarDocx300Paginas)->Unit(benchmark::kMillisecond);

}  // namespace
