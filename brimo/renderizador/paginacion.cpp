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
    if (y < flotante.fondo) y = interno::sumar(flotante.fondo, g.separacion);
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
    y = interno::sumar(y, int64_t(g.separacion) + f.alto);
  }

  void bloqueEntero(int b, int h) {
    bajarDelFlotante();
    if (!cabe(h)) cerrarPagina();
    pagina.entradas.push_back({b, -1, y});
    y = interno::sumar(y, int64_t(g.separacion) + h);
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

Renderizador::LayoutDocumento escalar(const Renderizador::LayoutDocumento& ref, float zoom) {
  Renderizador::LayoutDocumento v;
  v.parrafos.resize(ref.parrafos.size());
  for (size_t s = 0; s < ref.parrafos.size(); ++s) {
    v.parrafos[s].resize(ref.parrafos[s].size());
    for (size_t b = 0; b < ref.parrafos[s].size(); ++b) {
      if (!ref.parrafos[s][b].lineas.empty()) v.parrafos[s][b] = escalar(ref.parrafos[s][b], zoom);
    }
  }
  for (const auto& [clave, lt] : ref.tablas) v.tablas.emplace(clave, escalar(lt, zoom));
  escalarPaginas(ref, zoom, v);
  return v;
}

void escalarPaginas(const Renderizador::LayoutDocumento& ref, float zoom, Renderizador::LayoutDocumento& v) {
  v.paginas = ref.paginas;
  for (PaginaLayout& p : v.paginas) {
    for (EntradaPagina& e : p.entradas) e.y = aVista(e.y, zoom);
  }
  v.flotantes = ref.flotantes;
  for (FlotanteLayout& f : v.flotantes) {
    const int x1 = aVista(int64_t(f.x) + f.ancho, zoom), y1 = aVista(int64_t(f.y) + f.alto, zoom);
    f.x = aVista(f.x, zoom);
    f.y = aVista(f.y, zoom);
    f.ancho = std::max(1, x1 - f.x);
    f.alto = std::max(1, y1 - f.y);
  }
}

}  // namespace interno

namespace {

bool mismaSeccionSalvoNodos(const nucleo::Seccion& a, const nucleo::Seccion& b) {
  return a.reservado1 == b.reservado1 && a.reservado2 == b.reservado2 && a.ancho == b.ancho && a.alto == b.alto &&
         a.margenSuperior == b.margenSuperior && a.margenInferior == b.margenInferior &&
         a.margenIzquierdo == b.margenIzquierdo && a.margenDerecho == b.margenDerecho &&
         a.conEncabezadoPie == b.conEncabezadoPie && a.numeroPagina == b.numeroPagina &&
         a.encabezado == b.encabezado && a.pie == b.pie;
}

// Blocks [desde, desde + quitados) of a section were replaced by `puestos` others.
struct Empalme {
  size_t seccion = 0, desde = 0, quitados = 0, puestos = 0;
};

template <typename T>
void empalmar(std::vector<T>& v, const Empalme& e) {
  const size_t desde = std::min(e.desde, v.size());
  const size_t hasta = std::min(desde + e.quitados, v.size());
  v.erase(v.begin() + std::ptrdiff_t(desde), v.begin() + std::ptrdiff_t(hasta));
  v.insert(v.begin() + std::ptrdiff_t(desde), e.puestos, T{});
}

// Table layouts are keyed by block: those replaced go, those after move by the difference.
void empalmarTablas(std::map<std::pair<int, int>, Renderizador::LayoutTabla>& tablas, const Empalme& e) {
  std::map<std::pair<int, int>, Renderizador::LayoutTabla> nuevas;
  for (auto& [clave, lt] : tablas) {
    auto k = clave;
    if (size_t(k.first) == e.seccion && size_t(k.second) >= e.desde) {
      if (size_t(k.second) < e.desde + e.quitados) continue;
      k.second = int(size_t(k.second) - e.quitados + e.puestos);
    }
    nuevas.emplace(k, std::move(lt));
  }
  tablas.swap(nuevas);
}

}  // namespace

