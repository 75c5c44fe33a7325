// Any bytes as a paragraph's text: every mark lies inside the text, on the bytes it names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "corrector/analisis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  const std::string texto(reinterpret_cast<const char*>(datos), tam);
  std::vector<corrector::Marca> marcas;
  auto nunca = [](const std::string&) { return false; };
  // Words whose byte length is a multiple of 3 count as misspelled and get themselves as
  // suggestion, so one input can give both misspellings and accepted words that the style checks
  // see.
  corrector::analizarTexto([](const std::string& w) { return w.size() % 3 != 0; }, nunca, nunca,
                           [](const std::string& w) { return std::vector<std::string>{w}; }, texto, 0, 0, -1, -1,
                           true, marcas);
  for (const corrector::Marca& m : marcas) {
    if (m.inicio < 0 || m.fin <= m.inicio || size_t(m.fin) > texto.size()) __builtin_trap();
    // Connector marks (type 2) are held to the length alone, the other types to the exact bytes.
    if (m.tipo != 2 && texto.compare(size_t(m.inicio), size_t(m.fin - m.inicio), m.palabra) != 0) __builtin_trap();
    if (m.tipo == 2 && m.palabra.size() != size_t(m.fin - m.inicio)) __builtin_trap();
  }
  return 0;
}
