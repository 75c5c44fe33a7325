// The dispatcher, the lazy forms and the shared argument helpers.

#include "motor_formulas/funciones.h"

#include <gtest/gtest.h>

#include "funciones_prueba.h"
#include "motor_formulas/evaluador.h"

using namespace prueba;
using motor_formulas::Arg;
using motor_formulas::Criterio;

TEST(Funciones, FormasPerezosasYDespacho) {
  const Celdas texto = {{"A2", "hola"}};
  // An empty condition counts as false, a text one is an error, and a missing third argument
  // yields FALSO. SI.ERROR treats a range in first place like an error and gives the fallback. The
  // last three rows show that function names are found whatever their case, and "raíz" with its
  // accent too.
  comprobar({
      {{}, "=SI(1;2;3)", N(2)},
      {{}, "=SI(0;2;3)", N(3)},
      {{}, "=SI(0;2)", B(false)},
      {{}, "=SI(A1;2;3)", N(3)},
      {texto, "=SI(A2;2;3)", kValor},
      {{}, "=SI(1/0;2;3)", kDiv0},
      {{}, "=SI(1)", kValor},
      {{}, "=SI(1;2;3;4)", kValor},
      {{}, "=SI(VERDADERO;A1:A2)", kValor},
      {{}, "=SI(A1:A2;1;2)", kValor},
      // Only the chosen branch runs: the other one would be an error.
      {{}, "=SI(1;5;1/0)", N(5)},
      {{}, "=SI(0;NOEXISTE();7)", N(7)},
      {{}, "=SI.ERROR(1/0;5)", N(5)},
      {{}, "=SI.ERROR(2;5)", N(2)},
      {{}, "=SI.ERROR(A1:A2;5)", N(5)},
      {{}, "=SI.ERROR(1;2;3)", kValor},
      {{}, "=SI.ERROR(NOEXISTE(1);\"x\")", T("x")},
      {{}, "=NOEXISTE(1)", kNombre},
      {{}, "=SUMA()", N(0)},
      {{}, "=RAIZ()", kValor},
      {{}, "=RAIZ(4;1)", kValor},
      {{{"A1", "15/3/2024"}}, "=año(A1)", N(2024)},
      {{}, "=raíz(4)", N(2)},
      {{}, "=si(1;\"a\";\"b\")", T("a")},
  });
}

TEST(Funciones, ElCatalogoTieneLas44FuncionesConSusNombres) {
  // The order matters: names are compared one by one with the families in the order of the loop
  // below. A new function needs its name at the matching place here and a new total. In
  // "A\xC3\x91O" the bytes are the UTF-8 form of "Ñ"; the escape ends at "O" because that is no
  // hexadecimal digit.
  const char* nombres[] = {
      "SUMA",      "PRODUCTO", "REDONDEAR", "POTENCIA",    "RAIZ",     "ABS",       "ENTERO",
      "RESIDUO",   "PROMEDIO", "MEDIANA",   "MODA",        "CONTAR",   "CONTARA",   "MAX",
      "MIN",       "DESVEST",  "SUMAR.SI",  "CONTAR.SI",   "PROMEDIO.SI", "SUMAR.SI.CONJUNTO",
      "Y",         "O",        "NO",        "BUSCARV",     "BUSCARH",  "INDICE",    "COINCIDIR",
      "CONCATENAR", "IZQUIERDA", "DERECHA", "LARGO",       "MAYUSC",   "MINUSC",    "ESPACIOS",
      "HOY",       "AHORA",    "DIA",       "MES",         "A\xC3\x91O", "DIAS",    "VF",
      "VA",        "PAGO",     "TASA"};
  size_t total = 0;
  for (auto* familia : {&motor_formulas::funcionesMatematicas, &motor_formulas::funcionesCondicionales,
                        &motor_formulas::funcionesBusqueda, &motor_formulas::funcionesTexto,
                        &motor_formulas::funcionesFinancieras})
    for (const auto& e : familia()) {
      // Must come before the comparison: a catalogue longer than the list would otherwise index
      // past the end of the array.
      ASSERT_LT(total, std::size(nombres));
      EXPECT_STREQ(e.nombre, nombres[total]);
      ++total;
    }
  // Catches the opposite case, a catalogue that ends early, which the loop alone would let
  // through.
  EXPECT_EQ(total, 44u);
  // Every name reaches a function: with no argument none of them says "#¡NOMBRE?".
  Planilla p;
  // Any other outcome passes, whether a value such as the 0 of SUMA() or the argument error of
  // RAIZ().
  for (const char* n : nombres)
    EXPECT_NE(p.evaluar(std::string("=") + n + "()").error, nucleo::ErrorCelda::NombreDesconocido) << n;
}

