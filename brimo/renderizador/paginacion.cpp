// Pagination: every body block and every paragraph line onto pages, floating objects beside the
// paragraph that follows them.
#include <algorithm>
#include <cstring>

#include "renderizador/cache_layout.h"

#include "nucleo/documento.h"
#include "renderizador/renderizador.h"
#include "renderizador/renderizador_interno.h"

namespace renderizador {
namespace {

struct Pendiente {
  bool activo = false;
  bool colocado = false;
  int bloque = 0;
  int ancho = 0, alto = 0, modo = 0;
  int fondo = 0;  // once placed: its bottom on the page being filled
};

struct Paginador {
  Renderizador::LayoutDocumento& ld;
  const interno::GeometriaSeccion& g;
  int seccion;
  PaginaLayout pagina;
  int y = 0;
  Pendiente flotante;

  bool cabe(int h) const { return y <= 0 || int64_t(y) + h <= g.altoContenido; }

  void cerrarPagina() {
    ld.paginas.push_back(std::move(pagina));
    pagina = PaginaLayout{};
    pagina.seccion = seccion;
    y = 0;
    // A placed object is drawn on the page just closed: it narrows nothing on the next one.
    if (flotante.activo && flotante.colocado) flotante = Pendiente{};
  }

  // A placed object that the text has got past stands beside nothing more.
  void olvidarSiPasado() {
    if (flotante.activo && flotante.colocado && y >= flotante.fondo) flotante = Pendiente{};
  }

  // What cannot stand beside a placed object (a table, a picture in line, another object) goes
  // below it, so that no two are drawn over each other.
  void bajarDelFlotante() {
    if (!flotante.activo || !flotante.colocado) return;
    if (y < flotante.fondo) y = flotante.fondo + g.separacion;
    flotante = Pendiente{};
  }

  // An object that will never stand beside a paragraph becomes a whole-block entry where the
  // text has got to.
  void colocarComoBloque() {
    if (!flotante.activo || flotante.colocado) return;
    const Pendiente f = flotante;
    flotante = Pendiente{};
    if (y > 0 && int64_t(y) + f.alto > g.altoContenido) cerrarPagina();
    pagina.entradas.push_back({f.bloque, -1, y});
    y += g.separacion + f.alto;
  }

