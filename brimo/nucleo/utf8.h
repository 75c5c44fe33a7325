#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nucleo {

// The code point that starts at s[i]; advances i past it. Only a well-formed sequence (no
// overlong form, no surrogate, at most U+10FFFF, every continuation byte checked) is decoded; any
// other byte is one character of its own, returned as its value, with `valido` false.
// Call it only while i < s.size().
uint32_t decodificarUtf8(const std::string& s, size_t& i, bool& valido);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void agregarUtf8(std::string& s, uint32_t cp);

}  // namespace nucleo
