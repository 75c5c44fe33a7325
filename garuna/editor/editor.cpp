/*
 * Keeps the editing state over a presentation, such as the current slide, the selected element ids
 * and the drag in progress, and answers what lies under a point. Methods fetch the slide through
 * diapositiva() and look ids up again on each call, so a missing slide or vanished element is
 * noticed instead of leaving a stale pointer. Clicks and rectangles change the selection, which is
 * widened to whole groups; the box, handle and geometry queries work from it.
 */
#include "editor/editor.h"

#include <algorithm>
#include <cmath>

#include "nucleo/presentacion.h"

namespace editor {

namespace {

// The rotation handle sits this far above the middle of the top edge.
constexpr double kDistanciaRotacion = 28;

bool dentro(double v, double objetivo, double tol) { return std::fabs(v - objetivo) <= tol; }

}  // namespace

// Casts only values from 0 to Mover; an enumerator added above Mover would come back as Ninguno.
Manejador manejadorDesdeEntero(int32_t valor) {
  return valor >= 0 && valor <= static_cast<int32_t>(Manejador::Mover) ? static_cast<Manejador>(valor)
                                                                       : Manejador::Ninguno;
}

// Everything tied to the old document must go: selection, history and drag refer to its slides and
// elements by index or id, which could match unrelated ones in the new document. The pointer is
// kept as given, so the presentation must outlive its use here.
void Editor::fijarPresentacion(nucleo::Presentacion* p) {
  presentacion = p;
  diapositivaActual = 0;
  seleccion.clear();
  historial.limpiar();
  arrastrando = false;
  manejadorArrastre = Manejador::Ninguno;
  geometriaInicial.clear();
}

void Editor::irADiapositiva(uint64_t indice) {
  if (!presentacion || indice >= presentacion->diapositivas.size() || indice == diapositivaActual)
    return;
  cancelarArrastre();  // the drag's live geometry belongs to the slide being left
  diapositivaActual = indice;
  seleccion.clear();
}

nucleo::Diapositiva* Editor::diapositiva() {
  if (!presentacion || diapositivaActual >= presentacion->diapositivas.size()) return nullptr;
  return &presentacion->diapositivas[diapositivaActual];
}

const nucleo::Diapositiva* Editor::diapositiva() const {
  if (!presentacion || diapositivaActual >= presentacion->diapositivas.size()) return nullptr;
  return &presentacion->diapositivas[diapositivaActual];
}

// --- Selection ---

void Editor::expandirSeleccionAGrupos() {
  const nucleo::Diapositiva* d = diapositiva();
  if (!d) return;
  // One pass is enough, since an element has a single group and new members bring no further
  // groups. Group 0 is left out, or every ungrouped element would be selected too.
  std::set<uint64_t> grupos;
  for (uint64_t id : seleccion)
    if (const nucleo::Elemento* e = d->buscarElemento(id))
      if (e->grupo != 0) grupos.insert(e->grupo);
  if (grupos.empty()) return;
  for (const nucleo::Elemento& e : d->elementos)
    if (grupos.count(e.grupo)) seleccion.insert(e.id);
}

// Returns whether an element was hit. A miss clears the selection unless aditivo is set.
bool Editor::seleccionarEnPunto(double x, double y, bool aditivo) {
  nucleo::Elemento* e = elementoEnPunto(x, y);
  if (!e) {
    if (!aditivo) seleccion.clear();
    return false;
  }
  const uint64_t id = e->id;
  if (aditivo) {
    if (!seleccion.erase(id)) seleccion.insert(id);
  } else if (!seleccion.count(id)) {
    // Reached only for an element not yet selected: a plain click on one of several selected
    // elements keeps them all.
    seleccion = {id};
  }
  expandirSeleccionAGrupos();
  return true;
}

void Editor::seleccionarRectangulo(double x1, double y1, double x2, double y2) {
  const nucleo::Diapositiva* d = diapositiva();
  if (!d) return;
  // The corners may come in any order, so a drag up or to the left works as well.
  const double izq = std::min(x1, x2), der = std::max(x1, x2);
  const double arr = std::min(y1, y2), aba = std::max(y1, y2);
  seleccion.clear();
  for (const nucleo::Elemento& e : d->elementos) {
    // Only the centre has to lie inside, so rotation, which turns about the centre, makes no
    // difference.
    const double cx = e.x + e.ancho / 2, cy = e.y + e.alto / 2;
    if (izq <= cx && cx <= der && arr <= cy && cy <= aba) seleccion.insert(e.id);
  }
  expandirSeleccionAGrupos();
}

void Editor::seleccionarTodo() {
  const nucleo::Diapositiva* d = diapositiva();
  if (!d) return;
  seleccion.clear();
  for (const nucleo::Elemento& e : d->elementos) seleccion.insert(e.id);
}

void Editor::seleccionarIds(const std::vector<uint64_t>& ids) {
  // Ids are not checked against the slide; the queries below cope with those that are not found.
  seleccion = std::set<uint64_t>(ids.begin(), ids.end());
  expandirSeleccionAGrupos();
}

nucleo::Elemento* Editor::elementoUnico() {
  nucleo::Diapositiva* d = diapositiva();
  if (!d || seleccion.size() != 1) return nullptr;
  return d->buscarElemento(*seleccion.begin());
}

uint64_t Editor::grupoSeleccionado() const {
  const nucleo::Diapositiva* d = diapositiva();
  if (!d || seleccion.empty()) return 0;
  uint64_t grupo = 0;
  for (uint64_t id : seleccion) {
    const nucleo::Elemento* e = d->buscarElemento(id);
    // One ungrouped, missing or differently grouped element is enough for 0: groups 7, 7 and 9
    // give 0, while 7 and 7 give 7.
    if (!e || e->grupo == 0 || (grupo != 0 && e->grupo != grupo)) return 0;
    grupo = e->grupo;
  }
  return grupo;
}

// --- Geometry queries ---

nucleo::Elemento* Editor::elementoEnPunto(double x, double y) {
  nucleo::Diapositiva* d = diapositiva();
  if (!d) return nullptr;
  const std::vector<const nucleo::Elemento*> orden = d->elementosOrdenados();
  // Walks the ordered list from its end, so where elements overlap the last one in that order
  // wins.
  for (auto it = orden.rbegin(); it != orden.rend(); ++it) {
    const nucleo::Elemento& e = **it;
    double lx, ly;
    aLocal(e, x, y, lx, ly);
    // The point is tested in the element's own unrotated frame, so a rotated box is hit by its
    // real outline. The ordered list holds const pointers, hence the second lookup by id.
    if (lx >= 0 && lx <= e.ancho && ly >= 0 && ly <= e.alto) return d->buscarElemento(e.id);
  }
  return nullptr;
}

Rectangulo Editor::rectSeleccion() const {
  const nucleo::Diapositiva* d = diapositiva();
  if (!d || seleccion.empty()) return {};
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  for (uint64_t id : seleccion) {
    const nucleo::Elemento* e = d->buscarElemento(id);
    if (!e) continue;
    const double hw = e->ancho / 2, hh = e->alto / 2;
    const double cx = e->x + hw, cy = e->y + hh;
    // Turns the four corners about the centre and takes their extremes. A 100 by 50 box at (0, 0)
    // turned 90 degrees has its centre at (50, 25) and yields x 25, y -25, width 50, height 100.
    const double t = M_PI * e->rotacion / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    for (double sx : {-1.0, 1.0})
      for (double sy : {-1.0, 1.0}) {
        const double px = cx + sx * hw * c - sy * hh * s;
        const double py = cy + sx * hw * s + sy * hh * c;
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
      }
  }
  // The starting limits are still crossed when none of the ids was found.
  if (minX > maxX) return {};
  return Rectangulo{minX, minY, maxX - minX, maxY - minY};
}

Manejador Editor::manejadorEnPunto(double x, double y, double tol) const {
  const nucleo::Diapositiva* d = diapositiva();
  if (!d || seleccion.empty()) return Manejador::Ninguno;
  double L, T, W, H;
  // A single element is tested in its rotated frame, a larger selection against its upright
  // bounding box, which has no rotation handle.
  const nucleo::Elemento* unico = seleccion.size() == 1 ? d->buscarElemento(*seleccion.begin()) : nullptr;
  if (unico) {
    aLocal(*unico, x, y, L, T);
    W = unico->ancho;
    H = unico->alto;
    // For a box 100 wide the handle is centred at (50, -28) in local coordinates.
    if (dentro(L, W / 2, tol) && dentro(T, -kDistanciaRotacion, tol)) return Manejador::Rotar;
  } else {
    // Selected ids that all vanished leave no box: no handle at the slide's origin either.
    if (std::none_of(seleccion.begin(), seleccion.end(),
                     [d](uint64_t id) { return d->buscarElemento(id) != nullptr; }))
      return Manejador::Ninguno;
    const Rectangulo r = rectSeleccion();
    L = x - r.x;
    T = y - r.y;
    W = r.ancho;
    H = r.alto;
  }
  struct Punto {
    double fx, fy;
    Manejador m;
  };
  // Fractions of the width and height. Corners come before sides, so they win when a small box
  // makes the zones overlap: with width 10 and tolerance 8, a point at (4, 0) is the top left
  // corner, not the top side.
  static constexpr Punto kPuntos[] = {
      {0, 0, Manejador::SuperiorIzquierdo},   {1, 0, Manejador::SuperiorDerecho},
      {1, 1, Manejador::InferiorDerecho},     {0, 1, Manejador::InferiorIzquierdo},
      {0.5, 0, Manejador::Superior},          {1, 0.5, Manejador::Derecho},
      {0.5, 1, Manejador::Inferior},          {0, 0.5, Manejador::Izquierdo},
  };
  for (const Punto& p : kPuntos)
    if (dentro(L, W * p.fx, tol) && dentro(T, H * p.fy, tol)) return p.m;
  // Tested last, since handle zones reach into the box and would otherwise be hidden by Mover.
  if (L >= 0 && L <= W && T >= 0 && T <= H) return Manejador::Mover;
  return Manejador::Ninguno;
}

std::vector<GeometriaElemento> Editor::geometriaSeleccion() const {
  std::vector<GeometriaElemento> lista;
  const nucleo::Diapositiva* d = diapositiva();
  if (!d) return lista;
  // Follows the set, so the list is in ascending id order, not layer order.
  for (uint64_t id : seleccion)
    if (const nucleo::Elemento* e = d->buscarElemento(id)) lista.push_back(geometriaDe(*e));
  return lista;
}

// Writes straight to the slide; no command is recorded here, so the change cannot be undone by
// itself.
void Editor::aplicarGeometria(const std::vector<GeometriaElemento>& geometria) {
  if (nucleo::Diapositiva* d = diapositiva()) escribirGeometria(*d, geometria);
}

}  // namespace editor
