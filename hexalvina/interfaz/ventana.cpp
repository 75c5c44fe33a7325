/*
 * Builds the main window and carries the workbook through its life: new, open, save, close and
 * recovery after an interrupted session. The engine and the editor are bound to the member libro,
 * so another workbook is moved into that member, recalculated, and given a fresh undo history. Any
 * path that would replace or close the work first confirms the cell being typed, then asks about
 * unsaved changes, and only then goes on. Once the file path changes, the file watcher and the
 * autosave path must be brought up to date with it. Signals from the grid keep the title, formula
 * bar, status labels and buttons current.
 */
#include "interfaz/ventana.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <new>

#include "interfaz/estilos.h"
#include "interfaz/widget_hoja.h"
#include "nucleo/autosave.h"
#include "nucleo/serializador.h"
#include "shared/interfaz/galeria_archivos.h"
#include "shared/interfaz/grupo_barra.h"

namespace interfaz {
namespace {

const char kTitulo[] = "Hexalvina";
const char kFiltro[] = "Libro de Hexalvina (*.hxv)";

void avisar(QWidget* padre, const char* texto) {
  QMessageBox::warning(padre, kTitulo, QString::fromUtf8(texto), QMessageBox::Ok);
}

}  // namespace

VentanaPrincipal::VentanaPrincipal()
    : motor(&libro),
      editor(&libro, &motor),
      reserva([](const std::string& ruta, int copia) { return nucleo::Autosave::generarRuta(ruta, copia); }) {
  setWindowIcon(QIcon(":/icono.png"));
  resize(1280, 720);
  // The widgets must exist first, because aplicarTema uses the grid without checking it for null.
  configurarUI();
  configurarMenus();
  aplicarTema();
  refrescarTodo();
  hoja->setFocus();
  actualizarRutaAutosave(true);

  auto* autosave = new QTimer(this);
  autosave->setObjectName("autosave");
  autosave->setInterval(30000);
  // Runs every 30 seconds and writes only when there are unsaved changes. With no autosave path
  // there is nowhere to write, so the user is told in the status bar instead.
  connect(autosave, &QTimer::timeout, this, [this] {
    if (!libro.modificado) return;
    if (!rutaAutosave.empty()) nucleo::Autosave::guardar(libro, rutaAutosave);
    else reserva.avisarSinCopia(statusBar());
  });
  autosave->start();

  // Last, because it may show the window and run dialogs with their own event loops, and by then
  // everything they can reach must be set up. It also needs the autosave path chosen above.
  ofrecerRecuperacion();
}

QIcon VentanaPrincipal::crearIconoApp() const { return QIcon(":/icono.png"); }

void VentanaPrincipal::configurarUI() {
  hoja = new WidgetHoja(libro, editor, this);

  auto* central = new QWidget(this);
  auto* capa = new QVBoxLayout(central);
  capa->setContentsMargins(0, 0, 0, 0);
  capa->setSpacing(0);
  capa->addWidget(crearBarraFormulas(), 0);
  // The only stretch factor in the column, so the grid takes the spare height and both bars keep
  // their own.
  capa->addWidget(hoja, 1);
  capa->addWidget(crearBarraPestanas(), 0);
  setCentralWidget(central);

  configurarBarra();

  etiquetaEstado = new QLabel("Guardado", this);
  etiquetaResumen = new QLabel(this);
  // Plain text keeps content that looks like markup from being rendered as HTML.
  etiquetaEstado->setTextFormat(Qt::PlainText);
  etiquetaResumen->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(etiquetaEstado, 0);
  statusBar()->addWidget(etiquetaResumen, 1);
  sliderZoom = new QSlider(Qt::Horizontal, this);
  sliderZoom->setRange(50, 200);
  // Set before the signal is connected, so building the window does not call establecerZoom.
  sliderZoom->setValue(100);
  sliderZoom->setFixedWidth(110);
  connect(sliderZoom, &QSlider::valueChanged, this, [this](int v) { establecerZoom(v); });
  etiquetaZoom = new QLabel("100%", this);
  botonModo = new QPushButton(this);
  botonModo->setObjectName("toggle_modo");
  // Without this, a click on the button would take the keyboard away from the grid.
  botonModo->setFocusPolicy(Qt::NoFocus);
  connect(botonModo, &QPushButton::clicked, this, [this] {
    oscuro = !oscuro;
    aplicarTema();
  });
  statusBar()->addPermanentWidget(sliderZoom);
  statusBar()->addPermanentWidget(etiquetaZoom);
  statusBar()->addPermanentWidget(botonModo);

  connect(hoja, &WidgetHoja::seleccionCambiada, this, [this] {
    actualizarBarraFormulas();
    actualizarResumen();
    actualizarEstadoDatos();
  });
  // An edit in the grid also fills the undo list, so the toolbar buttons follow it at once.
  connect(hoja, &WidgetHoja::libroModificado, this, [this] {
    actualizarTitulo();
    actualizarEstadoBotones();
  });
  connect(hoja, &WidgetHoja::textoEdicionCambiado, this, [this](const QString& texto) {
    // The flag is up while the formula bar is being written, so a text change that comes back here
    // during setText is dropped instead of looping.
    if (sincronizando) return;
    sincronizando = true;
    entradaFormula->setText(texto);
    sincronizando = false;
  });
  // Fires after a cancelled edit too, when the bar still shows the abandoned text and must return
  // to the cell's content.
  connect(hoja, &WidgetHoja::edicionTerminada, this, [this] { actualizarBarraFormulas(); });
  connect(hoja, &WidgetHoja::avisoEntrada, this, [this](const QString& aviso) { statusBar()->showMessage(aviso, 10000); });
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { actualizarMemoria(); });
}

