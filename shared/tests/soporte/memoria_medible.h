#pragma once

#include <cstddef>
#include <cstdio>

namespace prueba {

// False under AddressSanitizer, which reserves terabytes of address space for its shadow, ends the
// process where operator new would throw std::bad_alloc and keeps freed blocks resident in its
// quarantine: there, an address-space limit cannot be set and the peak resident size counts every
// byte ever allocated, not the bytes held. Cases that run out of memory on purpose or measure a
// peak only mean something when this holds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoriaMedible = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemoriaMedible = false;
#else
inline constexpr bool kMemoriaMedible = true;
#endif
#else
inline constexpr bool kMemoriaMedible = true;
#endif

// The peak resident size of this process starts again from what it holds now (a forked child
// otherwise counts its parent's peak).
inline void reiniciarPicoResidente() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// The peak resident size of this process in bytes (VmHWM), or 0 when it cannot be read.
inline size_t picoResidente() {
  size_t kib = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char linea[256];
    while (std::fgets(linea, sizeof linea, f))
      if (std::sscanf(linea, "VmHWM: %zu kB", &kib) == 1) break;
    std::fclose(f);
  }
  return kib * 1024;
}

}  // namespace prueba
