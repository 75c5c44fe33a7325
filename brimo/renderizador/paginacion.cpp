// Pagination: every body block and every paragraph line onto pages, floating objects beside the
// paragraph that follows them.
#include <algorithm>

#include "nucleo/documento.h"
#include "renderizador/renderizador.h"
#include "renderizador/renderizador_interno.h"

namespace renderizador {
namespace {

struct Pendiente {
  bool activo = false;
  bool colocado = false;
  int bloque = 0;
  int ancho = 0, alto = 0, restante = 0, modo = 0;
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

Renderizador::LayoutDocumento Renderizador::calcularLayoutDocumento(const nucleo::Documento& doc) {
  LayoutDocumento ld;
  ld.parrafos.resize(doc.secciones.size());
  for (size_t si = 0; si < doc.secciones.size(); ++si) {
    const nucleo::Seccion& s = doc.secciones[si];
    ld.parrafos[si].resize(s.nodos.size());
    const interno::GeometriaSeccion g = interno::geometria(s, zoom);
    Paginador pg{ld, g, int(si), PaginaLayout{}, 0, Pendiente{}};
    pg.pagina.seccion = int(si);
    for (size_t bi = 0; bi < s.nodos.size(); ++bi) {
      const int b = int(bi);
      const nucleo::Nodo& nodo = s.nodos[bi];
      if (const auto* p = std::get_if<nucleo::Parrafo>(&nodo)) {
        // Lines that a page break carries past the object's page get the full width again: lay
        // the paragraph out again with the object reaching only down to that line.
        int alcance = pg.flotante.activo ? pg.flotante.restante : 0;
        for (;;) {
          flotanteAncho = pg.flotante.activo ? pg.flotante.ancho : 0;
          flotanteAlto = pg.flotante.activo ? alcance : 0;
          flotanteModo = pg.flotante.activo ? pg.flotante.modo : 0;
          LayoutP l = calcularLayout(*p, g.anchoContenido);
          flotanteAncho = flotanteAlto = flotanteModo = 0;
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
          }
          pg.pagina.entradas.push_back({b, int(i), pg.y});
          pg.y += h;
        }
        pg.y += interno::px(p->espacioDespues, zoom);
        if (pg.flotante.activo) {
          pg.flotante.restante -= l.alto;
          if (pg.flotante.restante <= 0) pg.flotante = Pendiente{};
        }
      } else if (const auto* t = std::get_if<nucleo::NodoTabla>(&nodo)) {
        LayoutTabla lt = calcularLayoutTabla(*t, g.anchoContenido);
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
        const int w = std::max(1, interno::px(anchoPt, zoom)), h = std::max(1, interno::px(altoPt, zoom));
        if (modo != nucleo::ModoAjuste::EnLinea) {
          // A second object while the first still waits for its paragraph: the first is placed
          // now instead of vanishing from view, export and clicks.
          pg.colocarComoBloque();
          if (pg.flotante.activo) pg.flotante = Pendiente{};
          pg.flotante.activo = true;
          pg.flotante.colocado = false;
          pg.flotante.bloque = b;
          pg.flotante.ancho = w;
          pg.flotante.alto = h;
          pg.flotante.restante = h;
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