  void bloqueEntero(int b, int h) {
    bajarDelFlotante();
    if (!cabe(h)) cerrarPagina();
    pagina.entradas.push_back({b, -1, y});
    y += g.separacion + h;
  }
};

int modoDe(nucleo::ModoAjuste m) {
  switch (m) {
    case nucleo::ModoAjuste::Derecha:
      return 2;
    case nucleo::ModoAjuste::AmbosLados:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

namespace interno {

Renderizador::LayoutDocumento escalar(const Renderizador::LayoutDocumento& ref, float zoom,
                                      const std::vector<std::vector<char>>* tomados,
                                      Renderizador::LayoutDocumento* vistaVieja,
                                      const std::vector<nucleo::Seccion>* secciones) {
  Renderizador::LayoutDocumento v;
  v.paginas = ref.paginas;
  for (PaginaLayout& p : v.paginas) {
    for (EntradaPagina& e : p.entradas) e.y = aVista(e.y, zoom);
  }
  v.parrafos.resize(ref.parrafos.size());
  for (size_t s = 0; s < ref.parrafos.size(); ++s) {
    v.parrafos[s].resize(ref.parrafos[s].size());
    for (size_t b = 0; b < ref.parrafos[s].size(); ++b) {
      if (ref.parrafos[s][b].lineas.empty()) continue;
      const bool tomado = tomados && s < tomados->size() && b < (*tomados)[s].size() && (*tomados)[s][b];
      if (tomado && vistaVieja && s < vistaVieja->parrafos.size() && b < vistaVieja->parrafos[s].size() &&
          !vistaVieja->parrafos[s][b].lineas.empty() && secciones) {
        v.parrafos[s][b] = std::move(vistaVieja->parrafos[s][b]);
        Renderizador::CacheLayout::reapuntar(v.parrafos[s][b], std::get<nucleo::Parrafo>((*secciones)[s].nodos[b]));
        continue;
      }
      v.parrafos[s][b] = escalar(ref.parrafos[s][b], zoom);
    }
  }
  for (const auto& [clave, lt] : ref.tablas) v.tablas.emplace(clave, escalar(lt, zoom));
  v.flotantes = ref.flotantes;
  for (FlotanteLayout& f : v.flotantes) {
    const int x1 = aVista(int64_t(f.x) + f.ancho, zoom), y1 = aVista(int64_t(f.y) + f.alto, zoom);
    f.x = aVista(f.x, zoom);
    f.y = aVista(f.y, zoom);
    f.ancho = std::max(1, x1 - f.x);
    f.alto = std::max(1, y1 - f.y);
  }
  return v;
}

}  // namespace interno

void Renderizador::Reuso::tomado(int seccion, int bloque) {
  if (tomados.size() <= size_t(seccion)) tomados.resize(size_t(seccion) + 1);
  auto& fila = tomados[size_t(seccion)];
  if (fila.size() <= size_t(bloque)) fila.resize(size_t(bloque) + 1, 0);
  fila[size_t(bloque)] = 1;
}

bool Renderizador::asegurarMemo(const nucleo::Documento& doc) {
  CacheLayout::Memo& m = cacheLayout_->memo;
  if (m.valido && m.secciones == doc.secciones) return false;
  // The pagination before lends its unchanged paragraphs; its sections stay alive meanwhile.
  // Reference layouts do not depend on the zoom, so a zoom change lends them all.
  CacheLayout::Memo viejo = std::move(m);
  m = CacheLayout::Memo{};
  Reuso reuso;
  if (viejo.valido) {
    reuso.secciones = &viejo.secciones;
    reuso.layout = &viejo.ref;
    reuso.claves = &viejo.claves;
  }
  struct Prestamo {
    Reuso*& destino;
    ~Prestamo() { destino = nullptr; }
  } prestamo{reuso_};
  reuso_ = &reuso;
  nucleo::Documento copia;
  copia.secciones = doc.secciones;
  m.ref = paginarRef(copia);
  reuso_ = nullptr;
  m.secciones.swap(copia.secciones);  // vectors keep their buffers: the layout still points into them
  m.claves = std::move(reuso.clavesNuevas);
  m.valido = true;
  // The scaled lines of a paragraph taken over stay good while the zoom is the same.
  if (viejo.vistaValida) {
    uint32_t bits = 0;
    std::memcpy(&bits, &zoom, sizeof(zoom));
    if (viejo.zoomBits == bits) {
      m.vista = interno::escalar(m.ref, zoom, &reuso.tomados, &viejo.vista, &m.secciones);
      m.zoomBits = bits;
      m.vistaValida = true;
    }
  }
  return true;
}

const Renderizador::LayoutDocumento& Renderizador::layoutVigente(const nucleo::Documento& doc) {
  asegurarMemo(doc);
  CacheLayout::Memo& m = cacheLayout_->memo;
  uint32_t bits = 0;
  std::memcpy(&bits, &zoom, sizeof(zoom));
  if (!m.vistaValida || m.zoomBits != bits) {
    m.vista = interno::escalar(m.ref, zoom, nullptr, nullptr, nullptr);
    m.zoomBits = bits;
    m.vistaValida = true;
  }
  return m.vista;
}

Renderizador::LayoutDocumento Renderizador::calcularLayoutDocumento(const nucleo::Documento& doc) {
  return interno::escalar(paginarRef(doc), zoom, nullptr, nullptr, nullptr);
}

// Pagination in reference units: the same pages and lines at every zoom.
Renderizador::LayoutDocumento Renderizador::paginarRef(const nucleo::Documento& doc) {
  cacheLayout_->nuevaPasada();
  LayoutDocumento ld;
  ld.parrafos.resize(doc.secciones.size());
  for (size_t si = 0; si < doc.secciones.size(); ++si) {
    const nucleo::Seccion& s = doc.secciones[si];
    ld.parrafos[si].resize(s.nodos.size());
    const interno::GeometriaSeccion g = interno::geometria(s, interno::kRef);
    Paginador pg{ld, g, int(si), PaginaLayout{}, 0, Pendiente{}};
    pg.pagina.seccion = int(si);
    for (size_t bi = 0; bi < s.nodos.size(); ++bi) {
      const int b = int(bi);
      const nucleo::Nodo& nodo = s.nodos[bi];
      if (const auto* p = std::get_if<nucleo::Parrafo>(&nodo)) {
        pg.olvidarSiPasado();
        // An object waiting for this paragraph that would run past the page's bottom starts the
        // next page with it.
        if (pg.flotante.activo && !pg.flotante.colocado && pg.y > 0 &&
            int64_t(pg.y) + pg.flotante.alto > g.altoContenido) {
          pg.cerrarPagina();
        }
        // Lines that a page break carries past the object's page get the full width again: lay
        // the paragraph out again with the object reaching only down to that line. A placed
        // object reaches from the paragraph's top down to its own bottom.
        int alcance = 0;
        if (pg.flotante.activo) alcance = pg.flotante.colocado ? pg.flotante.fondo - pg.y : pg.flotante.alto;
        for (;;) {
          ContextoFlotante fl;
          if (pg.flotante.activo) fl = {pg.flotante.ancho, alcance, pg.flotante.modo};
          LayoutP l = layoutDeBloque(*p, g.anchoContenido, fl, int(si), b);
          if (pg.flotante.activo) {
            // Simulate the placement: the first line to start a new page after the object's
            // line bounds its reach.
            int ySim = pg.y;
            bool colocadoSim = pg.flotante.colocado;
            int corte = -1;
            for (size_t i = 0; i < l.lineas.size(); ++i) {
              const int h = l.lineas[i].alto;
              const bool cabe = ySim <= 0 || int64_t(ySim) + h <= g.altoContenido;
              if (!cabe) {
                if (colocadoSim || i > 0) {
                  corte = l.lineas[i].y;
                  break;
                }
                ySim = 0;
              }
              colocadoSim = true;
              ySim += h;
            }
            if (corte >= 0 && corte < alcance) {
              alcance = corte;
              continue;
            }
          }
          ld.parrafos[si][bi] = std::move(l);
          break;
        }
        const LayoutP& l = ld.parrafos[si][bi];
        for (size_t i = 0; i < l.lineas.size(); ++i) {
          const int h = l.lineas[i].alto;
          if (!pg.cabe(h)) pg.cerrarPagina();
          if (i == 0 && pg.flotante.activo && !pg.flotante.colocado) {
            const Pendiente& f = pg.flotante;
            int x = 0;
            if (f.modo == 2) {
              x = g.anchoContenido - f.ancho;
            } else if (f.modo == 3) {
              x = (g.anchoContenido - f.ancho) / 2;
            }
            ld.flotantes.push_back({int(si), f.bloque, int(ld.paginas.size()), x, pg.y, f.ancho, f.alto});
            pg.flotante.colocado = true;
            pg.flotante.fondo = int(std::min<int64_t>(int64_t(pg.y) + f.alto, INT32_MAX));
          }
          pg.pagina.entradas.push_back({b, int(i), pg.y});
          pg.y += h;
        }
        pg.y += interno::ref(p->espacioDespues);
        pg.olvidarSiPasado();
      } else if (const auto* t = std::get_if<nucleo::NodoTabla>(&nodo)) {
        LayoutTabla lt = tablaRef(*t, g.anchoContenido);
        pg.bloqueEntero(b, lt.altoTotal);
        ld.tablas[{int(si), b}] = std::move(lt);
      } else {
        float anchoPt = 0, altoPt = 0;
        nucleo::ModoAjuste modo = nucleo::ModoAjuste::EnLinea;
        if (const auto* img = std::get_if<nucleo::NodoImagen>(&nodo)) {
          anchoPt = img->ancho;
          altoPt = img->alto;
          modo = img->modoAjuste;
        } else if (const auto* f = std::get_if<nucleo::NodoForma>(&nodo)) {
          anchoPt = f->ancho;
          altoPt = f->alto;
          modo = f->modoAjuste;
        }
        const int w = std::max(1, interno::ref(anchoPt)), h = std::max(1, interno::ref(altoPt));
        if (modo != nucleo::ModoAjuste::EnLinea) {
          // A second object while the first still waits for its paragraph: the first is placed
          // now instead of vanishing from view, export and clicks.
          pg.colocarComoBloque();
          pg.bajarDelFlotante();
          pg.flotante.activo = true;
          pg.flotante.colocado = false;
          pg.flotante.bloque = b;
          pg.flotante.ancho = w;
          pg.flotante.alto = h;
          pg.flotante.modo = modoDe(modo);
        } else {
          pg.bloqueEntero(b, h);
        }
      }
    }
    pg.colocarComoBloque();
    pg.cerrarPagina();
  }
  return ld;
}

}  // namespace renderizador
