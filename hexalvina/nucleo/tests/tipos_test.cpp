/*
 * Checks the text conversions of a spreadsheet core against tables of fixed expectations: values
 * to screen text, typed text back to numbers and dates, column names, error texts, and the text
 * that copies of a value share. Expected texts use a decimal comma and dots between thousands. The
 * four table-driven helpers are plain functions because each runs twice, once from a test of its
 * own and once under an Argentine process locale, where the same rows must still hold. Text on the
 * screen is compared byte by byte, in UTF-8.
 */
#include "nucleo/tipos.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace nucleo;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Fields not set here keep the defaults of Formato. The cast to uint8_t keeps 0 to 255 as they
// are; a larger count would wrap, so 256 would become 0 decimals.
Formato fmt(FormatoNumero f, int decimales = 2, bool miles = false) {
  Formato r;
  r.formatoNumero = f;
  r.decimales = uint8_t(decimales);
  r.miles = miles;
  return r;
}

void comprobarFormatos() {
  struct Caso {
    Formato formato;
    double valor;
    const char* texto;
  };
  // Moneda groups thousands even when miles is false, while Porcentaje ignores miles: 123.4 with
  // miles set is multiplied by 100 and shown as "12340%". A negative value that rounds to zero
  // keeps its sign, as in "-0,00". Fecha drops the time of day (45292.75 shows the same as 45292)
  // and raises early serials to 01/01/1900, but a serial far too large gives the error text.
  // General keeps ten significant digits and drops trailing zeros, so 123456789012 becomes
  // "1,23456789e+11".
  const Caso casos[] = {
      {fmt(FormatoNumero::Numero, 2, true), 1234.5, "1.234,50"},
      {fmt(FormatoNumero::Numero, 2, false), 1234.5, "1234,50"},
      {fmt(FormatoNumero::Numero, 2, true), -1234567.891, "-1.234.567,89"},
      {fmt(FormatoNumero::Numero, 0), 7.25, "7"},
      {fmt(FormatoNumero::Numero, 2), -0.001, "-0,00"},
      {fmt(FormatoNumero::Numero, 2), 1.005, "1,00"},
      {fmt(FormatoNumero::Numero, 0, true), 1234567, "1.234.567"},
      {fmt(FormatoNumero::Numero, 0, true), 123, "123"},
      {fmt(FormatoNumero::Numero, 2, true), 1e20, "100.000.000.000.000.000.000,00"},
      {fmt(FormatoNumero::Moneda), 1234.5, "$ 1.234,50"},
      {fmt(FormatoNumero::Moneda), -1234.5, "-$ 1.234,50"},
      {fmt(FormatoNumero::Moneda), -0.001, "-$ 0,00"},
      {fmt(FormatoNumero::Moneda, 0), 5, "$ 5"},
      {fmt(FormatoNumero::Porcentaje), 0.125, "12,50%"},
      {fmt(FormatoNumero::Porcentaje, 0, true), 123.4, "12340%"},
      {fmt(FormatoNumero::Fecha), 45292, "01/01/2024"},
      {fmt(FormatoNumero::Fecha), 45292.75, "01/01/2024"},
      {fmt(FormatoNumero::Fecha), 1.99, "01/01/1900"},
      {fmt(FormatoNumero::Fecha), -40000, "01/01/1900"},
      {fmt(FormatoNumero::Fecha), 61, "01/03/1900"},
      {fmt(FormatoNumero::Fecha), 2958465, "31/12/9999"},
      {fmt(FormatoNumero::Fecha), 1e12, "#\xC2\xA1VALOR!"},
      {fmt(FormatoNumero::General), 1234.5, "1234,5"},
      {fmt(FormatoNumero::General), 0.1 + 0.2, "0,3"},
      {fmt(FormatoNumero::General), 1.0 / 3, "0,3333333333"},
      {fmt(FormatoNumero::General), 100, "100"},
      {fmt(FormatoNumero::General), 1e15, "1e+15"},
      {fmt(FormatoNumero::General), 0.00001, "1e-05"},
      {fmt(FormatoNumero::General), 123456789012, "1,23456789e+11"},
      {fmt(FormatoNumero::General), -2.5, "-2,5"},
      {fmt(FormatoNumero::General), kInf, "#\xC2\xA1VALOR!"},
      {fmt(FormatoNumero::General), kNaN, "#\xC2\xA1VALOR!"},
      {fmt(FormatoNumero::Numero), kNaN, "#\xC2\xA1VALOR!"},
      {fmt(FormatoNumero::Moneda), -kInf, "#\xC2\xA1VALOR!"},
      {fmt(FormatoNumero(9)), 1234.5, "1234,5"},  // an unknown format byte from a file
  };
  for (const Caso& c : casos)
    EXPECT_EQ(formatearNumero(c.valor, c.formato), c.texto)
        << "formato " << int(c.formato.formatoNumero) << " valor " << c.valor;
}

