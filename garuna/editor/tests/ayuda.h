#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "editor/editor.h"
#include "nucleo/presentacion.h"
#include "nucleo/serializador.h"

namespace prueba {

// A shape element with the given box; id 0 until inserted.
inline nucleo::Elemento caja(double x, double y, double ancho, double alto, double rotacion = 0) {
  nucleo::Elemento e;
  e.x = x;
  e.y = y;
  e.ancho = ancho;
  e.alto = alto;
  e.rotacion = rotacion;
  e.contenido = nucleo::ContenidoForma{};
  return e;
}

// Puts elements straight on the current slide with fresh ids (no history), layers as given.
inline uint64_t poner(nucleo::Presentacion& p, nucleo::Elemento e, int32_t capa = 0, size_t diapo = 0) {
  e.id = p.tomarId();
  e.capa = capa;
  p.diapositivas[diapo].elementos.push_back(e);
  return e.id;
}

// The file's bytes, with the id counter left out of the comparison: ids are never handed back.
inline std::vector<uint8_t> bytesDe(const nucleo::Presentacion& p) {
  nucleo::Presentacion copia = p;
  copia.siguienteId = 1;
  std::vector<uint8_t> bytes;
  if (!nucleo::Serializador::serializar(copia, bytes)) ADD_FAILURE() << "no se pudo serializar";
  return bytes;
}

}  // namespace prueba
