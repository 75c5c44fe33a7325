/*
 * Runs the main window: it builds the view, the ruler and the bars around one document, keeps them
 * in step with it, and handles opening, saving, autosaving and recovery. Edits in the view arrive
 * as signals that refresh the title, the bars and the buttons and restart a delayed analysis. New,
 * opened or recovered content is put into the same document object, which the editor and the view
 * refer to, and contenidoReemplazado then resets what depended on the old content. Each path that
 * would lose changes first asks confirmarDescarte. The autosave copy is reserved by document path,
 * so it is taken again whenever that path may have changed.
 */
#include "interfaz/ventana.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QClipboard>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "interfaz/regla.h"
#include "interfaz/ventana_diccionario.h"
#include "interfaz/widget_documento.h"
#include "nucleo/autosave.h"
#include "shared/interfaz/datos_programa.h"
#include "shared/interfaz/dialogos_archivo.h"
#include "shared/interfaz/galeria_archivos.h"
#include "shared/interfaz/motivo_apertura.h"

namespace interfaz {

namespace {

const QString kTitulo = QStringLiteral("Brimo");
const QString kFiltroDocumento = QStringLiteral("Documentos Brimo (*.brm);;Todos los archivos (*.*)");
// Quiet time after the last edit before the analysis runs; autosave, below, has a fixed period of
// 30 seconds.
constexpr int kAnalisisMs = 1000;
constexpr int kAutosaveMs = 30000;
// Lengths in the document are in points and those of the ruler in centimetres: 72 / 2.54 =
// 28.346457.
constexpr float kPuntosPorCm = 28.346457f;

}  // namespace

// The order of the steps matters: configurarUI creates the view and the ruler that the connections
// below need, and the autosave copy is reserved first, so that the last step can tell whether
// earlier work is waiting.
VentanaPrincipal::VentanaPrincipal()
    : reserva([](const std::string& ruta, int copia) { return nucleo::Autosave::generarRuta(ruta, copia); }) {
  tomarCopiaAutosave(true);
  configurarUI();
  aplicarTema();
  actualizarMemoria();
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &VentanaPrincipal::actualizarMemoria);
  // The observer captures this and reaches widgets, which is why the destructor clears the
  // observers before it deletes anything.
  documento.registrarObservador([this] {
    actualizarTitulo();
    actualizarBarraInferior();
    actualizarEstadoBotones();
  });
  connect(vista, &WidgetDocumento::cursorMovido, this, [this] {
    actualizarEstadoBotones();
    actualizarBarraFormato();
    actualizarRegla();
    actualizarBarraInferior();
  });
  renderizador.setModoOscuro(true);
  cargarDiccionario();
  cargarCorrector();
  vista->corrector = &corrector;

  timerAnalisis = new QTimer(this);
  timerAnalisis->setSingleShot(true);
  timerAnalisis->setInterval(kAnalisisMs);
  connect(timerAnalisis, &QTimer::timeout, this, &VentanaPrincipal::analizarDocumento);
  // Starting a running timer restarts it, so steady typing keeps putting the analysis off.
  // qOverload<> picks the start() that takes no interval.
  connect(vista, &WidgetDocumento::documentoModificado, timerAnalisis, qOverload<>(&QTimer::start));
  // An accepted correction skips the delay, so the marks are brought up to date at once.
  connect(vista, &WidgetDocumento::correccionAplicada, this, &VentanaPrincipal::analizarDocumento);

  analizarDocumento();
  actualizarTitulo();
  actualizarBarraInferior();
  actualizarEstadoBotones();
  actualizarBarraFormato();
  actualizarRegla();

  timerAutosave = new QTimer(this);
  timerAutosave->setInterval(kAutosaveMs);
  connect(timerAutosave, &QTimer::timeout, this, &VentanaPrincipal::autoguardar);
  timerAutosave->start();
  // Comes last because accepting the recovery replaces the content, and that refreshes the view,
  // the timer and the labels made above.
  ofrecerRecuperacion();
}

