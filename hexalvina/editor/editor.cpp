/*
 * Holds the editor's selection, undo history and basic cell edits. The selection is an anchor cell
 * and an active cell, both clamped to the grid, and the methods that act on a range read it
 * through its ordered corners. A content change first checks that it would change something, then
 * calls registrarHistorial, then alters the workbook directly or through the engine; that order
 * matters because the snapshot must show the state before the change. Undo and redo trade whole
 * states between two stacks, which are emptied once the workbook's identity differs from the
 * remembered one.
 */
#include "editor/editor.h"

#include <algorithm>
#include <utility>

#include "motor_formulas/motor.h"

namespace editor {
namespace {

// Takes 64 bits so that a caller can pass a sum such as row plus step without overflowing first;
// -1 becomes 0 and a row past the end becomes kMaxFilas - 1.
int32_t acotarFila(int64_t f) { return int32_t(std::clamp<int64_t>(f, 0, nucleo::kMaxFilas - 1)); }
int32_t acotarCol(int64_t c) { return int32_t(std::clamp<int64_t>(c, 0, nucleo::kMaxColumnas - 1)); }

}  // namespace

// The identity is remembered here so that the first vigilarLibro finds the same workbook and keeps
// the history.
Editor::Editor(nucleo::Libro* libro_, motor_formulas::Motor* motor_)
    : libro(libro_), motor(motor_), identidadLibro_(libro_ ? libro_->identidad() : 0) {}

nucleo::Hoja* Editor::hojaActiva() {
  if (!libro || libro->activa < 0 || libro->activa >= libro->numHojas()) return nullptr;
  return &libro->hojaActiva();
}

const nucleo::Hoja* Editor::hojaActiva() const {
  if (!libro || libro->activa < 0 || libro->activa >= libro->numHojas()) return nullptr;
  return &libro->hojaActiva();
}

Rango Editor::seleccion() const {
  return Rango{std::min(filaAncla, filaActiva), std::min(colAncla, colActiva), std::max(filaAncla, filaActiva),
               std::max(colAncla, colActiva)};
}

void Editor::ponerSeleccion(int32_t filaA, int32_t colA, int32_t filaB, int32_t colB) {
  filaAncla = acotarFila(filaA);
  colAncla = acotarCol(colA);
  filaActiva = acotarFila(filaB);
  colActiva = acotarCol(colB);
}

// ---- Selection ----

void Editor::seleccionar(int32_t fila, int32_t col) {
  // The single-cell selection is set first, so the merge lookup below uses the clamped position
  // rather than the raw arguments.
  ponerSeleccion(fila, col, fila, col);
  if (const nucleo::Hoja* h = hojaActiva())
    if (const nucleo::Fusion* f = h->fusionEn(filaActiva, colActiva))
      ponerSeleccion(f->fila1, f->col1, f->fila1, f->col1);
}

void Editor::extender(int32_t fila, int32_t col) {
  // The anchor stays put, so repeated calls grow or shrink the range around it. The corner does
  // not snap to a merge.
  filaActiva = acotarFila(fila);
  colActiva = acotarCol(col);
}

void Editor::seleccionarFila(int32_t fila) {
  const nucleo::Hoja* h = hojaActiva();
  // At least columns 0 to 25 are covered: with a last used column of 10 the row selection still
  // ends at 25, with 40 it ends at 40. The anchor takes the far end so that the active cell is
  // column 0.
  const int32_t ultima = h ? std::max(25, h->ultimaColUsada()) : 25;
  ponerSeleccion(fila, ultima, fila, 0);
}

void Editor::seleccionarColumna(int32_t col) {
  const nucleo::Hoja* h = hojaActiva();
  const int32_t ultima = h ? std::max(99, h->ultimaFilaUsada()) : 99;
  ponerSeleccion(ultima, col, 0, col);
}

void Editor::seleccionarTodo() {
  const nucleo::Hoja* h = hojaActiva();
  if (!h) {
    ponerSeleccion(0, 0, 0, 0);
    return;
  }
  ponerSeleccion(std::max(0, h->ultimaFilaUsada()), std::max(0, h->ultimaColUsada()), 0, 0);
}

void Editor::normalizarActiva() {
  // A real range is left alone; a lone cell inside a merge goes to the merge's top-left, where
  // establecerContenido also puts its text.
  if (filaAncla != filaActiva || colAncla != colActiva) return;
  if (const nucleo::Hoja* h = hojaActiva())
    if (const nucleo::Fusion* f = h->fusionEn(filaActiva, colActiva))
      ponerSeleccion(f->fila1, f->col1, f->fila1, f->col1);
}

void Editor::moverActiva(int32_t dFila, int32_t dCol, bool extenderSel) {
  int64_t fila = int64_t(filaActiva) + dFila;
  int64_t col = int64_t(colActiva) + dCol;
  const nucleo::Hoja* h = hojaActiva();
  if (h && !extenderSel) {
    if (const nucleo::Fusion* r = h->fusionEn(filaActiva, colActiva)) {
      // Steps count from the merge's edge, or the cursor would stay caught inside. In a merge over
      // rows 2 to 4, one step down gives 5 and one step up gives 1; an axis without movement keeps
      // its position.
      fila = dFila > 0 ? int64_t(r->fila2) + dFila : dFila < 0 ? int64_t(r->fila1) + dFila : filaActiva;
      col = dCol > 0 ? int64_t(r->col2) + dCol : dCol < 0 ? int64_t(r->col1) + dCol : colActiva;
    }
  }
  if (extenderSel) {
    filaActiva = acotarFila(fila);
    colActiva = acotarCol(col);
    return;
  }
  ponerSeleccion(acotarFila(fila), acotarCol(col), acotarFila(fila), acotarCol(col));
  normalizarActiva();
}

std::vector<uint64_t> Editor::clavesEnSeleccion() const {
  std::vector<uint64_t> claves;
  const nucleo::Hoja* h = hojaActiva();
  if (!h) return claves;
  const Rango r = seleccion();
  h->recorrerRango(r.fila1, r.col1, r.fila2, r.col2,
                   [&](int32_t f, int32_t c, const nucleo::Celda&) { claves.push_back(nucleo::claveMapaCelda(f, c)); });
  return claves;
}

// ---- History ----

void Editor::vigilarLibro() {
  // Snapshots of one workbook must never come back into another one.
  if (libro && libro->identidad() != identidadLibro_) {
    pilaDeshacer.clear();
    pilaRehacer.clear();
    identidadLibro_ = libro->identidad();
  }
}

void Editor::vaciarHistorial() {
  pilaDeshacer.clear();
  pilaRehacer.clear();
  if (libro) identidadLibro_ = libro->identidad();
}

bool Editor::puedeDeshacer() const {
  // Being const, this cannot empty a stale history as vigilarLibro does, so it compares the
  // identity itself.
  return !pilaDeshacer.empty() && libro && libro->identidad() == identidadLibro_;
}

bool Editor::puedeRehacer() const {
  return !pilaRehacer.empty() && libro && libro->identidad() == identidadLibro_;
}

Editor::Estado Editor::capturar() const {
  Estado e;
  if (libro) {
    e.hojas.reserve(libro->hojas.size());
    // The sheets are copied by value, so later edits of the workbook leave the snapshot as it was.
    for (const auto& h : libro->hojas) e.hojas.push_back(*h);
    e.hojaActiva = libro->activa;
  }
  e.filaAncla = filaAncla;
  e.colAncla = colAncla;
  e.filaActiva = filaActiva;
  e.colActiva = colActiva;
  return e;
}

void Editor::restaurar(const Estado& estado) {
  // The sheets are moved out below, so a copy keeps the caller's state reusable.
  Estado copia = estado;
  if (!libro) return;
  libro->hojas.clear();
  // New Hoja objects replace the old ones: a sheet pointer obtained before this call is no longer
  // valid.
  for (nucleo::Hoja& h : copia.hojas) libro->hojas.push_back(std::make_unique<nucleo::Hoja>(std::move(h)));
  if (libro->hojas.empty()) libro->hojas.push_back(std::make_unique<nucleo::Hoja>());
  // The index is forced into the sheets that exist: 3 with two sheets becomes 1, and a negative
  // one becomes 0.
  libro->activa = estado.hojaActiva < 0 ? 0 : std::min(estado.hojaActiva, libro->numHojas() - 1);
  filaAncla = estado.filaAncla;
  colAncla = estado.colAncla;
  filaActiva = estado.filaActiva;
  colActiva = estado.colActiva;
  libro->modificado = true;
  if (motor) motor->recalcularTodo();
}

void Editor::registrarHistorial() {
  vigilarLibro();
  pilaDeshacer.push_back(capturar());
  while (pilaDeshacer.size() > kMaxHistorial) pilaDeshacer.pop_front();
  // A new change starts another branch, and the undone states no longer follow from it.
  pilaRehacer.clear();
}

namespace {

// capturar + restaurar without copying: the live sheets move into the other list (restaurar
// replaces them all anyway) and the snapshot's sheets move into the workbook.
void intercambiar(nucleo::Libro& libro, Editor& ed, std::deque<Editor::Estado>& desde,
                  std::deque<Editor::Estado>& hacia, motor_formulas::Motor* motor) {
  Editor::Estado actual;
  actual.hojas.reserve(libro.hojas.size());
  // From here until the list is rebuilt the workbook holds moved-from sheets, so nothing may read
  // them in between.
  for (auto& h : libro.hojas) actual.hojas.push_back(std::move(*h));
  actual.hojaActiva = libro.activa;
  actual.filaAncla = ed.filaAncla;
  actual.colAncla = ed.colAncla;
  actual.filaActiva = ed.filaActiva;
  actual.colActiva = ed.colActiva;
  // No trimming is needed: each swap adds one state here and takes one from the other stack.
  // Fifteen undo steps after two undos are thirteen and two.
  hacia.push_back(std::move(actual));

  // The source stack must not be empty; deshacer and rehacer check that before calling.
  Editor::Estado destino = std::move(desde.back());
  desde.pop_back();
  libro.hojas.clear();
  for (nucleo::Hoja& h : destino.hojas) libro.hojas.push_back(std::make_unique<nucleo::Hoja>(std::move(h)));
  if (libro.hojas.empty()) libro.hojas.push_back(std::make_unique<nucleo::Hoja>());
  libro.activa = destino.hojaActiva < 0 ? 0 : std::min(destino.hojaActiva, libro.numHojas() - 1);
  ed.filaAncla = destino.filaAncla;
  ed.colAncla = destino.colAncla;
  ed.filaActiva = destino.filaActiva;
  ed.colActiva = destino.colActiva;
  libro.modificado = true;
  if (motor) motor->recalcularTodo();
}

}  // namespace

void Editor::deshacer() {
  vigilarLibro();
  // Tested after vigilarLibro, which may just have emptied the stack.
  if (pilaDeshacer.empty() || !libro) return;
  intercambiar(*libro, *this, pilaDeshacer, pilaRehacer, motor);
}

void Editor::rehacer() {
  vigilarLibro();
  if (pilaRehacer.empty() || !libro) return;
  intercambiar(*libro, *this, pilaRehacer, pilaDeshacer, motor);
}

// ---- Cells ----

void Editor::establecerContenido(int32_t fila, int32_t col, const std::string& texto) {
  nucleo::Hoja* h = hojaActiva();
  if (!h) return;
  // What the file could not hold, the editor does not store.
  if (texto.size() > nucleo::kMaxLongitudTexto) return;
  fila = acotarFila(fila);
  col = acotarCol(col);
  // Text aimed at any cell of a merge is stored in its top-left cell.
  if (const nucleo::Fusion* f = h->fusionEn(fila, col)) {
    fila = f->fila1;
    col = f->col1;
  }
  const nucleo::Celda* c = h->celda(fila, col);
  // Entering the same text again adds no undo step; a missing cell counts as empty text.
  if (c ? c->entrada == texto : texto.empty()) return;
  registrarHistorial();
  motor->establecerCelda(libro->activa, fila, col, texto);
}

void Editor::borrarSeleccion() {
  nucleo::Hoja* h = hojaActiva();
  if (!h) return;
  const std::vector<uint64_t> claves = clavesEnSeleccion();
  // Stored cells can be empty and carry only a format. If the selection has no others, nothing is
  // cleared and no undo step is added.
  const bool hayContenido = std::any_of(claves.begin(), claves.end(), [&](uint64_t k) {
    return h->celdas.at(k).tipo != nucleo::TipoCelda::Vacia;
  });
  if (!hayContenido) return;
  registrarHistorial();
  const int32_t activa = libro->activa;
  // The keys were gathered beforehand, so the loop does not walk the cell map while the engine
  // changes it.
  for (uint64_t k : claves) motor->limpiarCelda(activa, nucleo::filaDeClaveMapa(k), nucleo::columnaDeClaveMapa(k));
}

bool Editor::separarFusion() {
  nucleo::Hoja* h = hojaActiva();
  // Only the active cell is looked up, and a refusal comes before the snapshot so that it leaves
  // no empty undo step.
  if (!h || !h->fusionEn(filaActiva, colActiva)) return false;
  registrarHistorial();
  hojaActiva()->separar(filaActiva, colActiva);
  libro->modificado = true;
  return true;
}

void Editor::redimensionarColumna(int32_t col, int32_t ancho) {
  nucleo::Hoja* h = hojaActiva();
  if (!h) return;
  // No snapshot is taken, so a width has no undo step of its own. Requests of 5 and 900 are stored
  // as 20 and 600.
  h->anchosColumna[acotarCol(col)] = std::clamp(ancho, kAnchoMinimo, kAnchoMaximo);
  libro->modificado = true;
}

void Editor::redimensionarFila(int32_t fila, int32_t alto) {
  nucleo::Hoja* h = hojaActiva();
  if (!h) return;
  h->altosFila[acotarFila(fila)] = std::clamp(alto, kAltoMinimo, kAltoMaximo);
  libro->modificado = true;
}

}  // namespace editor
