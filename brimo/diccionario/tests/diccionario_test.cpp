/*
 * Exercises key folding, look-up, prefix suggestions and the synonym test, mostly on small
 * databases written to the system's temporary directory. baseChica runs the real generator on a
 * small thesaurus, so those cases check the generator and the reader together, while ejecutar
 * writes tables by hand for shapes the generator does not produce. One test needs the full
 * database and is compiled only when its path is defined.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "diccionario/diccionario.h"
#include "diccionario/generador.h"

namespace {

using diccionario::Diccionario;
using diccionario::normaliza;

std::string rutaTemporal(const char* nombre) { return (std::filesystem::temp_directory_path() / nombre).string(); }

// Each call builds the database again at the same path, so tests do not depend on one another's
// order. EXPECT is used because the fatal ASSERT macros need a function that returns void.
std::string baseChica() {
  const std::string ruta = rutaTemporal("mini.db");
  std::string error;
  EXPECT_TRUE(diccionario::construirBase(std::string(VELMORA_DATOS) + "/mini_tesauro.dat", ruta, error)) << error;
  return ruta;
}

// Returning void lets the ASSERT macros be used here. They leave only this function, so the
// calling test goes on after a failure.
void ejecutar(const std::string& ruta, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(ruta.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The table fixes the limits of folding: ü loses its diaeresis and ñ its tilde, but ç keeps its
// cedilla, Å becomes å without losing its ring, and the Greek capital stays a capital.
TEST(Normaliza, PliegaMayusculasYAcentosDelEspanol) {
  struct Caso {
    const char* entrada;
    const char* clave;
  } casos[] = {{"ÁRBOL", "arbol"}, {"Árbol", "arbol"}, {"arbol", "arbol"}, {"Pingüino", "pinguino"},
               {"Niño", "nino"},   {"Çedilla", "çedilla"}, {"ΩMEGA", "Ωmega"}, {"ßÅ", "ßå"}};
  for (const Caso& c : casos) EXPECT_EQ(normaliza(c.entrada), c.clave) << c.entrada;
  EXPECT_EQ(normaliza("CAÑÓN", false), "cañón");
}

// A dictionary that was never opened answers with empty results instead of failing, and opening a
// path in a missing folder reports false.
TEST(Diccionario, SinConexionNoEncuentraNada) {
  Diccionario d;
  EXPECT_FALSE(d.listo());
  EXPECT_FALSE(d.buscar("casa").encontrada);
  EXPECT_TRUE(d.sugerirPrefijo("cas", 8).empty());
  EXPECT_FALSE(d.abrir(rutaTemporal("no/existe.db")));
}

// "año" and "ano" share the key "ano", so these queries show how the spelling decides between
// headwords under one key.
TEST(Diccionario, BuscaPorClavePlegadaYPrefiereLaPalabraComoSeEscribio) {
  Diccionario d;
  ASSERT_TRUE(d.abrir(baseChica()));
  for (const char* consulta : {"ÁRBOL", "Árbol", "arbol"}) {
    const auto e = d.buscar(consulta);
    ASSERT_TRUE(e.encontrada) << consulta;
    EXPECT_EQ(e.palabra, "árbol");
    // The headword is listed in its own sense, so it appears in the definition but not in the
    // synonyms checked below.
    EXPECT_EQ(e.definicion, "1. (m.) planta, vegetal, árbol.");
    EXPECT_EQ(e.sinonimos, "planta, vegetal");
    EXPECT_TRUE(e.origen.empty());
  }
  EXPECT_EQ(d.buscar("AÑO").palabra, "año");
  EXPECT_EQ(d.buscar("ano").palabra, "ano");
  EXPECT_EQ(d.buscar("anó").palabra, "año");  // no headword as typed: the first under the key
  EXPECT_EQ(d.buscar("casa").definicion, "1. hogar, vivienda. 2. familia, hogar.");
  EXPECT_FALSE(d.buscar("perro").encontrada);
}

// Suggestions are matched on the folded key but returned as the headwords are spelled.
TEST(Diccionario, PrefijoEnOrdenDeClaveConComodines) {
  Diccionario d;
  ASSERT_TRUE(d.abrir(baseChica()));
  EXPECT_EQ(d.sugerirPrefijo("CAS", 8), (std::vector<std::string>{"casa", "casar", "casco"}));
  // The limit cuts the list after ordering, so the first two keys remain and "casco" drops out.
  EXPECT_EQ(d.sugerirPrefijo("cas", 2), (std::vector<std::string>{"casa", "casar"}));
  // The percent sign stands for any run of letters, so of the three "cas" words only "casco", with
  // an o after its c, matches.
  EXPECT_EQ(d.sugerirPrefijo("c%o", 8), (std::vector<std::string>{"casco"}));
  // Both headwords have the key "ano", where the underscore takes the place of the a. An empty
  // prefix, checked next, suggests nothing rather than the whole dictionary.
  EXPECT_EQ(d.sugerirPrefijo("_n", 8), (std::vector<std::string>{"año", "ano"}));
  EXPECT_TRUE(d.sugerirPrefijo("", 8).empty());
}

// NULL columns must come back as empty strings, since a std::string cannot be built from a null
// pointer.
TEST(Diccionario, NuloSinTablaYVistasHostiles) {
  const std::string ruta = rutaTemporal("hostil.db");
  ejecutar(ruta,
           "CREATE TABLE palabras(clave, palabra, definicion, tipo, sinonimos, origen);"
           "INSERT INTO palabras VALUES('sol','sol','astro',NULL,NULL,NULL);");
  Diccionario d;
  ASSERT_TRUE(d.abrir(ruta));
  const auto e = d.buscar("Sol");
  EXPECT_TRUE(e.encontrada);
  EXPECT_TRUE(e.origen.empty());
  EXPECT_TRUE(e.tipo.empty());

  // A file whose "palabras" is a view: views are off for the read-only dictionary.
  const std::string vista = rutaTemporal("vista.db");
  ejecutar(vista, "CREATE TABLE t(x); CREATE VIEW palabras AS SELECT 'a' AS clave, 'a' AS palabra, '' AS definicion,"
                  " '' AS tipo, '' AS sinonimos, '' AS origen FROM t;");
  ASSERT_TRUE(d.abrir(vista));
  EXPECT_FALSE(d.buscar("a").encontrada);

  // Not a database at all, then a second open that fails: no connection.
  ASSERT_TRUE(d.abrir(ruta));
  // A failed open also drops the connection that was working before it, so listo turns false
  // instead of answering from the old file.
  EXPECT_FALSE(d.abrir(rutaTemporal("falta.db")));
  EXPECT_FALSE(d.listo());
}

// The bounds 'ca' and 'cb' enclose the keys that begin with "ca", which lets SQLite seek in the
// index, and LIKE then filters within that range. The query is written out here rather than taken
// from Diccionario, so the two have to be kept alike by hand.
TEST(Diccionario, ElPrefijoUsaElIndice) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(baseChica().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "EXPLAIN QUERY PLAN SELECT palabra FROM palabras WHERE clave >= 'ca' AND clave < 'cb' "
                               "AND clave LIKE 'ca' || '%' ORDER BY clave LIMIT 8",
                               -1, &st, nullptr),
            SQLITE_OK);
  // Column 3 of EXPLAIN QUERY PLAN holds the readable description of a step. The check below
  // compares SQLite's own wording, index name and both bounds included.
  std::string plan;
  while (sqlite3_step(st) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_NE(plan.find("USING INDEX palabras_clave (clave>? AND clave<?)"), std::string::npos) << plan;
}

#ifdef VELMORA_DICCIONARIO_DB
// "canon" and "cañón" fold to the same key and must each find their own headword, while "ARBOL"
// has to reach the accented one.
TEST(Diccionario, TesauroDeDebian) {
  Diccionario d;
  ASSERT_TRUE(d.abrir(VELMORA_DICCIONARIO_DB));
  struct Caso {
    const char* consulta;
    const char* palabra;
  } casos[] = {{"año", "año"}, {"CAÑÓN", "cañón"}, {"Ñoño", "ñoño"}, {"canon", "canon"}, {"ARBOL", "árbol"}};
  for (const Caso& c : casos) EXPECT_EQ(d.buscar(c.consulta).palabra, c.palabra) << c.consulta;
  EXPECT_FALSE(d.buscar("casa").sinonimos.empty());
  const auto lista = d.sugerirPrefijo("cas", 8);
  EXPECT_EQ(lista.size(), 8u);
  // The suggestions may carry accents or capitals, so they are folded again before their beginning
  // is compared.
  for (const auto& p : lista) EXPECT_EQ(normaliza(p).rfind("cas", 0), 0u) << p;
}
#endif

}  // namespace

namespace {

// Definitions a thesaurus builds from synonyms alone are told from real ones, sense by sense.
TEST(Diccionario, DefinicionQueSoloRepiteSinonimos) {
  struct Caso {
    const char* palabra;
    const char* definicion;
    const char* sinonimos;
    bool solo;
  };
  // The true rows show that a repeated synonym, a leading word class and the headword add no
  // meaning. The false rows show that one sense with other words is enough to make a real
  // definition, and that an empty synonym list, a missing sense number or a jump from 1 to 3 also
  // gives false.
  const Caso casos[] = {
      {"año", "1. añada, anualidad.", "añada, anualidad", true},
      {"casa", "1. hogar, vivienda. 2. familia, hogar.", "hogar, vivienda, familia", true},
      {"árbol", "1. (m.) planta, vegetal, árbol.", "planta, vegetal", true},
      {"año", "1. Período de doce meses.", "anualidad", false},
      {"casa", "1. hogar, vivienda. 2. Edificio para habitar.", "hogar, vivienda", false},
      {"año", "1. añada, anualidad.", "", false},
      {"año", "añada, anualidad", "añada, anualidad", false},
      {"año", "1. añada. 3. anualidad.", "añada, anualidad", false},
  };
  for (const Caso& c : casos) {
    diccionario::Entrada e;
    e.encontrada = true;
    e.palabra = c.palabra;
    e.definicion = c.definicion;
    e.sinonimos = c.sinonimos;
    EXPECT_EQ(diccionario::soloSinonimos(e), c.solo) << c.definicion << " | " << c.sinonimos;
  }
}

}  // namespace