// Fixed text back to the number, as a reader of the screen would.
double releer(const std::string& texto) {
  // "-1.234.567,89" becomes "-1234567.89". A currency sign has to be cut off by the caller, since
  // strtod would stop at it and return 0.
  std::string s;
  for (char c : texto) {
    if (c == '.') continue;
    s += c == ',' ? '.' : c;
  }
  // strtod takes its decimal point from the process locale, so this works only while LC_NUMERIC
  // uses a dot. The locale test therefore does not call this helper.
  return std::strtod(s.c_str(), nullptr);
}

void comprobarTextoVisible() {
  struct Caso {
    Valor valor;
    Formato formato;
    const char* texto;
  };
  // Only numbers obey the format: a logical or a text under Moneda comes out as it would without
  // it, even when the text looks like a number. An error code with no text and an empty value both
  // show nothing.
  const Caso casos[] = {
      {Valor::deLogico(true), fmt(FormatoNumero::Moneda), "VERDADERO"},
      {Valor::deLogico(false), Formato{}, "FALSO"},
      {Valor::deTexto("1234,5"), fmt(FormatoNumero::Moneda), "1234,5"},
      {Valor::deNumero(0.5), fmt(FormatoNumero::Porcentaje, 0), "50%"},
      {Valor::deError(ErrorCelda::DivCero), Formato{}, "#\xC2\xA1" "DIV/0!"},
      {Valor::deError(ErrorCelda(9)), Formato{}, ""},
      {Valor{}, fmt(FormatoNumero::Moneda), ""},
  };
  for (const Caso& c : casos) EXPECT_EQ(textoVisible(c.valor, c.formato), c.texto);
}

void comprobarParseoNumeros() {
  struct Caso {
    const char* texto;
    bool bien;
    double valor;
    FormatoNumero formato;  // General: the format is not written
  };
  // A comma turns every dot into a thousands mark; without a comma, a single dot is a decimal
  // point and several dots are thousands marks. So "1.234" is 1.234 but "1.234.567" is 1234567. A
  // second comma is refused. Spaces between digits are skipped, and hexadecimal is accepted, but
  // infinities, NaN and overflow such as "1e999" are not. With both signs, "$12%" is divided by
  // 100 and still reports Moneda.
  const Caso casos[] = {
      {"1.234,5", true, 1234.5, FormatoNumero::General},
      {"1,5", true, 1.5, FormatoNumero::General},
      {"1.234", true, 1.234, FormatoNumero::General},
      {"1.234.567", true, 1234567, FormatoNumero::General},
      {"1,234,567", false, 0, FormatoNumero::General},
      {"$ 1.234,50", true, 1234.5, FormatoNumero::Moneda},
      {"12%", true, 0.12, FormatoNumero::Porcentaje},
      {"$12%", true, 0.12, FormatoNumero::Moneda},
      {"%", false, 0, FormatoNumero::General},
      {"$", false, 0, FormatoNumero::General},
      {"   ", false, 0, FormatoNumero::General},
      {"", false, 0, FormatoNumero::General},
      {"1e3", true, 1000, FormatoNumero::General},
      {"12abc", false, 0, FormatoNumero::General},
      {"1 000", true, 1000, FormatoNumero::General},
      {"-7,25", true, -7.25, FormatoNumero::General},
      {"+3", true, 3, FormatoNumero::General},
      {"0x10", true, 16, FormatoNumero::General},
      {"inf", false, 0, FormatoNumero::General},
      {"nan", false, 0, FormatoNumero::General},
      {"1e999", false, 0, FormatoNumero::General},
      {"1,5.", true, 1.5, FormatoNumero::General},
  };
  for (const Caso& c : casos) {
    // Starting values that no row expects as a result, so that a write to an output that should
    // stay untouched shows up in the checks below.
    double v = -99;
    Formato f;
    f.decimales = 7;
    f.miles = true;
    EXPECT_EQ(parsearNumeroUsuario(c.texto, v, &f), c.bien) << c.texto;
    if (c.bien) {
      EXPECT_DOUBLE_EQ(v, c.valor) << c.texto;
      // For rows marked General the parser leaves the field alone, so this also relies on a new
      // Formato starting as General.
      EXPECT_EQ(f.formatoNumero, c.formato) << c.texto;
      // A recognised currency or percent sign sets two decimals along with the format; a plain
      // number leaves the 7 from above.
      EXPECT_EQ(f.decimales, c.formato == FormatoNumero::General ? 7 : 2) << c.texto;
    } else {
      EXPECT_EQ(v, -99) << c.texto;
      EXPECT_EQ(f.formatoNumero, FormatoNumero::General) << c.texto;
      EXPECT_EQ(f.decimales, 7) << c.texto;
    }
    EXPECT_TRUE(f.miles) << "no other field is written: " << c.texto;
  }
  double v = 0;
  EXPECT_TRUE(parsearNumeroUsuario("$ 5", v)) << "the format pointer is optional";
  // The explicit length 3 passes the NUL and the "1" after it; a bare literal would end at "5" and
  // parse well. The literal is split because "\01" would be read as one octal escape.
  EXPECT_FALSE(parsearNumeroUsuario(std::string("5\0" "1", 3), v)) << "an inner NUL is no number";
}

