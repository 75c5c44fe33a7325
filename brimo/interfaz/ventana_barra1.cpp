// Barra 1: the six toolbar groups, their second rows (Barra 2), the colour and table popups.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <cmath>

#include "interfaz/btn_barra.h"
#include "interfaz/paleta_colores.h"
#include "interfaz/tamanos.h"
#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"
#include "shared/interfaz/grupo_barra.h"

namespace interfaz {

namespace {

using zorvani::crearGrupo;

// The font is left to the style sheet unless it asks for something of its own.
bool fuentePropia(const QFont& f) {
  return !f.family().isEmpty() || f.weight() > 500 || f.style() != QFont::StyleNormal || f.underline();
}

// Builds one button and returns the labelled slot that wraps it, which is what the groups take.
// The button itself goes out through `salida`, so a caller that has to check, enable or connect it
// later passes a pointer there, and one that doesn't passes nullptr.
QWidget* mkIconBtn(const QString& glifo, const QString& etiqueta, bool checkable, bool habilitado,
                   const std::function<void()>& alClic, QFont fuente, BtnBarra::Icono icono,
                   QToolButton** salida) {
  auto* b = new BtnBarra;
  b->setObjectName(QStringLiteral("btn_toolbar"));
  b->setFixedSize(30, 30);
  b->setText(glifo);
  b->setCheckable(checkable);
  b->setEnabled(habilitado);
  // The page view keeps the keyboard focus while the toolbar is used.
  b->setFocusPolicy(Qt::NoFocus);
  if (fuentePropia(fuente)) b->setFont(fuente);
  // The theme's weight for every tool button would otherwise win over a bold font of its own.
  if (fuente.weight() > 500) b->setStyleSheet(QStringLiteral("font-weight: %1;").arg(int(fuente.weight())));
  // An empty function connects nothing: those buttons get a menu or their own handler later in
  // configurarBarra1. `alClic` is captured by value because the reference may name a temporary
  // that is gone by the time of the click.
  if (alClic) QObject::connect(b, &QToolButton::clicked, b, [alClic] { alClic(); });
  // With an icon, the glyph text set above is emptied so the two are not both on the button.
  if (icono != BtnBarra::SinIcono) {
    b->icono = icono;
    b->setText(QString());
    b->update();
  }
  if (salida) *salida = b;
  return zorvani::ranuraBoton(b, etiqueta, 50);
}

QWidget* mkComboSlot(QComboBox* combo, const QString& etiqueta) { return zorvani::ranuraCombo(combo, etiqueta); }

QComboBox* nuevoCombo(int ancho, const QString& ayuda) {
  auto* c = new QComboBox;
  c->setFixedWidth(ancho);
  if (!ayuda.isEmpty()) c->setToolTip(ayuda);
  // The combos take focus on a click but not from Tab, which is why their handlers hand it back to
  // the page view.
  c->setFocusPolicy(Qt::ClickFocus);
  return c;
}

uint32_t argbDe(const QColor& c) {
  // Packs the colour as 0xAARRGGBB with the alpha forced to FF, so the transparency of `c` is
  // dropped: red 255, green 128, blue 0 gives 0xFFFF8000.
  return 0xFF000000u | (uint32_t(c.red()) << 16) | (uint32_t(c.green()) << 8) | uint32_t(c.blue());
}

// White is no highlight and no cell background at all.
uint32_t argbOBlanco(const QColor& c) { return c.rgb() == QColor(Qt::white).rgb() ? 0u : argbDe(c); }

}  // namespace

// Makes the combos first, then the groups that hold them, and connects the commands last, once the
// button pointers and lists are filled. The combos are still without their choices here, apart
// from the history one; poblarCombos adds them and skips any combo that does not exist yet, so it
// has to run after this.
void VentanaPrincipal::configurarBarra1() {
  barra1 = addToolBar(QStringLiteral("Barra 1"));
  barra1->setObjectName(QStringLiteral("barra1"));
  barra1->setMovable(false);
  barra1->setFloatable(false);
  barra1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(barra1, &QToolBar::customContextMenuRequested, this, &VentanaPrincipal::menuContextoBarra);
  // `vista` is read when the lambda runs, not when it is made, so the page view only has to exist
  // by the first use of a control.
  auto foco = [this] { vista->setFocus(Qt::OtherFocusReason); };
  // The tail of a document change: redraw from the edited document first, then report the
  // modification.
  auto completo = [this] {
    refrescarDocumento();
    onDocumentoModificado();
  };
  // Every command that changes the document also marks it modified.
  auto cambio = [completo](std::function<void()> f) {
    // `f` is copied into the returned handler, since the parameter ends with this call while the
    // handler lives as long as its connection.
    return [f, completo] {
      f();
      completo();
    };
  };
  // As `cambio`, and then the keyboard goes back to the page so that typing can continue there.
  auto cambioConFoco = [completo, foco](std::function<void()> f) {
    return [f, completo, foco] {
      f();
      completo();
      foco();
    };
  };

  comboFuente = nuevoCombo(148, QStringLiteral("Tipo de letra"));
  comboTamano = nuevoCombo(52, QStringLiteral("Tamaño"));
  comboTamano->setEditable(true);
  // Typed sizes are placed by value here, not appended, so stepping follows numeric order.
  comboTamano->setInsertPolicy(QComboBox::NoInsert);
  comboCaso = nuevoCombo(104, QStringLiteral("Convertir a"));
  comboCaso->view()->setMinimumWidth(150);
  comboSangria = nuevoCombo(72, QStringLiteral("Tamaño de sangría"));
  comboHistorial = nuevoCombo(112, QString());
  comboHistorial->addItem(QStringLiteral("(sin acciones)"));
  comboInterlineado = nuevoCombo(84, QStringLiteral("Interlineado"));

  QFont negrita;
  negrita.setWeight(QFont::Bold);
  negrita.setPointSize(12);
  QFont cursiva;
  cursiva.setItalic(true);
  cursiva.setPointSize(12);
  QFont subrayada;
  subrayada.setUnderline(true);
  subrayada.setPointSize(12);
  const QFont normal;
  // Passed to mkIconBtn to mean "connect nothing on click".
  const std::function<void()> nada;
  const auto sin = BtnBarra::SinIcono;

  // The groups scroll sideways in a window narrower than they are.
  auto* desplazable = new zorvani::BarraDesplazable(0);
  // The separator goes after a group, so the last one, Párrafo, passes false.
  auto agregar = [desplazable](QFrame* grupo, bool separador) {
    desplazable->agregar(grupo);
    if (separador) desplazable->separar(4);
  };

  agregar(crearGrupo(QStringLiteral("Historial"), QStringLiteral("g_historial"),
                     {mkIconBtn(QStringLiteral("↩"), QStringLiteral("Deshacer"), false, true,
                                cambio([this] { editor.deshacer(); }), normal, sin, &btnDeshacer),
                      mkIconBtn(QStringLiteral("↪"), QStringLiteral("Rehacer"), false, true,
                                cambio([this] { editor.rehacer(); }), normal, sin, &btnRehacer)},
                     {mkComboSlot(comboHistorial, QStringLiteral("Historial de acciones"))}),
          true);

  // The clipboard commands call the window's methods directly, without `cambio`. The group is kept
  // in a variable because its header label is looked up below.
  QFrame* memoria = crearGrupo(
      QStringLiteral("Memoria"), QStringLiteral("g_memoria"),
      {mkIconBtn(QStringLiteral("⎘"), QStringLiteral("Copiar"), false, true, [this] { copiar(); }, normal, sin,
                 nullptr),
       mkIconBtn(QStringLiteral("⊕"), QStringLiteral("Pegar"), false, true, [this] { pegar(); }, normal, sin,
                 &btnPegar)},
      {mkIconBtn(QStringLiteral("✂"), QStringLiteral("Cortar"), false, true, [this] { cortar(); }, normal, sin,
                 nullptr)});
  agregar(memoria, true);
  // The label is found by object name and may come back null; actualizarMemoria checks for that
  // before lighting it.
  headerMemoria = memoria->findChild<QLabel*>(QStringLiteral("header_grupo"));

  // The two step buttons skip `cambio` because pasoDeTamano refreshes and marks the document
  // itself, and only when there is a step to take.
  agregar(crearGrupo(QStringLiteral("Fuente"), QStringLiteral("g_fuente"),
                     {mkComboSlot(comboFuente, QStringLiteral("Tipo de letra")),
                      mkComboSlot(comboTamano, QStringLiteral("Tamaño")),
                      mkIconBtn(QString(), QStringLiteral("Agrandar"), false, true, [this] { pasoDeTamano(true); },
                                normal, BtnBarra::AgrandarFuente, nullptr),
                      mkIconBtn(QString(), QStringLiteral("Achicar"), false, true, [this] { pasoDeTamano(false); },
                                normal, BtnBarra::AchicarFuente, nullptr)},
                     {mkComboSlot(comboInterlineado, QStringLiteral("Interlineado"))}),
          true);

  // These checkable buttons act on `clicked`, which a setChecked from code does not emit. A click
  // flips the check mark on its own, and actualizarBarraFormato sets it again from the format at
  // the caret.
  agregar(crearGrupo(QStringLiteral("Estilo de letra"), QStringLiteral("g_estilo"),
                     {mkIconBtn(QStringLiteral("N"), QStringLiteral("Negrita"), true, true,
                                cambio([this] { editor.alternarNegrita(); }), negrita, sin, &btnNegrita),
                      mkIconBtn(QStringLiteral("I"), QStringLiteral("Cursiva"), true, true,
                                cambio([this] { editor.alternarCursiva(); }), cursiva, sin, &btnCursiva),
                      mkIconBtn(QStringLiteral("S"), QStringLiteral("Subrayado"), true, true,
                                cambio([this] { editor.alternarSubrayado(); }), subrayada, sin, &btnSubrayado),
                      mkComboSlot(comboCaso, QStringLiteral("Convertir a"))},
                     {mkIconBtn(QStringLiteral("S\u0336"), QStringLiteral("Tachado"), true, true,
                                cambio([this] { editor.alternarTachado(); }), normal, sin, &btnTachado),
                      mkIconBtn(QStringLiteral("x₂"), QStringLiteral("Subíndice"), true, true,
                                cambio([this] { editor.alternarSubindice(); }), normal, sin, &btnSubindice),
                      mkIconBtn(QStringLiteral("x²"), QStringLiteral("Superíndice"), true, true,
                                cambio([this] { editor.alternarSuperindice(); }), normal, sin, &btnSuperindice)}),
          true);

  QToolButton *colorLetra = nullptr, *resaltado = nullptr, *pintarCelda = nullptr;
  // "Pintar celda" starts disabled. It joins `botonesTabla` further down, and
  // actualizarBarraFormato enables that list while the caret is in a table.
  agregar(crearGrupo(QStringLiteral("Color"), QStringLiteral("g_color"),
                     {mkIconBtn(QString(), QStringLiteral("Color de letra"), false, true, nada, normal,
                                BtnBarra::ColorTexto, &colorLetra),
                      mkIconBtn(QString(), QStringLiteral("Resaltado"), false, true, nada, normal,
                                BtnBarra::ColorResaltado, &resaltado)},
                     {mkIconBtn(QStringLiteral("▮"), QStringLiteral("Pintar celda"), false, false, nada, normal, sin,
                                &pintarCelda)}),
          true);
  colorLetra->setMenu(crearMenuPaleta(QStringLiteral("Color de texto"), [this, completo](QColor c) {
    editor.aplicarColor(argbDe(c));
    completo();
  }));
  // White reaches the editor as 0 here and in the cell menu below, which clears the colour. The
  // text colour above uses argbDe instead, so white letters stay possible.
  resaltado->setMenu(crearMenuPaleta(QStringLiteral("Resaltado"), [this, completo](QColor c) {
    editor.aplicarResaltado(argbOBlanco(c));
    completo();
  }));
  pintarCelda->setMenu(crearMenuPaleta(QStringLiteral("Pintar celda"), [this, completo](QColor c) {
    editor.aplicarColorCelda(argbOBlanco(c));
    completo();
  }));
  // These three have no click handler, so the whole button opens its palette.
  for (QToolButton* b : {colorLetra, resaltado, pintarCelda}) {
    b->setPopupMode(QToolButton::InstantPopup);
    // The popup had the mouse: the button never heard it leave and would stay lit.
    connect(b->menu(), &QMenu::aboutToHide, b, [b] {
      // The zero delay puts the check in the next turn of the event loop, after the popup has
      // finished hiding. With `b` as context, the call is dropped if the button is destroyed
      // first.
      QTimer::singleShot(0, b, [b] {
        // The pointer really is over the button, so its lit state is right and stays.
        if (b->rect().contains(b->mapFromGlobal(QCursor::pos()))) return;
        b->setAttribute(Qt::WA_UnderMouse, false);
        b->update();
      });
    });
  }

  // The order is fixed by the casts that use the same index: entry 2, "Derecha", takes Icono(3)
  // here and applies AlineacionParrafo(2) when clicked. Reordering the names alone would give
  // buttons the wrong icon and effect.
  const QString nombres[4] = {QStringLiteral("Izquierda"), QStringLiteral("Centrar"), QStringLiteral("Derecha"),
                              QStringLiteral("Justificar")};
  QList<QWidget*> parrafo1;
  QToolButton* alin[4] = {};
  for (int i = 0; i < 4; ++i)
    parrafo1 << mkIconBtn(QString(), nombres[i], true, true, nada, normal, BtnBarra::Icono(i + 1), &alin[i]);
  parrafo1 << mkIconBtn(QString(), QStringLiteral("Sangría"), true, true, nada, normal, BtnBarra::SangriaPrimera,
                        &btnSangria);
  // The indent size stays hidden until the indent button is checked, either by the user or by
  // actualizarBarraFormato for an indented paragraph.
  slotSangria = mkComboSlot(comboSangria, QStringLiteral("Tamaño"));
  slotSangria->hide();
  parrafo1 << slotSangria;
  QToolButton* tabla = nullptr;
  QList<QWidget*> parrafo2{
      mkIconBtn(QStringLiteral("▦"), QStringLiteral("Tabla ▾"), false, false, nada, normal, sin, &tabla),
      mkIconBtn(QStringLiteral("⊤"), QStringLiteral("Encabezado"), false, true,
                cambioConFoco([this] { editor.activarEncabezadoPie(); }), normal, sin, nullptr),
      mkIconBtn(QStringLiteral("#"), QStringLiteral("Numerar"), false, true,
                cambioConFoco([this] { editor.setNumeroPagina(!editor.numeroPaginaActivo()); }), normal, sin,
                nullptr),
      mkIconBtn(QStringLiteral("↓P"), QStringLiteral("Exportar PDF"), false, true, [this] { exportarPDF(); }, normal,
                sin, nullptr)};
  agregar(crearGrupo(QStringLiteral("Párrafo"), QStringLiteral("g_parrafo"), parrafo1, parrafo2), false);
  desplazable->terminar();
  barra1->addWidget(desplazable);
  // Left must stay first: actualizarBarraFormato lights button 0 for any alignment outside 1 to 3.
  for (QToolButton* b : alin) botonesAlineacion << b;
  botonesAlineacion[0]->setChecked(true);

  // The table popup: cell alignment and the sums over the selected cells.
  auto* menuTabla = new QMenu(this);
  menuTabla->setObjectName(QStringLiteral("menu_paleta"));
  auto* caja = new QWidget;
  auto* h = new QHBoxLayout(caja);
  h->setContentsMargins(6, 6, 6, 6);
  h->setSpacing(2);
  // The position in this table is the meaning of the button: 0 to 2 are cast to AlineacionCeldaV,
  // and 3 to 6 become OperacionTabla 0 to 3. A new entry has to keep both runs contiguous, and the
  // loops below adjusted.
  const struct {
    const char* glifo;
    const char* etiqueta;
    bool marcable;
  } kPopup[7] = {{"⤒", "Alinear arriba", true},  {"⇕", "Alinear al medio", true}, {"⤓", "Alinear abajo", true},
                 {"Σ", "Suma", false},            {"\u2212", "Resta", false},      {"x\u0304", "Promedio", false},
                 {"№", "Contar", false}};
  QToolButton* popup[7] = {};
  for (int i = 0; i < 7; ++i) {
    h->addWidget(mkIconBtn(QString::fromUtf8(kPopup[i].glifo), QString::fromUtf8(kPopup[i].etiqueta),
                           kPopup[i].marcable, false, nada, normal, sin, &popup[i]));
    // A button inside a widget action does not close the menu as a plain menu entry would. This
    // connection is made before the command's own, and Qt runs them in that order, so the popup
    // closes before the table changes.
    connect(popup[i], &QToolButton::clicked, menuTabla, &QWidget::close);
  }
  auto* accionTabla = new QWidgetAction(menuTabla);
  // The action takes ownership of `caja`, and the menu owns the action.
  accionTabla->setDefaultWidget(caja);
  menuTabla->addAction(accionTabla);
  tabla->setMenu(menuTabla);
  tabla->setPopupMode(QToolButton::InstantPopup);
  tabla->setToolTip(QStringLiteral("Alinear dentro de la celda y hacer cuentas con la tabla"));
  // The buttons that only make sense inside a table: cell colour, the table button and the seven
  // in its popup.
  botonesTabla << pintarCelda << tabla;
  for (QToolButton* b : popup) botonesTabla << b;
  for (int i = 0; i < 3; ++i) botonesAlineacionV << popup[i];

  // The Barra 2 switch in the menu bar's corner.
  btnBarra2 = new QToolButton;
  btnBarra2->setObjectName(QStringLiteral("btn_toggle_barra2"));
  btnBarra2->setText(QStringLiteral("▾ Más"));
  btnBarra2->setCheckable(true);
  btnBarra2->setToolTip(QStringLiteral("Mostrar u ocultar la Barra 2"));
  btnBarra2->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnBarra2->setFixedSize(112, 24);
  menuBar()->setCornerWidget(btnBarra2, Qt::TopRightCorner);
  // Keeps the menu action in step with the button. The comparison ends the exchange once both
  // agree, so they cannot keep toggling each other. No row is shown or hidden here; mostrarBarra2
  // does that.
  connect(btnBarra2, &QToolButton::toggled, this, [this](bool on) {
    btnBarra2->setText(on ? QStringLiteral("▴ Menos") : QStringLiteral("▾ Más"));
    if (accionBarra2 && accionBarra2->isChecked() != on) accionBarra2->setChecked(on);
  });

  // What the controls do.
  connect(comboFuente, &QComboBox::activated, this, cambioConFoco([this] {
            editor.aplicarFuente(comboFuente->currentText().toStdString());
          }));
  // Enter in the field emits both signals: the size is applied once, and only when it changes.
  connect(comboTamano, &QComboBox::activated, this, [this, foco] {
    aplicarTamanoDelCampo();
    foco();
  });
  connect(comboTamano->lineEdit(), &QLineEdit::editingFinished, this, &VentanaPrincipal::aplicarTamanoDelCampo);
  connect(comboInterlineado, &QComboBox::activated, this, [this, completo, foco] {
    const float v = valorTamano(comboInterlineado->currentText());
    // Text that gives no positive number changes nothing, but the focus still returns to the page.
    if (v > 0.0f) {
      editor.aplicarInterlineado(v);
      completo();
    }
    foco();
  });
  connect(comboCaso, &QComboBox::activated, this, [this, completo, foco](int i) {
    // Entry 0, "Como está", converts nothing; entries 1 to 3 are cast directly, so choosing
    // "minúsculas" gives CasoTexto(2).
    if (i >= 1 && i <= 3) {
      editor.convertirCaso(editor::CasoTexto(i));
      completo();
    }
    {
      // The combo is a command, not a state, so it returns to its first entry after each use.
      const QSignalBlocker bloqueo(comboCaso);
      comboCaso->setCurrentIndex(0);
    }
    foco();
  });
  for (int i = 0; i < 4; ++i)
    connect(botonesAlineacion[i], &QToolButton::clicked, this, [this, i, completo, foco] {
      // Exclusive selection is done by hand. Clicking the button that is already checked would
      // uncheck it; setting all four puts it back.
      for (int k = 0; k < 4; ++k) botonesAlineacion[k]->setChecked(k == i);
      editor.aplicarAlineacion(nucleo::AlineacionParrafo(i));
      completo();
      foco();
    });
  // This listens to `toggled`, which setChecked also emits. Code that only wants to show the state
  // must block the signal, as actualizarBarraFormato does, or moving the caret would write an
  // indent into the paragraph.
  connect(btnSangria, &QToolButton::toggled, this, [this, completo](bool on) {
    slotSangria->setVisible(on);
    editor.aplicarSangriaPrimera(on ? valorSangria(comboSangria->currentText()) : 0.0f);
    completo();
  });
  // A new size is applied only while the indent is on.
  connect(comboSangria, &QComboBox::activated, this, [this, completo, foco] {
    if (btnSangria->isChecked()) {
      editor.aplicarSangriaPrimera(valorSangria(comboSangria->currentText()));
      completo();
    }
    foco();
  });
  for (int i = 0; i < 3; ++i)
    connect(botonesAlineacionV[i], &QToolButton::clicked, this, cambioConFoco([this, i] {
              editor.aplicarAlineacionCelda(nucleo::AlineacionCeldaV(i));
            }));
  for (int i = 0; i < 4; ++i)
    connect(popup[3 + i], &QToolButton::clicked, this, [this, i, completo, foco] {
      // The document is refreshed and marked modified only when the operation reports success; the
      // focus goes back either way.
      if (editor.operarCeldas(editor::Editor::OperacionTabla(i))) completo();
      foco();
    });
}

// Appends to what each combo holds, so a second call would duplicate the entries. The starting
// indexes below pick 12 for the size, "1 cm" for the indent and "1,15" for the line spacing.
void VentanaPrincipal::poblarCombos() {
  if (comboFuente)
    comboFuente->addItems({"Liberation Serif", "Arial", "Calibri", "Times New Roman", "Verdana", "Tahoma", "Georgia",
                           "Courier New"});
  if (comboTamano) {
    comboTamano->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "24", "28", "32", "36", "48", "72"});
    comboTamano->setCurrentIndex(4);
  }
  if (comboCaso)
    comboCaso->addItems({QStringLiteral("Como está"), QStringLiteral("MAYÚSCULAS"), QStringLiteral("minúsculas"),
                         QStringLiteral("Primera Mayúscula")});
  if (comboSangria) {
    comboSangria->addItems({"0,5 cm", "1 cm", "1,5 cm", "2 cm", "2,5 cm", "3 cm"});
    comboSangria->setCurrentIndex(1);
  }
  if (comboInterlineado) {
    // The decimal comma matters: actualizarBarraFormato looks for these exact texts.
    comboInterlineado->addItems({"1", "1,15", "1,5", "2", "2,5", "3"});
    comboInterlineado->setCurrentIndex(1);
  }
}

