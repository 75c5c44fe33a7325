/*
 * Converts a thesaurus text into an SQLite table with one row per headword, holding its folded
 * key, numbered senses and a list of synonyms without repeats. construirBase opens the input and a
 * temporary database, then llenar pulls lines through leerLinea, splits them with partir and
 * inserts the rows inside one transaction. Base owns the connection, and its scope ends before the
 * temporary file is renamed or removed. Errors travel back as a false result plus a message in the
 * shared error string.
 */
#include "diccionario/generador.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <cstdlib>

#include "diccionario/diccionario.h"

namespace diccionario {

namespace {

// Latin-1 byte values equal their Unicode code points, so a byte from 0x80 up becomes exactly two
// UTF-8 bytes: 0xF1 gives 0xC3 0xB1.
std::string latin1AUtf8(const std::string& s) {
  std::string r;
  r.reserve(s.size() + s.size() / 8);
  for (unsigned char c : s) {
    if (c < 0x80) {
      r += char(c);
    } else {
      r += char(0xC0 | (c >> 6));
      r += char(0x80 | (c & 0x3F));
    }
  }
  return r;
}

// Empty fields are kept and the result has at least one element, even for an empty line, so llenar
// may read campos[0] unchecked.
std::vector<std::string> partir(const std::string& s, char sep) {
  std::vector<std::string> r;
  size_t a = 0;
  for (size_t b; (b = s.find(sep, a)) != std::string::npos; a = b + 1) r.push_back(s.substr(a, b - a));
  r.push_back(s.substr(a));
  return r;
}

bool leerLinea(std::istream& in, std::string& linea) {
  if (!std::getline(in, linea)) return false;
  // The stream is opened in binary mode, so the carriage return of a CRLF line end is still there.
  if (!linea.empty() && linea.back() == '\r') linea.pop_back();
  linea = latin1AUtf8(linea);
  return true;
}

struct Base {
  sqlite3* db = nullptr;
  ~Base() { sqlite3_close(db); }
  bool ejecutar(const char* sql, std::string& error) {
    char* msj = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msj) == SQLITE_OK) return true;
    error = msj ? msj : "error de SQLite";
    sqlite3_free(msj);
    return false;
  }
};

// If a step fails the transaction stays open. Closing the connection rolls it back, and
// construirBase deletes the file.
bool llenar(std::istream& in, Base& base, std::string& error) {
  if (!base.ejecutar("PRAGMA journal_mode=DELETE;"
                     "CREATE TABLE palabras(clave TEXT NOT NULL, palabra TEXT NOT NULL, definicion TEXT,"
                     " tipo TEXT, sinonimos TEXT, origen TEXT);"
                     "BEGIN;",
                     error))
    return false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(base.db, "INSERT INTO palabras VALUES(?1,?2,?3,'',?4,'')", -1, &st, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(base.db);
    return false;
  }
  std::string linea;
  leerLinea(in, linea);  // the encoding line
  bool bien = true;
  while (bien && leerLinea(in, linea)) {
    // The last bar parts headword from count: "casa|2" gives "casa" and 2. Lines without a bar, or
    // with nothing before it, are skipped.
    const size_t barra = linea.rfind('|');
    if (barra == std::string::npos || barra == 0) continue;
    const std::string palabra = linea.substr(0, barra);
    const long sentidos = std::strtol(linea.c_str() + barra + 1, nullptr, 10);
    std::string definicion, sinonimos;
    std::vector<std::string> vistos;
    // The sense lines are read into the same buffer as the headword line, which is why palabra and
    // sentidos were taken out first. A file that ends early just ends the entry.
    for (long k = 0; k < sentidos && leerLinea(in, linea); ++k) {
      std::vector<std::string> campos = partir(linea, '|');
      std::string grupo;
      for (size_t c = 1; c < campos.size(); ++c) {
        if (campos[c].empty()) continue;
        if (!grupo.empty()) grupo += ", ";
        grupo += campos[c];
        // The headword and repeated words stay in the sense's text but not in the synonym list:
        // senses "hogar, vivienda" and "familia, hogar" list "hogar, vivienda, familia".
        bool visto = campos[c] == palabra;
        for (const std::string& v : vistos) visto = visto || v == campos[c];
        if (visto) continue;
        vistos.push_back(campos[c]);
        if (!sinonimos.empty()) sinonimos += ", ";
        sinonimos += campos[c];
      }
      // An empty sense still uses up its number, since the number comes from k and not from the
      // senses written.
      if (grupo.empty()) continue;
      const std::string clase = campos[0] == "-" ? std::string() : campos[0] + " ";
      if (!definicion.empty()) definicion += " ";
      definicion += std::to_string(k + 1) + ". " + clase + grupo + ".";
    }
    const std::string clave = normaliza(palabra);
    sqlite3_bind_text(st, 1, clave.c_str(), int(clave.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, palabra.c_str(), int(palabra.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, definicion.c_str(), int(definicion.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, sinonimos.c_str(), int(sinonimos.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) {
      error = sqlite3_errmsg(base.db);
      bien = false;
    }
    // A stepped statement must be reset before new values can be bound for the next headword.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // Building the index once after the inserts is cheaper than updating it for each row.
  return bien && base.ejecutar("CREATE INDEX palabras_clave ON palabras(clave); COMMIT;", error);
}

}  // namespace

bool construirBase(const std::string& rutaTesauro, const std::string& rutaBase, std::string& error) {
  std::ifstream in(rutaTesauro, std::ios::binary);
  if (!in) {
    error = "no se pudo leer " + rutaTesauro;
    return false;
  }
  const std::string temporal = rutaBase + ".tmp";
  // A temporary file left by an interrupted run would already hold the table and make CREATE TABLE
  // fail.
  std::remove(temporal.c_str());
  bool bien = false;
  {
    Base base;
    if (sqlite3_open_v2(temporal.c_str(), &base.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      error = "no se pudo crear " + temporal;
    else
      bien = llenar(in, base, error);
  }
  if (bien && std::rename(temporal.c_str(), rutaBase.c_str()) != 0) {
    error = "no se pudo escribir " + rutaBase;
    bien = false;
  }
  if (!bien) std::remove(temporal.c_str());
  return bien;
}

}  // namespace diccionario
