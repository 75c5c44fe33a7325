#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

class QLockFile;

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
//   - whenever the document's path is set (start, new, open, save as): `reserva.tomar(doc.ruta)`;
//     the previous copy's lock is released. Discard the old copy BEFORE calling it on a save.
//   - the autosave tick writes to `reserva.ruta()` (empty: no private folder, do not autosave);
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

  // Releases the copy held so far and holds the first copy of `ruta` no other instance holds.
  // Returns its path; empty when none can be had (no private folder, or every copy held).
  const std::string& tomar(const std::string& ruta);
  // Releases the lock (the copy itself is left as it is).
  void soltar();

  const std::string& ruta() const { return actual; }
  bool retenida() const { return bloqueo != nullptr; }
  // A copy waits at the held path: work left by an instance that ended without saving.
  bool hayPendiente() const;

  // Copies one document may have at once (instances opening it together).
  static constexpr int kMaxCopias = 100;

private:
  Generador generador;
  std::unique_ptr<QLockFile> bloqueo;
  std::string actual;
};

}  // namespace zorvani
