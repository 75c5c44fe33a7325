// Time-value-of-money functions, with the cash-flow sign convention: money paid out is negative.

#include <cmath>

#include "motor_formulas/evaluador.h"
#include "motor_formulas/funciones.h"

namespace motor_formulas {

namespace {

using nucleo::Valor;

// Reads between `minimo` and `maximo` single numbers into x (absent ones keep their defaults).
bool leerArgumentos(std::vector<Arg>& args, size_t minimo, size_t maximo, double* x, Valor& error) {
  if (args.size() < minimo || args.size() > maximo) {
    error = errorValor();
    return false;
  }
  for (size_t i = 0; i < args.size(); ++i)
    if (!leerNumero(args[i], x[i], error)) return false;
  return true;
}

// The payment-timing flag: any non-zero type means payments at the start of each period.
double momento(double tipo) { return tipo != 0 ? 1 : 0; }

Valor vf(std::vector<Arg>& args, Evaluador&) {
  double x[5] = {0, 0, 0, 0, 0};  // r, n, p, pv, type
  Valor error;
  if (!leerArgumentos(args, 3, 5, x, error)) return error;
  const double r = x[0], n = x[1], p = x[2], pv = x[3], t = momento(x[4]);
  if (r == 0) return Valor::deNumero(-(p * n + pv));
  const double f = std::pow(1 + r, n);
  return Valor::deNumero(-((t * r + 1) * p * (f - 1) / r + pv * f));
}

Valor va(std::vector<Arg>& args, Evaluador&) {
  double x[5] = {0, 0, 0, 0, 0};  // r, n, p, fv, type
  Valor error;
  if (!leerArgumentos(args, 3, 5, x, error)) return error;
  const double r = x[0], n = x[1], p = x[2], fv = x[3], t = momento(x[4]);
  if (r == 0) return Valor::deNumero(-(n * p + fv));
  const double f = std::pow(1 + r, n);
  return Valor::deNumero(-((f - 1) * (t * r + 1) * p / r + fv) / f);
}

Valor pago(std::vector<Arg>& args, Evaluador&) {
  double x[5] = {0, 0, 0, 0, 0};  // r, n, pv, fv, type
  Valor error;
  if (!leerArgumentos(args, 3, 5, x, error)) return error;
  const double r = x[0], n = x[1], pv = x[2], fv = x[3], t = momento(x[4]);
  if (n == 0) return Valor::deError(nucleo::ErrorCelda::DivCero);
  if (r == 0) return Valor::deNumero(-(pv + fv) / n);
  const double f = std::pow(1 + r, n);
  return Valor::deNumero(-(pv * f + fv) * r / ((t * r + 1) * (f - 1)));
}

// What is left at the rate x once the payments, the present and the future value are brought to
// the end of the last period.
double balance(double x, double n, double p, double pv, double fv, double t) {
  if (x == 0) return n * p + pv + fv;
  const double f = std::pow(1 + x, n);
  return (t * x + 1) * p * (f - 1) / x + pv * f + fv;
}

Valor tasa(std::vector<Arg>& args, Evaluador&) {
  double x[6] = {0, 0, 0, 0, 0, 0.1};  // n, p, pv, fv, type, guess
  Valor error;
  if (!leerArgumentos(args, 3, 6, x, error)) return error;
  const double n = x[0], p = x[1], pv = x[2], fv = x[3], t = momento(x[4]);
  constexpr int kPasosMaximos = 100;
  constexpr double kToleranciaBalance = 1e-9;
  constexpr double kPasoDerivada = 1e-6;
  constexpr double kToleranciaPaso = 1e-12;
  double r = x[5] > -1 ? x[5] : 0.1;
  for (int paso = 0; paso < kPasosMaximos; ++paso) {
    const double b = balance(r, n, p, pv, fv, t);
    if (std::fabs(b) < kToleranciaBalance) return Valor::deNumero(r);
    const double d = (balance(r + kPasoDerivada, n, p, pv, fv, t) - b) / kPasoDerivada;
    if (std::isnan(d) || d == 0) return errorValor();
    double siguiente = r - b / d;
    // Newton may jump below -1, where the balance is undefined: halve the way toward -1 instead.
    // Those halvings shrink by themselves, so a short one is no sign of a root: only a Newton step
    // may end the search (else a balance that never reaches zero would give a rate near -1).
    const bool acotado = siguiente <= -1;
    if (acotado) siguiente = (r - 1) * 0.5;
    if (!acotado && std::fabs(siguiente - r) < kToleranciaPaso) return Valor::deNumero(siguiente);
    r = siguiente;
  }
  return errorValor();
}

}  // namespace

const std::vector<EntradaCatalogo>& funcionesFinancieras() {
  static const std::vector<EntradaCatalogo> lista = {
      {"VF", vf},
      {"VA", va},
      {"PAGO", pago},
      {"TASA", tasa},
  };
  return lista;
}

}  // namespace motor_formulas
