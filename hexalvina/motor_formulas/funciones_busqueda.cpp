// Look-up functions. The searches walk the non-empty cells of the key row or column in order; the
// table is never copied, only the found cell is read. During a recalculation a line searched again
// is answered from tables of its keys (ClavesLinea) that give what the walk gives.

#include <cstring>

#include "motor_formulas/claves_linea.h"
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

enum class Modo { Ascendente, Descendente, Exacta };

// What buscarOrdenado or buscarExacto find over the key line of `rango` (its first column when
// `enColumna`, else its first row), answered from the recalculation's tables of that line when
// there are tables and they can answer; false to walk instead.
bool buscarEnTablas(const Arg& rango, bool enColumna, const Valor& buscado, Modo modo, uint64_t& hallada) {
  if (!rango.esRango || rango.propios || !rango.hoja || !rango.indice || rango.filaInicio < 0 || rango.colInicio < 0)
    return false;
  // Only the exact criteria that a table answers: equal to a number, or to a text without
  // wildcards that an empty cell does not meet.
  Criterio criterio;
  if (modo == Modo::Exacta) {
    criterio = Criterio::desdeValor(buscado);
    if (criterio.op != Criterio::Op::Igual ||
        (!criterio.esNumero && (criterio.texto.empty() || criterio.texto.find_first_of("*?") != std::string::npos)))
      return false;
  }
  ClavesLinea* claves =
      enColumna ? rango.indice->clavesDe(rango.hoja, true, rango.colInicio, rango.filaInicio,
                                         int32_t(int64_t(rango.filaInicio) + rango.filas - 1))
                : rango.indice->clavesDe(rango.hoja, false, rango.filaInicio, rango.colInicio,
                                         int32_t(int64_t(rango.colInicio) + rango.columnas - 1));
  if (!claves) return false;
  int64_t posicion = ClavesLinea::kNinguna;
  if (modo == Modo::Exacta)
    posicion = criterio.esNumero ? claves->primeraConNumero(criterio.numero) : claves->primeraConTexto(criterio.texto);
  else if (!claves->ordenada(buscado, modo == Modo::Ascendente, posicion))
    return false;
  hallada = posicion < 0 ? kNinguna : uint64_t(posicion);
  return true;
}

// The cell at (fila, col) of a table, from the recalculation's column index when it has one.
Valor celdaDe(const Arg& tabla, int32_t fila, int32_t col) {
  Valor v;
  if (tabla.esRango && !tabla.propios && tabla.hoja && tabla.indice && fila >= 0 && col >= 0 && fila < tabla.filas &&
      col < tabla.columnas &&
      tabla.indice->valorEn(tabla.hoja, int32_t(int64_t(tabla.filaInicio) + fila),
                            int32_t(int64_t(tabla.colInicio) + col), v))
    return v;
  return Matriz(tabla).valor(fila, col);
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
  const Recorrido claves = [&](const std::function<bool(uint64_t, const Valor&)>& visita) {
    return vertical ? tabla.recorrerColumna(0, visita) : tabla.recorrerFila(0, visita);
  };
  uint64_t hallada = kNinguna;
  if (!buscarEnTablas(args[1], vertical, buscado, ordenado ? Modo::Ascendente : Modo::Exacta, hallada))
    hallada = ordenado ? buscarOrdenado(claves, buscado, true)
                       : buscarExacto(claves, uint64_t(vertical ? tabla.filas : tabla.columnas), buscado);
  if (hallada == kNinguna) return errorValor();
  return vertical ? celdaDe(args[1], int32_t(hallada), indice - 1) : celdaDe(args[1], indice - 1, int32_t(hallada));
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
  const Modo modo = tipo > 0 ? Modo::Ascendente : (tipo < 0 ? Modo::Descendente : Modo::Exacta);
  uint64_t hallada = kNinguna;
  if (!buscarEnTablas(args[1], vector.columnas == 1, buscado, modo, hallada))
    hallada = modo == Modo::Exacta ? buscarExacto(celdas, vector.celdas(), buscado)
                                   : buscarOrdenado(celdas, buscado, modo == Modo::Ascendente);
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
  return celdaDe(args[0], fila - 1, col - 1);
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
