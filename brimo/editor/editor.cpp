/*
 * Keeps caret, selection and undo history in step with the document. Placing the caret sets
 * cursor, lets clampearCursor bring it to an existing paragraph or cell where there is one, and
 * derives ancla and extremo around that; rangoOrdenado sorts the two for reading. Offsets are
 * UTF-8 bytes. Undo and redo share recorrerHistorial, which afterwards reselects an element or
 * clamps the caret. The functions in interno look up bytes and table cells without changing the
 * document.
 */
#include "editor/editor.h"

#include <algorithm>

#include "editor/comandos.h"
#include "editor/comandos_util.h"
#include "editor/editor_interno.h"
#include "nucleo/documento.h"

namespace editor {

using nucleo::NodoTabla;
using nucleo::Parrafo;

namespace interno {

// Walks the runs to find the byte. Outside the text it returns 0, which is not a UTF-8
// continuation byte, so the character scans stop there.
char byteEn(const Parrafo& p, int32_t offset) {
  if (offset < 0) return 0;
  size_t resto = size_t(offset);
  for (const auto& f : p.fragmentos) {
    if (resto < f.texto.size()) return f.texto[resto];
    resto -= f.texto.size();
  }
  return 0;
}

const nucleo::CeldaTabla* celdaEn(const NodoTabla& t, int fila, int columna) {
  if (fila < 0 || columna < 0 || size_t(fila) >= t.celdas.size() || size_t(columna) >= t.celdas[size_t(fila)].size())
    return nullptr;
  return &t.celdas[size_t(fila)][size_t(columna)];
}

// Finds the uncovered cell whose span reaches (fila, columna), searching left and upwards. An
// anchor at (1, 1) spanning 2 by 2 reaches (2, 2), as 2 < 1 + 2 both ways. On failure the outputs
// stay untouched, which irACelda relies on.
bool celdaQueCubre(const NodoTabla& t, int fila, int columna, int& filaAncla, int& columnaAncla) {
  for (int r = std::min(fila, int(t.celdas.size()) - 1); r >= 0; --r) {
    for (int c = columna; c >= 0; --c) {
      const nucleo::CeldaTabla* a = celdaEn(t, r, c);
      if (!a || a->cubierta) continue;
      if (fila < r + a->filasAbarcadas && columna < c + a->columnasAbarcadas) {
        filaAncla = r;
        columnaAncla = c;
        return true;
      }
    }
  }
  return false;
}

// Finds the first uncovered cell in reading order, the given one included. A column past the end
// moves to the next row: with 3 columns, (0, 3) starts the search at (1, 0). The arguments change
// only on success.
bool celdaLibreDesde(const NodoTabla& t, int& fila, int& columna) {
  for (int r = std::max(fila, 0), c = std::max(columna, 0); r < t.filas; ++r, c = 0) {
    for (; c < t.columnas; ++c) {
      const nucleo::CeldaTabla* x = celdaEn(t, r, c);
      if (x && !x->cubierta) {
        fila = r;
        columna = c;
        return true;
      }
    }
  }
  return false;
}

// Mirror of celdaLibreDesde, towards the first cell. A column of -1 goes to the end of the row
// before: (2, -1) starts at the last column of row 1.
bool celdaLibreHasta(const NodoTabla& t, int& fila, int& columna) {
  for (int r = std::min(fila, t.filas - 1), c = std::min(columna, t.columnas - 1); r >= 0; --r, c = t.columnas - 1) {
    for (; c >= 0; --c) {
      const nucleo::CeldaTabla* x = celdaEn(t, r, c);
      if (x && !x->cubierta) {
        fila = r;
        columna = c;
        return true;
      }
    }
  }
  return false;
}

}  // namespace interno

Editor::Editor(nucleo::Documento& doc) : documento(doc) {}

void Editor::registrar(std::unique_ptr<ComandoEdicion> comando) { historial.registrar(std::move(comando), documento); }

// The pointer holds only until nodes or sections are added or removed.
nucleo::Nodo* Editor::nodoEn(int seccion, int nodo) const {
  if (seccion < 0 || size_t(seccion) >= documento.secciones.size()) return nullptr;
  auto& nodos = documento.secciones[size_t(seccion)].nodos;
  if (nodo < 0 || size_t(nodo) >= nodos.size()) return nullptr;
  return &nodos[size_t(nodo)];
}

// A zone outside 0 to 3 counts as 0. Text boxes must also share the node, as each has its own
// text; body positions in different nodes pass.
bool Editor::mismoTexto(const PosicionTexto& a, const PosicionTexto& b) {
  const int za = a.zona >= 0 && a.zona <= 3 ? a.zona : 0;
  const int zb = b.zona >= 0 && b.zona <= 3 ? b.zona : 0;
  if (a.seccion != b.seccion || za != zb) return false;
  return za != 3 || a.nodo == b.nodo;
}

// ---- Positions ----

Parrafo* Editor::parrafoDe(const PosicionTexto& pos) const { return detalle::parrafoEn(documento, pos); }

int32_t Editor::longitudDe(const PosicionTexto& pos) const {
  const Parrafo* p = parrafoDe(pos);
  return p ? util::longitudParrafo(*p) : 0;
}

std::string Editor::textoPlanoDe(const PosicionTexto& pos) const {
  std::string s;
  if (const Parrafo* p = parrafoDe(pos))
    for (const auto& f : p->fragmentos) s += f.texto;
  return s;
}

int32_t Editor::avanzarCodepoint(const PosicionTexto& pos) const {
  const Parrafo* p = parrafoDe(pos);
  // Without a paragraph l is 0, so p is not dereferenced below.
  const int32_t l = p ? util::longitudParrafo(*p) : 0;
  if (pos.offset >= l) return l;
  // Steps one byte, then over continuation bytes: from 0 in "ñ" it goes to 1 and on to 2.
  int32_t o = std::max(pos.offset, -1) + 1;
  while (o < l && interno::esContinuacion(interno::byteEn(*p, o))) ++o;
  return o;
}

int32_t Editor::retrocederCodepoint(const PosicionTexto& pos) const {
  if (pos.offset < 1) return 0;
  const Parrafo* p = parrafoDe(pos);
  if (!p) return 0;
  // An offset past the text lands on its end: with length 4, offset 9 gives 4, while offset 4
  // gives 3.
  int32_t o = std::min(pos.offset, util::longitudParrafo(*p) + 1) - 1;
  while (o > 0 && interno::esContinuacion(interno::byteEn(*p, o))) --o;
  return o;
}

void Editor::acotarOffset() {
  const Parrafo* p = parrafoDe(cursor);
  if (!p) {
    cursor.offset = 0;
    return;
  }
  cursor.offset = std::clamp(cursor.offset, 0, util::longitudParrafo(*p));
  // A caret handed in between the bytes of one character goes to its start.
  while (cursor.offset > 0 && interno::esContinuacion(interno::byteEn(*p, cursor.offset))) --cursor.offset;
}

int32_t Editor::numNodosSeccionActual() const {
  if (cursor.seccion < 0 || size_t(cursor.seccion) >= documento.secciones.size()) return 0;
  return int32_t(documento.secciones[size_t(cursor.seccion)].nodos.size());
}

NodoTabla* Editor::tablaActual() const {
  if (cursor.fila < 0) return nullptr;
  return tablaEn(cursor.seccion, cursor.nodo);
}

nucleo::CeldaTabla* Editor::celdaActual() const {
  NodoTabla* t = tablaActual();
  if (!t) return nullptr;
  // The table comes from a non-const pointer, so the cast only undoes the const added by celdaEn.
  return const_cast<nucleo::CeldaTabla*>(interno::celdaEn(*t, cursor.fila, cursor.columna));
}

NodoTabla* Editor::tablaEn(int seccion, int nodo) const {
  nucleo::Nodo* n = nodoEn(seccion, nodo);
  return n ? std::get_if<NodoTabla>(n) : nullptr;
}

void Editor::rangoOrdenado(PosicionTexto& inicio, PosicionTexto& fin) const {
  if (extremo < ancla) {
    inicio = extremo;
    fin = ancla;
  } else {
    inicio = ancla;
    fin = extremo;
  }
}

std::string Editor::textoSeleccionado() const {
  if (!haySeleccion) return {};
  PosicionTexto a, b;
  rangoOrdenado(a, b);
  if (!mismoTexto(a, b)) return {};
  auto tramo = [](const std::string& t, int32_t desde, int32_t hasta) {
    const int32_t l = int32_t(t.size());
    const int32_t x = std::clamp(desde, 0, l);
    // Raising hasta to x keeps the length from going negative.
    const int32_t y = std::clamp(std::max(x, hasta), 0, l);
    return t.substr(size_t(x), size_t(y - x));
  };
  if (a.fila >= 0 || (a.zona >= 1 && a.zona <= 3)) return tramo(textoPlanoDe(a), a.offset, b.offset);
  std::string s;
  // Paragraphs are joined by line feeds. A node without body text, such as an image, contributes
  // an empty line.
  for (int32_t n = a.nodo; n <= b.nodo; ++n) {
    if (n != a.nodo) s += '\n';
    PosicionTexto p{a.seccion, n, 0, -1, -1, 0};
    const std::string t = textoPlanoDe(p);
    s += tramo(t, n == a.nodo ? a.offset : 0, n == b.nodo ? b.offset : int32_t(t.size()));
  }
  return s;
}

// ---- Caret ----

void Editor::clampearCursor() {
  auto& secciones = documento.secciones;
  if (secciones.empty()) {
    cursor = PosicionTexto{};
    contexto = 0;
    return;
  }
  // The position is repaired from the outside in, section, zone, node, cell and then offset,
  // because each step indexes with the results before it.
  cursor.seccion = std::clamp(cursor.seccion, 0, int32_t(secciones.size()) - 1);
  nucleo::Seccion& s = secciones[size_t(cursor.seccion)];

  // The caret stays outside the body only if its header, footer or text box is still there;
  // otherwise zona becomes 0.
  bool zonaQueda = false;
  if (cursor.zona == 1 || cursor.zona == 2) {
    zonaQueda = s.conEncabezadoPie;
  } else if (cursor.zona == 3 && cursor.nodo >= 0 && size_t(cursor.nodo) < s.nodos.size()) {
    zonaQueda = cuadroDe(cursor.seccion, cursor.nodo) != nullptr;
  }
  if (zonaQueda) {
    cursor.fila = cursor.columna = -1;
    acotarOffset();
    contexto = 0;
    return;
  }
  cursor.zona = 0;

  if (s.nodos.empty()) {
    cursor = PosicionTexto{cursor.seccion, 0, 0, -1, -1, 0};
    contexto = 0;
    return;
  }
  const int32_t n = int32_t(s.nodos.size());
  cursor.nodo = std::clamp(cursor.nodo, 0, n - 1);

  bool enCelda = false;
  if (cursor.fila >= 0) {
    if (auto* t = std::get_if<NodoTabla>(&s.nodos[size_t(cursor.nodo)]); t && t->filas > 0 && t->columnas > 0) {
      cursor.fila = std::min(cursor.fila, t->filas - 1);
      cursor.columna = std::clamp(cursor.columna, 0, t->columnas - 1);
      const nucleo::CeldaTabla* c = interno::celdaEn(*t, cursor.fila, cursor.columna);
      int fa = 0, ca = 0;
      // A covered cell hands the caret to the cell that spans it.
      if (c && c->cubierta && interno::celdaQueCubre(*t, cursor.fila, cursor.columna, fa, ca)) {
        cursor.fila = fa;
        cursor.columna = ca;
      }
      enCelda = interno::celdaEn(*t, cursor.fila, cursor.columna) != nullptr;
    }
    if (!enCelda) cursor.fila = cursor.columna = -1;
  }

  // The caret needs a paragraph: the nearest one at or before this node is taken, else the nearest
  // after. With none at all it rests on the last node at offset 0.
  if (!enCelda && !std::holds_alternative<Parrafo>(s.nodos[size_t(cursor.nodo)])) {
    int32_t elegido = -1;
    for (int32_t i = cursor.nodo; i >= 0 && elegido < 0; --i)
      if (std::holds_alternative<Parrafo>(s.nodos[size_t(i)])) elegido = i;
    for (int32_t i = cursor.nodo + 1; i < n && elegido < 0; ++i)
      if (std::holds_alternative<Parrafo>(s.nodos[size_t(i)])) elegido = i;
    cursor.nodo = elegido >= 0 ? elegido : n - 1;
    cursor.offset = 0;
  }
  acotarOffset();
  actualizarContexto();
}

bool Editor::irACelda(int fila, int columna, bool alFinal) {
  NodoTabla* t = tablaEn(cursor.seccion, cursor.nodo);
  if (!t || fila < 0 || fila >= t->filas || columna < 0 || columna >= t->columnas) return false;
  const nucleo::CeldaTabla* c = interno::celdaEn(*t, fila, columna);
  // Stays at the requested cell if no spanning cell is found.
  int fa = fila, ca = columna;
  if (c && c->cubierta) interno::celdaQueCubre(*t, fila, columna, fa, ca);
  cursor.fila = fa;
  cursor.columna = ca;
  cursor.offset = 0;
  if (alFinal) cursor.offset = longitudDe(cursor);
  contexto = 1;
  return true;
}

void Editor::salirDeTablaAtras() {
  if (cursor.seccion < 0 || size_t(cursor.seccion) >= documento.secciones.size()) return;
  const auto& nodos = documento.secciones[size_t(cursor.seccion)].nodos;
  // Tables, images and shapes on the way are passed over. If no paragraph precedes, the caret
  // stays where it is.
  for (int32_t i = std::min(cursor.nodo, int32_t(nodos.size())) - 1; i >= 0; --i) {
    if (!std::holds_alternative<Parrafo>(nodos[size_t(i)])) continue;
    cursor.nodo = i;
    cursor.fila = cursor.columna = -1;
    cursor.offset = util::longitudParrafo(std::get<Parrafo>(nodos[size_t(i)]));
    contexto = 0;
    return;
  }
}

void Editor::salirDeTablaAdelante() {
  if (cursor.seccion < 0 || size_t(cursor.seccion) >= documento.secciones.size()) return;
  const auto& nodos = documento.secciones[size_t(cursor.seccion)].nodos;
  for (int32_t i = std::max(cursor.nodo, -1) + 1; size_t(i) < nodos.size(); ++i) {
    if (!std::holds_alternative<Parrafo>(nodos[size_t(i)])) continue;
    cursor.nodo = i;
    cursor.fila = cursor.columna = -1;
    cursor.offset = 0;
    contexto = 0;
    return;
  }
}

// ---- Selection ----

void Editor::fijarEnCeldaDelAncla() {
  // A selection that begins in a cell may reach other cells of that table but not leave it.
  if (ancla.fila < 0) return;
  if (cursor.seccion == ancla.seccion && cursor.nodo == ancla.nodo && cursor.fila >= 0) return;
  // Worked out before cursor is overwritten: leaving forwards ends the selection at the end of the
  // anchor's cell, leaving backwards at its start.
  const bool adelante = cursor.seccion > ancla.seccion || (cursor.seccion == ancla.seccion && cursor.zona > ancla.zona) ||
                        (cursor.seccion == ancla.seccion && cursor.zona == ancla.zona && cursor.nodo > ancla.nodo);
  cursor.seccion = ancla.seccion;
  cursor.nodo = ancla.nodo;
  cursor.fila = ancla.fila;
  cursor.columna = ancla.columna;
  cursor.zona = ancla.zona;
  cursor.offset = adelante ? longitudDe(cursor) : 0;
  actualizarContexto();
}

void Editor::moverConShift(bool extender, const PosicionTexto& anterior) {
  if (!extender) {
    haySeleccion = false;
    return;
  }
  // The first extending move anchors where the caret stood before it; later ones keep that anchor.
  // Coming back to the anchor ends the selection.
  if (!haySeleccion) ancla = anterior;
  fijarEnCeldaDelAncla();
  extremo = cursor;
  haySeleccion = ancla != extremo;
}

void Editor::extenderHasta(const PosicionTexto& pos) {
  extremo = pos;
  haySeleccion = ancla != extremo;
}

void Editor::colocarCursor(const PosicionTexto& pos, bool extender) {
  formatoPendiente.reset();
  if (!extender) {
    cursor = pos;
    clampearCursor();
    haySeleccion = false;
    return;
  }
  // The old caret becomes the anchor, so this must precede the assignment to cursor.
  if (!haySeleccion) ancla = cursor;
  cursor = pos;
  clampearCursor();
  fijarEnCeldaDelAncla();
  extremo = cursor;
  haySeleccion = ancla != extremo;
}

void Editor::seleccionarPalabraEn(const PosicionTexto& pos) {
  formatoPendiente.reset();
  cursor = pos;
  clampearCursor();
  const std::string t = textoPlanoDe(cursor);
  if (t.empty()) {
    haySeleccion = false;
    return;
  }
  // At the end of the text the last byte decides, as no byte follows the caret.
  const size_t i = std::min(size_t(std::max(cursor.offset, 0)), t.size() - 1);
  // The range grows both ways over bytes of the same kind, so a click among separators selects
  // them. With a space as separator, offset 5 in "uno dos" selects bytes 4 to 7, "dos".
  const bool sep = interno::esSeparador(t[i]);
  size_t a = i, b = i;
  while (a > 0 && interno::esSeparador(t[a - 1]) == sep) --a;
  while (b < t.size() && interno::esSeparador(t[b]) == sep) ++b;
  ancla = cursor;
  ancla.offset = int32_t(a);
  cursor.offset = int32_t(b);
  extremo = cursor;
  haySeleccion = a != b;
}

void Editor::seleccionarParrafoEn(const PosicionTexto& pos) {
  formatoPendiente.reset();
  cursor = pos;
  clampearCursor();
  const int32_t l = longitudDe(cursor);
  ancla = cursor;
  ancla.offset = 0;
  cursor.offset = l;
  extremo = cursor;
  haySeleccion = l > 0;
}

void Editor::seleccionarTodo() {
  if (documento.secciones.empty()) return;
  ancla = PosicionTexto{};
  const int32_t s = int32_t(documento.secciones.size()) - 1;
  const auto& nodos = documento.secciones.back().nodos;
  const int32_t n = nodos.empty() ? 0 : int32_t(nodos.size()) - 1;
  // Stays 0 when the last node is not a paragraph.
  int32_t l = 0;
  if (!nodos.empty())
    if (const auto* p = std::get_if<Parrafo>(&nodos[size_t(n)])) l = util::longitudParrafo(*p);
  extremo = cursor = PosicionTexto{s, n, l, -1, -1, 0};
  haySeleccion = true;
  // Only cursor is adjusted; extremo keeps the last node even if that is an image or a table.
  clampearCursor();
}

// ---- Undo ----

void Editor::deshacer() {
  if (historial.puedeDeshacer()) recorrerHistorial(false);
}

void Editor::rehacer() {
  if (historial.puedeRehacer()) recorrerHistorial(true);
}

void Editor::recorrerHistorial(bool adelante) {
  formatoPendiente.reset();
  // Saved before the document changes, so the same element can be looked for afterwards.
  const int32_t ctx = contexto;
  const PosicionElemento el = elemento;
  adelante ? historial.rehacer(documento) : historial.deshacer(documento);
  // The old ends of the selection may not fit the changed text.
  haySeleccion = false;
  // The caret is not taken to the change; a selected element that still exists stays selected.
  if (ctx == 2 && reSeleccionarElemento(true, el)) return;
  clampearCursor();
}

}  // namespace editor
