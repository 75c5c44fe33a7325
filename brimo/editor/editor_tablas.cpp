// Table editing.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "editor/comandos.h"
#include "editor/editor.h"
#include "editor/editor_interno.h"
#include "nucleo/documento.h"

namespace editor {

using nucleo::CeldaTabla;
using nucleo::NodoTabla;

namespace {

// Lengths the file reader keeps unchanged.
constexpr float kLongitudMaxima = 14400.0f;

// The isfinite test and both bounds must hold; desde is itself an accepted value.
bool longitudValida(float v, float desde) { return std::isfinite(v) && v >= desde && v <= kLongitudMaxima; }

// A cell's number: an optional sign, decimal digits with at most one point, an optional exponent,
// and nothing else. Words such as "inf" or "nan" and hexadecimal forms stay text.
bool leerNumero(const std::string& t, double& valor) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const size_t inicio = t[0] == '+' ? 1 : 0;  // from_chars takes '-' only
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." alone
  // does not.
  size_t digitos = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digitos;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digitos;
  }
  if (digitos == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exponente = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exponente;
    // An exponent mark needs digits after it: "2e" and "2e+" stay text.
    if (exponente == 0) return false;
  }
  if (i != t.size()) return false;
  const char* fin = t.data() + t.size();
  // The scan above settles the form and from_chars the value. A number outside the range of a
  // double, such as "1e999", comes back with an error and counts as text.
  const auto r = std::from_chars(t.data() + inicio, fin, valor, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == fin && std::isfinite(valor);
}

// Whole results without decimals, others with at most two, and a decimal comma; independent of
// the process locale.
std::string textoResultado(double v, bool sinFraccion) {
  // From 2^52 upwards a double has no fractional part, so such values are written whole, as are
  // exact integers.
  if (v == 0.0 || std::fabs(v) >= 4503599627370496.0 || v == std::trunc(v)) sinFraccion = true;
  // Fixed notation of the largest double takes 309 digits and a sign, which fits.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, sinFraccion ? 0 : 2);
  std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
  // Zeros are trimmed only behind a point, or "100" would shrink to "1". 2.5 goes from "2.50" to
  // "2.5", and 3.001 from "3.00" to "3".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // Small negative values round to this: -0.001 is written "-0.00" and trimmed to "-0".
  if (s == "-0") s = "0";
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

nucleo::Parrafo parrafoConTexto(const std::string& texto) {
  nucleo::Parrafo p;
  nucleo::Fragmento f;
  f.texto = texto;
  p.fragmentos.push_back(std::move(f));
  return p;
}

bool tieneTexto(const nucleo::Parrafo& p) {
  return std::any_of(p.fragmentos.begin(), p.fragmentos.end(), [](const nucleo::Fragmento& f) { return !f.texto.empty(); });
}

// The anchor of the block that holds (f, c): the cell itself when it is not covered.
bool bloqueDe(const NodoTabla& t, int f, int c, int& fa, int& ca) {
  const CeldaTabla* x = interno::celdaEn(t, f, c);
  if (!x) return false;
  if (!x->cubierta) {
    fa = f;
    ca = c;
    return true;
  }
  return interno::celdaQueCubre(t, f, c, fa, ca);
}

}  // namespace

// A height list that does not match the row count is replaced by zeros first, which drops the old
// heights. Entries that are not valid lengths leave their row as it is, and surplus entries are
// ignored.
void setAltos(NodoTabla& t, const std::vector<float>& altos) {
  if (t.altos.size() != size_t(std::max(t.filas, 0))) t.altos.assign(size_t(std::max(t.filas, 0)), 0.0f);
  for (size_t i = 0; i < altos.size() && i < t.altos.size(); ++i)
    if (longitudValida(altos[i], 0.0f)) t.altos[i] = altos[i];
}

// Unlike setAltos, this refuses 0 and does not resize the table's list, so entries beyond the
// widths it already has are ignored.
void setAnchos(NodoTabla& t, const std::vector<float>& anchos) {
  for (size_t i = 0; i < anchos.size() && i < t.anchos.size(); ++i)
    if (longitudValida(anchos[i], 0.0f) && anchos[i] > 0.0f) t.anchos[i] = anchos[i];
}

void Editor::insertarTabla(int filas, int columnas) {
  // A caret inside a cell stops here, so this method does not nest tables.
  if (filas < 1 || columnas < 1 || cursor.fila >= 0) return;
  // A table the file reader would refuse is never made.
  if (filas > nucleo::kMaxFilasTabla || columnas > nucleo::kMaxColumnasTabla) return;
  if (cursor.seccion < 0 || size_t(cursor.seccion) >= documento.secciones.size()) return;
  const nucleo::Seccion& s = documento.secciones[size_t(cursor.seccion)];
  registrar(std::make_unique<InsertarTabla>(cursor.seccion, cursor.nodo, filas, columnas,
                                            s.ancho - s.margenIzquierdo - s.margenDerecho));
  // The caret goes to cell (0, 0) of the node after the one it was in, which is where the new
  // table is expected.
  cursor = PosicionTexto{cursor.seccion, cursor.nodo + 1, 0, 0, 0, 0};
  clampearCursor();
  haySeleccion = false;
  formatoPendiente.reset();
}

// Common route for changes to the caret's table: the function is wrapped in a ModificarTabla
// command. Callers capture indices and values and look cells up again in the table they are
// handed, instead of keeping pointers to cells.
void Editor::aplicarTabla(const std::function<void(NodoTabla&)>& f) {
  if (!tablaActual() || !f) return;
  registrar(std::make_unique<ModificarTabla>(cursor.seccion, cursor.nodo, f));
}

void Editor::insertarFilaTabla(bool debajo) {
  const NodoTabla* t = tablaActual();
  if (!t || t->filas >= nucleo::kMaxFilasTabla) return;
  // From row 2, inserting below gives index 3 and inserting above gives 2. The caret moves to that
  // index, so it ends in the new row either way.
  const int32_t indice = cursor.fila + (debajo ? 1 : 0);
  registrar(std::make_unique<InsertarFilaTabla>(cursor.seccion, cursor.nodo, indice));
  cursor.fila = indice;
  cursor.columna = std::max(cursor.columna, 0);
  cursor.offset = 0;
  clampearCursor();
  haySeleccion = false;
}

void Editor::insertarColumnaTabla(bool derecha) {
  const NodoTabla* t = tablaActual();
  if (!t || t->columnas >= nucleo::kMaxColumnasTabla) return;
  const int32_t indice = std::max(cursor.columna, 0) + (derecha ? 1 : 0);
  registrar(std::make_unique<InsertarColumnaTabla>(cursor.seccion, cursor.nodo, indice));
  cursor.columna = indice;
  cursor.offset = 0;
  clampearCursor();
  haySeleccion = false;
}

void Editor::eliminarTabla() {
  if (!tablaActual()) return;
  registrar(std::make_unique<EliminarTabla>(cursor.seccion, cursor.nodo));
  // The node index is kept while row and column are cleared, so the caret no longer names a cell
  // of the deleted table.
  cursor = PosicionTexto{cursor.seccion, cursor.nodo, 0, -1, -1, 0};
  clampearCursor();
  haySeleccion = false;
}

void Editor::eliminarFilaTabla() {
  const NodoTabla* t = tablaActual();
  if (!t) return;
  // A table is not left without rows: deleting the only one deletes the table.
  // eliminarColumnaTabla does the same with columns.
  if (t->filas < 2) return eliminarTabla();
  registrar(std::make_unique<EliminarFilaTabla>(cursor.seccion, cursor.nodo, cursor.fila));
  cursor.offset = 0;
  clampearCursor();
  haySeleccion = false;
}

void Editor::eliminarColumnaTabla() {
  const NodoTabla* t = tablaActual();
  if (!t) return;
  if (t->columnas < 2) return eliminarTabla();
  registrar(std::make_unique<EliminarColumnaTabla>(cursor.seccion, cursor.nodo, cursor.columna));
  cursor.offset = 0;
  clampearCursor();
  haySeleccion = false;
}

// Selects the caret's whole text, with the anchor at 0 and the moving end at its length. An empty
// cell clears the selection, so no selection of zero length is made.
void Editor::seleccionarTextoDeCelda() {
  const int32_t l = longitudDe(cursor);
  if (l <= 0) {
    haySeleccion = false;
    return;
  }
  ancla = cursor;
  ancla.offset = 0;
  cursor.offset = l;
  extremo = cursor;
  haySeleccion = true;
}

void Editor::celdaSiguiente() {
  if (cursor.fila < 0) return;
  formatoPendiente.reset();
  const NodoTabla* t = tablaEn(cursor.seccion, cursor.nodo);
  if (!t) return;
  const CeldaTabla* c = interno::celdaEn(*t, cursor.fila, cursor.columna);
  int fila = cursor.fila;
  // Steps over the whole width of a merged cell, as moverDerecha does.
  int columna = cursor.columna + (c && !c->cubierta ? std::max(c->columnasAbarcadas, 1) : 1);
  if (columna >= t->columnas) {
    ++fila;
    columna = 0;
  }
  if (!interno::celdaLibreDesde(*t, fila, columna)) {
    // Tab past the last cell grows the table, within what the file reader accepts.
    if (t->filas >= nucleo::kMaxFilasTabla) return;
    // The row count is read before the command runs, so it is the index of the added row: a table
    // of 3 rows gets row 3.
    fila = t->filas;
    columna = 0;
    registrar(std::make_unique<InsertarFilaTabla>(cursor.seccion, cursor.nodo, fila));
  }
  irACelda(fila, columna, false);
  seleccionarTextoDeCelda();
}

void Editor::celdaAnterior() {
  if (cursor.fila < 0) return;
  formatoPendiente.reset();
  const NodoTabla* t = tablaEn(cursor.seccion, cursor.nodo);
  if (!t) return;
  int fila = cursor.fila, columna = cursor.columna - 1;
  if (columna < 0) {
    --fila;
    columna = t->columnas - 1;
  }
  // Before the first cell there is nowhere to go; the table does not grow at this end, and the
  // caret and selection stay.
  if (!interno::celdaLibreHasta(*t, fila, columna)) return;
  irACelda(fila, columna, false);
  seleccionarTextoDeCelda();
}

void Editor::aplicarColorCelda(uint32_t argb) {
  const int f = cursor.fila, c = cursor.columna;
  aplicarTabla([f, c, argb](NodoTabla& t) {
    // celdaEn takes and returns const, but the table received here is not const, so the cast only
    // restores the write access that t already gives.
    if (auto* x = const_cast<CeldaTabla*>(interno::celdaEn(t, f, c))) x->fondo = argb;
  });
}

void Editor::aplicarAlineacionCelda(nucleo::AlineacionCeldaV v) {
  // Values above 2 are refused before a command is made.
  if (uint8_t(v) > 2) return;
  const int f = cursor.fila, c = cursor.columna;
  aplicarTabla([f, c, v](NodoTabla& t) {
    if (auto* x = const_cast<CeldaTabla*>(interno::celdaEn(t, f, c))) x->alineacionV = v;
  });
}

// Gives the rectangle between ancla and extremo with both ends included, whichever way the
// selection was made: (3, 1) to (1, 2) gives rows 1 to 3 and columns 1 to 2. A selection within
// one cell is text and returns false, with the four outputs untouched.
bool Editor::seleccionDeCeldas(int& filaIni, int& colIni, int& filaFin, int& colFin) const {
  if (!haySeleccion || ancla.fila < 0 || extremo.fila < 0) return false;
  if (ancla.seccion != extremo.seccion || ancla.nodo != extremo.nodo) return false;
  if (ancla.fila == extremo.fila && ancla.columna == extremo.columna) return false;
  filaIni = std::min(ancla.fila, extremo.fila);
  filaFin = std::max(ancla.fila, extremo.fila);
  colIni = std::min(ancla.columna, extremo.columna);
  colFin = std::max(ancla.columna, extremo.columna);
  return true;
}

bool Editor::puedeFusionar() const {
  int a, b, c, d;
  return seleccionDeCeldas(a, b, c, d);
}

bool Editor::puedeDividir() const {
  const NodoTabla* t = tablaActual();
  int fa = 0, ca = 0;
  // The spans are read from the block's anchor, so the answer is the same from a covered place as
  // from the anchor itself.
  if (!t || !bloqueDe(*t, cursor.fila, cursor.columna, fa, ca)) return false;
  const CeldaTabla* x = interno::celdaEn(*t, fa, ca);
  return x->filasAbarcadas > 1 || x->columnasAbarcadas > 1;
}

void Editor::fusionarCeldas() {
  int r0, c0, r1, c1;
  const NodoTabla* t = tablaActual();
  if (!t || !seleccionDeCeldas(r0, c0, r1, c1)) return;
  r1 = std::min(r1, t->filas - 1);
  c1 = std::min(c1, t->columnas - 1);
  // Grow over every merged block that the rectangle cuts.
  for (bool cambio = true; cambio;) {
    // Growing in one direction can cut another block, so the scan repeats until a pass changes
    // nothing. With rows 0 to 1 and columns 0 to 1, a block over (1, 1) and (1, 2) moves c1 to 2;
    // a block over (0, 2) and (0, 3) then moves it to 3. It ends because the rectangle only grows
    // and stays within the table.
    cambio = false;
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        int fa, ca;
        if (!bloqueDe(*t, r, c, fa, ca)) continue;
        const CeldaTabla* a = interno::celdaEn(*t, fa, ca);
        const int fb = std::min(fa + a->filasAbarcadas - 1, t->filas - 1);
        const int cb = std::min(ca + a->columnasAbarcadas - 1, t->columnas - 1);
        if (fa < r0 || ca < c0 || fb > r1 || cb > c1) {
          r0 = std::min(r0, fa);
          c0 = std::min(c0, ca);
          r1 = std::max(r1, fb);
          c1 = std::max(c1, cb);
          cambio = true;
        }
      }
    }
  }
  // Once limited to the table, the rectangle may be a single cell, which leaves nothing to merge.
  if (r0 == r1 && c0 == c1) return;
  aplicarTabla([r0, c0, r1, c1](NodoTabla& tabla) {
    if (!interno::celdaEn(tabla, r0, c0)) return;
    // This reference stays valid through the loops because no cell is added to or removed from the
    // grid.
    CeldaTabla& destino = tabla.celdas[size_t(r0)][size_t(c0)];
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        if ((r == r0 && c == c0) || !interno::celdaEn(tabla, r, c)) continue;
        CeldaTabla& x = tabla.celdas[size_t(r)][size_t(c)];
        if (tieneTexto(x.parrafo)) {
          // Texts are joined in reading order with one space between them: "uno", an empty cell
          // and "dos" give "uno dos", since empty cells add nothing.
          if (tieneTexto(destino.parrafo)) destino.parrafo.fragmentos.push_back(nucleo::Fragmento{" ", nucleo::Formato{}});
          for (auto& f : x.parrafo.fragmentos)
            if (!f.texto.empty()) destino.parrafo.fragmentos.push_back(std::move(f));
        }
        // An absorbed cell stays in the grid, emptied, covered and with spans of 1, so rows keep
        // their number of places and dividirCelda can uncover it later.
        x.parrafo = nucleo::parrafoConFragmento();
        x.cubierta = true;
        x.filasAbarcadas = x.columnasAbarcadas = 1;
      }
    }
    // Runs gathered from several cells may share a format, so equal neighbours are joined once all
    // the text is in.
    util::fusionarFragmentosIguales(destino.parrafo);
    destino.filasAbarcadas = r1 - r0 + 1;
    destino.columnasAbarcadas = c1 - c0 + 1;
    destino.cubierta = false;
  });
  cursor = PosicionTexto{cursor.seccion, cursor.nodo, 0, r0, c0, 0};
  clampearCursor();
  haySeleccion = false;
}

