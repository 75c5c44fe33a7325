// Tokenizer, parser and reference rewriting over arbitrary formula text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "motor_formulas/motor.h"
#include "motor_formulas/parser.h"
#include "motor_formulas/tokenizador.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  const std::string texto(reinterpret_cast<const char*>(datos), tam);
  std::vector<motor_formulas::Token> tokens;
  const bool bien = motor_formulas::tokenizar(texto, tokens);
  // The list is complete, ordered and inside the text whatever the result.
  if (tokens.empty() || tokens.back().tipo != motor_formulas::Token::Fin) __builtin_trap();
  uint64_t fin = 0;
  for (const auto& t : tokens) {
    if (t.posicion < fin || t.posicion + t.longitud > tam) __builtin_trap();
    fin = t.posicion + t.longitud;
    if (t.tipo == motor_formulas::Token::Referencia) {
      // A reference written back reads as the same reference.
      std::vector<motor_formulas::Token> otra;
      if (!motor_formulas::tokenizar(motor_formulas::textoReferencia(t.ref), otra) || otra.size() != 2 ||
          otra[0].ref != t.ref)
        __builtin_trap();
    } else if (t.ref != motor_formulas::RefCelda{}) {
      __builtin_trap();  // only references carry one
    }
  }
  // The shape scan finds exactly the reference tokens: formulas sharing a tree depend on it.
  std::string clave;
  std::vector<motor_formulas::ReferenciaHallada> halladas;
  motor_formulas::claveDeForma(texto, int32_t(tam % 65536), int32_t(tam % 702), clave, &halladas);
  size_t k = 0;
  for (const auto& t : tokens) {
    if (t.tipo != motor_formulas::Token::Referencia) continue;
    if (k == halladas.size() || halladas[k].posicion != t.posicion || halladas[k].longitud != t.longitud ||
        halladas[k].ref != t.ref)
      __builtin_trap();
    ++k;
  }
  if (k != halladas.size()) __builtin_trap();
  // Corners are paired without the tokens: a lone DosPuntos between two references, and only it.
  std::vector<motor_formulas::ReferenciaHallada> sinClave;
  motor_formulas::hallarReferencias(texto, sinClave);
  if (sinClave.size() != halladas.size()) __builtin_trap();
  for (size_t j = 0, r = 0; j < tokens.size(); ++j) {
    if (tokens[j].tipo != motor_formulas::Token::Referencia) continue;
    size_t siguiente = j + 1;
    while (siguiente < tokens.size() && tokens[siguiente].tipo != motor_formulas::Token::Referencia) ++siguiente;
    if (siguiente < tokens.size() &&
        motor_formulas::unidasPorDosPuntos(texto, sinClave[r], sinClave[r + 1]) !=
            (siguiente == j + 2 && tokens[j + 1].tipo == motor_formulas::Token::DosPuntos))
      __builtin_trap();
    ++r;
  }
  motor_formulas::PtrNodo raiz = motor_formulas::Parser::parsear(texto);
  if (raiz && !bien) __builtin_trap();
  motor_formulas::Motor::ajustarReferencias(texto, int32_t(tam % 7) - 3, int32_t(tam % 5) - 2);
  motor_formulas::Motor::ajustarPorEstructura(texto, "Hoja1", "Hoja1", tam % 2 == 0, 2,
                                              tam % 3 == 0 ? -2 : 3);
  return 0;
}
