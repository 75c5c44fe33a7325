#pragma once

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

}  // namespace prueba
