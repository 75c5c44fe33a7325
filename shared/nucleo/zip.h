#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The one reader of ZIP records both editors use for their Office packages: the end of central
// directory record, the central directory headers and the local headers, little-endian fields
// assembled byte by byte. Each program keeps its own interface over it (Brimo one entry by name,
// Garuna an index of the whole directory).
namespace zorvani {

// Where one entry lies and how it is packed, from its central directory record.
struct EntradaZip {
  uint16_t metodo = 0;         // 0 stored, 8 deflate
  uint32_t tamComprimido = 0;
  uint32_t tamOriginal = 0;
  uint32_t offsetLocal = 0;
};

struct RegistroZip {
  std::string nombre;          // bytes as stored, cut at the end of the data when the file ends inside it
  bool nombreCompleto = true;  // false when it was cut
  EntradaZip entrada;
};

enum class RecorridoZip {
  Completo,  // every counted record was visited
  Detenido,  // the visitor asked to stop
  Invalido,  // no end record, or a record outside the data or with a wrong signature
};

// Visits the central directory records of the archive in `datos`, in order, until `visitar`
// returns false. The end record is searched backwards from the end; the first match wins.
RecorridoZip recorrerZip(const uint8_t* datos, size_t tam, const std::function<bool(const RegistroZip&)>& visitar);

// What to do with a deflated entry whose stream ends before its recorded size.
enum class AjusteZip {
  Exacto,      // fail: the entry must inflate to exactly its recorded size
  Rellenar,    // succeed, the rest up to the recorded size being zero bytes
};

// Extracts one entry into `salida`. Fails when the local header or the data lie outside the archive,
// the method is neither stored nor deflate, the stream is damaged, truncated or longer than recorded,
// or the entry is larger than `maximo` or than deflate can produce from its compressed size (a size
// stated by the archive is never allocated before the bytes are really produced). An empty deflated
// entry gives an empty output. On failure `salida` is unspecified.
bool extraerEntradaZip(const uint8_t* datos, size_t tam, const EntradaZip& entrada, uint64_t maximo,
                       AjusteZip ajuste, std::string& salida);

}  // namespace zorvani