void comprobarParseoFechas() {
  struct Caso {
    const char* texto;
    bool bien;
    double serial;
  };
  // A two-digit year gets 2000 added, so 99 is 2099 and not 1999. Years run from 1900 to 9999, and
  // the day must exist in its month, which rules out 29/2/1900. Spaces and a plus sign are
  // accepted before each number, but a space before a slash or after the year is refused. A day
  // too long for an integer is refused rather than wrapped.
  const Caso casos[] = {
      {"29/2/2024", true, 45351},
      {"29/2/2023", false, 0},
      {"31/4/2024", false, 0},
      {"5/3/24", true, 45356},
      {"1/1/99", true, serialDesdeFecha(1, 1, 2099)},
      {"1/1/1899", false, 0},
      {"1/13/2024", false, 0},
      {"0/1/2024", false, 0},
      {"29/2/1900", false, 0},
      {"1/1/2024 ", false, 0},
      {" 1/1/2024", true, 45292},
      {"1/ 1/ 2024", true, 45292},
      {"1 /1/2024", false, 0},
      {"+1/+1/2024", true, 45292},
      {"1/1/10000", false, 0},
      {"31/12/9999", true, 2958465},
      {"1/1", false, 0},
      {"1-1-2024", false, 0},
      {"99999999999999999999/1/2024", false, 0},
  };
  for (const Caso& c : casos) {
    double s = -1;
    EXPECT_EQ(parsearFecha(c.texto, s), c.bien) << c.texto;
    // A refused date must leave the caller's variable as it was, here -1.
    EXPECT_EQ(s, c.bien ? c.serial : -1) << c.texto;
  }
}

}  // namespace

TEST(Conversiones, NombresDeColumnaYReferencias) {
  // Letters count like base 26 without a zero digit: 26 one-letter names take 0 to 25, then 26 *
  // 26 two-letter names take 26 to 701, so "AAA" is 702. A negative index gives an empty name.
  const std::pair<int, const char*> nombres[] = {{-1, ""}, {0, "A"}, {25, "Z"}, {26, "AA"}, {701, "ZZ"}, {702, "AAA"}};
  for (const auto& [col, texto] : nombres) EXPECT_EQ(nombreColumna(col), texto);
  // Reading accepts either case: "Ab" is 1 * 26 + 2 - 1 = 27. It stops at two letters, so "AAA"
  // gives -1 although nombreColumna can write it.
  const std::pair<const char*, int> columnas[] = {{"", -1}, {"A1", -1}, {"AAA", -1}, {"zz", 701},
                                                  {"a", 0},  {"Ab", 27}, {"Ñ", -1},   {"ZZZZZZZZ", -1}};
  for (const auto& [texto, col] : columnas) EXPECT_EQ(columnaDesdeNombre(texto), col) << texto;
  // Every column of the sheet must survive the round trip. ASSERT stops at the first mismatch,
  // which avoids a failure for each remaining column.
  for (int c = 0; c < kMaxColumnas; ++c) ASSERT_EQ(columnaDesdeNombre(nombreColumna(c)), c);
  // Row comes first, then column, both counted from zero, while the printed row counts from one:
  // (2, 1) is "B3".
  EXPECT_EQ(nombreRef(0, 0), "A1");
  EXPECT_EQ(nombreRef(65535, 701), "ZZ65536");
  EXPECT_EQ(nombreRef(2, 1), "B3");
}

