#pragma once

#include <cstdint>

#include "nucleo/modelo.h"

// Table and text helpers shared by the editor's source files.
namespace editor::interno {

inline bool esSeparador(char c) { return c == ' ' || c == '\t'; }
inline bool esContinuacion(char c) { return (uint8_t(c) & 0xC0u) == 0x80u; }

// The byte at `offset` of a paragraph's text, 0 outside it; walks the runs without joining them.
char byteEn(const nucleo::Parrafo& p, int32_t offset);

// The cell that exists at (fila, columna), or null.
const nucleo::CeldaTabla* celdaEn(const nucleo::NodoTabla& t, int fila, int columna);

// The merged cell whose block covers (fila, columna): rows from fila up, in each row columns from
// columna leftwards, the first existing uncovered cell whose spans reach it. False when none.
bool celdaQueCubre(const nucleo::NodoTabla& t, int fila, int columna, int& filaAncla, int& columnaAncla);

// The first cell at or after (fila, columna) in reading order that is not covered; false past the
// end of the table. Covered places are passed over, so a caret walk never jumps back into a block
// that began on an earlier row.
bool celdaLibreDesde(const nucleo::NodoTabla& t, int& fila, int& columna);
// The same backwards: the last uncovered cell at or before (fila, columna).
bool celdaLibreHasta(const nucleo::NodoTabla& t, int& fila, int& columna);

}  // namespace editor::interno