// Rows and separators are found by object name at any depth, so a group added to the bar follows
// the switch without changes here as long as it uses the same names.
void VentanaPrincipal::mostrarBarra2(bool on) {
  if (barra1) {
    for (auto* w : barra1->findChildren<QWidget*>(QStringLiteral("fila_btns2"))) w->setVisible(on);
    for (auto* w : barra1->findChildren<QWidget*>(QStringLiteral("sep_barra2"))) w->setVisible(on);
  }
  if (btnBarra2) {
    if (btnBarra2->isChecked() != on) {
      // With the signal blocked the `toggled` handler does not run, so the text it would have
      // changed is set below.
      const QSignalBlocker bloqueo(btnBarra2);
      btnBarra2->setChecked(on);
    }
    btnBarra2->setText(on ? QStringLiteral("▴ Menos") : QStringLiteral("▾ Más"));
  }
}

void VentanaPrincipal::menuContextoBarra(const QPoint& donde) {
  QMenu menu(this);
  // The menu only borrows the actions: they belong elsewhere and outlive this local menu.
  if (accionBarra2) menu.addAction(accionBarra2);
  if (accionRegla) menu.addAction(accionRegla);
  menu.exec(barra1->mapToGlobal(donde));
}

void VentanaPrincipal::actualizarMemoria() {
  // Only text counts as something to paste.
  const bool hay = !QApplication::clipboard()->text().isEmpty();
  if (btnPegar) btnPegar->setEnabled(hay);
  if (headerMemoria) {
    headerMemoria->setProperty("encendido", hay);
    // A style sheet rule that depends on a property is not evaluated again when the property
    // changes; removing and reapplying the style makes the header pick up the new value.
    headerMemoria->style()->unpolish(headerMemoria);
    headerMemoria->style()->polish(headerMemoria);
  }
}

