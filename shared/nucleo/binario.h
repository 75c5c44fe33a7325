#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shared/nucleo/escritura_segura.h"

namespace zorvani {

// Reads a whole regular file into memory; false when it cannot be opened or read (`noAbre`: it
// cannot be opened, or is no regular file: a FIFO, a device, a folder). Files past `maximo` bytes
// are refused before anything is read or allocated.
bool leerArchivo(const std::string& ruta, std::vector<uint8_t>& bytes, bool& noAbre,
                 uint64_t maximo = uint64_t(1) << 34);

// Why a file could not be opened for reading, so the user is told the right thing.
enum class MotivoApertura {
  Bien,         // opened: a regular file
  NoExiste,     // nothing at the path (or a link to nothing)
  SinPermiso,   // there, but the user may not read it
  NoEsArchivo,  // a folder, a FIFO, a device
  Otro,         // a link loop, a name too long, an I/O error
};

// Opens `ruta` for reading without ever blocking (a FIFO) and only when the opened file is a
// regular one; the descriptor (close-on-exec) or -1, with the reason in `motivo` when given.
int abrirRegular(const std::string& ruta, MotivoApertura* motivo = nullptr);

// Checked little-endian reader over bytes in memory, or over a regular file read as the format asks
// (through a small buffer), so that a huge file costs only what its records take. Every length is
// checked against what remains; after the first failure every read fails and returns zero values,
// so callers test `bien()` once per record. A format's reader ends with `restante() == 0`: bytes
// after its last record are a damaged file.
class LectorBinario {
public:
  LectorBinario(const uint8_t* datos, size_t tam) : p_(datos), fin_(datos + tam) {}
  explicit LectorBinario(const std::vector<uint8_t>& v) : LectorBinario(v.data(), v.size()) {}
  // Over `tam` bytes of the open file `fd` from its current offset; the descriptor stays the caller's.
  LectorBinario(int fd, uint64_t tam);
  LectorBinario(const LectorBinario&) = delete;
  LectorBinario& operator=(const LectorBinario&) = delete;

  bool bien() const { return bien_; }
  size_t restante() const { return bien_ ? size_t(fin_ - p_) + size_t(enArchivo_) : 0; }
  void fallar() { bien_ = false; }
  // Reading from a file: bytes are copied out, never viewed in place (`posicion` is for memory).
  bool deArchivo() const { return fd_ >= 0; }

  bool bytes(void* destino, size_t n) {
    if (!bien_) return false;
    if (size_t(fin_ - p_) < n) return bytesLentos(destino, n);
    if (n) std::memcpy(destino, p_, n);
    p_ += n;
    return true;
  }
  bool saltar(size_t n) {
    if (!bien_) return false;
    if (size_t(fin_ - p_) < n) return saltarLento(n);
    p_ += n;
    return true;
  }
  uint8_t u8() { return leer<uint8_t>(); }
  uint16_t u16() { return leer<uint16_t>(); }
  uint32_t u32() { return leer<uint32_t>(); }
  int32_t i32() { return static_cast<int32_t>(leer<uint32_t>()); }
  uint64_t u64() { return leer<uint64_t>(); }
  int64_t i64() { return static_cast<int64_t>(leer<uint64_t>()); }
  float f32() {
    const uint32_t b = u32();
    float f;
    std::memcpy(&f, &b, 4);
    return f;
  }
  double f64() {
    const uint64_t b = u64();
    double d;
    std::memcpy(&d, &b, 8);
    return d;
  }
  bool logico() { return u8() != 0; }
  // 32-bit length, then that many bytes; fails when the length passes `maximo` or what remains.
  std::string cadena(uint32_t maximo = 0x4000000) {
    const uint32_t n = u32();
    if (!bien_ || n > maximo || restante() < n) {
      bien_ = false;
      return std::string();
    }
    if (size_t(fin_ - p_) < n) {
      std::string s(n, '\0');
      if (!bytesLentos(s.data(), n)) return std::string();
      return s;
    }
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  // A count announced by the file is believable only if each element takes at least
  // `bytesMinimo` bytes of what remains.
  bool cuentaCabe(uint64_t cuenta, size_t bytesMinimo) {
    if (!bien_) return false;
    if (bytesMinimo == 0) bytesMinimo = 1;
    if (cuenta > restante() / bytesMinimo) return bien_ = false;
    return true;
  }
  const uint8_t* posicion() const { return p_; }

private:
  template <class T>
  T leer() {
    if (!bien_ || (size_t(fin_ - p_) < sizeof(T) && !rellenar(sizeof(T)))) {
      bien_ = false;
      return T{};
    }
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= T(T(p_[i]) << (8 * i));
    p_ += sizeof(T);
    return v;
  }
  // The file's side: what the buffer lacks. False (and failed) when the bytes are not there.
  bool rellenar(size_t n);
  bool bytesLentos(void* destino, size_t n);
  bool saltarLento(size_t n);

  const uint8_t* p_;
  const uint8_t* fin_;
  bool bien_ = true;
  int fd_ = -1;
  uint64_t enArchivo_ = 0;  // bytes of the file not yet in the buffer
  std::vector<uint8_t> buffer_;
};

// Opens the regular file `ruta` for a LectorBinario: its descriptor and size, or -1 (`noAbre` as in
// leerArchivo: it cannot be opened or is no regular file; a file past `maximo` is refused unread).
int abrirParaLeer(const std::string& ruta, uint64_t& tam, bool& noAbre, uint64_t maximo);

// Little-endian writer into a byte buffer; `volcar` hands it to a safe save.
class EscritorBinario {
public:
  std::vector<uint8_t>& datos() { return datos_; }
  const std::vector<uint8_t>& datos() const { return datos_; }
  void reservar(size_t n) { datos_.reserve(n); }

  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    datos_.insert(datos_.end(), b, b + n);
  }
  void u8(uint8_t v) { datos_.push_back(v); }
  void u16(uint16_t v) { escribir(v); }
  void u32(uint32_t v) { escribir(v); }
  void i32(int32_t v) { escribir(static_cast<uint32_t>(v)); }
  void u64(uint64_t v) { escribir(v); }
  void i64(int64_t v) { escribir(static_cast<uint64_t>(v)); }
  void f32(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    u32(b);
  }
  void f64(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    u64(b);
  }
  void logico(bool b) { u8(b ? 1 : 0); }
  void cadena(const std::string& s) {
    u32(static_cast<uint32_t>(s.size()));
    bytes(s.data(), s.size());
  }

private:
  template <class T>
  void escribir(T v) {
    uint8_t b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = uint8_t(v >> (8 * i));
    datos_.insert(datos_.end(), b, b + sizeof(T));
  }
  std::vector<uint8_t> datos_;
};

// Writes `bytes` to `ruta` through EscrituraSegura: 0 saved, 1 the temporary file cannot be
// created, 3 a write, flush, close or rename failed (the old file is intact in both cases).
int guardarBytes(const std::string& ruta, const std::vector<uint8_t>& bytes);

}  // namespace zorvani