// The unknown name decides the first result, not the division by zero inside it. CONTARA counts
// both failed arguments as values, so with the 3 it reaches 3.
TEST(Funciones, LosArgumentosSeEvaluanTodosAunqueHayaErrores) {
  // An unknown function still evaluates its arguments: an error inside them changes nothing.
  comprobar({
      {{}, "=NOEXISTE(1/0;A1:B2)", kNombre},
      {{}, "=CONTARA(1/0;NOEXISTE();3)", N(3)},
  });
}

namespace {

// A column of n cells passed as a range, in contrast to Arg::desdeValor, which makes a loose
// value. The tests below depend on that difference.
Arg rango(std::vector<nucleo::Valor> v) {
  // Taken before the move: the order in which call arguments are evaluated is unspecified, so
  // asking for the size inside the call could find the vector already emptied.
  const int32_t n = int32_t(v.size());
  return Arg::desdeValores(n, 1, std::move(v));
}

}  // namespace

TEST(Funciones, RecolectarNumerosConvierteValoresSueltosYSaltaLosDelRango) {
  std::vector<double> x;
  nucleo::ErrorCelda e = nucleo::ErrorCelda::Ninguno;
  // Loose values are converted: "5" gives 5 and VERDADERO gives 1, while the empty one adds
  // nothing.
  std::vector<Arg> sueltos = {Arg::desdeValor(T("5")), Arg::desdeValor(B(true)), Arg::desdeValor(kVacio)};
  ASSERT_TRUE(motor_formulas::recolectarNumeros(sueltos, x, e));
  EXPECT_EQ(x, (std::vector<double>{5, 1}));

  x.clear();
  // The same text and boolean inside a range are skipped, not converted, which leaves the 2.
  std::vector<Arg> enRango = {rango({T("5"), B(true), N(2), kVacio})};
  ASSERT_TRUE(motor_formulas::recolectarNumeros(enRango, x, e));
  EXPECT_EQ(x, (std::vector<double>{2}));

  x.clear();
  std::vector<Arg> abc = {Arg::desdeValor(T("abc"))};
  EXPECT_FALSE(motor_formulas::recolectarNumeros(abc, x, e));
  EXPECT_EQ(e, nucleo::ErrorCelda::ValorInvalido);

  x.clear();
  // Errors are not skipped like texts: the one between 1 and 3 stops the collection and its own
  // code comes back in e. The contents of x after a failure are not checked.
  std::vector<Arg> conError = {rango({N(1), kRef, N(3)})};
  EXPECT_FALSE(motor_formulas::recolectarNumeros(conError, x, e));
  EXPECT_EQ(e, nucleo::ErrorCelda::Ref);
}

