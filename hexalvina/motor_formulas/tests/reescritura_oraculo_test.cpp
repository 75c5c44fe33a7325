// The rewriting of references against a plain oracle kept here: the tokens cut by tokenizar,
// each rewritten reference built as a string of its own. The rewrite finds references with the
// shape scan and writes them in place; both must give the same bytes and the same verdict on
// whether the formula still names the same cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "motor_formulas/motor.h"
#include "motor_formulas/tokenizador.h"
#include "nucleo/tipos.h"

using motor_formulas::Motor;
using motor_formulas::RefCelda;
using motor_formulas::Token;

namespace {

// Rows and columns are counted from 0, so these are the last valid indexes and the text shows the
// row plus one.
constexpr int64_t kUltimaFila = nucleo::kMaxFilas - 1;
constexpr int64_t kUltimaCol = nucleo::kMaxColumnas - 1;

// Spells a reference the canonical way, so "a5" comes back as "A5" and "A01" as "A1". A sheet name
// stays bare only if it does not start with a digit and holds just letters, digits, "_" and high
// bytes; "Hoja.1" therefore gets apostrophes.
std::string textoRefOraculo(const RefCelda& r) {
  std::string t;
  if (!r.hoja.empty()) {
    bool desnuda = !(r.hoja[0] >= '0' && r.hoja[0] <= '9');
    for (unsigned char c : r.hoja) {
      const bool letra = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'), digito = c >= '0' && c <= '9';
      desnuda = desnuda && (letra || digito || c == '_' || c >= 0x80);
    }
    t += desnuda ? r.hoja : "'" + r.hoja + "'";
    t += '!';
  }
  if (r.colAbs) t += '$';
  t += nucleo::nombreColumna(r.col);
  if (r.filaAbs) t += '$';
  return t + std::to_string(int64_t(r.fila) + 1);
}

const std::string kRef = "#¡REF!";

// One unit of rewriting: a lone reference, or a range when `segunda` is set. `previa` is the
// corner just before a lone reference that follows a range, so the two are never set together. The
// pointers go into the token vector of reescribirOraculo and live only as long as that call.
struct PiezaOraculo {
  const Token* primera = nullptr;
  const Token* segunda = nullptr;
  const Token* previa = nullptr;
};
struct ReemplazoOraculo {
  std::string todo, primera, segunda;
};

// Cuts the text into tokens, groups the references into pieces, asks `f` for the new text of each
// piece and copies everything in between byte for byte.
template <class F>
std::string reescribirOraculo(const std::string& texto, const F& f) {
  std::vector<Token> tokens;
  motor_formulas::tokenizar(texto, tokens);
  std::vector<PiezaOraculo> piezas;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].tipo != Token::Referencia) continue;
    PiezaOraculo p;
    p.primera = &tokens[i];
    // Corners pair off from the left. In "A1:B2:C3" the first two make a range and C3 is left
    // alone with B2 as `previa`; in "A1:B2:C3:D4" C3 opens a second range, so its `previa` is
    // dropped.
    if (i >= 2 && tokens[i - 1].tipo == Token::DosPuntos && tokens[i - 2].tipo == Token::Referencia)
      p.previa = &tokens[i - 2];
    if (i + 2 < tokens.size() && tokens[i + 1].tipo == Token::DosPuntos && tokens[i + 2].tipo == Token::Referencia) {
      p.segunda = &tokens[i + 2];
      p.previa = nullptr;
      i += 2;
    }
    piezas.push_back(p);
  }
  std::string r;
  size_t copiado = 0;
  // Copies the untouched bytes up to the token and then its replacement. `copiado` only moves
  // forward, so tokens must be handed over in text order.
  auto poner = [&](const Token* t, size_t fin, const std::string& por) {
    r += texto.substr(copiado, t->posicion - copiado);
    r += por.empty() ? texto.substr(t->posicion, fin - t->posicion) : por;
    copiado = fin;
  };
  for (const PiezaOraculo& p : piezas) {
    const ReemplazoOraculo nuevo = f(p);
    if (!nuevo.todo.empty()) {
      const Token* ultimo = p.segunda ? p.segunda : p.primera;
      poner(p.primera, ultimo->posicion + ultimo->longitud, nuevo.todo);
      continue;
    }
    poner(p.primera, p.primera->posicion + p.primera->longitud, nuevo.primera);
    if (p.segunda) poner(p.segunda, p.segunda->posicion + p.segunda->longitud, nuevo.segunda);
  }
  return r + texto.substr(copiado);
}

