// The session's drags and edits: live geometry while the mouse moves, one command when it ends.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "editor/comandos.h"
#include "editor/editor.h"
#include "editor/limites.h"
#include "nucleo/presentacion.h"

namespace editor {

namespace {

constexpr double kLadoMinimo = 8;        // smallest side a resize leaves
constexpr double kLadoMinimoVarios = 1;  // smallest side of each element in a group resize
constexpr double kPasoAjuste = 45;       // rotations snap to multiples of this...
constexpr double kMargenAjuste = 3;      // ...when closer than this

bool finita(const GeometriaElemento& g) {
  return std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.ancho) &&
         std::isfinite(g.alto) && std::isfinite(g.rotacion);
}

bool esRedimension(Manejador h) {
  return h >= Manejador::SuperiorIzquierdo && h <= Manejador::Izquierdo;
}

const char* nombreArrastre(Manejador h) {
  switch (h) {
    case Manejador::Rotar: return "Rotar";
    case Manejador::Mover: return "Mover";
    default: return "Redimensionar";
  }
}

// Writes one element's live geometry, but never a non-finite value or a non-positive new size.
void escribirSiValida(nucleo::Diapositiva& d, const GeometriaElemento& g, bool tamanoNuevo) {
  if (!finita(g)) return;
  if (tamanoNuevo && (g.ancho <= 0 || g.alto <= 0)) return;
  escribirGeometria(d, {g});
}

}  // namespace

// --- Drags ---

void Editor::iniciarArrastre(Manejador h, double x, double y) {
  h = manejadorDesdeEntero(static_cast<int32_t>(h));
  if (h == Manejador::Ninguno || seleccion.empty() || !std::isfinite(x) || !std::isfinite(y)) return;
  // A press without the release of the previous drag (a lost event) keeps what the user sees
  // and records it, so that the new drag starts from it and nothing live goes unrecorded.
  confirmarArrastre();
  arrastrando = true;
  manejadorArrastre = h;
  inicioX = x;
  inicioY = y;
  geometriaInicial = geometriaSeleccion();
  rectInicial = rectSeleccion();
  anguloInicial = std::atan2(y - (rectInicial.y + rectInicial.alto / 2),
                             x - (rectInicial.x + rectInicial.ancho / 2));
}

void Editor::actualizarArrastre(double x, double y) {
  nucleo::Diapositiva* d = diapositiva();
  if (!arrastrando || !d || !std::isfinite(x) || !std::isfinite(y)) return;
  const double dx = x - inicioX, dy = y - inicioY;

  if (manejadorArrastre == Manejador::Mover) {
    for (GeometriaElemento g : geometriaInicial) {
      g.x += dx;
      g.y += dy;
      escribirSiValida(*d, g, false);
    }
    return;
  }

  if (manejadorArrastre == Manejador::Rotar) {
    if (geometriaInicial.size() != 1 || !d->buscarElemento(geometriaInicial[0].id)) return;
    GeometriaElemento g = geometriaInicial[0];
    const double a = std::atan2(y - (g.y + g.alto / 2), x - (g.x + g.ancho / 2));
    double r = (a - anguloInicial) * 180.0 / M_PI + g.rotacion;
    // The nearest multiple itself, not r minus its remainder: that would leave rounding dust.
    const double multiplo = std::round(r / kPasoAjuste) * kPasoAjuste;
    if (std::fabs(r - multiplo) < kMargenAjuste) r = multiplo;
    g.rotacion = std::fmod(r, 360.0);
    // A small turn the other way snaps to -0: the angle the element had, but not its bytes, and
    // the release records no step for it.
    if (g.rotacion == 0) g.rotacion = 0;
    escribirSiValida(*d, g, false);
    return;
  }

  if (!esRedimension(manejadorArrastre)) return;
  if (geometriaInicial.size() == 1) {
    if (d->buscarElemento(geometriaInicial[0].id)) redimensionarUno(geometriaInicial[0], x, y);
  } else if (geometriaInicial.size() > 1) {
    redimensionarVarios(dx, dy);
  }
}

