#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "corrector/corrector.h"

// The analysis of one text, shared by `Corrector::analizar`, the tests and the fuzz target.
namespace corrector {

struct Token {
  uint64_t inicio = 0;
  uint64_t fin = 0;
  std::string texto;
  bool tieneDigito = false;
};

using Pregunta = std::function<bool(const std::string&)>;
using Sugeridor = std::function<std::vector<std::string>(const std::string&)>;

// The linking words, in the order their marks come out.
const std::vector<std::string>& conectores();
bool esStopword(const std::string& minuscula);

std::vector<Token> tokenizar(const std::string& texto);

// The message of a spelling mark with these suggestions.
std::string mensajeOrtografia(const std::vector<std::string>& sugerencias);

// Appends the marks of one text. Ignored words are skipped by every check, not only spelling.
void analizarTexto(const Pregunta& correcta, const Pregunta& personal, const Pregunta& ignorada,
                   const Sugeridor& sugerir, const std::string& texto, int32_t seccion, int32_t bloque,
                   int32_t fila, int32_t columna, bool estilo, std::vector<Marca>& marcas);

}  // namespace corrector
