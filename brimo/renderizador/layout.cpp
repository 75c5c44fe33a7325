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

struct Sangrias {
  int primera = 0, izquierda = 0, derecha = 0, hueco = 0, ancho = 0;
  int flotanteAncho = 0, flotanteAlto = 0, flotanteModo = 0;
};

// The segments of a line whose top is y: one, or two beside an object in the middle.
int segmentos(const Sangrias& s, int y, bool primera, Segmento out[2]) {
  int izq = s.izquierda + (primera ? s.primera : 0);
  if (izq < 0) izq = 0;
  int limite = s.derecha > 0 ? s.ancho - s.derecha : s.ancho;
  if (s.flotanteModo != 0 && y < s.flotanteAlto) {
    if (s.flotanteModo == 1) {
      izq += s.flotanteAncho + s.hueco;
    } else if (s.flotanteModo == 2) {
      limite -= s.flotanteAncho + s.hueco;
    } else {
      const int X = (s.ancho - s.flotanteAncho) / 2;
      int n = 0;
      const Segmento a{izq, X - s.hueco - izq};
      const int xb = X + s.flotanteAncho + s.hueco;
      const Segmento b{xb, limite - xb};
      if (a.ancho >= 30) out[n++] = a;
      if (b.ancho >= 30) out[n++] = b;
      if (n > 0) return n;
    }
  }
  out[0] = Segmento{izq, std::max(40, limite - izq)};
  return 1;
}

}  // namespace

Renderizador::LayoutP Renderizador::calcularLayout(const nucleo::Parrafo& p, int ancho) {
  CacheLayout::Clave clave;
  clave.ancho = ancho;
  std::memcpy(&clave.zoomBits, &zoom, sizeof(zoom));
  clave.flotanteAncho = flotanteAncho;
  clave.flotanteAlto = flotanteAlto;
  clave.flotanteModo = flotanteModo;
  LayoutP l;
  if (cacheLayout_->buscar(p, clave, l)) return l;
  l = layoutSinCache(p, ancho);
  cacheLayout_->guardar(p, clave, l);
  return l;
}

Renderizador::LayoutP Renderizador::layoutSinCache(const nucleo::Parrafo& p, int ancho) {
  Sangrias sg;
  sg.primera = interno::px(p.sangriaPrimera, zoom);
  sg.izquierda = interno::px(p.sangriaIzquierda, zoom);
  sg.derecha = interno::px(p.sangriaDerecha, zoom);
  sg.hueco = std::max(2, interno::px(6.0f, zoom));
  sg.ancho = ancho;
  sg.flotanteAncho = flotanteAncho;
  sg.flotanteAlto = flotanteAlto;
  sg.flotanteModo = flotanteModo;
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
      tk.offset = int(std::min<size_t>(inicioRun + i, INT32_MAX));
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
      tk.ancho = medirTexto(tk.texto, fr.formato);
      tokens.push_back(std::move(tk));
    }
    inicioRun += t.size();
  }

  LayoutP l;
  size_t t = 0;
  int y = 0;
  const size_t n = tokens.size();
  do {
    LineaL linea;
    Segmento segs[2];
    const int nSegs = segmentos(sg, y, l.lineas.empty(), segs);
    int s = 0, w = 0;
    bool llena = false;
    auto colocar = [&](TokenL& tk) {
      if (linea.tokens.empty()) linea.desde = tk.offset;
      w += tk.ancho;
      linea.tokens.push_back(std::move(tk));
      ++t;
    };
    while (t < n) {
      TokenL& tk = tokens[t];
      if (tk.esEspacio && w == 0 && (!l.lineas.empty() || s > 0)) {
        ++t;
        continue;
      }
      if (!tk.esEspacio && w > 0 && w + tk.ancho > segs[s].ancho) {
        if (s + 1 < nSegs) {
          while (!linea.tokens.empty() && linea.tokens.back().esEspacio) linea.tokens.pop_back();
          linea.indiceSegmento = int(linea.tokens.size());
          ++s;
          w = 0;
          colocar(tk);
          continue;
        }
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
    if (k < linea.tokens.size() && !(linea.indiceSegmento >= 0 && k < size_t(linea.indiceSegmento))) {
      for (size_t i = k; i < linea.tokens.size(); ++i) linea.espaciosFinales.push_back(std::move(linea.tokens[i]));
      linea.tokens.resize(k);
    }
    linea.ancho = w;
    int h0 = 0, asc = 0;
    const nucleo::Formato* ultimo = nullptr;
    for (const TokenL& tk : linea.tokens) {
      if (tk.formato == ultimo) continue;
      ultimo = tk.formato;
      h0 = std::max(h0, alturaLinea(*tk.formato));
      asc = std::max(asc, ascenderDe(*tk.formato));
    }
    if (linea.tokens.empty()) {
      h0 = alturaLinea(base);
      asc = ascenderDe(base);
    }
    const int alto = static_cast<int>(float(h0) * p.interlineado);
    linea.alto = alto > 0 ? alto : h0;
    linea.ascenso = asc;
    linea.x = segs[0].x;
    linea.y = y;
    if (linea.indiceSegmento >= 0) linea.xSegmento = segs[1].x;
    y += linea.alto;
    l.lineas.push_back(std::move(linea));
  } while (t < n);

  // Alignment.
  for (size_t i = 0; i < l.lineas.size(); ++i) {
    LineaL& linea = l.lineas[i];
    l.alto += linea.alto;
    if (linea.indiceSegmento >= 0) continue;
    Segmento segs[2];
    segmentos(sg, linea.y, i == 0, segs);
    const int sx = segs[0].x, sw = segs[0].ancho;
    const int d = sw - linea.ancho;
    switch (p.alineacion) {
      case nucleo::AlineacionParrafo::Centro:
        linea.x = d >= 2 ? sx + d / 2 : sx;
        break;
      case nucleo::AlineacionParrafo::Derecha:
        linea.x = sx + std::max(0, d);
        break;
      case nucleo::AlineacionParrafo::Justificado: {
        linea.x = sx;
        if (i + 1 < l.lineas.size()) {
          int espacios = 0;
          for (const TokenL& tk : linea.tokens) espacios += tk.esEspacio ? 1 : 0;
          if (espacios > 0) {
            const float e = float(d) / float(espacios);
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
