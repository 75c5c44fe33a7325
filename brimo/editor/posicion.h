#pragma once

#include <cstdint>
#include <tuple>

namespace editor {

// A place in the document's text. zona: 0 body, 1 header, 2 footer, 3 text box of an image or
// shape. fila and columna are -1 outside tables.
struct PosicionTexto {
  int32_t seccion = 0;
  int32_t nodo = 0;
  int32_t offset = 0;
  int32_t fila = -1;
  int32_t columna = -1;
  int32_t zona = 0;
};

// Ordered on (seccion, zona, nodo, fila, columna, offset): the zone before the node.
inline bool operator<(const PosicionTexto& a, const PosicionTexto& b) {
  return std::tie(a.seccion, a.zona, a.nodo, a.fila, a.columna, a.offset) <
         std::tie(b.seccion, b.zona, b.nodo, b.fila, b.columna, b.offset);
}
inline bool operator==(const PosicionTexto& a, const PosicionTexto& b) {
  return a.seccion == b.seccion && a.nodo == b.nodo && a.offset == b.offset && a.fila == b.fila &&
         a.columna == b.columna && a.zona == b.zona;
}
inline bool operator!=(const PosicionTexto& a, const PosicionTexto& b) { return !(a == b); }

// The selected image or shape.
struct PosicionElemento {
  int32_t seccion = 0;
  int32_t nodo = 0;
};

}  // namespace editor