TEST(Conversiones, TextosDeError) {
  // Indexed by the numeric value of ErrorCelda, so changing the order of the enum breaks this
  // table. Codes 0 and 6 have no text. The literals are split because a hex escape swallows every
  // hex digit after it: the C of CIRCULAR or the D of DIV would join "\xA1".
  const char* textos[] = {"", "#\xC2\xA1" "CIRCULAR!", "#\xC2\xA1" "DIV/0!", "#\xC2\xA1" "REF!",
                          "#\xC2\xA1VALOR!", "#\xC2\xA1NOMBRE?", ""};
  for (int e = 0; e <= 6; ++e) EXPECT_STREQ(textoError(ErrorCelda(e)), textos[e]);
  EXPECT_STREQ(textoError(ErrorCelda(255)), "");
}

TEST(Conversiones, SerialesDeFecha) {
  // The count starts with 1 January 1900 as 2. January and February 1900 add 31 + 28 days, which
  // puts 1 March at 61, so 1900 has no leap day here.
  EXPECT_EQ(serialDesdeFecha(1, 1, 1900), 2);
  EXPECT_EQ(serialDesdeFecha(1, 3, 1900), 61);
  EXPECT_EQ(serialDesdeFecha(1, 1, 2024), 45292);
  EXPECT_EQ(serialDesdeFecha(31, 12, 9999), 2958465);
  EXPECT_EQ(serialDesdeFecha(5, 13, 2024), serialDesdeFecha(5, 1, 2024)) << "a month past 12 adds nothing";
  EXPECT_EQ(diasDelMes(2, 2000), 29);
  EXPECT_EQ(diasDelMes(2, 1900), 28);
  // Every day from 1900-01-01 to 9999-12-31 round-trips, one day apart each.
  int32_t d = 0, m = 0, a = 0;
  // An exact round trip also proves that no two serials share a date. The loop runs almost three
  // million times, hence ASSERT, which ends it at the first failure.
  for (int32_t s = 2; s <= 2958465; ++s) {
    fechaDesdeSerial(s, d, m, a);
    ASSERT_EQ(serialDesdeFecha(d, m, a), s) << d << "/" << m << "/" << a;
    ASSERT_GE(d, 1);
    ASSERT_LE(d, diasDelMes(m, a));
  }
  // Serials below the range are raised to the first day, 2, and NaN also lands in 1900 instead of
  // reaching an undefined conversion to integer.
  fechaDesdeSerial(-1e300, d, m, a);
  EXPECT_EQ(serialDesdeFecha(d, m, a), 2);
  fechaDesdeSerial(kNaN, d, m, a);
  EXPECT_EQ(a, 1900);
  fechaDesdeSerial(1e300, d, m, a);  // clamped to the 32-bit day count, quickly
  // About 2147483647 days divided by 365.2425 is some 5.88 million years, so a clamp to the 32-bit
  // limit must pass this bound.
  EXPECT_GT(a, 5000000);
}

TEST(Conversiones, FormatosDeNumero) { comprobarFormatos(); }

TEST(Conversiones, UnNumeroEnormeNoPierdeCifras) {
  // All four are whole numbers beyond 2^53, so two decimals lose nothing, and a text with all its
  // digits must read back as the very same double.
  for (double v : {1e300, -1.7976931348623157e308, 123456789012345678901234567890.0, 4.5e70}) {
    for (bool miles : {false, true}) {
      const std::string texto = formatearNumero(v, fmt(FormatoNumero::Numero, 2, miles));
      EXPECT_EQ(releer(texto), v) << texto;
      // The shortest of them has 30 digits before the comma and gets ",00" after it, 33 characters
      // in all; a text in exponent form would be far shorter.
      EXPECT_GT(texto.size(), 30u);
    }
    const std::string moneda = formatearNumero(v, fmt(FormatoNumero::Moneda, 3));
    // The minus sign stands before "$ ", so cutting up to the digits drops it too, and the
    // comparison needs the absolute value.
    EXPECT_EQ(releer(moneda.substr(moneda.find("$ ") + 2)), std::fabs(v)) << moneda;
  }
  // Many decimals from a file: every one of them is printed.
  EXPECT_EQ(formatearNumero(0.5, fmt(FormatoNumero::Numero, 255)), "0," + std::string("5") + std::string(254, '0'));
}

