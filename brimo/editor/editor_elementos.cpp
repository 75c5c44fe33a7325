// Images, shapes, text boxes, header, footer and page margins.
#include <algorithm>
#include <cmath>

#include "editor/comandos.h"
#include "editor/editor.h"
#include "nucleo/documento.h"

namespace editor {

using nucleo::NodoForma;
using nucleo::NodoImagen;

namespace {

// Lengths the file reader keeps unchanged; drags may push a handle past the page.
constexpr float kLongitudMaxima = 14400.0f;

// Refuses NaN and infinities before tamano runs, since std::clamp hands a NaN back unchanged.
// Negative sizes pass here and are clamped to 0 later.
bool tamanoValido(float ancho, float alto) { return std::isfinite(ancho) && std::isfinite(alto); }
float tamano(float v) { return std::clamp(v, 0.0f, kLongitudMaxima); }
// Unlike a size, an offset may be negative, so a box can be moved left of or above its origin.
float desplazamiento(float v) { return std::clamp(v, -kLongitudMaxima, kLongitudMaxima); }

// Angles are kept in 0 .. 360, as a stored shape is read back.
float angulo(float grados) {
  // fmod keeps the sign of its argument: -90 stays -90 and the next line turns it into 270, while
  // 450 gives 90. A tiny negative angle can round up to exactly 360.
  float r = std::fmod(grados, 360.0f);
  if (r < 0.0f) r += 360.0f;
  return r;
}

// Returns the box even when it is not active; cuadroDe adds that test. The pointer leads into the
// node itself, so it must not be kept once the node may be removed or replaced.
nucleo::CuadroTexto* cuadroDeNodo(nucleo::Nodo& n) {
  if (auto* i = std::get_if<NodoImagen>(&n)) return &i->cuadro;
  if (auto* f = std::get_if<NodoForma>(&n)) return &f->cuadro;
  return nullptr;
}

// Accepts null, so the result of nodoEn can be passed straight in.
bool esElemento(const nucleo::Nodo* n) {
  return n && (std::holds_alternative<NodoImagen>(*n) || std::holds_alternative<NodoForma>(*n));
}

}  // namespace

// Needs four bytes per pixel: a 10 by 10 image must bring exactly 400. The negative tests come
// before the casts, which would turn -1 into a huge count, and the product is taken in 64 bits so
// that it does not overflow an int.
void Editor::insertarImagen(std::vector<uint8_t> pixeles, int anchoPx, int altoPx, float ancho, float alto) {
  if (cursor.fila >= 0) return;
  // Pixels that do not match their size would be dropped by the reader: never stored.
  if (anchoPx < 0 || altoPx < 0 || uint64_t(anchoPx) * uint64_t(altoPx) * 4u != pixeles.size()) return;
  if (!tamanoValido(ancho, alto)) return;
  // This local hides the member of the same name. A selected element is the anchor if there is
  // one, otherwise the caret's node; the selection then moves to the index just after it.
  const PosicionElemento ancla = contexto == 2 ? elemento : PosicionElemento{cursor.seccion, cursor.nodo};
  if (!nodoEn(ancla.seccion, ancla.nodo)) return;
  NodoImagen img;
  img.pixeles = std::move(pixeles);
  img.anchoPx = anchoPx;
  img.altoPx = altoPx;
  img.ancho = tamano(ancho);
  img.alto = tamano(alto);
  registrar(std::make_unique<InsertarNodo>(ancla.seccion, ancla.nodo, nucleo::Nodo(std::move(img))));
  seleccionarElemento(ancla.seccion, ancla.nodo + 1);
}

void Editor::insertarForma(nucleo::TipoForma tipo, float ancho, float alto) {
  // An enum can hold a number outside its list, so the kind is checked as an integer: 0 to 6 pass.
  if (cursor.fila >= 0 || int32_t(tipo) < 0 || int32_t(tipo) > 6 || !tamanoValido(ancho, alto)) return;
  const PosicionElemento ancla = contexto == 2 ? elemento : PosicionElemento{cursor.seccion, cursor.nodo};
  if (!nodoEn(ancla.seccion, ancla.nodo)) return;
  NodoForma f;
  f.tipo = tipo;
  f.ancho = tamano(ancho);
  f.alto = tamano(alto);
  registrar(std::make_unique<InsertarNodo>(ancla.seccion, ancla.nodo, nucleo::Nodo(std::move(f))));
  seleccionarElemento(ancla.seccion, ancla.nodo + 1);
}

// Stores the position unchecked; reSeleccionarElemento is the variant that tests the node first.
// The caret goes to offset 0 of the same node, outside any cell, and context 2 makes typing and
// deleting return at once.
void Editor::seleccionarElemento(int seccion, int nodo) {
  elemento = PosicionElemento{seccion, nodo};
  contexto = 2;
  cursor = PosicionTexto{seccion, nodo, 0, -1, -1, cursor.zona};
  haySeleccion = false;
  formatoPendiente.reset();
}

void Editor::deseleccionarElemento() {
  if (contexto != 2) return;
  contexto = 0;
  clampearCursor();
}

// Leaves the current selection untouched and returns false when the position does not hold an
// image or shape, as can happen once nodes have moved or gone.
bool Editor::reSeleccionarElemento(bool seleccionar, PosicionElemento pos) {
  if (!seleccionar || !esElemento(nodoEn(pos.seccion, pos.nodo))) return false;
  seleccionarElemento(pos.seccion, pos.nodo);
  return true;
}

// Looks the node up on every call, so a stale position or a selected shape gives null instead of
// an old pointer.
NodoImagen* Editor::imagenSeleccionada() const {
  if (contexto != 2) return nullptr;
  nucleo::Nodo* n = nodoEn(elemento.seccion, elemento.nodo);
  return n ? std::get_if<NodoImagen>(n) : nullptr;
}

NodoForma* Editor::formaSeleccionada() const {
  if (contexto != 2) return nullptr;
  nucleo::Nodo* n = nodoEn(elemento.seccion, elemento.nodo);
  return n ? std::get_if<NodoForma>(n) : nullptr;
}

void Editor::eliminarElemento() {
  if (contexto != 2) return;
  // A stale element names no node: deleting by its index would take another block.
  if (esElemento(nodoEn(elemento.seccion, elemento.nodo)))
    registrar(std::make_unique<EliminarNodo>(elemento.seccion, elemento.nodo));
  // The caret takes the element's old index, in zone 0, even when nothing was deleted.
  // clampearCursor must follow, because that index may no longer suit a text caret.
  cursor = PosicionTexto{elemento.seccion, elemento.nodo, 0, -1, -1, 0};
  contexto = 0;
  clampearCursor();
  haySeleccion = false;
}

// Writes the size straight into the node and registers no command, so this change adds no undo
// step. redimensionarElemento is the counterpart that goes through the history.
void Editor::redimensionarElementoDirecto(int seccion, int nodo, float ancho, float alto) {
  nucleo::Nodo* n = nodoEn(seccion, nodo);
  if (!esElemento(n) || !tamanoValido(ancho, alto)) return;
  if (auto* i = std::get_if<NodoImagen>(n)) {
    i->ancho = tamano(ancho);
    i->alto = tamano(alto);
  } else {
    // std::get cannot throw here: esElemento admits two types and the image was ruled out above.
    auto& f = std::get<NodoForma>(*n);
    f.ancho = tamano(ancho);
    f.alto = tamano(alto);
  }
  documento.marcarModificado();
}

void Editor::redimensionarElemento(int seccion, int nodo, float ancho, float alto) {
  nucleo::Nodo* n = nodoEn(seccion, nodo);
  if (!esElemento(n) || !tamanoValido(ancho, alto)) return;
  // Clamped before the command is built and captured by value, since the command outlives this
  // call and its parameters.
  const float w = tamano(ancho), h = tamano(alto);
  if (std::holds_alternative<NodoImagen>(*n)) {
    registrar(std::make_unique<ModificarImagen>(seccion, nodo, [w, h](NodoImagen& i) {
      i.ancho = w;
      i.alto = h;
    }));
  } else {
    registrar(std::make_unique<ModificarForma>(seccion, nodo, [w, h](NodoForma& f) {
      f.ancho = w;
      f.alto = h;
    }));
  }
}

void Editor::aplicarRotacionFormaDirecto(int seccion, int nodo, float grados) {
  nucleo::Nodo* n = nodoEn(seccion, nodo);
  auto* f = n ? std::get_if<NodoForma>(n) : nullptr;
  if (!f || !std::isfinite(grados)) return;
  f->rotacion = angulo(grados);
  documento.marcarModificado();
}

// Registers the turn as a command, whereas aplicarRotacionFormaDirecto sets it in place. Both
// normalise with angulo, so 450 is stored as 90 either way.
void Editor::aplicarRotacionForma(int seccion, int nodo, float grados) {
  nucleo::Nodo* n = nodoEn(seccion, nodo);
  if (!n || !std::holds_alternative<NodoForma>(*n) || !std::isfinite(grados)) return;
  const float g = angulo(grados);
  registrar(std::make_unique<ModificarForma>(seccion, nodo, [g](NodoForma& f) { f.rotacion = g; }));
}

void Editor::moverCuadroDirecto(int seccion, int nodo, float x, float y) {
  nucleo::Nodo* n = nodoEn(seccion, nodo);
  if (!esElemento(n) || !std::isfinite(x) || !std::isfinite(y)) return;
  // Never null at this point, because esElemento accepts the same two node types that cuadroDeNodo
  // handles. The box moves whether or not it is active.
  nucleo::CuadroTexto* c = cuadroDeNodo(*n);
  c->x = desplazamiento(x);
  c->y = desplazamiento(y);
  documento.marcarModificado();
}

void Editor::moverCuadro(int seccion, int nodo, float x, float y) {
  nucleo::Nodo* n = nodoEn(seccion, nodo);
  if (!esElemento(n) || !std::isfinite(x) || !std::isfinite(y)) return;
  const float px = desplazamiento(x), py = desplazamiento(y);
  if (std::holds_alternative<NodoImagen>(*n)) {
    registrar(std::make_unique<ModificarImagen>(seccion, nodo, [px, py](NodoImagen& i) {
      i.cuadro.x = px;
      i.cuadro.y = py;
    }));
  } else {
    registrar(std::make_unique<ModificarForma>(seccion, nodo, [px, py](NodoForma& f) {
      f.cuadro.x = px;
      f.cuadro.y = py;
    }));
  }
}

void Editor::aplicarModoAjusteElemento(nucleo::ModoAjuste modo) {
  // Values 0 to 3 pass; the unsigned cast makes a small negative value large, so one comparison
  // covers both ends.
  if (uint8_t(modo) > 3) return;
  if (imagenSeleccionada()) {
    registrar(std::make_unique<ModificarImagen>(elemento.seccion, elemento.nodo,
                                                [modo](NodoImagen& i) { i.modoAjuste = modo; }));
  } else if (formaSeleccionada()) {
    registrar(std::make_unique<ModificarForma>(elemento.seccion, elemento.nodo,
                                               [modo](NodoForma& f) { f.modoAjuste = modo; }));
  }
}

void Editor::aplicarRellenoForma(uint32_t argb) {
  if (!formaSeleccionada()) return;
  registrar(std::make_unique<ModificarForma>(elemento.seccion, elemento.nodo, [argb](NodoForma& f) { f.relleno = argb; }));
}

void Editor::aplicarBordeForma(uint32_t argb) {
  if (!formaSeleccionada()) return;
  // Choosing a colour also clears sinBorde, so a shape that had its border switched off gets one
  // again.
  registrar(std::make_unique<ModificarForma>(elemento.seccion, elemento.nodo, [argb](NodoForma& f) {
    f.borde = argb;
    f.sinBorde = false;
  }));
}

nucleo::CuadroTexto* Editor::cuadroDe(int seccion, int nodo) const {
  nucleo::Nodo* n = nodoEn(seccion, nodo);
  nucleo::CuadroTexto* c = n ? cuadroDeNodo(*n) : nullptr;
  return c && c->activo ? c : nullptr;
}

// Activates the box of the selected element if needed, then puts the caret in it. A box that is
// already active keeps its text and place, and only the caret moves.
void Editor::insertarCuadroTexto() {
  if (contexto != 2) return;
  nucleo::Nodo* n = nodoEn(elemento.seccion, elemento.nodo);
  if (!esElemento(n)) return;
  float w = 0.0f, h = 0.0f;
  if (auto* i = std::get_if<NodoImagen>(n)) {
    w = i->ancho;
    h = i->alto;
  } else {
    w = std::get<NodoForma>(*n).ancho;
    h = std::get<NodoForma>(*n).alto;
  }
  nucleo::CuadroTexto& c = *cuadroDeNodo(*n);
  if (!c.activo) {
    c.activo = true;
    // On a 200 by 100 element the box gets x 20, width 160, height 40 and y 30. At height 10 the
    // minimum of 20 applies and y would be -5, so it is held at 0 and the box reaches below the
    // element.
    c.x = 0.1f * w;
    c.ancho = 0.8f * w;
    c.alto = std::max(20.0f, 0.4f * h);
    c.y = std::max(0.0f, (h - c.alto) / 2.0f);
    c.parrafo = nucleo::parrafoConFragmento();
    c.parrafo.alineacion = nucleo::AlineacionParrafo::Centro;
  }
  documento.marcarModificado();
  // Context 2 would make insertarTexto refuse typing, so it has to end before the box can be
  // written in. Zone 3 with the element's node index names the box.
  contexto = 0;
  cursor = PosicionTexto{elemento.seccion, elemento.nodo, 0, -1, -1, 3};
  haySeleccion = false;
  formatoPendiente.reset();
}

// The old offset counted bytes of the box's text and means nothing in zone 0, so it is reset
// before the caret is clamped on the element's node.
void Editor::salirCuadro() {
  if (cursor.zona != 3) return;
  cursor.offset = 0;
  cursor.fila = cursor.columna = -1;
  cursor.zona = 0;
  clampearCursor();
  haySeleccion = false;
}

void Editor::activarEncabezadoPie() {
  if (cursor.seccion < 0 || size_t(cursor.seccion) >= documento.secciones.size()) return;
  nucleo::Seccion& s = documento.secciones[size_t(cursor.seccion)];
  s.conEncabezadoPie = true;
  // A paragraph without fragments gets one empty fragment; existing text is kept, so calling this
  // again loses nothing.
  if (s.encabezado.fragmentos.empty()) s.encabezado.fragmentos.emplace_back();
  if (s.pie.fragmentos.empty()) s.pie.fragmentos.emplace_back();
  documento.marcarModificado();
  haySeleccion = false;
  cursor = PosicionTexto{cursor.seccion, 0, 0, -1, -1, 1};
  formatoPendiente.reset();
  clampearCursor();
}

// Moves the caret to the first node of the section from any zone other than 0. conEncabezadoPie
// stays set, so leaving does not switch the header and footer off.
void Editor::salirEncabezadoPie() {
  if (cursor.zona == 0) return;
  cursor = PosicionTexto{cursor.seccion, 0, 0, -1, -1, 0};
  haySeleccion = false;
  clampearCursor();
}

// The negative test must come first, as the cast to size_t would turn -1 into a huge index.
bool Editor::encabezadoPieActivo() const {
  if (cursor.seccion < 0 || size_t(cursor.seccion) >= documento.secciones.size()) return false;
  return documento.secciones[size_t(cursor.seccion)].conEncabezadoPie;
}

bool Editor::numeroPaginaActivo() const {
  if (cursor.seccion < 0 || size_t(cursor.seccion) >= documento.secciones.size()) return false;
  return documento.secciones[size_t(cursor.seccion)].numeroPagina;
}

void Editor::setNumeroPagina(bool activo) {
  if (cursor.seccion < 0 || size_t(cursor.seccion) >= documento.secciones.size()) return;
  nucleo::Seccion& s = documento.secciones[size_t(cursor.seccion)];
  s.numeroPagina = activo;
  // Page numbers need the footer, so switching them on activates it. Switching them off leaves
  // conEncabezadoPie and the footer's text as they are.
  if (activo) {
    s.conEncabezadoPie = true;
    if (s.pie.fragmentos.empty()) s.pie.fragmentos.emplace_back();
  }
  documento.marcarModificado();
}

void Editor::aplicarMargenesHoja(float izquierdo, float derecho) {
  if (cursor.seccion < 0 || size_t(cursor.seccion) >= documento.secciones.size()) return;
  if (!std::isfinite(izquierdo) || !std::isfinite(derecho)) return;
  nucleo::Seccion& s = documento.secciones[size_t(cursor.seccion)];
  // The margins keep a text column of at least one centimetre (half the page on a tiny page).
  const float libre = std::max(0.0f, s.ancho - std::min(kAnchoTextoMinimo, s.ancho * 0.5f));
  // The left margin is settled first and the right one gets what remains. On a page 595 points
  // wide about 566.65 are free, so a left margin of 500 limits the right one to about 66.65. On a
  // page 40 wide, 20 are free.
  s.margenIzquierdo = std::clamp(izquierdo, 0.0f, libre);
  s.margenDerecho = std::clamp(derecho, 0.0f, libre - s.margenIzquierdo);
  documento.marcarModificado();
}

}  // namespace editor
