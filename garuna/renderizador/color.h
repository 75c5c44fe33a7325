#pragma once

#include <cairo.h>

#include <cstdint>

namespace renderizador {

// A model colour (ARGB, alpha in the top byte) as cairo's source.
inline void fijarColor(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        ((argb >> 24) & 0xFF) / 255.0);
}

}  // namespace renderizador
