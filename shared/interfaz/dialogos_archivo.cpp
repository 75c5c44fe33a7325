/*
 * Runs a save dialog and then, if the caller insists on a suffix, corrects the chosen name and
 * asks again where the dialog could not have.
 */
#include "shared/interfaz/dialogos_archivo.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

namespace zorvani {

QString pedirRutaGuardar(QWidget* padre, const QString& titulo, const QString& propuesto, const QString& filtro,
                         const QString& sufijo, bool sufijoObligado, const QStringList& otrosSufijos) {
  QFileDialog dialogo(padre, titulo, QString(), filtro);
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  dialogo.setDefaultSuffix(sufijo);
  if (!propuesto.isEmpty()) dialogo.selectFile(propuesto);
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return QString();
  QString ruta = dialogo.selectedFiles().first();
  if (ruta.isEmpty()) return QString();
  const QString punto = QLatin1Char('.') + sufijo;
  const bool otroFormato = std::any_of(otrosSufijos.begin(), otrosSufijos.end(), [&](const QString& s) {
    return ruta.endsWith(QLatin1Char('.') + s, Qt::CaseInsensitive);
  });
  // With the suffix pdf, "acta.txt" becomes "acta.txt.pdf", while "acta.PDF" stays, as case is
  // ignored.
  if (sufijoObligado && !otroFormato && !ruta.endsWith(punto, Qt::CaseInsensitive)) {
    ruta += punto;
    // The dialog only asked about the name as typed, not about this longer one. Any reply but Yes
    // counts as a cancelled save.
    if (QFileInfo::exists(ruta) &&
        QMessageBox::question(padre, titulo,
                              QStringLiteral("«%1» ya existe. ¿Querés reemplazarlo?").arg(QFileInfo(ruta).fileName()),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      return QString();
  }
  return ruta;
}

}  // namespace zorvani
