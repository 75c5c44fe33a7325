/*
 * Lays out styled text in a box and paints it with cairo. A family and style lead to a font file,
 * opened as one FreeType face for cairo and another for HarfBuzz; text is cut into tokens, shaped,
 * broken into lines and painted as glyph lists. Faces and shaped tokens are cached across calls,
 * and the shaped ones are keyed by the address of their face, so both caches must be emptied
 * together. No face can be obtained until inicializar has succeeded.
 */
#include "renderizador/fuentes.h"

#include <cairo-ft.h>
#include <hb-ft.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "nucleo/presentacion.h"
#include "renderizador/color.h"
#include "shared/nucleo/localizador_fuentes.h"

namespace renderizador {

namespace {

struct Familia {
  const char* nombre;
  const char* archivos[4];  // regular, negrita, cursiva, negrita cursiva; "" = la regular
};

// An empty cell means the family has no file for that style: Tahoma italic is drawn with
// tahoma.ttf.
const Familia FAMILIAS[] = {
    {"Arial", {"arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"}},
    {"Calibri", {"calibri.ttf", "calibrib.ttf", "calibrii.ttf", "calibriz.ttf"}},
    {"Times New Roman", {"times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"}},
    {"Verdana", {"verdana.ttf", "verdanab.ttf", "verdanai.ttf", "verdanaz.ttf"}},
    {"Tahoma", {"tahoma.ttf", "tahomabd.ttf", "", ""}},
    {"Georgia", {"georgia.ttf", "georgiab.ttf", "georgiai.ttf", "georgiaz.ttf"}},
    {"Courier New", {"cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"}},
    {"Comic Sans MS", {"comic.ttf", "comicbd.ttf", "comici.ttf", "comicz.ttf"}},
};

// The match is exact, case included. The result points into the static table, so it never expires.
const Familia* buscarFamilia(const std::string& nombre) {
  for (const Familia& f : FAMILIAS) {
    if (nombre == f.nombre) return &f;
  }
  return nullptr;
}

// The style column of the table; an empty cell falls back to the regular file.
int columna(const Familia& f, bool negrita, bool cursiva) {
  const int c = (negrita && cursiva) ? 3 : cursiva ? 2 : negrita ? 1 : 0;
  return f.archivos[c][0] ? c : 0;
}

// One FreeType library for the whole process, never released: cairo may keep faces of it alive
// after the renderer that opened them is gone (thumbnails make and drop renderers all the time).
FT_Library bibliotecaProceso() {
  // The initialiser runs once, on the first call; a failure is kept as null and not retried.
  static FT_Library biblioteca = [] {
    FT_Library b = nullptr;
    return FT_Init_FreeType(&b) == 0 ? b : nullptr;
  }();
  return biblioteca;
}

// cairo tells user data apart by the address of the key, so its contents do not matter.
const cairo_user_data_key_t kClaveCaraFt = {};

void liberarCaraFt(void* cara) { FT_Done_Face(static_cast<FT_Face>(cara)); }

// One 64th: FreeType and HarfBuzz count here in 26.6 fixed point, so 640 units are 10 pixels.
constexpr double k26_6 = 0.015625;
constexpr size_t kMaximoFormas = 60000;

}  // namespace

bool Renderizador::ImplFuentes::inicializar() {
  biblioteca = bibliotecaProceso();
  return biblioteca != nullptr;
}

void Renderizador::ImplFuentes::destruir() {
  for (auto& [clave, c] : caras) {
    // cairo frees ftCairo itself (user data) when it drops the last reference to the face.
    if (c.caraCairo) cairo_font_face_destroy(c.caraCairo);
    // The HarfBuzz font holds its own reference to ftHarfbuzz, so the face goes once both this
    // font and our reference are released.
    if (c.fuenteHb) hb_font_destroy(c.fuenteHb);
    if (c.ftHarfbuzz) FT_Done_Face(c.ftHarfbuzz);
  }
  caras.clear();
  // The keys hold addresses of the faces just erased; a later face at the same address would
  // otherwise find glyphs of the old one.
  formas_.clear();
  // Only forgotten, not released: the library belongs to the process.
  biblioteca = nullptr;
}

std::string Renderizador::ImplFuentes::rutaArchivoFuente(const std::string& familia, bool negrita,
                                                         bool cursiva) const {
  const Familia* f = buscarFamilia(familia);
  if (!f) return {};
  const int c = columna(*f, negrita, cursiva);
  const zorvani::LocalizadorFuentes localizador{origen.carpetas, origen.fontconfig};
  // The style flags come from the column, not from the request, so that they agree with the file
  // name: Tahoma bold italic falls back to column 0 and is searched as regular.
  std::string ruta = localizador.buscar(familia, f->archivos[c], c == 1 || c == 3, c == 2 || c == 3);
  if (!ruta.empty()) return ruta;
  // Not found anywhere: a name that fails to open, so the failure is recorded like a missing file.
  return origen.carpetas.empty() ? std::string(f->archivos[c]) : origen.carpetas.front() + "/" + f->archivos[c];
}

// Gives the cached face, loads it, or falls back to Arial in the same style; null when that fails
// too. Map nodes do not move, so the pointer holds until destruir.
Cara* Renderizador::ImplFuentes::obtener(const std::string& familia, bool negrita, bool cursiva) {
  if (!biblioteca) return nullptr;
  // A family outside the table draws with Arial's very entry: caching it under its own name would
  // let a file with many names open as many faces.
  if (!buscarFamilia(familia)) return obtener("Arial", negrita, cursiva);
  // Bold Arial, for example, becomes "Arial|n-".
  std::string clave = familia;
  clave += '|';
  clave += negrita ? 'n' : '-';
  clave += cursiva ? 'c' : '-';
  auto it = caras.find(clave);
  if (it != caras.end()) {
    // An entry without ftCairo records an earlier failure, which saves trying the file again on
    // each draw. The test for Arial below ends the recursion.
    if (it->second.ftCairo) return &it->second;
    return familia == "Arial" ? nullptr : obtener("Arial", negrita, cursiva);
  }

  const std::string ruta = rutaArchivoFuente(familia, negrita, cursiva);
  Cara c;
  // The file is opened twice because cairo changes the size of its face as it renders, which would
  // upset the size that fijarTamano remembers.
  bool bien = FT_New_Face(biblioteca, ruta.c_str(), 0, &c.ftCairo) == 0;
  if (bien) bien = FT_New_Face(biblioteca, ruta.c_str(), 0, &c.ftHarfbuzz) == 0;
  if (bien) {
    c.caraCairo = cairo_ft_font_face_create_for_ft_face(c.ftCairo, 0);
    // Attaching ftCairo as user data hands it to cairo, which may need it after our reference is
    // gone.
    if (cairo_font_face_status(c.caraCairo) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(c.caraCairo, &kClaveCaraFt, c.ftCairo, liberarCaraFt) !=
            CAIRO_STATUS_SUCCESS) {
      // The face was not handed over; clearing caraCairo lets the cleanup below free ftCairo.
      cairo_font_face_destroy(c.caraCairo);
      c.caraCairo = nullptr;
      bien = false;
    }
  }
  if (bien) {
    c.fuenteHb = hb_ft_font_create_referenced(c.ftHarfbuzz);
    // Cara has no destructor, so copying it into the map simply passes the handles on.
    auto [pos, nuevo] = caras.emplace(clave, c);
    return &pos->second;
  }
  // Once cairo holds ftCairo it frees it; before that it is ours.
  if (!c.caraCairo && c.ftCairo) FT_Done_Face(c.ftCairo);
  if (c.ftHarfbuzz) FT_Done_Face(c.ftHarfbuzz);
  caras.emplace(clave, Cara{});
  return familia == "Arial" ? nullptr : obtener("Arial", negrita, cursiva);
}

// At 72 dpi a point is a pixel, so 24 px is set as 1536. Metrics and shaping both read the size
// left on the face, so this must come before either.
void Renderizador::ImplFuentes::fijarTamano(Cara& cara, double px) {
  const long t = long(px * 64);
  if (t == cara.tamanoActual) return;
  FT_Set_Char_Size(cara.ftHarfbuzz, 0, t, 72, 72);
  // HarfBuzz keeps values derived from the face's size and must be told that it changed.
  hb_ft_font_changed(cara.fuenteHb);
  cara.tamanoActual = t;
}

// The reference is good only until the next call, which may empty the cache.
const TextoFormado& Renderizador::ImplFuentes::formar(Cara& cara, double px, const char* texto, size_t n) {
  const long t = long(px * 64);
  const Cara* dir = &cara;
  // Address and size have fixed lengths and come first, so no two combinations share a key. The
  // member string is reused to spare allocations.
  clave_.assign(reinterpret_cast<const char*>(&dir), sizeof dir);
  clave_.append(reinterpret_cast<const char*>(&t), sizeof t);
  clave_.append(texto, n);
  auto it = formas_.find(clave_);
  if (it != formas_.end()) return it->second;
  // A full cache is dropped whole; what is still in use gets shaped again.
  if (formas_.size() >= kMaximoFormas) formas_.clear();

  TextoFormado forma;
  if (n > 0) {
    fijarTamano(cara, px);
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, texto, int(n), 0, int(n));
    // Direction, script and language are deduced from the text itself.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(cara.fuenteHb, buf, nullptr, 0);
    unsigned cuenta = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &cuenta);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    forma.glifos.reserve(cuenta);
    for (unsigned i = 0; i < cuenta; ++i) {
      // Clusters are byte offsets into texto, which dibujarTexto uses to find the spaces.
      forma.glifos.push_back({info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset});
      forma.ancho += pos[i].x_advance * k26_6;
    }
    hb_buffer_destroy(buf);
  }
  return formas_.emplace(clave_, std::move(forma)).first->second;
}

