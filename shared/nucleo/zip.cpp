/*
 * Reads ZIP archives held in memory, treating every offset and length in them as a claim to be
 * checked against tam. recorrerZip finds the end record, follows it to the central directory and
 * hands each record to the visitor; the EntradaZip inside a record is what extraerEntradaZip later
 * needs to find the local header and unpack the data. Deflated data goes through inflarCrudo,
 * which bounds the output while it is being produced.
 */
#include "shared/nucleo/zip.h"

#include <zlib.h>

#include <algorithm>

namespace zorvani {

namespace {

constexpr uint32_t kFirmaFin = 0x06054B50u;
constexpr uint32_t kFirmaCentral = 0x02014B50u;
constexpr uint32_t kFirmaLocal = 0x04034B50u;
constexpr size_t kTamFin = 22;
constexpr size_t kTamCentral = 46;
constexpr size_t kTamLocal = 30;
// Deflate cannot expand by more than about 1032:1; a recorded size beyond that is a lie.
constexpr uint64_t kRazonMaximaDeflate = 1032;

uint16_t leer16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t leer32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Inflates in chunks so that memory follows the bytes really produced, not the recorded size.
// Accepts only a complete stream of at most `declarado` bytes.
bool inflarCrudo(const uint8_t* datos, size_t tam, uint64_t declarado, std::string& salida) {
  salida.clear();
  // The reservation is only a first guess tied to the input: 100 compressed bytes recorded as
  // 1000000 reserve 100 * 8 + 4096 = 4896, and the string grows from there if needed.
  salida.reserve(size_t(std::min<uint64_t>(declarado, uint64_t(tam) * 8 + 4096)));
  z_stream z{};
  // Negative window bits select raw deflate, since ZIP data carries no zlib header or checksum
  // trailer.
  if (inflateInit2(&z, -15) != Z_OK) return false;
  unsigned char trozo[64 * 1024];
  const uint8_t* entrada = datos;
  size_t quedan = tam;
  int rc = Z_OK;
  bool bien = true;
  bool salidaLlena = false;  // zlib may still hold output although all input is taken
  while (rc != Z_STREAM_END) {
    if (z.avail_in == 0 && quedan > 0) {
      // avail_in is a 32-bit count, so longer input is fed in pieces of at most 1 GiB.
      const size_t n = std::min<size_t>(quedan, 1u << 30);
      z.next_in = const_cast<Bytef*>(entrada);
      z.avail_in = uInt(n);
      entrada += n;
      quedan -= n;
    } else if (z.avail_in == 0 && !salidaLlena) {
      break;  // the data ran out before the stream's end
    }
    z.next_out = trozo;
    z.avail_out = sizeof trozo;
    // A call with no input left and nothing pending returns Z_BUF_ERROR, which ends the loop as a
    // failure instead of spinning.
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      bien = false;
      break;
    }
    const size_t producidos = sizeof trozo - z.avail_out;
    salidaLlena = z.avail_out == 0;
    if (uint64_t(salida.size()) + producidos > declarado) {
      bien = false;
      break;
    }
    salida.append(reinterpret_cast<const char*>(trozo), producidos);
  }
  inflateEnd(&z);
  return bien && rc == Z_STREAM_END;
}

}  // namespace

RecorridoZip recorrerZip(const uint8_t* datos, size_t tam, const std::function<bool(const RegistroZip&)>& visitar) {
  if (!datos || tam < kTamFin) return RecorridoZip::Invalido;
  size_t fin = 0;
  bool hallado = false;
  // Testing before decrementing lets the unsigned index reach 0: with tam = 22 the only position
  // tried is 0.
  for (size_t i = tam - kTamFin + 1; i-- > 0;) {
    if (leer32(datos + i) == kFirmaFin) {
      fin = i;
      hallado = true;
      break;
    }
  }
  if (!hallado) return RecorridoZip::Invalido;
  const uint16_t cuenta = leer16(datos + fin + 10);
  uint64_t pos = leer32(datos + fin + 16);
  RegistroZip r;
  for (uint32_t k = 0; k < cuenta; ++k) {
    if (pos > tam || tam - pos < kTamCentral) return RecorridoZip::Invalido;
    const uint8_t* c = datos + pos;
    if (leer32(c) != kFirmaCentral) return RecorridoZip::Invalido;
    r.entrada.metodo = leer16(c + 10);
    r.entrada.tamComprimido = leer32(c + 20);
    r.entrada.tamOriginal = leer32(c + 24);
    const uint16_t largoNombre = leer16(c + 28);
    const uint16_t largoExtra = leer16(c + 30);
    const uint16_t largoComentario = leer16(c + 32);
    r.entrada.offsetLocal = leer32(c + 42);
    const uint64_t inicioNombre = pos + kTamCentral;
    // The check at the top of the loop guarantees inicioNombre <= tam, so this subtraction cannot
    // wrap.
    const size_t largoVisible = size_t(std::min<uint64_t>(largoNombre, tam - inicioNombre));
    r.nombre.assign(reinterpret_cast<const char*>(datos + inicioNombre), largoVisible);
    r.nombreCompleto = largoVisible == largoNombre;
    // The new position may lie past the end; it is checked only if another record is due, so a
    // last record with a cut name is still visited.
    pos = inicioNombre + largoNombre + largoExtra + largoComentario;
    if (!visitar(r)) return RecorridoZip::Detenido;
  }
  return RecorridoZip::Completo;
}

bool extraerEntradaZip(const uint8_t* datos, size_t tam, const EntradaZip& e, uint64_t maximo,
                       AjusteZip ajuste, std::string& salida) {
  const uint64_t local = e.offsetLocal;
  if (!datos || local > tam || tam - local < kTamLocal) return false;
  const uint8_t* l = datos + local;
  if (leer32(l) != kFirmaLocal) return false;
  // The name and extra lengths come from the local header because they may differ from those in
  // the central directory.
  const uint64_t inicio = local + kTamLocal + leer16(l + 26) + leer16(l + 28);
  if (inicio > tam || tam - inicio < e.tamComprimido) return false;
  const uint8_t* d = datos + inicio;

  if (e.metodo == 0) {
    if (e.tamComprimido > maximo) return false;
    salida.assign(reinterpret_cast<const char*>(d), e.tamComprimido);
    return true;
  }
  if (e.metodo != 8) return false;
  if (e.tamOriginal > maximo) return false;
  // Ten compressed bytes may claim at most 10 * 1032 + 1024 = 11344 bytes. The product is taken in
  // 64 bits so it cannot overflow.
  if (uint64_t(e.tamOriginal) > uint64_t(e.tamComprimido) * kRazonMaximaDeflate + 1024) return false;
  if (!inflarCrudo(d, e.tamComprimido, e.tamOriginal, salida)) return false;
  if (salida.size() == e.tamOriginal) return true;
  // Only a shorter output gets here, as inflarCrudo has already refused a longer one.
  if (ajuste == AjusteZip::Exacto) return false;
  salida.resize(e.tamOriginal, '\0');
  return true;
}

}  // namespace zorvani
