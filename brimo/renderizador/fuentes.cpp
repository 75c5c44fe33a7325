/*
 * Opens font faces, shapes text with HarfBuzz, measures it in reference units and blends the
 * glyphs into the pixel buffer. Measuring and painting both go through conformar, which works in
 * unhinted font units, so a width depends on the format and not on the zoom; the zoom enters only
 * when results are turned into view pixels. All shaping shares one HarfBuzz buffer, so the arrays
 * it hands out last only until the next shaping. Until inicializar succeeds there are no faces:
 * widths are zero, heights are estimates and nothing is painted.
 */
#include "renderizador/fuentes.h"

#include FT_OUTLINE_H
#include <hb-ft.h>

#include <algorithm>
#include <cstring>

#include "renderizador/cache_layout.h"
#include "renderizador/renderizador_interno.h"

namespace renderizador {
namespace {

// Caches are bounded so that a long session with many sizes cannot grow without end.
constexpr size_t kMaxMedidas = 300000;
// 64 MiB. The total is tested before a glyph is added, so the cache can pass this limit by one
// glyph before it is emptied.
constexpr size_t kMaxBytesGlifos = size_t(64) << 20;
// Words are short; a long text (a prefix of a huge word) is not worth keeping.
constexpr size_t kMaxBytesMedidaGuardada = 64;
constexpr size_t kMaxConformados = 4;

// Both HarfBuzz fonts hold references, and fuenteHb keeps the FreeType face itself referenced, so
// they go before the face. Resetting the struct makes a second call do nothing. It must run while
// the FT_Library that owns the face is still alive.
void liberar(Cara& c) {
  if (c.fuenteRef) hb_font_destroy(c.fuenteRef);
  if (c.fuenteHb) hb_font_destroy(c.fuenteHb);
  if (c.caraFt) FT_Done_Face(c.caraFt);
  c = Cara{};
}

// On failure the result has a null caraFt, which is the mark obtener and inicializar test for.
Cara abrir(FT_Library lib, const std::string& ruta) {
  Cara c;
  if (ruta.empty() || FT_New_Face(lib, ruta.c_str(), 0, &c.caraFt) != 0) {
    c.caraFt = nullptr;
    return c;
  }
  c.fuenteHb = hb_ft_font_create_referenced(c.caraFt);
  // Shaping in font units with HarfBuzz's own functions: advances without hinting, kerning and
  // the rest of shaping as before, the same at every size.
  hb_face_t* cara = hb_font_get_face(c.fuenteHb);
  // Widths are divided by this value in enRef, so it must never be zero.
  c.upem = int(std::max(1u, hb_face_get_upem(cara)));
  c.fuenteRef = hb_font_create(cara);
  // With the scale equal to the units per em, one HarfBuzz position unit is one font unit.
  hb_font_set_scale(c.fuenteRef, c.upem, c.upem);
  return c;
}

// Glyph size in pixels before the lower bound of 1: subscripts and superscripts at 0.65.
int pxGlifo(const nucleo::Formato& f, float zoom) {
  // The result is truncated: size 12 at zoom 1 gives 12, and 7 as a subscript (7.8). Tiny sizes
  // can give 0, so the caller raises it to 1.
  float tam = zoom * f.tamano;
  if (f.posicion != 0) tam *= 0.65f;
  return static_cast<int>(tam);
}

// Extra advance per bold glyph, close to the px/24 by which glifo thickens the outline. It is 1 up
// to 47 pixels, then grows in whole steps: 48 gives 2 and 72 gives 3.
int extraNegrita(const nucleo::Formato& f, int px) {
  if (!f.negrita) return 0;
  return px <= 47 ? 1 : std::max(1, px) / 24;
}

// What layout measures a format with: its glyph size and bold extra per glyph in reference
// units, the extra being the pixels of zoom 1 taken as points.
struct MedidaRef {
  int tam = 1;
  int extra = 0;
};
MedidaRef medidaRef(const nucleo::Formato& f) {
  float t = f.tamano;
  if (f.posicion != 0) t *= 0.65f;
  MedidaRef m;
  m.tam = std::max(1, interno::ref(t));
  m.extra = extraNegrita(f, static_cast<int>(t)) * int(interno::kRef);
  return m;
}

// Font units at a glyph size in reference units, truncated.
inline int64_t enRef(int64_t unidades, int tam, int upem) { return unidades * tam / upem; }

// Line metrics in reference units: the line box without the 0.65 factor.
int metricaRef(const Cara* c, const nucleo::Formato& f, bool altura) {
  const int tam = std::max(1, interno::ref(f.tamano));
  const FT_Face cara = c->caraFt;
  // Faces that are not scalable report no units per em, and the divisor then comes from c->upem,
  // which abrir keeps at 1 or more.
  const int upem = cara->units_per_EM > 0 ? cara->units_per_EM : c->upem;
  return int(std::clamp<int64_t>(enRef(altura ? cara->height : cara->ascender, tam, upem), INT32_MIN, INT32_MAX));
}

}  // namespace

// The library itself is not closed here; inicializar does that after destroying this object, since
// faces must be closed before their library.
Renderizador::ImplFuentes::~ImplFuentes() {
  if (hb) hb_buffer_destroy(hb);
  for (auto& [nombre, cara] : cache) liberar(cara);
  cache.clear();
  liberar(porDefecto);
}

// Never returns null: an unlisted family, or one whose file does not open, yields the default
// face. The failure is stored as an empty Cara, so the file is searched for once only. Pointers
// stay valid as the map grows, because map nodes do not move.
Cara* Renderizador::ImplFuentes::obtener(const std::string& familia) {
  if (familia.empty() || familia == "Liberation Serif") return &porDefecto;
  auto it = cache.find(familia);
  if (it == cache.end()) {
    static const std::map<std::string, const char*> kArchivos = {
        {"Arial", "arial.ttf"},     {"Calibri", "calibri.ttf"}, {"Times New Roman", "times.ttf"},
        {"Verdana", "verdana.ttf"}, {"Tahoma", "tahoma.ttf"},   {"Georgia", "georgia.ttf"},
        {"Courier New", "cour.ttf"},
    };
    Cara c;
    auto fila = kArchivos.find(familia);
    if (fila != kArchivos.end()) c = abrir(libreria, localizador.buscar(familia, fila->second));
    it = cache.emplace(familia, c).first;
  }
  return it->second.caraFt ? &it->second : &porDefecto;
}

void Renderizador::ImplFuentes::ponerTamano(Cara* c, int px) {
  px = std::max(1, px);
  // A face not seen before starts at 0, which no px equals after the lower bound of 1, so its
  // first call always sets the size.
  int& actual = tamanos[c->caraFt];
  if (actual == px) return;
  FT_Set_Pixel_Sizes(c->caraFt, 0, FT_UInt(px));
  // HarfBuzz keeps its own copy of the face's scale and must be told after each size change.
  hb_ft_font_changed(c->fuenteHb);
  actual = px;
}

// Cluster values are byte offsets into the text, which conformado relies on to index its tables.
// info and pos point into the shared buffer and die at the next call.
unsigned int Renderizador::ImplFuentes::conformar(const Cara* c, const std::string& texto, hb_glyph_info_t*& info,
                                                  hb_glyph_position_t*& pos) {
  if (!hb) hb = hb_buffer_create();
  hb_buffer_reset(hb);
  hb_buffer_add_utf8(hb, texto.data(), int(texto.size()), 0, -1);
  hb_buffer_guess_segment_properties(hb);
  hb_shape(c->fuenteRef, hb, nullptr, 0);
  unsigned int n = 0;
  info = hb_buffer_get_glyph_infos(hb, &n);
  pos = hb_buffer_get_glyph_positions(hb, &n);
  return n;
}

// The list can reallocate when a new entry is added, so the pointer holds only until the next
// call. medirRef calls nothing in between that adds one.
Renderizador::ImplFuentes::Medidas* Renderizador::ImplFuentes::medidasDe(FT_Face cara, int px, int extra) {
  for (auto& m : medidas) {
    if (m.cara == cara && m.px == px && m.extra == extra) return &m;
  }
  medidas.push_back(Medidas{cara, px, extra, {}});
  return &medidas.back();
}

// Glyphs that fail are stored too, with valido false, so they are not tried again. The reference
// lasts until the cache is emptied, which a later call may do, so use it before asking for another
// glyph.
const GlifoRenderizado& Renderizador::ImplFuentes::glifo(Cara* c, int px, bool negrita, bool cursiva,
                                                          uint32_t indice) {
  const ClaveGlifo clave{c->caraFt, px, negrita, cursiva, indice};
  auto it = glifos.find(clave);
  if (it != glifos.end()) return it->second;
  if (bytesGlifos > kMaxBytesGlifos) {
    glifos.clear();
    bytesGlifos = 0;
  }
  GlifoRenderizado g;
  ponerTamano(c, px);
  FT_Face cara = c->caraFt;
  if (FT_Load_Glyph(cara, indice, FT_LOAD_DEFAULT) == 0) {
    FT_GlyphSlot ranura = cara->glyph;
    if (ranura->format == FT_GLYPH_FORMAT_OUTLINE) {
      // Strength is in 1/64 pixel: 24 pixels give 64, one pixel, and 48 give two.
      if (negrita) FT_Outline_Embolden(&ranura->outline, (FT_Pos(std::max(1, px)) * 64) / 24);
      if (cursiva) {
        // Fixed point with 0x10000 as 1, so x gains a quarter of y: a point 8 pixels above the
        // baseline moves 2 to the right.
        FT_Matrix m{0x10000, 0x4000, 0, 0x10000};
        FT_Outline_Transform(&ranura->outline, &m);
      }
    }
    if (FT_Render_Glyph(ranura, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = ranura->bitmap;
      g.valido = true;
      g.ancho = int(bm.width);
      g.filas = int(bm.rows);
      g.izquierda = ranura->bitmap_left;
      g.arriba = ranura->bitmap_top;
      // Bitmap rows can be padded, so each is copied alone and cobertura ends up packed at exactly
      // ancho bytes per row.
      const int paso = std::abs(bm.pitch);
      g.cobertura.resize(size_t(g.ancho) * g.filas);
      for (int r = 0; r < g.filas; ++r) {
        std::copy(bm.buffer + size_t(r) * paso, bm.buffer + size_t(r) * paso + g.ancho,
                  g.cobertura.begin() + size_t(r) * g.ancho);
      }
    }
  }
  // Counted before the move below empties g. The struct size is included so that blank glyphs
  // weigh something as well.
  bytesGlifos += g.cobertura.size() + sizeof(g);
  return glifos.emplace(clave, std::move(g)).first->second;
}

// The returned reference points into a vector that the next new text shifts or reallocates, so
// copy what must outlive another measurement.
const Renderizador::ImplFuentes::Conformado& Renderizador::ImplFuentes::conformado(Cara* c, int px, int extra,
                                                                                   const std::string& texto) {
  for (const Conformado& k : conformados) {
    if (k.cara == c->caraFt && k.px == px && k.extra == extra && k.texto == texto) return k;
  }
  // The entry added first leaves, however recently it was used.
  if (conformados.size() >= kMaxConformados) conformados.erase(conformados.begin());
  Conformado k;
  k.cara = c->caraFt;
  k.px = px;
  k.extra = extra;
  k.texto = texto;
  k.suma.assign(texto.size() + 1, -1);
  k.seguro.assign(texto.size() + 1, 0);
  hb_glyph_info_t* info = nullptr;
  hb_glyph_position_t* pos = nullptr;
  const unsigned int n = conformar(c, texto, info, pos);
  const bool ltr = hb_buffer_get_direction(hb) != HB_DIRECTION_RTL;
  int64_t unidades = 0;
  // Scales the whole sum each time instead of adding scaled advances, so truncation does not build
  // up: 1500 units at size 640 with 1000 units per em give 960, plus the bold extra of each glyph.
  auto acumulado = [&](unsigned int glifos) {
    return int(std::min<int64_t>(enRef(unidades, px, c->upem) + int64_t(glifos) * extra, INT32_MAX));
  };
  for (unsigned int i = 0; i < n; ++i) {
    const uint32_t cl = std::min<uint32_t>(info[i].cluster, uint32_t(texto.size()));
    // The sum before a cluster's first glyph is the width of the bytes before it, which holds only
    // left to right. A later glyph of the same cluster must not overwrite it.
    if (ltr && (i == 0 || info[i].cluster != info[i - 1].cluster)) {
      k.suma[cl] = acumulado(i);
      k.seguro[cl] = !(hb_glyph_info_get_glyph_flags(&info[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK);
    }
    unidades += pos[i].x_advance;
  }
  k.suma[0] = 0;
  k.seguro[0] = 1;
  k.suma[texto.size()] = acumulado(n);
  k.seguro[texto.size()] = 1;
  // Right to left no inner cut is usable, so medirPrefijosRef shapes every shorter prefix afresh
  // from byte 0.
  if (!ltr) {
    for (size_t i = 1; i < texto.size(); ++i) k.seguro[i] = 0;
  }
  conformados.push_back(std::move(k));
  return conformados.back();
}

int Renderizador::ImplFuentes::prefijoConformado(FT_Face cara, int px, int extra, const std::string& texto) const {
  for (const Conformado& k : conformados) {
    if (k.cara != cara || k.px != px || k.extra != extra || k.texto.size() < texto.size()) continue;
    const size_t n = texto.size();
    // Byte n must be a recorded cluster start where cutting does not change the shaping; otherwise
    // the prefix alone could have another width. The whole text also matches, since its end is
    // always marked.
    if (!k.seguro[n] || k.suma[n] < 0) continue;
    if (std::memcmp(k.texto.data(), texto.data(), n) == 0) return k.suma[n];
  }
  return -1;
}

// The new library and default face are built aside first, so a failed call leaves the fonts in use
// untouched.
bool Renderizador::inicializar(const std::string& ruta) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return false;
  auto impl = std::make_unique<ImplFuentes>(lib);
  impl->porDefecto = abrir(lib, ruta);
  if (!impl->porDefecto.caraFt) {
    impl.reset();
    FT_Done_FreeType(lib);
    return false;
  }
  if (!localizadorFijado_) {
    localizador_ = LocalizadorFuentes{};
    const size_t barra = ruta.find_last_of('/');
    localizador_.carpetas.push_back(barra == std::string::npos ? std::string(".") : ruta.substr(0, barra));
  }
  impl->localizador = localizador_;
  // Order matters: the old faces close with fuentes, then their library, and only then does the
  // new set take over. Stored layouts hold widths from the old fonts and must go.
  fuentes.reset();
  if (libreria) FT_Done_FreeType(libreria);
  libreria = lib;
  fuentes = std::move(impl);
  cacheLayout_->vaciar();
  return true;
}

void Renderizador::setLocalizador(const LocalizadorFuentes& localizador) {
  localizador_ = localizador;
  localizadorFijado_ = true;
  if (fuentes) fuentes->localizador = localizador;
  cacheLayout_->vaciar();
}

int Renderizador::alturaLineaRef(const nucleo::Formato& f) {
  const int respaldo = interno::ref(f.tamano * 1.2f);
  if (!fuentes) return respaldo;
  const int h = metricaRef(fuentes->obtener(f.fuente), f, true);
  return h < 1 ? respaldo : h;
}

int Renderizador::ascensoRef(const nucleo::Formato& f) {
  if (!fuentes) return interno::ref(f.tamano);
  return metricaRef(fuentes->obtener(f.fuente), f, false);
}

// Short words are looked up in anchos, longer texts among the few kept shapings, and only a miss
// shapes again. Long texts never enter anchos.
int Renderizador::medirRef(const std::string& texto, const nucleo::Formato& f) {
  if (texto.empty() || !fuentes) return 0;
  Cara* c = fuentes->obtener(f.fuente);
  const MedidaRef mr = medidaRef(f);
  ImplFuentes::Medidas* m = fuentes->medidasDe(c->caraFt, mr.tam, mr.extra);
  auto it = m->anchos.find(texto);
  if (it != m->anchos.end()) return it->second;
  if (texto.size() > kMaxBytesMedidaGuardada) {
    const int previo = fuentes->prefijoConformado(c->caraFt, mr.tam, mr.extra, texto);
    if (previo >= 0) return previo;
    return fuentes->conformado(c, mr.tam, mr.extra, texto).suma.back();
  }
  hb_glyph_info_t* info = nullptr;
  hb_glyph_position_t* pos = nullptr;
  const unsigned int n = fuentes->conformar(c, texto, info, pos);
  int64_t unidades = 0;
  for (unsigned int i = 0; i < n; ++i) unidades += pos[i].x_advance;
  // Must stay the same formula as acumulado in conformado, or short and long texts would measure
  // differently.
  const int ancho = int(std::min<int64_t>(enRef(unidades, mr.tam, c->upem) + int64_t(n) * mr.extra, INT32_MAX));
  if (fuentes->totalMedidas >= kMaxMedidas) {
    // Only the maps are emptied; the entries stay, so m is still valid for the insertion below.
    for (auto& otras : fuentes->medidas) otras.anchos.clear();
    fuentes->totalMedidas = 0;
  }
  m->anchos.emplace(texto, ancho);
  ++fuentes->totalMedidas;
  return ancho;
}

int Renderizador::alturaLinea(const nucleo::Formato& f) { return interno::aVista(alturaLineaRef(f), zoom); }

int Renderizador::ascenderDe(const nucleo::Formato& f) { return interno::aVista(ascensoRef(f), zoom); }

int Renderizador::medirTexto(const std::string& texto, const nucleo::Formato& f) {
  return interno::aVista(medirRef(texto, f), zoom);
}

// Gives one width per code point, each measured from the start of the text to the end of that code
// point.
std::vector<int> Renderizador::medirPrefijosRef(const std::string& texto, const nucleo::Formato& f) {
  std::vector<int> anchos;
  if (texto.empty()) return anchos;
  if (!fuentes) {
    for (size_t i = 0; i < texto.size(); i += interno::largoCodigo(texto, i)) anchos.push_back(0);
    return anchos;
  }
  Cara* c = fuentes->obtener(f.fuente);
  const MedidaRef mr = medidaRef(f);
  // At a safe cut the prefix width is the running sum of the whole shaping. Elsewhere (a
  // kerning pair, a ligature) it is the last safe cut plus the short rest shaped alone, which
  // keeps the whole walk linear.
  const ImplFuentes::Conformado& k = fuentes->conformado(c, mr.tam, mr.extra, texto);
  // Copied because medirRef below may shape another long text and evict or move k.
  const std::vector<int> suma = k.suma;
  const std::vector<char> seguro = k.seguro;
  size_t ultimoSeguro = 0;
  for (size_t i = 0; i < texto.size();) {
    const size_t fin = i + interno::largoCodigo(texto, i);
    if (seguro[fin] && suma[fin] >= 0) {
      anchos.push_back(suma[fin]);
      ultimoSeguro = fin;
    } else {
      anchos.push_back(suma[ultimoSeguro] + medirRef(texto.substr(ultimoSeguro, fin - ultimoSeguro), f));
    }
    i = fin;
  }
  return anchos;
}

std::vector<int> Renderizador::medirPrefijos(const std::string& texto, const nucleo::Formato& f) {
  std::vector<int> anchos = medirPrefijosRef(texto, f);
  for (int& a : anchos) a = interno::aVista(a, zoom);
  return anchos;
}

// y is the baseline and x the pen's start, both in view pixels.
void Renderizador::renderizarTexto(const std::string& texto, int x, int y, const nucleo::Formato& f) {
  if (texto.empty() || !fuentes || anchoBuffer < 1) return;
  Cara* c = fuentes->obtener(f.fuente);
  const int b = std::max(1, static_cast<int>(zoom * f.tamano));
  const int px = pxGlifo(f, zoom);
  const MedidaRef mr = medidaRef(f);
  if (f.posicion == 2) {
    // The shift uses the full size, not the reduced one: with b at 24, position 2 rises 7 pixels
    // and position 1 drops 2.
    y -= static_cast<int>(b * 0.3f);
  } else if (f.posicion == 1) {
    y += static_cast<int>(b * 0.12f);
  }
  hb_glyph_info_t* info = nullptr;
  hb_glyph_position_t* pos = nullptr;
  const unsigned int n = fuentes->conformar(c, texto, info, pos);
  // The glyph list lives in the shared HarfBuzz buffer: copy it before rendering glyphs.
  std::vector<hb_glyph_info_t> infos(info, info + n);
  std::vector<hb_glyph_position_t> posiciones(pos, pos + n);
  const uint32_t cr = (f.color >> 16) & 0xFF, cg = (f.color >> 8) & 0xFF, cb = f.color & 0xFF;
  // Glyphs stand where the unhinted advances put them, scaled to the zoom: the text fills the
  // very width the layout measured, at any zoom.
  int64_t unidades = 0;
  for (unsigned int i = 0; i < n; ++i) {
    const GlifoRenderizado& g = fuentes->glifo(c, std::max(1, px), f.negrita, f.cursiva, infos[i].codepoint);
    if (g.valido && g.filas > 0) {
      const int64_t pluma = enRef(unidades + posiciones[i].x_offset, mr.tam, c->upem) + int64_t(i) * mr.extra;
      const int64_t x0 = int64_t(x) + interno::aVista(pluma, zoom) + g.izquierda;
      const int64_t y0 =
          int64_t(y) - interno::aVista(enRef(posiciones[i].y_offset, mr.tam, c->upem), zoom) - g.arriba;
      // Clips the glyph to the buffer: with x0 at -3 drawing starts at column 3, and a glyph
      // wholly outside gives an empty range.
      const int64_t c0 = std::max<int64_t>(0, -x0), c1 = std::min<int64_t>(g.ancho, int64_t(anchoBuffer) - x0);
      const int64_t r0 = std::max<int64_t>(0, -y0), r1 = std::min<int64_t>(g.filas, int64_t(altoBuffer) - y0);
      for (int64_t r = r0; r < r1; ++r) {
        const uint8_t* cob = g.cobertura.data() + size_t(r) * g.ancho;
        uint32_t* fila = buffer.data() + size_t(y0 + r) * anchoBuffer;
        for (int64_t k = c0; k < c1; ++k) {
          const uint32_t a = cob[k];
          if (a == 0) continue;
          uint32_t& destino = fila[x0 + k];
          const uint32_t p = destino;
          // Coverage 255 replaces the pixel and lower values mix: black at 128 over white leaves
          // 127.
          const uint32_t r_ = (((p >> 16) & 0xFF) * (255 - a) + cr * a) / 255;
          const uint32_t g_ = (((p >> 8) & 0xFF) * (255 - a) + cg * a) / 255;
          const uint32_t b_ = ((p & 0xFF) * (255 - a) + cb * a) / 255;
          destino = 0xFF000000u | (r_ << 16) | (g_ << 8) | b_;
        }
      }
    }
    // The pen moves even past a glyph that failed, as measuring counted it.
    unidades += posiciones[i].x_advance;
  }
}

}  // namespace renderizador
