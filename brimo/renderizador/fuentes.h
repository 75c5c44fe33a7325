#pragma once

// The renderer's faces and the caches of measured text and rendered glyphs.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "renderizador/localizador_fuentes.h"
#include "renderizador/renderizador.h"

namespace renderizador {

// A glyph as FreeType rendered it: 8-bit coverage, rows top down.
struct GlifoRenderizado {
  bool valido = false;  // false: the glyph could not be loaded or rendered
  int ancho = 0, filas = 0, izquierda = 0, arriba = 0;
  std::vector<uint8_t> cobertura;
};

struct Renderizador::ImplFuentes {
  explicit ImplFuentes(FT_Library lib) : libreria(lib) {}
  ~ImplFuentes();
  ImplFuentes(const ImplFuentes&) = delete;
  ImplFuentes& operator=(const ImplFuentes&) = delete;

  FT_Library libreria = nullptr;
  Cara porDefecto;
  std::map<std::string, Cara> cache;
  LocalizadorFuentes localizador;

  Cara* obtener(const std::string& familia);
  void ponerTamano(Cara* c, int px);
  // Glyph advances and offsets of the shaped text, in font units (unhinted).
  unsigned int conformar(const Cara* c, const std::string& texto, hb_glyph_info_t*& info, hb_glyph_position_t*& pos);

  // Widths in reference units of shaped words by face, glyph size (reference units) and bold
  // extra; the same inputs always shape the same, so a hit gives the very width a fresh shaping
  // would.
  struct Medidas {
    FT_Face cara = nullptr;
    int px = 0;  // glyph size in reference units
    int extra = 0;
    std::unordered_map<std::string, int> anchos;
  };
  std::vector<Medidas> medidas;
  size_t totalMedidas = 0;
  Medidas* medidasDe(FT_Face cara, int px, int extra);

  // The last few long texts shaped (a huge word), with the width of every prefix that ends where
  // shaping each side alone gives the same glyphs: clicks and carets inside such a word need no
  // new shaping.
  struct Conformado {
    FT_Face cara = nullptr;
    int px = 0;
    int extra = 0;
    std::string texto;
    std::vector<int> suma;      // width of the first i bytes, -1 inside a cluster
    std::vector<char> seguro;   // whether a cut before byte i shapes as the whole
  };
  std::vector<Conformado> conformados;
  const Conformado& conformado(Cara* c, int px, int extra, const std::string& texto);
  // The width of `texto` from a long shaping it begins, or -1.
  int prefijoConformado(FT_Face cara, int px, int extra, const std::string& texto) const;

  // Rendered glyphs by face, pixel size, bold, italic and glyph index.
  struct ClaveGlifo {
    FT_Face cara;
    int px;
    bool negrita;
    bool cursiva;
    uint32_t indice;
    bool operator==(const ClaveGlifo& o) const {
      return cara == o.cara && px == o.px && negrita == o.negrita && cursiva == o.cursiva && indice == o.indice;
    }
  };
  struct HashGlifo {
    size_t operator()(const ClaveGlifo& k) const {
      size_t h = std::hash<const void*>()(k.cara);
      h ^= (size_t(k.px) << 1) ^ (size_t(k.indice) << 20) ^ (size_t(k.negrita) << 13) ^ (size_t(k.cursiva) << 14);
      return h;
    }
  };
  std::unordered_map<ClaveGlifo, GlifoRenderizado, HashGlifo> glifos;
  size_t bytesGlifos = 0;
  const GlifoRenderizado& glifo(Cara* c, int px, bool negrita, bool cursiva, uint32_t indice);

  std::map<FT_Face, int> tamanos;  // pixel size last set on each face
  hb_buffer_t* hb = nullptr;       // reset before every shaping
};

}  // namespace renderizador
