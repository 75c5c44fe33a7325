// Text and date functions.
//
// `comunes`: rows checked against an independent spreadsheet program; `propias`: rows where this
// program's rule deliberately differs (code-point counting of cut sequences, only the Latin-1
// letters change case, d/m/y texts read as dates …), with the value that rule gives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "funciones_prueba.h"
#include "motor_formulas/evaluador.h"
#include "motor_formulas/funciones.h"

using namespace prueba;

TEST(FuncionesTexto, TextosYFechas) {
  const Celdas mezcla = {{"A1", "abc"}, {"A3", "1,5"}, {"A4", "=1/0"}};
  const std::vector<Caso> comunes = {
      {{}, "=CONCATENAR()", T("")},
      {{}, "=CONCATENAR(\"a\";\"b\";\"c\")", T("abc")},
      {{}, "=CONCATENAR(\"x\";1/0)", kDiv0},
      {{}, "=IZQUIERDA(\"ñandú\";2)", T("ña")},
      {{}, "=IZQUIERDA(\"ñandú\")", T("ñ")},
      {{}, "=IZQUIERDA(\"ñandú\";10)", T("ñandú")},
      {{}, "=IZQUIERDA(\"ñandú\";2,9)", T("ña")},
      {{}, "=DERECHA(\"ñandú\";2)", T("dú")},
      {{}, "=DERECHA(\"ñandú\";0)", T("")},
      {{}, "=DERECHA(\"ñandú\")", T("ú")},
      {{}, "=DERECHA(\"ab\";5)", T("ab")},
      {{}, "=LARGO(\"ñandú\")", N(5)},
      {{}, "=LARGO(\"€ y 😀\")", N(5)},
      {{}, "=LARGO(A1)", N(0)},
      {{}, "=LARGO(1/0)", kDiv0},
      {{}, "=MAYUSC(\"árbol\")", T("ÁRBOL")},
      {{}, "=MINUSC(\"ÁRBOL Ñandú\")", T("árbol ñandú")},
      {{}, "=ESPACIOS(\"  a   b \")", T("a b")},
      {{}, "=ESPACIOS(\"   \")", T("")},
      {{}, "=DIA(45366)", N(15)},
      {{}, "=MES(45366)", N(3)},
      {{}, "=AÑO(45366)", N(2024)},
      {{}, "=AÑO(61)", N(1900)},
      {{}, "=MES(61)", N(3)},
      {{}, "=DIA(45366,75)", N(15)},
      {{}, "=DIAS(45366;45352)", N(14)},
      {{}, "=DIAS(45352;45366)", N(-14)},
      {{}, "=MES(\"abc\")", kValor},
  };
  comprobar(comunes);

  const std::vector<Caso> propias = {
      // Numbers join in the general format, with the decimal comma; booleans in Spanish.
      {{}, "=CONCATENAR(\"abc\";1,5;VERDADERO)", T("abc1,5VERDADERO")},
      {mezcla, "=CONCATENAR(A1:A3)", T("abc1,5")},
      {mezcla, "=CONCATENAR(A1:A4)", kDiv0},
      {{{"A1", "=NOEXISTE()"}}, "=CONCATENAR(A1:A2;1/0)", kNombre},
      {{}, "=LARGO(VERDADERO)", N(9)},
      {{}, "=LARGO(1/3)", N(12)},
      {{{"A1", "x"}}, "=LARGO(A1:A1)", kValor},
      {{}, "=LARGO(\"a\";\"b\")", kValor},
      {{}, "=IZQUIERDA()", kValor},
      {{}, "=IZQUIERDA(\"abc\";1;2)", kValor},
      {{}, "=IZQUIERDA(\"abc\";-0,5)", kValor},
      {{}, "=IZQUIERDA(\"abc\";\"x\")", kValor},
      {{}, "=IZQUIERDA(1/0;\"x\")", kDiv0},
      {{}, "=DERECHA(\"abc\";1/0)", kDiv0},
      // Only the Latin-1 letters of the two-byte block change case.
      {{}, "=MAYUSC(\"ÿœ straße\")", T("ÿœ STRAßE")},
      {{}, "=MINUSC(\"ŒΣ\")", T("ŒΣ")},
      {{}, "=MAYUSC(\"×÷\")", T("×÷")},
      // Only the space character is trimmed.
      {{}, "=ESPACIOS(\" a\tb  c \")", T("a\tb c")},
      {{}, "=ESPACIOS(\"a  \xC2\xA0 b\")", T("a \xC2\xA0 b")},
      // A negative length is "#¡VALOR!"; "DIAS" counts whole days.
      {{}, "=IZQUIERDA(\"ñandú\";-1)", kValor},
      {{}, "=DIAS(10,9;1,1)", N(9)},
      // Date texts read as their serials.
      {{}, "=AÑO(\"15/3/2024\")", N(2024)},
      {{}, "=MES(\"15/3/2024\")", N(3)},
      {{}, "=DIA(\"15/3/2024\")", N(15)},
      {{}, "=DIAS(\"15/3/2024\";\"1/3/2024\")", N(14)},
      {{}, "=DIAS(\"1/3/2024\";\"15/3/2024\")", N(-14)},
      {{}, "=DIA(1)", N(1)},
      {{}, "=AÑO(-5)", N(1900)},
      {{{"A1", "1"}}, "=DIA(A1:A1)", kValor},
      {{}, "=DIA()", kValor},
      {{}, "=DIAS(1)", kValor},
      {{}, "=DIAS(1;1/0)", kDiv0},
      {{}, "=AÑO(2958465)", N(9999)},
      {{}, "=HOY(1)", kValor},
      {{}, "=AHORA(1)", kValor},
  };
  comprobar(propias);
}