void VentanaPrincipal::aplicarTema() {
  qApp->setStyleSheet(QString::fromUtf8(oscuro ? kEstiloOscuro : kEstiloClaro) +
                      QString::fromUtf8(zorvani::kEstiloBarraDesplazable));
  // The grid takes its colours from a separate theme object, so the style sheet and this must
  // change together.
  hoja->establecerTema(oscuro ? renderizador::temaOscuro() : renderizador::temaClaro());
  if (botonModo) botonModo->setText(QString::fromUtf8(oscuro ? "☾ Modo oscuro" : "☀ Modo claro"));
  if (accionModoOscuro && accionModoOscuro->isChecked() != oscuro) {
    // Signals are blocked while the menu tick is matched to the mode, so that setChecked does not
    // trigger another theme change. The previous blocking state is put back rather than simply
    // cleared.
    const bool antes = accionModoOscuro->blockSignals(true);
    accionModoOscuro->setChecked(oscuro);
    accionModoOscuro->blockSignals(antes);
  }
}

void VentanaPrincipal::actualizarRutaAutosave(bool ofrecer) {
  // Derived from libro.ruta, so call this once the path is settled. The callers that pass true go
  // on to ofrecerRecuperacion; a new or just saved workbook has nothing to offer.
  rutaAutosave = ofrecer ? reserva.tomar(libro.ruta) : reserva.tomarVacia(libro.ruta);
}

void VentanaPrincipal::actualizarTitulo() {
  // completeBaseName drops the last extension only: "ventas.2.hxv" with changes shows as
  // "ventas.2* — Hexalvina".
  const QString nombre =
      libro.ruta.empty() ? QString::fromUtf8("Sin título") : QFileInfo(QString::fromStdString(libro.ruta)).completeBaseName();
  setWindowTitle(nombre + (libro.modificado ? "*" : "") + QString::fromUtf8(" — Hexalvina"));
  if (etiquetaEstado) etiquetaEstado->setText(libro.modificado ? "Modificado" : "Guardado");
}

void VentanaPrincipal::terminarEdicionPendiente() {
  // Text still in the cell editor is not in the workbook and does not set its modified flag.
  // Skipping this before a question about saving would lose that text without asking.
  if (hoja && hoja->editando()) hoja->confirmarEdicion(0, 0);
}

