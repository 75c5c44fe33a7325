#pragma once

#include <cstddef>
#include <cstdint>

namespace exportacion {

// The CRC-32 of ZIP (reflected 0xEDB88320, start 0xFFFFFFFF, final complement); 0 for no bytes.
uint32_t crc32(const void* datos, size_t n);

}  // namespace exportacion
