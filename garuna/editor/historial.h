#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "editor/comando.h"

namespace editor {

// The undo history: at most 15 commands and a cursor (`indice`) between the applied ones and
// those that can be redone.
class Historial {
public:
  static constexpr size_t kMaximoPasos = 15;

  // Applies the command, marks the presentation modified, drops the redo tail and keeps the newest
  // 15. False (command destroyed, nothing changed) when the command is null or not admissible.
  bool ejecutar(std::unique_ptr<Comando> comando, nucleo::Presentacion& p);
  bool deshacer(nucleo::Presentacion& p);
  bool rehacer(nucleo::Presentacion& p);
  void limpiar();

  std::string nombreDeshacer() const;
  std::string nombreRehacer() const;
  bool puedeDeshacer() const { return indice_ > 0; }
  bool puedeRehacer() const { return indice_ < comandos_.size(); }

  size_t indice() const { return indice_; }
  size_t cantidad() const { return comandos_.size(); }
  const std::vector<std::unique_ptr<Comando>>& comandos() const { return comandos_; }

private:
  std::vector<std::unique_ptr<Comando>> comandos_;
  size_t indice_ = 0;
};

}  // namespace editor
