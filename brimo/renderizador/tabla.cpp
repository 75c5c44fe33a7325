// Table layout, painting, hit testing and the border geometry the page view drags.
#include <algorithm>

#include "nucleo/documento.h"
#include "renderizador/renderizador.h"
#include "renderizador/renderizador_interno.h"

namespace renderizador {
namespace {

// Colours are 0xAARRGGBB with full alpha, since rellenarRect overwrites pixels instead of blending
// them.
constexpr uint32_t kColorBorde = 0xFF555555u;
constexpr uint32_t kColorSeleccion = 0xFFB9D2EEu;

// Space between a cell's edge and its text: h on the left and on the right, v above and below. The
// unit depends on who fills it: pixels from relleno, reference units in tablaRef.
struct Relleno {
  int h = 0, v = 0;
};
// Painting and hit testing both take their padding from here, so a click is measured from where
// the text was drawn. At zoom 1 it gives 4 and 3 pixels; at zoom 0.25 both would truncate to 1 or
// 0 and are raised to 2.
Relleno relleno(float zoom) { return {std::max(2, interno::px(4.0f, zoom)), std::max(2, interno::px(3.0f, zoom))}; }

// The model's cell at (r, c), or null where the model's rows or cells run out.
const nucleo::CeldaTabla* celda(const nucleo::NodoTabla& t, int r, int c) {
  // The layout has t.filas by t.columnas cells, which may be more than the model stores, so
  // callers must expect null. Negatives are ruled out before the cast to size_t, which would turn
  // them into huge indices.
  if (r < 0 || size_t(r) >= t.celdas.size()) return nullptr;
  const auto& fila = t.celdas[size_t(r)];
  if (c < 0 || size_t(c) >= fila.size()) return nullptr;
  return &fila[size_t(c)];
}

// Size of a cell that spans several columns or rows, cut at the table's end: sizes 10, 20, 30 from
// index 1 with a span of 5 give 50. A span below 1 or a start outside the table gives 0.
int sumaTramo(const std::vector<int>& tamanos, int desde, int abarca) {
  if (abarca < 1 || desde < 0 || size_t(desde) >= tamanos.size()) return 0;
  const size_t fin = std::min(tamanos.size(), size_t(desde) + size_t(abarca));
  int64_t s = 0;
  for (size_t i = size_t(desde); i < fin; ++i) s += tamanos[i];
  return int(std::min<int64_t>(s, INT32_MAX));
}

// Adds the line heights one by one, just as the drawing loop stacks them, so vertical alignment
// agrees with what is painted.
int altoTexto(const Renderizador::LayoutP& l) {
  int64_t s = 0;
  for (const LineaL& linea : l.lineas) s += linea.alto;
  return int(std::min<int64_t>(s, INT32_MAX));
}

// Where the text starts below the cell's top, by its vertical alignment.
int inicioTexto(nucleo::AlineacionCeldaV a, int alto, int padV, int texto) {
  // Free height left in the cell. With alto 40, padV 3 and texto 14 it is 20, so the text starts
  // at 23 for Abajo and at 13 for Medio. When it is negative the text starts at the top padding
  // and runs over the bottom.
  const int d = alto - 2 * padV - texto;
  switch (a) {
    case nucleo::AlineacionCeldaV::Abajo:
      return padV + std::max(0, d);
    case nucleo::AlineacionCeldaV::Medio:
      return d >= 2 ? padV + d / 2 : padV;
    default:
      return padV;
  }
}

// Calls f(r, c, celda, x, y, ancho, alto) for every cell the model has and no other covers, rows
// outer, with the cell's rectangle relative to the table; stops when f returns false.
template <typename F>
void paraCadaCelda(const nucleo::NodoTabla& t, const Renderizador::LayoutTabla& lt, F f) {
  for (int r = 0; r < int(lt.altos.size()); ++r) {
    for (int c = 0; c < int(lt.anchos.size()); ++c) {
      const nucleo::CeldaTabla* k = celda(t, r, c);
      // The cell that spans over a covered one already includes its area in its own rectangle.
      if (!k || k->cubierta) continue;
      if (!f(r, c, *k, lt.xColumnas[size_t(c)], lt.yFilas[size_t(r)], sumaTramo(lt.anchos, c, k->columnasAbarcadas),
             sumaTramo(lt.altos, r, k->filasAbarcadas))) {
        // Leaves both loops, not just the current row.
        return;
      }
    }
  }
}

}  // namespace

Renderizador::LayoutTabla Renderizador::calcularLayoutTabla(const nucleo::NodoTabla& t, int ancho) {
  // The width arrives in pixels but lines are broken in reference units, so zooming does not move
  // the breaks: 200 pixels at zoom 2 become 6400 units, or 100 points.
  return interno::escalar(tablaRef(t, interno::desdeVista(ancho, zoom)), zoom);
}

namespace interno {

Renderizador::LayoutTabla escalar(const Renderizador::LayoutTabla& r, float zoom) {
  Renderizador::LayoutTabla v;
  // Borders at scaled positions; each column or row is the distance between its scaled edges.
  auto tramos = [&](const std::vector<int>& inicios, const std::vector<int>& tamanos, std::vector<int>& vi,
                    std::vector<int>& vt) {
    for (size_t i = 0; i < inicios.size() && i < tamanos.size(); ++i) {
      const int a = aVista(inicios[i], zoom);
      vi.push_back(a);
      // Scaling sizes on their own would open gaps between neighbours. Two columns of 100 units at
      // zoom 1 have edges 0, 100, 200, which scale to 0, 1, 3, so the widths are 1 and 2 and still
      // meet.
      vt.push_back(aVista(int64_t(inicios[i]) + tamanos[i], zoom) - a);
    }
  };
  tramos(r.xColumnas, r.anchos, v.xColumnas, v.anchos);
  tramos(r.yFilas, r.altos, v.yFilas, v.altos);
  v.anchoTotal = aVista(r.anchoTotal, zoom);
  v.altoTotal = aVista(r.altoTotal, zoom);
  v.celdas.resize(r.celdas.size());
  for (size_t f = 0; f < r.celdas.size(); ++f) {
    v.celdas[f].resize(r.celdas[f].size());
    for (size_t c = 0; c < r.celdas[f].size(); ++c) {
      if (!r.celdas[f][c].lineas.empty()) v.celdas[f][c] = escalar(r.celdas[f][c], zoom);
    }
  }
  return v;
}

}  // namespace interno

// Works in reference units and in a fixed order: column widths first, because they decide how the
// text wraps, then row heights from that text, and row positions last.
Renderizador::LayoutTabla Renderizador::tablaRef(const nucleo::NodoTabla& t, int ancho) {
  // At least one row and one column, which also keeps the division by C below valid.
  const int C = std::max(1, t.columnas), R = std::max(1, t.filas);
  const Relleno pad{interno::ref(4.0f), interno::ref(3.0f)};
  LayoutTabla lt;
  // Stored widths count only when there is exactly one per column; otherwise the available width
  // is shared equally.
  if (t.anchos.size() == size_t(C)) {
    int64_t suma = 0;
    for (float a : t.anchos) {
      lt.anchos.push_back(std::max(interno::ref(8.0f), interno::ref(a)));
      suma += lt.anchos.back();
    }
    const int64_t disponible = std::max(0, ancho);
    if (suma > disponible) {
      // Shrinks in proportion: 6400 and 19200 units in 12800 become 3200 and 9600. The 8-point
      // minimum wins over the fit, so a table with many columns can stay wider than ancho.
      for (int& w : lt.anchos) w = int(std::max<int64_t>(interno::ref(8.0f), int64_t(w) * disponible / suma));
    }
  } else {
    lt.anchos.assign(size_t(C), std::max(interno::ref(8.0f), ancho / C));
  }
  // Running sum of left edges. Widths 100, 200, 300 give 0, 100, 300, 600, and the final 600 is
  // dropped because no column starts there.
  lt.xColumnas.push_back(0);
  for (int w : lt.anchos) lt.xColumnas.push_back(interno::sumar(lt.xColumnas.back(), w));
  lt.xColumnas.pop_back();
  for (int w : lt.anchos) lt.anchoTotal = interno::sumar(lt.anchoTotal, w);

  for (int r = 0; r < R; ++r) {
    // These heights are only a floor; the text below can raise them.
    const float punto = size_t(r) < t.altos.size() ? std::max(t.altos[size_t(r)], t.altoMinimo) : t.altoMinimo;
    lt.altos.push_back(std::max(1, interno::ref(punto)));
  }
  lt.celdas.assign(size_t(R), std::vector<LayoutP>(size_t(C)));
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < C; ++c) {
      const nucleo::CeldaTabla* k = celda(t, r, c);
      if (!k || k->cubierta) continue;
      const int w = sumaTramo(lt.anchos, c, k->columnasAbarcadas);
      LayoutP& l = lt.celdas[size_t(r)][size_t(c)];
      l = layoutRef(k->parrafo, std::max(interno::ref(8.0f), w - 2 * pad.h), ContextoFlotante{});
      // A cell spanning several rows is left for the next pass, since what it lacks is known only
      // once its rows have grown to fit their own cells.
      if (k->filasAbarcadas < 2) lt.altos[size_t(r)] = std::max(lt.altos[size_t(r)], interno::sumar(altoTexto(l), 2 * pad.v));
    }
  }
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < C; ++c) {
      const nucleo::CeldaTabla* k = celda(t, r, c);
      if (!k || k->cubierta || k->filasAbarcadas < 2) continue;
      const int necesita = interno::sumar(altoTexto(lt.celdas[size_t(r)][size_t(c)]), 2 * pad.v);
      const int tiene = sumaTramo(lt.altos, r, k->filasAbarcadas);
      if (tiene < necesita) {
        const int ultima = int(std::min<int64_t>(int64_t(r) + k->filasAbarcadas, R) - 1);
        // The last spanned row takes the whole shortfall: rows of 1000 and 1200 for a cell needing
        // 2700 make the second 1700. Later cells sum the updated heights, so the same growth is
        // not added twice.
        lt.altos[size_t(ultima)] = interno::sumar(lt.altos[size_t(ultima)], int64_t(necesita) - tiene);
      }
    }
  }
  lt.yFilas.push_back(0);
  for (int h : lt.altos) lt.yFilas.push_back(interno::sumar(lt.yFilas.back(), h));
  lt.yFilas.pop_back();
  for (int h : lt.altos) lt.altoTotal = interno::sumar(lt.altoTotal, h);
  return lt;
}

