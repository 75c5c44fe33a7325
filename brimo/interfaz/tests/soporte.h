#pragma once

#include <string>

#include "editor/editor.h"
#include "nucleo/documento.h"

// The joined run texts of block `nodo` of section 0 (empty for a block that is no paragraph).
inline std::string texto(const nucleo::Documento& d, size_t nodo = 0) {
  std::string s;
  if (const auto* p = std::get_if<nucleo::Parrafo>(&d.secciones[0].nodos[nodo]))
    for (const auto& f : p->fragmentos) s += f.texto;
  return s;
}

// How many steps the history can undo, leaving the document as it was.
inline int pasosDeshacer(editor::Editor& e) {
  int n = 0;
  while (e.historial.puedeDeshacer()) e.historial.deshacer(e.documento), ++n;
  for (int i = 0; i < n; ++i) e.historial.rehacer(e.documento);
  return n;
}