VentanaPrincipal::~VentanaPrincipal() {
  documento.observadores.clear();
  // The page view and the ruler hold references to the members below, and closing the window
  // still sends them events (focus out ends a drag): they go while those members live.
  delete takeCentralWidget();
  // takeCentralWidget hands the widget over to the caller, and deleting it takes its children
  // along. The pointers are cleared because functions such as refrescarDocumento and
  // actualizarRegla test them before use.
  vista = nullptr;
  regla = nullptr;
  // The size field applies its text when it loses the focus, which closing the window causes.
  delete barra1;
  barra1 = nullptr;
  // Cleared for handlers that may still run during destruction: actualizarEstadoBotones, for one,
  // skips a null button.
  comboTamano = comboFuente = comboCaso = comboSangria = comboHistorial = comboInterlineado = nullptr;
  btnDeshacer = btnRehacer = btnPegar = btnNegrita = btnCursiva = btnSubrayado = nullptr;
  btnTachado = btnSubindice = btnSuperindice = btnSangria = nullptr;
  headerMemoria = nullptr;
  slotSangria = nullptr;
  botonesAlineacion.clear();
  botonesTabla.clear();
  botonesAlineacionV.clear();
  // Comes after the view is gone, since the view draws through the renderer.
  renderizador.destruir();
}

void VentanaPrincipal::iniciarRenderizador() {
  const QString carpetaFuentes = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/fuentes");
  renderizador::LocalizadorFuentes localizador;
  localizador.carpetas = {carpetaFuentes.toStdString()};
  renderizador.setLocalizador(localizador);
  // The program's own face first, then the metric-compatible faces the system has.
  std::string ruta = zorvani::buscarDatoPrograma(QStringLiteral("assets/fuentes/LiberationSerif-Regular.ttf")).toStdString();
  const std::pair<const char*, const char*> kRespaldos[] = {
      {"Times New Roman", "times.ttf"}, {"Calibri", "calibri.ttf"}, {"Arial", "arial.ttf"}};
  // The first path found wins: if the program's face and Times New Roman are missing but Calibri
  // is there, Arial is not looked up.
  for (const auto& [familia, archivo] : kRespaldos)
    if (ruta.empty()) ruta = localizador.buscar(familia, archivo);
  localizadorFuentes = localizador;
  rutaFuente = ruta;
  // A failure is reported but doesn't stop the construction; the window still opens.
  if (ruta.empty() || !renderizador.inicializar(ruta))
    QMessageBox::critical(nullptr, QStringLiteral("Brimo — Error"),
                          QStringLiteral("No se pudo inicializar el renderizador de texto."));
}

void VentanaPrincipal::configurarUI() {
  setWindowTitle(QStringLiteral("Sin título — Brimo"));
  resize(1100, 768);
  // The renderer is set up before the view that receives it is created.
  iniciarRenderizador();

  vista = new WidgetDocumento(documento, renderizador, editor, this);
  connect(vista, &WidgetDocumento::documentoModificado, this, &VentanaPrincipal::onDocumentoModificado);

  regla = new Regla(this);
  connect(regla, &Regla::margenesCambiados, this, [this](float izquierdo, float derecho) {
    // The ruler reports centimetres and the editor takes points: a margin of 2 cm arrives as about
    // 56.69.
    editor.aplicarMargenesHoja(izquierdo * kPuntosPorCm, derecho * kPuntosPorCm);
    vista->update();
  });
  connect(regla, &Regla::sangriasCambiadas, this, &VentanaPrincipal::sangriasArrastradas);
  connect(regla, &Regla::arrastreTerminado, this, [this](Regla::Marcador m) {
    // Relies on the order of the Marcador enum: markers from SangriaPrimera on are indents, whose
    // drag needs a closing step to become undoable. The other markers have none.
    if (m >= Regla::SangriaPrimera) terminarArrastreRegla();
  });

  auto* area = new QWidget(this);
  area->setObjectName(QStringLiteral("area_documento"));
  auto* columna = new QVBoxLayout(area);
  columna->setContentsMargins(0, 0, 0, 0);
  columna->setSpacing(0);
  columna->addWidget(regla, 0);
  // The stretch factor of 1 gives the view all the spare height, while the ruler keeps its own.
  columna->addWidget(vista, 1);
  auto* central = new QWidget(this);
  auto* fila = new QHBoxLayout(central);
  fila->setContentsMargins(0, 0, 0, 0);
  fila->setSpacing(0);
  fila->addWidget(area, 1);
  panelBuscar = crearPanelBuscar();
  panelBuscar->hide();
  fila->addWidget(panelBuscar, 0);
  setCentralWidget(central);

  configurarMenus();
  configurarBarra1();
  configurarBarraInferior();
  poblarCombos();
}

