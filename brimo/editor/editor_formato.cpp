// Character and paragraph formats.
#include <algorithm>
#include <cmath>

#include "editor/comandos.h"
#include "editor/editor.h"
#include "nucleo/documento.h"

namespace editor {

using nucleo::Formato;
using nucleo::Parrafo;

namespace {

// Indents the file reader keeps unchanged.
constexpr float kSangriaMaxima = 14400.0f;

// The limit holds at both ends, so negative indents are kept: -20 stays -20, while 20000 becomes
// 14400.
float acotarSangria(float v) { return std::clamp(v, -kSangriaMaxima, kSangriaMaxima); }

// Indents that leave a text column of at least `minimo` in a width of `ancho` points: the left
// indent first, then the right one, then the first line.
bool limitarSangrias(float ancho, float minimo, float& primera, float& izquierda, float& derecha) {
  // One NaN or infinity rejects all three before any is written, since the limits below are
  // computed from one another.
  if (!std::isfinite(primera) || !std::isfinite(izquierda) || !std::isfinite(derecha)) return false;
  // Each limit uses the values already reduced before it, so the order decides which indent loses
  // room. With ancho 400 and minimo 100, a left indent of 350 becomes 300, then a right indent of
  // 50 and a first-line indent of 20 both become 0.
  izquierda = acotarSangria(std::min(izquierda, ancho - minimo));
  derecha = acotarSangria(std::min(derecha, ancho - minimo - izquierda));
  primera = acotarSangria(std::min(primera, ancho - minimo - izquierda - derecha));
  return true;
}

}  // namespace

// Width between the side margins of the caret's section. A section index out of range, or margins
// wider than the page, gives 0 and not a negative width.
float Editor::anchoTextoSeccion() const {
  if (cursor.seccion < 0 || size_t(cursor.seccion) >= documento.secciones.size()) return 0.0f;
  const nucleo::Seccion& s = documento.secciones[size_t(cursor.seccion)];
  return std::max(0.0f, s.ancho - s.margenIzquierdo - s.margenDerecho);
}

Formato Editor::formatoActual() const {
  // The pending format wins over the document, so a second toggle at a bare caret starts from the
  // result of the first.
  if (formatoPendiente) return *formatoPendiente;
  PosicionTexto sonda = cursor, fin;
  if (haySeleccion) rangoOrdenado(sonda, fin);
  const Parrafo* p = parrafoDe(sonda);
  if (!p || p->fragmentos.empty()) return Formato{};
  auto [k, l] = util::fragmentoEnOffset(*p, sonda.offset);
  // With a selection, the format of its first character.
  if (haySeleccion && size_t(l) == p->fragmentos[size_t(k)].texto.size() && size_t(k) + 1 < p->fragmentos.size()) ++k;
  return p->fragmentos[size_t(k)].formato;
}

// A selection turns f into a CambiarFormato command over its ordered ends. A bare caret leaves the
// document alone and stores the changed format in formatoPendiente.
void Editor::aplicarFormato(const std::function<void(Formato&)>& f) {
  if (cursor.zona != 0 || !f) return;
  if (haySeleccion) {
    PosicionTexto a, b;
    rangoOrdenado(a, b);
    if (!mismoTexto(a, b) || a.zona != 0) return;
    registrar(std::make_unique<CambiarFormato>(a.seccion, a.nodo, b.nodo, a.offset, b.offset, f, a.fila, a.columna));
    return;
  }
  Formato nuevo = formatoActual();
  f(nuevo);
  formatoPendiente = nuevo;
}

void Editor::alternarNegrita() {
  // The new value is taken once and then set on the whole range, so a selection that begins bold
  // and ends plain becomes plain throughout.
  const bool v = !formatoActual().negrita;
  aplicarFormato([v](Formato& f) { f.negrita = v; });
}

void Editor::alternarCursiva() {
  const bool v = !formatoActual().cursiva;
  aplicarFormato([v](Formato& f) { f.cursiva = v; });
}

void Editor::alternarSubrayado() {
  const bool v = !formatoActual().subrayado;
  aplicarFormato([v](Formato& f) { f.subrayado = v; });
}

void Editor::alternarTachado() {
  const bool v = !formatoActual().tachado;
  aplicarFormato([v](Formato& f) { f.tachado = v; });
}

void Editor::alternarSubindice() {
  // One field holds both shifts, 1 here and 2 in alternarSuperindice, so turning one on replaces
  // the other: 2 becomes 1, and 1 becomes 0.
  const uint8_t v = formatoActual().posicion == 1 ? 0 : 1;
  aplicarFormato([v](Formato& f) { f.posicion = v; });
}

void Editor::alternarSuperindice() {
  const uint8_t v = formatoActual().posicion == 2 ? 0 : 2;
  aplicarFormato([v](Formato& f) { f.posicion = v; });
}

void Editor::aplicarColor(uint32_t argb) {
  aplicarFormato([argb](Formato& f) { f.color = argb; });
}

void Editor::aplicarResaltado(uint32_t argb) {
  aplicarFormato([argb](Formato& f) { f.resaltado = argb; });
}

void Editor::aplicarFuente(const std::string& nombre) {
  aplicarFormato([nombre](Formato& f) { f.fuente = nombre; });
}

void Editor::aplicarTamano(float pt) {
  // The negated range also turns NaN away, for which both comparisons are false.
  if (!(pt >= 4.0f && pt <= 200.0f)) return;
  aplicarFormato([pt](Formato& f) { f.tamano = pt; });
}

void Editor::convertirCaso(CasoTexto caso) {
  if (caso == CasoTexto::Ninguno || !haySeleccion || cursor.zona != 0) return;
  PosicionTexto a, b;
  rangoOrdenado(a, b);
  if (!mismoTexto(a, b) || a.zona != 0) return;
  registrar(std::make_unique<TransformarCaso>(a.seccion, a.nodo, b.nodo, a.offset, b.offset, caso, a.fila, a.columna));
}

void Editor::aplicarParrafo(const std::function<void(Parrafo&)>& f) {
  if (cursor.zona != 0 || !f) return;
  // Without a selection both ends are the caret, so the range is its one paragraph.
  PosicionTexto a = cursor, b = cursor;
  if (haySeleccion) {
    rangoOrdenado(a, b);
    if (!mismoTexto(a, b) || a.zona != 0) return;
  }
  registrar(std::make_unique<CambiarFormatoParrafo>(a.seccion, a.nodo, b.nodo, f, a.fila, a.columna));
}

void Editor::aplicarAlineacion(nucleo::AlineacionParrafo a) {
  aplicarParrafo([a](Parrafo& p) { p.alineacion = a; });
}

void Editor::aplicarSangriaPrimera(float pt) {
  if (!std::isfinite(pt)) return;
  const float ancho = anchoTextoSeccion();
  // In a narrow column half the width is reserved instead, so the minimum cannot exceed the column
  // itself.
  const float minimo = std::min(kAnchoTextoMinimo, ancho * 0.5f);
  // Against each paragraph's own side indents, so that its first line keeps room.
  aplicarParrafo([pt, ancho, minimo](Parrafo& p) {
    p.sangriaPrimera = acotarSangria(std::min(pt, ancho - minimo - p.sangriaIzquierda - p.sangriaDerecha));
  });
}

void Editor::aplicarInterlineado(float f) {
  if (!(f >= 0.5f && f <= 5.0f)) return;
  aplicarParrafo([f](Parrafo& p) { p.interlineado = f; });
}

void Editor::aplicarSangrias(float primera, float izquierda, float derecha) {
  const float ancho = anchoTextoSeccion();
  // The limits are worked out once, so the paragraphs all get the same three values;
  // aplicarSangriaPrimera limits each paragraph on its own.
  if (!limitarSangrias(ancho, std::min(kAnchoTextoMinimo, ancho * 0.5f), primera, izquierda, derecha)) return;
  aplicarParrafo([primera, izquierda, derecha](Parrafo& p) {
    p.sangriaPrimera = primera;
    p.sangriaIzquierda = izquierda;
    p.sangriaDerecha = derecha;
  });
}

// Writes the limited indents straight into the paragraphs without registering a command, so it has
// to mark the document as modified itself.
void Editor::aplicarSangriasDirecto(float primera, float izquierda, float derecha) {
  if (cursor.zona != 0 || !nodoEn(cursor.seccion, cursor.nodo)) return;
  const float ancho = anchoTextoSeccion();
  if (!limitarSangrias(ancho, std::min(kAnchoTextoMinimo, ancho * 0.5f), primera, izquierda, derecha)) return;
  auto poner = [&](Parrafo& p) {
    p.sangriaPrimera = primera;
    p.sangriaIzquierda = izquierda;
    p.sangriaDerecha = derecha;
  };
  if (cursor.fila >= 0) {
    if (Parrafo* p = parrafoDe(cursor)) poner(*p);
  } else {
    int32_t desde = cursor.nodo, hasta = cursor.nodo;
    if (haySeleccion) {
      PosicionTexto a, b;
      rangoOrdenado(a, b);
      // A selection that fails this test is ignored, and the range stays at the caret's node.
      if (mismoTexto(a, b) && a.zona == 0 && a.fila < 0) {
        desde = a.nodo;
        hasta = b.nodo;
      }
    }
    // Tables inside the range are passed over; their cells keep their indents.
    for (int32_t i = desde; i <= hasta; ++i)
      if (nucleo::Nodo* n = nodoEn(cursor.seccion, i))
        if (auto* p = std::get_if<Parrafo>(n)) poner(*p);
  }
  documento.marcarModificado();
}

}  // namespace editor
