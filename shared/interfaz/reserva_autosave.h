#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

class QLockFile;
class QStatusBar;

namespace zorvani {

// The autosave copy one running instance holds for its open document. A `QLockFile` named as the
// copy plus ".lock" marks it as taken, so a second instance of the program neither offers the first
// one's work as "unsaved work" nor deletes it: it takes the next free numbered copy instead
// ("…_2", "…_3"). A lock left by a crashed instance is stale (its process is gone) and is taken
// over, so the crashed work is offered as before.
//
// How an editor's window uses it (one per window, beside its document):
//   ReservaAutosave reserva{[](const std::string& ruta, int copia) {
//     return nucleo::Autosave::generarRuta(ruta, copia); }};
//   - at start and after an open, before offering recovery: `reserva.tomar(doc.ruta)`; it takes the
//     newest copy of that document that crashed work left and no running instance holds, so every
//     such copy (the base one and the numbered ones) is offered at one start after another;
//   - for a new document and after a save: `reserva.tomarVacia(doc.ruta)`, a copy holding no one's
//     work, so no copy waiting to be offered is written over. Discard the old copy BEFORE a save's;
//   - the previous copy's lock is released by either;
//   - the autosave tick writes to `reserva.ruta()` (empty: no private folder, do not autosave: call
//     `avisarSinCopia` instead);
//   - recovery: offer only when `reserva.hayPendiente()`; "No" deletes `reserva.ruta()`;
//   - a successful save or "discard changes" deletes `reserva.ruta()` as before.
// The lock is released when the window (and so the reservation) is destroyed.
class ReservaAutosave {
public:
  // Names copy number `copia` (1, 2, …) of a document at `ruta` ("" for untitled).
  using Generador = std::function<std::string(const std::string& ruta, int copia)>;

  explicit ReservaAutosave(Generador generador);
  ~ReservaAutosave();
  ReservaAutosave(const ReservaAutosave&) = delete;
  ReservaAutosave& operator=(const ReservaAutosave&) = delete;

  // Releases the copy held so far and holds, of the copies of `ruta` no other instance holds, the
  // newest that holds work, or else the first. Returns its path; empty when none can be had (no
  // private folder, or every copy held).
  const std::string& tomar(const std::string& ruta);
  // The same, but only a copy that holds no work: one another instance left stays to be offered.
  const std::string& tomarVacia(const std::string& ruta);
  // Releases the lock (the copy itself is left as it is).
  void soltar();

  const std::string& ruta() const { return actual; }
  bool retenida() const { return bloqueo != nullptr; }
  // A copy waits at the held path: work left by an instance that ended without saving.
  bool hayPendiente() const;

  // An autosave tick found unsaved work and no copy to write it to: the first time, says so in
  // `barra`, in the same words in every editor.
  void avisarSinCopia(QStatusBar* barra);

  // Copies one document may have at once (instances opening it together).
  static constexpr int kMaxCopias = 100;

private:
  const std::string& tomarCopia(const std::string& ruta, bool conTrabajo);

  Generador generador;
  bool avisado = false;
  std::unique_ptr<QLockFile> bloqueo;
  std::string actual;
};

}  // namespace zorvani
