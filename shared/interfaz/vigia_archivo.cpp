/*
 * Compares a file on disk with a fingerprint taken earlier, to decide whether a save may go ahead.
 * `recordar` stores the path with its size and hash, and `antesDeGuardar` checks for read-only
 * first and for changes second, asking the user only when one applies. It writes nothing and does
 * not update the record, so `recordar` has to follow each completed save; otherwise the window's
 * own changes would look like someone else's.
 */
#include "shared/interfaz/vigia_archivo.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "shared/nucleo/binario.h"

namespace zorvani {

// A file that cannot be opened as a regular file gives the default value, with `existe` false.
// Without `conHash` the hash stays empty, so such a result is good only for comparing sizes.
VigiaArchivo::Huella VigiaArchivo::huella(const std::string& ruta, bool conHash) {
  Huella h;
  const int fd = abrirRegular(ruta);
  if (fd < 0) return h;
  struct stat st {};
  if (fstat(fd, &st) == 0) {
    h.existe = true;
    h.tam = uint64_t(st.st_size);
  }
  if (h.existe && conHash) {
    // Read in pieces: the file may be large, and only its hash is kept.
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    QByteArray trozo(1 << 20, Qt::Uninitialized);
    for (;;) {
      const ssize_t n = read(fd, trozo.data(), size_t(trozo.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      hash.addData(QByteArrayView(trozo.constData(), n));
    }
    h.hash = hash.result();
  }
  close(fd);
  return h;
}

bool VigiaArchivo::soloLectura(const std::string& ruta) {
  struct stat st {};
  if (ruta.empty() || stat(ruta.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The mode counts on its own: the administrator may write anything, yet a file marked
  // read-only is still not to be replaced.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  // `errno` is read only after `access` fails, and other errors do not count as read-only.
  return access(ruta.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
}

void VigiaArchivo::recordar(const std::string& ruta) {
  ruta_ = ruta;
  conocida_ = huella(ruta);
}

void VigiaArchivo::olvidar() {
  ruta_.clear();
  conocida_ = Huella();
}

bool VigiaArchivo::cambioEnDisco(const std::string& ruta) const {
  // Saving to a path other than the recorded one is not compared at all.
  if (ruta.empty() || ruta != ruta_) return false;
  // The size is checked first because it needs no reading: 1200 against 1250 bytes is already a
  // change. Only equal sizes cost a full read for the hash.
  const Huella ahora = huella(ruta, false);
  // Gone since: saving puts it back, nothing of anyone's is lost.
  if (!ahora.existe) return false;
  if (!conocida_.existe) return false;  // nothing known to compare with
  if (ahora.tam != conocida_.tam) return true;
  return huella(ruta).hash != conocida_.hash;
}

VigiaArchivo::Paso VigiaArchivo::antesDeGuardar(QWidget* padre, const QString& programa, const std::string& ruta) const {
  const QString nombre = QFileInfo(QString::fromStdString(ruta)).fileName();
  if (soloLectura(ruta)) {
    QMessageBox caja(QMessageBox::Warning, programa,
                     QStringLiteral("«%1» es de solo lectura: no se puede reemplazar.\n"
                                    "¿Querés guardar tu trabajo con otro nombre?")
                         .arg(nombre),
                     QMessageBox::Cancel, padre);
    // Plain text keeps a file name that contains markup from being rendered as such.
    caja.setTextFormat(Qt::PlainText);
    QPushButton* como = caja.addButton(QStringLiteral("Guardar como…"), QMessageBox::AcceptRole);
    caja.setDefaultButton(como);
    caja.exec();
    // Closing the box counts as cancelling, like any answer other than the save-as button.
    return caja.clickedButton() == como ? Paso::GuardarComo : Paso::Cancelar;
  }
  if (!cambioEnDisco(ruta)) return Paso::Guardar;
  QMessageBox caja(QMessageBox::Warning, programa,
                   QStringLiteral("«%1» cambió en el disco desde que lo abriste o guardaste en esta ventana: "
                                  "quizás lo guardaron desde otra ventana.\n"
                                  "Si lo reemplazás, se pierde lo que tiene ahora. ¿Qué querés hacer?")
                       .arg(nombre),
                   QMessageBox::Cancel, padre);
  caja.setTextFormat(Qt::PlainText);
  QPushButton* reemplazar = caja.addButton(QStringLiteral("Reemplazar"), QMessageBox::DestructiveRole);
  QPushButton* como = caja.addButton(QStringLiteral("Guardar como…"), QMessageBox::AcceptRole);
  // Enter picks saving under another name, so replacing takes a deliberate choice.
  caja.setDefaultButton(como);
  caja.exec();
  if (caja.clickedButton() == reemplazar) return Paso::Guardar;
  if (caja.clickedButton() == como) return Paso::GuardarComo;
  return Paso::Cancelar;
}

}  // namespace zorvani
