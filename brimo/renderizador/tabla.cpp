// Table layout, painting, hit testing and the border geometry the page view drags.
#include <algorithm>

#include "nucleo/documento.h"
#include "renderizador/renderizador.h"
#include "renderizador/renderizador_interno.h"

namespace renderizador {
namespace {

constexpr uint32_t kColorBorde = 0xFF555555u;
constexpr uint32_t kColorSeleccion = 0xFFB9D2EEu;

struct Relleno {
  int h = 0, v = 0;
};
Relleno relleno(float zoom) { return {std::max(2, interno::px(4.0f, zoom)), std::max(2, interno::px(3.0f, zoom))}; }

// The model's cell at (r, c), or null where the model's rows or cells run out.
const nucleo::CeldaTabla* celda(const nucleo::NodoTabla& t, int r, int c) {
  if (r < 0 || size_t(r) >= t.celdas.size()) return nullptr;
  const auto& fila = t.celdas[size_t(r)];
  if (c < 0 || size_t(c) >= fila.size()) return nullptr;
  return &fila[size_t(c)];
}

int sumaTramo(const std::vector<int>& tamanos, int desde, int abarca) {
  if (abarca < 1 || desde < 0 || size_t(desde) >= tamanos.size()) return 0;
  const size_t fin = std::min(tamanos.size(), size_t(desde) + size_t(abarca));
  int64_t s = 0;
  for (size_t i = size_t(desde); i < fin; ++i) s += tamanos[i];
  return int(std::min<int64_t>(s, INT32_MAX));
}

int altoTexto(const Renderizador::LayoutP& l) {
  int64_t s = 0;
  for (const LineaL& linea : l.lineas) s += linea.alto;
  return int(std::min<int64_t>(s, INT32_MAX));
}

// Where the text starts below the cell's top, by its vertical alignment.
int inicioTexto(nucleo::AlineacionCeldaV a, int alto, int padV, int texto) {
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

}  // namespace

Renderizador::LayoutTabla Renderizador::calcularLayoutTabla(const nucleo::NodoTabla& t, int ancho) {
  const int C = std::max(1, t.columnas), R = std::max(1, t.filas);
  const Relleno pad = relleno(zoom);
  LayoutTabla lt;
  if (t.anchos.size() == size_t(C)) {
    int64_t suma = 0;
    for (float a : t.anchos) {
      lt.anchos.push_back(std::max(8, interno::px(a, zoom)));
      suma += lt.anchos.back();
    }
    const int64_t disponible = std::max(0, ancho);
    if (suma > disponible) {
      for (int& w : lt.anchos) w = int(std::max<int64_t>(8, int64_t(w) * disponible / suma));
    }
  } else {
    lt.anchos.assign(size_t(C), std::max(8, ancho / C));
  }
  lt.xColumnas.push_back(0);
  for (int w : lt.anchos) lt.xColumnas.push_back(lt.xColumnas.back() + w);
  lt.xColumnas.pop_back();
  for (int w : lt.anchos) lt.anchoTotal += w;

  for (int r = 0; r < R; ++r) {
    const float punto = size_t(r) < t.altos.size() ? std::max(t.altos[size_t(r)], t.altoMinimo) : t.altoMinimo;
    lt.altos.push_back(std::max(1, interno::px(punto, zoom)));
  }
  lt.celdas.assign(size_t(R), std::vector<LayoutP>(size_t(C)));
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < C; ++c) {
      const nucleo::CeldaTabla* k = celda(t, r, c);
      if (!k || k->cubierta) continue;
      const int w = sumaTramo(lt.anchos, c, k->columnasAbarcadas);
      LayoutP& l = lt.celdas[size_t(r)][size_t(c)];
      l = calcularLayout(k->parrafo, std::max(8, w - 2 * pad.h));
      if (k->filasAbarcadas < 2) lt.altos[size_t(r)] = std::max(lt.altos[size_t(r)], altoTexto(l) + 2 * pad.v);
    }
  }
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < C; ++c) {
      const nucleo::CeldaTabla* k = celda(t, r, c);
      if (!k || k->cubierta || k->filasAbarcadas < 2) continue;
      const int necesita = altoTexto(lt.celdas[size_t(r)][size_t(c)]) + 2 * pad.v;
      const int tiene = sumaTramo(lt.altos, r, k->filasAbarcadas);
      if (tiene < necesita) {
        const int ultima = int(std::min<int64_t>(int64_t(r) + k->filasAbarcadas, R) - 1);
        lt.altos[size_t(ultima)] += necesita - tiene;
      }
    }
  }
  lt.yFilas.push_back(0);
  for (int h : lt.altos) lt.yFilas.push_back(lt.yFilas.back() + h);
  lt.yFilas.pop_back();
  for (int h : lt.altos) lt.altoTotal += h;
  return lt;
}

