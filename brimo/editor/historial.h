#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace nucleo {
class Documento;
}

namespace editor {

class ComandoEdicion;

// At most 15 undoable commands; `indice` is the last applied one (-1: nothing to undo).
class Historial {
public:
  static constexpr size_t kMaximo = 15;

  Historial();
  ~Historial();
  Historial(const Historial&) = delete;
  Historial& operator=(const Historial&) = delete;

  std::vector<std::unique_ptr<ComandoEdicion>> comandos;
  int32_t indice = -1;

  // Applies the command and keeps it, dropping the redo tail and, past 15, the oldest command.
  void registrar(std::unique_ptr<ComandoEdicion> comando, nucleo::Documento& doc);
  bool puedeDeshacer() const { return indice >= 0; }
  bool puedeRehacer() const { return indice < int32_t(comandos.size()) - 1; }
  void deshacer(nucleo::Documento& doc);
  void rehacer(nucleo::Documento& doc);
  void limpiar();
};

}  // namespace editor