void VentanaPrincipal::refrescarDocumento() {
  if (!vista) return;
  // The timer is still null while the constructor builds the interface, so a refresh in that phase
  // must do without it.
  if (timerAnalisis) timerAnalisis->start();
  vista->sincronizarCursor();
  vista->update();
  actualizarEstadoBotones();
  actualizarBarraFormato();
  actualizarRegla();
}

void VentanaPrincipal::actualizarRegla() {
  const int s = editor.cursor.seccion;
  // The cursor's section is checked against the document before it is used as an index; with no
  // valid section the ruler keeps its last values.
  if (!regla || s < 0 || size_t(s) >= documento.secciones.size()) return;
  const nucleo::Seccion& seccion = documento.secciones[size_t(s)];
  regla->setAnchoPaginaCm(seccion.ancho / kPuntosPorCm);
  const nucleo::Parrafo* p = editor.parrafoActual();
  // With no current paragraph the indents are shown as 0, while the margins still come from the
  // section.
  regla->setValores(seccion.margenIzquierdo / kPuntosPorCm, seccion.margenDerecho / kPuntosPorCm,
                    p ? p->sangriaPrimera / kPuntosPorCm : 0.0f, p ? p->sangriaIzquierda / kPuntosPorCm : 0.0f,
                    p ? p->sangriaDerecha / kPuntosPorCm : 0.0f);
}

void VentanaPrincipal::sangriasArrastradas(float primeraCm, float izquierdaCm, float derechaCm) {
  // Only the first move of a drag takes the snapshot; an empty nodosAntesDeArrastre means no
  // indent drag is going on. The section index is kept with it, so the nodes go back where they
  // came from.
  if (!nodosAntesDeArrastre && editor.cursor.seccion >= 0 &&
      size_t(editor.cursor.seccion) < documento.secciones.size()) {
    seccionArrastre = editor.cursor.seccion;
    nodosAntesDeArrastre = documento.secciones[size_t(seccionArrastre)].nodos;
  }
  // Applied directly, as a live preview: the undoable command is left to terminarArrastreRegla, so
  // a drag doesn't fill the history with a step for each move.
  editor.aplicarSangriasDirecto(primeraCm * kPuntosPorCm, izquierdaCm * kPuntosPorCm, derechaCm * kPuntosPorCm);
  vista->update();
}

void VentanaPrincipal::terminarArrastreRegla() {
  // A press without a move left no snapshot, so there is nothing to record.
  if (!nodosAntesDeArrastre) return;
  const nucleo::Parrafo* p = editor.parrafoActual();
  if (p && size_t(seccionArrastre) < documento.secciones.size()) {
    // The values are copied before the nodes are restored, because that assignment destroys the
    // paragraph p points to. For an indent dragged from 0 to 28.35 points, 28.35 is read, the 0
    // comes back, and the command then applies 28.35.
    const float primera = p->sangriaPrimera, izquierda = p->sangriaIzquierda, derecha = p->sangriaDerecha;
    // Back to the press state, then the undoable command once: undo gives the old indents back,
    // and no later undo of another command can silently take the dragged ones away.
    documento.secciones[size_t(seccionArrastre)].nodos = std::move(*nodosAntesDeArrastre);
    documento.registrarCambio();
    editor.aplicarSangrias(primera, izquierda, derecha);
  }
  // Cleared even when no paragraph was found; otherwise the next drag would restore this old
  // state.
  nodosAntesDeArrastre.reset();
  refrescarDocumento();
  onDocumentoModificado();
}

void VentanaPrincipal::onDocumentoModificado() {
  actualizarTitulo();
  actualizarBarraInferior();
  actualizarEstadoBotones();
}

void VentanaPrincipal::actualizarEstadoBotones() {
  if (btnDeshacer) btnDeshacer->setEnabled(editor.historial.puedeDeshacer());
  if (btnRehacer) btnRehacer->setEnabled(editor.historial.puedeRehacer());
}

void VentanaPrincipal::actualizarTitulo() {
  const QString estrella = documento.modificado ? QStringLiteral("*") : QString();
  if (documento.ruta.empty()) {
    setWindowTitle(QStringLiteral("Sin título%1 — Brimo").arg(estrella));
  } else {
    const QString nombre = QFileInfo(QString::fromStdString(documento.ruta)).fileName();
    // The two-argument arg() replaces both marks in one pass, so a file name that itself contains
    // "%2" is shown as it is. A changed file reads "carta.brm* — Brimo".
    setWindowTitle(QStringLiteral("%1%2 — Brimo").arg(nombre, estrella));
  }
}

