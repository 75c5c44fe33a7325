/*
 * Runs a modal save dialog and returns the chosen path.
 */
#include "shared/interfaz/dialogo_guardar.h"

#include <QFileDialog>
#include <QFileInfo>

namespace zorvani {

QString pedirRutaGuardar(QWidget* padre, const QString& titulo, const QString& inicial, const QString& filtro,
                         const QString& sufijo) {
  const QFileInfo info(inicial);
  // For a bare name such as "acta.pdf" path() would be ".", so only an absolute path sets the
  // folder; otherwise the dialog picks its own.
  QFileDialog dialogo(padre, titulo, info.isAbsolute() ? info.path() : QString(), filtro);
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  dialogo.setDefaultSuffix(sufijo);
  dialogo.selectFile(info.fileName());
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return QString();
  return dialogo.selectedFiles().first();
}

}  // namespace zorvani