void Renderizador::dibujarTabla(const nucleo::NodoTabla& t, int x, int y, int ancho, int seccion, int bloque) {
  const LayoutTabla lt = calcularLayoutTabla(t, ancho);
  const Relleno pad = relleno(zoom);
  const int R = int(lt.altos.size()), C = int(lt.anchos.size());
  // A cell range: both ends in this table, in different cells. The renderer orders the ends by
  // offset and the editor by row, so the range takes the smaller and larger row and column.
  const bool seleccionEnTabla = haySeleccion && selSeccionIni == seccion && selBloqueIni == bloque &&
                                selSeccionFin == seccion && selBloqueFin == bloque && selFilaIni >= 0 &&
                                selFilaFin >= 0;
  const bool rango = seleccionEnTabla && (selFilaIni != selFilaFin || selColumnaIni != selColumnaFin);
  const int f0 = std::min(selFilaIni, selFilaFin), f1 = std::max(selFilaIni, selFilaFin);
  const int c0 = std::min(selColumnaIni, selColumnaFin), c1 = std::max(selColumnaIni, selColumnaFin);

  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < C; ++c) {
      const nucleo::CeldaTabla* k = celda(t, r, c);
      if (!k || k->cubierta) continue;
      const int cx = x + lt.xColumnas[size_t(c)], cy = y + lt.yFilas[size_t(r)];
      const int w = sumaTramo(lt.anchos, c, k->columnasAbarcadas), h = sumaTramo(lt.altos, r, k->filasAbarcadas);
      if (cy >= altoBuffer) break;  // rows below the buffer draw nothing
      if ((k->fondo >> 24) != 0) rellenarRect(cx, cy, w, h, interno::opaco(k->fondo));
      if (rango && r >= f0 && r <= f1 && c >= c0 && c <= c1) rellenarRect(cx, cy, w, h, kColorSeleccion);
      const LayoutP& l = lt.celdas[size_t(r)][size_t(c)];
      const int longitud = interno::longitudParrafo(k->parrafo);
      const int cursor = (mostrarCursor && cursorEncendido && cursorSeccion == seccion && cursorBloque == bloque &&
                          cursorFila == r && cursorColumna == c)
                             ? cursorOffset
                             : -1;
      int selDesde = -1, selHasta = -1;
      if (!rango && seleccionEnTabla && selFilaIni == r && selFilaFin == r && selColumnaIni == c &&
          selColumnaFin == c) {
        selDesde = std::min(selOffsetIni, selOffsetFin);
        selHasta = std::max(selOffsetIni, selOffsetFin);
      }
      int yl = cy + inicioTexto(k->alineacionV, h, pad.v, altoTexto(l));
      for (size_t i = 0; i < l.lineas.size(); ++i) {
        dibujarLinea(l.lineas[i], cx + pad.h, yl, longitud, cursor, selDesde, selHasta, i + 1 == l.lineas.size(),
                     seccion, bloque, r, c);
        yl += l.lineas[i].alto;
      }
    }
  }
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < C; ++c) {
      const nucleo::CeldaTabla* k = celda(t, r, c);
      if (!k || k->cubierta) continue;
      const int cx = x + lt.xColumnas[size_t(c)], cy = y + lt.yFilas[size_t(r)];
      const int w = sumaTramo(lt.anchos, c, k->columnasAbarcadas), h = sumaTramo(lt.altos, r, k->filasAbarcadas);
      rellenarRect(cx, cy, w + 1, 1, kColorBorde);
      rellenarRect(cx, cy + h, w + 1, 1, kColorBorde);
      rellenarRect(cx, cy, 1, h + 1, kColorBorde);
      rellenarRect(cx + w, cy, 1, h + 1, kColorBorde);
    }
  }
}

void Renderizador::hitTestTabla(const nucleo::NodoTabla& t, const LayoutTabla& lt, int x, int y, int& fila,
                                int& columna, int& offset) {
  const int R = int(lt.yFilas.size()), C = int(lt.xColumnas.size());
  int r = 0, c = 0;
  for (int i = 0; i < R; ++i) {
    if (lt.yFilas[size_t(i)] <= y) r = i;
  }
  for (int i = 0; i < C; ++i) {
    if (lt.xColumnas[size_t(i)] <= x) c = i;
  }
  int rr = r, cc = c;
  bool hallado = false;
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

bool Renderizador::geometriaTabla(const nucleo::Documento& doc, int seccion, int bloque, std::vector<int>& anchos,
                                  std::vector<int>& altos) {
  if (seccion < 0 || size_t(seccion) >= doc.secciones.size()) return false;
  const auto& s = doc.secciones[size_t(seccion)];
  if (bloque < 0 || size_t(bloque) >= s.nodos.size()) return false;
  const auto* t = std::get_if<nucleo::NodoTabla>(&s.nodos[size_t(bloque)]);
  if (!t) return false;
  const LayoutTabla lt = calcularLayoutTabla(*t, interno::geometria(s, zoom).anchoContenido);
  anchos = lt.anchos;
  altos = lt.altos;
  return true;
}

}  // namespace renderizador
