#pragma once

#include <memory>
#include <string>
#include <vector>

namespace diccionario {

struct Entrada {
  bool encontrada = false;
  std::string palabra;
  std::string definicion;
  std::string tipo;
  std::string sinonimos;
  std::string origen;
};

// True when the definition holds nothing but the entry's synonyms and the word itself, sense by
// sense ("1. añada, anualidad." beside "añada, anualidad"), as entries built from a thesaurus do:
// the window then shows them once, as synonyms. A sense's leading word class ("(m.)") is no
// meaning of its own either.
bool soloSinonimos(const Entrada& e);

// The search key of a word: lower case, Spanish accents and the tilde of ñ folded away. With
// `plegarAcentos` false only the case is folded (to tell "año" from "ano" under one key).
std::string normaliza(const std::string& palabra, bool plegarAcentos = true);

// The offline Spanish dictionary: an SQLite file that is only ever read.
class Diccionario {
public:
  Diccionario();
  ~Diccionario();
  Diccionario(const Diccionario&) = delete;
  Diccionario& operator=(const Diccionario&) = delete;

  bool abrir(const std::string& ruta);
  bool listo() const;
  // Exact look-up by key; of headwords sharing a key, the one spelled as the query (up to case).
  Entrada buscar(const std::string& palabra) const;
  // Headwords whose key begins with the folded prefix ("%" and "_" keep their LIKE meaning), in
  // key order.
  std::vector<std::string> sugerirPrefijo(const std::string& prefijo, int maximo) const;

private:
  struct Privado;
  std::unique_ptr<Privado> p_;
};

}  // namespace diccionario