TEST(Funciones, CriterioDesdeTexto) {
  using Op = Criterio::Op;
  struct Fila {
    nucleo::Valor valor;
    Op op;
    bool esNumero;
    double numero;
    std::string texto;
  };
  // The operator is split off and the rest is read as a number with a decimal comma, or else kept
  // as lower-case text. ">=10" must not be taken as ">" followed by "=10". An error gives the same
  // condition as an empty value, so a caller that wants to pass the error on has to look at it
  // before building the criterion.
  const Fila filas[] = {
      {T(">=10"), Op::MayorIgual, true, 10, ""},
      {T("<>5"), Op::Distinto, true, 5, ""},
      {T("5"), Op::Igual, true, 5, ""},
      {T("="), Op::Igual, false, 0, ""},
      {T("<>"), Op::Distinto, false, 0, ""},
      {T("manz*"), Op::Igual, false, 0, "manz*"},
      {T("> 5"), Op::Mayor, true, 5, ""},
      {T("<=1,5"), Op::MenorIgual, true, 1.5, ""},
      {T("1/1/2024"), Op::Igual, false, 0, "1/1/2024"},
      {T("ÁRBOL"), Op::Igual, false, 0, "árbol"},
      {N(7), Op::Igual, true, 7, ""},
      {B(true), Op::Igual, true, 1, ""},
      {kVacio, Op::Igual, false, 0, ""},
      {kRef, Op::Igual, false, 0, ""},
  };
  for (const Fila& f : filas) {
    const Criterio c = Criterio::desdeValor(f.valor);
    EXPECT_EQ(c.op, f.op) << describir(f.valor);
    EXPECT_EQ(c.esNumero, f.esNumero) << describir(f.valor);
    // An exact comparison is enough, as these numbers have exact binary forms. Rows with a text
    // condition also check that the number stays at 0.
    EXPECT_EQ(c.numero, f.numero) << describir(f.valor);
    EXPECT_EQ(c.texto, f.texto) << describir(f.valor);
  }
}

TEST(Funciones, CriterioCumple) {
  struct Fila {
    nucleo::Valor criterio;
    nucleo::Valor celda;
    bool cumple;
  };
  // "<>5" is met by texts, booleans and errors, but not by an empty cell. Booleans and errors
  // match a text condition through their displayed text, as in "#¡div/0!". "1,5" becomes a numeric
  // condition and so rejects the text "1,5", while "x1,5" remains text and matches without regard
  // to case.
  const Fila filas[] = {
      // A numeric condition is met by numbers only.
      {N(1), N(1), true},
      {B(true), N(1), true},
      {N(1), B(true), false},
      {N(1), T("1"), false},
      {T("<>5"), N(4), true},
      {T("<>5"), T("x"), true},
      {T("<>5"), B(true), true},
      {T("<>5"), kRef, true},
      {T("<>5"), N(5), false},
      {T("<>5"), kVacio, false},
      {T(">=10"), N(10), true},
      {T("<3"), N(3), false},
      {T("="), kVacio, true},
      {T("="), T(""), true},
      {T("="), N(0), false},
      {T("<>"), N(0), true},
      {T("<>"), T("a"), true},
      {T("<>"), kVacio, false},
      {T("manz*"), T("Manzana"), true},
      {T("manz*"), T("MANZANA"), true},
      {T("manz*"), T("manz"), true},
      {T("manz*"), T("pera"), false},
      {T("?"), T("a"), true},
      {T("?"), T("ñ"), false},
      {T("??"), T("ñ"), true},
      {T("*a"), T("a"), true},
      {T("*a"), T("banana"), true},
      {T("*a"), T("ab"), false},
      {T("ÁRBOL"), T("árbol"), true},
      // A date cell is a number and compares through its serial.
      {T("1/1/2024"), N(45292), false},
      {T("45292"), N(45292), true},
      {T(">b"), T("c"), true},
      {T(">b"), T("ba"), true},
      {T(">b"), N(5), false},
      {T("<b"), N(5), true},
      {T("verdadero"), B(true), true},
      {T("1,5"), T("1,5"), false},
      {T("x1,5"), T("X1,5"), true},
      {T("#¡div/0!"), kDiv0, true},
      {T(">a*"), T("b"), true},  // "*" is literal in an ordering
  };
  for (const Fila& f : filas)
    EXPECT_EQ(Criterio::desdeValor(f.criterio).cumple(f.celda), f.cumple)
        << describir(f.criterio) << " sobre " << describir(f.celda);

  // Filled in by hand to skip the text parsing. NaN equals nothing, itself included, so "distinct"
  // holds and "equal" fails.
  Criterio nan;
  nan.esNumero = true;
  nan.numero = std::nan("");
  nan.op = Criterio::Op::Distinto;
  EXPECT_TRUE(nan.cumple(N(1)));
  nan.op = Criterio::Op::Igual;
  EXPECT_FALSE(nan.cumple(N(1)));
  Criterio raro;
  raro.op = static_cast<Criterio::Op>(9);
  EXPECT_FALSE(raro.cumple(kVacio));
}