// New index of one row or column, or -1 when it was deleted. With pos 4 and delta -2, index 3
// stays, 4 and 5 give -1, and 6 becomes 4. The test for indexes past the deleted block has to come
// first, since those are also at or after `pos`.
int64_t moverOraculo(int64_t c, int32_t pos, int32_t delta) {
  if (delta > 0) return c >= pos ? c + delta : c;
  if (delta < 0) {
    if (c >= int64_t(pos) - delta) return c + delta;
    if (c >= pos) return -1;
  }
  return c;
}

// Expected result of inserting (delta > 0) or deleting (delta < 0) lines at `pos` in hojaEditada.
// `mismasCeldas` starts true and is cleared once some piece stops naming exactly the cells it
// named before.
std::string estructuraOraculo(const std::string& texto, const std::string& hojaEditada,
                              const std::string& hojaFormula, bool esFila, int32_t pos, int32_t delta,
                              bool& mismasCeldas) {
  const int64_t ultimo = esFila ? kUltimaFila : kUltimaCol;
  mismasCeldas = true;
  // A corner without a sheet takes that of the corner before it, looking one step back and no
  // further. In "Hoja2!A1:B2:C3" B2 is on Hoja2, but C3 sees the bare B2 and falls to the
  // formula's own sheet.
  auto hojaDe = [&](const RefCelda& r, const RefCelda* antes) -> std::string {
    if (!r.hoja.empty()) return r.hoja;
    if (antes) return antes->hoja.empty() ? hojaFormula : antes->hoja;
    return hojaFormula;
  };
  auto coordenada = [&](RefCelda& r) -> int32_t& { return esFila ? r.fila : r.col; };
  auto sola = [&](const RefCelda& original, const RefCelda* antes) -> std::string {
    // The names are compared byte for byte, so "hoja1!A1" is not on "Hoja1" and keeps its text.
    if (hojaDe(original, antes) != hojaEditada) return {};
    RefCelda r = original;
    const int64_t c = moverOraculo(coordenada(r), pos, delta);
    if (c < 0 || c > ultimo) {
      mismasCeldas = false;
      return kRef;
    }
    coordenada(r) = int32_t(c);
    return textoRefOraculo(r);
  };
  return reescribirOraculo(texto, [&](const PiezaOraculo& p) {
    ReemplazoOraculo nuevo;
    const RefCelda& a = p.primera->ref;
    if (!p.segunda) {
      // A corner hanging from an earlier range clears the verdict even when its own text does not
      // change.
      if (p.previa) mismasCeldas = false;
      nuevo.primera = sola(a, p.previa ? &p.previa->ref : nullptr);
      return nuevo;
    }
    const RefCelda& b = p.segunda->ref;
    const std::string hojaA = hojaDe(a, nullptr), hojaB = hojaDe(b, &a);
    // With corners on two sheets there is no single span to grow or shrink, so each moves as a
    // lone reference. If either is lost the whole range collapses to one "#¡REF!", instead of
    // leaving "#¡REF!:" with a corner behind it.
    if (hojaA != hojaB) {
      if (hojaA == hojaEditada || hojaB == hojaEditada) mismasCeldas = false;
      nuevo.primera = sola(a, nullptr);
      nuevo.segunda = sola(b, &a);
      if (nuevo.primera == kRef || nuevo.segunda == kRef) nuevo.todo = kRef;
      return nuevo;
    }
    if (hojaA != hojaEditada) return nuevo;
    RefCelda ra = a, rb = b;
    const int64_t ca = coordenada(ra), cb = coordenada(rb);
    // Remembers which corner held the lower index so that a reversed range stays reversed:
    // "A10:A5" with rows 5 and 6 deleted gives "A8:A5".
    const bool aArriba = ca <= cb;
    int64_t lo = std::min(ca, cb), hi = std::max(ca, cb);
    if (delta > 0) {
      // Lines inserted strictly inside the range become part of it, so it names more cells than
      // before. An insert at its first line only shifts it.
      if (lo < pos && hi >= pos) mismasCeldas = false;
      lo = moverOraculo(lo, pos, delta);
      hi = moverOraculo(hi, pos, delta);
      if (lo > ultimo) {
        mismasCeldas = false;
        nuevo.todo = kRef;
        return nuevo;
      }
      // The end is cropped at the edge of the sheet: "A65530:A65536" with three rows inserted at
      // the top becomes "A65533:A65536" and loses its last three rows.
      if (hi > ultimo) mismasCeldas = false;
      hi = std::min(hi, ultimo);
    } else if (delta < 0) {
      const int64_t finBloque = int64_t(pos) - delta;
      if (lo < finBloque && hi >= pos) mismasCeldas = false;
      // A start inside the deleted block moves to the first line after it, which now sits at
      // `pos`; an end inside it moves back to pos - 1. For pos 4 and delta -2, "A1:A5" gives
      // "A1:A4", while "A5:A6" gives 4 and 3, which cross, so nothing is left.
      const int64_t nuevoLo = lo < pos ? lo : (lo < finBloque ? pos : lo + delta);
      const int64_t nuevoHi = hi < pos ? hi : (hi < finBloque ? int64_t(pos) - 1 : hi + delta);
      if (nuevoLo > nuevoHi) {
        nuevo.todo = kRef;
        return nuevo;
      }
      lo = nuevoLo;
      hi = nuevoHi;
    }
    coordenada(ra) = int32_t(aArriba ? lo : hi);
    coordenada(rb) = int32_t(aArriba ? hi : lo);
    nuevo.primera = textoRefOraculo(ra);
    nuevo.segunda = textoRefOraculo(rb);
    return nuevo;
  });
}

