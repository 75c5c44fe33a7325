#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>

#include "nucleo/bytes_compartidos.h"
#include "renderizador/renderizador.h"

namespace renderizador {

// Decoded pictures, one per image element, kept until its bytes change or the owner clears them.
struct Renderizador::ImplImagenes {
  struct Entrada {
    // A copy of the element's bytes: it keeps the buffer (and so its address) alive, so a freed
    // buffer's address can never come back for another picture and show this one.
    nucleo::BytesCompartidos datos;
    cairo_surface_t* superficie = nullptr;  // null records a decoding failure
  };

  std::map<uint64_t, Entrada> entradas;
  uint64_t decodificaciones = 0;  // how many times a picture was decoded, for tests and benchmarks

  bool inicializar();
  cairo_surface_t* obtener(const nucleo::Elemento& e);
  void limpiar();
  void destruir();

  // The decoder: any format Qt reads, first frame, premultiplied; null on failure.
  static cairo_surface_t* decodificar(const nucleo::BytesCompartidos& bytes);
};

}  // namespace renderizador
