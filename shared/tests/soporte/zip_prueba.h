/*
 * Local headers and bodies pile up in one string while the central directory grows in another, and
 * the closing end record says where that directory starts. An entry is compressed, optionally cut,
 * then described by one block of fields that goes into both of its headers. Sizes and offsets are
 * 32-bit, without ZIP64.
 */
#pragma once

// Builds ZIP archives in memory for the tests, with every field under the test's control.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace prueba {

struct EntradaZip {
  std::string nombre;
  std::string datos;
  uint16_t metodo = 8;           // 0 stored, 8 deflate, anything else as written
  int64_t declarado = -1;        // uncompressed size to announce; -1: the real one
  int64_t recorteComprimido = 0;  // bytes cut from the end of the compressed data
};

// The negative window bits leave out zlib's own header and trailer, since ZIP stores bare deflate
// data. One call with Z_FINISH is enough because deflateBound sizes the buffer for the worst case.
inline std::string deflateCrudo(const std::string& d) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(d.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(d.data()));
  z.avail_in = uInt(d.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline void p16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
// Low half first, so 0x04034B50 comes out as the bytes 50 4B 03 04.
inline void p32(std::string& s, uint32_t v) {
  p16(s, v & 0xFFFF);
  p16(s, v >> 16);
}

inline std::string armarZip(const std::vector<EntradaZip>& entradas, const std::string& comentario = "") {
  std::string s, central;
  for (const EntradaZip& e : entradas) {
    std::string cuerpo = e.metodo == 8 ? deflateCrudo(e.datos) : e.datos;
    // Cut before the sizes are written, so the headers match the shortened body: 10 bytes with a
    // cut of 4 are announced as 6. A cut longer than the body would wrap the subtraction.
    if (e.recorteComprimido > 0) cuerpo.resize(cuerpo.size() - size_t(e.recorteComprimido));
    const uint32_t declarado = e.declarado >= 0 ? uint32_t(e.declarado) : uint32_t(e.datos.size());
    // Taken over the uncompressed data, so neither a cut nor a false declared size alters it.
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.datos.data()), uInt(e.datos.size())));
    const uint32_t local = uint32_t(s.size());
    // From the method on, local and central headers agree.
    std::string comun;
    p16(comun, 0);
    p16(comun, e.metodo);
    p16(comun, 0);
    p16(comun, 0x21);
    p32(comun, crc);
    p32(comun, uint32_t(cuerpo.size()));
    p32(comun, declarado);
    p16(comun, uint32_t(e.nombre.size()));
    p16(comun, 0);
    p32(s, 0x04034B50);
    p16(s, 20);
    s += comun;
    s += e.nombre + cuerpo;
    p32(central, 0x02014B50);
    p16(central, 20);
    p16(central, 20);
    central += comun;
    p16(central, 0);
    p16(central, 0);
    p16(central, 0);
    p32(central, 0);
    p32(central, local);
    central += e.nombre;
  }
  // Read before the directory is appended, while the length of `s` is still its offset.
  const uint32_t inicio = uint32_t(s.size());
  s += central;
  p32(s, 0x06054B50);
  p16(s, 0);
  p16(s, 0);
  p16(s, uint32_t(entradas.size()));
  p16(s, uint32_t(entradas.size()));
  p32(s, uint32_t(central.size()));
  p32(s, inicio);
  p16(s, uint32_t(comentario.size()));
  s += comentario;
  return s;
}

}  // namespace prueba
