#include "shared/interfaz/reserva_autosave.h"

#include <QLockFile>
#include <QStatusBar>

#include <sys/stat.h>

#include "shared/nucleo/carpeta_temporal.h"

namespace zorvani {

ReservaAutosave::ReservaAutosave(Generador g) : generador(std::move(g)) {}

ReservaAutosave::~ReservaAutosave() { soltar(); }

void ReservaAutosave::soltar() {
  bloqueo.reset();  // QLockFile's destructor unlocks
  actual.clear();
}

namespace {

std::unique_ptr<QLockFile> bloquear(const std::string& copia) {
  auto lock = std::make_unique<QLockFile>(QString::fromStdString(copia + ".lock"));
  // Held for the whole session, so age never makes it stale: only a dead owner does.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return nullptr;
  return lock;
}

// Modification time in nanoseconds; -1 when nothing readable is there.
int64_t modificada(const std::string& ruta) {
  struct stat st {};
  if (!archivoLegible(ruta) || stat(ruta.c_str(), &st) != 0) return -1;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

const std::string& ReservaAutosave::tomar(const std::string& ruta) { return tomarCopia(ruta, true); }

const std::string& ReservaAutosave::tomarVacia(const std::string& ruta) { return tomarCopia(ruta, false); }

const std::string& ReservaAutosave::tomarCopia(const std::string& ruta, bool conTrabajo) {
  soltar();
  // The first copy without work, held while the others are looked at: the fallback.
  std::unique_ptr<QLockFile> libre;
  std::string rutaLibre;
  int64_t masNueva = -1;
  for (int copia = 1; copia <= kMaxCopias; ++copia) {
    const std::string candidata = generador(ruta, copia);
    if (candidata.empty()) break;
    const int64_t cuando = modificada(candidata);
    if (cuando < 0) {
      if (!libre && (libre = bloquear(candidata))) {
        rutaLibre = candidata;
        if (!conTrabajo) break;
      }
      continue;
    }
    if (!conTrabajo || cuando <= masNueva) continue;
    // Work left here: ours only when the instance that wrote it is gone.
    if (auto lock = bloquear(candidata)) {
      bloqueo = std::move(lock);
      actual = candidata;
      masNueva = cuando;
    }
  }
  if (!bloqueo && libre) {
    bloqueo = std::move(libre);
    actual = rutaLibre;
  }
  return actual;
}

void ReservaAutosave::avisarSinCopia(QStatusBar* barra) {
  if (avisado || !barra) return;
  avisado = true;
  // No private folder for the copy: better none than one others can read.
  barra->showMessage(QString::fromUtf8("No se guardan copias automáticas: no hay una carpeta privada para ellas."),
                     15000);
}

bool ReservaAutosave::hayPendiente() const { return bloqueo && archivoLegible(actual); }

}  // namespace zorvani
