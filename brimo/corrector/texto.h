#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The checker's UTF-8 walking: one strict decoder for the analysis, the lists and the marks.
namespace corrector {

// The code point that starts at s[i]; advances i past it. Only a well-formed sequence (no
// overlong form, no surrogate, at most U+10FFFF) is decoded; any other byte is one character of
// its own, read as the Latin-1 character of its value. Call it only while i < s.size().
uint32_t decodeUtf8(const std::string& s, size_t& i);

// As decodeUtf8, telling whether the bytes were a well-formed sequence.
uint32_t decodificar(const std::string& s, size_t& i, bool& valido);

// Lower-cased copy: A–Z and the Latin-1 capitals (not U+00D7). Byte for byte the same length as
// the input, so offsets found in the copy are offsets into the original; bytes that are no
// well-formed UTF-8 are copied unchanged.
std::string aMinuscula(const std::string& s);

// A letter of the tokenizer: A–Z, a–z and U+00C0–U+00FF other than × and ÷.
bool esLetraLatina(uint32_t cp);

// A letter of any script (what joins a connector to its neighbour into one word).
bool esLetra(uint32_t cp);

// Code points in s.
size_t contarCaracteres(const std::string& s);

}  // namespace corrector
