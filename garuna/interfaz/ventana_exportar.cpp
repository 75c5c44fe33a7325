/*
 * Exports the presentation to PDF or MP4 and imports PowerPoint files. Both exports commit typed
 * text, ask for a path and run the exporter on the calling thread, with a callback that moves a
 * progress dialog, processes pending events and reports cancellation. The import first settles
 * unsaved changes, then reads into a separate presentation that replaces the open one only on
 * success. Outcomes go to the status bar, failures to a message box.
 */
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStatusBar>
#include <algorithm>
#include <climits>

#include "exportacion/pdf.h"
#include "exportacion/video.h"
#include "importacion/pptx.h"
#include "interfaz/garuna_widget.h"
#include "interfaz/ventana.h"
#include "shared/interfaz/dialogo_guardar.h"

namespace interfaz {
namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

}  // namespace

void VentanaPrincipal::exportarPdf() {
  // What is typed in the text overlay belongs in the file.
  vistaDiapositiva->confirmarEdicionTexto();
  const QString ruta = zorvani::pedirRutaGuardar(this, "Exportar PDF", "presentacion.pdf", "PDF (*.pdf)", "pdf");
  if (ruta.isEmpty()) return;
  // A long deck takes seconds: the progress dialog of the video export, and the window keeps
  // answering between pages.
  const int total = int(std::min<size_t>(presentacion.diapositivas.size(), INT_MAX - 1));
  // The extra step keeps the dialog open until the exporter returns: with 10 slides the maximum is
  // 11, while the callback never goes past 10. Reaching the maximum resets and hides the dialog.
  QProgressDialog progreso(u("Exportando PDF…"), "Cancelar", 0, total + 1, this);
  progreso.setWindowModality(Qt::WindowModal);
  // Shows the dialog without the usual wait of a few seconds.
  progreso.setMinimumDuration(0);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  const bool bien = exportacion::exportarPdf(presentacion, renderizador, ruta.toStdString(),
                                             [&progreso, total](size_t hechas, size_t) {
                                               // hechas counts finished pages, so 3 finished of 10
                                               // reads "página 4 de 10".
                                               progreso.setLabelText(u("Exportando PDF: página %1 de %2…")
                                                                         .arg(qulonglong(hechas) + 1)
                                                                         .arg(total));
                                               progreso.setValue(int(std::min<size_t>(hechas, size_t(total))));
                                               // The export occupies this thread, so a click on
                                               // Cancel is noticed only when events are processed
                                               // here.
                                               QCoreApplication::processEvents();
                                               return !progreso.wasCanceled();
                                             });
  // Restored before the outcome is examined, so none of the returns below leaves the busy cursor
  // on.
  QApplication::restoreOverrideCursor();
  // Read before the final setValue, because the reset it triggers clears the cancelled flag.
  const bool cancelado = progreso.wasCanceled();
  progreso.setValue(total + 1);
  if (cancelado) {
    statusBar()->showMessage(u("Exportación cancelada"), 4000);
    return;
  }
  if (!bien) {
    QMessageBox::warning(this, "Garuna", "No se pudo exportar el PDF.", QMessageBox::Ok);
    return;
  }
  statusBar()->showMessage("PDF exportado", 4000);
}

