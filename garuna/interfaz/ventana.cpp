/*
 * Builds the editor's main window and keeps its panes showing the same state. The constructor
 * readies the renderer, creates the slide view, slide list, inspector and timeline over one shared
 * presentation and editor, then wires their signals and turns to autosave and recovery. From then
 * on work arrives as signals: a pane reports a change or a new selection, and a handler here
 * refreshes the others. The slide view may hold typed text that is not yet in the document, so
 * changing slide, undo, redo and closing commit it first.
 */
#include "interfaz/ventana.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "interfaz/estilos.h"
#include "interfaz/barra_tiempo.h"
#include "interfaz/garuna_widget.h"
#include "interfaz/inspector.h"
#include "interfaz/panel_diapositivas.h"
#include "interfaz/util_render.h"
#include "nucleo/serializador.h"
#include "renderizador/imagenes.h"

namespace interfaz {
namespace {

// The store's thumbnails: the first slide, static, drawn by a renderer of its own.
QImage generadorMiniaturas(const nucleo::Presentacion& p, int ancho) {
  renderizador::Renderizador r;
  // The emptiness test guards front(), which is undefined on an empty vector. Either failure
  // yields a null image.
  if (!r.inicializar() || p.diapositivas.empty()) return QImage();
  return renderizarFrame(r, p, p.diapositivas.front(), -1, ancho);
}

// The lists match by position: the first stretch factor goes to the first pane, and so on. Panes
// are added first because the factors are set by index. A pane without a factor would stay
// collapsible, so pass one for each.
QSplitter* divisor(Qt::Orientation orientacion, QWidget* padre, std::initializer_list<QWidget*> panes,
                   std::initializer_list<int> estiramientos, const QList<int>& tamanos) {
  auto* s = new QSplitter(orientacion, padre);
  for (QWidget* w : panes) s->addWidget(w);
  int i = 0;
  for (int e : estiramientos) {
    s->setStretchFactor(i, e);
    s->setCollapsible(i, false);
    ++i;
  }
  s->setSizes(tamanos);
  return s;
}

}  // namespace

VentanaPrincipal::VentanaPrincipal()
    : editor(&presentacion),
      reserva([](const std::string& ruta, int copia) { return nucleo::Autosave::generarRuta(ruta, copia); }) {
  setWindowTitle("Garuna");
  resize(1340, 740);
  // barra is still null here; the timer fires when an event loop next runs, normally after
  // configurarBarra1 has set it. The null check covers a loop that runs sooner, such as that of
  // the error box below.
  QTimer::singleShot(0, this, [this] {
    if (barra) setMinimumWidth(barra->sizeHint().width());
  });
  if (!renderizador.inicializar()) {
    QMessageBox::critical(this, "Garuna", QString::fromUtf8("No se pudo inicializar el renderizador (FreeType/GDI+)."),
                          QMessageBox::Ok);
  }
  if (renderizador.imagenes) {
    // Said once, after the paint that found it: such pictures show as their frames meanwhile.
    renderizador.imagenes->alFaltarMemoria = [this] {
      // A modal box runs its own event loop, which must not happen in the middle of a paint.
      QTimer::singleShot(0, this, [this] {
        QMessageBox::warning(this, "Garuna",
                             QString::fromUtf8("No hay memoria suficiente para mostrar todas las imágenes: las "
                                               "que faltan se muestran como un marco."),
                             QMessageBox::Ok);
      });
    };
  }
  motor.presentacion = &presentacion;
  motor.detener();
  almacen = std::make_unique<almacen::AlmacenLocal>(generadorMiniaturas, QString());

  vistaDiapositiva = new GarunaWidget(&presentacion, &editor, &renderizador, this);
  // The slide list, the inspector and the timeline fill these panes.
  panelDiapositivas = new PanelDiapositivas(&presentacion, &editor, &renderizador, this);
  inspector = new Inspector(&presentacion, &editor, this);
  barraTiempo = new BarraTiempo(&presentacion, &editor, &motor, this);
  panelDiapositivas->setMinimumWidth(150);
  panelDiapositivas->setMaximumWidth(240);
  inspector->setMinimumWidth(230);
  inspector->setMaximumWidth(340);
  barraTiempo->setMinimumHeight(140);

  // Only the slide view has a stretch factor, so it takes the extra width: a window 100 px wider
  // leaves the list and the inspector near 190 and 300 px. The vertical splitter favours the upper
  // row over the timeline in the same way.
  auto* superior = divisor(Qt::Horizontal, this, {panelDiapositivas, vistaDiapositiva, inspector}, {0, 1, 0},
                           {190, 830, 300});
  setCentralWidget(divisor(Qt::Vertical, this, {superior, barraTiempo}, {1, 0}, {520, 180}));

  statusBar()->showMessage("Listo");
  btnModo = new QPushButton(this);
  btnModo->setObjectName("toggle_modo");
  btnModo->setToolTip("Cambiar entre modo oscuro y modo claro");
  // Clicking the theme must leave the focus where it was, so the arrows keep nudging.
  btnModo->setFocusPolicy(Qt::NoFocus);
  connect(btnModo, &QPushButton::clicked, this, [this] {
    modoOscuro = !modoOscuro;
    aplicarTema();
  });
  statusBar()->addPermanentWidget(btnModo, 0);
  // One tick every 16 ms is about 60 a second (1000 / 16 = 62.5). The timer is only prepared here;
  // conectar ties it to tickPreview.
  timerPlay = new QTimer(this);
  timerPlay->setInterval(16);

  // conectar needs the panes and timerPlay to exist already, and aplicarTema can set the menu's
  // check mark only once the action has been created.
  construirMenus();
  configurarBarra1();
  conectar();
  aplicarTema();
  panelDiapositivas->refrescar();
  actualizarTitulo();
  actualizarRutaAutosave(true);

  auto* autosave = new QTimer(this);
  autosave->setInterval(30000);
  connect(autosave, &QTimer::timeout, this, [this] { autoguardar(); });
  autosave->start();

  // Last, because accepting the recovery installs another presentation, which refreshes the panes,
  // the title and the history buttons.
  ofrecerRecuperacion();
}

void VentanaPrincipal::conectar() {
  connect(vistaDiapositiva, &GarunaWidget::seleccionCambiada, this, [this] { alCambiarSeleccion(); });
  connect(vistaDiapositiva, &GarunaWidget::documentoCambiado, this, [this] { alCambiarDocumento(); });
  connect(vistaDiapositiva, &GarunaWidget::salirDePreview, this, [this] { detenerPlayLocal(true); });
  connect(timerPlay, &QTimer::timeout, this, [this] { tickPreview(); });
  connect(panelDiapositivas, &PanelDiapositivas::diapositivaElegida, this,
          [this](uint64_t i) { alElegirDiapositiva(size_t(i)); });
  connect(panelDiapositivas, &PanelDiapositivas::documentoCambiado, this, [this] { alCambiarDocumento(); });
  connect(inspector, &Inspector::documentoCambiado, this, [this] { alCambiarDocumento(); });
  connect(barraTiempo, &BarraTiempo::tiempoBuscado, this, [this] { alBuscarTiempo(); });
  connect(barraTiempo, &BarraTiempo::reproducirLocal, this, [this] { alternarPlayLocal(); });
  connect(barraTiempo, &BarraTiempo::presentar, this, [this] { presentar(true); });
  connect(barraTiempo, &BarraTiempo::documentoCambiado, this, [this] { alCambiarDocumento(); });
  connect(barraTiempo, &BarraTiempo::canalEditado, this, [this] { actualizarTitulo(); });
  // Text still being typed enters the document before the slide list begins its own edit, which
  // may change the slides under it.
  connect(panelDiapositivas, &PanelDiapositivas::edicionPorEmpezar, this,
          [this] { vistaDiapositiva->confirmarEdicionTexto(); });
}

// Common end of an edit, whichever pane made it. The slide list refreshes only its current entry,
// so a step that adds, removes or moves slides has to rebuild the list as well, as
// trasDeshacerORehacer does.
void VentanaPrincipal::alCambiarDocumento() {
  panelDiapositivas->refrescarActual();
  inspector->sincronizar();
  barraTiempo->repintar();
  vistaDiapositiva->update();
  actualizarTitulo();
  actualizarBotonesHistorial();
}

void VentanaPrincipal::alCambiarSeleccion() {
  inspector->sincronizar();
  barraTiempo->repintar();
  vistaDiapositiva->update();
}

void VentanaPrincipal::alElegirDiapositiva(size_t indice) {
  detenerPlayLocal();
  // Committed while the old slide is still the current one, before irADiapositiva changes it.
  vistaDiapositiva->confirmarEdicionTexto();
  editor.irADiapositiva(indice);
  // The index is read back from the editor, so the playhead goes to the start of the slide the
  // editor settled on.
  motor.buscarLocal(editor.diapositivaActual, 0);
  panelDiapositivas->sincronizarSeleccion();
  inspector->sincronizar();
  barraTiempo->repintar();
  vistaDiapositiva->update();
}


void VentanaPrincipal::actualizarTitulo() {
  // A modified document saved as /tmp/charla.grz gives "charla.grz • — Garuna"; one without a path
  // gives "Sin título — Garuna".
  const QString nombre = presentacion.ruta.empty() ? QString::fromUtf8("Sin título")
                                                   : QFileInfo(QString::fromStdString(presentacion.ruta)).fileName();
  setWindowTitle(nombre + (presentacion.modificado ? QString::fromUtf8(" •") : QString()) +
                 QString::fromUtf8(" — Garuna"));
}

void VentanaPrincipal::actualizarBotonesHistorial() {
  const editor::Historial& h = editor.historial;
  if (btnDeshacer) {
    const QString n = QString::fromStdString(h.nombreDeshacer());
    btnDeshacer->setEnabled(h.puedeDeshacer());
    btnDeshacer->setToolTip(n.isEmpty() ? QString("Deshacer") : "Deshacer: " + n);
  }
  if (btnRehacer) {
    const QString n = QString::fromStdString(h.nombreRehacer());
    btnRehacer->setEnabled(h.puedeRehacer());
    btnRehacer->setToolTip(n.isEmpty() ? QString("Rehacer") : "Rehacer: " + n);
  }
}

void VentanaPrincipal::aplicarTema() {
  qApp->setStyleSheet(modoOscuro ? QSS_OSCURO() : QSS_CLARO());
  vistaDiapositiva->fijarModoOscuro(modoOscuro);
  barraTiempo->fijarModoOscuro(modoOscuro);
  if (btnModo) btnModo->setText(QString::fromUtf8(modoOscuro ? "☾ Modo oscuro" : "☀ Modo claro"));
  if (accionModoOscuro && accionModoOscuro->isChecked() != modoOscuro) accionModoOscuro->setChecked(modoOscuro);
}

void VentanaPrincipal::deshacer() {
  vistaDiapositiva->confirmarEdicionTexto();
  // The name and the slide count are read before the step, since undoing changes both the history
  // and the slides.
  const std::string nombre = editor.historial.nombreDeshacer();
  const size_t antes = presentacion.diapositivas.size();
  trasDeshacerORehacer(editor.deshacer(), antes, nombre);
}

void VentanaPrincipal::rehacer() {
  vistaDiapositiva->confirmarEdicionTexto();
  const std::string nombre = editor.historial.nombreRehacer();
  const size_t antes = presentacion.diapositivas.size();
  trasDeshacerORehacer(editor.rehacer(), antes, nombre);
}

void VentanaPrincipal::trasDeshacerORehacer(bool hecho, size_t diapositivasAntes, const std::string& nombre) {
  if (!hecho) return;
  const size_t n = presentacion.diapositivas.size();
  // The count alone would miss a reorder, which leaves it unchanged, so the step's name is
  // compared too. These strings must stay equal to the names under which the steps are recorded.
  if (n != diapositivasAntes || nombre == "Nueva diapositiva" || nombre == "Eliminar diapositiva" ||
      nombre == "Mover diapositiva") {
    // Undoing a new fourth slide leaves n = 3 with the current index at 3, which becomes 2. The
    // test for n > 0 keeps n - 1 from wrapping around on an empty list.
    if (n > 0 && editor.diapositivaActual >= n) editor.diapositivaActual = n - 1;
    editor.deseleccionar();
    panelDiapositivas->refrescar();
    barraTiempo->refrescar();
  }
  alCambiarDocumento();
}

bool VentanaPrincipal::event(QEvent* e) {
  // A menu entry without a tip would blank the status bar as the pointer passes: "Listo" stays.
  if (e->type() == QEvent::StatusTip && static_cast<QStatusTipEvent*>(e)->tip().isEmpty()) return true;
  return QMainWindow::event(e);
}

void VentanaPrincipal::closeEvent(QCloseEvent* e) {
  // confirmarDescarte returns true at once when nothing is modified, so text left in the overlay
  // would vanish without a question.
  vistaDiapositiva->confirmarEdicionTexto();
  if (confirmarDescarte()) e->accept();
  else e->ignore();
}

}  // namespace interfaz