// Expected text after pasting a formula dFila rows and dCol columns away. Parts marked "$" stay
// put, and sums are made in 64 bits so that they can leave the grid without overflowing.
std::string pegarOraculo(const std::string& texto, int32_t dFila, int32_t dCol) {
  auto mover = [&](RefCelda& r, int64_t& fila, int64_t& col) {
    fila = r.filaAbs ? r.fila : int64_t(r.fila) + dFila;
    col = r.colAbs ? r.col : int64_t(r.col) + dCol;
  };
  // Crops one axis of a range to the sheet and returns false when both ends fall off the same
  // side. "A5:A10" moved by -7 has rows -3 and 2, cropped to 0 and 2, hence "A1:A3".
  auto recortar = [](int64_t& a, int64_t& b, int64_t ultimo) {
    if ((a < 0 && b < 0) || (a > ultimo && b > ultimo)) return false;
    a = std::clamp<int64_t>(a, 0, ultimo);
    b = std::clamp<int64_t>(b, 0, ultimo);
    return true;
  };
  return reescribirOraculo(texto, [&](const PiezaOraculo& p) {
    ReemplazoOraculo nuevo;
    RefCelda a = p.primera->ref;
    int64_t fa, ca;
    mover(a, fa, ca);
    if (!p.segunda) {
      // A lone reference has no part to keep, so leaving the grid on either axis loses it.
      if (!nucleo::dentroDeLaGrilla(fa, ca)) {
        nuevo.todo = kRef;
      } else {
        a.fila = int32_t(fa);
        a.col = int32_t(ca);
        nuevo.primera = textoRefOraculo(a);
      }
      return nuevo;
    }
    RefCelda b = p.segunda->ref;
    int64_t fb, cb;
    mover(b, fb, cb);
    if (!recortar(fa, fb, kUltimaFila) || !recortar(ca, cb, kUltimaCol)) {
      nuevo.todo = kRef;
      return nuevo;
    }
    a.fila = int32_t(fa), a.col = int32_t(ca), b.fila = int32_t(fb), b.col = int32_t(cb);
    nuevo.primera = textoRefOraculo(a);
    nuevo.segunda = textoRefOraculo(b);
    return nuevo;
  });
}

