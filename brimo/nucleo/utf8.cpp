/*
 * Converts between UTF-8 bytes and code points, one character per call and with no state kept; a
 * sequence decoded as valid and appended again gives the same bytes.
 */
#include "nucleo/utf8.h"

namespace nucleo {

uint32_t decodificarUtf8(const std::string& s, size_t& i, bool& valido) {
  const uint8_t b = uint8_t(s[i]);
  valido = true;
  if (b < 0x80) {
    ++i;
    return b;
  }
  size_t largo = 0;
  uint32_t cp = 0;
  uint32_t minimo = 0;
  if ((b & 0xE0) == 0xC0) {
    largo = 2, cp = b & 0x1F, minimo = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    largo = 3, cp = b & 0x0F, minimo = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    largo = 4, cp = b & 0x07, minimo = 0x10000;
  }
  // A length of 0 means that `b` cannot start a sequence. The size check comes before the loop,
  // which reads up to s[i + largo − 1].
  bool bien = largo != 0 && i + largo <= s.size();
  for (size_t k = 1; bien && k < largo; ++k) {
    const uint8_t c = uint8_t(s[i + k]);
    if ((c & 0xC0) != 0x80) bien = false;
    cp = (cp << 6) | (c & 0x3F);
  }
  // C0 80 decodes to 0, below the 0x80 its two bytes require, and is refused as overlong.
  if (bien && (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) bien = false;
  if (!bien) {
    valido = false;
    // Only one byte is passed over, so a valid character right after a broken start is still
    // found.
    ++i;
    return b;
  }
  i += largo;
  return cp;
}

void agregarUtf8(std::string& s, uint32_t cp) {
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | (cp >> 6));
    s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | (cp >> 18));
    s += char(0x80 | ((cp >> 12) & 0x3F));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace nucleo