// A value exactly halfway between two shown texts rounds away from zero, as REDONDEAR does; the
// C conversions break such ties to even. Any other value keeps the rounding of its exact binary
// value: the double nearest 1,005 lies below it.
TEST(Conversiones, LasMitadesSeAlejanDelCero) {
  struct Caso {
    Formato formato;
    double valor;
    const char* texto;
  };
  // A tie needs a fraction that binary holds exactly, such as 5.25 at one decimal.
  // 0.49999999999999994 is the double just below a half: adding 0.5 and truncating would give 1,
  // because that sum rounds up. Grouping follows rounding, so 999999.5 carries into "1.000.000".
  // Percent ties are judged after the multiplication: 0.125 is 12.5 and shows "13%". General has
  // its tie at the tenth significant digit: 12345678905 is 1,2345678905e+10 and ends in 1.
  const Caso casos[] = {
      {fmt(FormatoNumero::Numero, 0), 0.5, "1"},
      {fmt(FormatoNumero::Numero, 0), 1.5, "2"},
      {fmt(FormatoNumero::Numero, 0), 2.5, "3"},
      {fmt(FormatoNumero::Numero, 0), 6.5, "7"},
      {fmt(FormatoNumero::Numero, 0), -2.5, "-3"},
      {fmt(FormatoNumero::Numero, 0), -0.5, "-1"},
      {fmt(FormatoNumero::Numero, 1), 5.25, "5,3"},
      {fmt(FormatoNumero::Numero, 1), 7.25, "7,3"},
      {fmt(FormatoNumero::Numero, 1), -7.25, "-7,3"},
      {fmt(FormatoNumero::Numero, 2), 0.125, "0,13"},
      {fmt(FormatoNumero::Numero, 0, true), 2499.5, "2.500"},
      {fmt(FormatoNumero::Numero, 0, true), 999999.5, "1.000.000"},
      {fmt(FormatoNumero::Numero, 2), 1.005, "1,00"},
      {fmt(FormatoNumero::Numero, 2), 2.675, "2,67"},  // just below the half
      {fmt(FormatoNumero::Numero, 0), 2.4999999999999996, "2"},
      {fmt(FormatoNumero::Numero, 0), 0.49999999999999994, "0"},
      {fmt(FormatoNumero::Numero, 1), 0.25, "0,3"},
      {fmt(FormatoNumero::Numero, 2), 0.25, "0,25"},  // no rounding at all
      {fmt(FormatoNumero::Numero, 0), 4.9406564584124654e-324, "0"},
      {fmt(FormatoNumero::Numero, 0), 4503599627370495.5, "4503599627370496"},
      {fmt(FormatoNumero::Moneda, 0), 2.5, "$ 3"},
      {fmt(FormatoNumero::Moneda, 0), -2.5, "-$ 3"},
      {fmt(FormatoNumero::Moneda, 1), 12.25, "$ 12,3"},
      {fmt(FormatoNumero::Porcentaje, 0), 0.125, "13%"},
      {fmt(FormatoNumero::Porcentaje, 1), 0.00125, "0,1%"},  // 0,125 times 100 is not a half
      {fmt(FormatoNumero::General), 1234567890.5, "1234567891"},
      {fmt(FormatoNumero::General), -1234567890.5, "-1234567891"},
      {fmt(FormatoNumero::General), 12345678905.0, "1,234567891e+10"},
      {fmt(FormatoNumero::General), 2.5, "2,5"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(formatearNumero(c.valor, c.formato), c.texto)
        << "formato " << int(c.formato.formatoNumero) << " decimales " << int(c.formato.decimales) << " valor "
        << c.valor;
}

// Only General may show fewer digits in a narrow cell (rounded as above); a format with fixed
// decimals shows "###", a date too.
TEST(Conversiones, EnUnaCeldaAngostaSoloGeneralAcortaElNumero) {
  struct Caso {
    Formato formato;
    double valor;
    size_t cabe;  // characters that fit
    const char* texto;
  };
  // 6.25 needs four characters as "6,25"; with room for three it loses a decimal, and the tie
  // gives "6,3". Digits before the comma cannot be dropped, so 1425 in three characters becomes
  // "###". The fixed formats fail even when one character short: "$ 12.500" takes eight and has
  // seven.
  const Caso casos[] = {
      {fmt(FormatoNumero::General), 6.25, 3, "6,3"},
      {fmt(FormatoNumero::General), -6.25, 4, "-6,3"},
      {fmt(FormatoNumero::General), 14.2857142857, 7, "14,2857"},
      {fmt(FormatoNumero::General), 14.2857142857, 2, "14"},
      {fmt(FormatoNumero::General), 142.5, 3, "143"},
      {fmt(FormatoNumero::General), 1425, 3, "###"},
      {fmt(FormatoNumero::Numero, 2), 5.9, 3, "###"},
      {fmt(FormatoNumero::Numero, 2), 5.9, 4, "5,90"},
      {fmt(FormatoNumero::Numero, 10), 14.2857142857, 10, "##########"},
      {fmt(FormatoNumero::Moneda, 0), 12500, 7, "#######"},
      {fmt(FormatoNumero::Porcentaje, 1), 0.5, 4, "####"},
      {fmt(FormatoNumero::Fecha), 45292, 8, "########"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(numeroQueCabe(c.valor, c.formato, [&](const std::string& t) { return t.size() <= c.cabe; }), c.texto)
        << c.valor << " in " << c.cabe;
}

TEST(Conversiones, TextoVisiblePorTipoDeValor) { comprobarTextoVisible(); }

TEST(Conversiones, NumerosTecleados) { comprobarParseoNumeros(); }

TEST(Conversiones, FechasTecleadas) { comprobarParseoFechas(); }

// One dot followed by exactly three digits is read as a decimal point, though a thousand was
// likely meant: the window says so. No other entry gets a word.
TEST(Conversiones, UnPuntoSeguidoDeTresCifrasEsDudoso) {
  struct Caso {
    const char* texto;
    const char* leido;  // null: not doubtful
    const char* sinPunto;
    const char* conComa;
  };
  // Doubt needs one to three digits before the dot, the first not zero, exactly three after it,
  // and nothing else but a sign, currency or percent. leido is the entry as it was understood,
  // without trailing zeros; the other two are ways to type the thousand, and both keep the signs
  // the user wrote.
  const Caso casos[] = {
      {"1.500", "1,5", "1500", "1.500,00"},
      {"$ 1.500", "$ 1,5", "$ 1500", "$ 1.500,00"},
      {"$1.500", "$1,5", "$1500", "$1.500,00"},
      {"-2.000", "-2", "-2000", "-2.000,00"},
      {"12.500%", "12,5%", "12500%", "12.500,00%"},
      {"999.999", "999,999", "999999", "999.999,00"},
      {"1.5", nullptr, nullptr, nullptr},
      {"1.234,5", nullptr, nullptr, nullptr},
      {"1.234.567", nullptr, nullptr, nullptr},
      {"1.2345", nullptr, nullptr, nullptr},
      {"1234.500", nullptr, nullptr, nullptr},
      {"0.500", nullptr, nullptr, nullptr},
      {".500", nullptr, nullptr, nullptr},
      {"1.500e2", nullptr, nullptr, nullptr},
      {"1.50x", nullptr, nullptr, nullptr},
      {"1500", nullptr, nullptr, nullptr},
      {"=1.500", nullptr, nullptr, nullptr},
      {"1.500 alumnos", nullptr, nullptr, nullptr},
  };
  for (const Caso& c : casos) {
    PuntoDudoso lectura;
    ASSERT_EQ(puntoDudoso(c.texto, &lectura), c.leido != nullptr) << c.texto;
    // The remaining checks need expected texts, which a row without doubt does not have.
    if (!c.leido) continue;
    EXPECT_EQ(lectura.leido, c.leido);
    EXPECT_EQ(lectura.sinPunto, c.sinPunto);
    EXPECT_EQ(lectura.conComa, c.conComa);
    double valor = 0, mil = 0;
    ASSERT_TRUE(parsearNumeroUsuario(c.texto, valor));
    ASSERT_TRUE(parsearNumeroUsuario(lectura.sinPunto, mil)) << "the advice is typed back as a thousand";
    // Removing the dot multiplies by 1000 whatever the sign or percent: "12.500%" is 0.125 and
    // "12500%" is 125.
    EXPECT_DOUBLE_EQ(mil, valor * 1000);
    // Here the comma makes the same dot a thousands mark, so "1.500,00" reads as 1500.
    ASSERT_TRUE(parsearNumeroUsuario(lectura.conComa, mil));
    EXPECT_DOUBLE_EQ(mil, valor * 1000);
  }
}

TEST(Conversiones, NadaDependeDelLocaleDelProceso) {
  ASSERT_NE(std::setlocale(LC_ALL, "es_AR.UTF-8"), nullptr) << "locale es_AR.UTF-8 missing";
  char prueba[16];
  std::snprintf(prueba, sizeof prueba, "%.1f", 1.5);
  // Proves that the C library now prints a decimal comma. Without this, the helpers could pass
  // while running under the usual dot and show nothing about the locale.
  ASSERT_STREQ(prueba, "1,5") << "the process locale is not active";
  comprobarFormatos();
  comprobarTextoVisible();
  comprobarParseoNumeros();
  comprobarParseoFechas();
  // The locale belongs to the whole process, so it is put back for later tests; releer, for one,
  // needs strtod to read a dot.
  std::setlocale(LC_ALL, "C");
}

namespace {

// Copies of a value share its text: every way of writing one copy leaves the others as they were,
// and so does writing the last holder, which rewrites the text in place.
TEST(Valor, UnaCopiaNoVeLoQueSeEscribeEnElTextoDeOtra) {
  const std::string largo(100, 'x');  // past any inline buffer
  // The lambdas capture nothing, so they convert to plain function pointers. queda is the text the
  // written value must hold afterwards, empty also when the whole value is replaced by a number.
  struct Escritura {
    const char* nombre;
    void (*escribir)(Valor&);
    const char* queda;
  } escrituras[] = {
      {"asignar un std::string", [](Valor& v) { v.texto = std::string("otro"); }, "otro"},
      {"asignar un literal", [](Valor& v) { v.texto = "otro"; }, "otro"},
      {"asignar un texto vacío", [](Valor& v) { v.texto = std::string(); }, ""},
      {"clear", [](Valor& v) { v.texto.clear(); }, ""},
      {"asignar un valor", [](Valor& v) { v = Valor::deNumero(1); }, ""},
      {"asignar otro texto", [](Valor& v) { v.texto = Valor::deTexto("otro").texto; }, "otro"},
  };
  for (const Escritura& e : escrituras) {
    // Both lengths run through every write, so that short text kept inline and long text on the
    // heap are covered alike.
    for (const std::string& inicial : {std::string("corto"), largo}) {
      const Valor original = Valor::deTexto(inicial);
      Valor copia = original;
      // Three values now hold the same text; the first write goes through the middle one, so a
      // leak in either direction is seen.
      Valor otraCopia = copia;
      e.escribir(copia);
      EXPECT_EQ(copia.texto, e.queda) << e.nombre;
      EXPECT_EQ(original.texto, inicial) << e.nombre;
      EXPECT_EQ(otraCopia.texto, inicial) << e.nombre;
      // empty() is checked apart from the comparison, because a cleared text and an assigned empty
      // one must both report it.
      EXPECT_EQ(copia.texto.empty(), std::string(e.queda).empty()) << e.nombre;
      // The same write again, now that only original and otraCopia still share the initial text.
      e.escribir(otraCopia);
      // By now otraCopia has let go of the text it shared with original, so this assignment can
      // reach the rewrite in place. The other two must keep what they had.
      otraCopia.texto = std::string("último");
      EXPECT_EQ(otraCopia.texto, "último") << e.nombre;
      EXPECT_EQ(copia.texto, e.queda) << e.nombre;
      EXPECT_EQ(original.texto, inicial) << e.nombre;
    }
  }
  EXPECT_TRUE(Valor().texto.empty());
  EXPECT_EQ(Valor::deTexto(largo), Valor::deTexto(largo)) << "equal texts from different values";
  EXPECT_NE(Valor::deTexto("a"), Valor::deTexto("b"));
}

}  // namespace