TEST(Funciones, CoincideComodin) {
  struct Fila {
    const char* patron;
    const char* texto;
    bool coincide;
  };
  // The pattern has to cover the whole text. In "a*b*c" against "abcbc", stopping at the first "c"
  // leaves "bc" over, so the second asterisk must grow to take "cb" before the final "c" fits.
  const Fila filas[] = {
      {"", "", true},         {"", "a", false},        {"*", "", true},         {"?", "", false},
      {"a*b", "ab", true},    {"a*b", "axxb", true},   {"a*b", "axxbc", false}, {"a*b*c", "abcbc", true},
      {"*a*", "bab", true},   {"**", "x", true},       {"?*?", "ab", true},     {"?*?", "a", false},
      {"a?c", "abc", true},   {"a?c", "ac", false},    {"*b", "abab", true},    {"*ab", "aab", true},
      {"a*a*b", "aaab", true}, {"a*a*b", "aab", true}, {"a*a*b", "ab", false},  {"x*", "yx", false},
  };
  for (const Fila& f : filas)
    EXPECT_EQ(motor_formulas::coincideComodin(f.patron, f.texto, 0, 0), f.coincide)
        << f.patron << " / " << f.texto;
  // Start positions inside both strings, and a text position beyond the end.
  EXPECT_TRUE(motor_formulas::coincideComodin("xa*", "yab", 1, 1));
  EXPECT_FALSE(motor_formulas::coincideComodin("*", "ab", 0, 3));
  // Pattern position 5 is past its end and text position 2 is exactly the end of "ab": nothing is
  // left on either side, which counts as a match.
  EXPECT_TRUE(motor_formulas::coincideComodin("a", "ab", 5, 2));
}

TEST(Funciones, CoincideComodinConMuchosAsteriscosTerminaEnseguida) {
  // Plain backtracking takes exponential time here; the answer is no match.
  const std::string patron = "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
  // Every "*a" can match at a great many places and only the final "b" is absent, so the failure
  // shows up at the very end.
  const std::string texto(20000, 'a');
  EXPECT_FALSE(motor_formulas::coincideComodin(patron, texto, 0, 0));
  // One "b" more makes it match, which rules out a quick answer obtained by simply giving up.
  EXPECT_TRUE(motor_formulas::coincideComodin(patron, texto + "b", 0, 0));
  // Through a whole formula as well.
  Planilla p;
  p.poner("A1", texto);
  EXPECT_TRUE(igual(p.evaluar("=CONTAR.SI(A1:A3;\"" + patron + "\")"), N(0)));
}

TEST(Funciones, PuntosDeCodigo) {
  EXPECT_EQ(motor_formulas::puntosDeCodigo("año"), (std::vector<std::string>{"a", "ñ", "o"}));
  EXPECT_TRUE(motor_formulas::puntosDeCodigo("").empty());
  // 0xC3 announces a two-byte character but the text ends there, so the byte forms a piece alone
  // and no byte is lost.
  EXPECT_EQ(motor_formulas::puntosDeCodigo("a\xC3"), (std::vector<std::string>{"a", "\xC3"}));
  EXPECT_EQ(motor_formulas::puntosDeCodigo("€😀"), (std::vector<std::string>{"€", "😀"}));
  // A stray continuation byte counts as a four-byte lead; cut short, it goes alone.
  EXPECT_EQ(motor_formulas::puntosDeCodigo("\x80zz"), (std::vector<std::string>{"\x80", "z", "z"}));
  EXPECT_EQ(motor_formulas::puntosDeCodigo("\x80zzz"), (std::vector<std::string>{"\x80zzz"}));
}

