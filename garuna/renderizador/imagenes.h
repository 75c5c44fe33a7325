#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <vector>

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
    // Halvings of the picture, made on demand: level k is 2^-(k+1) of its size.
    std::vector<cairo_surface_t*> reducciones;
    // The picture at the sizes it was last drawn at, when smaller than the picture itself, the
    // latest first: the canvas, the slide list and the show each draw it at their own size.
    std::vector<cairo_surface_t*> ajustadas;
  };

  std::map<uint64_t, Entrada> entradas;
  uint64_t decodificaciones = 0;  // how many times a picture was decoded, for tests and benchmarks

  bool inicializar();
  cairo_surface_t* obtener(const nucleo::Elemento& e);
  // The picture for drawing at `escala` device pixels per picture pixel: below one half, a cached
  // reduction, so that a large photo in a small box is not filtered from full size on every frame.
  cairo_surface_t* obtenerParaEscala(const nucleo::Elemento& e, double escala);
  // The picture reduced to exactly ancho × alto device pixels, kept while the element is drawn at
  // that size: a still picture then costs a plain copy per frame instead of a filtered reduction.
  cairo_surface_t* obtenerAjustada(const nucleo::Elemento& e, int ancho, int alto);
  void limpiar();
  void destruir();

  // The decoder: any format Qt reads, first frame, premultiplied; null on failure.
  static cairo_surface_t* decodificar(const nucleo::BytesCompartidos& bytes);

private:
  static void soltar(Entrada& entrada);
};

}  // namespace renderizador
