/*
 * Declares the commands that edit elements and groups on a single slide, naming the slide by index
 * and elements or groups by id. Their public fields hold either what to do, set by the
 * constructor, or what to restore, which deletion, layer changes, grouping and ungrouping fill
 * during aplicar. Replacement and transformation instead receive both states ready-made, so each
 * direction is one call to fijar.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/comando.h"
#include "editor/geometria.h"
#include "nucleo/presentacion.h"

namespace editor {

// Undoable commands on the elements of one slide. Media bytes are shared between copies of an
// element, so the before/after copies these commands keep cost little beyond the element itself.

class CmdAgregarElemento : public Comando {
public:
  // The element must already carry its final id, since undo erases by that id.
  CmdAgregarElemento(uint64_t diapositiva, nucleo::Elemento elemento);
  void aplicar(nucleo::Presentacion& p) override;
  void revertir(nucleo::Presentacion& p) override;
  std::string nombre() const override { return "Insertar elemento"; }
  bool admisible(const nucleo::Presentacion& p) const override;

  uint64_t diapositiva;
  nucleo::Elemento elemento;
};

// Elements that are not listed keep their order, and undo puts the removed ones back at their old
// positions.
class CmdEliminarElementos : public Comando {
public:
  CmdEliminarElementos(uint64_t diapositiva, std::vector<uint64_t> ids);
  void aplicar(nucleo::Presentacion& p) override;
  void revertir(nucleo::Presentacion& p) override;
  std::string nombre() const override { return "Eliminar"; }

  uint64_t diapositiva;
  std::vector<uint64_t> ids;
  // In ascending position order, which reinsertion depends on; empty until the first aplicar.
  std::vector<std::pair<uint64_t, nucleo::Elemento>> eliminados;  // (position before, copy)
};

// Swaps one whole element for another version of itself: both copies must have the same id, or
// admisible refuses the command.
class CmdReemplazarElemento : public Comando {
public:
  CmdReemplazarElemento(uint64_t diapositiva, nucleo::Elemento antes, nucleo::Elemento despues,
                        std::string nombre);
  void aplicar(nucleo::Presentacion& p) override { fijar(p, despues); }
  void revertir(nucleo::Presentacion& p) override { fijar(p, antes); }
  std::string nombre() const override { return nombreAccion; }
  bool admisible(const nucleo::Presentacion& p) const override;
  // Does nothing when the slide or the element is missing.
  void fijar(nucleo::Presentacion& p, const nucleo::Elemento& e);

  uint64_t diapositiva;
  nucleo::Elemento antes;
  nucleo::Elemento despues;
  std::string nombreAccion;
};

// Changes several elements as one undo step and keeps only their geometry, so other properties are
// not rolled back with it.
class CmdTransformar : public Comando {
public:
  CmdTransformar(uint64_t diapositiva, std::vector<GeometriaElemento> antes,
                 std::vector<GeometriaElemento> despues, std::string nombre);
  void aplicar(nucleo::Presentacion& p) override { fijar(p, despues); }
  void revertir(nucleo::Presentacion& p) override { fijar(p, antes); }
  std::string nombre() const override { return nombreAccion; }
  bool admisible(const nucleo::Presentacion& p) const override;
  void fijar(nucleo::Presentacion& p, const std::vector<GeometriaElemento>& lista);

  uint64_t diapositiva;
  std::vector<GeometriaElemento> antes;
  std::vector<GeometriaElemento> despues;
  std::string nombreAccion;
};

class CmdCambiarCapas : public Comando {
public:
  CmdCambiarCapas(uint64_t diapositiva, std::vector<std::pair<uint64_t, int32_t>> capas,
                  std::string nombre);
  void aplicar(nucleo::Presentacion& p) override;
  void revertir(nucleo::Presentacion& p) override;
  std::string nombre() const override { return nombreAccion; }

  uint64_t diapositiva;
  // (element, new layer), applied in list order, so for a repeated id the last entry wins.
  std::vector<std::pair<uint64_t, int32_t>> capas;
  // (element, layer before), refilled by each aplicar that finds its slide.
  std::vector<std::pair<uint64_t, int32_t>> anteriores;
  std::string nombreAccion;
};

class CmdAgrupar : public Comando {
public:
  CmdAgrupar(uint64_t diapositiva, std::vector<uint64_t> ids, uint64_t idGrupo,
             std::string nombreGrupo);
  void aplicar(nucleo::Presentacion& p) override;
  void revertir(nucleo::Presentacion& p) override;
  std::string nombre() const override { return "Agrupar"; }

  uint64_t diapositiva;
  std::vector<uint64_t> ids;
  // Fixed at construction, so a redo recreates the group under the same id.
  uint64_t idGrupo;
  std::string nombreGrupo;
  std::vector<std::pair<uint64_t, uint64_t>> gruposAnteriores;  // (element, previous group)
};

class CmdDesagrupar : public Comando {
public:
  CmdDesagrupar(uint64_t diapositiva, uint64_t idGrupo);
  void aplicar(nucleo::Presentacion& p) override;
  void revertir(nucleo::Presentacion& p) override;
  std::string nombre() const override { return "Desagrupar"; }

  uint64_t diapositiva;
  // Elements in this group are set to 0, the value for no group.
  uint64_t idGrupo;
  std::string nombreGrupo;
  std::vector<uint64_t> miembros;  // in element-list order
  // The removed group records with their places, so that undo puts back exactly what was there.
  std::vector<std::pair<uint64_t, nucleo::Grupo>> registros;
};

}  // namespace editor
