#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editor/comando.h"
#include "nucleo/presentacion.h"

namespace editor {

// Undoable commands on the slide list and on a slide's own properties.

class CmdAgregarDiapositiva : public Comando {
public:
  explicit CmdAgregarDiapositiva(uint64_t indice) : indice(indice) {}
  // Inserts `contenido` instead of a default slide (a duplicate), so redo brings the copy back.
  CmdAgregarDiapositiva(uint64_t indice, nucleo::Diapositiva contenido)
      : indice(indice), contenido(std::move(contenido)) {}
  void aplicar(nucleo::Presentacion& p) override;
  void revertir(nucleo::Presentacion& p) override;
  std::string nombre() const override { return "Nueva diapositiva"; }

  uint64_t indice;
  std::optional<nucleo::Diapositiva> contenido;
};

class CmdEliminarDiapositiva : public Comando {
public:
  explicit CmdEliminarDiapositiva(uint64_t indice) : indice(indice) {}
  void aplicar(nucleo::Presentacion& p) override;
  void revertir(nucleo::Presentacion& p) override;
  std::string nombre() const override { return "Eliminar diapositiva"; }
  // A presentation keeps at least one slide: deleting the only one is refused.
  bool admisible(const nucleo::Presentacion& p) const override;

  uint64_t indice;
  nucleo::Diapositiva guardada;
  // Whether the last aplicar removed a slide; an out-of-range one must not put `guardada` back.
  bool eliminada = false;
};

class CmdMoverDiapositiva : public Comando {
public:
  CmdMoverDiapositiva(uint64_t desde, uint64_t hasta) : desde(desde), hasta(hasta) {}
  void aplicar(nucleo::Presentacion& p) override;
  void revertir(nucleo::Presentacion& p) override;
  std::string nombre() const override { return "Mover diapositiva"; }

  uint64_t desde;
  uint64_t hasta;
};

class CmdPropiedadesDiapositiva : public Comando {
public:
  CmdPropiedadesDiapositiva(uint64_t indice, int32_t duracion, nucleo::Transicion transicion,
                            uint32_t fondo)
      : indice(indice), duracion(duracion), transicion(transicion), fondo(fondo) {}
  void aplicar(nucleo::Presentacion& p) override;
  void revertir(nucleo::Presentacion& p) override;
  std::string nombre() const override { return "Propiedades de diapositiva"; }

  uint64_t indice;
  int32_t duracion;
  nucleo::Transicion transicion;
  uint32_t fondo;
  int32_t duracionAnterior = 0;
  nucleo::Transicion transicionAnterior;
  uint32_t fondoAnterior = 0;
};

}  // namespace editor
