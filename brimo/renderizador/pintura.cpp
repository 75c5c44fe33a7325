// Painting the page view and single pages for export.
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <string>
#include <tuple>

#include "nucleo/documento.h"
#include "renderizador/cache_layout.h"
#include "renderizador/renderizador.h"
#include "renderizador/renderizador_interno.h"

namespace renderizador {
namespace {

constexpr uint32_t kFondoClaro = 0xFFB5BFC8u;
constexpr uint32_t kFondoOscuro = 0xFF0F1E2Eu;
constexpr uint32_t kSombra = 0xFF666666u;
constexpr uint32_t kPagina = 0xFFF0EEE8u;
constexpr uint32_t kPaginaImpresa = 0xFFFFFFFFu;  // printed and exported pages ink no paper tint
constexpr uint32_t kRegla = 0xFFBBBBBBu;

// Total height in pixels at this zoom: two pages of 1000 give 28 + 2 * 1020 = 2068. Pages start at
// 24 in pintarVista, so the last one ends at 2044 and 24 pixels stay free below it, as above the
// first.
int64_t altoDocumentoDe(const nucleo::Documento& doc, const Renderizador::LayoutDocumento& ld, float zoom) {
  int64_t alto = 28;
  for (const PaginaLayout& p : ld.paginas) alto += interno::px(doc.secciones[size_t(p.seccion)].alto, zoom) + 20;
  return std::max<int64_t>(alto, 0);
}

// The view state an export hides and puts back.
struct EstadoVista {
  float zoom;
  int32_t scrollY, anchoBuffer, altoBuffer;
  bool modoOscuro, mostrarCursor, cursorEncendido, sobrescribir, haySeleccion, elementoSeleccionado;
  // Section, block, offset, row, column and zone, in that order; the constructor and restaurar
  // must agree on it, as the fields are matched by index alone.
  int32_t cursor[6];
  // Start section, block and offset, then the same for the end, then start row and column, end row
  // and column, and the two zones.
  int32_t sel[12];
  int32_t elemento[2];
  std::vector<MarcaSubrayado> marcas;

  explicit EstadoVista(const Renderizador& r)
      : zoom(r.zoom), scrollY(r.scrollY), anchoBuffer(r.anchoBuffer), altoBuffer(r.altoBuffer),
        modoOscuro(r.modoOscuro), mostrarCursor(r.mostrarCursor), cursorEncendido(r.cursorEncendido),
        sobrescribir(r.sobrescribir), haySeleccion(r.haySeleccion), elementoSeleccionado(r.elementoSeleccionado),
        cursor{r.cursorSeccion, r.cursorBloque, r.cursorOffset, r.cursorFila, r.cursorColumna, r.cursorZona},
        sel{r.selSeccionIni, r.selBloqueIni, r.selOffsetIni, r.selSeccionFin, r.selBloqueFin, r.selOffsetFin,
            r.selFilaIni,    r.selColumnaIni, r.selFilaFin,  r.selColumnaFin, r.selZonaIni,  r.selZonaFin},
        elemento{r.elementoSeccion, r.elementoBloque}, marcas(r.marcas) {}

  // Changes only the renderer, never the saved copy, so it must run after the constructor has
  // taken the values. Cursor and selection positions stay in place; the flags alone keep them from
  // being drawn.
  void ocultar(Renderizador& r) const {
    r.mostrarCursor = false;
    r.cursorEncendido = false;
    r.haySeleccion = false;
    r.elementoSeleccionado = false;
    r.marcas.clear();
    r.modoOscuro = false;
  }

