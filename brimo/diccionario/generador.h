#pragma once

#include <string>

namespace diccionario {

// Builds the dictionary database from a thesaurus in Debian's MyThes format (ISO-8859-1: a
// headword and its count of senses, then one line per sense listing synonyms). The file is made
// beside `rutaBase` and renamed over it only when complete. False with a message on failure.
bool construirBase(const std::string& rutaTesauro, const std::string& rutaBase, std::string& error);

}  // namespace diccionario