void Renderizador::dibujarTabla(const nucleo::NodoTabla& t, int x, int y, int ancho, int seccion, int bloque) {
  dibujarTablaCon(t, calcularLayoutTabla(t, ancho), x, y, seccion, bloque);
}

// Expects lt already scaled to the current zoom, because the padding and the buffer are in pixels.
void Renderizador::dibujarTablaCon(const nucleo::NodoTabla& t, const LayoutTabla& lt, int x, int y, int seccion,
                                   int bloque) {
  const Relleno pad = relleno(zoom);
  // A cell range: both ends in this table, in different cells. The renderer orders the ends by
  // offset and the editor by row, so the range takes the smaller and larger row and column.
  const bool seleccionEnTabla = haySeleccion && selSeccionIni == seccion && selBloqueIni == bloque &&
                                selSeccionFin == seccion && selBloqueFin == bloque && selFilaIni >= 0 &&
                                selFilaFin >= 0;
  const bool rango = seleccionEnTabla && (selFilaIni != selFilaFin || selColumnaIni != selColumnaFin);
  const int f0 = std::min(selFilaIni, selFilaFin), f1 = std::max(selFilaIni, selFilaFin);
  const int c0 = std::min(selColumnaIni, selColumnaFin), c1 = std::max(selColumnaIni, selColumnaFin);

  // Backgrounds and text go first and borders in a second walk; otherwise the fill of the next
  // cell would cover the border it shares with this one.
  paraCadaCelda(t, lt, [&](int r, int c, const nucleo::CeldaTabla& celdaModelo, int dx, int dy, int w, int h) {
    const nucleo::CeldaTabla* k = &celdaModelo;
    const int cx = x + dx, cy = y + dy;
    if (cy >= altoBuffer) return false;  // rows below the buffer draw nothing
    // Zero alpha means no background; any other alpha is painted fully opaque.
    if ((k->fondo >> 24) != 0) rellenarRect(cx, cy, w, h, interno::opaco(k->fondo));
    const bool enRango = rango && r >= f0 && r <= f1 && c >= c0 && c <= c1;
    if (enRango) rellenarRect(cx, cy, w, h, kColorSeleccion);
    const LayoutP& l = lt.celdas[size_t(r)][size_t(c)];
    const int longitud = interno::longitudParrafo(k->parrafo);
    // A range of cells shows neither highlight nor caret inside it.
    const bool cursorAqui = mostrarCursor && cursorEncendido && cursorSeccion == seccion && cursorBloque == bloque &&
                            cursorFila == r && cursorColumna == c;
    const int cursor = (!enRango && cursorAqui) ? cursorOffset : -1;
    int selDesde = -1, selHasta = -1;
    if (!rango && seleccionEnTabla && selFilaIni == r && selFilaFin == r && selColumnaIni == c &&
        selColumnaFin == c) {
      // The selection may have been made backwards, so its offsets are put in ascending order.
      selDesde = std::min(selOffsetIni, selOffsetFin);
      selHasta = std::max(selOffsetIni, selOffsetFin);
    }
    int yl = cy + inicioTexto(k->alineacionV, h, pad.v, altoTexto(l));
    for (size_t i = 0; i < l.lineas.size(); ++i) {
      dibujarLinea(l.lineas[i], cx + pad.h, yl, longitud, cursor, selDesde, selHasta, i + 1 == l.lineas.size(),
                   seccion, bloque, r, c);
      yl += l.lineas[i].alto;
    }
    return true;
  });
  paraCadaCelda(t, lt, [&](int, int, const nucleo::CeldaTabla&, int dx, int dy, int w, int h) {
    const int cx = x + dx, cy = y + dy;
    rellenarRect(cx, cy, w + 1, 1, kColorBorde);
    // The far edge lies on the first pixel of the next cell, so neighbours draw their shared
    // border on the same pixels. The extra pixel of length closes the corner.
    rellenarRect(cx, cy + h, w + 1, 1, kColorBorde);
    rellenarRect(cx, cy, 1, h + 1, kColorBorde);
    rellenarRect(cx + w, cy, 1, h + 1, kColorBorde);
    return true;
  });
}

