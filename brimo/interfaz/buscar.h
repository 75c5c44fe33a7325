#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nucleo {
class Documento;
}

namespace interfaz {

// One occurrence of the searched text; offsets are bytes of the paragraph's joined runs.
struct Coincidencia {
  int32_t seccion = 0;
  int32_t bloque = 0;
  int32_t fila = -1;
  int32_t columna = -1;
  int32_t inicio = 0;
  int32_t fin = 0;
};

// ASCII and Latin-1 capitals folded byte for byte; the length never changes.
std::string aMinusculaBuscar(const std::string& s);

// Non-overlapping occurrences in paragraphs and visible table cells, in document order.
std::vector<Coincidencia> buscarCoincidencias(const nucleo::Documento& doc, const std::string& texto,
                                              bool coincidirMayusculas);

}  // namespace interfaz
