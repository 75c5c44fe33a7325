// Build step: the offline dictionary's database from Debian's Spanish thesaurus.
#include <cstdio>
#include <string>

#include "diccionario/generador.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: generar_diccionario tesauro.dat diccionario.db\n");
    return 2;
  }
  std::string error;
  if (!diccionario::construirBase(argv[1], argv[2], error)) {
    std::fprintf(stderr, "generar_diccionario: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
