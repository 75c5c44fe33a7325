#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvani {
class LectorBinario;
}

namespace nucleo {

class Documento;
struct Seccion;

// The binary document format (".brm", ".brp", ".brt"): signature "BRM\0", then version 8 when
// written; versions 1 to 8 are read.
class Serializador {
public:
  static constexpr uint32_t kVersion = 8;

  // 0, or 3 when the file cannot be written (the old file stays intact).
  static int guardar(const Documento& doc, const std::string& ruta);
  // 0, 1 (cannot open), 2 (signature or version) or 4 (malformed); on failure `doc` is untouched.
  static int cargar(const std::string& ruta, Documento& doc);

  // The same in memory, for tests, the fuzzer and callers that already hold the bytes.
  static std::vector<uint8_t> aBytes(const Documento& doc);
  static int desdeBytes(const uint8_t* datos, size_t tam, std::vector<Seccion>& secciones);

  // The largest file read or written (1 GiB): far beyond any school document, and a bigger one is
  // refused before it is read rather than filling memory.
  static constexpr uint64_t kMaxBytesDocumento = uint64_t(1) << 30;

private:
  // The whole document from `in` (`tam` bytes); bytes after its last section are a damaged file.
  static int leer(zorvani::LectorBinario& in, uint64_t tam, std::vector<Seccion>& secciones);
};

}  // namespace nucleo