TEST(FuncionesTexto, LargoIzquierdaYDerechaCortanComoLaDivisionEnCaracteres) {
  // Cut and stray sequences included: the functions count and cut exactly the pieces of the split.
  const auto llamar = [](const char* nombre, std::vector<motor_formulas::Arg> args) {
    for (const auto& e : motor_formulas::funcionesTexto())
      if (std::string(e.nombre) == nombre) {
        motor_formulas::Evaluador ev(nullptr, 0);
        return e.funcion(args, ev);
      }
    return kNombre;
  };
  const std::string textos[] = {"", "ñandú", "€ y 😀", "a\xC3", "\x80zz", "\x80zzz", "\xE2\x82zz\xC3\xA1",
                                "\xF0\x9F\x98", "x\xFF\xFEyz"};
  for (const std::string& t : textos) {
    const std::vector<std::string> piezas = motor_formulas::puntosDeCodigo(t);
    EXPECT_TRUE(igual(llamar("LARGO", {motor_formulas::Arg::desdeValor(T(t))}), N(double(piezas.size()))));
    for (size_t n = 0; n <= piezas.size() + 1; ++n) {
      std::string izquierda, derecha;
      for (size_t i = 0; i < piezas.size(); ++i) {
        if (i < n) izquierda += piezas[i];
        if (i + n >= piezas.size()) derecha += piezas[i];
      }
      const auto args = [&] {
        return std::vector<motor_formulas::Arg>{motor_formulas::Arg::desdeValor(T(t)),
                                                motor_formulas::Arg::desdeValor(N(double(n)))};
      };
      EXPECT_TRUE(igual(llamar("IZQUIERDA", args()), T(izquierda))) << t << " " << n;
      EXPECT_TRUE(igual(llamar("DERECHA", args()), T(derecha))) << t << " " << n;
    }
  }
}

TEST(FuncionesTexto, HoyYAhoraLeenElRelojEnHoraLocal) {
  setenv("TZ", "ART3", 1);  // three hours behind UTC, no daylight saving
  tzset();
  // 2024-03-15 02:30:45 UTC is still the 14th in local time.
  motor_formulas::establecerReloj([] { return std::time_t(1710469845); });
  Planilla p;
  EXPECT_TRUE(igual(p.evaluar("=HOY()"), N(45365)));
  EXPECT_TRUE(igual(p.evaluar("=AHORA()"), N(45365 + (23 * 3600 + 30 * 60 + 45) / 86400.0)));
  EXPECT_TRUE(igual(p.evaluar("=DIA(HOY())"), N(14)));
  motor_formulas::establecerReloj({});
  const double hoy = p.evaluar("=HOY()").numero;
  const double ahora = p.evaluar("=AHORA()").numero;
  EXPECT_GE(ahora - hoy, 0);
  EXPECT_LT(ahora - hoy, 1.00001);  // the day may turn between the two readings
  EXPECT_GT(hoy, 45292);
}

TEST(FuncionesTexto, ConcatenarNoCreceSinLimite) {
  // A 4 MiB text joined four times fills the longest entry a cell may hold; one byte more is refused.
  Planilla p;
  p.poner("A1", "=IZQUIERDA(\"x\")");
  nucleo::Celda& semilla = p.libro.hoja(0).celdaMut(0, 0);
  semilla.valor = nucleo::Valor::deTexto(std::string(4u << 20, 'x'));
  EXPECT_TRUE(igual(p.evaluar("=LARGO(CONCATENAR(A1;A1))"), N(8u << 20)));
  EXPECT_TRUE(igual(p.evaluar("=LARGO(CONCATENAR(A1;A1;A1;A1))"), N(16u << 20)));
  EXPECT_TRUE(igual(p.evaluar("=CONCATENAR(A1;A1;A1;A1;\"y\")"), kValor));
  EXPECT_TRUE(igual(p.evaluar("=CONCATENAR(A1:A1;A1:A1;A1:A1;A1:A1;A1:A1)"), kValor));
}
