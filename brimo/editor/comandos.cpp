/*
 * Runs and undoes edits on a document's nodes, and splits and merges the text runs of a paragraph.
 * ComandoRangoNodos saves the affected nodes, lets the subclass change them through mutar, and
 * records how many nodes now stand in their place so that undo can swap the copy back in. Undo
 * therefore relies on the document being as ejecutar left it. The run helpers work on paragraph
 * offsets, which fragmentoEnOffset turns into a run and a position.
 */
#include "editor/comandos_base.h"

#include <algorithm>

#include "nucleo/documento.h"

namespace editor {

void ComandoCompuesto::ejecutar(nucleo::Documento& doc) {
  for (auto& c : comandos)
    if (c) c->ejecutar(doc);
}

void ComandoCompuesto::deshacer(nucleo::Documento& doc) {
  for (auto it = comandos.rbegin(); it != comandos.rend(); ++it)
    if (*it) (*it)->deshacer(doc);
}

// An invalid section or an empty one returns before copiado is set, which makes the matching undo
// do nothing.
void ComandoRangoNodos::ejecutar(nucleo::Documento& doc) {
  if (seccion < 0 || size_t(seccion) >= doc.secciones.size()) return;
  std::vector<nucleo::Nodo>& nodos = doc.secciones[size_t(seccion)].nodos;
  if (nodos.empty()) return;
  const int32_t n = int32_t(nodos.size());
  // The clamped limits are stored back in the members because undo uses them: with 3 nodes, 5..1
  // becomes 2..2.
  desde = std::clamp(desde, 0, n - 1);
  hasta = std::min(std::max(desde, hasta), n - 1);
  // Only the first run copies. A redo starts from the same nodes, so the copy still holds.
  if (!copiado) {
    copia.assign(nodos.begin() + desde, nodos.begin() + hasta + 1);
    copiado = true;
  }
  mutar(nodos);
  // The old range's size plus the growth of the section: one node at desde with two added after it
  // gives 3, the number undo must remove.
  cuenta = (hasta - desde + 1) + (int32_t(nodos.size()) - n);
  doc.marcarModificadoEn(size_t(seccion), size_t(desde), size_t(hasta - desde + 1), size_t(std::max(cuenta, 0)));
}

void ComandoRangoNodos::deshacer(nucleo::Documento& doc) {
  if (!copiado) return;
  if (seccion < 0 || size_t(seccion) >= doc.secciones.size()) return;
  std::vector<nucleo::Nodo>& nodos = doc.secciones[size_t(seccion)].nodos;
  const int32_t n = int32_t(nodos.size());
  if (n < desde) return;
  const int32_t fin = std::min(n, desde + std::max(cuenta, 0));
  nodos.erase(nodos.begin() + desde, nodos.begin() + fin);
  nodos.insert(nodos.begin() + desde, copia.begin(), copia.end());
  doc.marcarModificadoEn(size_t(seccion), size_t(desde), size_t(fin - desde), copia.size());
}

namespace util {

int32_t longitudParrafo(const nucleo::Parrafo& p) {
  size_t total = 0;
  for (const nucleo::Fragmento& f : p.fragmentos) total += f.texto.size();
  return int32_t(std::min<size_t>(total, INT32_MAX));
}

// With runs "ab" and "cd", offset 2 gives (0, 2), 3 gives (1, 1) and 9 gives (1, 2). A negative
// offset counts as 0.
std::pair<int32_t, int32_t> fragmentoEnOffset(const nucleo::Parrafo& p, int offset) {
  if (p.fragmentos.empty()) return {0, 0};
  int64_t resto = std::max(offset, 0);
  for (size_t k = 0; k < p.fragmentos.size(); ++k) {
    const int64_t len = int64_t(p.fragmentos[k].texto.size());
    if (len >= resto) return {int32_t(k), int32_t(resto)};
    resto -= len;
  }
  return {int32_t(p.fragmentos.size() - 1), int32_t(p.fragmentos.back().texto.size())};
}

// Cutting "abcd" at 2 leaves "ab" and "cd" in the same format and returns 1. On an existing
// boundary nothing is inserted. Inserting may move the runs in memory, so the tail is copied and f
// shortened beforehand.
int32_t asegurarCorteEn(nucleo::Parrafo& p, int offset) {
  if (p.fragmentos.empty()) {
    p.fragmentos.emplace_back();
    return 0;
  }
  const auto [k, l] = fragmentoEnOffset(p, offset);
  if (l == 0) return k;
  nucleo::Fragmento& f = p.fragmentos[size_t(k)];
  if (size_t(l) < f.texto.size()) {
    nucleo::Fragmento resto{f.texto.substr(size_t(l)), f.formato};
    f.texto.resize(size_t(l));
    p.fragmentos.insert(p.fragmentos.begin() + k + 1, std::move(resto));
  }
  return k + 1;
}

void fusionarFragmentosIguales(nucleo::Parrafo& p) {
  auto& fr = p.fragmentos;
  if (fr.empty()) {
    fr.emplace_back();
    return;
  }
  // One pass: keep non-empty runs, appending each to the kept run before it when the formats
  // are equal. Linear even for the tens of thousands of runs of an imported paragraph.
  size_t escritos = 0;
  // The first escritos runs are the finished result and never overtake i, so no unread run is
  // overwritten. Runs "a", "" and "b" of one format end as "ab".
  for (size_t i = 0; i < fr.size(); ++i) {
    if (fr[i].texto.empty()) continue;
    if (escritos > 0 && fr[escritos - 1].formato == fr[i].formato) {
      fr[escritos - 1].texto += fr[i].texto;
    } else {
      // The index test avoids moving a run onto itself, which could lose its text.
      if (escritos != i) fr[escritos] = std::move(fr[i]);
      ++escritos;
    }
  }
  if (escritos == 0) {
    // Only empty runs: the last one stays, so typing goes on in its format.
    if (fr.size() > 1) fr.erase(fr.begin(), fr.end() - 1);
    return;
  }
  fr.erase(fr.begin() + escritos, fr.end());
}

}  // namespace util

}  // namespace editor
