#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The program's own reader of one entry of a ZIP archive held in memory: stored or raw deflate.
namespace importacion {

// Largest entry we extract. A document part far beyond this is hostile or useless to the editor.
inline constexpr uint64_t kMaxEntradaZip = uint64_t(64) << 20;

// Reads the archive at `rutaZip` (UTF-8 bytes for fopen) and puts the bytes of the entry named
// exactly `nombreEntrada` into `salida`. False when the file cannot be read, is not a ZIP, lacks the
// entry, has a record outside the file, an unsupported method or a damaged or incomplete stream;
// `salida` is then unspecified.
bool extraerDeZip(const std::string& rutaZip, const std::string& nombreEntrada, std::string& salida);

// The same over bytes already in memory (tests, fuzzing).
bool extraerDeZipMemoria(const uint8_t* datos, size_t tam, const std::string& nombreEntrada,
                         std::string& salida, uint64_t maximo = kMaxEntradaZip);

}  // namespace importacion