struct Edicion {
  const char* hojaFormula;
  bool esFila;
  int32_t pos, delta;
};

// The output starts as "=" to check that the engine appends to what the string already holds. A
// failed ASSERT leaves only this function, so the loops of the callers go on to the next case.
void compararConOraculo(const std::string& texto, const Edicion& e) {
  bool mismasOraculo = true, mismas = true;
  const std::string esperado = estructuraOraculo(texto, "Hoja1", e.hojaFormula, e.esFila, e.pos, e.delta, mismasOraculo);
  std::string salida = "=";
  Motor::ajustarPorEstructuraEn(texto, "Hoja1", e.hojaFormula, e.esFila, e.pos, e.delta, salida, &mismas);
  const std::string donde = texto + " | " + e.hojaFormula + (e.esFila ? " filas " : " columnas ") +
                            std::to_string(e.pos) + " " + std::to_string(e.delta);
  ASSERT_EQ(salida, "=" + esperado) << donde;
  ASSERT_EQ(mismas, mismasOraculo) << donde;
}

}  // namespace

TEST(ReescrituraOraculo, FormulasDificilesComoElOraculo) {
  const char* textos[] = {
      "A1", "a5+$B$7+C$9+$D10", "A01+A0005", "SUMA(A1:A10)", "SUMA(A10:A1)", "SUMA(A1 : B3)",
      "SUMA(A1\t:\tB3)", "SUMA(A1: :B3)", "SUMA(A1:B2:C3)", "SUMA(A1:B2:C3:D4)", "A1:A1",
      "Hoja1!A5+A5", "Hoja2!A5+A5", "'Hoja1'!A5", "'Hoja 1'!A5", "'Hoja2'!A5:B9", "Hoja1!A1:Hoja2!B5",
      "Hoja2!A1:Hoja1!B5", "Hoja2!A1:B5", "A1:Hoja2!B5", "Hoja1!A1:B5", "A1:Hoja1!B5",
      "SUMA(Hoja2!A1:Hoja2!B2:C3)+C3", "SUMA(Hoja2!A1:B2:C3)", "Hoja.1!A1", "$Hoja!A1", "_h!A1",
      "'1abc'!A1", "\xC3\xB1!A1", "'\xC3\xB1'!A1", "hoja1!A1", "Hoja1!a1", "A1!B2", "A1!",
      "\"A5\"&A5", "\"A5\"\"&A5\"&A5", "\"sin cierre A5", "'sin cierre A5", "#¡REF!+A5", "#¡REF!:A5",
      "#N/A+A5", "#¡VALOR!", "SUMA5+A5", "AAA5+ZZ5+ZZ65536", "A65536+A65537+A0", "$A$65536",
      "SUMA(A65530:A65536)", "SUMA(A65536:A65536)", "SUMA(A1:ZZ1)", "SUMA(ZZ1:ZY1)", "ZZ1+Z1+AA1",
      "1,5+A5", ".5+A5", "A5.5", "A1.B2", "E5", "1E5", "x_A5", "$A", "$$A1", "A$$1", "A1$", "$", "",
      "   ", "A5 A6", "((A5))", "A5;A6;A7", "SI(A5>0;\"A6\";A7)", "'Hoja1'!A1:'Hoja1'!B2",
      "'Hoja1!A1", "Hoja1!'A1'", "A1:'Hoja 2'!B2", "INDICE(A1:A10;2):A20",
  };
  // Edits chosen at the borders: an insert of 65535 rows that leaves only row 1 on the sheet, a
  // delete of the last six rows, an insert before column ZY that pushes ZZ off, and a delta of 0
  // that changes nothing but the spelling.
  const Edicion ediciones[] = {
      {"Hoja1", true, 4, 1},   {"Hoja1", true, 4, 3},    {"Hoja1", true, 4, -1},   {"Hoja1", true, 0, -2},
      {"Hoja1", true, 0, 65535}, {"Hoja1", true, 65535, 1}, {"Hoja1", true, 65530, -6}, {"Hoja1", false, 1, 1},
      {"Hoja1", false, 0, -1}, {"Hoja1", false, 700, 1}, {"Hoja1", false, 25, -1},  {"Hoja2", true, 4, 1},
      {"Hoja2", true, 0, -5},  {"Hoja2", false, 0, 3},   {"Hoja1", true, 3, 0},
  };
  for (const char* t : textos)
    for (const Edicion& e : ediciones) compararConOraculo(t, e);
}

