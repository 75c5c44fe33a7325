// Look-up functions. The searches walk the non-empty cells of the key row or column in order; the
// table is never copied, only the found cell is read.

#include <cstring>

#include "motor_formulas/evaluador.h"
#include "motor_formulas/funciones.h"

namespace motor_formulas {

namespace {

using nucleo::TipoValor;
using nucleo::Valor;

constexpr uint64_t kNinguna = UINT64_MAX;

using Recorrido = std::function<uint64_t(const std::function<bool(uint64_t, const Valor&)>&)>;

// Orders a key against the lookup value for the sorted searches: -1, 0 or 1, or 2 when the two
// cannot be compared (different kinds, or neither a number nor a text). `buscadoMinusculas` is the
// lower-cased lookup text.
int compararClave(const Valor& clave, const Valor& buscado, const std::string& buscadoMinusculas) {
  if (clave.tipo != buscado.tipo) return 2;
  if (buscado.tipo == TipoValor::Numero) {
    if (clave.numero > buscado.numero) return 1;
    if (clave.numero < buscado.numero) return -1;
    return 0;
  }
  if (buscado.tipo != TipoValor::Texto) return 2;
  const int c = cambiarCaso(clave.texto, false).compare(buscadoMinusculas);
  return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// The sorted search: the last comparable key not beyond the lookup value (greater for an ascending
// search, smaller for a descending one), stopping at the first key beyond it. Empty cells are never
// comparable, so walking the non-empty ones is enough.
uint64_t buscarOrdenado(const Recorrido& recorrer, const Valor& buscado, bool ascendente) {
  if (buscado.tipo != TipoValor::Numero && buscado.tipo != TipoValor::Texto) return kNinguna;
  const std::string minusculas =
      buscado.tipo == TipoValor::Texto ? cambiarCaso(buscado.texto, false) : std::string();
  uint64_t mejor = kNinguna;
  recorrer([&](uint64_t i, const Valor& clave) {
    const int c = compararClave(clave, buscado, minusculas);
    if (c == 2) return true;
    if (ascendente ? c > 0 : c < 0) return false;
    mejor = i;
    return true;
  });
  return mejor;
}

// The exact search: the first of `cuantas` positions whose key meets the condition built from the
// lookup value. An empty position counts when the condition accepts an empty value.
uint64_t buscarExacto(const Recorrido& recorrer, uint64_t cuantas, const Valor& buscado) {
  const Criterio criterio = Criterio::desdeValor(buscado);
  const bool aceptaVacias = criterio.cumple(Valor());
  uint64_t siguiente = 0;  // first position not walked yet
  uint64_t hallada = kNinguna;
  recorrer([&](uint64_t i, const Valor& clave) {
    if (aceptaVacias && i > siguiente) {
      hallada = siguiente;
      return false;
    }
    if (criterio.cumple(clave)) {
      hallada = i;
      return false;
    }
    siguiente = i + 1;
    return true;
  });
  if (hallada == kNinguna && aceptaVacias && siguiente < cuantas) hallada = siguiente;
  return hallada;
}

// "BUSCARV" (vertical) and "BUSCARH".
Valor buscar(std::vector<Arg>& args, bool vertical) {
  if (args.size() < 3 || args.size() > 4 || args[0].esRango) return errorValor();
  const Valor& buscado = args[0].escalar;
  if (buscado.tipo == TipoValor::Error) return buscado;
  const Matriz tabla = comoMatriz(args[1]);
  int32_t indice = 0;
  bool dentro = false;
  Valor error;
  if (!leerIndice(args[2], indice, dentro, error)) return error;
  const int32_t limite = vertical ? tabla.columnas : tabla.filas;
  if (!dentro || indice < 1 || indice > limite) return Valor::deError(nucleo::ErrorCelda::Ref);
  bool ordenado = true;
  if (args.size() == 4) {
    nucleo::ErrorCelda codigo = nucleo::ErrorCelda::Ninguno;
    if (!Evaluador::aLogico(args[3].escalar, ordenado, codigo)) return Valor::deError(codigo);
  }
  // An exact look-up of a number down a column of the sheet may come from the recalculation's hash
  // of that column: the same first match the walk below finds.
  const Arg& t = args[1];
  if (vertical && !ordenado && t.esRango && !t.propios && t.hoja && t.indice && t.filaInicio >= 0 &&
      t.colInicio >= 0) {
    const Criterio c = Criterio::desdeValor(buscado);
    int32_t fila = -1;
    if (c.esNumero && c.op == Criterio::Op::Igual &&
        t.indice->primeraFilaConNumero(t.hoja, t.colInicio, t.filaInicio, t.filaInicio + t.filas - 1, c.numero,
                                       fila)) {
      if (fila < 0) return errorValor();
      return tabla.valor(fila - t.filaInicio, indice - 1);
    }
  }
  const Recorrido claves = [&](const std::function<bool(uint64_t, const Valor&)>& visita) {
    return vertical ? tabla.recorrerColumna(0, visita) : tabla.recorrerFila(0, visita);
  };
  const uint64_t hallada = ordenado ? buscarOrdenado(claves, buscado, true)
                                    : buscarExacto(claves, uint64_t(vertical ? tabla.filas : tabla.columnas), buscado);
  if (hallada == kNinguna) return errorValor();
  return vertical ? tabla.valor(int32_t(hallada), indice - 1) : tabla.valor(indice - 1, int32_t(hallada));
}

Valor buscarv(std::vector<Arg>& args, Evaluador&) { return buscar(args, true); }
Valor buscarh(std::vector<Arg>& args, Evaluador&) { return buscar(args, false); }

Valor coincidir(std::vector<Arg>& args, Evaluador&) {
  if (args.size() < 2 || args.size() > 3 || args[0].esRango) return errorValor();
  const Valor& buscado = args[0].escalar;
  if (buscado.tipo == TipoValor::Error) return buscado;
  const Matriz vector = comoMatriz(args[1]);
  if (vector.filas > 1 && vector.columnas > 1) return errorValor();
  double tipo = 1;
  Valor error;
  if (args.size() == 3 && !leerNumero(args[2], tipo, error)) return error;
  const Recorrido celdas = [&](const std::function<bool(uint64_t, const Valor&)>& visita) {
    return vector.recorrer(visita);
  };
  uint64_t hallada = kNinguna;
  if (tipo > 0)
    hallada = buscarOrdenado(celdas, buscado, true);
  else if (tipo < 0)
    hallada = buscarOrdenado(celdas, buscado, false);
  else
    hallada = buscarExacto(celdas, vector.celdas(), buscado);
  if (hallada == kNinguna) return errorValor();
  return Valor::deNumero(double(hallada) + 1);
}

Valor indice(std::vector<Arg>& args, Evaluador&) {
  if (args.size() < 2 || args.size() > 3) return errorValor();
  const Matriz matriz = comoMatriz(args[0]);
  int32_t fila = 0, col = 1;
  bool filaDentro = false, colDentro = true;
  Valor error;
  if (!leerIndice(args[1], fila, filaDentro, error)) return error;
  if (args.size() == 3 && !leerIndice(args[2], col, colDentro, error)) return error;
  if (matriz.filas == 1 && args.size() == 2) {
    col = fila;
    colDentro = filaDentro;
    fila = 1;
    filaDentro = true;
  }
  if (!filaDentro || !colDentro || fila < 1 || fila > matriz.filas || col < 1 || col > matriz.columnas)
    return Valor::deError(nucleo::ErrorCelda::Ref);
  return matriz.valor(fila - 1, col - 1);
}

}  // namespace

const std::vector<EntradaCatalogo>& funcionesBusqueda() {
  static const std::vector<EntradaCatalogo> lista = {
      {"BUSCARV", buscarv},
      {"BUSCARH", buscarh},
      {"INDICE", indice},
      {"COINCIDIR", coincidir},
  };
  return lista;
}

}  // namespace motor_formulas
