/*
 * Turns a text position into the paragraph it names and helps commands work around that paragraph.
 * parrafoEn tries header and footer first, then text boxes, then body or cell, and yields null for
 * indices out of range. The pointers refer into the document, so adding or removing nodes can
 * invalidate them.
 */
#include "editor/comandos_util.h"

#include "nucleo/documento.h"

namespace editor::detalle {

nucleo::Parrafo* parrafoDeNodo(nucleo::Nodo& nodo, int fila, int columna) {
  auto* t = std::get_if<nucleo::NodoTabla>(&nodo);
  // The column is checked against its own row, since rows are separate vectors.
  if (!t || fila < 0 || size_t(fila) >= t->celdas.size() || columna < 0 ||
      size_t(columna) >= t->celdas[size_t(fila)].size())
    return nullptr;
  return &t->celdas[size_t(fila)][size_t(columna)].parrafo;
}

nucleo::Parrafo* parrafoEn(nucleo::Documento& doc, const PosicionTexto& pos) {
  if (pos.seccion < 0 || size_t(pos.seccion) >= doc.secciones.size()) return nullptr;
  nucleo::Seccion& s = doc.secciones[size_t(pos.seccion)];
  // Header and footer belong to the section, so nodo is not looked at.
  if (pos.zona == 1) return &s.encabezado;
  if (pos.zona == 2) return &s.pie;
  if (pos.nodo < 0 || size_t(pos.nodo) >= s.nodos.size()) return nullptr;
  nucleo::Nodo& n = s.nodos[size_t(pos.nodo)];
  if (pos.zona == 3) {
    if (auto* img = std::get_if<nucleo::NodoImagen>(&n)) return &img->cuadro.parrafo;
    if (auto* f = std::get_if<nucleo::NodoForma>(&n)) return &f->cuadro.parrafo;
    return nullptr;
  }
  if (pos.fila < 0) return std::get_if<nucleo::Parrafo>(&n);
  return parrafoDeNodo(n, pos.fila, pos.columna);
}

void marcarParrafoModificado(nucleo::Documento& doc, const PosicionTexto& pos) {
  if (pos.zona == 1 || pos.zona == 2 || pos.nodo < 0) doc.marcarModificado();
  else doc.marcarModificadoEn(size_t(pos.seccion), size_t(pos.nodo), 1, 1);
}

// Fields not copied here keep the defaults of Parrafo.
nucleo::Parrafo parrafoSiguiente(const nucleo::Parrafo& p) {
  nucleo::Parrafo q;
  q.alineacion = p.alineacion;
  q.interlineado = p.interlineado;
  q.sangriaPrimera = p.sangriaPrimera;
  q.sangriaIzquierda = p.sangriaIzquierda;
  q.sangriaDerecha = p.sangriaDerecha;
  return q;
}

}  // namespace editor::detalle
