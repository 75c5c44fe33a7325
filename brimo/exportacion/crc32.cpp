/*
 * Computes a CRC-32 byte by byte with a 256-entry table, where each entry holds the result of
 * eight single-bit steps for one byte value.
 */
#include "exportacion/crc32.h"

#include <array>

namespace exportacion {

namespace {

const std::array<uint32_t, 256>& tabla() {
  // Built once, on the first use of the run.
  static const std::array<uint32_t, 256> t = [] {
    std::array<uint32_t, 256> r{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      r[i] = c;
    }
    return r;
  }();
  return t;
}

}  // namespace

uint32_t crc32(const void* datos, size_t n) {
  const auto& t = tabla();
  const auto* p = static_cast<const uint8_t*>(datos);
  uint32_t c = 0xFFFFFFFFu;
  // The low byte selects the entry; the other three shift down to combine with it.
  for (size_t i = 0; i < n; ++i) c = t[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace exportacion
