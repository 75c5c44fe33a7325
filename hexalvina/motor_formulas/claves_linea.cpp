#include "motor_formulas/claves_linea.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "motor_formulas/evaluador.h"
#include "motor_formulas/funciones.h"

namespace motor_formulas {

using nucleo::TipoValor;
using nucleo::Valor;

void ClavesLinea::agregar(uint32_t posicion, const Valor& valor) {
  posiciones_.push_back(posicion);
  valores_.push_back(valor);
}

namespace {

// The bits of a number as a key: -0 and 0 are one key, as == has them.
uint64_t bitsDe(double x) {
  if (x == 0) x = 0;
  uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Every bit of the number moves the slot: keys such as 0, 3, 6 … differ only in a few bits.
uint64_t mezclar(uint64_t b) {
  b ^= b >> 33;
  b *= 0xff51afd7ed558ccdULL;
  b ^= b >> 33;
  b *= 0xc4ceb9fe1a85ec53ULL;
  b ^= b >> 33;
  return b;
}

}  // namespace

void ClavesLinea::construirNumeros() {
  numerosHechos_ = true;
  size_t n = 0;
  for (const Valor& v : valores_) n += v.tipo == TipoValor::Numero;
  size_t capacidad = 16;
  while (capacidad < 2 * n) capacidad *= 2;
  numeros_.assign(capacidad, {0, kVacia});
  // NaN equals nothing; the first index of a number is kept.
  for (uint32_t k = 0; k < valores_.size(); ++k) {
    const Valor& v = valores_[k];
    if (v.tipo != TipoValor::Numero || std::isnan(v.numero)) continue;
    const uint64_t b = bitsDe(v.numero);
    for (size_t i = mezclar(b) & (capacidad - 1);; i = (i + 1) & (capacidad - 1)) {
      if (numeros_[i].second == kVacia) {
        numeros_[i] = {b, k};
        break;
      }
      if (numeros_[i].first == b) break;
    }
  }
}

int64_t ClavesLinea::primeraConNumero(double x) {
  if (!numerosHechos_) construirNumeros();
  if (std::isnan(x)) return kNinguna;
  const uint64_t b = bitsDe(x);
  const size_t mascara = numeros_.size() - 1;
  for (size_t i = mezclar(b) & mascara;; i = (i + 1) & mascara) {
    if (numeros_[i].second == kVacia) return kNinguna;
    if (numeros_[i].first == b) return int64_t(posiciones_[numeros_[i].second]);
  }
}

int64_t ClavesLinea::primeraConTexto(const std::string& minusculas) {
  if (!textosHechos_) {
    textosHechos_ = true;
    textos_.reserve(valores_.size());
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
    if (tipo == TipoValor::Texto) {
      o.minusculas.push_back(cambiarCaso(v.texto, false));
      const uint32_t j = uint32_t(o.minusculas.size() - 1);
      const bool primera = j == 0;
      o.textoMaximo.push_back(primera || o.minusculas[j] > o.minusculas[o.textoMaximo.back()] ? j : o.textoMaximo.back());
      o.textoMinimo.push_back(primera || o.minusculas[j] < o.minusculas[o.textoMinimo.back()] ? j : o.textoMinimo.back());
    } else {
      o.conNaN = o.conNaN || std::isnan(v.numero);
      const bool primera = o.maximos.empty();
      o.maximos.push_back(primera || v.numero > o.maximos.back() ? v.numero : o.maximos.back());
      o.minimos.push_back(primera || v.numero < o.minimos.back() ? v.numero : o.minimos.back());
    }
  }
  return o;
}

bool ClavesLinea::ordenada(const Valor& buscado, bool ascendente, int64_t& posicion) {
  posicion = kNinguna;
  if (buscado.tipo != TipoValor::Numero && buscado.tipo != TipoValor::Texto) return true;  // nothing compares
  const Orden& o = orden(buscado.tipo);
  if (o.conNaN) return false;
  // The walk stops at the first key beyond the lookup value: the first j whose running extreme is
  // beyond it. The best key is the one before.
  size_t j = 0;
  if (buscado.tipo == TipoValor::Numero) {
    const double x = buscado.numero;
    j = ascendente ? size_t(std::upper_bound(o.maximos.begin(), o.maximos.end(), x) - o.maximos.begin())
                   : size_t(std::upper_bound(o.minimos.begin(), o.minimos.end(), x, std::greater<double>()) -
                            o.minimos.begin());
  } else {
    // std::string orders bytes as unsigned, as the walk compares the lower-cased texts.
    const std::string x = cambiarCaso(buscado.texto, false);
    const std::vector<uint32_t>& extremos = ascendente ? o.textoMaximo : o.textoMinimo;
    j = size_t(std::partition_point(extremos.begin(), extremos.end(),
                                    [&](uint32_t k) { return ascendente ? o.minusculas[k] <= x : o.minusculas[k] >= x; }) -
               extremos.begin());
  }
  if (j > 0) posicion = int64_t(posiciones_[o.entradas[j - 1]]);
  return true;
}

}  // namespace motor_formulas