TEST(Funciones, CambiarCasoSoloLetrasAsciiYLatinas) {
  EXPECT_EQ(motor_formulas::cambiarCaso("ñandú", true), "ÑANDÚ");
  EXPECT_EQ(motor_formulas::cambiarCaso("ÑANDÚ", false), "ñandú");
  // These two signs sit among the Latin-1 letters, at U+00D7 and U+00F7, exactly as far apart as a
  // capital and its small letter. Shifting the whole block would turn one into the other.
  EXPECT_EQ(motor_formulas::cambiarCaso("×÷", true), "×÷");
  EXPECT_EQ(motor_formulas::cambiarCaso("×÷", false), "×÷");
  EXPECT_EQ(motor_formulas::cambiarCaso("ÿ", true), "ÿ");     // outside the block that changes
  EXPECT_EQ(motor_formulas::cambiarCaso("ŒΩ", false), "ŒΩ");  // other blocks keep their case
  EXPECT_EQ(motor_formulas::cambiarCaso("aZ9\xC3", true), "AZ9\xC3");
}

TEST(Funciones, ElCasoNoDependeDelLocaleDelProceso) {
  // This locale writes decimals with a comma, which changes what the C library's number functions
  // read and print. The setting belongs to the whole process; if the locale is not installed, the
  // test stops here with nothing changed.
  ASSERT_NE(setlocale(LC_ALL, "es_AR.UTF-8"), nullptr);
  EXPECT_EQ(motor_formulas::cambiarCaso("Año ÁRBOL", false), "año árbol");
  Planilla p;
  EXPECT_TRUE(igual(p.evaluar("=CONCATENAR(1,5;\"x\")"), T("1,5x")));
  // A loose text "2,5" is not a number, so it does not meet "<3" and the 4 is not added. Typed
  // into a cell, as below, it becomes the number 2.5 and does meet its condition.
  EXPECT_TRUE(igual(p.evaluar("=SUMAR.SI(\"2,5\";\"<3\";4)"), N(0)));
  p.poner("A1", "2,5");
  EXPECT_TRUE(igual(p.evaluar("=SUMAR.SI(A1;\"<2,6\")"), N(2.5)));
  // Puts back the locale a C program starts with, so later tests are unaffected. The checks above
  // use EXPECT, which does not leave the function on failure, so this line is still reached.
  setlocale(LC_ALL, "C");
}

TEST(Funciones, LasFormulasConFuncionesSeRecalculanAlEditarSusRangos) {
  Planilla p;
  // D4 depends on D1, which depends on columns A and B, so an edit there has to travel through two
  // formulas.
  p.poner({{"A1", "manzana"}, {"B1", "10"}, {"A40000", "pera"}, {"B40000", "5"},
           {"D1", "=SUMAR.SI(A1:A65536;\"manz*\";B1:B65536)"}, {"D2", "=BUSCARV(\"pera\";A1:B65536;2;FALSO)"},
           {"D3", "=CONTARA(A1:C65536)"}, {"D4", "=SI(D1>10;\"mucho\";\"poco\")"}});
  // Reads the value stored in column D, with the row counted from 0, and evaluates nothing itself.
  // An outdated result would therefore show.
  const auto valor = [&](int32_t fila) { return p.libro.hoja(0).celda(fila, 3)->valor; };
  EXPECT_TRUE(igual(valor(0), N(10)));
  EXPECT_TRUE(igual(valor(1), N(5)));
  EXPECT_TRUE(igual(valor(2), N(4)));
  EXPECT_TRUE(igual(valor(3), T("poco")));
  // The new text meets "manz*", so D1 becomes 10 + 5 = 15 and D4 passes its limit of 10. "pera" is
  // gone, so the lookup in D2 fails.
  p.poner("A40000", "Manzanita");
  EXPECT_TRUE(igual(valor(0), N(15)));
  EXPECT_TRUE(igual(valor(1), kValor));
  EXPECT_TRUE(igual(valor(3), T("mucho")));
  // Row 0, column 1 is B1. It builds on the previous edit: D1 drops from 15 to 5, and D3 from four
  // filled cells to three.
  p.motor.limpiarCelda(0, 0, 1);
  EXPECT_TRUE(igual(valor(0), N(5)));
  EXPECT_TRUE(igual(valor(2), N(3)));
}
