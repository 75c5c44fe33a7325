/*
 * Steps through UTF-8 with the decoder shared with the rest of the program, and builds the
 * lower-casing, the letter tests and the character count on it.
 */
#include "corrector/texto.h"

#include <QChar>

#include "nucleo/utf8.h"

namespace corrector {

uint32_t decodificar(const std::string& s, size_t& i, bool& valido) { return nucleo::decodificarUtf8(s, i, valido); }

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
    // A lone C9 is read as U+00C9 and would pass the capital test below, changing the byte after
    // it. Past this line a Latin-1 capital has two bytes: É, C3 89, becomes C3 A9.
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
  // Adds ª, µ and º, which the tokenizer's letters leave out.
  if (cp <= 0xFF) return esLetraLatina(cp) || cp == 0xAA || cp == 0xB5 || cp == 0xBA;
  return QChar::isLetter(char32_t(cp));
}

size_t contarCaracteres(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) decodeUtf8(s, i);
  return n;
}

}  // namespace corrector
