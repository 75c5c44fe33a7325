/*
 * Builds a WAV file in memory, a 44-byte header followed by interleaved samples, so that tests can
 * choose rate, channels and level freely.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// A 16-bit PCM WAV file of `cuadros` sample frames; every channel carries `valor` (-1..1), or a
// sine of `hz` when hz > 0.
inline std::vector<uint8_t> wav(int muestreo, int canales, uint32_t cuadros, double valor, double hz = 0) {
  std::vector<uint8_t> b;
  // WAV fields are little-endian; shifting writes the low byte first on any host.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  const uint32_t datos = cuadros * uint32_t(canales) * 2;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36 header bytes, plus the samples.
  u32(36 + datos);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(1);
  u16(uint16_t(canales));
  u32(uint32_t(muestreo));
  u32(uint32_t(muestreo * canales * 2));
  u16(uint16_t(canales * 2));
  u16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  u32(datos);
  for (uint32_t i = 0; i < cuadros; ++i) {
    const double v = hz > 0 ? valor * std::sin(2 * 3.14159265358979323846 * hz * i / muestreo) : valor;
    // `valor` must stay within -1..1 to fit 16 bits. 0.5 gives 16383.5, rounded to 16384, which is
    // exactly 0.5 when divided by 32768.
    for (int c = 0; c < canales; ++c) u16(uint16_t(int16_t(std::lround(v * 32767))));
  }
  return b;
}
