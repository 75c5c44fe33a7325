// Paragraph layout: tokens, line filling into one or two segments, alignment.
#include <algorithm>
#include <cstring>

#include "renderizador/cache_layout.h"
#include "renderizador/renderizador.h"
#include "renderizador/renderizador_interno.h"

namespace renderizador {
namespace {

struct Segmento {
  int x = 0;
  int ancho = 0;
};

// Lengths are in reference units. flotanteModo is 0 for no object, 1 for one at the left, 2 at the
// right, and any other value puts it in the middle.
struct Sangrias {
  int primera = 0, izquierda = 0, derecha = 0, hueco = 0, ancho = 0;
  int flotanteAncho = 0, flotanteAlto = 0, flotanteModo = 0;
};

// The segments of a line whose top is y: one, or two beside an object in the middle.
int segmentos(const Sangrias& s, int y, bool primera, Segmento out[2]) {
  // A negative first-line indent hangs to the left, but never past the edge.
  int izq = s.izquierda + (primera ? s.primera : 0);
  if (izq < 0) izq = 0;
  int limite = s.derecha > 0 ? s.ancho - s.derecha : s.ancho;
  if (s.flotanteModo != 0 && y < s.flotanteAlto) {
    if (s.flotanteModo == 1) {
      izq += s.flotanteAncho + s.hueco;
    } else if (s.flotanteModo == 2) {
      limite -= s.flotanteAncho + s.hueco;
    } else {
      // With a width of 500, an object of 100 and a gap of 6, X is 200: the left segment ends at
      // 194 and the right one starts at 306. A side narrower than 30 points is dropped, and the
      // other then serves as the only segment.
      const int X = (s.ancho - s.flotanteAncho) / 2;
      int n = 0;
      const Segmento a{izq, X - s.hueco - izq};
      const int xb = X + s.flotanteAncho + s.hueco;
      const Segmento b{xb, limite - xb};
      if (a.ancho >= interno::ref(30.0f)) out[n++] = a;
      if (b.ancho >= interno::ref(30.0f)) out[n++] = b;
      if (n > 0) return n;
    }
  }
  // The minimum keeps the width positive even when indents or the object use up all the room.
  out[0] = Segmento{izq, std::max(interno::ref(40.0f), limite - izq)};
  return 1;
}

}  // namespace

namespace interno {

// Positions are scaled and sizes taken as the distance between scaled ends, so neighbours keep
// touching: the tokens of a line fill the scaled width with no drift from rounding.
Renderizador::LayoutP escalar(const Renderizador::LayoutP& r, float zoom) {
  Renderizador::LayoutP l;
  l.lineas.reserve(r.lineas.size());
  const double k = double(zoom) / double(kRef);
  for (const LineaL& o : r.lineas) {
    LineaL v;
    v.desde = o.desde;
    v.hasta = o.hasta;
    v.indiceSegmento = o.indiceSegmento;
    v.y = aVista(o.y, zoom);
    v.alto = aVista(int64_t(o.y) + o.alto, zoom) - v.y;
    v.ascenso = aVista(o.ascenso, zoom);
    v.x = aVista(o.x, zoom);
    v.xSegmento = aVista(o.xSegmento, zoom);
    v.extraEspacio = float(double(o.extraEspacio) * k);
    double pos = o.x;  // reference position of the pen, justification included
    int anchoUltimo = 0;  // of the tokens of the last segment
    auto pasar = [&](const std::vector<TokenL>& de, std::vector<TokenL>& a, size_t salto, bool conExtra) {
      a.reserve(de.size());
      for (size_t i = 0; i < de.size(); ++i) {
        // From the first token of the second segment the pen restarts at that segment's own x.
        if (i == salto) {
          pos = o.xSegmento;
          anchoUltimo = 0;
        }
        TokenL t = de[i];
        const int x0 = aVista(int64_t(std::floor(pos)), zoom);
        const double extra = (conExtra && t.esEspacio) ? double(o.extraEspacio) : 0.0;
        t.ancho = aVista(int64_t(std::floor(pos)) + t.ancho, zoom) - x0;
        pos += de[i].ancho + extra;
        anchoUltimo += t.ancho;
        a.push_back(std::move(t));
      }
    };
    const size_t salto = o.indiceSegmento >= 0 ? size_t(o.indiceSegmento) : SIZE_MAX;
    pasar(o.tokens, v.tokens, salto, true);
    // The loop above never reaches an index equal to the token count, so a second segment starting
    // there is handled here.
    if (o.indiceSegmento >= 0 && size_t(o.indiceSegmento) == o.tokens.size()) {
      pos = o.xSegmento;
      anchoUltimo = 0;
    }
    pasar(o.espaciosFinales, v.espaciosFinales, SIZE_MAX, false);
    v.ancho = anchoUltimo;
    l.lineas.push_back(std::move(v));
  }
  l.alto = aVista(r.alto, zoom);
  return l;
}

}  // namespace interno

// The zoom is not part of the key, because stored layouts are in reference units and are scaled
// afterwards by escalar.
Renderizador::CacheLayout::Clave Renderizador::CacheLayout::claveDe(int ancho, const ContextoFlotante& fl) {
  Clave clave;
  clave.ancho = ancho;
  clave.flotanteAncho = fl.ancho;
  clave.flotanteAlto = fl.alto;
  clave.flotanteModo = fl.modo;
  return clave;
}

Renderizador::LayoutP Renderizador::layoutRef(const nucleo::Parrafo& p, int ancho, const ContextoFlotante& fl) {
  const CacheLayout::Clave clave = CacheLayout::claveDe(ancho, fl);
  LayoutP l;
  if (cacheLayout_->buscar(p, clave, l)) return l;
  l = layoutSinCache(p, ancho, fl);
  cacheLayout_->guardar(p, clave, l);
  return l;
}

Renderizador::LayoutP Renderizador::layoutEnVista(const nucleo::Parrafo& p, int ancho) {
  return interno::escalar(layoutRef(p, ancho, ContextoFlotante{}), zoom);
}

Renderizador::LayoutP Renderizador::calcularLayout(const nucleo::Parrafo& p, int ancho) {
  ContextoFlotante fl;
  fl.modo = flotanteModo;
  // Without an object its sizes stay at their defaults, so leftover values cannot split the cache
  // into needless entries.
  if (fl.modo != 0) {
    fl.ancho = interno::desdeVista(flotanteAncho, zoom);
    fl.alto = interno::desdeVista(flotanteAlto, zoom);
  }
  return interno::escalar(layoutRef(p, interno::desdeVista(ancho, zoom), fl), zoom);
}

// Works in three passes: cut the fragments into tokens, fill lines, then align them. Tokens point
// at the formats inside p, so they are usable only while its fragments stay in place.
Renderizador::LayoutP Renderizador::layoutSinCache(const nucleo::Parrafo& p, int ancho, const ContextoFlotante& fl) {
  Sangrias sg;
  sg.primera = interno::ref(p.sangriaPrimera);
  sg.izquierda = interno::ref(p.sangriaIzquierda);
  sg.derecha = interno::ref(p.sangriaDerecha);
  sg.hueco = interno::ref(6.0f);
  sg.ancho = ancho;
  sg.flotanteAncho = fl.ancho;
  sg.flotanteAlto = fl.alto;
  sg.flotanteModo = fl.modo;
  const nucleo::Formato& base = p.fragmentos.empty() ? interno::formatoPorDefecto() : p.fragmentos[0].formato;
  const int longitud = interno::longitudParrafo(p);

  // Tokens.
  std::vector<TokenL> tokens;
  size_t inicioRun = 0;
  for (const auto& fr : p.fragmentos) {
    const std::string& t = fr.texto;
    size_t fin = t.find('\0');
    if (fin == std::string::npos) fin = t.size();
    size_t i = 0;
    while (i < fin) {
      TokenL tk;
      tk.formato = &fr.formato;
      // Offsets count bytes over the whole paragraph. Text after a NUL makes no tokens, yet
      // inicioRun still advances by the full fragment, so later offsets stay true.
      tk.offset = int(std::min<size_t>(inicioRun + i, INT32_MAX));
      // Each space is a token of its own, which lets justification widen them one by one.
      if (t[i] == ' ') {
        tk.texto = " ";
        tk.esEspacio = true;
        ++i;
      } else {
        size_t j = i;
        while (j < fin && t[j] != ' ') ++j;
        tk.texto.assign(t, i, j - i);
        i = j;
      }
      tk.ancho = medirRef(tk.texto, fr.formato);
      tokens.push_back(std::move(tk));
    }
    inicioRun += t.size();
  }

  LayoutP l;
  size_t t = 0;
  int y = 0;
  const size_t n = tokens.size();
  // The body runs at least once, so an empty paragraph still gets one line with a height.
  do {
    LineaL linea;
    Segmento segs[2];
    const int nSegs = segmentos(sg, y, l.lineas.empty(), segs);
    int s = 0;
    int64_t w = 0;
    bool llena = false;
    auto colocar = [&](TokenL& tk) {
      if (linea.tokens.empty()) linea.desde = tk.offset;
      w += tk.ancho;
      linea.tokens.push_back(std::move(tk));
      ++t;
    };
    while (t < n) {
      TokenL& tk = tokens[t];
      // Spaces at the start of a later line or of the second segment are dropped; those that open
      // the paragraph are kept.
      if (tk.esEspacio && w == 0 && (!l.lineas.empty() || s > 0)) {
        ++t;
        continue;
      }
      // A word breaks only if something already stands in the segment: at width 100 with 90 used,
      // a word of 20 moves on. One wider than an empty segment is placed anyway, so each line
      // takes a token and the loop ends.
      if (!tk.esEspacio && w > 0 && w + tk.ancho > int64_t(segs[s].ancho)) {
        if (s + 1 < nSegs) {
          while (!linea.tokens.empty() && linea.tokens.back().esEspacio) linea.tokens.pop_back();
          // Recorded after the trailing spaces are removed, so it is the exact index of the second
          // segment's first token.
          linea.indiceSegmento = int(linea.tokens.size());
          ++s;
          w = 0;
          colocar(tk);
          continue;
        }
        // The line ends where the next word begins, so the spaces at the break belong to it.
        linea.hasta = tk.offset;
        llena = true;
        break;
      }
      colocar(tk);
    }
    if (!llena) linea.hasta = longitud;
    // Finish the line.
    size_t k = linea.tokens.size();
    while (k > 0 && linea.tokens[k - 1].esEspacio) --k;
    // Trailing spaces move to their own list, unless that would cut below indiceSegmento and leave
    // it past the end.
    if (k < linea.tokens.size() && !(linea.indiceSegmento >= 0 && k < size_t(linea.indiceSegmento))) {
      for (size_t i = k; i < linea.tokens.size(); ++i) linea.espaciosFinales.push_back(std::move(linea.tokens[i]));
      linea.tokens.resize(k);
    }
    linea.ancho = int(std::min<int64_t>(w, INT32_MAX));
    int h0 = 0, asc = 0;
    const nucleo::Formato* ultimo = nullptr;
    for (const TokenL& tk : linea.tokens) {
      if (tk.formato == ultimo) continue;
      ultimo = tk.formato;
      h0 = std::max(h0, alturaLineaRef(*tk.formato));
      asc = std::max(asc, ascensoRef(*tk.formato));
    }
    if (linea.tokens.empty()) {
      h0 = alturaLineaRef(base);
      asc = ascensoRef(base);
    }
    const int alto = static_cast<int>(float(h0) * p.interlineado);
    // A height of 640 with spacing 1.5 gives 960; a factor that yields zero or less falls back to
    // the natural height, so lines do not collapse.
    linea.alto = alto > 0 ? alto : h0;
    linea.ascenso = asc;
    linea.x = segs[0].x;
    linea.y = y;
    if (linea.indiceSegmento >= 0) linea.xSegmento = segs[1].x;
    y = int(std::min<int64_t>(int64_t(y) + linea.alto, INT32_MAX));
    l.lineas.push_back(std::move(linea));
  } while (t < n);

  // Alignment.
  for (size_t i = 0; i < l.lineas.size(); ++i) {
    LineaL& linea = l.lineas[i];
    l.alto = interno::sumar(l.alto, linea.alto);
    if (linea.indiceSegmento >= 0) continue;
    Segmento segs[2];
    // Same top and same first-line flag as during filling, so this gives the very segment the line
    // was filled in.
    segmentos(sg, linea.y, i == 0, segs);
    const int sx = segs[0].x, sw = segs[0].ancho;
    const int d = int(std::clamp<int64_t>(int64_t(sw) - linea.ancho, INT32_MIN, INT32_MAX));
    switch (p.alineacion) {
      case nucleo::AlineacionParrafo::Centro:
        linea.x = d >= 2 ? sx + d / 2 : sx;
        break;
      case nucleo::AlineacionParrafo::Derecha:
        linea.x = sx + std::max(0, d);
        break;
      case nucleo::AlineacionParrafo::Justificado: {
        linea.x = sx;
        // The last line is never stretched.
        if (i + 1 < l.lineas.size()) {
          int espacios = 0;
          for (const TokenL& tk : linea.tokens) espacios += tk.esEspacio ? 1 : 0;
          if (espacios > 0) {
            const float e = float(d) / float(espacios);
            // Gaps of a quarter of the segment or more are refused: at width 400 an extra of 90
            // per space is applied and one of 120 is not.
            if (e > 0.0f && e < 0.25f * float(sw)) linea.extraEspacio = e;
          }
        }
        break;
      }
      default:
        linea.x = sx;
        break;
    }
  }
  return l;
}

}  // namespace renderizador
