// Drawing one laid-out line, images, shapes, text boxes and the selected element's frame.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "renderizador/renderizador.h"
#include "renderizador/renderizador_interno.h"

namespace renderizador {
namespace {

// Paints laid-out content into the pixel buffer, whose colours are packed as 0xAARRGGBB. Later
// painting covers earlier painting, so each method works from back to front: selection, text,
// marks and caret in a line, fill before border in a shape. dibujarCuadroTexto lays out its own
// paragraph and hands each line to dibujarLinea, which places selection, marks and caret through
// xDeOffsetEnLinea. Sizes are scaled by the shared zoom, mostly with a minimum in pixels so that
// thin parts stay visible. Loops that could run far outside the buffer are cut to its edges first.
constexpr uint32_t kColorSeleccion = 0xFFB9D2EEu;
constexpr uint32_t kColorCursor = 0xFF1A6BAFu;
constexpr uint32_t kColorMarcador = 0xFF999999u;
constexpr double kPi = 3.14159265358979323846;

// Blends a colour with straight, not premultiplied, alpha over an existing pixel and returns an
// opaque result. The alpha must be within 0 to 255, since 255 - a is unsigned. Black at alpha 128
// over a channel of 255 gives 255 * 127 / 255 = 127.
uint32_t mezclar(uint32_t fondo, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  const uint32_t fr = (((fondo >> 16) & 0xFF) * (255 - a) + r * a) / 255;
  const uint32_t fg = (((fondo >> 8) & 0xFF) * (255 - a) + g * a) / 255;
  const uint32_t fb = ((fondo & 0xFF) * (255 - a) + b * a) / 255;
  return 0xFF000000u | (fr << 16) | (fg << 8) | fb;
}

}  // namespace

void Renderizador::dibujarLinea(const LineaL& linea, int x, int y, int longitudParrafo, int cursor, int selDesde,
                                int selHasta, bool ultima, int seccion, int bloque, int fila, int columna) {
  const auto medir = [this](const std::string& t, const nucleo::Formato& f) { return medirTexto(t, f); };
  const auto xDe = [&](int offset) { return interno::xDeOffsetEnLinea(linea, offset, medir); };

  // 1. Selection background.
  if (selDesde >= 0) {
    if (longitudParrafo == 0) {
      // An empty paragraph has no width to paint, so a strip of 6 pixels shows that it is inside
      // the selection.
      rellenarRect(x + linea.x, y, 6, linea.alto, kColorSeleccion);
    } else {
      const int a = std::max(linea.desde, selDesde), b = std::min(linea.hasta, selHasta);
      // The second condition covers a selection that runs past the end of this line although none
      // of the line's own offsets are in it.
      if (a < b || (a <= linea.hasta && linea.hasta < selHasta)) {
        const int x0 = xDe(a);
        // When the selection continues on the next line, the background extends 4 pixels past the
        // line's width to show that the break is included. On the last line, or when the selection
        // stops earlier, it ends exactly at b.
        const int x1 = (linea.hasta > selHasta || ultima) ? xDe(b) : linea.ancho + linea.x + 4;
        if (x1 > x0) rellenarRect(x + x0, y, x1 - x0, linea.alto, kColorSeleccion);
      }
    }
  }

  // 2. Tokens with highlight, glyphs, underline and strike-through.
  float pluma = float(x + linea.x);
  const int base = y + linea.ascenso;
  for (size_t i = 0; i < linea.tokens.size(); ++i) {
    const TokenL& tk = linea.tokens[i];
    if (linea.indiceSegmento >= 0 && int(i) == linea.indiceSegmento) pluma = float(x + linea.xSegmento);
    const float w = float(tk.ancho) + (tk.esEspacio ? linea.extraEspacio : 0.0f);
    const int x0 = static_cast<int>(pluma);
    // Rounding a widened space up closes the hairline gap that truncation could leave in a
    // highlight or underline between two words.
    const int wi = tk.esEspacio ? static_cast<int>(std::ceil(w)) : tk.ancho;
    const nucleo::Formato& f = *tk.formato;
    // A highlight whose alpha byte is zero means none; otherwise it is painted opaque.
    if ((f.resaltado >> 24) != 0) rellenarRect(x0, y, wi, linea.alto, interno::opaco(f.resaltado));
    if (!tk.esEspacio) renderizarTexto(tk.texto, x0, base, f);
    const int px = static_cast<int>(zoom * f.tamano);
    // Line thickness and underline distance grow with the scaled font size: at 42 pixels the line
    // is 3 thick and lies 4 below the baseline, while small text keeps 1 and 2.
    const int t = px < 28 ? 1 : px / 14;
    const int o = px < 30 ? 2 : px / 10;
    if (f.subrayado) rellenarRect(x0, base + o, wi, t, f.color);
    if (f.tachado) rellenarRect(x0, base - static_cast<int>(float(linea.ascenso) * 0.32f), wi, t, f.color);
    pluma += w;
  }

  // 3. Proofing marks of this paragraph: while a view is painted, marks in document order are
  // looked up instead of walked (a long document holds tens of thousands).
  const MarcaSubrayado* desdeMarca = marcas.data();
  const MarcaSubrayado* hastaMarca = marcas.data() + marcas.size();
  // The two searches leave just the marks whose key equals this paragraph's. They are valid only
  // if marcas is sorted by section, block, row and column; when the flag is unset, the whole list
  // is walked.
  if (marcasEnOrden_) {
    const auto buscada = std::make_tuple(seccion, bloque, fila, columna);
    const auto clave = [](const MarcaSubrayado& m) { return std::make_tuple(m.seccion, m.bloque, m.fila, m.columna); };
    desdeMarca = std::partition_point(desdeMarca, hastaMarca, [&](const MarcaSubrayado& m) { return clave(m) < buscada; });
    hastaMarca =
        std::partition_point(desdeMarca, hastaMarca, [&](const MarcaSubrayado& m) { return !(buscada < clave(m)); });
  }
  for (const MarcaSubrayado* it = desdeMarca; it != hastaMarca; ++it) {
    const MarcaSubrayado& m = *it;
    // Needed for the unsorted case, where the range still holds marks of other paragraphs.
    if (m.seccion != seccion || m.bloque != bloque || m.fila != fila || m.columna != columna) continue;
    // A mark that spans a wrap is cut to this line, and each line it touches draws its own piece.
    const int a = std::max(m.inicio, linea.desde), b = std::min(m.fin, linea.hasta);
    if (a >= b) continue;
    const int xa = xDe(a), xb = xDe(b);
    if (xa >= xb) continue;
    // Just under the words' baseline, whatever the line spacing adds below them.
    const int yb = std::min(base + std::max(1, static_cast<int>(2.0f * zoom) - 1), y + linea.alto - 1);
    if (!m.ondulada) {
      rellenarRect(x + xa, yb, xb - xa, std::max(1, static_cast<int>(zoom * 1.5f)), m.color);
    } else {
      bool abajo = true;
      // The wave is made of dabs 1 wide and 2 high, placed every 2 pixels and alternating between
      // two heights. The 64-bit counter cannot overflow near the int limit, and the walk stops at
      // the right edge of the buffer.
      for (int64_t X = int64_t(x) + xa; X < int64_t(x) + xb; X += 2, abajo = !abajo) {
        if (X >= anchoBuffer) break;
        rellenarRect(int(X), abajo ? yb : yb - 2, 1, 2, m.color);
      }
    }
  }

  // 4. Caret.
  if (cursor >= 0 && linea.desde <= cursor && (cursor < linea.hasta || (ultima && cursor == linea.hasta))) {
    const int cx = x + xDe(cursor);
    // Overwrite mode shows a flat bar along the bottom of the line, insert mode a vertical bar
    // over its full height.
    if (sobrescribir) {
      rellenarRect(cx, y + linea.alto - 3, std::max(6, static_cast<int>(8 * zoom)), 3, kColorCursor);
    } else {
      rellenarRect(cx, y, std::max(2, int(std::lround(2.0f * zoom))), linea.alto, kColorCursor);
    }
  }
}

void Renderizador::dibujarImagen(const nucleo::NodoImagen& img, int x, int y) {
  const int w = std::max(1, interno::px(img.ancho, zoom));
  const int h = std::max(1, interno::px(img.alto, zoom));
  if (anchoBuffer < 1) return;
  if (!img.pixeles.empty() && img.anchoPx > 0 && img.altoPx > 0) {
    // In 64 bits, as the file reader checks it: a 32-bit product could wrap and pass.
    const uint64_t necesarios = uint64_t(img.anchoPx) * uint64_t(img.altoPx) * 4u;
    // Too little pixel data draws nothing at all; the placeholder lines below are for images with
    // no pixels or no valid pixel size.
    if (uint64_t(img.pixeles.size()) < necesarios) return;
    const uint8_t* src = img.pixeles.data();
    // Only the part inside the buffer is walked: a 14 400-point image at zoom 4 is 57 600 wide.
    const int64_t i0 = std::max<int64_t>(0, -int64_t(x)), i1 = std::min<int64_t>(w, int64_t(anchoBuffer) - x);
    const int64_t j0 = std::max<int64_t>(0, -int64_t(y)), j1 = std::min<int64_t>(h, int64_t(altoBuffer) - y);
    if (i0 >= i1 || j0 >= j1) return;
    std::vector<uint32_t> columnas(size_t(i1 - i0));
    // Nearest-neighbour scaling, with the source column worked out once and reused by each row.
    // For 100 source pixels drawn 200 wide, column 50 reads source column 25. As i stays below w,
    // the result stays below anchoPx.
    for (int64_t i = i0; i < i1; ++i) columnas[size_t(i - i0)] = uint32_t((i * img.anchoPx) / w);
    for (int64_t j = j0; j < j1; ++j) {
      const uint64_t sy = (uint64_t(img.altoPx) * uint64_t(j)) / uint64_t(h);
      const uint8_t* filaSrc = src + sy * uint64_t(img.anchoPx) * 4u;
      uint32_t* filaDst = buffer.data() + size_t(y + j) * anchoBuffer;
      for (int64_t i = i0; i < i1; ++i) {
        const uint8_t* p = filaSrc + size_t(columnas[size_t(i - i0)]) * 4u;
        const uint32_t a = p[3];
        if (a == 0) continue;
        if (a == 255) {
          filaDst[x + i] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        } else {
          // Partly transparent pixels mix with what the buffer already holds, so whatever lies
          // behind the image has to be painted first.
          filaDst[x + i] = mezclar(filaDst[x + i], p[0], p[1], p[2], a);
        }
      }
    }
    return;
  }
  rellenarRect(x, y, w, 1, kColorMarcador);
  rellenarRect(x, y + h - 1, w, 1, kColorMarcador);
}

void Renderizador::dibujarForma(const nucleo::NodoForma& f, int x, int y) {
  const int wz = interno::px(f.ancho, zoom), hz = interno::px(f.alto, zoom);
  const int w = std::max(1, wz), h = std::max(1, hz);
  const int t = f.sinBorde ? 0 : std::max(1, static_cast<int>(float(f.grosorBorde) * zoom));
  const uint32_t relleno = interno::opaco(f.relleno), borde = interno::opaco(f.borde);
  const int cx = x + (w >> 1), cy = y + (h >> 1);
  const int rx = w >> 1, ry = h >> 1;
  if (anchoBuffer < 1) return;

  if (f.tipo == nucleo::TipoForma::Circulo) {
    // The unclamped sizes are tested so that ry is at least 1 before the division by it below.
    if (wz > 1 && hz > 1) {
      // Only rows inside the buffer are visited; dy is measured from the centre row y + ry.
      const int64_t d0 = std::max<int64_t>(-ry, -int64_t(y) - ry), d1 = std::min<int64_t>(ry, int64_t(altoBuffer) - 1 - y - ry);
      for (int64_t dy = d0; dy <= d1; ++dy) {
        const float q = float(dy) / float(ry);
        const float s = std::sqrt(std::max(0.0f, 1.0f - q * q));
        // Half the ellipse's width on this row: rx on the centre row, where q is 0, and 0 at the
        // top and bottom, where q is 1 and a single pixel is left.
        const int half = static_cast<int>(s * float(rx));
        rellenarRect(cx - half, int(y + ry + dy), 2 * half + 1, 1, relleno);
      }
    }
    if (t > 0) {
      // The outline is a polygon with more sides as the ellipse grows, so it stays smooth. The
      // last step, i = n, returns to the starting point and closes it.
      const int n = std::max(24, rx + ry);
      std::vector<PuntoR> puntos{{cx + rx, cy}};
      for (int i = 1; i <= n; ++i) {
        const double ang = 2.0 * kPi * i / n;
        puntos.push_back({cx + static_cast<int>(std::cos(ang) * rx), cy + static_cast<int>(std::sin(ang) * ry)});
      }
      interno::trazarPoligonal(buffer.data(), anchoBuffer, altoBuffer, puntos, t, borde);
    }
    // Ellipses leave before the rotation step, so rotacion has no effect on them.
    return;
  }

  std::vector<PuntoR> v;
  switch (f.tipo) {
    case nucleo::TipoForma::Cuadrado:
    case nucleo::TipoForma::Rectangulo:
      v = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
      break;
    case nucleo::TipoForma::Triangulo:
      v = {{cx, y}, {x + w, y + h}, {x, y + h}};
      break;
    case nucleo::TipoForma::Trapecio:
      // The top edge is pulled in by a fifth of the width on each side: for w = 100 it runs from
      // 20 to 80.
      v = {{x + w / 5, y}, {x + w - w / 5, y}, {x + w, y + h}, {x, y + h}};
      break;
    case nucleo::TipoForma::Estrella: {
      const int r = std::min(w, h);
      for (int i = 0; i < 10; ++i) {
        // Ten points alternate between the outer radius and 40 % of it: with r = 100 they lie at
        // 50 and 20. Starting at -90 degrees puts the first tip at the top.
        const double radio = (i % 2 == 0) ? r * 0.5 : r * 0.5 * 0.4;
        const double ang = i * kPi / 5 - kPi / 2;
        v.push_back({cx + static_cast<int>(std::cos(ang) * radio), cy + static_cast<int>(std::sin(ang) * radio)});
      }
      break;
    }
    case nucleo::TipoForma::Flecha:
      // Points right: the shaft fills the middle third of the height up to 3/5 of the width, where
      // the wider head begins.
      v = {{x, y + h / 3},          {x + 3 * w / 5, y + h / 3}, {x + 3 * w / 5, y + h / 10},
           {x + w, cy},             {x + 3 * w / 5, y + h - h / 10}, {x + 3 * w / 5, y + h - h / 3},
           {x, y + h - h / 3}};
      break;
    default:
      return;
  }
  if (f.rotacion != 0.0f) {
    const float a = float(double(f.rotacion) * kPi / 180.0);
    const float c = std::cos(a), s = std::sin(a);
    for (PuntoR& p : v) {
      const float dx = float(p.x - cx), dy = float(p.y - cy);
      // With y growing downwards, positive angles turn clockwise: at 90 degrees a point 10 to the
      // right of the centre moves 10 below it. Rounding rather than truncating avoids pulling the
      // corners towards zero.
      p = {cx + int(std::lroundf(c * dx - s * dy)), cy + int(std::lroundf(dx * s + dy * c))};
    }
  }
  // Scanline fill: a pixel is filled when its centre lies between two crossings.
  int yMin = v[0].y, yMax = v[0].y;
  for (const PuntoR& p : v) {
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
  }
  std::vector<float> cruces;
  for (int r = std::max(yMin, 0); r <= std::min(yMax, altoBuffer - 1); ++r) {
    const float yc = float(r) + 0.5f;
    cruces.clear();
    for (size_t j = 0; j < v.size(); ++j) {
      const PuntoR& a = v[j == 0 ? v.size() - 1 : j - 1];
      const PuntoR& b = v[j];
      const float y1 = float(a.y), y2 = float(b.y);
      // The half-open test counts a corner shared by two edges once, so crossings come in pairs.
      // It also rejects horizontal edges, which keeps y2 - y1 from being zero in the division.
      if ((y1 <= yc && yc < y2) || (y2 <= yc && yc < y1)) {
        cruces.push_back(float(a.x) + (yc - y1) / (y2 - y1) * float(b.x - a.x));
      }
    }
    std::sort(cruces.begin(), cruces.end());
    for (size_t k = 0; k + 1 < cruces.size(); k += 2) {
      // Crossings at 2.3 and 6.7 give pixels 2 to 6, whose centres run from 2.5 to 6.5. A span
      // that holds no centre gives c0 > c1 and draws nothing.
      const float c0 = std::ceil(cruces[k] - 0.5f), c1 = std::floor(cruces[k + 1] - 0.5f);
      // Clamping before the conversion to int keeps far-off crossings out of the cast.
      const float i0 = std::max(c0, 0.0f), i1 = std::min(c1, float(anchoBuffer - 1));
      if (i0 <= i1) rellenarRect(int(i0), r, int(i1) - int(i0) + 1, 1, relleno);
    }
  }
  if (t > 0) {
    // Putting the last corner in front as well makes the polyline closed.
    std::vector<PuntoR> cierre{v.back()};
    cierre.insert(cierre.end(), v.begin(), v.end());
    interno::trazarPoligonal(buffer.data(), anchoBuffer, altoBuffer, cierre, t, borde);
  }
}

void Renderizador::dibujarCuadroTexto(const nucleo::CuadroTexto& c, int x, int y, int seccion, int bloque) {
  if (!c.activo) return;
  const int bx = x + interno::px(c.x, zoom), by = y + interno::px(c.y, zoom);
  const int bw = std::max(8, interno::px(c.ancho, zoom));
  const int p = std::max(2, interno::px(3.0f, zoom));
  const bool cursorAqui = cursorZona == 3 && cursorSeccion == seccion && cursorBloque == bloque;
  const bool elegido = elementoSeleccionado && elementoSeccion == seccion && elementoBloque == bloque;
  // The frame appears only while the caret is in the box or the box is the selected element.
  if (cursorAqui || elegido) {
    const int bh = std::max(8, interno::px(c.alto, zoom));
    rellenarRect(bx, by, bw + 1, 1, kColorCursor);
    rellenarRect(bx, by + bh, bw + 1, 1, kColorCursor);
    rellenarRect(bx, by, 1, bh + 1, kColorCursor);
    rellenarRect(bx + bw, by, 1, bh + 1, kColorCursor);
  }
  const LayoutP l = layoutEnVista(c.parrafo, interno::anchoTextoCuadro(c));
  const int longitud = interno::longitudParrafo(c.parrafo);
  int selDesde = -1, selHasta = -1;
  // A selection is shown only when both of its ends are in this box. Its offsets may be stored in
  // either order, hence the min and max.
  if (haySeleccion && selZonaIni == 3 && selZonaFin == 3 && selSeccionIni == seccion && selBloqueIni == bloque &&
      selSeccionFin == seccion && selBloqueFin == bloque) {
    selDesde = std::min(selOffsetIni, selOffsetFin);
    selHasta = std::max(selOffsetIni, selOffsetFin);
  }
  const int cursor = (cursorAqui && mostrarCursor && cursorEncendido) ? cursorOffset : -1;
  int yl = by + p;
  for (size_t i = 0; i < l.lineas.size(); ++i) {
    if (yl >= altoBuffer) break;  // lines below the buffer draw nothing
    // With -1 for row and column, only marks that carry -1 in both are drawn here.
    dibujarLinea(l.lineas[i], bx + p, yl, longitud, cursor, selDesde, selHasta, i + 1 == l.lineas.size(), seccion,
                 bloque, -1, -1);
    yl += l.lineas[i].alto;
  }
}

void Renderizador::dibujarSeleccionElemento(int x, int y, int ancho, int alto, bool esForma) {
  const int w = ancho, h = alto;
  // The frame lies one pixel outside the element, so it does not cover the element's own edge.
  rellenarRect(x - 1, y - 1, w + 2, 1, kColorCursor);
  rellenarRect(x - 1, y + h, w + 2, 1, kColorCursor);
  rellenarRect(x - 1, y - 1, 1, h + 2, kColorCursor);
  rellenarRect(x + w, y - 1, 1, h + 2, kColorCursor);
  const int s = std::max(6, static_cast<int>(7 * zoom));
  const int half = s / 2;
  const int cx = x + w / 2, cy = y + h / 2;
  const PuntoR asas[8] = {{x, y}, {cx, y}, {x + w, y}, {x, cy}, {x + w, cy}, {x, y + h}, {cx, y + h}, {x + w, y + h}};
  for (const PuntoR& a : asas) {
    // Each handle is a white square centred on its point with a border on top. At zoom 1, s is 7
    // and half is 3, so it covers 3 pixels to either side.
    rellenarRect(a.x - half, a.y - half, s, s, 0xFFFFFFFFu);
    rellenarRect(a.x - half, a.y - half, s, 1, kColorCursor);
    rellenarRect(a.x - half, a.y + half, s, 1, kColorCursor);
    rellenarRect(a.x - half, a.y - half, 1, s, kColorCursor);
    rellenarRect(a.x + half, a.y - half, 1, s, kColorCursor);
  }
  if (!esForma) return;
  // Shapes also get a stem rising from the middle of the top edge with a round knob at its end. At
  // zoom 1 the stem is 18 long and the knob's radius is 4.
  const int L = std::max(14, static_cast<int>(18 * zoom));
  rellenarRect(cx, y - L, 1, L, kColorCursor);
  const int r = (s >> 1) + 1;
  const int ccy = y - L;
  for (int dy = -r; dy <= r; ++dy) {
    const float q = float(dy) / float(r);
    const int semi = static_cast<int>(std::sqrt(std::max(0.0f, 1.0f - q * q)) * float(r));
    // The white disc is painted after the stem and hides the part that reaches into the knob.
    rellenarRect(cx - semi, ccy + dy, 2 * semi + 1, 1, 0xFFFFFFFFu);
  }
  const int n = std::max(24, 2 * r);
  int px0 = cx + r, py0 = ccy;
  for (int i = 1; i <= n; ++i) {
    const double ang = 2.0 * kPi * i / n;
    const int px1 = cx + static_cast<int>(std::cos(ang) * r), py1 = ccy + static_cast<int>(std::sin(ang) * r);
    // Each segment starts where the previous one ended, so the ring has no gaps even though its
    // points are truncated to whole pixels.
    interno::trazarLinea(buffer.data(), anchoBuffer, altoBuffer, px0, py0, px1, py1, 1, kColorCursor);
    px0 = px1;
    py0 = py1;
  }
}

}  // namespace renderizador