void VentanaPrincipal::exportarVideo() {
  vistaDiapositiva->confirmarEdicionTexto();
  const QString ruta =
      zorvani::pedirRutaGuardar(this, "Exportar video", "presentacion.mp4", "Video MP4 (*.mp4)", "mp4");
  if (ruta.isEmpty()) return;
  QStringList vacios;
  // Collects the names of clips without audio data. The box that lists them has only an OK button:
  // it informs, and the export goes on without them.
  for (const nucleo::CanalAudio& canal : presentacion.canales)
    for (const nucleo::ClipAudio& clip : canal.clips)
      if (clip.datos.empty()) vacios << QString::fromStdString(clip.nombre);
  if (!vacios.isEmpty()) {
    QMessageBox caja(QMessageBox::Warning, "Garuna",
                     u("Estos clips de audio no tienen datos y se omitirán:\n· ") + vacios.join(u("\n· ")),
                     QMessageBox::Ok, this);
    // Clip names come from files.
    caja.setTextFormat(Qt::PlainText);
    caja.exec();
  }
  QProgressDialog progreso(u("Exportando video…"), "Cancelar", 0, 1000, this);
  progreso.setWindowModality(Qt::WindowModal);
  progreso.setMinimumDuration(0);
  std::string error;
  const bool bien = exportacion::exportarVideo(presentacion, renderizador, ruta.toStdString(), 30,
                                               [&progreso](double p) {
                                                 // The fraction is scaled to the dialog's 0 to 1000
                                                 // range and truncated: 0.4237 becomes 423.
                                                 progreso.setValue(int(p * 1000));
                                                 QCoreApplication::processEvents();
                                                 return !progreso.wasCanceled();
                                               },
                                               error);
  const bool cancelado = progreso.wasCanceled();
  progreso.setValue(1000);
  // Success is tested first, unlike in the PDF export: a cancel that arrives too late to stop the
  // video still reports it as exported.
  if (bien) statusBar()->showMessage("Video exportado", 4000);
  else if (cancelado) statusBar()->showMessage(u("Exportación cancelada"), 4000);
  else
    QMessageBox::warning(this, "Garuna", u("No se pudo exportar el video.\n") + QString::fromStdString(error),
                         QMessageBox::Ok);
}

void VentanaPrincipal::importarPowerPoint() {
  vistaDiapositiva->confirmarEdicionTexto();
  // Unsaved work is settled before the import dialogs; cancelling here, or a save that does not
  // complete, ends the import.
  if (!confirmarDescarte()) return;
  const QString titulo = u("Importar presentación PowerPoint");
  const auto respuesta = QMessageBox::warning(
      this, titulo,
      u("Garuna va a crear una copia de la presentación en su propio formato.\n\n"
        "• El archivo original de PowerPoint no se modifica.\n"
        "• El resultado puede verse diferente, especialmente las animaciones y transiciones, que se descartan y se "
        "pueden rehacer con las herramientas de Garuna.\n\n"
        "¿Querés continuar?"),
      QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::NoButton);
  if (respuesta != QMessageBox::Yes) return;
  const QString ruta =
      QFileDialog::getOpenFileName(this, titulo, QString(), "Presentaciones de PowerPoint (*.pptx)");
  if (ruta.isEmpty()) return;
  // A local target, so a failed import returns with the open document as it was.
  nucleo::Presentacion importada;
  importacion::Informe informe;
  if (!importacion::importarPptx(ruta.toStdString(), importada, informe)) {
    QMessageBox::warning(this, "Garuna", QString::fromStdString(informe.error), QMessageBox::Ok);
    return;
  }
  if (!informe.omitidos.empty()) {
    QString texto = u("Estos elementos no se pudieron traducir y se omitieron:\n");
    // One line for each kind of element left out, with its count: a label met three times ends in
    // "(3)".
    for (const auto& [etiqueta, cuenta] : informe.omitidos)
      texto += u("\n· %1 (%2)").arg(QString::fromStdString(etiqueta)).arg(cuenta);
    texto += u("\n\nLas animaciones y transiciones se pueden rehacer con las herramientas de Garuna.");
    QMessageBox::information(this, "Elementos omitidos", texto, QMessageBox::Ok);
  }
  // The presentation is moved into the window, so importada must not be used after this.
  instalarPresentacion(std::move(importada));
  // Comes after the installation because it reads the new document's path. Without the argument it
  // reserves a copy that holds no work, so no recovery is offered over the import.
  actualizarRutaAutosave();
  statusBar()->showMessage(u("Presentación importada"), 4000);
}

}  // namespace interfaz