bool Renderizador::asegurarMemo(const nucleo::Documento& doc) {
  // Nodes are moved, never copied, when the memo's blocks are spliced: the layouts keep pointing
  // into the very runs they were made from.
  static_assert(std::is_nothrow_move_constructible_v<nucleo::Nodo>);
  CacheLayout::Memo& m = cacheLayout_->memo;
  const bool mismo = m.valido && m.documento == &doc;
  if (mismo && m.revision == doc.revision()) return false;
  // The document's one change since the memo's revision, where its writer named the blocks.
  const nucleo::Documento::Cambio& cambio = doc.ultimoCambio();
  const bool conocido = mismo && cambio.conocido && cambio.antes == m.revision &&
                        m.secciones.size() == doc.secciones.size() && cambio.seccion < doc.secciones.size() &&
                        cambio.desde + cambio.quitados <= m.secciones[cambio.seccion].nodos.size() &&
                        cambio.desde + cambio.puestos <= doc.secciones[cambio.seccion].nodos.size() &&
                        m.secciones[cambio.seccion].nodos.size() - cambio.quitados ==
                            doc.secciones[cambio.seccion].nodos.size() - cambio.puestos;
  // Whichever way it is brought up to date, the memo then holds this revision.
  m.documento = &doc;
  m.revision = doc.revision();
  if (m.valido && m.secciones.size() == doc.secciones.size()) {
    // Only the blocks between the unchanged first and last ones of each section are new: the
    // memo takes copies of those alone and paginates again, every other layout staying in place.
    std::vector<Empalme> empalmes;
    bool estructura = false;
    if (conocido) empalmes.push_back({cambio.seccion, cambio.desde, cambio.quitados, cambio.puestos});
    for (size_t si = 0; si < doc.secciones.size() && !estructura && !conocido; ++si) {
      const auto& viejos = m.secciones[si].nodos;
      const auto& nuevos = doc.secciones[si].nodos;
      if (!mismaSeccionSalvoNodos(m.secciones[si], doc.secciones[si])) {
        estructura = true;
        break;
      }
      const size_t n = std::min(viejos.size(), nuevos.size());
      size_t prefijo = 0;
      while (prefijo < n && viejos[prefijo] == nuevos[prefijo]) ++prefijo;
      if (prefijo == n && viejos.size() == nuevos.size()) continue;
      size_t sufijo = 0;
      while (sufijo < n - prefijo && viejos[viejos.size() - 1 - sufijo] == nuevos[nuevos.size() - 1 - sufijo]) {
        ++sufijo;
      }
      empalmes.push_back({si, prefijo, viejos.size() - prefijo - sufijo, nuevos.size() - prefijo - sufijo});
    }
    if (!estructura) {
      if (empalmes.empty()) return false;
      for (const Empalme& e : empalmes) {
        auto& nodos = m.secciones[e.seccion].nodos;
        const auto& fuente = doc.secciones[e.seccion].nodos;
        nodos.erase(nodos.begin() + std::ptrdiff_t(e.desde), nodos.begin() + std::ptrdiff_t(e.desde + e.quitados));
        nodos.insert(nodos.begin() + std::ptrdiff_t(e.desde), fuente.begin() + std::ptrdiff_t(e.desde),
                     fuente.begin() + std::ptrdiff_t(e.desde + e.puestos));
        empalmar(m.ref.parrafos[e.seccion], e);
        empalmar(m.claves[e.seccion], e);
        empalmar(m.sucios[e.seccion], e);
        empalmarTablas(m.ref.tablas, e);
        if (m.vistaValida) {
          empalmar(m.vista.parrafos[e.seccion], e);
          empalmarTablas(m.vista.tablas, e);
        }
        for (size_t b = e.desde; b < e.desde + e.puestos; ++b) m.sucios[e.seccion][b] = 1;
      }
      paginarEn(m.secciones, m.ref, &m.claves, &m.sucios);
      m.vistaAlDia = false;
      return true;
    }
  }
  m = CacheLayout::Memo{};
  m.documento = &doc;
  m.revision = doc.revision();
  m.secciones = doc.secciones;
  paginarEn(m.secciones, m.ref, &m.claves, &m.sucios);
  m.valido = true;
  return true;
}

