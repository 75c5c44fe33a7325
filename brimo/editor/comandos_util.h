#pragma once

#include "editor/posicion.h"
#include "nucleo/modelo.h"

namespace nucleo {
class Documento;
}

// Helpers of the command code only.
namespace editor::detalle {

// The paragraph a position designates (body, table cell, header, footer or text box), or null.
nucleo::Parrafo* parrafoEn(nucleo::Documento& doc, const PosicionTexto& pos);
// Marks the document modified after a change inside the paragraph parrafoEn found for `pos`:
// as a change of that block alone, or of the whole for a header or footer.
void marcarParrafoModificado(nucleo::Documento& doc, const PosicionTexto& pos);
// The paragraph of cell (fila, columna) of a table node, or null.
nucleo::Parrafo* parrafoDeNodo(nucleo::Nodo& nodo, int fila, int columna);
// A paragraph that continues `p`: its alignment, line spacing and indents, no spacing, no runs.
nucleo::Parrafo parrafoSiguiente(const nucleo::Parrafo& p);

}  // namespace editor::detalle
