// Conditional aggregates and logical functions.
//
// The aggregates walk only the non-empty cells of their ranges, so whole columns cost what they
// hold: an empty cell never adds to a sum, and for a count the empty cells are met or not all at
// once.

#include "motor_formulas/evaluador.h"
#include "motor_formulas/funciones.h"

namespace motor_formulas {

namespace {

using nucleo::TipoValor;
using nucleo::Valor;

// The criterion argument: a range gives "#¡VALOR!", an error value itself (or "#¡VALOR!" when
// `pasarError` is false).
bool leerCriterio(const Arg& arg, bool pasarError, Criterio& criterio, Valor& error) {
  if (arg.esRango) {
    error = errorValor();
    return false;
  }
  if (arg.escalar.tipo == TipoValor::Error) {
    error = pasarError ? arg.escalar : errorValor();
    return false;
  }
  criterio = Criterio::desdeValor(arg.escalar);
  return true;
}

// Sum and count of the numbers of `suma` at the positions where `rango` meets `criterio`.
void sumarDonde(const Matriz& rango, const Criterio& criterio, const Matriz& suma, double& total,
                double& cuenta) {
  const bool mismo = &rango == &suma;
  suma.recorrer([&](uint64_t i, const Valor& v) {
    if (v.tipo != TipoValor::Numero) return true;
    if (mismo ? criterio.cumple(v) : criterio.cumple(rango.valor(i))) {
      total += v.numero;
      ++cuenta;
    }
    return true;
  });
}

// The common steps of "SUMAR.SI" and "PROMEDIO.SI"; false with the error to return.
bool sumarSi(std::vector<Arg>& args, double& total, double& cuenta, Valor& error) {
  if (args.size() < 2 || args.size() > 3) {
    error = errorValor();
    return false;
  }
  const Matriz rango = comoMatriz(args[0]);
  Criterio criterio;
  if (!leerCriterio(args[1], true, criterio, error)) return false;
  if (args.size() == 3) {
    const Matriz suma = comoMatriz(args[2]);
    if (suma.celdas() != rango.celdas()) {
      error = errorValor();
      return false;
    }
    sumarDonde(rango, criterio, suma, total, cuenta);
  } else {
    sumarDonde(rango, criterio, rango, total, cuenta);
  }
  return true;
}

Valor sumarSi(std::vector<Arg>& args, Evaluador&) {
  double total = 0, cuenta = 0;
  Valor error;
  if (!sumarSi(args, total, cuenta, error)) return error;
  return Valor::deNumero(total);
}

Valor promedioSi(std::vector<Arg>& args, Evaluador&) {
  double total = 0, cuenta = 0;
  Valor error;
  if (!sumarSi(args, total, cuenta, error)) return error;
  if (cuenta == 0) return Valor::deError(nucleo::ErrorCelda::DivCero);
  return Valor::deNumero(total / cuenta);
}

Valor contarSi(std::vector<Arg>& args, Evaluador&) {
  if (args.size() != 2) return errorValor();
  const Matriz rango = comoMatriz(args[0]);
  Criterio criterio;
  Valor error;
  if (!leerCriterio(args[1], true, criterio, error)) return error;
  double n = 0;
  const uint64_t llenas = rango.recorrer([&](uint64_t, const Valor& v) {
    if (criterio.cumple(v)) ++n;
    return true;
  });
  if (criterio.cumple(Valor())) n += double(rango.celdas() - llenas);
  return Valor::deNumero(n);
}

Valor sumarSiConjunto(std::vector<Arg>& args, Evaluador&) {
  if (args.size() < 3 || args.size() % 2 == 0) return errorValor();
  const Matriz suma = comoMatriz(args[0]);
  std::vector<Matriz> rangos;
  std::vector<Criterio> criterios;
  for (size_t k = 1; k < args.size(); k += 2) {
    rangos.push_back(comoMatriz(args[k]));
    if (rangos.back().celdas() != suma.celdas()) return errorValor();
    Criterio c;
    Valor error;
    if (!leerCriterio(args[k + 1], false, c, error)) return error;
    criterios.push_back(std::move(c));
  }
  double total = 0;
  suma.recorrer([&](uint64_t i, const Valor& v) {
    if (v.tipo != TipoValor::Numero) return true;
    for (size_t k = 0; k < rangos.size(); ++k)
      if (!criterios[k].cumple(rangos[k].valor(i))) return true;
    total += v.numero;
    return true;
  });
  return Valor::deNumero(total);
}

// "Y" and "O": the logical fold of every value counted; the first error met is the result.
Valor plegarLogico(std::vector<Arg>& args, bool esY) {
  if (args.empty()) return errorValor();
  bool resultado = esY;
  const auto contar = [&](bool b) { resultado = esY ? (resultado && b) : (resultado || b); };
  for (const Arg& a : args) {
    if (a.esRango) {
      Valor error;
      if (!recorrerSinError(a, [&](const Valor& v) {
            if (v.tipo == TipoValor::Numero) contar(v.numero != 0);
            if (v.tipo == TipoValor::Logico) contar(v.logico);
          }, error))
        return error;
      continue;
    }
    bool b = false;
    nucleo::ErrorCelda codigo = nucleo::ErrorCelda::Ninguno;
    if (!Evaluador::aLogico(a.escalar, b, codigo)) return Valor::deError(codigo);
    contar(b);
  }
  return Valor::deLogico(resultado);
}

Valor funcionY(std::vector<Arg>& args, Evaluador&) { return plegarLogico(args, true); }
Valor funcionO(std::vector<Arg>& args, Evaluador&) { return plegarLogico(args, false); }

Valor funcionNo(std::vector<Arg>& args, Evaluador&) {
  if (args.size() != 1 || args[0].esRango) return errorValor();
  bool b = false;
  nucleo::ErrorCelda codigo = nucleo::ErrorCelda::Ninguno;
  if (!Evaluador::aLogico(args[0].escalar, b, codigo)) return Valor::deError(codigo);
  return Valor::deLogico(!b);
}

}  // namespace

const std::vector<EntradaCatalogo>& funcionesCondicionales() {
  static const std::vector<EntradaCatalogo> lista = {
      {"SUMAR.SI", sumarSi},
      {"CONTAR.SI", contarSi},
      {"PROMEDIO.SI", promedioSi},
      {"SUMAR.SI.CONJUNTO", sumarSiConjunto},
      {"Y", funcionY},
      {"O", funcionO},
      {"NO", funcionNo},
  };
  return lista;
}

}  // namespace motor_formulas