namespace {

// Points into the string of its run, which must outlive the layout.
struct Token {
  const nucleo::Fragmento* fragmento;
  const char* texto;
  size_t n;
  bool esEspacio;
  bool saltoLinea;
};

// espacios is zero for words; in justified lines it says how many shares of the free width the
// piece takes.
struct PiezaLinea {
  const nucleo::Fragmento* fragmento;
  const char* texto;
  size_t n;
  double ancho;
  int32_t espacios;
  Cara* cara;
};

struct LineaTexto {
  std::vector<PiezaLinea> piezas;
  double ancho = 0;
  double alto = 0;
  double ascenso = 0;
  bool porSalto = false;
};

// Points to pixels at 96 per inch: 18 points are 24 pixels.
constexpr double kPuntoAPixel = 1.3333333333333333;

double pixeles(const nucleo::Fragmento& f) { return double(f.tamano) * kPuntoAPixel; }

}  // namespace

// Draws in a box with its corner at the origin. Breaking and painting both go through formar at
// the same sizes, so the widths measured are those drawn.
void Renderizador::ImplFuentes::dibujarTexto(cairo_t* cr, const nucleo::ContenidoTexto& texto, double w, double h) {
  // 1. Tokens: runs of spaces, runs of anything else, and line breaks; never across runs.
  std::vector<Token> tokens;
  for (const nucleo::Fragmento& f : texto.fragmentos) {
    const char* s = f.texto.data();
    const size_t n = f.texto.size();
    size_t inicio = 0;
    // Goes one past the end to flush the last token. "ab  c\nd" gives "ab", two spaces, "c", a
    // break and "d".
    for (size_t i = 0; i <= n; ++i) {
      const bool fin = i == n;
      const bool salto = !fin && s[i] == '\n';
      const bool cambia = !fin && !salto && i > inicio && ((s[i] == ' ') != (s[inicio] == ' '));
      if (fin || salto || cambia) {
        if (i > inicio) tokens.push_back({&f, s + inicio, i - inicio, s[inicio] == ' ', false});
        if (salto) tokens.push_back({&f, s + i, 0, false, true});
        inicio = salto ? i + 1 : i;
      }
    }
  }
  if (tokens.empty()) return;

  const bool parrafo = texto.rol == nucleo::RolTexto::Parrafo;
  const double sangria = parrafo ? double(texto.sangria) * kPuntoAPixel : 0.0;

  auto caraDe = [&](const nucleo::Fragmento& f) -> Cara* {
    const double px = pixeles(f);
    // A zero, negative, NaN or infinite size gives no face, and its tokens are left out.
    if (!(px > 0) || !std::isfinite(px)) return nullptr;
    return obtener(f.fuente, f.negrita, f.cursiva);
  };
  auto metricas = [&](const nucleo::Fragmento& f, Cara* c, double& alto, double& ascenso) {
    alto = ascenso = 0;
    if (!c) return;
    // The metrics read below are those of the last size set on the face.
    fijarTamano(*c, pixeles(f));
    alto = c->ftHarfbuzz->size->metrics.height * k26_6;
    ascenso = c->ftHarfbuzz->size->metrics.ascender * k26_6;
  };

  // 3. Breaking into lines.
  std::vector<LineaTexto> lineas;
  LineaTexto actual;
  // Only the first line is narrowed by the indent; cerrar restores the full width.
  double permitido = w - sangria;
  bool trasCorte = false;  // the current line follows a wrapped line
  // Finishes the current line with the height and ascent of its tallest pieces and starts a new
  // one.
  auto cerrar = [&](bool porSalto) {
    actual.porSalto = porSalto;
    double alto = 0, ascenso = 0;
    for (const PiezaLinea& p : actual.piezas) {
      double a, asc;
      metricas(*p.fragmento, p.cara, a, asc);
      alto = std::max(alto, a);
      ascenso = std::max(ascenso, asc);
    }
    // A blank line has no pieces to measure and takes the height of the text's first run.
    if (actual.piezas.empty() || alto == 0) {
      const nucleo::Fragmento& f = actual.piezas.empty() ? *tokens.front().fragmento : *actual.piezas.front().fragmento;
      metricas(f, caraDe(f), alto, ascenso);
    }
    actual.alto = alto;
    actual.ascenso = ascenso;
    lineas.push_back(std::move(actual));
    actual = LineaTexto();
    permitido = w;
    trasCorte = !porSalto;
  };
  for (const Token& t : tokens) {
    if (t.saltoLinea) {
      cerrar(true);
      continue;
    }
    Cara* c = caraDe(*t.fragmento);
    if (!c) continue;
    const double ancho = formar(*c, pixeles(*t.fragmento), t.texto, t.n).ancho;
    // With 100 available and 80 used, a word of 30 moves to the next line. A word wider than the
    // whole line stays alone on it and is clipped; spaces never cause a wrap.
    if (!t.esEspacio && !actual.piezas.empty() && actual.ancho + ancho > permitido) cerrar(false);
    // Spaces at a wrap are dropped, but those that open the text or follow an explicit break are
    // kept as indentation.
    if (t.esEspacio && actual.piezas.empty() && trasCorte) continue;
    actual.piezas.push_back({t.fragmento, t.texto, t.n, ancho, t.esEspacio ? int32_t(t.n) : 0, c});
    actual.ancho += ancho;
  }
  // Closed as if by a break, so the last line is never justified. Text ending in a line break gets
  // no extra blank line.
  if (!actual.piezas.empty()) cerrar(true);

  // 6. Drawing: consecutive pieces of one run on a line go to cairo as one glyph list.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, w, std::max(1.0, h));
  cairo_clip(cr);
  // FreeType refuses glyphs below about half a device pixel or above 65 535, and cairo then puts
  // the context in error, blanking everything drawn after: such sizes draw no glyphs (none of
  // them could be read anyway).
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  // The lengths of the matrix columns give the scale of each axis even under rotation. At a scale
  // of 0.1, 24 px is 2.4 on the device and drawn, 4 px is 0.4 and not.
  const double escalaX = std::hypot(ctm.xx, ctm.yx);
  const double escalaY = std::hypot(ctm.xy, ctm.yy);
  auto tamanoDibujable = [&](double px) {
    const double menor = std::min(escalaX, escalaY) * px;
    const double mayor = std::max(escalaX, escalaY) * px;
    return menor >= 0.5 && mayor <= 32768;
  };
  double y = 0;
  for (size_t li = 0; li < lineas.size(); ++li) {
    const LineaTexto& linea = lineas[li];
    double x = li == 0 ? sangria : 0;
    double extra = 0;
    if (parrafo) {
      const double libre = w - x - linea.ancho;
      switch (texto.alineacion) {
        case 1: x += 0.5 * libre; break;
        case 2: x += libre; break;
        case 3:
          // Only wrapped lines are stretched: 30 free pixels over 3 spaces add 10 to each.
          if (li + 1 < lineas.size() && !linea.porSalto) {
            int32_t espacios = 0;
            for (const PiezaLinea& p : linea.piezas) espacios += p.espacios;
            extra = espacios > 0 ? libre / espacios : 0;
          }
          break;
        default: break;
      }
    }
    const double base = y + linea.ascenso;
    size_t i = 0;
    while (i < linea.piezas.size()) {
      const PiezaLinea& primera = linea.piezas[i];
      const nucleo::Fragmento& f = *primera.fragmento;
      const double px = pixeles(f);
      const double inicioX = x;
      double pluma = x;
      glifos_.clear();
      size_t j = i;
      // Pieces of one run share face, size and colour, so a single cairo call can paint them all.
      for (; j < linea.piezas.size() && linea.piezas[j].fragmento == primera.fragmento; ++j) {
        const PiezaLinea& p = linea.piezas[j];
        pluma = x;
        if (p.n > 0) {
          const TextoFormado& forma = formar(*p.cara, px, p.texto, p.n);
          for (const GlifoFormado& g : forma.glifos) {
            // HarfBuzz offsets grow upwards and cairo's y grows downwards, hence the minus sign.
            glifos_.push_back({g.indice, pluma + g.desplX * k26_6, base - g.desplY * k26_6});
            pluma += g.avanceX * k26_6;
            if (extra > 0 && g.cluster < p.n && p.texto[g.cluster] == ' ') pluma += extra;
          }
        }
        // Must advance by the same extra per space as the pen above, or the next piece would
        // overlap or leave a gap.
        x += p.ancho + p.espacios * extra;
      }
      if (!glifos_.empty()) {
        fijarColor(cr, f.color);
        if (tamanoDibujable(px)) {
          cairo_set_font_face(cr, primera.cara->caraCairo);
          cairo_set_font_size(cr, px);
          cairo_show_glyphs(cr, glifos_.data(), int(glifos_.size()));
        }
        // Drawn even when the glyphs are too small to show, so tiny underlined text still leaves a
        // mark.
        if (f.subrayado) {
          const double yl = base + 0.11 * px;
          cairo_set_line_width(cr, std::max(1.0, px / 14));
          cairo_move_to(cr, inicioX, yl);
          cairo_line_to(cr, pluma, yl);
          cairo_stroke(cr);
        }
      }
      i = j;
    }
    y += linea.alto;
    // Lines that would start below the box are skipped; one that crosses its edge is left to the
    // clip.
    if (y > h) break;
  }
  cairo_restore(cr);
}

}  // namespace renderizador
