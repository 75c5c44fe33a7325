#pragma once

#include <QByteArray>
#include <cstdint>

// A silent 8-bit mono WAV of `segundos` at 8 kHz, written by the tests that need real audio.
inline QByteArray wavSilencioso(double segundos) {
  const uint32_t muestras = uint32_t(segundos * 8000 + 0.5);
  QByteArray b;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.append(char(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.append(char(v)); b.append(char(v >> 8)); };
  b.append("RIFF");
  u32(36 + muestras);
  b.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(8000);
  u16(1);
  u16(8);
  b.append("data");
  u32(muestras);
  b.append(QByteArray(int(muestras), char(0x80)));
  return b;
}
