// Financial functions.
//
// `comunes`: rows checked against an independent spreadsheet program (its digits, to its display
// precision); `propias`: rows where this program's rule is its own, with the value that rule gives.

#include <gtest/gtest.h>

#include <cmath>

#include "funciones_prueba.h"

using namespace prueba;

TEST(FuncionesFinancieras, ValorFuturoPresentePagoYTasa) {
  constexpr double kTol = 1e-12;
  const std::vector<Caso> comunes = {
      {{}, "=PAGO(0;12;1200)", N(-100)},
      {{}, "=PAGO(0,01;12;10000)", N(-888.487886783417), kTol},
      {{}, "=PAGO(0,01;12;10000;0;1)", N(-879.690977013284), kTol},
      {{}, "=PAGO(0,05;10;-1000;500)", N(89.7522874827283), kTol},
      {{}, "=PAGO(0;10;1000;-200)", N(-80)},
      {{}, "=VA(0;10;-100)", N(1000)},
      {{}, "=VA(0,05;10;-100)", N(772.173492918482), kTol},
      {{}, "=VA(0,05;10;-100;-50;1)", N(841.477830241444), kTol},
      {{}, "=VF(0,05;2;-100)", N(205), kTol},
      {{}, "=VF(0,05;2;-100;0;1)", N(215.25), kTol},
      {{}, "=VF(0,05;2;0;-100)", N(110.25), kTol},
      {{}, "=VF(0;5;-10;-100)", N(150)},
      {{}, "=TASA(60;-1000;10000)", N(0.0996655252032073), 1e-12},
      {{}, "=TASA(12;-888,487886783417;10000)", N(0.0100000000000004), 1e-12},
      {{}, "=TASA(10;-100;800;0;1)", N(0.0534461673930379), 1e-12},
      {{}, "=TASA(5;0;-100;150)", N(0.0844717711976986), 1e-10},
      {{}, "=VF(1/0;1;1)", kDiv0},
      {{}, "=PAGO(\"x\";1;1)", kValor},
  };
  comprobar(comunes);

  const std::vector<Caso> propias = {
      // No periods cannot be paid off, whatever the rate.
      {{}, "=PAGO(0,05;0;1000)", kDiv0},
      {{}, "=PAGO(0;0;1000)", kDiv0},
      // Any non-zero type means payments at the start of each period.
      {{}, "=VF(0,05;2;-100;0;2)", N(215.25), kTol},
      {{}, "=VF(0,05;2;-100;0;-1)", N(215.25), kTol},
      // Counts, ranges and texts.
      {{}, "=VF(0,05;2)", kValor},
      {{}, "=VF(0,05;2;-100;0;0;1)", kValor},
      {{{"A1", "0,05"}}, "=VF(A1:A1;2;-100)", kValor},
      {{}, "=TASA(12;-100)", kValor},
      {{}, "=TASA(12;-100;1000;0;0;0,1;1)", kValor},
      {{}, "=TASA(60;-1000;10000;0;0;\"x\")", kValor},
      {{}, "=VA(\"5%\";10;-100)", N(772.173492918482), kTol},
      // A rate of -1 is returned as computed: not a number.
      {{}, "=PAGO(-1;2;100;0;1)", N(std::nan(""))},
      {{}, "=TASA(10;0;0;0)", N(0.1)},
      // Money only received never balances: no rate, rather than one crowded against -1.
      {{}, "=TASA(10;100;100)", kValor},
      {{}, "=TASA(3;-10;-100;-5)", kValor},
      // A root close to -1 is still found by Newton steps.
      {{}, "=TASA(2;0;100;-1)", N(-0.9), 1e-9},
  };
  comprobar(propias);
}

TEST(FuncionesFinancieras, TasaRecuperaLaTasaDeUnPagoCalculado) {
  Planilla p;
  p.poner({{"A1", "=PAGO(0,01;12;10000;0;1)"}});
  EXPECT_TRUE(igual(p.evaluar("=TASA(12;A1;10000;0;1)"), N(0.01), 1e-10));
  EXPECT_NEAR(p.evaluar("=TASA(12;A1;10000;0;1)").numero, 0.01, 1e-12);
  p.poner("A2", "=PAGO(0,01;12;10000)");
  EXPECT_NEAR(p.evaluar("=TASA(12;A2;10000)").numero, 0.01, 1e-12);
  // A guess of -1 or below starts from the default instead.
  const nucleo::Valor sin = p.evaluar("=TASA(60;-1000;10000)");
  EXPECT_TRUE(igual(p.evaluar("=TASA(60;-1000;10000;0;0;-2)"), sin));
  EXPECT_TRUE(igual(p.evaluar("=TASA(60;-1000;10000;0;0;0,1)"), sin));
}
