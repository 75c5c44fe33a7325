/*
 * Applies and undoes edits to the slide list and to a slide's duration, transition and background.
 * Slides are addressed by index, so an undo fits only when later list changes have been undone
 * first. Deletion and property changes save the old state in aplicar, while a move is undone by
 * running it the other way.
 */
#include "editor/comandos_diapositiva.h"

#include <algorithm>

namespace editor {

namespace {

// The final position is b, counted after the removal: moving 0 to 2 in [A, B, C, D] gives [B, C,
// A, D], and 2 to 0 restores it. An index out of range leaves the list alone.
void moverDiapo(nucleo::Presentacion& p, uint64_t a, uint64_t b) {
  auto& lista = p.diapositivas;
  if (std::max(a, b) >= lista.size()) return;
  nucleo::Diapositiva d = std::move(lista[a]);
  lista.erase(lista.begin() + a);
  lista.insert(lista.begin() + b, std::move(d));
}

}  // namespace

void CmdAgregarDiapositiva::aplicar(nucleo::Presentacion& p) {
  nucleo::Diapositiva& nueva = p.insertarDiapositiva(indice);
  if (contenido) nueva = *contenido;
}

void CmdAgregarDiapositiva::revertir(nucleo::Presentacion& p) {
  // An index past the end was appended; the appended slide is the last one.
  if (p.diapositivas.empty()) return;
  const uint64_t donde = std::min<uint64_t>(indice, p.diapositivas.size() - 1);
  p.diapositivas.erase(p.diapositivas.begin() + donde);
}

// An out-of-range index is let through, because aplicar then removes nothing.
bool CmdEliminarDiapositiva::admisible(const nucleo::Presentacion& p) const {
  return p.diapositivas.size() >= 2 || indice >= p.diapositivas.size();
}

void CmdEliminarDiapositiva::aplicar(nucleo::Presentacion& p) {
  eliminada = indice < p.diapositivas.size();
  if (!eliminada) return;
  guardada = std::move(p.diapositivas[indice]);
  p.diapositivas.erase(p.diapositivas.begin() + indice);
}

void CmdEliminarDiapositiva::revertir(nucleo::Presentacion& p) {
  if (!eliminada) return;
  const uint64_t donde = std::min<uint64_t>(indice, p.diapositivas.size());
  p.diapositivas.insert(p.diapositivas.begin() + donde, guardada);
}

void CmdMoverDiapositiva::aplicar(nucleo::Presentacion& p) { moverDiapo(p, desde, hasta); }

void CmdMoverDiapositiva::revertir(nucleo::Presentacion& p) { moverDiapo(p, hasta, desde); }

void CmdPropiedadesDiapositiva::aplicar(nucleo::Presentacion& p) {
  if (indice >= p.diapositivas.size()) return;
  nucleo::Diapositiva& d = p.diapositivas[indice];
  duracionAnterior = d.duracion;
  transicionAnterior = d.transicion;
  fondoAnterior = d.fondo;
  // The minimum is asked of the slide at this moment, so the stored duration can be longer than
  // the requested one.
  d.duracion = std::max(duracion, d.duracionMinima());
  d.transicion = transicion;
  d.fondo = fondo;
}

void CmdPropiedadesDiapositiva::revertir(nucleo::Presentacion& p) {
  if (indice >= p.diapositivas.size()) return;
  nucleo::Diapositiva& d = p.diapositivas[indice];
  d.duracion = duracionAnterior;
  d.transicion = transicionAnterior;
  d.fondo = fondoAnterior;
}

}  // namespace editor
