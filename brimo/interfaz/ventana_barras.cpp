// The status bar: zoom, page indicator, proofing mode, marks, theme and saved state.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "interfaz/estilos.h"
#include "interfaz/paleta_colores.h"
#include "interfaz/regla.h"
#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"

namespace interfaz {

namespace {

// The layout of the bar adds one after each group, so every call must make a new frame: a widget
// can sit in the bar only once.
QFrame* separador(QWidget* padre) {
  auto* f = new QFrame(padre);
  f->setFrameShape(QFrame::VLine);
  f->setFixedWidth(1);
  return f;
}

}  // namespace

// Fills the bar from left to right in the order of the calls: addWidget puts items at the left,
// addPermanentWidget keeps the theme button and the saved state at the right. The widgets start as
// children of the window and pass to the bar when they are added, which is why the focus loop at
// the end finds the tool buttons through the bar.
void VentanaPrincipal::configurarBarraInferior() {
  QStatusBar* barra = statusBar();
  barra->setSizeGripEnabled(true);
  // One range everywhere: the slider, the buttons, the preset menus and the slot.
  auto paso = [this](int delta) { onZoomSlider(std::clamp(zoomPorcentaje + delta, kZoomMinimo, kZoomMaximo)); };

  auto* menos = new QToolButton(this);
  menos->setText(QStringLiteral("−"));
  menos->setToolTip(QStringLiteral("Alejar (−5%)"));
  // The step starts from zoomPorcentaje and not from the slider: at 100 one click asks for 95, and
  // at the minimum further clicks change nothing.
  connect(menos, &QToolButton::clicked, this, [paso] { paso(-5); });
  barra->addWidget(menos);

  sliderZoom = new QSlider(Qt::Horizontal, this);
  sliderZoom->setToolTip(QStringLiteral("Zoom"));
  sliderZoom->setRange(kZoomMinimo, kZoomMaximo);
  // Range and value are set before the signal is connected, so building the bar does not run
  // onZoomSlider.
  sliderZoom->setValue(100);
  sliderZoom->setFixedWidth(120);
  connect(sliderZoom, &QSlider::valueChanged, this, &VentanaPrincipal::onZoomSlider);
  barra->addWidget(sliderZoom);

  auto* mas = new QToolButton(this);
  mas->setText(QStringLiteral("+"));
  mas->setToolTip(QStringLiteral("Acercar (+5%)"));
  connect(mas, &QToolButton::clicked, this, [paso] { paso(5); });
  barra->addWidget(mas);

  btnZoom = new QToolButton(this);
  btnZoom->setText(QStringLiteral("100%"));
  btnZoom->setToolTip(QStringLiteral("Valores de zoom predefinidos"));
  btnZoom->setPopupMode(QToolButton::InstantPopup);
  auto* menuZoom = new QMenu(btnZoom);
  // The lambda captures valor by copy, so each entry keeps its own percentage after the loop has
  // moved on.
  for (int valor : {50, 75, 100, 125, 150, 200})
    menuZoom->addAction(QStringLiteral("%1%").arg(valor), this, [this, valor] { onZoomSlider(valor); });
  btnZoom->setMenu(menuZoom);
  barra->addWidget(btnZoom);
  barra->addWidget(separador(this));

  etiquetaPagina = new QLabel(QStringLiteral("Página 1 de 1"), this);
  barra->addWidget(etiquetaPagina);
  barra->addWidget(separador(this));

  accionBorrador = new QAction(QStringLiteral("Edición"), this);
  accionBorrador->setCheckable(true);
  // modoBorrador must change before the analysis, because analizarDocumento passes it to the
  // reviewer and publicarMarcas picks colours and label text by it.
  connect(accionBorrador, &QAction::toggled, this, [this](bool borrador) {
    modoBorrador = borrador;
    accionBorrador->setText(borrador ? QStringLiteral("Borrador") : QStringLiteral("Edición"));
    analizarDocumento();
    actualizarBarraInferior();
  });
  auto* btnBorrador = new QToolButton(this);
  btnBorrador->setDefaultAction(accionBorrador);
  btnBorrador->setToolButtonStyle(Qt::ToolButtonTextOnly);
  barra->addWidget(btnBorrador);
  barra->addWidget(separador(this));

  btnMarcaAnterior = new QToolButton(this);
  btnMarcaAnterior->setText(QStringLiteral("▲"));
  btnMarcaAnterior->setToolTip(QStringLiteral("Marca anterior"));
  connect(btnMarcaAnterior, &QToolButton::clicked, this, [this] { irAMarca(-1); });
  barra->addWidget(btnMarcaAnterior);
  btnMarcaSiguiente = new QToolButton(this);
  btnMarcaSiguiente->setText(QStringLiteral("▼"));
  btnMarcaSiguiente->setToolTip(QStringLiteral("Marca siguiente"));
  connect(btnMarcaSiguiente, &QToolButton::clicked, this, [this] { irAMarca(1); });
  barra->addWidget(btnMarcaSiguiente);
  // Stays empty until publicarMarcas or irAMarca writes to it.
  etiquetaMarcas = new QLabel(QString(), this);
  barra->addWidget(etiquetaMarcas);
  barra->addWidget(separador(this));

  btnModo = new QPushButton(this);
  btnModo->setFocusPolicy(Qt::NoFocus);
  btnModo->setObjectName(QStringLiteral("toggle_modo"));
  btnModo->setToolTip(QStringLiteral("Cambiar entre modo oscuro y modo claro"));
  btnModo->setText(QStringLiteral("☾ Modo oscuro"));
  connect(btnModo, &QPushButton::clicked, this, [this] { cambiarTema(!modoOscuro); });
  barra->addPermanentWidget(btnModo);
  etiquetaEstado = new QLabel(QStringLiteral("Guardado"), this);
  barra->addPermanentWidget(etiquetaEstado);
  // The bar's buttons leave the keyboard with the page: a space typed next is text, not a click.
  for (QToolButton* b : barra->findChildren<QToolButton*>()) b->setFocusPolicy(Qt::NoFocus);
  // The loop above reaches only QToolButton, so the slider needs its own call, just as btnModo got
  // one when it was created.
  sliderZoom->setFocusPolicy(Qt::NoFocus);
}

// The slider, the step buttons and the presets all change the zoom through here, so the stored
// percentage, the renderer, the ruler, the button text and the slider stay equal. The renderer and
// ruler take a factor: 150 becomes 1.5.
void VentanaPrincipal::onZoomSlider(int valor) {
  const int z = std::clamp(valor, kZoomMinimo, kZoomMaximo);
  zoomPorcentaje = z;
  renderizador.setZoom(float(z) / 100.0f);
  if (regla) regla->setZoom(float(z) / 100.0f);
  if (btnZoom) btnZoom->setText(QStringLiteral("%1%").arg(z));
  if (sliderZoom) {
    // After a button or preset the slider still holds the old value, and setValue would emit
    // valueChanged and run this slot a second time.
    const QSignalBlocker bloqueo(sliderZoom);
    sliderZoom->setValue(z);
  }
  if (vista) vista->update();
}

void VentanaPrincipal::actualizarBarraInferior() {
  if (etiquetaEstado)
    etiquetaEstado->setText(documento.modificado ? QStringLiteral("Modificado") : QStringLiteral("Guardado"));
  if (sliderZoom) {
    const QSignalBlocker bloqueo(sliderZoom);
    sliderZoom->setValue(zoomPorcentaje);
  }
  // The page label paginates the whole document: one keystroke asks for it up to three times
  // (caret moved, document changed, observers), so it is counted once when the events are done.
  if (etiquetaPagina && !paginaPendiente) {
    // Set before the timer starts and cleared first when it fires: requests in between share one
    // count, while a request made during the count can queue another.
    paginaPendiente = true;
    // A zero timer fires once the event loop has dealt with the waiting events. Passing the window
    // as context drops the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
      paginaPendiente = false;
      if (!etiquetaPagina) return;
      int total = 1, actual = 1;
      // The total comes before the current page here, the reverse of their order in the label.
      renderizador.infoPaginas(documento, total, actual);
      etiquetaPagina->setText(QStringLiteral("Página %1 de %2").arg(actual).arg(total));
    });
  }
}

