#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "nucleo/mapa_ids.h"
#include "nucleo/tipos.h"

using namespace nucleo;

namespace {

using Referencia = std::map<uint64_t, std::set<uint64_t>>;

// Every entry of the map against the reference, both ways, and the views' own counts.
void comprobarIgual(const MapaDependientes& mapa, const Referencia& ref, const std::string& donde) {
  ASSERT_EQ(mapa.size(), ref.size()) << donde;
  for (const auto& [id, conjunto] : ref) {
    const VistaIds v = mapa.de(id);
    ASSERT_EQ(v.size(), conjunto.size()) << donde << " id " << id;
    ASSERT_EQ(v.ordenados(), std::vector<uint64_t>(conjunto.begin(), conjunto.end())) << donde << " id " << id;
    for (uint64_t x : conjunto) ASSERT_EQ(v.count(x), 1u) << donde;
    ASSERT_EQ(v.count(claveCelda(9, 9, 9)), 0u) << donde;
  }
  size_t vistas = 0;
  for (const auto& [id, v] : mapa) {
    ++vistas;
    ASSERT_EQ(ref.count(id), 1u) << donde << " id " << id;
  }
  ASSERT_EQ(vistas, ref.size()) << donde;
}

void agregar(MapaDependientes& m, Referencia& ref, uint64_t id, uint64_t x) {
  m.agregar(id, x);
  ref[id].insert(x);
}

void quitar(MapaDependientes& m, Referencia& ref, uint64_t id, uint64_t x) {
  m.quitar(id, x);
  auto it = ref.find(id);
  if (it == ref.end()) return;
  it->second.erase(x);
  if (it->second.empty()) ref.erase(it);
}

}  // namespace

// One set grown past each of its forms (the slot itself, a block, a hash set) and emptied again
// in several orders, beside sets of the neighbouring cells that must stay untouched.
TEST(MapaIds, UnConjuntoCreceYMenguaPorTodasSusFormas) {
  enum Orden { Ascendente, Descendente, Alternado };
  struct Caso {
    const char* nombre;
    size_t ids;
    Orden orden;
  };
  const Caso casos[] = {
      {"uno, en la ranura", 1, Ascendente},
      {"dos, a un bloque y de vuelta", 2, Descendente},
      {"nueve, a conjunto disperso", MapaDependientes::kMaxLineal + 1, Ascendente},
      {"cuarenta, el disperso crece y mengua", 40, Alternado},
      {"mil, quitados desde el primero", 1000, Ascendente},
      {"mil, quitados desde el último", 1000, Descendente},
  };
  for (const Caso& caso : casos) {
    MapaDependientes m;
    Referencia ref;
    const uint64_t celda = claveCelda(0, 0, 1);
    agregar(m, ref, claveCelda(0, 1, 1), claveCelda(0, 7, 7));  // a neighbour in the same run
    std::vector<uint64_t> ids;
    for (size_t i = 0; i < caso.ids; ++i) ids.push_back(claveCelda(0, int32_t(i), 3));
    for (uint64_t x : ids) {
      agregar(m, ref, celda, x);
      agregar(m, ref, celda, x);  // again: nothing changes
      ASSERT_NO_FATAL_FAILURE(comprobarIgual(m, ref, caso.nombre));
    }
    std::vector<uint64_t> orden = ids;
    if (caso.orden == Descendente) orden.assign(ids.rbegin(), ids.rend());
    if (caso.orden == Alternado)
      for (size_t i = 0; i < orden.size(); ++i) orden[i] = ids[i % 2 ? ids.size() - 1 - i / 2 : i / 2];
    for (uint64_t x : orden) {
      quitar(m, ref, celda, x);
      quitar(m, ref, celda, x);  // no longer there: nothing changes
      ASSERT_NO_FATAL_FAILURE(comprobarIgual(m, ref, caso.nombre));
    }
    EXPECT_EQ(m.count(celda), 0u) << caso.nombre << ": an emptied set goes";
    EXPECT_EQ(m.size(), 1u) << caso.nombre;
  }
}