void Editor::dividirCelda() {
  const NodoTabla* t = tablaActual();
  int r = 0, c = 0;
  if (!t || !bloqueDe(*t, cursor.fila, cursor.columna, r, c)) return;
  const CeldaTabla* a = interno::celdaEn(*t, r, c);
  // The spans are copied out now because the function below sets the anchor's own spans back to 1
  // in its first step.
  const int fr = a->filasAbarcadas, fc = a->columnasAbarcadas;
  if (fr < 2 && fc < 2) return;
  aplicarTabla([r, c, fr, fc](NodoTabla& tabla) {
    for (int i = r; i < r + fr; ++i) {
      for (int j = c; j < c + fc; ++j) {
        auto* x = const_cast<CeldaTabla*>(interno::celdaEn(tabla, i, j));
        // A span may reach past the grid; places that do not exist are skipped.
        if (!x) continue;
        // Only the flags and spans change. The merged text stays in the anchor and is not shared
        // out again.
        x->cubierta = false;
        x->filasAbarcadas = x->columnasAbarcadas = 1;
      }
    }
  });
  cursor = PosicionTexto{cursor.seccion, cursor.nodo, 0, r, c, 0};
  clampearCursor();
  haySeleccion = false;
}

void Editor::aplicarAnchosColumna(const std::vector<float>& anchos) {
  if (anchos.empty()) return;
  aplicarTabla([anchos](NodoTabla& t) { setAnchos(t, anchos); });
}

