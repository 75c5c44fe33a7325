/*
 * Runs edit commands on a document and keeps them for undo and redo: deshacer undoes the command
 * at indice before stepping back, and rehacer steps forward before executing.
 */
#include "editor/historial.h"

#include "editor/comandos.h"

namespace editor {

Historial::Historial() = default;
Historial::~Historial() = default;

void Historial::registrar(std::unique_ptr<ComandoEdicion> comando, nucleo::Documento& doc) {
  if (!comando) return;
  // The redo tail goes before the size test, so with 15 commands and indice 9, ten remain and the
  // oldest is kept.
  if (indice < int32_t(comandos.size()) - 1) comandos.resize(size_t(indice + 1));
  if (comandos.size() >= kMaximo) {
    comandos.erase(comandos.begin());
    --indice;
  }
  comando->ejecutar(doc);
  comandos.push_back(std::move(comando));
  indice = int32_t(comandos.size()) - 1;
}

void Historial::deshacer(nucleo::Documento& doc) {
  if (indice < 0) return;
  comandos[size_t(indice)]->deshacer(doc);
  --indice;
}

void Historial::rehacer(nucleo::Documento& doc) {
  if (!puedeRehacer()) return;
  ++indice;
  comandos[size_t(indice)]->ejecutar(doc);
}

void Historial::limpiar() {
  comandos.clear();
  indice = -1;
}

}  // namespace editor
