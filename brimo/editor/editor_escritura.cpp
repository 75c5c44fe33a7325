// Typing and deleting.
#include <algorithm>

#include "editor/comandos.h"
#include "editor/editor.h"
#include "nucleo/documento.h"

namespace editor {

namespace {

// Longest typed text that joins the step before it.
constexpr size_t kMaxFusionable = 4;

// Wraps two edits as one history step, a before b. The vector is filled by push_back because an
// initializer list would have to copy the unique_ptrs.
std::unique_ptr<ComandoEdicion> compuesto(std::unique_ptr<ComandoEdicion> a, std::unique_ptr<ComandoEdicion> b) {
  std::vector<std::unique_ptr<ComandoEdicion>> v;
  v.push_back(std::move(a));
  v.push_back(std::move(b));
  return std::make_unique<ComandoCompuesto>(std::move(v));
}

// The last command when nothing is left to redo and it is a typed insertion.
InsertarTexto* ultimaEscritura(Historial& h) {
  // With undone steps still ahead, the last command is not the one just applied, so typing must
  // not be added to it.
  if (h.comandos.empty() || h.indice != int32_t(h.comandos.size()) - 1) return nullptr;
  return dynamic_cast<InsertarTexto*>(h.comandos.back().get());
}

// Where the caret ends after text that may hold line feeds went in at `pos`.
void avanzarTras(PosicionTexto& pos, const std::string& texto) {
  // Outside a cell each line feed opens a paragraph: after "ab\ncd" the caret is one node further
  // at offset 2. In a cell the line feeds count as ordinary bytes of the same paragraph.
  const size_t saltos = size_t(std::count(texto.begin(), texto.end(), '\n'));
  if (saltos > 0 && pos.fila < 0) {
    pos.nodo += int32_t(saltos);
    pos.offset = int32_t(texto.size() - texto.rfind('\n') - 1);
  } else {
    pos.offset += int32_t(texto.size());
  }
}

}  // namespace

// Tries the cases in order: zones 1 to 3, a selection, a pending format or line feeds,
// overwriting, joining the previous step, and last a plain insertion. Offsets and lengths are in
// bytes.
void Editor::insertarTexto(const std::string& texto) {
  if (contexto == 2 || texto.empty()) return;

  if (cursor.zona >= 1 && cursor.zona <= 3) {
    // One paragraph per zone: line feeds become spaces.
    std::string copia = texto;
    std::replace(copia.begin(), copia.end(), '\n', ' ');
    if (haySeleccion) {
      PosicionTexto a, b;
      rangoOrdenado(a, b);
      // A range that fails this test is left alone and nothing is typed, but the selection still
      // ends.
      if (mismoTexto(a, b) && a.zona == cursor.zona) {
        registrar(compuesto(std::make_unique<EliminarTexto>(a, b.offset - a.offset),
                            std::make_unique<InsertarTexto>(a, copia)));
        cursor = a;
        cursor.offset += int32_t(copia.size());
      }
      haySeleccion = false;
    } else if (InsertarTexto* ultimo = ultimaEscritura(historial);
               ultimo && ultimo->extender(documento, cursor, copia)) {
      // The history's last command has absorbed the text, so only the caret moves and no new step
      // is registered.
      cursor.offset += int32_t(copia.size());
      clampearCursor();
      return;
    } else {
      registrar(std::make_unique<InsertarTexto>(cursor, copia));
      cursor.offset += int32_t(copia.size());
    }
    formatoPendiente.reset();
    clampearCursor();
    return;
  }

  if (haySeleccion) {
    PosicionTexto a, b;
    rangoOrdenado(a, b);
    // Read while the selection stands: the format of its first character.
    nucleo::Fragmento f{texto, formatoActual()};
    // Cleared only after formatoActual has read the selection, and before the test, so a refused
    // range also ends it.
    haySeleccion = false;
    if (!mismoTexto(a, b) || a.zona != 0) return;
    // Deleting and inserting form one step, so a single undo restores the replaced text. Inserting
    // at a works because the start of the range survives the deletion.
    registrar(compuesto(std::make_unique<BorrarFragmento>(a.seccion, a.nodo, b.nodo, a.offset, b.offset, a.fila, a.columna),
                        std::make_unique<InsertarFragmento>(a.seccion, a.nodo, a.offset, std::move(f), a.fila, a.columna)));
    formatoPendiente.reset();
    cursor = a;
    avanzarTras(cursor, texto);
    clampearCursor();
    return;
  }

  // A caret standing on an image or shape node has no text to type into.
  if (!parrafoActual()) return;
  const bool saltos = texto.find('\n') != std::string::npos;
  if (formatoPendiente || saltos) {
    // The pending format stays: what is typed next at the caret carries it too.
    nucleo::Fragmento f{texto, formatoPendiente ? *formatoPendiente : formatoActual()};
    registrar(std::make_unique<InsertarFragmento>(cursor.seccion, cursor.nodo, cursor.offset, std::move(f), cursor.fila,
                                                  cursor.columna));
    avanzarTras(cursor, texto);
    clampearCursor();
    return;
  }

  // Replaces one whole character, which may be several bytes: over an "é" in UTF-8 two bytes go.
  // At the end of the paragraph there is nothing to replace, so the text is inserted below.
  if (sobrescribir && cursor.offset < longitudDe(cursor)) {
    registrar(compuesto(std::make_unique<EliminarTexto>(cursor, avanzarCodepoint(cursor) - cursor.offset),
                        std::make_unique<InsertarTexto>(cursor, texto)));
    cursor.offset += int32_t(texto.size());
    return;
  }
  // Four bytes hold the longest UTF-8 character. A space or tab starts a new step, so "hola mundo"
  // typed key by key can become "hola" and " mundo" in the history.
  if (texto.size() <= kMaxFusionable && texto[0] != ' ' && texto[0] != '\t') {
    if (InsertarTexto* ultimo = ultimaEscritura(historial); ultimo && ultimo->extender(documento, cursor, texto)) {
      cursor.offset += int32_t(texto.size());
      return;
    }
  }
  registrar(std::make_unique<InsertarTexto>(cursor, texto));
  cursor.offset += int32_t(texto.size());
}

void Editor::insertarParrafo() {
  // Works only in zone 0 outside tables, as context 1 is a cell and 2 a selected element.
  if (contexto != 0 || cursor.zona != 0) return;
  if (haySeleccion) {
    PosicionTexto a, b;
    rangoOrdenado(a, b);
    haySeleccion = false;
    if (!mismoTexto(a, b) || a.zona != 0 || a.fila >= 0) return;
    registrar(compuesto(std::make_unique<BorrarFragmento>(a.seccion, a.nodo, b.nodo, a.offset, b.offset, a.fila, a.columna),
                        std::make_unique<InsertarParrafo>(a)));
    // The deletion folds the range into node a.nodo and the split puts the remainder in the next
    // node, where the caret goes.
    cursor = PosicionTexto{a.seccion, a.nodo + 1, 0, -1, -1, 0};
    clampearCursor();
    return;
  }
  formatoPendiente.reset();
  // A caret standing on an image or shape has no paragraph to split.
  if (!parrafoActual()) return;
  registrar(std::make_unique<InsertarParrafo>(cursor));
  ++cursor.nodo;
  cursor.offset = 0;
}

void Editor::retroceso() {
  if (contexto == 2) return;
  formatoPendiente.reset();
  if (eliminarSeleccion()) return;
  if (cursor.offset > 0) {
    PosicionTexto p = cursor;
    // Steps back over a whole character: from offset 5 after a two-byte one, p is 3 and two bytes
    // are deleted.
    p.offset = retrocederCodepoint(cursor);
    registrar(std::make_unique<EliminarTexto>(p, cursor.offset - p.offset));
    cursor.offset = p.offset;
    return;
  }
  if (cursor.fila >= 0 || cursor.zona != 0 || cursor.nodo < 1 || !parrafoActual()) return;
  nucleo::Nodo* previo = nodoEn(cursor.seccion, cursor.nodo - 1);
  const auto* anterior = previo ? std::get_if<nucleo::Parrafo>(previo) : nullptr;
  if (!anterior) return;
  // Read before the merge, because the old length marks the seam: joining "hola" and "mundo"
  // leaves the caret at 4.
  const int32_t l = util::longitudParrafo(*anterior);
  registrar(std::make_unique<FusionarConAnterior>(cursor.seccion, cursor.nodo));
  --cursor.nodo;
  cursor.offset = l;
}

void Editor::suprimir() {
  if (contexto == 2) return;
  formatoPendiente.reset();
  if (eliminarSeleccion()) return;
  const nucleo::Parrafo* p = parrafoActual();
  if (p && cursor.offset < util::longitudParrafo(*p)) {
    registrar(std::make_unique<EliminarTexto>(cursor, avanzarCodepoint(cursor) - cursor.offset));
    return;
  }
  if (!p || cursor.fila >= 0 || cursor.zona != 0) return;
  nucleo::Nodo* siguiente = nodoEn(cursor.seccion, cursor.nodo + 1);
  if (!siguiente || !std::holds_alternative<nucleo::Parrafo>(*siguiente)) return;
  // Merges the next paragraph into the caret's own, so the caret already stands at the seam and
  // does not move.
  registrar(std::make_unique<FusionarConAnterior>(cursor.seccion, cursor.nodo + 1));
}

// Returns true only when a deletion was registered. On false, retroceso and suprimir go on to
// their single-character case, with the selection already cleared.
bool Editor::eliminarSeleccion() {
  if (!haySeleccion) return false;
  PosicionTexto a, b;
  rangoOrdenado(a, b);
  haySeleccion = false;
  // Ends in two zones or two text boxes hold no range of text between them.
  if (!mismoTexto(a, b)) return false;
  if (a.zona >= 1 && a.zona <= 3) {
    if (b.offset <= a.offset) return false;
    registrar(std::make_unique<EliminarTexto>(a, b.offset - a.offset));
  } else {
    // In zone 0 the range may span several nodes, which EliminarTexto, given one position and a
    // length, does not describe.
    registrar(std::make_unique<BorrarFragmento>(a.seccion, a.nodo, b.nodo, a.offset, b.offset, a.fila, a.columna));
  }
  cursor = a;
  clampearCursor();
  return true;
}

}  // namespace editor