void Editor::aplicarAltoMinFila(float alto) {
  // longitudValida accepts 0 here, so the first test is the one that refuses it.
  if (!(alto > 0.0f) || !longitudValida(alto, 0.0f)) return;
  aplicarTabla([alto](NodoTabla& t) { t.altoMinimo = alto; });
}

// Changes the table in place and registers no command, so it marks the document itself. It acts on
// the table named by the arguments, not on the caret's.
void Editor::redimensionarColumnasDirecto(int seccion, int nodo, const std::vector<float>& anchos) {
  NodoTabla* t = tablaEn(seccion, nodo);
  if (!t) return;
  setAnchos(*t, anchos);
  documento.marcarModificado();
}

// The same widths as a ModificarTabla command, for a table the caret need not be in.
void Editor::redimensionarColumnas(int seccion, int nodo, const std::vector<float>& anchos) {
  if (!tablaEn(seccion, nodo)) return;
  registrar(std::make_unique<ModificarTabla>(seccion, nodo, [anchos](NodoTabla& t) { setAnchos(t, anchos); }));
}

void Editor::redimensionarFilasDirecto(int seccion, int nodo, const std::vector<float>& altos) {
  NodoTabla* t = tablaEn(seccion, nodo);
  if (!t) return;
  setAltos(*t, altos);
  documento.marcarModificado();
}

