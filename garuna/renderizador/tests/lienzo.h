/*
 * Gives the tests an in-memory cairo target, owned with its context, and reads back its pixels as
 * premultiplied ARGB.
 */
#pragma once

#include <cairo.h>

#include <cstdint>

// An ARGB32 target for the tests, one unit a pixel unless scaled.
struct Lienzo {
  cairo_surface_t* superficie;
  cairo_t* cr;
  Lienzo(int w, int h)
      : superficie(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(superficie)) {}
  ~Lienzo() {
    cairo_destroy(cr);
    cairo_surface_destroy(superficie);
  }
  Lienzo(const Lienzo&) = delete;
  Lienzo& operator=(const Lienzo&) = delete;

  uint32_t pixel(int x, int y) {
    // Cairo may hold pending drawing, so it must be flushed before the memory is read directly.
    // The stride counts bytes and may exceed 4 × width.
    cairo_surface_flush(superficie);
    const unsigned char* d = cairo_image_surface_get_data(superficie);
    return *reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(superficie) + x * 4);
  }
  int rojo(int x, int y) { return (pixel(x, y) >> 16) & 0xFF; }
  int verde(int x, int y) { return (pixel(x, y) >> 8) & 0xFF; }
  int azul(int x, int y) { return pixel(x, y) & 0xFF; }
  int alfa(int x, int y) { return pixel(x, y) >> 24; }
};
