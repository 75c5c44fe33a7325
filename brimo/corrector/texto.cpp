#include "corrector/texto.h"

#include <QChar>

namespace corrector {

uint32_t decodificar(const std::string& s, size_t& i, bool& valido) {
  const size_t n = s.size();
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
  bool bien = largo != 0 && i + largo <= n;
  for (size_t k = 1; bien && k < largo; ++k) {
    const uint8_t c = uint8_t(s[i + k]);
    if ((c & 0xC0) != 0x80) bien = false;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (bien && (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) bien = false;
  if (!bien) {
    valido = false;
    ++i;
    return b;
  }
  i += largo;
  return cp;
}

uint32_t decodeUtf8(const std::string& s, size_t& i) {
  bool valido = true;
  return decodificar(s, i, valido);
}

std::string aMinuscula(const std::string& s) {
  std::string r = s;
  for (size_t i = 0; i < r.size();) {
    const size_t inicio = i;
    bool valido = true;
    const uint32_t cp = decodificar(r, i, valido);
    if (!valido) continue;
    if (cp >= 'A' && cp <= 'Z') r[inicio] = char(cp + 0x20);
    // U+00C0–U+00DE are C3 80–C3 9E: the lower case is 0x20 further in the second byte.
    else if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) r[inicio + 1] = char(uint8_t(r[inicio + 1]) + 0x20);
  }
  return r;
}

bool esLetraLatina(uint32_t cp) {
  return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7);
}

bool esLetra(uint32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
  if (cp <= 0xFF) return esLetraLatina(cp) || cp == 0xAA || cp == 0xB5 || cp == 0xBA;
  return QChar::isLetter(char32_t(cp));
}

size_t contarCaracteres(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) decodeUtf8(s, i);
  return n;
}

}  // namespace corrector