void Editor::redimensionarFilas(int seccion, int nodo, const std::vector<float>& altos) {
  if (!tablaEn(seccion, nodo)) return;
  registrar(std::make_unique<ModificarTabla>(seccion, nodo, [altos](NodoTabla& t) { setAltos(t, altos); }));
}

bool Editor::operarCeldas(OperacionTabla op) {
  int r0, c0, r1, c1;
  const NodoTabla* t = tablaActual();
  if (!t || !seleccionDeCeldas(r0, c0, r1, c1)) return false;

  std::vector<double> numeros;
  int noVacias = 0;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const CeldaTabla* x = interno::celdaEn(*t, r, c);
      // Covered places are skipped, so a merged block counts once, through its anchor, and only
      // when that anchor lies inside the rectangle.
      if (!x || x->cubierta) continue;
      std::string s;
      for (const auto& f : x->parrafo.fragmentos) s += f.texto;
      // Contar uses this count, which takes in words as well as numbers but not cells of spaces
      // and tabs.
      if (s.find_first_not_of(" \t") != std::string::npos) ++noVacias;
      std::string limpio;
      for (char ch : s) {
        if (ch == ' ' || ch == '\t') continue;
        // A decimal comma becomes a point and blanks are dropped: "1 234,5" is read as 1234.5.
        // "1.234,5" ends up with two points, so leerNumero refuses it and the cell is left out.
        limpio += ch == ',' ? '.' : ch;
      }
      double v = 0.0;
      if (!limpio.empty() && leerNumero(limpio, v)) numeros.push_back(v);
    }
  }

  double resultado = 0.0;
  switch (op) {
    case OperacionTabla::Suma:
    case OperacionTabla::Promedio:
      for (double v : numeros) resultado += v;
      // With no numbers the average stays 0 instead of dividing by zero.
      if (op == OperacionTabla::Promedio && !numeros.empty()) resultado /= double(numeros.size());
      break;
    case OperacionTabla::Resta:
      // The first number is the starting value and the rest are taken from it in reading order:
      // 10, 3 and 2 give 5.
      for (size_t i = 0; i < numeros.size(); ++i) resultado = i == 0 ? numeros[0] : resultado - numeros[i];
      break;
    case OperacionTabla::Contar: resultado = noVacias; break;
    default: break;
  }
  // A sum past the largest double has no text worth writing.
  if (!std::isfinite(resultado)) return false;
  const std::string texto = textoResultado(resultado, op == OperacionTabla::Contar);

  // The result goes to the right of the selection's last row, or below its first column when there
  // is no room. For rows 0 to 2 and columns 0 to 1, that is (2, 2) in a table of four columns and
  // (3, 0) in one of two; without a row 3, nothing is written.
  int fila = r1, columna = c1 + 1;
  if (columna >= t->columnas) {
    fila = r1 + 1;
    columna = c0;
  }
  if (fila >= t->filas) return false;
  int fa = fila, ca = columna;
  // Text in a covered place would not belong to a visible cell, so the block's anchor takes the
  // result instead.
  if (bloqueDe(*t, fila, columna, fa, ca)) {
    fila = fa;
    columna = ca;
  }
  aplicarTabla([fila, columna, texto](NodoTabla& tabla) {
    // The whole paragraph is replaced, so earlier text in that cell goes and the result has the
    // default format.
    if (auto* x = const_cast<CeldaTabla*>(interno::celdaEn(tabla, fila, columna))) x->parrafo = parrafoConTexto(texto);
  });
  cursor = PosicionTexto{cursor.seccion, cursor.nodo, int32_t(texto.size()), fila, columna, 0};
  clampearCursor();
  haySeleccion = false;
  return true;
}

}  // namespace editor