// Random edits on few ids, so that entries collide in the table and in the hash sets, probe runs
// wrap around the end and removals have to move entries back.
TEST(MapaIds, EdicionesAlAzarCoincidenConUnMapaDeReferencia) {
  for (uint32_t semilla = 1; semilla <= 20; ++semilla) {
    std::mt19937 azar(semilla);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    MapaDependientes m;
    Referencia ref;
    const int claves = entre(3, 40), valores = entre(2, 60);
    for (int paso = 0; paso < 3000; ++paso) {
      const uint64_t id = claveCelda(entre(0, 1), entre(0, claves), entre(0, 1));
      const uint64_t x = claveCelda(0, entre(0, valores), 0);
      if (entre(0, 9) < 6) agregar(m, ref, id, x);
      else quitar(m, ref, id, x);
      if (paso % 97 == 0) ASSERT_NO_FATAL_FAILURE(comprobarIgual(m, ref, "semilla " + std::to_string(semilla)));
    }
    ASSERT_NO_FATAL_FAILURE(comprobarIgual(m, ref, "semilla " + std::to_string(semilla)));
  }
}

TEST(MapaIds, LasListasDePrecedentesGuardanSuOrdenYSeReemplazan) {
  MapaPrecedentes m;
  const uint64_t f = claveCelda(0, 4, 4), g = claveCelda(0, 5, 4);
  const std::vector<std::vector<uint64_t>> listas = {
      {1}, {1, 2}, {1, 2, 3}, {5, 6, 7, 8, 9}, {4, 8}, {7}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}};
  m.fijar(g, {42, 43, 44});
  for (const auto& lista : listas) {
    m.fijar(f, lista);
    EXPECT_EQ(m.de(f).enVector(), lista);
    EXPECT_TRUE(m.de(f) == lista);
    EXPECT_EQ(m.de(g).enVector(), (std::vector<uint64_t>{42, 43, 44})) << "the neighbour keeps its list";
  }
  // A replacement names what goes and what comes, and nothing at all for the same list.
  std::vector<uint64_t> quitados, agregados;
  auto quitado = [&](uint64_t p) { quitados.push_back(p); };
  auto agregado = [&](uint64_t p) { agregados.push_back(p); };
  EXPECT_FALSE(m.reemplazar(f, listas.back(), quitado, agregado));
  EXPECT_TRUE(quitados.empty() && agregados.empty());
  EXPECT_TRUE(m.reemplazar(f, {3, 30}, quitado, agregado));
  EXPECT_EQ(quitados, listas.back());
  EXPECT_EQ(agregados, (std::vector<uint64_t>{3, 30}));
  EXPECT_EQ(m.de(f).enVector(), (std::vector<uint64_t>{3, 30}));
  EXPECT_TRUE(m.reemplazar(claveCelda(0, 9, 9), {8}, quitado, agregado));
  EXPECT_EQ(m.de(claveCelda(0, 9, 9)).enVector(), std::vector<uint64_t>{8});
  EXPECT_TRUE(m.reemplazar(claveCelda(0, 9, 9), {}, quitado, agregado));
  EXPECT_EQ(m.count(claveCelda(0, 9, 9)), 0u);

  m.fijar(f, std::vector<uint64_t>{});
  EXPECT_EQ(m.count(f), 0u) << "an empty list removes the entry";
  EXPECT_FALSE(m.quitar(f));
  EXPECT_TRUE(m.quitar(g));
  EXPECT_TRUE(m.empty());
  EXPECT_TRUE(m.de(g).empty());
}