int VentanaPrincipal::preguntarGuardar() {
  return QMessageBox::question(this, kTitulo,
                               QString::fromUtf8("El libro tiene cambios sin guardar. ¿Querés guardarlos?"),
                               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
}

bool VentanaPrincipal::confirmarDescarte() {
  // True means the caller may replace the workbook. A save that fails or is cancelled counts as a
  // no.
  if (!libro.modificado) return true;
  switch (preguntarGuardar()) {
    case QMessageBox::Save: return guardarLibro();
    // Deletes the copy so that it is not offered later. The workbook itself stays marked as
    // modified, so if the caller ends up not replacing it, the autosave timer covers it again.
    case QMessageBox::Discard: nucleo::Autosave::descartar(rutaAutosave); return true;
    default: return false;
  }
}

bool VentanaPrincipal::adoptarLibro(nucleo::Libro&& nuevo) {
  // The old workbook is kept until the new one has been recalculated, which is what allows the way
  // back below.
  nucleo::Libro anterior = std::move(libro);
  libro = std::move(nuevo);
  try {
    motor.recalcularTodo();
  } catch (const std::bad_alloc&) {
    // Refused like a damaged file; the failed workbook is freed before the open one is rebuilt.
    libro = std::move(anterior);
    // The failed attempt ran on the other workbook, so the engine has to be run again on the
    // restored one.
    motor.recalcularTodo();
    return false;
  }
  // Undo steps belong to the previous workbook and must not be applied to this one. This happens
  // only after success, so a refused file costs the user neither history nor selection.
  editor.vaciarHistorial();
  editor.seleccionar(0, 0);
  hoja->mostrarDesdeElInicio();
  return true;
}

namespace {

// A file that needs more memory than there is reads as a damaged one (code 2).
template <class Cargar>
int cargarDentroDeMemoria(Cargar cargar) {
  // Only running out of memory is turned into a code; other exceptions pass through. Callers treat
  // 0 as success.
  try {
    return cargar();
  } catch (const std::bad_alloc&) {
    return 2;
  }
}

}  // namespace

void VentanaPrincipal::nuevoLibro() {
  terminarEdicionPendiente();
  if (!confirmarDescarte()) return;
  libro.reiniciar();
  motor.recalcularTodo();
  editor.vaciarHistorial();
  editor.seleccionar(0, 0);
  hoja->mostrarDesdeElInicio();
  refrescarTodo();
  // The new workbook has no file yet, so the watcher drops the previous one.
  vigia.olvidar();
  actualizarRutaAutosave();
}

void VentanaPrincipal::abrirLibro() {
  terminarEdicionPendiente();
  if (!confirmarDescarte()) return;
  abrirDesdeDialogo();
}

bool VentanaPrincipal::abrirDesdeDialogo() {
  const QString ruta = QFileDialog::getOpenFileName(this, "Abrir libro",
                                                    GaleriaArchivos::carpetaBiblioteca("Hexalvina"), kFiltro);
  // An empty path means the dialog was cancelled. This method does not ask about unsaved changes,
  // so the caller must do it first.
  if (ruta.isEmpty()) return false;
  return abrirArchivo(ruta);
}

bool VentanaPrincipal::abrirArchivo(const QString& ruta) {
  // Loaded apart and swapped in only when whole: a bad file leaves the open work as it was.
  nucleo::Libro nuevo;
  const std::string camino = ruta.toStdString();
  // The order matters: adoptarLibro runs only when loading returned 0, so a half-read workbook
  // never reaches the member.
  if (cargarDentroDeMemoria([&] { return nucleo::Serializador::cargar(camino, nuevo); }) != 0 ||
      !adoptarLibro(std::move(nuevo))) {
    avisar(this, "No se pudo abrir el archivo. Puede estar dañado o no ser un libro de Hexalvina.");
    return false;
  }
  libro.modificado = false;
  vigia.recordar(camino);
  refrescarTodo();
  // Must come before the recovery offer, which looks for a copy at this path.
  actualizarRutaAutosave(true);
  ofrecerRecuperacion();
  return true;
}

void VentanaPrincipal::abrirDesdeLineaDeComandos(const QString& ruta) {
  // Work recovered at start-up is asked about as on closing, never silently replaced.
  terminarEdicionPendiente();
  if (!confirmarDescarte()) return;
  // A folder, a FIFO or a damaged file gets the same message from the loader. The path is made
  // absolute, as the file dialog gives it.
  abrirArchivo(QFileInfo(ruta).absoluteFilePath());
}

bool VentanaPrincipal::guardarLibro() {
  // A workbook that was never saved has no path, so the user picks one. Either way, false means
  // nothing was saved.
  if (libro.ruta.empty()) return guardarLibroComo();
  return guardarEn(libro.ruta);
}

bool VentanaPrincipal::guardarEn(const std::string& ruta) {
  switch (vigia.antesDeGuardar(this, kTitulo, ruta)) {
    case zorvani::VigiaArchivo::Paso::Guardar: break;
    // Choosing another name leads back into guardarEn with the new path, so the watcher is
    // consulted again for that one.
    case zorvani::VigiaArchivo::Paso::GuardarComo: return guardarLibroComo();
    case zorvani::VigiaArchivo::Paso::Cancelar: return false;
  }
  // On failure the path, the modified flag and the autosave copy all stay as they were, so the
  // work still counts as unsaved.
  if (nucleo::Serializador::guardar(libro, ruta) != 0) {
    avisar(this, "No se pudo guardar el archivo.");
    return false;
  }
  // The workbook takes a new path only once it is saved there.
  libro.ruta = ruta;
  libro.modificado = false;
  vigia.recordar(ruta);
  // The old copy goes before the next line changes rutaAutosave; in the other order its path would
  // be lost and the copy would stay on disk.
  nucleo::Autosave::descartar(rutaAutosave);
  actualizarRutaAutosave();
  actualizarTitulo();
  return true;
}

bool VentanaPrincipal::guardarLibroComo() {
  QFileDialog dialogo(this, "Guardar libro", GaleriaArchivos::carpetaBiblioteca("Hexalvina"), kFiltro);
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  // The dialog adds the extension itself, so it can ask before replacing an existing file.
  dialogo.setDefaultSuffix("hxv");
  dialogo.selectFile(QString::fromUtf8("Sin título.hxv"));
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return false;
  QString ruta = dialogo.selectedFiles().first();
  if (ruta.isEmpty()) return false;
  // The dialog adds its suffix only to names without one, so "cuentas.txt" arrives unchanged and
  // becomes "cuentas.txt.hxv". "CUENTAS.HXV" is left alone.
  if (!ruta.endsWith(".hxv", Qt::CaseInsensitive)) ruta += ".hxv";
  return guardarEn(ruta.toStdString());
}

void VentanaPrincipal::closeEvent(QCloseEvent* e) {
  terminarEdicionPendiente();
  if (!libro.modificado) {
    e->accept();
    return;
  }
  switch (preguntarGuardar()) {
    case QMessageBox::Save:
      // Ignoring the event keeps the window open, so a failed or cancelled save does not close it
      // over unsaved work.
      if (guardarLibro()) e->accept();
      else e->ignore();
      break;
    case QMessageBox::Discard:
      nucleo::Autosave::descartar(rutaAutosave);
      e->accept();
      break;
    default: e->ignore();
  }
}

void VentanaPrincipal::mostrarAntesDePreguntar() {
  // At start-up the question would otherwise come before the window, over an empty screen.
  if (!isVisible()) showMaximized();
  QElapsedTimer espera;
  espera.start();
  // Waits until the window is really on screen, handling events in slices of up to 50 ms. The
  // 2-second limit keeps start-up from hanging where the window is never reported as exposed.
  while (!(windowHandle() && windowHandle()->isExposed()) && espera.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QCoreApplication::processEvents();  // its first paint
}

QString VentanaPrincipal::preguntaRecuperacion() const {
  const QString trabajo = libro.ruta.empty()
                              ? QString::fromUtf8("un libro sin título")
                              : QString::fromUtf8("«%1»").arg(QFileInfo(QString::fromStdString(libro.ruta)).fileName());
  // The time shown is that of the autosave copy, not of the user's own file.
  const QDateTime cuando = QFileInfo(QString::fromStdString(rutaAutosave)).lastModified();
  return QString::fromUtf8("Se encontró trabajo sin guardar de una sesión anterior: %1, guardado automáticamente "
                           "el %2 a las %3.\n¿Querés recuperarlo?")
      .arg(trabajo, cuando.toString("dd/MM/yyyy"), cuando.toString("HH:mm"));
}

void VentanaPrincipal::ofrecerRecuperacion() {
  if (!nucleo::Autosave::hayPendiente(rutaAutosave)) return;
  mostrarAntesDePreguntar();
  QMessageBox pregunta(QMessageBox::Question, kTitulo, preguntaRecuperacion(), QMessageBox::Yes | QMessageBox::No, this);
  pregunta.setTextFormat(Qt::PlainText);  // the name comes from the disk
  const auto respuesta = pregunta.exec();
  // Any answer other than Yes deletes the copy for good.
  if (respuesta != QMessageBox::Yes) {
    nucleo::Autosave::descartar(rutaAutosave);
    return;
  }
  // adoptarLibro replaces the whole workbook, path included. The path is kept aside and restored
  // below, so the next save goes to the user's file.
  const std::string ruta = libro.ruta;
  nucleo::Libro recuperado;
  if (cargarDentroDeMemoria([&] { return nucleo::Autosave::cargar(rutaAutosave, recuperado); }) != 0 ||
      !adoptarLibro(std::move(recuperado))) {
    // The copy is not discarded here, unlike after a No, and the open workbook stays in place.
    avisar(this, "No se pudo recuperar el trabajo sin guardar.");
    return;
  }
  libro.ruta = ruta;
  // The recovered work is not in the user's file yet. Marking it as modified makes closing ask
  // about it and keeps autosave running.
  libro.modificado = true;
  refrescarTodo();
}

}  // namespace interfaz
