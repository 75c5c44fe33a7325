// Mathematical and statistical functions.

#include <algorithm>
#include <cmath>
#include <map>

#include "motor_formulas/evaluador.h"
#include "motor_formulas/funciones.h"

namespace motor_formulas {

namespace {

using nucleo::TipoValor;
using nucleo::Valor;

// A strict weak order for doubles that NaN can reach (a cached "PAGO" result, say): NaN after
// every number, all NaN alike.
bool menorTotal(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}
struct MenorTotal {
  bool operator()(double a, double b) const { return menorTotal(a, b); }
};

// Applies `calculo` to the collected numbers, or returns the error that stopped the collection.
template <class Calculo>
Valor conNumeros(const std::vector<Arg>& args, Calculo calculo) {
  std::vector<double> x;
  nucleo::ErrorCelda codigo = nucleo::ErrorCelda::Ninguno;
  if (!recolectarNumeros(args, x, codigo)) return Valor::deError(codigo);
  return calculo(x);
}

// The adding and counting functions walk their arguments once, in order, holding nothing.
template <class Paso>
Valor recorriendo(const std::vector<Arg>& args, Paso paso) {
  nucleo::ErrorCelda codigo = nucleo::ErrorCelda::Ninguno;
  if (!recorrerNumeros(args, [&](double n) {
        paso(n);
        return true;
      }, codigo))
    return Valor::deError(codigo);
  return Valor();
}

Valor suma(std::vector<Arg>& args, Evaluador&) {
  double s = 0;
  // A first argument down one column may come from the recalculation's running sums: the very
  // additions the walk below would make, in the same order, from the same 0.
  if (!args.empty()) {
    const Arg& a = args.front();
    nucleo::ErrorCelda error = nucleo::ErrorCelda::Ninguno;
    if (a.esRango && !a.propios && a.hoja && a.indice && a.columnas == 1 && a.filaInicio >= 0 &&
        a.colInicio >= 0 &&
        a.indice->sumaDesdeArriba(a.hoja, a.colInicio, a.filaInicio, a.filaInicio + a.filas - 1, s, error)) {
      if (error != nucleo::ErrorCelda::Ninguno) return Valor::deError(error);
      std::vector<Arg> resto;
      if (args.size() == 1) return Valor::deNumero(s);
      resto.reserve(args.size() - 1);
      for (size_t i = 1; i < args.size(); ++i) resto.push_back(std::move(args[i]));
      Valor e = recorriendo(resto, [&](double n) { s += n; });
      return e.tipo == TipoValor::Error ? e : Valor::deNumero(s);
    }
  }
  Valor e = recorriendo(args, [&](double n) { s += n; });
  return e.tipo == TipoValor::Error ? e : Valor::deNumero(s);
}

Valor producto(std::vector<Arg>& args, Evaluador&) {
  double p = 1;
  size_t cuantos = 0;
  Valor e = recorriendo(args, [&](double n) {
    p *= n;
    ++cuantos;
  });
  if (e.tipo == TipoValor::Error) return e;
  return Valor::deNumero(cuantos == 0 ? 0 : p);
}

// The sum (added in order) and the count of the numbers, or the error that stopped the walk.
Valor sumaYCuenta(const std::vector<Arg>& args, double& s, size_t& cuantos) {
  s = 0;
  cuantos = 0;
  return recorriendo(args, [&](double n) {
    s += n;
    ++cuantos;
  });
}

Valor promedio(std::vector<Arg>& args, Evaluador&) {
  double s = 0;
  size_t cuantos = 0;
  Valor e = sumaYCuenta(args, s, cuantos);
  if (e.tipo == TipoValor::Error) return e;
  if (cuantos == 0) return Valor::deError(nucleo::ErrorCelda::DivCero);
  return Valor::deNumero(s / double(cuantos));
}

Valor mediana(std::vector<Arg>& args, Evaluador&) {
  return conNumeros(args, [](std::vector<double>& x) {
    if (x.empty()) return errorValor();
    std::sort(x.begin(), x.end(), menorTotal);
    const size_t n = x.size();
    if (n % 2 == 1) return Valor::deNumero(x[n / 2]);
    return Valor::deNumero((x[n / 2] + x[n / 2 - 1]) * 0.5);
  });
}

Valor moda(std::vector<Arg>& args, Evaluador&) {
  return conNumeros(args, [](std::vector<double>& x) {
    std::map<double, size_t, MenorTotal> cuenta;
    for (double n : x) ++cuenta[n];
    // Ascending walk: among equal counts the smallest value keeps the place.
    double mejor = 0;
    size_t mejorCuenta = 1;
    for (const auto& [valor, veces] : cuenta)
      if (veces > mejorCuenta) {
        mejor = valor;
        mejorCuenta = veces;
      }
    if (mejorCuenta == 1) return errorValor();
    return Valor::deNumero(mejor);
  });
}

// "MAX" (mayor) and "MIN"; 0 without numbers.
Valor extremo(const std::vector<Arg>& args, bool mayor) {
  double m = 0;
  bool primero = true;
  Valor e = recorriendo(args, [&](double n) {
    if (primero) {
      m = n;
      primero = false;
    } else if (mayor ? n > m : n < m) {
      m = n;
    }
  });
  return e.tipo == TipoValor::Error ? e : Valor::deNumero(m);
}

Valor maximo(std::vector<Arg>& args, Evaluador&) { return extremo(args, true); }
Valor minimo(std::vector<Arg>& args, Evaluador&) { return extremo(args, false); }

// Two walks in the same order (mean, then squares) give the very sums a collected list gives,
// without holding the numbers.
Valor desvest(std::vector<Arg>& args, Evaluador&) {
  double s = 0;
  size_t cuantos = 0;
  Valor e = sumaYCuenta(args, s, cuantos);
  if (e.tipo == TipoValor::Error) return e;
  if (cuantos < 2) return Valor::deError(nucleo::ErrorCelda::DivCero);
  const double media = s / double(cuantos);
  double cuadrados = 0;
  recorriendo(args, [&](double n) { cuadrados += (n - media) * (n - media); });
  return Valor::deNumero(std::sqrt(cuadrados / double(cuantos - 1)));
}

Valor contar(std::vector<Arg>& args, Evaluador&) {
  double n = 0;
  for (const Arg& a : args) {
    if (a.esRango) {
      a.recorrer([&](int32_t, int32_t, const Valor& v) {
        if (v.tipo == TipoValor::Numero) ++n;
        return true;
      });
    } else if (a.escalar.tipo == TipoValor::Numero || a.escalar.tipo == TipoValor::Logico) {
      ++n;
    }
  }
  return Valor::deNumero(n);
}

Valor contara(std::vector<Arg>& args, Evaluador&) {
  double n = 0;
  for (const Arg& a : args) {
    if (a.esRango)
      n += double(a.recorrer([](int32_t, int32_t, const Valor&) { return true; }));
    else if (a.escalar.tipo != TipoValor::Vacio)
      ++n;
  }
  return Valor::deNumero(n);
}

// Reads exactly `cuantos` single numbers into x, or gives the result to return.
bool leerNumeros(std::vector<Arg>& args, size_t cuantos, double* x, Valor& error) {
  if (args.size() != cuantos) {
    error = errorValor();
    return false;
  }
  for (size_t i = 0; i < cuantos; ++i)
    if (!leerNumero(args[i], x[i], error)) return false;
  return true;
}

Valor redondear(std::vector<Arg>& args, Evaluador&) {
  double x[2];
  Valor error;
  if (!leerNumeros(args, 2, x, error)) return error;
  const double t = std::trunc(x[1]);
  const int32_t d = t >= -2147483648.0 && t <= 2147483647.0 ? int32_t(t) : INT32_MIN;
  const double f = std::pow(10.0, double(d));
  return Valor::deNumero(std::round(x[0] * f) / f);
}

Valor potencia(std::vector<Arg>& args, Evaluador&) {
  double x[2];
  Valor error;
  if (!leerNumeros(args, 2, x, error)) return error;
  const double r = std::pow(x[0], x[1]);
  if (!std::isfinite(r)) return errorValor();
  return Valor::deNumero(r);
}

Valor raiz(std::vector<Arg>& args, Evaluador&) {
  double x = 0;
  Valor error;
  if (!leerNumeros(args, 1, &x, error)) return error;
  if (!(x >= 0)) return errorValor();
  return Valor::deNumero(std::sqrt(x));
}

Valor absoluto(std::vector<Arg>& args, Evaluador&) {
  double x = 0;
  Valor error;
  if (!leerNumeros(args, 1, &x, error)) return error;
  return Valor::deNumero(std::fabs(x));
}

Valor entero(std::vector<Arg>& args, Evaluador&) {
  double x = 0;
  Valor error;
  if (!leerNumeros(args, 1, &x, error)) return error;
  return Valor::deNumero(std::floor(x));
}

Valor residuo(std::vector<Arg>& args, Evaluador&) {
  double x[2];
  Valor error;
  if (!leerNumeros(args, 2, x, error)) return error;
  if (x[1] == 0) return Valor::deError(nucleo::ErrorCelda::DivCero);
  return Valor::deNumero(x[0] - x[1] * std::floor(x[0] / x[1]));
}

}  // namespace

const std::vector<EntradaCatalogo>& funcionesMatematicas() {
  static const std::vector<EntradaCatalogo> lista = {
      {"SUMA", suma},         {"PRODUCTO", producto}, {"REDONDEAR", redondear},
      {"POTENCIA", potencia}, {"RAIZ", raiz},         {"ABS", absoluto},
      {"ENTERO", entero},     {"RESIDUO", residuo},   {"PROMEDIO", promedio},
      {"MEDIANA", mediana},   {"MODA", moda},         {"CONTAR", contar},
      {"CONTARA", contara},   {"MAX", maximo},        {"MIN", minimo},
      {"DESVEST", desvest},
  };
  return lista;
}

}  // namespace motor_formulas