// Takes x and y in pixels relative to the table's corner, with lt at the current zoom.
void Renderizador::hitTestTabla(const nucleo::NodoTabla& t, const LayoutTabla& lt, int x, int y, int& fila,
                                int& columna, int& offset) {
  const int R = int(lt.yFilas.size()), C = int(lt.xColumnas.size());
  int r = 0, c = 0;
  for (int i = 0; i < R; ++i) {
    // Keeps the last row starting at or above y, so points above the table fall in the first row
    // and points below it in the last.
    if (lt.yFilas[size_t(i)] <= y) r = i;
  }
  for (int i = 0; i < C; ++i) {
    if (lt.xColumnas[size_t(i)] <= x) c = i;
  }
  int rr = r, cc = c;
  bool hallado = false;
  // The grid position may be covered, so this searches up and left for the cell whose span reaches
  // it. For a hit at (2, 1), a cell at (1, 0) spanning two rows and two columns matches, as 2 < 3
  // and 1 < 2. With no match the grid position stays.
  for (int a = r; a >= 0 && !hallado; --a) {
    for (int b = c; b >= 0; --b) {
      const nucleo::CeldaTabla* k = celda(t, a, b);
      if (k && !k->cubierta && int64_t(r) < int64_t(a) + k->filasAbarcadas &&
          int64_t(c) < int64_t(b) + k->columnasAbarcadas) {
        rr = a;
        cc = b;
        hallado = true;
        break;
      }
    }
  }
  fila = rr;
  columna = cc;
  // All three results are set before the early returns, so a cell without lines still yields
  // offset 0.
  offset = 0;
  if (R == 0 || C == 0 || size_t(rr) >= lt.celdas.size() || size_t(cc) >= lt.celdas[size_t(rr)].size()) return;
  const nucleo::CeldaTabla* k = celda(t, rr, cc);
  const LayoutP& l = lt.celdas[size_t(rr)][size_t(cc)];
  if (l.lineas.empty()) return;
  const Relleno pad = relleno(zoom);
  const int h = sumaTramo(lt.altos, rr, k ? k->filasAbarcadas : 1);
  const int v = k ? inicioTexto(k->alineacionV, h, pad.v, altoTexto(l)) : pad.v;
  const int yRel = y - lt.yFilas[size_t(rr)] - v;
  size_t linea = 0;
  int arriba = 0;
  for (size_t i = 0; i < l.lineas.size(); ++i) {
    if (arriba <= yRel) linea = i;
    arriba += l.lineas[i].alto;
  }
  offset = offsetEnLinea(l.lineas[linea], x - lt.xColumnas[size_t(cc)] - pad.h);
}

// Returns false, leaving both vectors untouched, when an index is out of range or the node is not
// a table.
bool Renderizador::geometriaTabla(const nucleo::Documento& doc, int seccion, int bloque, std::vector<int>& anchos,
                                  std::vector<int>& altos) {
  if (seccion < 0 || size_t(seccion) >= doc.secciones.size()) return false;
  const auto& s = doc.secciones[size_t(seccion)];
  if (bloque < 0 || size_t(bloque) >= s.nodos.size()) return false;
  const auto* t = std::get_if<nucleo::NodoTabla>(&s.nodos[size_t(bloque)]);
  if (!t) return false;
  // Taking the section geometry at kRef gives the content width directly in reference units, with
  // no rounding to pixels before the layout; the results are then scaled to the current zoom.
  const LayoutTabla lt = interno::escalar(tablaRef(*t, interno::geometria(s, interno::kRef).anchoContenido), zoom);
  anchos = lt.anchos;
  altos = lt.altos;
  return true;
}

}  // namespace renderizador