// One element, in its own rotated frame, so that the opposite side or corner stays put on screen.
void Editor::redimensionarUno(const GeometriaElemento& g, double x, double y) {
  const double W = g.ancho, H = g.alto, hw = W / 2, hh = H / 2;
  double lx, ly;
  aLocal(g.x, g.y, g.ancho, g.alto, g.rotacion, x, y, lx, ly);

  // Which sides follow the pointer: -1 the left/top one, +1 the right/bottom one, 0 neither.
  int lado_x = 0, lado_y = 0;
  switch (manejadorArrastre) {
    case Manejador::SuperiorIzquierdo: lado_x = -1; lado_y = -1; break;
    case Manejador::SuperiorDerecho: lado_x = 1; lado_y = -1; break;
    case Manejador::InferiorDerecho: lado_x = 1; lado_y = 1; break;
    case Manejador::InferiorIzquierdo: lado_x = -1; lado_y = 1; break;
    case Manejador::Superior: lado_y = -1; break;
    case Manejador::Derecho: lado_x = 1; break;
    case Manejador::Inferior: lado_y = 1; break;
    case Manejador::Izquierdo: lado_x = -1; break;
    default: return;
  }
  double nw = lado_x < 0 ? W - lx : lado_x > 0 ? lx : W;
  double nh = lado_y < 0 ? H - ly : lado_y > 0 ? ly : H;
  nw = std::max(kLadoMinimo, nw);
  nh = std::max(kLadoMinimo, nh);
  const bool esquina = lado_x != 0 && lado_y != 0;
  if (esquina && W > 0 && H > 0) {
    const double k = std::max(nw / W, nh / H);
    nw = W * k;
    nh = H * k;
  }
  const double nx = lado_x < 0 ? W - nw : 0;
  const double ny = lado_y < 0 ? H - nh : 0;

  // Shift of the centre in the frame, rotated back onto the slide.
  const double sx = nx + nw / 2 - hw, sy = ny + nh / 2 - hh;
  const double t = M_PI * g.rotacion / 180.0;
  const double c = std::cos(t), s = std::sin(t);
  const double cx = g.x + hw + (c * sx - s * sy);
  const double cy = g.y + hh + (s * sx + c * sy);
  escribirSiValida(*diapositiva(), GeometriaElemento{g.id, cx - nw / 2, cy - nh / 2, nw, nh, g.rotacion},
                   true);
}

// Several elements scale about the opposite side of their starting bounding box.
void Editor::redimensionarVarios(double dx, double dy) {
  const double rx = rectInicial.x, ry = rectInicial.y, rw = rectInicial.ancho, rh = rectInicial.alto;
  if (!(rw > 0) || !(rh > 0)) return;
  double ax = rx, ay = ry, sx = 1, sy = 1;
  switch (manejadorArrastre) {
    case Manejador::SuperiorIzquierdo: ax = rx + rw; ay = ry + rh; sx = (rw - dx) / rw; sy = (rh - dy) / rh; break;
    case Manejador::SuperiorDerecho: ay = ry + rh; sx = (rw + dx) / rw; sy = (rh - dy) / rh; break;
    case Manejador::InferiorDerecho: sx = (rw + dx) / rw; sy = (rh + dy) / rh; break;
    case Manejador::InferiorIzquierdo: ax = rx + rw; sx = (rw - dx) / rw; sy = (rh + dy) / rh; break;
    case Manejador::Superior: ay = ry + rh; sy = (rh - dy) / rh; break;
    case Manejador::Derecho: sx = (rw + dx) / rw; break;
    case Manejador::Inferior: sy = (rh + dy) / rh; break;
    case Manejador::Izquierdo: ax = rx + rw; sx = (rw - dx) / rw; break;
    default: return;
  }
  if (manejadorArrastre <= Manejador::InferiorIzquierdo) sx = sy = std::max(sx, sy);
  const double fx = std::max(kLadoMinimo / rw, sx), fy = std::max(kLadoMinimo / rh, sy);
  nucleo::Diapositiva& d = *diapositiva();
  for (const GeometriaElemento& g : geometriaInicial) {
    if (!d.buscarElemento(g.id)) continue;
    const GeometriaElemento n{g.id, (g.x - ax) * fx + ax, (g.y - ay) * fy + ay,
                              std::max(kLadoMinimoVarios, fx * g.ancho),
                              std::max(kLadoMinimoVarios, fy * g.alto), g.rotacion};
    escribirSiValida(d, n, true);
  }
}

void Editor::confirmarArrastre() {
  if (!arrastrando) return;
  arrastrando = false;
  // The elements the drag started with, even if the selection changed meanwhile: their live
  // geometry must end up in a step or not at all.
  std::vector<GeometriaElemento> actual;
  bool cambio = false;
  if (const nucleo::Diapositiva* d = diapositiva())
    for (const GeometriaElemento& g : geometriaInicial)
      if (const nucleo::Elemento* e = d->buscarElemento(g.id)) {
        actual.push_back(geometriaDe(*e));
        cambio = cambio || !mismaGeometria(actual.back(), g);
      }
  if (!cambio) return;
  const bool hecho = ejecutar(std::make_unique<CmdTransformar>(
      diapositivaActual, geometriaInicial, actual, nombreArrastre(manejadorArrastre)));
  // A refused step must not leave unrecorded live geometry behind.
  if (!hecho) aplicarGeometria(geometriaInicial);
}

void Editor::cancelarArrastre() {
  if (!arrastrando) return;
  aplicarGeometria(geometriaInicial);
  arrastrando = false;
}

// --- Commands ---

bool Editor::ejecutar(std::unique_ptr<Comando> comando) {
  // An edit in mid-drag first puts the drag's live geometry back, so that no step records it.
  cancelarArrastre();
  if (!presentacion) return false;
  return historial.ejecutar(std::move(comando), *presentacion);
}

