/*
 * Looks words up in a read-only SQLite file by a key in lower case without accents, and tells
 * whether a definition is no more than a list of synonyms. The stored keys must be folded just as
 * `normaliza` folds what is typed, or nothing matches. A file has to be opened first; until then,
 * or when a query cannot be prepared, searches come back empty. Exact lookups compare the accents
 * again afterwards, while prefix lookups work on the key alone.
 */
#include "diccionario/diccionario.h"

#include <algorithm>

#include <sqlite3.h>

#include "nucleo/utf8.h"

namespace diccionario {

namespace {

// Knows lower-case letters only, so capitals must be lowered before. Letters such as ç and å stay
// as they are.
uint32_t plegar(uint32_t cp) {
  if (cp >= 0xE0 && cp <= 0xE4) return 'a';
  if (cp >= 0xE8 && cp <= 0xEB) return 'e';
  if (cp >= 0xEC && cp <= 0xEF) return 'i';
  if (cp == 0xF1) return 'n';
  if (cp >= 0xF2 && cp <= 0xF6) return 'o';
  if (cp >= 0xF9 && cp <= 0xFC) return 'u';
  return cp;
}

std::string col(sqlite3_stmt* st, int i) {
  // SQLite gives a null pointer for a NULL column and frees the text at the next step, hence the
  // check and the copy.
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

// The least string above every string that begins with `s` (empty when there is none).
std::string siguientePrefijo(std::string s) {
  while (!s.empty() && uint8_t(s.back()) == 0xFF) s.pop_back();
  // "cas" gives "cat", so the strings from "cas" up to but not including "cat" are those that
  // begin with "cas".
  if (!s.empty()) s.back() = char(uint8_t(s.back()) + 1);
  return s;
}

struct Sentencia {
  sqlite3_stmt* st = nullptr;
  // Finalizing a null statement does nothing, so a failed prepare needs no case of its own.
  ~Sentencia() { sqlite3_finalize(st); }
};

}  // namespace

std::string normaliza(const std::string& palabra, bool plegarAcentos) {
  std::string r;
  r.reserve(palabra.size());
  for (size_t i = 0; i < palabra.size();) {
    bool valido = true;
    uint32_t cp = nucleo::decodificarUtf8(palabra, i, valido);
    // "Árbol" becomes "arbol", or "árbol" when accents are kept. 0xD7 is ×, which sits among the
    // capitals and has no lower case.
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) cp += 0x20;
    if (plegarAcentos) cp = plegar(cp);
    nucleo::agregarUtf8(r, cp);
  }
  return r;
}

struct Diccionario::Privado {
  sqlite3* db = nullptr;
  void cerrar() {
    sqlite3_close(db);
    db = nullptr;
  }
};

Diccionario::Diccionario() : p_(std::make_unique<Privado>()) {}
Diccionario::~Diccionario() { p_->cerrar(); }

bool Diccionario::abrir(const std::string& ruta) {
  // The old file is closed before the new one is tried, so a failed open leaves the dictionary not
  // ready.
  p_->cerrar();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(ruta.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, and it has to be closed too.
    sqlite3_close(db);
    return false;
  }
  // The file is data: no schema trick (views, triggers, functions) runs on our behalf.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  p_->db = db;
  return true;
}

bool Diccionario::listo() const { return p_->db != nullptr; }

Entrada Diccionario::buscar(const std::string& palabra) const {
  Entrada e;
  if (!p_->db) return e;
  Sentencia s;
  // A few headwords share a key ("año" and "ano"): read them all and prefer the one as typed.
  if (sqlite3_prepare_v2(p_->db,
                         "SELECT palabra,definicion,tipo,sinonimos,origen FROM palabras WHERE clave = ?1 "
                         "ORDER BY rowid LIMIT 16",
                         -1, &s.st, nullptr) != SQLITE_OK)
    return e;
  const std::string clave = normaliza(palabra);
  sqlite3_bind_text(s.st, 1, clave.c_str(), int(clave.size()), SQLITE_TRANSIENT);
  const std::string escrita = normaliza(palabra, false);
  while (sqlite3_step(s.st) == SQLITE_ROW) {
    // Compared without case but with accents, which the key has lost.
    const bool igual = normaliza(col(s.st, 0), false) == escrita;
    // The first row is kept as a fallback and gives way just to an exact one. Typing "ano" with
    // "año" stored first takes "año", then replaces it with "ano" and stops.
    if (e.encontrada && !igual) continue;
    e.encontrada = true;
    e.palabra = col(s.st, 0);
    e.definicion = col(s.st, 1);
    e.tipo = col(s.st, 2);
    e.sinonimos = col(s.st, 3);
    e.origen = col(s.st, 4);
    if (igual) break;
  }
  return e;
}

std::vector<std::string> Diccionario::sugerirPrefijo(const std::string& prefijo, int maximo) const {
  std::vector<std::string> r;
  // An empty prefix would match the whole table.
  if (!p_->db || prefijo.empty()) return r;
  const std::string clave = normaliza(prefijo);
  // The part before the first wildcard bounds an index range; LIKE then checks the rest.
  const std::string literal = clave.substr(0, clave.find_first_of("%_"));
  // For "ca%a" the literal part is "ca" and the limit "cb". A prefix that starts with a wildcard
  // has an empty literal and no limit, so the query without ?2 runs.
  const std::string tope = siguientePrefijo(literal);
  Sentencia s;
  const char* sql = tope.empty()
                        ? "SELECT palabra FROM palabras WHERE clave >= ?1 AND clave LIKE ?3 || '%' "
                          "ORDER BY clave LIMIT ?4"
                        : "SELECT palabra FROM palabras WHERE clave >= ?1 AND clave < ?2 AND clave LIKE ?3 || '%' "
                          "ORDER BY clave LIMIT ?4";
  if (sqlite3_prepare_v2(p_->db, sql, -1, &s.st, nullptr) != SQLITE_OK) return r;
  sqlite3_bind_text(s.st, 1, literal.c_str(), int(literal.size()), SQLITE_TRANSIENT);
  if (!tope.empty()) sqlite3_bind_text(s.st, 2, tope.c_str(), int(tope.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(s.st, 3, clave.c_str(), int(clave.size()), SQLITE_TRANSIENT);
  // SQLite takes a negative limit as no limit.
  sqlite3_bind_int(s.st, 4, maximo);
  while (sqlite3_step(s.st) == SQLITE_ROW) r.push_back(col(s.st, 0));
  return r;
}

namespace {

// An empty string gives one empty piece, so the result has at least one element. A comma without a
// space after it does not split.
std::vector<std::string> partirComas(const std::string& s) {
  std::vector<std::string> partes;
  size_t desde = 0;
  for (;;) {
    const size_t coma = s.find(", ", desde);
    partes.push_back(s.substr(desde, coma == std::string::npos ? std::string::npos : coma - desde));
    if (coma == std::string::npos) return partes;
    desde = coma + 2;
  }
}

}  // namespace

// With "casa" as headword and "hogar, nido" as synonyms, "1. (f.) hogar. 2. nido." is true; one
// word outside those makes it false.
bool soloSinonimos(const Entrada& e) {
  if (e.definicion.empty() || e.sinonimos.empty()) return false;
  const std::vector<std::string> sinonimos = partirComas(e.sinonimos);
  auto conocida = [&](const std::string& w) {
    return w == e.palabra || std::find(sinonimos.begin(), sinonimos.end(), w) != sinonimos.end();
  };
  // Senses "N. [class ]a, b, c." one after another, separated by a space.
  const std::string& d = e.definicion;
  size_t i = 0;
  for (int n = 1; i < d.size(); ++n) {
    const std::string numero = std::to_string(n) + ". ";
    if (d.compare(i, numero.size(), numero) != 0) return false;
    i += numero.size();
    // The next number is part of the search, so a full stop inside a sense does not end it.
    const std::string siguiente = ". " + std::to_string(n + 1) + ". ";
    size_t fin = d.find(siguiente, i);
    // No next number means the last sense, which must close with a full stop; that stop is left
    // out of the words.
    if (fin == std::string::npos) {
      if (d.empty() || d.back() != '.') return false;
      fin = d.size() - 1;
    }
    std::string sentido = d.substr(i, fin - i);
    if (!sentido.empty() && sentido[0] == '(') {
      const size_t cierre = sentido.find(") ");
      if (cierre != std::string::npos) sentido.erase(0, cierre + 2);
    }
    for (const std::string& w : partirComas(sentido))
      if (!conocida(w)) return false;
    // Steps over the full stop and the space before the next number, or over the final stop alone,
    // which ends the loop.
    i = fin + (fin + 1 == d.size() ? 1 : 2);
  }
  return true;
}

}  // namespace diccionario
