#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>

class QWidget;

namespace zorvani {

// What a window knows of the file it last loaded or saved, so that saving over it never silently
// throws away what another window or program wrote there since, and a file marked read-only is
// never replaced. One per window, beside its document:
//   - after a successful open or save: `vigia.recordar(ruta)`; for a new document `olvidar()`;
//   - before writing a document file (never an autosave copy): `antesDeGuardar`, then do as it says.
class VigiaArchivo {
public:
  enum class Paso { Guardar, GuardarComo, Cancelar };

  void recordar(const std::string& ruta);
  void olvidar();

  // Asks, in message boxes titled `programa` over `padre`, when `ruta` is read-only (offers
  // "Guardar como" or cancel) or when it is the file last recorded and changed on disk since
  // (overwrite, save under another name, or cancel). Guardar when there is nothing to ask.
  Paso antesDeGuardar(QWidget* padre, const QString& programa, const std::string& ruta) const;

  // Size and (with `conHash`) a hash of the bytes of the regular file at `ruta`.
  struct Huella {
    bool existe = false;
    uint64_t tam = 0;
    QByteArray hash;
  };
  static Huella huella(const std::string& ruta, bool conHash = true);
  // A file there that the user may not write, or whose mode lets no one write it.
  static bool soloLectura(const std::string& ruta);
  // The file at `ruta` differs from the one recorded (it is the recorded one, and still there): its
  // size, or else the hash of its bytes. Its time alone is no change: the same bytes under a new
  // time (the same work saved again elsewhere, a touch) lose nothing when replaced.
  bool cambioEnDisco(const std::string& ruta) const;

private:
  std::string ruta_;
  Huella conocida_;
};

}  // namespace zorvani