// Both ways of choosing end in `alElegir`: a swatch calls it at once, and "more colours" goes
// through the system colour dialog. The callback is captured by value, since it outlives this
// call.
QMenu* VentanaPrincipal::crearMenuPaleta(const QString& titulo, const std::function<void(QColor)>& alElegir) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("menu_paleta"));
  auto* paleta = new PaletaColores(menu);
  auto* accion = new QWidgetAction(menu);
  accion->setDefaultWidget(paleta);
  menu->addAction(accion);
  connect(paleta, &PaletaColores::colorElegido, menu, [menu, alElegir](QColor c) {
    menu->close();
    alElegir(c);
  });
  connect(paleta, &PaletaColores::masColoresPedido, menu, [this, menu, titulo, alElegir] {
    // The popup is closed first so that it is not left open under the modal dialog.
    menu->close();
    const QColor c = QColorDialog::getColor(Qt::black, this, titulo);
    // A cancelled dialog returns an invalid colour, and the document stays as it was.
    if (c.isValid()) alElegir(c);
  });
  return menu;
}

// Takes the size from the field's text, whether chosen or typed. A text without a positive number
// is ignored; a new size joins the list, so 13 lands between 12 and 14, and only then is it
// applied.
void VentanaPrincipal::aplicarTamanoDelCampo() {
  const QString texto = comboTamano->currentText().trimmed();
  const float v = valorTamano(texto);
  if (v <= 0.0f) return;
  if (comboTamano->findText(texto) < 0) {
    QStringList tamanos;
    for (int i = 0; i < comboTamano->count(); ++i) tamanos << comboTamano->itemText(i);
    // Inserting shifts the indexes, so the new entry is selected again, all without signals.
    const QSignalBlocker bloqueo(comboTamano);
    const int donde = posicionTamano(tamanos, v);
    comboTamano->insertItem(donde, texto);
    comboTamano->setCurrentIndex(donde);
  }
  // Stops the second call that Enter causes, and leaving the field untouched does not mark the
  // document modified. The tolerance absorbs float rounding.
  if (std::fabs(editor.formatoActual().tamano - v) < 1e-4f) return;
  editor.aplicarTamano(v);
  refrescarDocumento();
  onDocumentoModificado();
}