const Renderizador::LayoutDocumento& Renderizador::layoutVigente(const nucleo::Documento& doc) {
  asegurarMemo(doc);
  CacheLayout::Memo& m = cacheLayout_->memo;
  uint32_t bits = 0;
  std::memcpy(&bits, &zoom, sizeof(zoom));
  if (m.vistaValida && m.vistaAlDia && m.zoomBits == bits) return m.vista;
  if (!m.vistaValida || m.zoomBits != bits) {
    m.vista = interno::escalar(m.ref, zoom);
  } else {
    // Same zoom: only what the last pagination laid out again is scaled again.
    for (size_t si = 0; si < m.sucios.size(); ++si) {
      for (size_t bi = 0; bi < m.sucios[si].size(); ++bi) {
        if (!m.sucios[si][bi]) continue;
        const LayoutP& l = m.ref.parrafos[si][bi];
        m.vista.parrafos[si][bi] = l.lineas.empty() ? LayoutP{} : interno::escalar(l, zoom);
        const std::pair<int, int> clave{int(si), int(bi)};
        m.vista.tablas.erase(clave);
        auto it = m.ref.tablas.find(clave);
        if (it != m.ref.tablas.end()) m.vista.tablas.emplace(clave, interno::escalar(it->second, zoom));
      }
    }
    interno::escalarPaginas(m.ref, zoom, m.vista);
  }
  for (auto& fila : m.sucios) std::fill(fila.begin(), fila.end(), 0);
  m.zoomBits = bits;
  m.vistaValida = true;
  m.vistaAlDia = true;
  return m.vista;
}

Renderizador::LayoutDocumento Renderizador::calcularLayoutDocumento(const nucleo::Documento& doc) {
  LayoutDocumento ref;
  paginarEn(doc.secciones, ref, nullptr, nullptr);
  return interno::escalar(ref, zoom);
}

// Pagination in reference units: the same pages and lines at every zoom. With `claves`, `ld`
// holds the layouts of a pagination before of these very nodes, each laid out under its key:
// a block whose key is unchanged keeps its layout where it is, and `sucios` marks the others.
void Renderizador::paginarEn(const std::vector<nucleo::Seccion>& secciones, LayoutDocumento& ld,
                             std::vector<std::vector<ClaveLayout>>* claves, std::vector<std::vector<char>>* sucios) {
  cacheLayout_->nuevaPasada();
  ld.paginas.clear();
  ld.flotantes.clear();
  if (!claves) ld.tablas.clear();
  ld.parrafos.resize(secciones.size());
  if (claves) {
    claves->resize(secciones.size());
    sucios->resize(secciones.size());
  }
  for (size_t si = 0; si < secciones.size(); ++si) {
    const nucleo::Seccion& s = secciones[si];
    ld.parrafos[si].resize(s.nodos.size());
    if (claves) {
      (*claves)[si].resize(s.nodos.size());
      (*sucios)[si].resize(s.nodos.size(), 1);
    }
    // The layout of block bi under `clave` is at hand: true when it was laid out before so.
    auto vigente = [&](size_t bi, const CacheLayout::Clave& clave) {
      return claves && !(*sucios)[si][bi] && (*claves)[si][bi] == clave;
    };
    auto anotar = [&](size_t bi, const CacheLayout::Clave& clave) {
      if (!claves) return;
      (*claves)[si][bi] = clave;
      (*sucios)[si][bi] = 1;
    };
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
          const CacheLayout::Clave clave = CacheLayout::claveDe(g.anchoContenido, fl);
          LayoutP& l = ld.parrafos[si][bi];
          if (!vigente(bi, clave) || l.lineas.empty()) {
            l = layoutRef(*p, g.anchoContenido, fl);
            anotar(bi, clave);
          }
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
          pg.y = interno::sumar(pg.y, h);
        }
        pg.y = interno::sumar(pg.y, interno::ref(p->espacioDespues));
        pg.olvidarSiPasado();
      } else if (const auto* t = std::get_if<nucleo::NodoTabla>(&nodo)) {
        const CacheLayout::Clave clave = CacheLayout::claveDe(g.anchoContenido, ContextoFlotante{});
        auto it = ld.tablas.find({int(si), b});
        if (!vigente(bi, clave) || it == ld.tablas.end()) {
          it = ld.tablas.insert_or_assign({int(si), b}, tablaRef(*t, g.anchoContenido)).first;
          anotar(bi, clave);
        }
        pg.bloqueEntero(b, it->second.altoTotal);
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
}

}  // namespace renderizador