// Blocks given back are taken again: a set that keeps growing and shrinking holds its memory.
TEST(MapaIds, LosBloquesDevueltosSeReusan) {
  MapaDependientes dep;
  MapaPrecedentes pre;
  auto ronda = [&] {
    for (uint64_t x = 0; x < 100; ++x) dep.agregar(7, x);
    for (uint64_t x = 0; x < 100; ++x) dep.quitar(7, x);
    std::vector<uint64_t> lista;
    for (uint64_t n = 1; n < 40; ++n) {
      lista.push_back(n);
      pre.fijar(7, lista);
    }
  };
  ronda();
  const size_t tras1 = dep.bytesReservados() + pre.bytesReservados();
  for (int i = 0; i < 50; ++i) ronda();
  EXPECT_EQ(dep.bytesReservados() + pre.bytesReservados(), tras1);
}

TEST(MapaIds, UnaCopiaEsIndependienteYUnMovidoQuedaVacio) {
  MapaDependientes m;
  for (uint64_t x = 0; x < 20; ++x) m.agregar(1, x);
  m.agregar(2, 5);
  m.agregar(3, 5);
  m.agregar(3, 6);
  const MapaDependientes copia = m;
  EXPECT_TRUE(copia == m);
  for (uint64_t x = 0; x < 20; ++x) m.quitar(1, x);
  m.agregar(2, 9);
  m.quitar(3, 6);
  EXPECT_FALSE(copia == m);
  EXPECT_EQ(copia.de(1).size(), 20u);
  EXPECT_EQ(copia.de(2).ordenados(), (std::vector<uint64_t>{5}));
  EXPECT_EQ(copia.de(3).ordenados(), (std::vector<uint64_t>{5, 6}));

  // Equal sets are equal whatever order their ids were added in.
  MapaDependientes a, b;
  for (uint64_t x : {1, 2, 3}) a.agregar(0, x);
  for (uint64_t x : {3, 1, 2}) b.agregar(0, x);
  EXPECT_TRUE(a == b);
  b.quitar(0, 2);
  b.agregar(0, 4);
  EXPECT_FALSE(a == b);

  MapaDependientes movido = std::move(m);
  EXPECT_EQ(movido.size(), 2u);
  EXPECT_TRUE(m.empty());  // NOLINT: the moved-from map is specified as empty
  EXPECT_EQ(m.begin(), m.end());
  m.agregar(1, 1);
  EXPECT_EQ(m.de(1).ordenados(), (std::vector<uint64_t>{1}));
}

// Large sets are sorted by their bytes: ids that differ in sheet, row and column, and in one byte
// only, come out ascending all the same.
TEST(MapaIds, UnConjuntoGrandeSaleOrdenado) {
  struct Caso {
    const char* nombre;
    uint64_t (*id)(int i);
  };
  const Caso casos[] = {
      {"hojas, filas y columnas", [](int i) { return claveCelda(i % 3, (i * 7919) % 65536, i % 300); }},
      {"una columna", [](int i) { return claveCelda(0, i, 2); }},
      {"una fila", [](int i) { return claveCelda(0, 0, i); }},
  };
  for (const Caso& caso : casos) {
    std::mt19937 azar(7);
    std::vector<uint64_t> ids;
    for (int i = 0; i < 9000; ++i) ids.push_back(caso.id(i));
    std::shuffle(ids.begin(), ids.end(), azar);
    MapaDependientes m;
    for (uint64_t x : ids) m.agregar(1, x);
    for (size_t i = 0; i < 2000; ++i) m.quitar(1, ids[i]);
    std::vector<uint64_t> esperado(ids.begin() + 2000, ids.end());
    std::sort(esperado.begin(), esperado.end());
    esperado.erase(std::unique(esperado.begin(), esperado.end()), esperado.end());
    EXPECT_EQ(m.de(1).ordenados(), esperado) << caso.nombre;
    std::vector<uint64_t> salida = {5};
    m.de(1).anexarOrdenados(salida);
    EXPECT_EQ(salida.size(), esperado.size() + 1) << caso.nombre;
    EXPECT_TRUE(std::equal(esperado.begin(), esperado.end(), salida.begin() + 1)) << caso.nombre << ": appended after what was there";
  }
}

