#include <chrono>
#include <system_error>

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include "interfaz/barra_tiempo.h"
#include "interfaz/garuna_widget.h"
#include "interfaz/inspector.h"
#include "interfaz/panel_diapositivas.h"
#include "interfaz/ventana.h"
#include "nucleo/serializador.h"
#include "shared/interfaz/dialogo_guardar.h"
#include "shared/interfaz/motivo_apertura.h"

namespace interfaz {
namespace {

const char kFiltro[] = "Presentaciones de Garuna (*.grz)";

void avisar(QWidget* padre, const QString& texto) {
  QMessageBox::warning(padre, "Garuna", texto, QMessageBox::Ok);
}

void avisar(QWidget* padre, const char* texto) { avisar(padre, QString::fromUtf8(texto)); }

const char kNoAbre[] = "No se pudo abrir el archivo.";

// Why `ruta` cannot be opened (missing, unreadable, no file at all); empty when it can.
QString motivoNoAbre(const std::string& ruta) { return zorvani::motivoNoSeAbre(ruta, QString::fromUtf8(kNoAbre)); }

}  // namespace

int VentanaPrincipal::preguntarDescarte() {
  QMessageBox caja(QMessageBox::Question, "Garuna", QString::fromUtf8("Hay cambios sin guardar. ¿Querés guardarlos?"),
                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  caja.setDefaultButton(QMessageBox::NoButton);
  caja.exec();
  return caja.standardButton(caja.clickedButton());
}

bool VentanaPrincipal::confirmarDescarte() {
  if (!presentacion.modificado) return true;
  switch (preguntarDescarte()) {
    case QMessageBox::Save: return guardar();
    case QMessageBox::Discard:
      esperarAutoguardado();
      nucleo::Autosave::descartar(rutaAutosave);
      return true;
    default: return false;
  }
}

void VentanaPrincipal::instalarPresentacion(nucleo::Presentacion&& nueva) {
  detenerPlayLocal();
  presentacion = std::move(nueva);
  editor.fijarPresentacion(&presentacion);
  motor.presentacion = &presentacion;
  motor.detener();
  // The playhead's old time means nothing in another document: it starts over at 0 s.
  motor.actual = motor.destino = 0;
  motor.tiempo = motor.tiempoTransicion = 0;
  renderizador.limpiarCacheImagenes();
  panelDiapositivas->refrescar();
  barraTiempo->documentoReemplazado();
  barraTiempo->refrescar();
  inspector->sincronizar();
  vistaDiapositiva->fijarTiempoPreview(-1);
  actualizarTitulo();
  // The history went with the old document.
  actualizarBotonesHistorial();
}

void VentanaPrincipal::reiniciarPresentacion() {
  instalarPresentacion(nucleo::Presentacion());
  vigia.olvidar();
  actualizarRutaAutosave();
}

void VentanaPrincipal::nuevo() {
  // Typed text counts as a change: commit it before asking whether there is one.
  vistaDiapositiva->confirmarEdicionTexto();
  if (confirmarDescarte()) reiniciarPresentacion();
}

bool VentanaPrincipal::abrir() {
  vistaDiapositiva->confirmarEdicionTexto();
  return confirmarDescarte() && abrirDesdeDialogo();
}

bool VentanaPrincipal::abrirDesdeDialogo() {
  const QString ruta = QFileDialog::getOpenFileName(this, QString::fromUtf8("Abrir presentación"), almacen->carpeta,
                                                    QString::fromUtf8(kFiltro));
  if (ruta.isEmpty()) return false;
  return cargarArchivo(ruta);
}

bool VentanaPrincipal::cargarArchivo(const QString& ruta) {
  nucleo::Presentacion nueva;
  const std::string camino = ruta.toStdString();
  const int r = nucleo::Serializador::cargar(camino, nueva);
  if (r != 0) {
    const QString motivo = r == 1 ? motivoNoAbre(camino) : QString();
    if (r == 1) avisar(this, motivo.isEmpty() ? QString::fromUtf8(kNoAbre) : motivo);
    else avisar(this, "El archivo no es una presentación de Garuna válida.");
    return false;
  }
  instalarPresentacion(std::move(nueva));
  vigia.recordar(camino);
  statusBar()->showMessage(QString::fromUtf8("Presentación abierta"), 3000);
  actualizarRutaAutosave(true);
  ofrecerRecuperacion();
  return true;
}

bool VentanaPrincipal::guardar() {
  if (presentacion.ruta.empty()) return guardarComo();
  return guardarEn(presentacion.ruta);
}

bool VentanaPrincipal::guardarEn(const std::string& ruta) {
  vistaDiapositiva->confirmarEdicionTexto();
  switch (vigia.antesDeGuardar(this, "Garuna", ruta)) {
    case zorvani::VigiaArchivo::Paso::Guardar: break;
    case zorvani::VigiaArchivo::Paso::GuardarComo: return guardarComo();
    case zorvani::VigiaArchivo::Paso::Cancelar: return false;
  }
  if (nucleo::Serializador::guardar(presentacion, ruta) != 0) {
    avisar(this, "No se pudo guardar el archivo.");
    return false;
  }
  // The document takes a new path only once it is saved there.
  presentacion.ruta = ruta;
  presentacion.modificado = false;
  vigia.recordar(ruta);
  esperarAutoguardado();
  nucleo::Autosave::descartar(rutaAutosave);
  actualizarRutaAutosave();
  actualizarTitulo();
  statusBar()->showMessage("Guardado", 3000);
  return true;
}

bool VentanaPrincipal::guardarComo() {
  const QString ruta = zorvani::pedirRutaGuardar(this, QString::fromUtf8("Guardar presentación"),
                                                 almacen->carpeta + QString::fromUtf8("/Sin título.grz"),
                                                 QString::fromUtf8(kFiltro), "grz");
  if (ruta.isEmpty()) return false;
  return guardarEn(ruta.toStdString());
}

void VentanaPrincipal::autoguardar() {
  if (!presentacion.modificado) return;
  if (rutaAutosave.empty()) {
    reserva.avisarSinCopia(statusBar());
    return;
  }
  if (escrituraAutosave.valid()) {
    if (escrituraAutosave.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    escrituraAutosave.get();  // the result is ignored, as a failed copy always was
  }
  try {
    escrituraAutosave = std::async(std::launch::async, [copia = presentacion, ruta = rutaAutosave] {
      return nucleo::Autosave::guardar(copia, ruta);
    });
  } catch (const std::system_error&) {
    nucleo::Autosave::guardar(presentacion, rutaAutosave);  // no thread to be had: write it here
  }
}

void VentanaPrincipal::esperarAutoguardado() {
  if (escrituraAutosave.valid()) escrituraAutosave.get();
}

void VentanaPrincipal::actualizarRutaAutosave(bool ofrecer) {
  esperarAutoguardado();
  rutaAutosave = ofrecer ? reserva.tomar(presentacion.ruta) : reserva.tomarVacia(presentacion.ruta);
}

void VentanaPrincipal::ofrecerRecuperacion() {
  esperarAutoguardado();
  if (!reserva.hayPendiente()) return;
  QMessageBox caja(QMessageBox::Question, "Garuna",
                   QString::fromUtf8("Se encontró trabajo sin guardar de una sesión anterior.\n¿Querés recuperarlo?"),
                   QMessageBox::Yes | QMessageBox::No, this);
  caja.setDefaultButton(QMessageBox::NoButton);
  // Closing the box decides nothing: a hidden escape button keeps the copy for the next start.
  QPushButton* cerrar = caja.addButton(QMessageBox::Cancel);
  cerrar->hide();
  caja.setEscapeButton(cerrar);
  caja.exec();
  const int respuesta = caja.standardButton(caja.clickedButton());
  if (respuesta == QMessageBox::No) {
    nucleo::Autosave::descartar(rutaAutosave);
    return;
  }
  if (respuesta != QMessageBox::Yes) {
    // Kept for the next start: this window writes its own work to another copy.
    actualizarRutaAutosave();
    return;
  }
  const std::string ruta = presentacion.ruta;
  nucleo::Presentacion recuperada;
  if (nucleo::Autosave::cargar(rutaAutosave, recuperada) != 0) {
    avisar(this, "No se pudo recuperar el trabajo sin guardar.");
    return;
  }
  recuperada.ruta = ruta;
  recuperada.modificado = true;
  instalarPresentacion(std::move(recuperada));
  statusBar()->showMessage("Trabajo recuperado", 4000);
}

}  // namespace interfaz

namespace interfaz {

void VentanaPrincipal::abrirLineaDeComandos(const QStringList& argumentos) {
  bool demo = false;
  QString ruta;
  for (int i = 1; i < argumentos.size(); ++i) {
    if (argumentos.at(i) == QLatin1String("--demo")) demo = true;
    else if (ruta.isEmpty()) ruta = argumentos.at(i);
  }
  if (!demo) {
    if (ruta.isEmpty()) return;
    // The launcher's recent files come this way: one that is gone or is no file is said so, and
    // the empty document stays. The path is made absolute, as the file dialog gives it.
    ruta = QFileInfo(ruta).absoluteFilePath();
    const QString motivo = motivoNoAbre(ruta.toStdString());
    if (!motivo.isEmpty()) {
      avisar(this, motivo);
      return;
    }
  }
  // Work recovered at start-up is modified: ask before the command line replaces it.
  if (!confirmarDescarte()) return;
  if (demo) cargarDemo();
  else cargarArchivo(ruta);
}

}  // namespace interfaz
