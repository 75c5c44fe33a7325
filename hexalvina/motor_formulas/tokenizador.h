#pragma once

// Formula text (without its leading "=") cut into a flat list of tokens. Positions and lengths are
// byte counts; no step decodes UTF-8 (bytes 0x80..0xFF count as letters).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/tipos.h"

namespace motor_formulas {

// A cell reference as written in a formula. Empty `hoja` = the formula's own sheet.
struct RefCelda {
  std::string hoja;
  int32_t fila = 0;  // 0..65535
  int32_t col = 0;   // 0..701
  bool filaAbs = false;
  bool colAbs = false;

  bool operator==(const RefCelda& o) const {
    return hoja == o.hoja && fila == o.fila && col == o.col && filaAbs == o.filaAbs &&
           colAbs == o.colAbs;
  }
  bool operator!=(const RefCelda& o) const { return !(*this == o); }
};

struct Token {
  enum Tipo : uint32_t {
    Numero = 0,
    Texto = 1,
    Referencia = 2,
    Nombre = 3,
    Operador = 4,
    AbreParen = 5,
    CierraParen = 6,
    PuntoYComa = 7,
    DosPuntos = 8,
    Error = 9,
    Fin = 10,
    Invalido = 11,
  };

  Tipo tipo = Fin;
  uint64_t posicion = 0;
  uint64_t longitud = 0;
  std::string texto;
  double numero = 0;
  RefCelda ref;
  nucleo::ErrorCelda error = nucleo::ErrorCelda::Ninguno;
};

// Empties `tokens`, then appends every token of `texto` and one final Fin (at the text length).
// False when some piece formed no token (an Invalido was emitted); the list is complete anyway.
bool tokenizar(const std::string& texto, std::vector<Token>& tokens);

// A reference token as claveDeForma finds it: where it starts (its sheet prefix included), how
// many bytes it covers, the cell it names (its sheet as written, or empty).
struct ReferenciaHallada {
  size_t posicion = 0;
  size_t longitud = 0;
  RefCelda ref;
};

// The shape of a formula text (without its "=") typed in cell (fila, col): the text with every
// reference token replaced by a fixed-size code of its "$" markers and, for each part, the value
// when absolute or the offset from (fila, col) when relative. Two texts of one shape tokenize to
// the same list but for those references, which name the same cells seen from their own cells;
// so a tree parsed relative to one cell serves the other. A single pass that builds no tokens,
// walking the text exactly as tokenizar does. `halladas`, when given, receives the references.
void claveDeForma(std::string_view texto, int32_t fila, int32_t col, std::string& clave,
                  std::vector<ReferenciaHallada>* halladas = nullptr);

// A reference token as hallarReferencias finds it without copying anything: its sheet as written
// (without apostrophes; empty when none is) is a view into the searched text.
struct ReferenciaVista {
  size_t posicion = 0;
  size_t longitud = 0;
  std::string_view hoja;
  int32_t fila = 0;
  int32_t col = 0;
  bool filaAbs = false;
  bool colAbs = false;
};

// The reference tokens of `texto` as claveDeForma finds them, without making a key.
void hallarReferencias(std::string_view texto, std::vector<ReferenciaHallada>& halladas);
void hallarReferencias(std::string_view texto, std::vector<ReferenciaVista>& halladas);
// True when tokenizar cuts nothing but one DosPuntos between the references a and b (a before b,
// both found in `texto`): «A1:B2» is then one range.
bool unidasPorDosPuntos(std::string_view texto, const ReferenciaHallada& a, const ReferenciaHallada& b);
bool unidasPorDosPuntos(std::string_view texto, const ReferenciaVista& a, const ReferenciaVista& b);

// The reference as formula text: sheet prefix (bare or between apostrophes), "$" markers, A1.
std::string textoReferencia(const RefCelda& ref);
// Whether textoReferencia writes the sheet name bare (else between apostrophes).
bool hojaDesnuda(std::string_view hoja);
// The cell part of textoReferencia ("$" markers, column letters, row) written at `destino`, at most
// kLargoMaxCelda bytes; returns where it ends.
inline constexpr size_t kLargoMaxCelda = 24;
char* escribirCelda(char* destino, int32_t fila, int32_t col, bool filaAbs, bool colAbs);

// Folds a name for comparison: ASCII to upper case, Spanish accented vowels lose the accent,
// ñ becomes Ñ; every other byte stays.
std::string normalizarIdentificador(const std::string& nombre);

}  // namespace motor_formulas