void VentanaPrincipal::seleccionarRango(int seccion, int nodo, int fila, int columna, int inicio, int fin) {
  // The first call sets the anchor at inicio and the second extends the selection to fin, where
  // the cursor stays.
  editor.colocarCursor({seccion, nodo, inicio, fila, columna, 0}, false);
  editor.colocarCursor({seccion, nodo, fin, fila, columna, 0}, true);
}

// ---- Document files ----

void VentanaPrincipal::tomarCopiaAutosave(bool ofrecer) {
  // Our own numbered copy: two documents of one name in two folders, or two running programs,
  // never share one or delete each other's.
  documento.rutaAutosave = ofrecer ? reserva.tomar(documento.ruta) : reserva.tomarVacia(documento.ruta);
}

void VentanaPrincipal::autoguardar() {
  if (!documento.modificado) return;
  // An empty path means no copy could be reserved: the user is told in the status bar and nothing
  // is written.
  if (reserva.ruta().empty()) {
    reserva.avisarSinCopia(statusBar());
    return;
  }
  documento.rutaAutosave = reserva.ruta();
  documento.guardarAutomatico();
}

void VentanaPrincipal::contenidoReemplazado() {
  // The recorded steps belong to the old content and must not be applied to the new one. The
  // cursor is moved before the refresh, which reads its position.
  editor.historial.limpiar();
  editor.irInicioDoc();
  renderizador.scrollY = 0;  // the new content from its first page, not at the old one's offset
  refrescarDocumento();
  actualizarTitulo();
  actualizarBarraInferior();
}

bool VentanaPrincipal::confirmarDescarte() {
  if (!documento.modificado) return true;
  const auto respuesta =
      QMessageBox::question(this, kTitulo, QStringLiteral("Hay cambios sin guardar. ¿Querés guardarlos antes de continuar?"),
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  switch (respuesta) {
    // The result of the save is passed on, so a cancelled file dialog or a failed write also stops
    // the caller and the changes stay in memory.
    case QMessageBox::Save: return guardarDocumento();
    // The autosave copy goes with the changes, so it isn't offered later as work to recover.
    case QMessageBox::Discard: documento.descartarAutomatico(); return true;
    default: return false;
  }
}

void VentanaPrincipal::nuevoDocumento() {
  if (!confirmarDescarte()) return;
  documento.nuevo();
  vigia.olvidar();
  // Taken after nuevo, because the reservation reads documento.ruta.
  tomarCopiaAutosave();
  contenidoReemplazado();
}

bool VentanaPrincipal::abrirDocumento() {
  if (!confirmarDescarte()) return false;
  // abrirDesdeDialogo itself doesn't ask about unsaved changes, so a caller has to do so first, as
  // here.
  return abrirDesdeDialogo();
}

bool VentanaPrincipal::abrirDesdeDialogo() {
  const QString ruta = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir documento"),
                                                    GaleriaArchivos::carpetaBiblioteca(QStringLiteral("Brimo")),
                                                    kFiltroDocumento);
  if (ruta.isEmpty()) return false;
  return abrirArchivo(ruta);
}

bool VentanaPrincipal::abrirArchivo(const QString& ruta) {
  // Read into a fresh document: a file that fails to load leaves the open one untouched.
  nucleo::Documento leido;
  const int codigo = leido.abrir(ruta.toStdString());
  if (codigo != nucleo::kArchivoBien) {
    const QString noAbre = QStringLiteral("No se pudo abrir el archivo.");
    // A specific reason is sought only when the file could not be opened; other codes, or an empty
    // reason, give the general message.
    const QString motivo = codigo == nucleo::kArchivoNoAbre ? zorvani::motivoNoSeAbre(ruta.toStdString(), noAbre) : QString();
    QMessageBox::critical(this, kTitulo, motivo.isEmpty() ? noAbre : motivo);
    return false;
  }
  // Only the sections and the path are taken over. The document object itself stays, with its
  // observers and the references the editor and the view hold.
  documento.secciones = std::move(leido.secciones);
  documento.ruta = leido.ruta;
  documento.modificado = false;
  vigia.recordar(documento.ruta);
  // Must follow the change of path. The argument true keeps earlier unsaved work for this file
  // available, and ofrecerRecuperacion asks about it once the opened content is in place.
  tomarCopiaAutosave(true);
  documento.notificarObservadores();
  contenidoReemplazado();
  ofrecerRecuperacion();
  return true;
}

