#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nucleo/modelo.h"

// Word import: the text of "word/document.xml" as paragraphs and runs.
namespace importacion {

// A part that would make more blocks or runs than this is refused: the editor could not hold it.
inline constexpr size_t kMaxParrafosDocx = 1000000;
inline constexpr size_t kMaxFragmentosDocx = 2000000;
// A package larger than this (512 MiB) is refused before it is read.
inline constexpr uint64_t kMaxBytesDocx = uint64_t(1) << 29;

struct ResultadoDocx {
  std::vector<nucleo::Nodo> bloques;  // paragraphs only, each with at least one run
  bool tablasOmitidas = false;
  bool imagenesOmitidas = false;  // images or shapes
  bool danado = false;            // the part broke off or went wrong: only what came before was read
};

// Extracts "word/document.xml" from the package at `ruta` (UTF-8) and reads it into `resultado`.
// False when the package or the part cannot be read ("No se pudo leer el documento Word.");
// `resultado` is then left as it was. The file is never written.
bool importarDocx(const std::string& ruta, ResultadoDocx& resultado);

// Reads the bytes of a document part. Malformed or cut XML stops the reading, keeps what came
// before and sets `danado`; false when the part is too large for the editor (see the limits
// above) or broke off before its first paragraph.
bool leerDocumentoXml(const std::string& xml, ResultadoDocx& resultado);

// The closing notice of an import: that the file is damaged and only part of it was read, and
// what was left out ("Este documento contiene elementos que Brimo no importó: ..."); empty when
// the whole document came in.
std::string avisoOmitidos(const ResultadoDocx& resultado);

}  // namespace importacion