TEST(ReescrituraOraculo, FormulasAlAzarComoElOraculo) {
  // The fixed seed brings the same formulas and edits back on each run, so a failure can be
  // repeated.
  std::mt19937 azar(3720);
  auto en = [&](uint32_t n) { return uint32_t(azar() % n); };
  auto fila = [&]() -> int64_t {
    switch (en(4)) {
      case 0: return 1 + en(12);
      case 1: return 65530 + en(8);  // up to 65537, one past the grid
      default: return 1 + en(70000);
    }
  };
  auto columna = [&]() -> std::string {
    switch (en(4)) {
      case 0: return nucleo::nombreColumna(int32_t(en(6)));
      // Indexes 695 to 701, the columns ZT to ZZ at the right edge.
      case 1: return nucleo::nombreColumna(int32_t(695 + en(7)));
      case 2: return std::string(1, char('a' + en(26)));
      default: return nucleo::nombreColumna(int32_t(en(800)));  // past ZZ now and then
    }
  };
  const char* hojas[] = {"Hoja1!", "Hoja2!", "'Hoja1'!", "'Hoja 2'!", "hoja1!", "'Hoja1!", "X.Y!"};
  auto ref = [&]() {
    std::string r;
    if (en(4) == 0) r = hojas[en(std::size(hojas))];
    if (en(3) == 0) r += '$';
    r += columna();
    if (en(3) == 0) r += '$';
    if (en(20) == 0) r += '0';
    return r + std::to_string(fila());
  };
  // Three of the fourteen joins hold a ":" so that ranges and longer chains are frequent. "1,5"
  // may fuse with the row before it: "A1" followed by it reads as A11 and then ",5".
  const char* entre[] = {"+", "*2+", ":", " : ", ":", ";", "&\"A1:B2\"&", " ", "(", ")", "SUMA(", "-", "#¡REF!", "1,5"};
  int32_t ultimaPos = 0;
  for (int caso = 0; caso < 4000; ++caso) {
    std::string texto;
    for (uint32_t n = 1 + en(7); n > 0; --n) {
      texto += ref();
      texto += entre[en(std::size(entre))];
    }
    if (en(2)) texto += ref();
    const bool esFila = en(3) != 0;
    const int32_t maximo = esFila ? nucleo::kMaxFilas : nucleo::kMaxColumnas;
    int32_t pos = en(3) == 0 ? int32_t(en(12)) : (en(2) ? maximo - 1 - int32_t(en(8)) : int32_t(en(uint32_t(maximo))));
    if (en(5) == 0) pos = ultimaPos;
    ultimaPos = pos;
    // Three times in four the edit spans one to four lines; otherwise it may be as long as the
    // whole axis.
    int32_t delta = 1 + int32_t(en(en(4) == 0 ? uint32_t(maximo) : 4u));
    if (en(2)) delta = -std::min(delta, maximo - pos);
    compararConOraculo(texto, {en(4) == 0 ? "Hoja2" : "Hoja1", esFila, pos, delta});
    // One paste in eight goes about 65530 rows down, where only references from the top of the
    // sheet still fit.
    const int32_t dFila = int32_t(en(9)) - 4 + (en(8) == 0 ? 65530 : 0), dCol = int32_t(en(7)) - 3;
    ASSERT_EQ(Motor::ajustarReferencias(texto, dFila, dCol), pegarOraculo(texto, dFila, dCol)) << texto;
  }
}
