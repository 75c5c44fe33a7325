// Geometry queries of the page view, answered from a fresh pagination.
#include <algorithm>

#include "nucleo/documento.h"
#include "renderizador/renderizador.h"
#include "renderizador/renderizador_interno.h"

namespace renderizador {
namespace {

// A page placed in the view: its top and left edge, and its section's geometry.
struct PaginaVista {
  // Both pointers are borrowed, from the layout and from the document, so neither may change while
  // the list is in use.
  const PaginaLayout* pagina = nullptr;
  const nucleo::Seccion* seccion = nullptr;
  interno::GeometriaSeccion g;
  int64_t top = 0;
  int X = 0;
  int64_t contenidoX() const { return X + g.margenIzq; }
  int64_t contenidoY() const { return top + g.margenSup; }
};

// Stacks the pages from 24 pixels below the top of the view, 20 apart, less the scroll. With pages
// 1000 high and a scroll of 100 the tops are −76 and 944. asegurarCursorVisible adds up the same
// 24 and 20 by itself, so the two must change together.
std::vector<PaginaVista> paginasEnVista(const nucleo::Documento& doc, const Renderizador::LayoutDocumento& ld,
                                        float zoom, int anchoVista, int64_t scroll) {
  std::vector<PaginaVista> v;
  v.reserve(ld.paginas.size());
  int64_t top = 24 - scroll;
  for (const PaginaLayout& p : ld.paginas) {
    PaginaVista pv;
    pv.pagina = &p;
    pv.seccion = &doc.secciones[size_t(p.seccion)];
    pv.g = interno::geometria(*pv.seccion, zoom);
    pv.top = top;
    // Negative when the page is wider than the view, which then cuts both sides equally.
    pv.X = (anchoVista - pv.g.ancho) / 2;
    top += pv.g.alto + 20;
    v.push_back(pv);
  }
  return v;
}

// Size in pixels of an image or shape block; false for other blocks.
bool tamanoElemento(const nucleo::Nodo& n, float zoom, int& w, int& h, bool& esForma, const nucleo::CuadroTexto*& c) {
  if (const auto* img = std::get_if<nucleo::NodoImagen>(&n)) {
    w = interno::px(img->ancho, zoom);
    h = interno::px(img->alto, zoom);
    esForma = false;
    c = &img->cuadro;
    return true;
  }
  if (const auto* f = std::get_if<nucleo::NodoForma>(&n)) {
    w = interno::px(f->ancho, zoom);
    h = interno::px(f->alto, zoom);
    esForma = true;
    c = &f->cuadro;
    return true;
  }
  return false;
}

// The line of a paragraph laid out from `arriba` whose top is the last at or above `y`.
size_t lineaEnY(const Renderizador::LayoutP& l, int64_t y) {
  size_t k = 0;
  int64_t arriba = 0;
  for (size_t i = 0; i < l.lineas.size(); ++i) {
    if (arriba <= y) k = i;
    arriba += l.lineas[i].alto;
  }
  return k;
}

// Calls f(pagina, entrada, layout, xTabla, yTabla) for every table on the pages in order, until f
// returns true; true when it did.
template <typename F>
bool paraCadaTabla(const Renderizador::LayoutDocumento& ld, const std::vector<PaginaVista>& paginas, F f) {
  for (const PaginaVista& pv : paginas) {
    for (const EntradaPagina& e : pv.pagina->entradas) {
      // A line number of 0 or more belongs to a paragraph; a negative one stands for a whole
      // block. Pictures and shapes are such blocks too, and drop out because they are not in
      // `tablas`.
      if (e.linea >= 0) continue;
      auto it = ld.tablas.find({pv.pagina->seccion, e.bloque});
      if (it != ld.tablas.end() && f(pv, e, it->second, pv.contenidoX(), pv.contenidoY() + e.y)) return true;
    }
  }
  return false;
}

}  // namespace

// Walks the pages downwards and settles on the first one that reaches `y`. A point in the gap
// above a page goes to the start of that page, and a point below everything goes to the end of the
// last entry seen. The result is false only when no page gives an entry to land on.
bool Renderizador::posicionDesdePixel(const nucleo::Documento& doc, int x, int y, int& seccion, int& bloque,
                                      int& offset, int& fila, int& columna, int& zona) {
  fila = -1;
  columna = -1;
  zona = 0;
  if (doc.secciones.empty()) return false;
  const LayoutDocumento& ld = layoutVigente(doc);
  const auto paginas = paginasEnVista(doc, ld, zoom, anchoBuffer, scrollY);
  bool recordado = false;
  int rs = 0, rb = 0, ro = 0, rf = -1, rc = -1;

  // Entry `e` of a page at a pixel relative to the content corner.
  auto enEntrada = [&](const PaginaVista& pv, const EntradaPagina& e, int64_t xl, int64_t yl) {
    seccion = pv.pagina->seccion;
    bloque = e.bloque;
    fila = -1;
    columna = -1;
    zona = 0;
    offset = 0;
    if (e.linea >= 0) {
      const LayoutP& l = ld.parrafos[size_t(seccion)][size_t(e.bloque)];
      offset = offsetEnLinea(l.lineas[size_t(e.linea)], int(std::clamp<int64_t>(xl, INT32_MIN, INT32_MAX)));
      return;
    }
    auto it = ld.tablas.find({seccion, e.bloque});
    if (it != ld.tablas.end()) {
      const auto& t = std::get<nucleo::NodoTabla>(pv.seccion->nodos[size_t(e.bloque)]);
      hitTestTabla(t, it->second, int(std::clamp<int64_t>(xl, INT32_MIN, INT32_MAX)),
                   int(std::clamp<int64_t>(yl - e.y, INT32_MIN, INT32_MAX)), fila, columna, offset);
    }
  };
  // Headers and footers have no entries in the pagination, so their paragraph is laid out here, at
  // the content width in reference units. `bloque` is 0 because they are not blocks; `zona` tells
  // them apart, 1 for the header and 2 for the footer.
  auto enBanda = [&](const PaginaVista& pv, const nucleo::Parrafo& p, int64_t y0, int z) {
    const LayoutP l = layoutEnVista(p, interno::geometria(*pv.seccion, interno::kRef).anchoContenido);
    seccion = pv.pagina->seccion;
    bloque = 0;
    fila = -1;
    columna = -1;
    zona = z;
    offset = 0;
    if (l.lineas.empty()) return;
    const size_t k = lineaEnY(l, y - y0);
    offset = offsetEnLinea(l.lineas[k], int(std::clamp<int64_t>(x - pv.contenidoX(), INT32_MIN, INT32_MAX)));
  };

  for (const PaginaVista& pv : paginas) {
    const auto& entradas = pv.pagina->entradas;
    if (y < pv.top) {
      if (entradas.empty()) continue;
      // Passing the entry's own y makes the height inside it 0, so a table is tested at its top
      // left corner.
      enEntrada(pv, entradas.front(), 0, entradas.front().y);
      return true;
    }
    if (y >= pv.top + pv.g.alto) {
      if (!entradas.empty()) {
        const EntradaPagina& e = entradas.back();
        // Only a fallback: a later page with entries either returns by itself or overwrites these
        // values.
        recordado = true;
        rs = pv.pagina->seccion;
        rb = e.bloque;
        if (e.linea >= 0) {
          ro = ld.parrafos[size_t(rs)][size_t(e.bloque)].lineas[size_t(e.linea)].hasta;
          rf = rc = -1;
        } else {
          ro = 0;
          rf = rc = 0;
        }
      }
      continue;
    }
    // The bands are tested before the body. With them turned off, a point in the top margin falls
    // through and lands on the first entry, one in the bottom margin on the last.
    if (pv.seccion->conEncabezadoPie && y < pv.top + pv.g.margenSup) {
      // Header text starts at 30% of the top margin and at least 6 pixels down: a margin of 100
      // puts it at 30. The footer starts 25% into its margin, at least 4 pixels.
      enBanda(pv, pv.seccion->encabezado, pv.top + std::max(6, static_cast<int>(float(pv.g.margenSup) * 0.3f)), 1);
      return true;
    }
    if (pv.seccion->conEncabezadoPie && y >= pv.top + pv.g.alto - pv.g.margenInf) {
      enBanda(pv, pv.seccion->pie,
              pv.top + pv.g.alto - pv.g.margenInf + std::max(4, static_cast<int>(float(pv.g.margenInf) * 0.25f)), 2);
      return true;
    }
    if (entradas.empty()) continue;
    const int64_t yl = y - pv.contenidoY(), xl = x - pv.contenidoX();
    // Takes the last entry that starts at or above the point, so space after a block counts as
    // part of it; above the first entry it stays at 0.
    size_t k = 0;
    for (size_t i = 0; i < entradas.size(); ++i) {
      if (entradas[i].y <= yl) k = i;
    }
    enEntrada(pv, entradas[k], xl, yl);
    return true;
  }
  if (!recordado) return false;
  seccion = rs;
  bloque = rb;
  offset = ro;
  fila = rf;
  columna = rc;
  zona = 0;
  return true;
}

bool Renderizador::bordeTablaEnPixel(const nucleo::Documento& doc, int x, int y, int& seccion, int& bloque, int& tipo,
                                     int& indice) {
  if (doc.secciones.empty()) return false;
  const LayoutDocumento& ld = layoutVigente(doc);
  // The reach on either side of a border grows with the zoom but is at least 3 pixels, so borders
  // can still be caught when zoomed far out.
  const int t = std::max(3, interno::px(4.0f, zoom));
  return paraCadaTabla(ld, paginasEnVista(doc, ld, zoom, anchoBuffer, scrollY),
                       [&](const PaginaVista& pv, const EntradaPagina& e, const LayoutTabla& lt, int64_t tx, int64_t ty) {
    // The inner borders only: edge k = 1 … n − 1 of `bordes`, within t of p.
    auto buscar = [&](const std::vector<int>& bordes, int64_t origen, int64_t p, int clase) {
      for (size_t k = 1; k < bordes.size(); ++k) {
        if (std::llabs(p - (origen + bordes[k])) <= t) {
          seccion = pv.pagina->seccion;
          bloque = e.bloque;
          tipo = clase;
          // Names the column or row before the border: the one at bordes[1] gives 0.
          indice = int(k) - 1;
          return true;
        }
      }
      return false;
    };
    // Column borders, kind 1, are tried before row borders, kind 2, so where two cross the column
    // border wins. Each is tested only along the length of the table, widened by t at both ends.
    if (ty - t <= y && y <= ty + lt.altoTotal + t && buscar(lt.xColumnas, tx, x, 1)) return true;
    return tx - t <= x && x <= tx + lt.anchoTotal + t && buscar(lt.yFilas, ty, y, 2);
  });
}

bool Renderizador::tablaBajoPixel(const nucleo::Documento& doc, int x, int y, int margen, int& seccion, int& bloque,
                                  int& xTabla, int& yTabla, std::vector<int>& anchos, std::vector<int>& altos) {
  if (doc.secciones.empty()) return false;
  const LayoutDocumento& ld = layoutVigente(doc);
  return paraCadaTabla(ld, paginasEnVista(doc, ld, zoom, anchoBuffer, scrollY),
                       [&](const PaginaVista& pv, const EntradaPagina& e, const LayoutTabla& lt, int64_t tx, int64_t ty) {
    // `margen` widens the area only to the left and above; the right and bottom edges count as
    // inside. The position given back is in view pixels, and may be negative when scrolled.
    if (!(tx - margen <= x && x <= tx + lt.anchoTotal && ty - margen <= y && y <= ty + lt.altoTotal)) return false;
    seccion = pv.pagina->seccion;
    bloque = e.bloque;
    xTabla = int(tx);
    yTabla = int(ty);
    anchos = lt.anchos;
    altos = lt.altos;
    return true;
  });
}

// Goes page by page, trying the blocks in the text flow before the floating ones, and the first
// hit wins. Tables share the negative line number but have no size in tamanoElemento, so they are
// passed over.
bool Renderizador::elementoEnPixel(const nucleo::Documento& doc, int x, int y, int& seccion, int& bloque,
                                   int& esForma) {
  if (doc.secciones.empty()) return false;
  const LayoutDocumento& ld = layoutVigente(doc);
  const auto paginas = paginasEnVista(doc, ld, zoom, anchoBuffer, scrollY);
  for (size_t pi = 0; pi < paginas.size(); ++pi) {
    const PaginaVista& pv = paginas[pi];
    const int s = pv.pagina->seccion;
    if (!pv.pagina->entradas.empty() && x >= pv.contenidoX()) {
      for (const EntradaPagina& e : pv.pagina->entradas) {
        if (e.linea >= 0) continue;
        int w = 0, h = 0;
        bool forma = false;
        const nucleo::CuadroTexto* c = nullptr;
        if (!tamanoElemento(pv.seccion->nodos[size_t(e.bloque)], zoom, w, h, forma, c)) continue;
        const int64_t ey = pv.contenidoY() + e.y;
        if (x <= pv.contenidoX() + w && ey <= y && y <= ey + h) {
          seccion = s;
          bloque = e.bloque;
          esForma = forma ? 1 : 0;
          return true;
        }
      }
    }
    for (const FlotanteLayout& fl : ld.flotantes) {
      // A float stores the index of its page in the whole document, not within its section, which
      // is why the loop counts pages.
      if (fl.pagina != int(pi)) continue;
      const int64_t fx = pv.contenidoX() + fl.x, fy = pv.contenidoY() + fl.y;
      if (fx <= x && x <= fx + fl.ancho && fy <= y && y <= fy + fl.alto) {
        seccion = fl.seccion;
        bloque = fl.bloque;
        esForma = std::holds_alternative<nucleo::NodoForma>(doc.secciones[size_t(fl.seccion)].nodos[size_t(fl.bloque)]);
        return true;
      }
    }
  }
  return false;
}

namespace {

// Where the element (seccion, bloque) is drawn in the view, as the painter places it.
bool rectElemento(const nucleo::Documento& doc, const Renderizador::LayoutDocumento& ld,
                  const std::vector<PaginaVista>& paginas, float zoom, int seccion, int bloque, int64_t& x, int64_t& y,
                  int& w, int& h) {
  // The indices come from the caller and may be out of range, so they are checked before anything
  // is read.
  const nucleo::Seccion* s = nullptr;
  if (seccion >= 0 && size_t(seccion) < doc.secciones.size()) s = &doc.secciones[size_t(seccion)];
  if (!s || bloque < 0 || size_t(bloque) >= s->nodos.size()) return false;
  bool forma = false;
  const nucleo::CuadroTexto* c = nullptr;
  for (const PaginaVista& pv : paginas) {
    if (pv.pagina->seccion != seccion) continue;
    for (const EntradaPagina& e : pv.pagina->entradas) {
      if (e.linea >= 0 || e.bloque != bloque) continue;
      // A table does have an entry here, but it is not an element, so the search ends instead of
      // going on to the floats.
      if (!tamanoElemento(s->nodos[size_t(bloque)], zoom, w, h, forma, c)) return false;
      x = pv.contenidoX();
      y = pv.contenidoY() + e.y;
      return true;
    }
  }
  for (const FlotanteLayout& fl : ld.flotantes) {
    if (fl.seccion != seccion || fl.bloque != bloque || size_t(fl.pagina) >= paginas.size()) continue;
    const PaginaVista& pv = paginas[size_t(fl.pagina)];
    x = pv.contenidoX() + fl.x;
    y = pv.contenidoY() + fl.y;
    // A float's size comes from the layout, already in view pixels, and is not scaled again.
    w = fl.ancho;
    h = fl.alto;
    return true;
  }
  return false;
}

// Page positions are 64-bit because a long document can exceed an int; out here they stop at the
// limits instead of wrapping.
int acotar(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// Works on local values and copies them at the end, so on false the caller's variables keep what
// they had.
bool Renderizador::rectElementoEnPantalla(const nucleo::Documento& doc, int seccion, int bloque, int& x, int& y,
                                          int& ancho, int& alto) {
  if (doc.secciones.empty()) return false;
  const LayoutDocumento& ld = layoutVigente(doc);
  int64_t ex = 0, ey = 0;
  int w = 0, h = 0;
  if (!rectElemento(doc, ld, paginasEnVista(doc, ld, zoom, anchoBuffer, scrollY), zoom, seccion, bloque, ex, ey, w, h)) {
    return false;
  }
  x = acotar(ex);
  y = acotar(ey);
  ancho = w;
  alto = h;
  return true;
}

bool Renderizador::rectCuadroEnPantalla(const nucleo::Documento& doc, int seccion, int bloque, int& x, int& y,
                                        int& ancho, int& alto) {
  if (seccion < 0 || size_t(seccion) >= doc.secciones.size()) return false;
  const auto& nodos = doc.secciones[size_t(seccion)].nodos;
  if (bloque < 0 || size_t(bloque) >= nodos.size()) return false;
  int w = 0, h = 0;
  bool forma = false;
  const nucleo::CuadroTexto* c = nullptr;
  // `c` is set only when tamanoElemento returns true, so the order of the two tests matters.
  // Inactive boxes are turned away before the pagination is asked for.
  if (!tamanoElemento(nodos[size_t(bloque)], zoom, w, h, forma, c) || !c->activo) return false;
  const LayoutDocumento& ld = layoutVigente(doc);
  int64_t ex = 0, ey = 0;
  if (!rectElemento(doc, ld, paginasEnVista(doc, ld, zoom, anchoBuffer, scrollY), zoom, seccion, bloque, ex, ey, w, h)) {
    return false;
  }
  x = acotar(ex + interno::px(c->x, zoom));
  y = acotar(ey + interno::px(c->y, zoom));
  // The box's place is relative to its element. The minimum of 8 pixels is the same as in
  // cuadroEnPixel, so the rectangle reported and the one that answers to the mouse agree.
  ancho = std::max(8, interno::px(c->ancho, zoom));
  alto = std::max(8, interno::px(c->alto, zoom));
  return true;
}

// Tells where in an active text box a point falls. The outer band of m pixels counts as frame: for
// a box from 100 to 180 with m = 5, x from 100 to 104 and from 176 to 180. The text offset is
// worked out in either case, with the text starting p pixels inside the box.
bool Renderizador::cuadroEnPixel(const nucleo::Documento& doc, int x, int y, int& seccion, int& bloque, int& offset,
                                 bool& enMarco) {
  if (doc.secciones.empty()) return false;
  const LayoutDocumento& ld = layoutVigente(doc);
  const auto paginas = paginasEnVista(doc, ld, zoom, anchoBuffer, scrollY);
  const int m = std::max(4, interno::px(5.0f, zoom));
  const int p = std::max(2, interno::px(3.0f, zoom));
  auto probar = [&](int s, int b, int64_t ex, int64_t ey) {
    const nucleo::Nodo& n = doc.secciones[size_t(s)].nodos[size_t(b)];
    int w = 0, h = 0;
    bool forma = false;
    const nucleo::CuadroTexto* c = nullptr;
    if (!tamanoElemento(n, zoom, w, h, forma, c) || !c->activo) return false;
    const int64_t bx = ex + interno::px(c->x, zoom), by = ey + interno::px(c->y, zoom);
    const int bw = std::max(8, interno::px(c->ancho, zoom)), bh = std::max(8, interno::px(c->alto, zoom));
    if (!(bx <= x && x <= bx + bw && by <= y && y <= by + bh)) return false;
    seccion = s;
    bloque = b;
    enMarco = x < bx + m || x > bx + bw - m || y < by + m || y > by + bh - m;
    // The box's text is not part of the pagination, so it is laid out here at the width the box
    // leaves for text.
    const LayoutP l = layoutEnVista(c->parrafo, interno::anchoTextoCuadro(*c));
    offset = 0;
    if (!l.lineas.empty()) offset = offsetEnLinea(l.lineas[lineaEnY(l, y - (by + p))], acotar(x - (bx + p)));
    return true;
  };
  for (size_t pi = 0; pi < paginas.size(); ++pi) {
    const PaginaVista& pv = paginas[pi];
    for (const EntradaPagina& e : pv.pagina->entradas) {
      if (e.linea < 0 && probar(pv.pagina->seccion, e.bloque, pv.contenidoX(), pv.contenidoY() + e.y)) return true;
    }
    for (const FlotanteLayout& fl : ld.flotantes) {
      if (fl.pagina == int(pi) && probar(fl.seccion, fl.bloque, pv.contenidoX() + fl.x, pv.contenidoY() + fl.y)) {
        return true;
      }
    }
  }
  return false;
}

namespace {

// The first page and entry holding the caret, as infoPaginas and asegurarCursorVisible find it.
bool entradaDelCursor(const Renderizador& r, const Renderizador::LayoutDocumento& ld, size_t& pagina,
                      const EntradaPagina*& entrada) {
  for (size_t pi = 0; pi < ld.paginas.size(); ++pi) {
    const PaginaLayout& p = ld.paginas[pi];
    if (p.seccion != r.cursorSeccion) continue;
    for (const EntradaPagina& e : p.entradas) {
      if (e.bloque != r.cursorBloque) continue;
      if (e.linea >= 0) {
        const auto& l = ld.parrafos[size_t(p.seccion)][size_t(e.bloque)];
        const LineaL& linea = l.lineas[size_t(e.linea)];
        const bool ultima = size_t(e.linea) + 1 == l.lineas.size();
        if (linea.desde <= r.cursorOffset && (r.cursorOffset < linea.hasta || (ultima && r.cursorOffset == linea.hasta))) {
          pagina = pi;
          entrada = &e;
          return true;
        }
      } else if (r.cursorFila >= 0) {
        pagina = pi;
        entrada = &e;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// An empty document reports page 1 of 1, and `actual` also stays 1 when the caret is not found on
// any page.
void Renderizador::infoPaginas(const nucleo::Documento& doc, int& total, int& actual) {
  total = 1;
  actual = 1;
  if (doc.secciones.empty()) return;
  const LayoutDocumento& ld = layoutVigente(doc);
  total = std::max<int>(1, int(ld.paginas.size()));
  size_t pagina = 0;
  const EntradaPagina* e = nullptr;
  if (entradaDelCursor(*this, ld, pagina, e)) actual = int(pagina) + 1;
}

// Scrolls by the least that brings the caret's line or table row into view with 12 pixels to
// spare. It does nothing while the caret is hidden, the view has no height or the caret is not
// found.
void Renderizador::asegurarCursorVisible(const nucleo::Documento& doc) {
  if (!mostrarCursor || altoBuffer < 1 || doc.secciones.empty()) return;
  const LayoutDocumento& ld = layoutVigente(doc);
  size_t pagina = 0;
  const EntradaPagina* e = nullptr;
  if (!entradaDelCursor(*this, ld, pagina, e)) return;
  // Counted from the top of the document, without the scroll, which is subtracted only in the
  // comparison below.
  int64_t topPagina = 24;
  for (size_t i = 0; i < pagina; ++i) {
    topPagina += interno::px(doc.secciones[size_t(ld.paginas[i].seccion)].alto, zoom) + 20;
  }
  const int s = ld.paginas[pagina].seccion;
  int64_t top = topPagina + interno::px(doc.secciones[size_t(s)].margenSuperior, zoom) + e->y;
  int64_t alto = 0;
  if (e->linea >= 0) {
    alto = ld.parrafos[size_t(s)][size_t(e->bloque)].lineas[size_t(e->linea)].alto;
  } else {
    auto it = ld.tablas.find({s, e->bloque});
    if (it == ld.tablas.end() || it->second.altos.empty()) {
      alto = interno::px(24.0f, zoom);
    } else {
      // The caret's row may lie past the last one laid out, so it is held to that row before
      // either list is indexed.
      const size_t fila = std::min(size_t(cursorFila), it->second.altos.size() - 1);
      top += it->second.yFilas[fila];
      alto = it->second.altos[fila];
    }
  }
  const int64_t S = scrollY, V = altoBuffer;
  // Near the start of the document the spare 12 pixels would ask for a negative scroll, so it
  // stops at 0.
  if (top - S < 12) {
    scrollY = acotar(std::max<int64_t>(0, top - 12));
  } else if (top + alto - S >= V - 11) {
    scrollY = acotar(top + alto + 12 - V);
  }
}

}  // namespace renderizador
