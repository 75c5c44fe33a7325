#pragma once

#include <cairo.h>

#include <QSize>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "nucleo/bytes_compartidos.h"
#include "renderizador/renderizador.h"

namespace renderizador {

// What became of a decoding: a picture, bytes that are no picture, or a picture there was no
// memory for (past the reader's limit, or an allocation that failed).
enum class Decodificacion : uint8_t { Bien, Invalida, SinMemoria };

// Decoded pictures, one per distinct picture: elements whose bytes are equal share one entry,
// whichever buffer holds them. The surfaces of all entries together stay within `presupuesto`
// bytes; past it, the least recently drawn pictures lose their surfaces and are decoded again when
// drawn next.
struct Renderizador::ImplImagenes {
  struct Entrada {
    // A copy of the bytes it was decoded from: it keeps that buffer (and so its address) alive.
    nucleo::BytesCompartidos datos;
    cairo_surface_t* superficie = nullptr;  // the full decode, or null (not made, dropped, failed)
    Decodificacion estado = Decodificacion::Bien;
    bool decodificada = false;  // the size and the state are known (from a decode, or a JPEG's header)
    // A JPEG: its header tells its size, and it decodes straight at a half, a quarter or an eighth.
    bool escalable = false;
    int ancho = 0;
    int alto = 0;
    // Halvings of the picture, made on demand: level k is 2^-(k+1) of its size.
    std::vector<cairo_surface_t*> reducciones;
    // The picture at the sizes it was last drawn at, when smaller than the picture itself, the
    // latest first: the canvas, the slide list and the show each draw it at their own size.
    std::vector<cairo_surface_t*> ajustadas;
    uint64_t uso = 0;  // when it was last asked for, on the cache's own clock
    size_t bytes = 0;  // what its surfaces take
  };

  // Keyed by a hash of the bytes; entries with the same hash are told apart by their bytes.
  std::multimap<uint64_t, Entrada> entradas;
  uint64_t decodificaciones = 0;  // how many times a picture was decoded, for tests and benchmarks
  size_t presupuesto = size_t(512) << 20;
  size_t bytesEnUso = 0;
  // Called once, the first time a picture cannot be decoded for lack of memory.
  std::function<void()> alFaltarMemoria;

  bool inicializar();
  // The full decode of the element's picture, or null.
  cairo_surface_t* obtener(const nucleo::Elemento& e);
  // The picture's entry, decoded at least once (size and state known); null without image bytes.
  // Its full surface may have been dropped since.
  const Entrada* describir(const nucleo::Elemento& e);
  // The picture for drawing at `escala` device pixels per picture pixel: below one half, a cached
  // reduction, so that a large photo in a small box is not filtered from full size on every frame.
  cairo_surface_t* obtenerParaEscala(const nucleo::Elemento& e, double escala);
  // The picture reduced to exactly ancho × alto device pixels, kept while the element is drawn at
  // that size: a still picture then costs a plain copy per frame instead of a filtered reduction.
  cairo_surface_t* obtenerAjustada(const nucleo::Elemento& e, int ancho, int alto);
  void limpiar();
  void destruir();

  // The decoder: any format Qt reads, first frame, premultiplied, within the pixel limit; null on
  // failure, with the reason in `resultado`.
  // `tamano`, when valid, asks the reader for that size (a JPEG is then decoded at it directly).
  static cairo_surface_t* decodificar(const nucleo::BytesCompartidos& bytes, Decodificacion& resultado,
                                      QSize tamano = QSize());
  static cairo_surface_t* decodificar(const nucleo::BytesCompartidos& bytes);

private:
  struct Vinculo {
    nucleo::BytesCompartidos datos;  // keeps the buffer whose address is the key alive
    Entrada* entrada = nullptr;
  };
  // Each buffer drawn once, to its entry, so that a buffer's bytes are hashed only once.
  std::unordered_map<const uint8_t*, Vinculo> porBuffer;
  uint64_t reloj = 0;
  bool avisado = false;

  Entrada* buscar(const nucleo::Elemento& e);
  bool asegurarSuperficie(Entrada& entrada);
  // Size and state, from the header where that is enough (a JPEG), else from a full decode.
  bool conocer(Entrada& entrada);
  // The picture decoded straight at the power-of-two reduction just above ancho × alto and reduced
  // to it; null when it does not apply or fails.
  cairo_surface_t* decodificarReducida(Entrada& entrada, int ancho, int alto);
  cairo_surface_t* paraEscala(Entrada& entrada, double escala);
  void agregarBytes(Entrada& entrada, cairo_surface_t* s);
  // Drops the surfaces of other pictures, least recently used first, until at most `limite` bytes
  // are in use.
  void liberarHasta(Entrada& actual, size_t limite);
  // What the full decode of the picture will take, from what is known or its header; 0 if unknown.
  static size_t bytesEstimados(const Entrada& entrada);
  // Drops surfaces until the budget holds: other pictures first, least recently used first, then
  // the full decode and the halvings of `actual` unless `enUso` is one of them.
  void ajustarPresupuesto(Entrada& actual, cairo_surface_t* enUso);
  void soltarSuperficies(Entrada& entrada, bool tambienAjustadas);
  // Brings `bytes` of the entry and `bytesEnUso` up to date with its surfaces.
  void recontar(Entrada& entrada);
};

}  // namespace renderizador
