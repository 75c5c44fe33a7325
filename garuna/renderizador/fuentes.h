#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo.h>
#include <hb.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "renderizador/renderizador.h"

namespace renderizador {

// One loaded face: one FreeType face for cairo, a second one for sizing and shaping.
struct Cara {
  FT_Face ftCairo = nullptr;
  FT_Face ftHarfbuzz = nullptr;
  hb_font_t* fuenteHb = nullptr;
  cairo_font_face_t* caraCairo = nullptr;
  long tamanoActual = -1;  // 26.6 size last set on ftHarfbuzz
};

// A shaped piece of text at one size: glyphs in 26.6 units, width in pixels.
struct GlifoFormado {
  uint32_t indice;
  uint32_t cluster;
  int32_t avanceX;
  int32_t desplX;
  int32_t desplY;
};
struct TextoFormado {
  std::vector<GlifoFormado> glifos;
  double ancho = 0;
};

struct Renderizador::ImplFuentes {
  FT_Library biblioteca = nullptr;
  std::map<std::string, Cara> caras;
  OrigenFuentes origen;

  bool inicializar();
  void destruir();
  Cara* obtener(const std::string& familia, bool negrita, bool cursiva);
  void dibujarTexto(cairo_t* cr, const nucleo::ContenidoTexto& texto, double ancho, double alto);
  std::string rutaArchivoFuente(const std::string& familia, bool negrita, bool cursiva) const;

  // Shaping the same word at the same size gives the same glyphs: playback draws every text box on
  // every frame, so the results are kept (bounded) instead of shaping each token twice a frame.
  const TextoFormado& formar(Cara& cara, double px, const char* texto, size_t n);
  void fijarTamano(Cara& cara, double px);
  size_t formasEnCache() const { return formas_.size(); }

private:
  std::unordered_map<std::string, TextoFormado> formas_;
  std::string clave_;
  std::vector<cairo_glyph_t> glifos_;
};

}  // namespace renderizador