  void restaurar(Renderizador& r) const {
    r.zoom = zoom;
    r.scrollY = scrollY;
    r.modoOscuro = modoOscuro;
    r.mostrarCursor = mostrarCursor;
    r.cursorEncendido = cursorEncendido;
    r.sobrescribir = sobrescribir;
    r.haySeleccion = haySeleccion;
    r.elementoSeleccionado = elementoSeleccionado;
    r.cursorSeccion = cursor[0];
    r.cursorBloque = cursor[1];
    r.cursorOffset = cursor[2];
    r.cursorFila = cursor[3];
    r.cursorColumna = cursor[4];
    r.cursorZona = cursor[5];
    r.selSeccionIni = sel[0];
    r.selBloqueIni = sel[1];
    r.selOffsetIni = sel[2];
    r.selSeccionFin = sel[3];
    r.selBloqueFin = sel[4];
    r.selOffsetFin = sel[5];
    r.selFilaIni = sel[6];
    r.selColumnaIni = sel[7];
    r.selFilaFin = sel[8];
    r.selColumnaFin = sel[9];
    r.selZonaIni = sel[10];
    r.selZonaFin = sel[11];
    r.elementoSeccion = elemento[0];
    r.elementoBloque = elemento[1];
    r.marcas = marcas;
    // The export resized the shared buffer page by page, so the view's own size is asked for
    // again. No pixels are saved in this struct, only the dimensions.
    if (anchoBuffer > 0 && altoBuffer > 0) {
      r.asegurarBuffer(anchoBuffer, altoBuffer);
    } else {
      // The view had no area before the export. Clearing alone would keep the capacity of the last
      // exported page, hence the request to shrink.
      r.buffer.clear();
      r.buffer.shrink_to_fit();
      r.anchoBuffer = 0;
      r.altoBuffer = altoBuffer;
    }
  }
};

// Points every token of a layout made from a copy of `doc` into `doc` itself.
void reapuntarEn(Renderizador::LayoutDocumento& ld, const nucleo::Documento& doc) {
  // Walks layout and document in step by section and block, which works only if ld was made from
  // the document's current revision; exportar calls asegurarMemo first for that reason. The table
  // keys below index doc directly and depend on the same condition.
  for (size_t s = 0; s < ld.parrafos.size() && s < doc.secciones.size(); ++s) {
    const auto& nodos = doc.secciones[s].nodos;
    for (size_t b = 0; b < ld.parrafos[s].size() && b < nodos.size(); ++b) {
      if (const auto* p = std::get_if<nucleo::Parrafo>(&nodos[b])) Renderizador::CacheLayout::reapuntar(ld.parrafos[s][b], *p);
    }
  }
  for (auto& [clave, lt] : ld.tablas) {
    const auto* t = std::get_if<nucleo::NodoTabla>(&doc.secciones[size_t(clave.first)].nodos[size_t(clave.second)]);
    if (!t) continue;
    for (size_t r = 0; r < lt.celdas.size() && r < t->celdas.size(); ++r) {
      for (size_t c = 0; c < lt.celdas[r].size() && c < t->celdas[r].size(); ++c) {
        Renderizador::CacheLayout::reapuntar(lt.celdas[r][c], t->celdas[r][c].parrafo);
      }
    }
  }
}

}  // namespace

void Renderizador::renderizarEnBuffer(const nucleo::Documento& doc) {
  if (anchoBuffer < 1 || altoBuffer < 1) return;
  // Pages cover only part of the buffer, so the surroundings must be filled before pintarVista
  // draws over them.
  limpiarBuffer(modoOscuro ? kFondoOscuro : kFondoClaro);
  const LayoutDocumento& ld = layoutVigente(doc);
  pintarVista(doc, ld);
}

void Renderizador::pintarVista(const nucleo::Documento& doc, const LayoutDocumento& ld) {
  const auto clave = [](const MarcaSubrayado& m) { return std::make_tuple(m.seccion, m.bloque, m.fila, m.columna); };
  // Checked once per paint, by section, block, row and column, so that the flag describes the
  // marks as they are now.
  marcasEnOrden_ = std::is_sorted(marcas.begin(), marcas.end(),
                                  [&](const MarcaSubrayado& a, const MarcaSubrayado& b) { return clave(a) < clave(b); });
  // Resets the flag on leaving the function by whatever path, since the marks may change between
  // two paints and the order found here would no longer be known to hold.
  struct Fin {
    bool& enOrden;
    ~Fin() { enOrden = false; }
  } fin{marcasEnOrden_};
  // Painting also updates altoDocumento and corrects scrollY. With a height of 2068 and a buffer
  // of 800, the scroll is held between 0 and 1268; a document no taller than the buffer goes back
  // to 0.
  const int64_t alto = altoDocumentoDe(doc, ld, zoom);
  altoDocumento = int32_t(std::min<int64_t>(alto, INT32_MAX));
  if (alto - altoBuffer < 1) {
    scrollY = 0;
  } else {
    scrollY = int32_t(std::clamp<int64_t>(scrollY, 0, alto - altoBuffer));
  }
  // Top of the first page in buffer coordinates: a scroll of 100 puts it at -76. It stays in 64
  // bits because a long document's pages can lie far outside the int range.
  int64_t top = 24 - int64_t(scrollY);
  // Floating objects by page, in the order they were placed.
  size_t flotante = 0;
  for (size_t pi = 0; pi < ld.paginas.size(); ++pi) {
    const PaginaLayout& pagina = ld.paginas[pi];
    const nucleo::Seccion& s = doc.secciones[size_t(pagina.seccion)];
    const interno::GeometriaSeccion g = interno::geometria(s, zoom);
    const int64_t topPagina = top;
    // Advanced before the visibility test, so that skipped pages still push the following ones
    // down.
    top += g.alto + 20;
    while (flotante < ld.flotantes.size() && ld.flotantes[flotante].pagina < int(pi)) ++flotante;
    // Keeps any page that overlaps the buffer, even partly. Only past this test is topPagina
    // narrowed to int.
    if (!(topPagina + g.alto > 0 && topPagina < altoBuffer)) continue;
    // Centres the page; one wider than the buffer gets a negative X and loses both sides equally,
    // such as -100 for a page of 1000 in a buffer of 800.
    const int X = (anchoBuffer - g.ancho) / 2;
    const int yp = int(topPagina);
    // Drawn before the page, which then covers all of it but a three pixel edge at the right and
    // bottom.
    if (!paginaImpresa_) rellenarRect(X + 3, yp + 3, g.ancho, g.alto, kSombra);
    rellenarRect(X, yp, g.ancho, g.alto, paginaImpresa_ ? kPaginaImpresa : kPagina);
    const int cxl = X + g.margenIzq, cyl = yp + g.margenSup;

    for (const EntradaPagina& e : pagina.entradas) {
      const int ye = cyl + e.y;
      const nucleo::Nodo& nodo = s.nodos[size_t(e.bloque)];
      // paginarEn stores a line index for paragraph lines and -1 for whole blocks, so the std::get
      // below always meets a paragraph.
      if (e.linea >= 0) {
        if (ye >= altoBuffer) break;  // entries run down the page
        const auto& p = std::get<nucleo::Parrafo>(nodo);
        const LayoutP& l = ld.parrafos[size_t(pagina.seccion)][size_t(e.bloque)];
        const LineaL& linea = l.lineas[size_t(e.linea)];
        if (ye + linea.alto <= 0) continue;
        const bool aqui = cursorSeccion == pagina.seccion && cursorBloque == e.bloque;
        // -1 means no cursor on this line. Zone 0 is the body; pintarEncabezadoPie uses 1 for the
        // header and 2 for the footer.
        const int cursor = (mostrarCursor && cursorEncendido && cursorZona == 0 && aqui) ? cursorOffset : -1;
        int selDesde = -1, selHasta = -1;
        if (selZonaIni == 0 && selZonaFin == 0) seleccionDeNodo(pagina.seccion, e.bloque, selDesde, selHasta);
        dibujarLinea(linea, cxl, ye, interno::longitudParrafo(p), cursor, selDesde, selHasta,
                     size_t(e.linea) + 1 == l.lineas.size(), pagina.seccion, e.bloque, -1, -1);
        continue;
      }
      const bool elegido = elementoSeleccionado && elementoSeccion == pagina.seccion && elementoBloque == e.bloque;
      if (const auto* t = std::get_if<nucleo::NodoTabla>(&nodo)) {
        auto it = ld.tablas.find({pagina.seccion, e.bloque});
        if (it != ld.tablas.end()) dibujarTablaCon(*t, it->second, cxl, ye, pagina.seccion, e.bloque);
      } else if (const auto* img = std::get_if<nucleo::NodoImagen>(&nodo)) {
        dibujarImagen(*img, cxl, ye);
        dibujarCuadroTexto(img->cuadro, cxl, ye, pagina.seccion, e.bloque);
        const int w = interno::px(img->ancho, zoom);
        if (elegido && w > 0) dibujarSeleccionElemento(cxl, ye, w, interno::px(img->alto, zoom), false);
      } else if (const auto* f = std::get_if<nucleo::NodoForma>(&nodo)) {
        dibujarForma(*f, cxl, ye);
        dibujarCuadroTexto(f->cuadro, cxl, ye, pagina.seccion, e.bloque);
        const int w = interno::px(f->ancho, zoom);
        if (elegido && w > 0) dibujarSeleccionElemento(cxl, ye, w, interno::px(f->alto, zoom), true);
      }
    }

    // A separate index walks this page's objects, leaving flotante for the next page's search.
    // They are drawn after the entries, so they lie over the text where the two meet.
    for (size_t k = flotante; k < ld.flotantes.size() && ld.flotantes[k].pagina == int(pi); ++k) {
      const FlotanteLayout& fl = ld.flotantes[k];
      const nucleo::Nodo& nodo = doc.secciones[size_t(fl.seccion)].nodos[size_t(fl.bloque)];
      const int fx = cxl + fl.x, fy = cyl + fl.y;
      const bool elegido = elementoSeleccionado && elementoSeccion == fl.seccion && elementoBloque == fl.bloque;
      if (const auto* img = std::get_if<nucleo::NodoImagen>(&nodo)) {
        dibujarImagen(*img, fx, fy);
        dibujarCuadroTexto(img->cuadro, fx, fy, fl.seccion, fl.bloque);
      } else if (const auto* f = std::get_if<nucleo::NodoForma>(&nodo)) {
        dibujarForma(*f, fx, fy);
        dibujarCuadroTexto(f->cuadro, fx, fy, fl.seccion, fl.bloque);
      }
      // No width test is needed here as for whole blocks: escalarPaginas keeps the width and
      // height of a floating object at 1 or more.
      if (elegido) {
        dibujarSeleccionElemento(fx, fy, fl.ancho, fl.alto, std::holds_alternative<nucleo::NodoForma>(nodo));
      }
    }

    if (s.conEncabezadoPie) {
      // The same header and footer repeat on every page of the section, so the text cursor is
      // shown only on its first page.
      const bool primera = pi == 0 || ld.paginas[pi - 1].seccion != pagina.seccion;
      pintarEncabezadoPie(s, pagina.seccion, primera, int(pi) + 1, X, yp);
    }
  }
}

// Lays out and draws both bands through one lambda, told apart by zone. They are not part of the
// document layout, so each visible page lays them out here.
void Renderizador::pintarEncabezadoPie(const nucleo::Seccion& s, int seccion, bool primeraDeSeccion, int numero,
                                       int xPagina, int yPagina) {
  const interno::GeometriaSeccion g = interno::geometria(s, zoom);
  const int cx = xPagina + g.margenIzq;
  auto banda = [&](const nucleo::Parrafo& p, int zona, int y0) {
    // The width is passed in reference units, not in pixels of the current zoom, like the widths
    // used by the pagination.
    const LayoutP l = layoutEnVista(p, interno::geometria(s, interno::kRef).anchoContenido);
    const int longitud = interno::longitudParrafo(p);
    const int cursor = (primeraDeSeccion && mostrarCursor && cursorEncendido && cursorZona == zona &&
                        cursorSeccion == seccion)
                           ? cursorOffset
                           : -1;
    int selDesde = -1, selHasta = -1;
    // Both ends must lie in this band of this section. They may come in either order: a selection
    // dragged from 9 back to 4 becomes 4 to 9.
    if (haySeleccion && selZonaIni == zona && selZonaFin == zona && selSeccionIni == seccion &&
        selSeccionFin == seccion) {
      selDesde = std::min(selOffsetIni, selOffsetFin);
      selHasta = std::max(selOffsetIni, selOffsetFin);
    }
    int y = y0;
    for (size_t i = 0; i < l.lineas.size(); ++i) {
      dibujarLinea(l.lineas[i], cx, y, longitud, cursor, selDesde, selHasta, i + 1 == l.lineas.size(), seccion, -1,
                   -1, -1);
      y += l.lineas[i].alto;
    }
  };
  // The header starts at 30% of the top margin, but at least 6 pixels down: a margin of 100 gives
  // 30, one of 10 gives 6.
  banda(s.encabezado, 1, yPagina + std::max(6, static_cast<int>(float(g.margenSup) * 0.3f)));
  rellenarRect(cx, yPagina + g.margenSup - 2, g.anchoContenido, 1, kRegla);
  // The footer starts a quarter of the bottom margin below the content, at least 4 pixels: a page
  // of 1000 with a margin of 100 gives 925.
  const int yPie = yPagina + g.alto - g.margenInf + std::max(4, static_cast<int>(float(g.margenInf) * 0.25f));
  banda(s.pie, 2, yPie);
  rellenarRect(cx, yPagina + g.alto - g.margenInf + 1, g.anchoContenido, 1, kRegla);
  if (s.numeroPagina) {
    const nucleo::Formato& f = interno::formatoPorDefecto();
    const std::string texto = std::to_string(numero);
    // Measured first so that the number ends at the right margin. It counts pages through the
    // whole document from 1 and does not restart with a section.
    const int ancho = medirTexto(texto, f);
    renderizarTexto(texto, xPagina + g.ancho - g.margenDer - ancho, yPie + ascenderDe(f), f);
  }
}

bool Renderizador::renderizarPaginaExport(const nucleo::Documento& doc, int pagina, float escala,
                                          std::vector<uint32_t>& pixeles, int& ancho, int& alto) {
  bool dibujada = false;
  std::vector<uint32_t> salida;
  int w = 0, h = 0;
  const bool hecho = exportar(doc, escala, [&](int n, const std::vector<uint32_t>& p, int pw, int ph) {
    if (n != pagina) return true;
    // The pixels are copied because p is the renderer's own buffer, which exportar resizes when it
    // restores the view.
    salida = p;
    w = pw;
    h = ph;
    dibujada = true;
    return false;
  }, pagina);
  // exportar also reports success when the page was never handed over, hence the second flag. The
  // caller's outputs are written only past this point.
  if (!hecho || !dibujada) return false;
  pixeles = std::move(salida);
  ancho = w;
  alto = h;
  return true;
}

bool Renderizador::exportarPaginas(
    const nucleo::Documento& doc, float escala,
    const std::function<bool(int, const std::vector<uint32_t>&, int, int)>& porPagina, int primera, int paso) {
  // The step must be at least 1, as exportar takes a remainder by it. With primera 1 and paso 2
  // the indexes exported are 1, 3, 5 and so on.
  return exportar(doc, escala, porPagina, -1, std::max(0, primera), std::max(1, paso));
}

// Paints the chosen pages one at a time into the shared buffer and hands each to porPagina. A
// callback returning false ends the run early but still counts as success; false is returned for
// an unusable scale, a document without sections or pages, a page out of range or a buffer that
// cannot be had.
bool Renderizador::exportar(const nucleo::Documento& doc, float escala,
                            const std::function<bool(int, const std::vector<uint32_t>&, int, int)>& porPagina,
                            int soloPagina, int primera, int paso) {
  // Beyond kMaxEscalaExport a page's sizes no longer fit the integers they are truncated to.
  if (doc.secciones.empty() || !(escala > 0.0f) || !(escala <= kMaxEscalaExport)) return false;
  const EstadoVista estado(*this);
  // Saved apart from EstadoVista, since pintarVista overwrites it with the height at the export's
  // scale.
  const int32_t altoDocumentoVista = altoDocumento;
  estado.ocultar(*this);
  zoom = escala;  // the export's own scale, not the view's clamp
  // The view's pagination scaled to the export: the same pages and lines. A copy of its own,
  // pointing into `doc`, as the page callback may ask the renderer anything meanwhile.
  asegurarMemo(doc);
  LayoutDocumento ld = interno::escalar(cacheLayout_->memo.ref, escala);
  reapuntarEn(ld, doc);
  // The view is already hidden and rescaled by now, so even this early return has to put it back.
  if (soloPagina >= 0 && size_t(soloPagina) >= ld.paginas.size()) {
    estado.restaurar(*this);
    altoDocumento = altoDocumentoVista;
    return false;
  }
  bool bien = !ld.paginas.empty();
  // Repeats the 24 pixel start and 20 pixel gap of pintarVista, and must change together with
  // them: for pages of 1000 the tops are 24, 1044, 2064.
  int64_t top = 24;
  // Makes pintarVista use the printed page colour and leave out the shadow; it must be cleared
  // again before the view is next painted.
  paginaImpresa_ = true;
  for (size_t pi = 0; pi < ld.paginas.size() && bien; ++pi) {
    const interno::GeometriaSeccion g = interno::geometria(doc.secciones[size_t(ld.paginas[pi].seccion)], escala);
    const int64_t topPagina = top;
    top += int64_t(std::max(0, g.alto)) + 20;
    if (soloPagina >= 0 && int(pi) != soloPagina) continue;
    if (int(pi) < primera || (int(pi) - primera) % paso != 0) continue;
    const int W = std::max(1, g.ancho), H = std::max(1, g.alto);
    asegurarBuffer(W, H);
    // A page the buffer cannot hold is not exported as a white page.
    if (anchoBuffer != W || altoBuffer != H || topPagina > INT32_MAX) {
      bien = false;
      break;
    }
    // With the scroll at the page's top the page covers the buffer exactly (the view's clamp
    // always leaves room for it), so nothing needs clearing first.
    scrollY = int32_t(topPagina);
    // Runs over the whole layout, but the neighbouring pages fall outside the buffer. For the
    // second page of 1000 the scroll is 1044, which puts it at 0 and the first page's bottom at
    // -20.
    pintarVista(doc, ld);
    // The buffer itself: a page is several megabytes, and every caller converts it anyway.
    if (!porPagina(int(pi), buffer, W, H)) break;
  }
  paginaImpresa_ = false;
  estado.restaurar(*this);
  altoDocumento = altoDocumentoVista;
  return bien;
}

// Fits the buffer to the whole device, paints into it and copies it to the origin, so the buffer
// size always follows the device drawn on last.
void Renderizador::dibujar(QPainter& painter, const nucleo::Documento& doc) {
  const QPaintDevice* dispositivo = painter.device();
  if (!dispositivo || dispositivo->width() < 1 || dispositivo->height() < 1) return;
  asegurarBuffer(dispositivo->width(), dispositivo->height());
  renderizarEnBuffer(doc);
  if (anchoBuffer > 0) painter.drawImage(0, 0, imagenBuffer());
}

}  // namespace renderizador
