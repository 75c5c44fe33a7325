#include "shared/interfaz/reserva_autosave.h"

#include <QLockFile>

#include "shared/nucleo/carpeta_temporal.h"

namespace zorvani {

ReservaAutosave::ReservaAutosave(Generador g) : generador(std::move(g)) {}

ReservaAutosave::~ReservaAutosave() { soltar(); }

void ReservaAutosave::soltar() {
  bloqueo.reset();  // QLockFile's destructor unlocks
  actual.clear();
}

const std::string& ReservaAutosave::tomar(const std::string& ruta) {
  soltar();
  for (int copia = 1; copia <= kMaxCopias; ++copia) {
    const std::string candidata = generador(ruta, copia);
    if (candidata.empty()) break;
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(candidata + ".lock"));
    // Held for the whole session, so age never makes it stale: only a dead owner does.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
      bloqueo = std::move(lock);
      actual = candidata;
      break;
    }
  }
  return actual;
}

bool ReservaAutosave::hayPendiente() const { return bloqueo && archivoLegible(actual); }

}  // namespace zorvani
