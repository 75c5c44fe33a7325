#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shared/nucleo/zip.h"

// Garuna's view of a ZIP archive: the whole file in memory, the central directory indexed by name,
// single entries extracted on request.
namespace importacion {

class ArchivoZip {
public:
  using Entrada = zorvani::EntradaZip;

  // Largest entry we extract: as much as a presentation file holds of one picture. The archive's
  // own size statements are never trusted beyond it.
  static constexpr uint64_t kMaximoEntrada = uint64_t(64) << 20;

  ArchivoZip() = default;

  // Loads the archive at `ruta` (UTF-8) and indexes its central directory; true when every counted
  // record was indexed. Files below 22 bytes or of 2 GiB and more are refused.
  bool cargar(const std::string& ruta);
  // The same over bytes in memory (tests, fuzzing).
  bool cargarMemoria(const std::string& bytes);

  bool existe(const std::string& nombre) const;
  // Stored bytes exactly; a deflated stream that ends short is padded with zeros up to the recorded
  // size. On failure the string must not be used.
  bool extraer(const std::string& nombre, std::string& salida) const;
  // The same into a byte vector, which is left as it was on failure.
  bool extraer(const std::string& nombre, std::vector<uint8_t>& salida) const;
  std::vector<std::string> entradas() const;

private:
  bool indexar();

  std::vector<uint8_t> datos;
  // Keys compared byte by byte: names are case-sensitive.
  std::map<std::string, Entrada> indice;
};

}  // namespace importacion
