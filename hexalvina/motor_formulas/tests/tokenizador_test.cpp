/*
 * Checks how formula text is cut into tokens, comparing the sequence of token classes first and
 * then positions, lengths, values and reference fields. Most cases sit in tables of input and
 * expected result that run through tokenizar, which reports false when some piece is invalid yet
 * still yields tokens for the whole text. The later tests write references back to text and read
 * them again, feed very long hostile-looking runs of apostrophes, and fold identifiers to their
 * upper-case form.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "motor_formulas/tokenizador.h"

using motor_formulas::RefCelda;
using motor_formulas::Token;
using motor_formulas::tokenizar;

namespace {

// The names are indexed by the token's `tipo`, so their order must follow the enum and a new class
// needs its entry here.
std::string kinds(const std::vector<Token>& ts) {
  static const char* nombres[] = {"Num", "Txt", "Ref", "Nom", "Op", "(", ")", ";", ":", "Err", "Fin", "Inv"};
  std::string r;
  for (const Token& t : ts) {
    if (!r.empty()) r += " ";
    r += nombres[t.tipo];
  }
  return r;
}

}  // namespace

// A false verdict goes with an "Inv" in the list. "Hoja 2!B3" breaks at the blank into a name, a
// number, a stray "!" and a reference; "1E5" is the number 1 and the cell E5, as there are no
// exponents; "1,5,3" gives 1,5 and then ",3", since a number takes one separator.
TEST(Tokenizador, TablaDeFormulasDaLasClasesYElResultado) {
  const struct {
    const char* texto;
    const char* clases;
    bool bien;
  } casos[] = {
      {"", "Fin", true},
      {"A1", "Ref Fin", true},
      {"A1:B2", "Ref : Ref Fin", true},
      {"'Mi hoja'!C4", "Ref Fin", true},
      {"Hoja1!A1", "Ref Fin", true},
      {"Hoja 2!B3", "Nom Num Inv Ref Fin", false},
      {"SUMA(", "Nom ( Fin", true},
      {"VERDADERO", "Nom Fin", true},
      {"SUMA(1,2)", "Nom ( Num ) Fin", true},
      {"A1 + B1", "Ref Op Ref Fin", true},
      {"<>", "Op Fin", true},
      {"< >", "Op Op Fin", true},
      {"=<", "Op Op Fin", true},
      {"ABC1+A65537", "Nom Op Nom Fin", true},
      {"1,5,3", "Num Num Fin", true},
      {"1.", "Num Inv Fin", false},
      {"1E5", "Num Ref Fin", true},
      {"-1", "Op Num Fin", true},
      {"\"abc", "Inv Fin", false},
      {"#N/A", "Inv Fin", false},
      {"#", "Inv Fin", false},
      {"'Hoja'A1", "Inv Nom Inv Ref Fin", false},
      {"SUMAR.SI(A1:A3;\">2\")", "Nom ( Ref : Ref ; Txt ) Fin", true},
      {"a\nb", "Nom Inv Nom Fin", false},
      {"x!y", "Nom Inv Nom Fin", false},
  };
  for (const auto& c : casos) {
    std::vector<Token> ts;
    EXPECT_EQ(tokenizar(c.texto, ts), c.bien) << c.texto;
    EXPECT_EQ(kinds(ts), c.clases) << c.texto;
    ASSERT_FALSE(ts.empty());
    // The closing Fin token is present even for empty text, sits one past the last byte and has no
    // length.
    EXPECT_EQ(ts.back().posicion, std::string(c.texto).size()) << c.texto;
    EXPECT_EQ(ts.back().longitud, 0u);
  }
}

TEST(Tokenizador, ReferenciasConHojaBanderasYPosiciones) {
  std::vector<Token> ts;
  ASSERT_TRUE(tokenizar("'Mi hoja'!C4", ts));
  EXPECT_EQ(ts[0].ref.hoja, "Mi hoja");
  EXPECT_EQ(ts[0].ref.fila, 3);
  EXPECT_EQ(ts[0].ref.col, 2);
  EXPECT_EQ(ts[0].posicion, 0u);
  // The length covers the sheet, its apostrophes and "!", not just the cell: 9 + 1 + 2 bytes.
  EXPECT_EQ(ts[0].longitud, 12u);

  // An empty quoted name is accepted and leaves the same empty `hoja` as a reference without a
  // sheet.
  ASSERT_TRUE(tokenizar("''!A1", ts));
  EXPECT_EQ(ts[0].tipo, Token::Referencia);
  EXPECT_EQ(ts[0].ref.hoja, "");

  ASSERT_TRUE(tokenizar("$A$1 + a1", ts));
  EXPECT_TRUE(ts[0].ref.colAbs && ts[0].ref.filaAbs);
  EXPECT_EQ(ts[2].ref, (RefCelda{"", 0, 0, false, false}));
  EXPECT_EQ(ts[2].posicion, 7u);

  ASSERT_TRUE(tokenizar("Hoja1!$B10", ts));
  EXPECT_EQ(ts[0].ref, (RefCelda{"Hoja1", 9, 1, false, true}));
  EXPECT_EQ(ts[0].texto, "Hoja1!$B10");
}

// The row counts by value and not by number of digits, so a long run of zeros before the 1 is
// still row 1. A long run of nines is held at 65537 while it is read and cannot wrap round into a
// valid row.
TEST(Tokenizador, PalabrasQueSonYQueNoSonReferencias) {
  const struct {
    const char* palabra;
    bool esRef;
  } casos[] = {{"A1", true},     {"$A$1", true},   {"a1", true},    {"ZZ65536", true}, {"A01", true},
               {"$$A1", false},  {"A$$1", false},  {"AAA1", false}, {"A0", false},     {"A65537", false},
               {"LOG10", false}, {"_A1", false},   {"A", false},    {"A0000000000000000000001", true},
               {"A99999999999999999999", false}, {"$A", false}, {"A$", false}, {"$A$", false}};
  for (const auto& c : casos) {
    std::vector<Token> ts;
    tokenizar(c.palabra, ts);
    EXPECT_EQ(ts[0].tipo == Token::Referencia && ts.size() == 2, c.esRef) << c.palabra;
    // Reading "$A" sets the column flag before the word is turned down; a name must not keep it.
    if (ts[0].tipo != Token::Referencia) EXPECT_EQ(ts[0].ref, RefCelda{}) << c.palabra;
  }
  std::vector<Token> ts;
  // The "." belongs to words, so this is one name and not the cell A1 followed by ".5".
  tokenizar("A1.5", ts);
  EXPECT_EQ(ts[0].tipo, Token::Nombre);
}

TEST(Tokenizador, LiteralesDeNumeroTextoYError) {
  std::vector<Token> ts;
  ASSERT_TRUE(tokenizar("1,5", ts));
  EXPECT_EQ(ts[0].numero, 1.5);
  EXPECT_EQ(ts[0].texto, "1,5");
  ASSERT_TRUE(tokenizar(",5", ts));
  EXPECT_EQ(ts[0].numero, 0.5);
  ASSERT_TRUE(tokenizar("\"a\"\"b\"", ts));
  EXPECT_EQ(ts[0].tipo, Token::Texto);
  EXPECT_EQ(ts[0].texto, "a\"b");
  // The length counts source bytes, both outer quotes and the doubled one included, while `texto`
  // holds just three characters.
  EXPECT_EQ(ts[0].longitud, 6u);
  ASSERT_TRUE(tokenizar("#¡REF!", ts));
  EXPECT_EQ(ts[0].error, nucleo::ErrorCelda::Ref);
  // Seven bytes for six characters, because "¡" takes two in UTF-8.
  EXPECT_EQ(ts[0].longitud, 7u);
  ASSERT_TRUE(tokenizar("#¡NOMBRE?", ts));
  EXPECT_EQ(ts[0].error, nucleo::ErrorCelda::NombreDesconocido);
  ASSERT_TRUE(tokenizar("#REF!", ts));
  EXPECT_EQ(ts[0].error, nucleo::ErrorCelda::Ref);
  ASSERT_TRUE(tokenizar(std::string(400, '9'), ts));
  EXPECT_TRUE(std::isinf(ts[0].numero));
}

TEST(Tokenizador, NumerosNoDependenDelLocale) {
  // This locale writes decimals with a comma, so a conversion that obeyed it would stop at the "."
  // of 1.25.
  setlocale(LC_ALL, "es_AR.UTF-8");
  std::vector<Token> ts;
  ASSERT_TRUE(tokenizar("1.25+2,5", ts));
  EXPECT_EQ(ts[0].numero, 1.25);
  EXPECT_EQ(ts[2].numero, 2.5);
  // The locale belongs to the whole process and would reach the tests that run after this one.
  setlocale(LC_ALL, "C");
}

// Writing a reference and reading it back must give the same fields. The dot shows that the two
// sides differ: a bare "Hoja.1!A1" can be read, but it is written with apostrophes.
TEST(Tokenizador, TextoReferenciaEsCanonicoYVuelveAlMismoToken) {
  const struct {
    RefCelda ref;
    const char* texto;
  } casos[] = {
      {{"", 0, 0, true, true}, "$A$1"},
      {{"Año", 0, 0, false, false}, "Año!A1"},
      {{"Hoja1", 9, 27, false, true}, "Hoja1!$AB10"},
      {{"mi_hoja", 0, 0, false, false}, "mi_hoja!A1"},
      {{"Mi hoja", 0, 0, false, false}, "'Mi hoja'!A1"},
      {{"Hoja.1", 0, 0, false, false}, "'Hoja.1'!A1"},
      {{"2024", 0, 0, false, false}, "'2024'!A1"},
      {{"", 65535, 701, false, false}, "ZZ65536"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(motor_formulas::textoReferencia(c.ref), c.texto);
    std::vector<Token> ts;
    ASSERT_TRUE(tokenizar(c.texto, ts)) << c.texto;
    ASSERT_EQ(ts.size(), 2u) << c.texto;
    EXPECT_EQ(ts[0].ref, c.ref) << c.texto;
  }
}

TEST(Tokenizador, UnApostrofoNoSeEscapaYNadaSeRepiteSinFin) {
  std::vector<Token> ts;
  // The name ends at the next apostrophe, so the doubled one does not join the halves. The first
  // pieces come out invalid, although the tail still reads as B2 on sheet "hoja".
  EXPECT_FALSE(tokenizar("'l''hoja'!B2", ts));
  // Long runs of apostrophes and unclosed names are scanned in linear time.
  EXPECT_FALSE(tokenizar(std::string(1000000, '\''), ts));
  // One invalid token per apostrophe, plus Fin.
  EXPECT_EQ(ts.size(), 1000001u);
  std::string alternado;
  for (int i = 0; i < 200000; ++i) alternado += "'a'";
  EXPECT_FALSE(tokenizar(alternado, ts));
}

// Accented vowels lose their accent, but "ñ" becomes "Ñ" and stays a letter apart from N. The "ü"
// is copied as it is, so "pingüino" keeps it in lower case.
TEST(Tokenizador, NormalizarIdentificador) {
  using motor_formulas::normalizarIdentificador;
  EXPECT_EQ(normalizarIdentificador("año"), "AÑO");
  EXPECT_EQ(normalizarIdentificador("Año"), "AÑO");
  EXPECT_EQ(normalizarIdentificador("días"), "DIAS");
  EXPECT_EQ(normalizarIdentificador("sumar.si"), "SUMAR.SI");
  EXPECT_EQ(normalizarIdentificador("pingüino"), "PINGüINO");
  EXPECT_EQ(normalizarIdentificador("raíz"), "RAIZ");
  // A lead byte at the very end has no second byte to look at and is copied alone.
  EXPECT_EQ(normalizarIdentificador("\xC3"), "\xC3");
}