// Rows moved as an insertion or a deletion moves them, keys and values alike, with the ids of the
// deleted rows dropped: both maps give the model's entries, sets of every form shrink into valid
// ones, and the maps keep working under edits afterwards.
TEST(MapaIds, UnRemapeoMueveClavesYValoresComoElModelo) {
  struct Caso {
    const char* nombre;
    int32_t pos;
    int32_t delta;  // > 0 inserts rows at pos, < 0 deletes −delta rows from pos
  };
  const Caso casos[] = {
      {"insertar al principio", 0, 1},
      {"insertar en medio", 20, 3},
      {"insertar tras todo", 500, 2},
      {"borrar una fila", 7, -1},
      {"borrar casi todas", 1, -60},
      {"borrar un bloque del medio", 10, -25},
  };
  for (const Caso& caso : casos) {
    for (uint32_t semilla = 1; semilla <= 8; ++semilla) {
      std::mt19937 azar(semilla);
      auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
      auto mover = [&](uint64_t id, uint64_t& nuevo) {
        int64_t fila = filaDeClaveCelda(id);
        if (hojaDeClaveCelda(id) == 0 && fila >= caso.pos) {
          if (caso.delta < 0 && fila < int64_t(caso.pos) - caso.delta) return false;
          fila += caso.delta;
        }
        nuevo = claveCelda(hojaDeClaveCelda(id), int32_t(fila), columnaDeClaveCelda(id));
        return true;
      };
      // Sets of one id up to a few hundred: slot, pair, block and hash set.
      MapaDependientes dep;
      Referencia ref;
      MapaPrecedentes prec;
      std::map<uint64_t, std::vector<uint64_t>> listas;
      for (int k = 0; k < 40; ++k) {
        const uint64_t id = claveCelda(entre(0, 1), entre(0, 70), entre(0, 3));
        const int cuantos = k % 4 == 0 ? entre(9, 300) : entre(1, 9);
        for (int i = 0; i < cuantos; ++i) agregar(dep, ref, id, claveCelda(entre(0, 1), entre(0, 90), entre(4, 6)));
        std::set<uint64_t> lista;
        for (int i = 0; i < cuantos; ++i) lista.insert(claveCelda(entre(0, 1), entre(0, 90), entre(0, 2)));
        listas[id].assign(lista.begin(), lista.end());
        prec.fijar(id, listas[id]);
      }
      dep.remapear(mover);
      prec.remapear(mover);
      Referencia refMovida;
      for (const auto& [id, conjunto] : ref) {
        uint64_t nuevo = 0;
        if (!mover(id, nuevo)) continue;
        for (uint64_t x : conjunto) {
          uint64_t y = 0;
          if (mover(x, y)) refMovida[nuevo].insert(y);
        }
      }
      const std::string donde = std::string(caso.nombre) + ", semilla " + std::to_string(semilla);
      ASSERT_NO_FATAL_FAILURE(comprobarIgual(dep, refMovida, donde));
      size_t conLista = 0;
      for (const auto& [id, lista] : listas) {
        uint64_t nuevo = 0;
        if (!mover(id, nuevo)) continue;
        std::vector<uint64_t> esperada;
        for (uint64_t x : lista) {
          uint64_t y = 0;
          if (mover(x, y)) esperada.push_back(y);
        }
        if (esperada.empty()) continue;
        ++conLista;
        EXPECT_EQ(prec.de(nuevo).enVector(), esperada) << donde;
      }
      EXPECT_EQ(prec.size(), conLista) << donde;
      // Edits after the move find every set in a form they can grow and shrink from.
      for (int paso = 0; paso < 2000; ++paso) {
        const uint64_t id = claveCelda(entre(0, 1), entre(0, 70), entre(0, 3));
        const uint64_t x = claveCelda(entre(0, 1), entre(0, 90), entre(4, 6));
        if (entre(0, 9) < 4) agregar(dep, refMovida, id, x);
        else quitar(dep, refMovida, id, x);
      }
      ASSERT_NO_FATAL_FAILURE(comprobarIgual(dep, refMovida, donde + ", tras editar"));
    }
  }
}
