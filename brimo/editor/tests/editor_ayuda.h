/*
 * Adds what tests of the whole Editor need on top of the command builders: positions, tables
 * filled with text, plain text read back without formats, typing, and a count of undo steps. The
 * builders work on section 0 unless a section can be passed.
 */
#pragma once

#include <string>
#include <vector>

#include "ayuda.h"
#include "editor/editor.h"

// Small builders for the editor's tests.
namespace prueba {

inline nucleo::Nodo p(const std::string& texto) { return nucleo::Nodo(parrafo({run(texto)})); }

inline editor::PosicionTexto pos(int seccion, int nodo, int offset, int fila = -1, int columna = -1, int zona = 0) {
  return editor::PosicionTexto{seccion, nodo, offset, fila, columna, zona};
}

// A table whose cells hold these texts, row by row ("" leaves a cell empty).
inline nucleo::NodoTabla tabla(int filas, int columnas, const std::vector<std::string>& textos = {}) {
  nucleo::NodoTabla t = nucleo::tablaNueva(filas, columnas, 400.0f);
  // The text number i goes to row i / columnas and column i % columnas: in a 2 × 3 table, i = 4 is
  // row 1, column 1. Texts beyond the last cell are ignored. The write relies on tablaNueva giving
  // each cell a first run.
  for (size_t i = 0; i < textos.size() && i < size_t(filas * columnas); ++i)
    t.celdas[i / size_t(columnas)][i % size_t(columnas)].parrafo.fragmentos[0].texto = textos[i];
  return t;
}

inline std::string texto(const nucleo::Parrafo& p) {
  std::string s;
  for (const auto& f : p.fragmentos) s += f.texto;
  return s;
}

inline std::string textoNodo(const nucleo::Documento& d, size_t nodo, size_t seccion = 0) {
  return texto(std::get<nucleo::Parrafo>(d.secciones[seccion].nodos[nodo]));
}

inline nucleo::NodoTabla& tablaDe(nucleo::Documento& d, size_t nodo) {
  return std::get<nucleo::NodoTabla>(d.secciones[0].nodos[nodo]);
}

inline std::string textoCelda(nucleo::Documento& d, size_t nodo, int fila, int columna) {
  return texto(tablaDe(d, nodo).celdas[size_t(fila)][size_t(columna)].parrafo);
}

inline void escribir(editor::Editor& e, const std::string& letras) {
  // Goes byte by byte, so a letter that takes two bytes would arrive as two characters; the texts
  // passed should be ASCII. The cast keeps a byte above 127 from becoming a negative number.
  for (char c : letras) e.insertarCaracter(static_cast<unsigned char>(c));
}

// indice points at the last applied command and is -1 when there is none, so one more than it is
// the number of steps that can be undone.
inline size_t pasos(const editor::Editor& e) { return size_t(e.historial.indice + 1); }

}  // namespace prueba
