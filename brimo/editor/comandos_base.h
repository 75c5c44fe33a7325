#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "nucleo/modelo.h"

namespace nucleo {
class Documento;
}

namespace editor {

// An undoable edit. `ejecutar` runs at registration and at every redo; a command that found
// nothing to do must leave the document exactly as it was on undo, too.
class ComandoEdicion {
public:
  virtual ~ComandoEdicion() = default;
  virtual void ejecutar(nucleo::Documento& doc) = 0;
  virtual void deshacer(nucleo::Documento& doc) = 0;
};

// Sub-commands applied first to last and undone last to first.
class ComandoCompuesto : public ComandoEdicion {
public:
  ComandoCompuesto() = default;
  explicit ComandoCompuesto(std::vector<std::unique_ptr<ComandoEdicion>> c) : comandos(std::move(c)) {}

  std::vector<std::unique_ptr<ComandoEdicion>> comandos;

  void ejecutar(nucleo::Documento& doc) override;
  void deshacer(nucleo::Documento& doc) override;
};

// Changes the body nodes of one section; undo puts back the nodes desde..hasta copied before the
// first application. Image pixels are shared by the copy, not duplicated.
class ComandoRangoNodos : public ComandoEdicion {
public:
  ComandoRangoNodos(int32_t seccion, int32_t desde, int32_t hasta) : seccion(seccion), desde(desde), hasta(hasta) {}

  int32_t seccion;
  int32_t desde;
  int32_t hasta;
  std::vector<nucleo::Nodo> copia;
  int32_t cuenta = 0;
  bool copiado = false;

  void ejecutar(nucleo::Documento& doc) override;
  void deshacer(nucleo::Documento& doc) override;
  virtual void mutar(std::vector<nucleo::Nodo>& nodos) = 0;
};

// Run helpers shared by every text-changing command and by the editor.
namespace util {

int32_t longitudParrafo(const nucleo::Parrafo& p);
// (run, offset inside it) of a paragraph offset; on a boundary the earlier run. Past the end:
// the end of the last run; no runs: (0, 0).
std::pair<int32_t, int32_t> fragmentoEnOffset(const nucleo::Parrafo& p, int offset);
// Makes a run start at `offset` and returns its index (the run count at the end).
int32_t asegurarCorteEn(nucleo::Parrafo& p, int offset);
// Merges neighbours of equal format and drops empty runs, in one pass; leaves at least one run.
void fusionarFragmentosIguales(nucleo::Parrafo& p);

}  // namespace util

}  // namespace editor
