#pragma once

#include "nucleo/modelo.h"

namespace nucleo {

// Brings a section read from outside (our file, an import) to what the editor could have made:
// enumerations in range, finite non-negative sizes, margins inside the page, a font size the
// editor accepts, consistent table spans, and at least one block.
void normalizarSeccion(Seccion& s);
void normalizarParrafo(Parrafo& p);

// Makes a table's shape and spans consistent: `filas` × `columnas` cells, `altos` one per row,
// every span inside the table, and every cell either an anchor or covered by exactly one anchor.
// Overlapping spans are cut back, covered cells outside every span are uncovered.
void repararCombinaciones(NodoTabla& t);

}  // namespace nucleo
