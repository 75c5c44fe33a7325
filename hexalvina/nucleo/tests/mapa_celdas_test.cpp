#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "nucleo/mapa_celdas.h"

using nucleo::Celda;
using nucleo::MapaCeldas;

namespace {

using Referencia = std::map<uint64_t, Celda>;

// Keys over a few bands, now and then at the ends of the 32-bit row and column ranges.
uint64_t claveAlAzar(std::mt19937& g) {
  static const int32_t filasExtremas[] = {-1, INT32_MIN, INT32_MAX, 65535, 15, 16, 31, 32};
  static const int32_t colsExtremas[] = {-1, 0, 701, INT32_MAX};
  const int32_t fila = g() % 8 == 0 ? filasExtremas[g() % 8] : int32_t(g() % 80);
  const int32_t col = g() % 8 == 0 ? colsExtremas[g() % 4] : int32_t(g() % 12);
  return nucleo::claveMapaCelda(fila, col);
}

Celda celdaAlAzar(std::mt19937& g) {
  Celda c;
  c.tipo = nucleo::TipoCelda::Numero;
  c.numero = double(g() % 1000);
  // Long entries too, so that copies of shared bands own heap text of their own.
  c.entrada = std::to_string(c.numero) + (g() % 2 ? std::string(40, 'x') : "");
  return c;
}

::testing::AssertionResult igualA(const MapaCeldas& m, const Referencia& r) {
  if (m.size() != r.size() || m.empty() != r.empty())
    return ::testing::AssertionFailure() << "size " << m.size() << " against " << r.size();
  auto esperado = r.begin();
  for (const auto& [clave, celda] : m) {
    if (esperado == r.end() || clave != esperado->first || celda != esperado->second)
      return ::testing::AssertionFailure() << "forwards, at key " << clave;
    ++esperado;
  }
  if (esperado != r.end()) return ::testing::AssertionFailure() << "forwards ends early";
  auto alReves = r.rbegin();
  for (auto it = m.rbegin(); it != m.rend(); ++it, ++alReves)
    if (alReves == r.rend() || it->first != alReves->first || it->second != alReves->second)
      return ::testing::AssertionFailure() << "backwards, at key " << it->first;
  if (alReves != r.rend()) return ::testing::AssertionFailure() << "backwards ends early";
  return ::testing::AssertionSuccess();
}

// Random writes of every kind on a few copies of one map, each against a std::map of its own: the
// copies share their bands until written, and every write shows in its own copy only.
TEST(MapaCeldas, SeComportaComoUnMapaOrdenadoEntreCopiasQueDivergen) {
  std::mt19937 g(20261226);
  std::vector<MapaCeldas> mapas(1);
  std::vector<Referencia> refs(1);
  for (int paso = 0; paso < 30000; ++paso) {
    const size_t i = g() % mapas.size();
    MapaCeldas& m = mapas[i];
    Referencia& r = refs[i];
    const uint64_t k = claveAlAzar(g);
    const int op = int(g() % 15);
    SCOPED_TRACE(::testing::Message() << "step " << paso << " op " << op << " key " << k);
    switch (op) {
      case 0: {
        const double v = double(g() % 1000);
        m[k].numero = v;
        r[k].numero = v;
        break;
      }
      case 1: {
        const Celda c = celdaAlAzar(g);
        const auto [it, nueva] = m.try_emplace(k, c);
        ASSERT_EQ(nueva, r.count(k) == 0);
        ASSERT_EQ(it->first, k);
        if (nueva) r.emplace(k, c);
        ASSERT_EQ(it->second, r.at(k));
        break;
      }
      case 2: {
        // Appends in key order through the hint, as a file is read; a key not past the last one too.
        uint64_t clave = k;
        const uint32_t como = g() % 4;
        if (!r.empty() && como == 0) clave = r.rbegin()->first;  // a repeated key stays as it was
        if (!r.empty() && como >= 2) clave = r.rbegin()->first + 1 + g() % 20;
        const Celda c = celdaAlAzar(g);
        const auto it = m.try_emplace(m.end(), clave, c);
        ASSERT_EQ(it->first, clave);
        r.emplace(clave, c);
        ASSERT_EQ(it->second, r.at(clave));
        break;
      }
      case 3:
        ASSERT_EQ(m.erase(k), r.erase(k));
        break;
      case 4: {
        if (r.empty()) break;
        auto elegida = r.begin();
        std::advance(elegida, g() % r.size());
        const uint64_t vieja = elegida->first;
        const Celda celda = elegida->second;
        auto nodo = m.extract(std::as_const(m).find(vieja));
        ASSERT_FALSE(nodo.empty());
        ASSERT_EQ(nodo.key(), vieja);
        ASSERT_EQ(nodo.mapped(), celda);
        r.erase(vieja);
        nodo.key() = k;
        const auto it = m.insert(m.end(), std::move(nodo));
        ASSERT_EQ(it->first, k);
        if (r.count(k)) {
          // Refused: the handle keeps its cell and the one present is returned.
          ASSERT_FALSE(nodo.empty());
          ASSERT_EQ(nodo.mapped(), celda);
          ASSERT_EQ(it->second, r.at(k));
        } else {
          ASSERT_TRUE(nodo.empty());
          r.emplace(k, celda);
          ASSERT_EQ(it->second, celda);
        }
        break;
      }
      case 5: {
        const auto it = m.find(k);
        ASSERT_EQ(it == m.end(), r.count(k) == 0);
        if (it != m.end()) {
          it->second.entrada = "escrita por find";
          r[k].entrada = "escrita por find";
        }
        break;
      }
      case 6: {
        const uint64_t resto = g() % 3;
        for (auto& [clave, celda] : m)
          if (clave % 3 == resto) celda.numero += 1;
        for (auto& [clave, celda] : r)
          if (clave % 3 == resto) celda.numero += 1;
        break;
      }
      case 7: {
        // lower_bound across bands, then a step each way.
        const auto esperado = r.lower_bound(k);
        const auto it = std::as_const(m).lower_bound(k);
        ASSERT_EQ(it == m.cend(), esperado == r.end());
        if (esperado != r.end()) ASSERT_EQ(it->first, esperado->first);
        if (esperado != r.begin()) ASSERT_EQ(std::prev(it)->first, std::prev(esperado)->first);
        auto mut = m.lower_bound(k);
        ASSERT_EQ(mut == m.end(), esperado == r.end());
        if (esperado != r.end()) {
          ASSERT_EQ(mut->first, esperado->first);
          auto siguiente = std::next(esperado);
          ++mut;
          ASSERT_EQ(mut == m.end(), siguiente == r.end());
          if (siguiente != r.end()) ASSERT_EQ(mut->first, siguiente->first);
        }
        break;
      }
      case 8:
        if (mapas.size() < 5) {
          MapaCeldas copia = m;
          Referencia copiaRef = r;
          mapas.push_back(std::move(copia));
          refs.push_back(std::move(copiaRef));
        } else {
          const size_t j = g() % mapas.size();
          mapas[j] = mapas[i];
          refs[j] = refs[i];
        }
        break;
      case 9: {
        // A cell never moves while it exists, whatever else its band gains or loses.
        Celda* p = &m[k];
        r[k];
        for (int n = 0; n < 20; ++n) {
          const uint64_t otra = (k & ~uint64_t(0xFF)) | (g() % 64);
          if (otra == k) continue;
          if (g() % 2) {
            m[otra].numero = 1;
            r[otra].numero = 1;
          } else {
            ASSERT_EQ(m.erase(otra), r.erase(otra));
          }
        }
        ASSERT_EQ(&m.find(k)->second, p);
        break;
      }
      case 10:
        for (size_t j = 0; j < mapas.size(); ++j) ASSERT_EQ(mapas[i] == mapas[j], refs[i] == refs[j]) << j;
        break;
      case 11:
        if (g() % 50 == 0) {
          m.clear();
          r.clear();
        }
        break;
      case 12:
        ASSERT_EQ(m.count(k), r.count(k));
        if (r.count(k)) ASSERT_EQ(std::as_const(m).at(k), r.at(k));
        break;
      case 13: {
        // Drained from the front and rebuilt under shifted keys, as rows are shifted; a key that
        // wraps onto one already there is refused, as a map would.
        if (g() % 10) break;
        const uint64_t salto = uint64_t(g() % 3) << 32;
        MapaCeldas nuevas;
        Referencia nuevasRef;
        while (!m.empty()) {
          auto nodo = m.extract(m.begin());
          nodo.key() += salto;
          nuevas.insert(nuevas.end(), std::move(nodo));
        }
        for (const auto& [clave, celda] : r) nuevasRef.emplace(clave + salto, celda);
        m = std::move(nuevas);
        r = std::move(nuevasRef);
        break;
      }
      case 14: {
        // The first cells taken and put back last to first: each goes in before the others.
        std::vector<MapaCeldas::node_type> nodos;
        for (uint32_t n = g() % 40; n > 0 && !m.empty(); --n) nodos.push_back(m.extract(m.begin()));
        while (!nodos.empty()) {
          const uint64_t clave = nodos.back().key();
          ASSERT_EQ(m.insert(m.end(), std::move(nodos.back()))->first, clave);
          nodos.pop_back();
        }
        break;
      }
    }
    ASSERT_EQ(mapas[i].size(), refs[i].size());  // m and r may have moved with the vectors
    if (paso % 200 == 0)
      for (size_t j = 0; j < mapas.size(); ++j) ASSERT_TRUE(igualA(mapas[j], refs[j])) << "copy " << j;
  }
  for (size_t j = 0; j < mapas.size(); ++j) EXPECT_TRUE(igualA(mapas[j], refs[j])) << "copy " << j;
}

}  // namespace