bool Editor::deshacer() {
  cancelarArrastre();  // an undo in mid-drag must not leave unrecorded live geometry behind
  seleccion.clear();
  return presentacion && historial.deshacer(*presentacion);
}

bool Editor::rehacer() {
  cancelarArrastre();
  seleccion.clear();
  return presentacion && historial.rehacer(*presentacion);
}

// --- Edits ---

uint64_t Editor::insertarElemento(nucleo::Elemento e) {
  if (!presentacion || !elementoAdmisible(e)) return 0;
  if (e.id == 0 || presentacion->existeId(e.id)) {
    e.id = presentacion->tomarId();
  } else if (e.id >= presentacion->siguienteId && e.id != UINT64_MAX) {
    // A kept id moves the counter past it, so that it is never handed out again.
    presentacion->siguienteId = e.id + 1;
  }
  int64_t capa = -1;
  if (const nucleo::Diapositiva* d = diapositiva())
    for (const nucleo::Elemento& otro : d->elementos) capa = std::max<int64_t>(capa, otro.capa);
  e.capa = static_cast<int32_t>(std::min<int64_t>(capa + 1, INT32_MAX));
  const uint64_t id = e.id;
  if (!ejecutar(std::make_unique<CmdAgregarElemento>(diapositivaActual, std::move(e)))) return 0;
  seleccion = {id};
  return id;
}

void Editor::eliminarSeleccion() {
  if (seleccion.empty()) return;
  ejecutar(std::make_unique<CmdEliminarElementos>(
      diapositivaActual, std::vector<uint64_t>(seleccion.begin(), seleccion.end())));
  seleccion.clear();
}

void Editor::moverSeleccion(double dx, double dy) {
  cancelarArrastre();  // the step starts from the geometry before any live drag
  if (seleccion.empty() || !std::isfinite(dx) || !std::isfinite(dy)) return;
  std::vector<GeometriaElemento> antes = geometriaSeleccion();
  std::vector<GeometriaElemento> despues = antes;
  for (GeometriaElemento& g : despues) {
    g.x += dx;
    g.y += dy;
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) return;
  }
  ejecutar(std::make_unique<CmdTransformar>(diapositivaActual, std::move(antes), std::move(despues),
                                            "Mover"));
}

namespace {
enum ModoCapas { kAlFrente, kAlFondo, kSubir, kBajar };
}

void Editor::reordenarCapas(int modo, const char* nombre) {
  const nucleo::Diapositiva* d = diapositiva();
  if (!d || seleccion.empty()) return;
  std::vector<uint64_t> orden;
  for (const nucleo::Elemento* e : d->elementosOrdenados()) orden.push_back(e->id);
  auto elegido = [this](uint64_t id) { return seleccion.count(id) != 0; };
  const size_t n = orden.size();
  switch (modo) {
    case kAlFrente:
      std::stable_partition(orden.begin(), orden.end(), [&](uint64_t id) { return !elegido(id); });
      break;
    case kAlFondo:
      std::stable_partition(orden.begin(), orden.end(), elegido);
      break;
    case kSubir:
      for (size_t j = n >= 2 ? n - 1 : 0; j-- > 0;)
        if (elegido(orden[j]) && !elegido(orden[j + 1])) std::swap(orden[j], orden[j + 1]);
      break;
    case kBajar:
      for (size_t j = 1; j < n; ++j)
        if (elegido(orden[j]) && !elegido(orden[j - 1])) std::swap(orden[j], orden[j - 1]);
      break;
    default: return;
  }
  std::vector<std::pair<uint64_t, int32_t>> capas;
  capas.reserve(n);
  for (size_t i = 0; i < n; ++i) capas.emplace_back(orden[i], static_cast<int32_t>(std::min<size_t>(i, INT32_MAX)));
  ejecutar(std::make_unique<CmdCambiarCapas>(diapositivaActual, std::move(capas), nombre));
}

void Editor::traerAlFrente() { reordenarCapas(kAlFrente, "Traer al frente"); }
void Editor::enviarAlFondo() { reordenarCapas(kAlFondo, "Enviar al fondo"); }
void Editor::adelanteUnNivel() { reordenarCapas(kSubir, "Adelante un nivel"); }
void Editor::atrasUnNivel() { reordenarCapas(kBajar, "Atrás un nivel"); }

void Editor::agruparSeleccion() {
  const nucleo::Diapositiva* d = diapositiva();
  if (!presentacion || !d || seleccion.size() < 2) return;
  const uint64_t idGrupo = presentacion->tomarId();
  std::string nombre = "Grupo " + std::to_string(d->grupos.size() + 1);
  ejecutar(std::make_unique<CmdAgrupar>(diapositivaActual,
                                        std::vector<uint64_t>(seleccion.begin(), seleccion.end()),
                                        idGrupo, std::move(nombre)));
}

void Editor::desagruparSeleccion() {
  const uint64_t g = grupoSeleccionado();
  if (g == 0) return;
  ejecutar(std::make_unique<CmdDesagrupar>(diapositivaActual, g));
}

}  // namespace editor
