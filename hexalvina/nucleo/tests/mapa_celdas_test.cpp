#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <iterator>
#include <map>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "nucleo/mapa_celdas.h"

using nucleo::Celda;
using nucleo::MapaCeldas;

namespace {

// The allocation that fails: after this many more succeed (negative: none fails).
long asignacionesHastaFallar = -1;

}  // namespace

void* operator new(std::size_t n) {
  if (asignacionesHastaFallar >= 0 && asignacionesHastaFallar-- == 0) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

// What desplazarLineas should leave: each cell moved on its own, dropped when its line goes or
// falls outside [0, limite); nothing changes when n is 0.
Referencia desplazadas(const Referencia& r, bool filas, int32_t pos, int32_t n, int32_t limite) {
  if (n == 0) return r;
  Referencia nueva;
  for (const auto& [clave, celda] : r) {
    int64_t fila = nucleo::filaDeClaveMapa(clave), col = nucleo::columnaDeClaveMapa(clave);
    int64_t& eje = filas ? fila : col;
    eje = nucleo::lineaDesplazada(eje, pos, n);
    if (eje >= 0 && eje < limite) nueva.emplace(nucleo::claveMapaCelda(int32_t(fila), int32_t(col)), celda);
  }
  return nueva;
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
    const int op = int(g() % 16);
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
      case 15: {
        // Whole lines moved at once, pushed past a limit or deleted, on a map that may share its
        // bands with the other copies.
        if (g() % 10) break;
        const bool filas = g() % 2;
        const int32_t pos = int32_t(g() % 90), n = int32_t(g() % 41) - 20;
        const int32_t limite = g() % 2 ? 80 : INT32_MAX;
        m.desplazarLineas(filas, pos, n, limite);
        r = desplazadas(r, filas, pos, n, limite);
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

// Rows and columns inserted and deleted at once, at the edges of the bands and past them, with the
// map's bands shared with a copy, its own, or some of each: the result is the model's, the copy
// keeps what it had, and a cell of a band of the map's own is the same cell under its new key.
TEST(MapaCeldas, DesplazarLineasEsComoMoverCadaCeldaPorSuCuenta) {
  struct Caso {
    const char* nombre;
    bool filas;
    int32_t pos, n, limite;
  };
  const int32_t kFilas = nucleo::kMaxFilas, kCols = nucleo::kMaxColumnas;
  const Caso casos[] = {
      {"una fila al comienzo de una banda", true, 32, 1, kFilas},
      {"una fila dentro de una banda", true, 37, 1, kFilas},
      {"tres filas antes de la primera", true, 0, 3, kFilas},
      {"una banda de filas", true, 16, 16, kFilas},
      {"más de dos bandas de filas", true, 5, 40, kFilas},
      {"filas pasado el final de la hoja", true, 500, 2, kFilas},
      {"filas empujadas fuera de la grilla", true, 40, 7, kFilas},
      {"filas empujadas fuera de un límite cercano", true, 20, 9, 70},
      {"borrar una fila al comienzo de una banda", true, 48, -1, kFilas},
      {"borrar dos filas dentro de una banda", true, 33, -2, kFilas},
      {"borrar cruzando bandas", true, 10, -30, kFilas},
      {"borrar bandas enteras", true, 16, -32, kFilas},
      {"borrar la primera fila", true, 0, -1, kFilas},
      // Rows 48 and 49 keep their band, which the rows after the gap then join.
      {"borrar en un hueco", true, 55, -5, kFilas},
      {"borrar desde un hueco hasta pasada la banda", true, 52, -20, kFilas},
      {"borrar hasta pasado el final", true, 60, -100000, kFilas},
      {"borrar las últimas filas de la grilla", true, kFilas - 10, -10, kFilas},
      {"una columna al comienzo", false, 0, 1, kCols},
      {"una columna en medio", false, 3, 1, kCols},
      {"veinte columnas", false, 2, 20, kCols},
      {"columnas empujadas fuera de la grilla", false, 5, 3, kCols},
      {"columnas pasado la última", false, 800, 4, kCols},
      {"borrar una columna", false, 1, -1, kCols},
      {"borrar columnas hasta el borde", false, 4, -1000, kCols},
      {"borrar nada", true, 30, 0, kFilas},
  };
  // Rows 0..99 with gaps (rows 50..63 empty: a missing band), columns near both edges, and a few
  // cells on the grid's last rows.
  Referencia base;
  for (int32_t f = 0; f < 100; ++f) {
    if (f >= 50 && f < 64) continue;
    for (int32_t c : {0, 1, 2, 4, 7, kCols - 3, kCols - 1})
      if ((f + c) % 3 != 0) {
        Celda celda;
        celda.tipo = nucleo::TipoCelda::Numero;
        celda.numero = f * 1000 + c;
        celda.entrada = "celda " + std::to_string(f) + "," + std::to_string(c) + std::string(20, '.');
        base.emplace(nucleo::claveMapaCelda(f, c), celda);
      }
  }
  for (int32_t f = kFilas - 20; f < kFilas; f += 3) base[nucleo::claveMapaCelda(f, 5)].numero = f;

  enum class Reparto { Compartidas, Propias, Mezcladas };
  for (const Caso& caso : casos)
    for (Reparto reparto : {Reparto::Compartidas, Reparto::Propias, Reparto::Mezcladas}) {
      SCOPED_TRACE(::testing::Message() << caso.nombre << ", reparto " << int(reparto));
      MapaCeldas m;
      for (const auto& [clave, celda] : base) m.try_emplace(m.end(), clave, celda);
      Referencia esperado = base;
      MapaCeldas copia;
      if (reparto != Reparto::Propias) copia = m;
      if (reparto == Reparto::Mezcladas) {
        // A write in every other band makes that band the map's own again.
        for (int32_t f = 0; f < 100; f += 32) {
          m[nucleo::claveMapaCelda(f + 1, 1)].numero = -1;
          esperado[nucleo::claveMapaCelda(f + 1, 1)].numero = -1;
        }
      }
      // Cells of bands of the map's own, with where each should end up.
      std::vector<std::pair<const Celda*, uint64_t>> seguidas;
      for (auto it = std::as_const(m).begin(); it != m.cend(); ++it) {
        if (reparto == Reparto::Compartidas || (it->first >> 32) % 7 != 1) continue;
        const Referencia sola = desplazadas({{it->first, it->second}}, caso.filas, caso.pos, caso.n, caso.limite);
        if (sola.empty()) continue;
        const bool propia = reparto == Reparto::Propias ||
                            std::as_const(copia).find(it->first) == copia.cend() ||
                            &std::as_const(copia).find(it->first)->second != &it->second;
        if (propia) seguidas.emplace_back(&it->second, sola.begin()->first);
      }

      m.desplazarLineas(caso.filas, caso.pos, caso.n, caso.limite);
      esperado = desplazadas(esperado, caso.filas, caso.pos, caso.n, caso.limite);

      ASSERT_TRUE(igualA(m, esperado));
      if (reparto != Reparto::Propias) EXPECT_TRUE(igualA(copia, base));
      for (const auto& [celda, clave] : seguidas) {
        const auto it = std::as_const(m).find(clave);
        ASSERT_NE(it, m.cend()) << clave;
        EXPECT_EQ(&it->second, celda) << clave;
      }
      // Every key of the model is found, each key just past one is not, and lower_bound agrees
      // on both, across every band.
      for (const auto& [clave, celda] : esperado) {
        for (uint64_t k : {clave, clave + 1}) {
          const auto it = std::as_const(m).find(k);
          ASSERT_EQ(it == m.cend(), esperado.count(k) == 0) << k;
          if (it != m.cend()) EXPECT_EQ(it->second, esperado.at(k));
          const auto cota = std::as_const(m).lower_bound(k);
          const auto cotaEsperada = esperado.lower_bound(k);
          ASSERT_EQ(cota == m.cend(), cotaEsperada == esperado.end()) << k;
          if (cotaEsperada != esperado.end()) EXPECT_EQ(cota->first, cotaEsperada->first);
        }
      }
      // Written afterwards, the map is still a map: a cell added in a moved band is found in order.
      const uint64_t nueva = nucleo::claveMapaCelda(45, 3);
      m[nueva].numero = 7;
      esperado[nueva].numero = 7;
      EXPECT_TRUE(igualA(m, esperado));
      if (reparto != Reparto::Propias) EXPECT_TRUE(igualA(copia, base));
    }
}

// Every allocation desplazarLineas makes is failed in turn: each failure leaves the map as it was
// (and the copy sharing its bands untouched), and the first run that does not fail gives the model.
TEST(MapaCeldas, UnaAsignacionQueFallaAlDesplazarDejaElMapaComoEstaba) {
  struct Caso {
    const char* nombre;
    bool filas;
    int32_t pos, n;
  };
  const Caso casos[] = {
      {"insertar filas", true, 20, 5},
      {"borrar filas hasta un hueco, que se llena", true, 30, -12},
      {"insertar una columna", false, 1, 1},
  };
  Referencia base;
  for (int32_t f = 0; f < 80; ++f) {
    if (f >= 20 && f < 40) continue;
    for (int32_t c = 0; c < 4; ++c) {
      Celda celda;
      celda.numero = f * 10 + c;
      celda.entrada = std::string(30, char('a' + c)) + std::to_string(f);  // on the heap
      base.emplace(nucleo::claveMapaCelda(f, c), celda);
    }
  }
  for (const Caso& caso : casos)
    for (int reparto = 0; reparto < 3; ++reparto) {
      SCOPED_TRACE(::testing::Message() << caso.nombre << ", reparto " << reparto);
      const Referencia esperado = desplazadas(base, caso.filas, caso.pos, caso.n, nucleo::kMaxFilas);
      for (long fallo = 0;; ++fallo) {
        ASSERT_LT(fallo, 100000);
        MapaCeldas m;
        for (const auto& [clave, celda] : base) m.try_emplace(m.end(), clave, celda);
        MapaCeldas copia;
        if (reparto > 0) copia = m;
        if (reparto == 2)
          for (const auto& [clave, celda] : base)
            if ((clave >> 32) % 32 == 5) m[clave] = celda;  // some bands the map's own again
        asignacionesHastaFallar = fallo;
        bool fallido = false;
        try {
          m.desplazarLineas(caso.filas, caso.pos, caso.n, nucleo::kMaxFilas);
        } catch (const std::bad_alloc&) {
          fallido = true;
        }
        asignacionesHastaFallar = -1;
        if (reparto > 0) ASSERT_TRUE(igualA(copia, base)) << "failing allocation " << fallo;
        if (fallido) {
          ASSERT_TRUE(igualA(m, base)) << "failing allocation " << fallo;
          continue;
        }
        ASSERT_TRUE(igualA(m, esperado));
        ASSERT_GT(fallo, 0);  // it allocates: the failures above were tried
        break;
      }
    }
}

}  // namespace