bool VentanaPrincipal::abrirDesdeLineaDeComandos(const QString& ruta) {
  // The launcher's recent files come this way: one that is gone or is no file is said so, and
  // the empty document stays. The path is made absolute, as the file dialog gives it.
  const QString absoluta = QFileInfo(ruta).absoluteFilePath();
  // Checked before asking about unsaved changes, so a bad path doesn't make the user decide about
  // them for nothing.
  const QString motivo = zorvani::motivoNoSeAbre(absoluta.toStdString(), QStringLiteral("No se pudo abrir el archivo."));
  if (!motivo.isEmpty()) {
    QMessageBox::critical(this, kTitulo, motivo);
    return false;
  }
  // Work just recovered is not thrown away without asking.
  if (!confirmarDescarte()) return false;
  return abrirArchivo(absoluta);
}

bool VentanaPrincipal::guardarEn(const std::string& ruta) {
  switch (vigia.antesDeGuardar(this, kTitulo, ruta)) {
    case zorvani::VigiaArchivo::Paso::Guardar: break;
    // Goes round through the name dialog, which may call this function again with another path;
    // cancelling that dialog ends the loop with false.
    case zorvani::VigiaArchivo::Paso::GuardarComo: return guardarDocumentoComo();
    case zorvani::VigiaArchivo::Paso::Cancelar: return false;
  }
  documento.rutaAutosave = reserva.ruta();
  if (documento.guardar(ruta) != nucleo::kArchivoBien) {
    QMessageBox::critical(this, kTitulo, QStringLiteral("No se pudo guardar el archivo."));
    return false;
  }
  // Noted after the write, since the write itself changes the file that vigia keeps track of.
  vigia.recordar(documento.ruta);
  // A save under a new name has changed the path, so the reservation is made anew for it.
  tomarCopiaAutosave();
  // The document calls no observer on a save: the title and the "Guardado" label follow here.
  onDocumentoModificado();
  return true;
}

bool VentanaPrincipal::guardarDocumento() {
  if (documento.ruta.empty()) return guardarDocumentoComo();
  return guardarEn(documento.ruta);
}

bool VentanaPrincipal::guardarDocumentoComo() {
  const QString propuesto = documento.ruta.empty()
                                ? GaleriaArchivos::carpetaBiblioteca(QStringLiteral("Brimo")) +
                                      QStringLiteral("/Sin título.brm")
                                : QString::fromStdString(documento.ruta);
  // A Word name goes through the Word export and the window keeps its own file; any other
  // foreign name gets the document suffix, so no other format's file is overwritten with ours.
  const QString ruta = zorvani::pedirRutaGuardar(this, QStringLiteral("Guardar como"), propuesto, kFiltroDocumento,
                                                 QStringLiteral("brm"), true, {QStringLiteral("docx")});
  if (ruta.isEmpty()) return false;
  if (ruta.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive)) return exportarDocxEn(ruta);
  return guardarEn(ruta.toStdString());
}

void VentanaPrincipal::ofrecerRecuperacion() {
  // Set before the check, so that discarding here and later autosaves both act on the reserved
  // copy.
  documento.rutaAutosave = reserva.ruta();
  if (!reserva.hayPendiente()) return;
  const auto respuesta = QMessageBox::question(
      this, kTitulo, QStringLiteral("Se encontró trabajo sin guardar de una sesión anterior.\n¿Querés recuperarlo?"),
      QMessageBox::Yes | QMessageBox::No);
  if (respuesta != QMessageBox::Yes) {
    // Any answer but Yes deletes the copy. A failed load further down returns without doing so, so
    // the copy remains.
    documento.descartarAutomatico();
    return;
  }
  nucleo::Documento recuperado;
  if (nucleo::Autosave::cargar(reserva.ruta(), recuperado) != nucleo::kArchivoBien) {
    QMessageBox::warning(this, kTitulo, QStringLiteral("No se pudo recuperar el trabajo sin guardar."));
    return;
  }
  documento.secciones = std::move(recuperado.secciones);
  // The recovered text is not yet in the document's own file, so it counts as modified: the title
  // shows the star and closing asks before dropping it.
  documento.marcarModificado();
  contenidoReemplazado();
}

void VentanaPrincipal::closeEvent(QCloseEvent* e) {
  // An ignored close event keeps the window open, which is what happens on Cancel and also when
  // the save didn't succeed.
  if (confirmarDescarte()) e->accept();
  else e->ignore();
}

}  // namespace interfaz
