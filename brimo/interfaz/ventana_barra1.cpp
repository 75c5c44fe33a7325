// Barra 1: history, clipboard, font and size, character style and paragraph alignment.
#include <QColorDialog>
#include <QComboBox>
#include <QMenu>
#include <QWidgetAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "interfaz/paleta_colores.h"
#include "interfaz/tamanos.h"
#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"

namespace interfaz {

namespace {

QWidget* crearGrupo(QWidget* padre, const QString& titulo, const QString& nombre, const QList<QWidget*>& fila) {
  auto* marco = new QFrame(padre);
  marco->setObjectName(nombre);
  marco->setFrameShape(QFrame::NoFrame);
  marco->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  marco->setAttribute(Qt::WA_StyledBackground);
  auto* columna = new QVBoxLayout(marco);
  columna->setContentsMargins(0, 0, 0, 0);
  columna->setSpacing(0);
  auto* cabecera = new QLabel(titulo.toUpper(), marco);
  cabecera->setObjectName(QStringLiteral("header_grupo"));
  cabecera->setAlignment(Qt::AlignHCenter);
  cabecera->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  columna->addWidget(cabecera);
  auto* filaBotones = new QWidget(marco);
  filaBotones->setObjectName(QStringLiteral("fila_btns"));
  auto* h = new QHBoxLayout(filaBotones);
  h->setContentsMargins(3, 4, 3, 1);
  h->setSpacing(1);
  for (QWidget* w : fila) h->addWidget(w);
  columna->addWidget(filaBotones);
  columna->addStretch(1);
  return marco;
}

// A toolbar button with its caption under it.
QWidget* boton(QWidget* padre, const QString& glifo, const QString& etiqueta, bool marcable, QToolButton** salida,
               const QFont& fuente = QFont()) {
  auto* ranura = new QWidget(padre);
  ranura->setObjectName(QStringLiteral("slot_btn"));
  auto* v = new QVBoxLayout(ranura);
  v->setContentsMargins(2, 1, 2, 1);
  v->setSpacing(2);
  v->setAlignment(Qt::AlignHCenter);
  auto* b = new QToolButton(ranura);
  b->setObjectName(QStringLiteral("btn_toolbar"));
  b->setFixedSize(30, 30);
  b->setText(glifo);
  b->setCheckable(marcable);
  b->setFocusPolicy(Qt::NoFocus);
  if (fuente != QFont()) b->setFont(fuente);
  auto* texto = new QLabel(etiqueta, ranura);
  texto->setObjectName(QStringLiteral("lbl_toolbar"));
  texto->setAlignment(Qt::AlignHCenter);
  texto->setMinimumWidth(50);
  v->addWidget(b, 0, Qt::AlignHCenter);
  v->addWidget(texto, 0, Qt::AlignHCenter);
  if (salida) *salida = b;
  return ranura;
}

QWidget* ranuraCombo(QWidget* padre, QComboBox* combo, const QString& etiqueta) {
  auto* ranura = new QWidget(padre);
  ranura->setObjectName(QStringLiteral("slot_btn"));
  auto* v = new QVBoxLayout(ranura);
  v->setContentsMargins(2, 1, 2, 1);
  v->setSpacing(2);
  auto* texto = new QLabel(etiqueta, ranura);
  texto->setObjectName(QStringLiteral("lbl_toolbar"));
  texto->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  v->addWidget(texto);
  v->addWidget(combo);
  return ranura;
}

}  // namespace

void VentanaPrincipal::configurarBarra1() {
  barra1 = addToolBar(QStringLiteral("Barra 1"));
  barra1->setObjectName(QStringLiteral("barra1"));
  barra1->setMovable(false);
  barra1->setFloatable(false);
  auto alTerminar = [this](bool modifica) {
    refrescarDocumento();
    if (modifica) onDocumentoModificado();
    vista->setFocus(Qt::OtherFocusReason);
  };

  QToolButton *copiarB = nullptr, *cortarB = nullptr, *agrandar = nullptr, *achicar = nullptr;
  barra1->addWidget(crearGrupo(barra1, QStringLiteral("Historial"), QStringLiteral("g_historial"),
                               {boton(barra1, QStringLiteral("↩"), QStringLiteral("Deshacer"), false, &btnDeshacer),
                                boton(barra1, QStringLiteral("↪"), QStringLiteral("Rehacer"), false, &btnRehacer)}));
  barra1->addSeparator();
  barra1->addWidget(crearGrupo(barra1, QStringLiteral("Memoria"), QStringLiteral("g_memoria"),
                               {boton(barra1, QStringLiteral("⎘"), QStringLiteral("Copiar"), false, &copiarB),
                                boton(barra1, QStringLiteral("⊕"), QStringLiteral("Pegar"), false, &btnPegar),
                                boton(barra1, QStringLiteral("✂"), QStringLiteral("Cortar"), false, &cortarB)}));
  barra1->addSeparator();

  comboFuente = new QComboBox;
  comboFuente->setFixedWidth(148);
  comboFuente->setToolTip(QStringLiteral("Tipo de letra"));
  comboFuente->setFocusPolicy(Qt::ClickFocus);
  comboFuente->addItems({"Liberation Serif", "Arial", "Calibri", "Times New Roman", "Verdana", "Tahoma", "Georgia",
                         "Courier New"});
  comboTamano = new QComboBox;
  comboTamano->setFixedWidth(52);
  comboTamano->setToolTip(QStringLiteral("Tamaño"));
  comboTamano->setEditable(true);
  // Typed sizes are placed by value here, not appended, so stepping follows numeric order.
  comboTamano->setInsertPolicy(QComboBox::NoInsert);
  comboTamano->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "24", "28", "32", "36", "48", "72"});
  comboTamano->setCurrentIndex(4);
  barra1->addWidget(crearGrupo(
      barra1, QStringLiteral("Fuente"), QStringLiteral("g_fuente"),
      {ranuraCombo(barra1, comboFuente, QStringLiteral("Tipo de letra")),
       ranuraCombo(barra1, comboTamano, QStringLiteral("Tamaño")),
       boton(barra1, QStringLiteral("A⁺"), QStringLiteral("Agrandar"), false, &agrandar),
       boton(barra1, QStringLiteral("A⁻"), QStringLiteral("Achicar"), false, &achicar)}));
  barra1->addSeparator();

  QFont negrita;
  negrita.setWeight(QFont::Bold);
  negrita.setPointSize(12);
  QFont cursiva;
  cursiva.setItalic(true);
  cursiva.setPointSize(12);
  QFont subrayada;
  subrayada.setUnderline(true);
  subrayada.setPointSize(12);
  barra1->addWidget(crearGrupo(barra1, QStringLiteral("Estilo de letra"), QStringLiteral("g_estilo"),
                               {boton(barra1, QStringLiteral("N"), QStringLiteral("Negrita"), true, &btnNegrita, negrita),
                                boton(barra1, QStringLiteral("I"), QStringLiteral("Cursiva"), true, &btnCursiva, cursiva),
                                boton(barra1, QStringLiteral("S"), QStringLiteral("Subrayado"), true, &btnSubrayado,
                                      subrayada)}));
  barra1->addSeparator();

  QToolButton *colorLetra = nullptr, *resaltado = nullptr;
  barra1->addWidget(crearGrupo(barra1, QStringLiteral("Color"), QStringLiteral("g_color"),
                               {boton(barra1, QStringLiteral("A"), QStringLiteral("Color de letra"), false, &colorLetra),
                                boton(barra1, QStringLiteral("🖍"), QStringLiteral("Resaltado"), false, &resaltado)}));
  auto argb = [](const QColor& c) {
    return 0xFF000000u | (uint32_t(c.red()) << 16) | (uint32_t(c.green()) << 8) | uint32_t(c.blue());
  };
  colorLetra->setMenu(crearMenuPaleta(QStringLiteral("Color de texto"), [this, argb, alTerminar](QColor c) {
    editor.aplicarColor(argb(c));
    alTerminar(true);
  }));
  resaltado->setMenu(crearMenuPaleta(QStringLiteral("Resaltado"), [this, argb, alTerminar](QColor c) {
    // White is no highlight at all.
    editor.aplicarResaltado(c.rgb() == QColor(Qt::white).rgb() ? 0u : argb(c));
    alTerminar(true);
  }));
  for (QToolButton* b : {colorLetra, resaltado}) b->setPopupMode(QToolButton::InstantPopup);
  barra1->addSeparator();

  const QString glifos[4] = {QStringLiteral("⯇"), QStringLiteral("≡"), QStringLiteral("⯈"), QStringLiteral("☰")};
  const QString nombres[4] = {QStringLiteral("Izquierda"), QStringLiteral("Centrar"), QStringLiteral("Derecha"),
                              QStringLiteral("Justificar")};
  QList<QWidget*> alineacion;
  for (int i = 0; i < 4; ++i) {
    QToolButton* b = nullptr;
    alineacion << boton(barra1, glifos[i], nombres[i], true, &b);
    botonesAlineacion << b;
  }
  barra1->addWidget(crearGrupo(barra1, QStringLiteral("Párrafo"), QStringLiteral("g_parrafo"), alineacion));

  connect(btnDeshacer, &QToolButton::clicked, this, [this, alTerminar] {
    editor.deshacer();
    alTerminar(true);
  });
  connect(btnRehacer, &QToolButton::clicked, this, [this, alTerminar] {
    editor.rehacer();
    alTerminar(true);
  });
  connect(copiarB, &QToolButton::clicked, this, &VentanaPrincipal::copiar);
  connect(btnPegar, &QToolButton::clicked, this, &VentanaPrincipal::pegar);
  connect(cortarB, &QToolButton::clicked, this, &VentanaPrincipal::cortar);
  connect(comboFuente, &QComboBox::activated, this, [this, alTerminar] {
    editor.aplicarFuente(comboFuente->currentText().toStdString());
    alTerminar(true);
  });
  // Enter in the field emits both signals: the size is applied once, and only when it changes.
  connect(comboTamano, &QComboBox::activated, this, [this] {
    aplicarTamanoDelCampo();
    vista->setFocus(Qt::OtherFocusReason);
  });
  connect(comboTamano->lineEdit(), &QLineEdit::editingFinished, this, &VentanaPrincipal::aplicarTamanoDelCampo);
  connect(agrandar, &QToolButton::clicked, this, [this] { pasoDeTamano(true); });
  connect(achicar, &QToolButton::clicked, this, [this] { pasoDeTamano(false); });
  connect(btnNegrita, &QToolButton::clicked, this, [this, alTerminar] {
    editor.alternarNegrita();
    alTerminar(true);
  });
  connect(btnCursiva, &QToolButton::clicked, this, [this, alTerminar] {
    editor.alternarCursiva();
    alTerminar(true);
  });
  connect(btnSubrayado, &QToolButton::clicked, this, [this, alTerminar] {
    editor.alternarSubrayado();
    alTerminar(true);
  });
  for (int i = 0; i < 4; ++i)
    connect(botonesAlineacion[i], &QToolButton::clicked, this, [this, i, alTerminar] {
      for (int k = 0; k < 4; ++k) botonesAlineacion[k]->setChecked(k == i);
      editor.aplicarAlineacion(nucleo::AlineacionParrafo(i));
      alTerminar(true);
    });
}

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
    menu->close();
    const QColor c = QColorDialog::getColor(Qt::black, this, titulo);
    if (c.isValid()) alElegir(c);
  });
  return menu;
}