void VentanaPrincipal::cambiarTema(bool oscuro) {
  // Setting the same theme again would restyle the whole application for nothing.
  if (oscuro == modoOscuro) return;
  modoOscuro = oscuro;
  renderizador.setModoOscuro(modoOscuro);
  if (accionModoOscuro) {
    // The menu action only has to mirror the state, so its toggled signal is held back while the
    // check mark changes.
    const QSignalBlocker bloqueo(accionModoOscuro);
    accionModoOscuro->setChecked(modoOscuro);
  }
  aplicarTema();
  if (vista) vista->update();
}

// Brings the widgets in line with modoOscuro without changing it, so the flag has to be set before
// the call, as cambiarTema does.
void VentanaPrincipal::aplicarTema() {
  qApp->setStyleSheet(hojaDeEstilo(modoOscuro));
  // The self-drawn popups pick their colours by the lightness of their palette's window colour.
  QPalette paleta = qApp->palette();
  // The two colours lie far apart in lightness, with channels of at most 64 for dark and at least
  // 240 for light, so the popups' choice is never near a borderline.
  paleta.setColor(QPalette::Window, QColor(modoOscuro ? "#1E0C40" : "#F5F0FF"));
  qApp->setPalette(paleta);
  // A hidden menu keeps the palette of the theme it was last shown in, and its popup chose its
  // colour set by that: the popups get this theme's window colour themselves.
  for (QWidget* w : findChildren<QWidget*>()) {
    if (!qobject_cast<PaletaColores*>(w) && !qobject_cast<GrillaTabla*>(w)) continue;
    QPalette propia = w->palette();
    propia.setColor(QPalette::Window, paleta.color(QPalette::Window));
    w->setPalette(propia);
  }
  if (vista)
    vista->setStyleSheet(modoOscuro ? QStringLiteral("background-color: #1A0A38;")
                                    : QStringLiteral("background-color: #D8C8F0;"));
  if (regla) regla->setModoOscuro(modoOscuro);
  // The text names the theme in use, not the one a click leads to.
  if (btnModo) btnModo->setText(modoOscuro ? QStringLiteral("☾ Modo oscuro") : QStringLiteral("☀ Modo claro"));
}

}  // namespace interfaz