// Steps through the combo's own entries, including sizes typed earlier, starting from the text
// shown.
void VentanaPrincipal::pasoDeTamano(bool agrandar) {
  QStringList tamanos;
  for (int i = 0; i < comboTamano->count(); ++i) tamanos << comboTamano->itemText(i);
  const int nuevo = pasoTamano(tamanos, comboTamano->currentText(), agrandar);
  // A negative index means there is no step to take.
  if (nuevo < 0) return;
  {
    const QSignalBlocker bloqueo(comboTamano);
    comboTamano->setCurrentIndex(nuevo);
  }
  const float v = valorTamano(comboTamano->currentText());
  if (v <= 0.0f) return;
  editor.aplicarTamano(v);
  refrescarDocumento();
  onDocumentoModificado();
}

// Copies the state at the caret into the controls, never the reverse. Every value is set with
// signals blocked, so showing a format cannot apply it. Without `btnNegrita` the bar has not been
// built and there is nothing to update.
void VentanaPrincipal::actualizarBarraFormato() {
  if (!btnNegrita) return;
  const nucleo::Formato f = editor.formatoActual();
  auto marcar = [](QToolButton* b, bool v) {
    if (!b) return;
    const QSignalBlocker bloqueo(b);
    b->setChecked(v);
  };
  marcar(btnNegrita, f.negrita);
  marcar(btnCursiva, f.cursiva);
  marcar(btnSubrayado, f.subrayado);
  marcar(btnTachado, f.tachado);
  // Subscript and superscript share one field, so at most one of the two is lit.
  marcar(btnSubindice, f.posicion == 1);
  marcar(btnSuperindice, f.posicion == 2);
  if (comboFuente) {
    const QSignalBlocker bloqueo(comboFuente);
    comboFuente->setCurrentText(QString::fromStdString(f.fuente));
  }
  if (comboTamano) {
    const QSignalBlocker bloqueo(comboTamano);
    const float t = f.tamano;
    // The field is editable, so a size missing from the list can be shown too. Whole sizes lose
    // their decimals: 12.0 appears as 12, and 10.5 as 10.5.
    comboTamano->setCurrentText(t == std::floor(t) ? QString::number(int(t)) : QString::number(t, 'g', 4));
  }
  // Without a current paragraph, the paragraph controls keep what they last showed.
  if (const nucleo::Parrafo* p = editor.parrafoActual()) {
    const int a = int(p->alineacion) >= 1 && int(p->alineacion) <= 3 ? int(p->alineacion) : 0;
    for (int i = 0; i < botonesAlineacion.size(); ++i) marcar(botonesAlineacion[i], i == a);
    if (btnSangria) {
      const bool sangria = p->sangriaPrimera > 0.5f;
      marcar(btnSangria, sangria);
      // The blocked signal skips the handler that normally shows this slot, so its visibility is
      // set here.
      if (slotSangria) slotSangria->setVisible(sangria);
    }
    if (comboInterlineado) {
      // Three significant digits and a comma reproduce the list's texts: 1.15 becomes "1,15" and
      // 2.0 becomes "2".
      const QString texto = QString::number(p->interlineado, 'g', 3).replace(QLatin1Char('.'), QLatin1Char(','));
      const int k = comboInterlineado->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
      const QSignalBlocker bloqueo(comboInterlineado);
      // A spacing that is not in the list leaves the combo on its previous entry.
      if (k >= 0) comboInterlineado->setCurrentIndex(k);
    }
  }
  // A negative row means the caret is outside any table.
  const bool enTabla = editor.cursor.fila >= 0;
  for (QToolButton* b : botonesTabla) b->setEnabled(enTabla);
  // Outside a table the cell stays null, and the loop below then unchecks all the vertical
  // alignment buttons.
  const nucleo::CeldaTabla* celda = enTabla ? editor.celdaActual() : nullptr;
  for (int i = 0; i < botonesAlineacionV.size(); ++i)
    marcar(botonesAlineacionV[i], celda && int(celda->alineacionV) == i);
}

}  // namespace interfaz