void VentanaPrincipal::aplicarTamanoDelCampo() {
  const QString texto = comboTamano->currentText().trimmed();
  const float v = valorTamano(texto);
  if (v <= 0.0f) return;
  if (comboTamano->findText(texto) < 0) {
    QStringList tamanos;
    for (int i = 0; i < comboTamano->count(); ++i) tamanos << comboTamano->itemText(i);
    const QSignalBlocker bloqueo(comboTamano);
    const int donde = posicionTamano(tamanos, v);
    comboTamano->insertItem(donde, texto);
    comboTamano->setCurrentIndex(donde);
  }
  if (std::fabs(editor.formatoActual().tamano - v) < 1e-4f) return;
  editor.aplicarTamano(v);
  refrescarDocumento();
  onDocumentoModificado();
}

void VentanaPrincipal::pasoDeTamano(bool agrandar) {
  QStringList tamanos;
  for (int i = 0; i < comboTamano->count(); ++i) tamanos << comboTamano->itemText(i);
  const int nuevo = pasoTamano(tamanos, comboTamano->currentText(), agrandar);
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

void VentanaPrincipal::actualizarBarraFormato() {
  if (!btnNegrita) return;
  const nucleo::Formato f = editor.formatoActual();
  auto marcar = [](QToolButton* b, bool v) {
    const QSignalBlocker bloqueo(b);
    b->setChecked(v);
  };
  marcar(btnNegrita, f.negrita);
  marcar(btnCursiva, f.cursiva);
  marcar(btnSubrayado, f.subrayado);
  {
    const QSignalBlocker bloqueo(comboFuente);
    comboFuente->setCurrentText(QString::fromStdString(f.fuente));
  }
  {
    const QSignalBlocker bloqueo(comboTamano);
    const float t = f.tamano;
    comboTamano->setCurrentText(t == std::floor(t) ? QString::number(int(t)) : QString::number(t, 'g', 4));
  }
  if (const nucleo::Parrafo* p = editor.parrafoActual()) {
    const int a = int(p->alineacion) >= 1 && int(p->alineacion) <= 3 ? int(p->alineacion) : 0;
    for (int i = 0; i < botonesAlineacion.size(); ++i) marcar(botonesAlineacion[i], i == a);
  }
}

}  // namespace interfaz
