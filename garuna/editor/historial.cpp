/*
 * Runs commands against a presentation and walks back and forth over them: those below indice_ are
 * applied, those from it on are undone. Undo reverts the command just under the cursor and redo
 * applies the one at it, so both go in strict order.
 */
#include "editor/historial.h"

#include "nucleo/presentacion.h"

namespace editor {

bool Historial::ejecutar(std::unique_ptr<Comando> comando, nucleo::Presentacion& p) {
  if (!comando || !comando->admisible(p)) return false;
  comando->aplicar(p);
  p.modificado = true;
  // With 5 commands and 2 undone, indice_ is 3: the last 2 go and the new one becomes the fourth.
  comandos_.resize(indice_);
  comandos_.push_back(std::move(comando));
  if (comandos_.size() > kMaximoPasos) comandos_.erase(comandos_.begin());
  indice_ = comandos_.size();
  return true;
}

bool Historial::deshacer(nucleo::Presentacion& p) {
  if (indice_ == 0) return false;
  --indice_;
  comandos_[indice_]->revertir(p);
  p.modificado = true;
  return true;
}

bool Historial::rehacer(nucleo::Presentacion& p) {
  if (indice_ >= comandos_.size()) return false;
  comandos_[indice_]->aplicar(p);
  ++indice_;
  p.modificado = true;
  return true;
}

void Historial::limpiar() {
  // Oldest first, as the commands were made.
  for (auto& c : comandos_) c.reset();
  comandos_.clear();
  indice_ = 0;
}

std::string Historial::nombreDeshacer() const {
  return indice_ == 0 ? std::string() : comandos_[indice_ - 1]->nombre();
}

std::string Historial::nombreRehacer() const {
  return indice_ >= comandos_.size() ? std::string() : comandos_[indice_]->nombre();
}

}  // namespace editor
