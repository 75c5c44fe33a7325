#include "motor_formulas/claves_linea.h"

#include <cmath>

#include "motor_formulas/evaluador.h"
#include "motor_formulas/funciones.h"

namespace motor_formulas {

using nucleo::TipoValor;
using nucleo::Valor;

void ClavesLinea::agregar(uint32_t posicion, const Valor& valor) {
  posiciones_.push_back(posicion);
  valores_.push_back(valor);
}

int64_t ClavesLinea::primeraConNumero(double x) {
  if (!numerosHechos_) {
    numerosHechos_ = true;
    // NaN equals nothing, and -0 and 0 are one key, as == has them.
    for (uint32_t k = 0; k < valores_.size(); ++k) {
      const Valor& v = valores_[k];
      if (v.tipo != TipoValor::Numero || std::isnan(v.numero)) continue;
      numeros_.try_emplace(v.numero == 0 ? 0.0 : v.numero, k);
    }
  }
  if (std::isnan(x)) return kNinguna;
  const auto it = numeros_.find(x == 0 ? 0.0 : x);
  return it == numeros_.end() ? kNinguna : int64_t(posiciones_[it->second]);
}

int64_t ClavesLinea::primeraConTexto(const std::string& minusculas) {
  if (!textosHechos_) {
    textosHechos_ = true;
    // Every kind of key has a text form for the criteria, numbers included.
    for (uint32_t k = 0; k < valores_.size(); ++k) {
      const Valor& v = valores_[k];
      textos_.try_emplace(cambiarCaso(v.tipo == TipoValor::Texto ? v.texto : Evaluador::aTexto(v), false), k);
    }
  }
  const auto it = textos_.find(minusculas);
  return it == textos_.end() ? kNinguna : int64_t(posiciones_[it->second]);
}

ClavesLinea::Orden& ClavesLinea::orden(TipoValor tipo) {
  Orden& o = tipo == TipoValor::Numero ? ordenNumeros_ : ordenTextos_;
  if (o.hecho) return o;
  o.hecho = true;
  for (uint32_t k = 0; k < valores_.size(); ++k) {
    const Valor& v = valores_[k];
    if (v.tipo != tipo) continue;
    o.entradas.push_back(k);
    if (tipo == TipoValor::Texto) o.minusculas.push_back(cambiarCaso(v.texto, false));
    else if (std::isnan(v.numero)) o.conNaN = true;
  }
  const auto mayor = [&](uint32_t a, uint32_t b) {
    return tipo == TipoValor::Numero ? valores_[o.entradas[a]].numero > valores_[o.entradas[b]].numero
                                     : o.minusculas[a].compare(o.minusculas[b]) > 0;
  };
  o.maximos.resize(o.entradas.size());
  o.minimos.resize(o.entradas.size());
  for (uint32_t j = 0; j < o.entradas.size(); ++j) {
    o.maximos[j] = j == 0 || mayor(j, o.maximos[j - 1]) ? j : o.maximos[j - 1];
    o.minimos[j] = j == 0 || mayor(o.minimos[j - 1], j) ? j : o.minimos[j - 1];
  }
  return o;
}

bool ClavesLinea::ordenada(const Valor& buscado, bool ascendente, int64_t& posicion) {
  posicion = kNinguna;
  if (buscado.tipo != TipoValor::Numero && buscado.tipo != TipoValor::Texto) return true;  // nothing compares
  const Orden& o = orden(buscado.tipo);
  if (o.conNaN) return false;
  const std::string minusculas = buscado.tipo == TipoValor::Texto ? cambiarCaso(buscado.texto, false) : std::string();
  // Whether the key at index j of the kind lies beyond the lookup value.
  const auto mas = [&](uint32_t j) {
    int c = 0;
    if (buscado.tipo == TipoValor::Numero) {
      const double x = valores_[o.entradas[j]].numero;
      c = x > buscado.numero ? 1 : (x < buscado.numero ? -1 : 0);
    } else {
      c = o.minusculas[j].compare(minusculas);
    }
    return ascendente ? c > 0 : c < 0;
  };
  const std::vector<uint32_t>& extremos = ascendente ? o.maximos : o.minimos;
  // The walk stops at the first key beyond the lookup value: the first j whose running extreme is
  // beyond it. The best key is the one before.
  size_t bajo = 0, alto = extremos.size();
  while (bajo < alto) {
    const size_t medio = bajo + (alto - bajo) / 2;
    if (mas(extremos[medio])) alto = medio;
    else bajo = medio + 1;
  }
  if (bajo > 0) posicion = int64_t(posiciones_[o.entradas[bajo - 1]]);
  return true;
}

}  // namespace motor_formulas
