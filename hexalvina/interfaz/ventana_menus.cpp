/*
 * Builds the menu bar and the toolbar and ties their entries to the editor, the sheet widget and
 * the file operations. Entries that change cells or the selection are wrapped so that
 * refrescarTodo follows them; those whose own method already refreshes are connected bare.
 * Controls whose state depends on the workbook, the history or the clipboard are kept in members,
 * and the update methods test them for null, so they do nothing for a control not yet built.
 * Importing, charts and filtering only show a notice.
 */
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <functional>

#include "interfaz/ventana.h"
#include "interfaz/widget_hoja.h"
#include "shared/interfaz/grupo_barra.h"

namespace interfaz {
namespace {

// Ninguna asks mkIconBtn for an ordinary text button; the other values ask for one that draws its
// bars on that side.
enum Alin { Ninguna = 0, Izquierda = 1, Centro = 2, Derecha = 3 };

// A toolbar button that paints four bars instead of its text.
class BotonAlineacion : public QToolButton {
public:
  BotonAlineacion(Alin a, QWidget* padre = nullptr) : QToolButton(padre), alin(a) {}
  Alin alin;

protected:
  void paintEvent(QPaintEvent* e) override {
    // The base class paints the frame and the hover and pressed states first; the bars go on top.
    QToolButton::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::ButtonText));
    const int w = width() - 1;
    const int h = height() - 1;
    // The longest bar leaves 7 pixels on the left and 6 on the right. In the 30 by 30 button, w
    // and h are 29, l is 16 and arriba is 6, so the four bars start at heights 6, 11, 16 and 21.
    const int l = w - 13;
    const int arriba = (h - 16) / 2;
    const float fracciones[] = {1.0f, 0.6f, 0.85f, 0.7f};
    for (int i = 0; i < 4; ++i) {
      const int largo = int(std::lround(fracciones[i] * l));
      // With l = 16 the second bar is 10 long (0.6 × 16, rounded): it starts at 7 when aligned
      // left, at 10 when centred and at 13 when aligned right, where it ends at 23 like the
      // longest one.
      int x = 7;
      if (alin == Centro) x = (l - largo) / 2 + 7;
      else if (alin == Derecha) x = (w - 6) - largo;
      p.drawRoundedRect(QRectF(x, arriba + 5 * i, largo, 2), 1.0, 1.0);
    }
  }
};

// Makes one fixed-size button and returns the slot widget around it, which is what a group holds.
// The button itself is handed out through `salida`, for callers that later enable or check it;
// null means it is not needed.
QWidget* mkIconBtn(const QString& glifo, const QString& leyenda, bool marcable, std::function<void()> accion,
                   const QString& estilo, QToolButton** salida, Alin alin) {
  QToolButton* boton = alin != Ninguna ? new BotonAlineacion(alin) : new QToolButton;
  boton->setObjectName("btn_toolbar");
  boton->setText(glifo);
  boton->setToolTip(leyenda);
  boton->setCheckable(marcable);
  boton->setFixedSize(30, 30);
  if (!estilo.isEmpty()) boton->setStyleSheet(estilo);
  // The button is also the context object, so the connection ends with it. The signal is clicked
  // and not toggled: the action runs on a user's click, not when code calls setChecked.
  if (accion) QObject::connect(boton, &QToolButton::clicked, boton, [accion] { accion(); });
  if (salida) *salida = boton;
  return zorvani::ranuraBoton(boton, leyenda, 56);
}

QFrame* crearGrupo(const QString& titulo, const QString& nombre, const QList<QWidget*>& widgets) {
  return zorvani::crearGrupo(titulo, nombre, widgets, {}, 2);
}

}  // namespace

void VentanaPrincipal::configurarMenus() {
  // Wraps an action so that the window is refreshed once it has run. The function is captured by
  // value because the menu entry keeps it long after configurarMenus has returned.
  auto conRefresco = [this](std::function<void()> f) {
    return [this, f] {
      f();
      refrescarTodo();
    };
  };
  auto* mArchivo = menuBar()->addMenu("&Archivo");
  mArchivo->addAction("Libro nuevo", QKeySequence::New, this, [this] { nuevoLibro(); });
  mArchivo->addAction(QString::fromUtf8("Abrir…"), QKeySequence::Open, this, [this] { abrirLibro(); });
  mArchivo->addSeparator();
  mArchivo->addAction("Guardar", QKeySequence::Save, this, [this] { guardarLibro(); });
  mArchivo->addAction(QString::fromUtf8("Guardar como…"), this, [this] { guardarLibroComo(); });
  mArchivo->addSeparator();
  mArchivo->addAction(QString::fromUtf8("Importar planilla Excel (.xlsx)…"), this,
                      [this] { noImplementado(QString::fromUtf8("La importación de archivos .xlsx"), "Fase 3"); });
  mArchivo->addAction(QString::fromUtf8("Importar planilla LibreOffice (.ods)…"), this,
                      [this] { noImplementado(QString::fromUtf8("La importación de archivos .ods"), "Fase 3"); });
  mArchivo->addSeparator();
  // Goes through close(), so closeEvent has its say as it does for the window's own close button.
  mArchivo->addAction("Salir", QKeySequence("Alt+F4"), this, [this] { close(); });

  auto* mEditar = menuBar()->addMenu("&Editar");
  mEditar->addAction("Deshacer", QKeySequence::Undo, this, conRefresco([this] { editor.deshacer(); }));
  mEditar->addAction("Rehacer", QKeySequence("Ctrl+Y"), this, conRefresco([this] { editor.rehacer(); }));
  mEditar->addSeparator();
  mEditar->addAction("Cortar", QKeySequence::Cut, this, conRefresco([this] { hoja->cortar(); }));
  mEditar->addAction("Copiar", QKeySequence::Copy, this, [this] { hoja->copiar(); });
  mEditar->addAction("Pegar", QKeySequence::Paste, this, conRefresco([this] { hoja->pegar(); }));
  mEditar->addSeparator();
  mEditar->addAction("Borrar contenido", this, conRefresco([this] { editor.borrarSeleccion(); }));
  mEditar->addAction("Seleccionar todo", QKeySequence::SelectAll, this, conRefresco([this] { editor.seleccionarTodo(); }));
  mEditar->addSeparator();
  mEditar->addAction("Fusionar celdas", this, conRefresco([this] { editor.fusionarSeleccion(); }));
  mEditar->addAction("Separar celdas", this, conRefresco([this] { editor.separarFusion(); }));

  auto* mVer = menuBar()->addMenu("&Ver");
  // These three refresh the window themselves and need no wrapper.
  mVer->addAction("Inmovilizar filas hasta la actual", this, [this] { inmovilizarFilas(); });
  mVer->addAction("Inmovilizar columnas hasta la actual", this, [this] { inmovilizarColumnas(); });
  mVer->addAction("Liberar paneles", this, [this] { liberarPaneles(); });
  mVer->addSeparator();
  auto* mZoom = mVer->addMenu("Zoom");
  // The percentage is captured by value, for the loop variable is gone when the entry is chosen.
  for (int z : {50, 75, 100, 125, 150, 200}) mZoom->addAction(QString("%1%").arg(z), this, [this, z] { establecerZoom(z); });

  auto* mInsertar = menuBar()->addMenu("&Insertar");
  mInsertar->addAction("Hoja nueva", this, [this] { agregarHoja(); });
  mInsertar->addSeparator();
  // One row goes in, however many are selected: with rows 2 to 4 selected (counted from 0), this
  // inserts at 2 and the entry below inserts at 5. The anchor may be at either end, hence min and
  // max. The column entries work the same way.
  mInsertar->addAction("Fila arriba", this,
                       conRefresco([this] { editor.insertarFilas(std::min(editor.filaAncla, editor.filaActiva), 1); }));
  mInsertar->addAction("Fila abajo", this,
                       conRefresco([this] { editor.insertarFilas(std::max(editor.filaAncla, editor.filaActiva) + 1, 1); }));
  mInsertar->addAction("Columna a la izquierda", this,
                       conRefresco([this] { editor.insertarColumnas(std::min(editor.colAncla, editor.colActiva), 1); }));
  mInsertar->addAction("Columna a la derecha", this,
                       conRefresco([this] { editor.insertarColumnas(std::max(editor.colAncla, editor.colActiva) + 1, 1); }));
  mInsertar->addSeparator();
  auto* mGrafico = mInsertar->addMenu(QString::fromUtf8("Gráfico"));
  // The kind only labels the entry; all three show the same notice.
  for (const char* tipo : {"Barras", "Líneas", "Torta"}) {
    mGrafico->addAction(QString::fromUtf8(tipo), this,
                        [this] { noImplementado(QString::fromUtf8("La inserción de gráficos"), "Fase 2"); });
  }

  auto* mDatos = menuBar()->addMenu("&Datos");
  // Both sort actions are kept so that actualizarEstadoDatos can disable them while a single cell
  // is selected.
  accionOrdenarAsc = mDatos->addAction("Ordenar ascendente", this, conRefresco([this] { editor.ordenarSeleccion(true); }));
  accionOrdenarDesc = mDatos->addAction("Ordenar descendente", this, conRefresco([this] { editor.ordenarSeleccion(false); }));
  mDatos->addSeparator();
  accionFiltrar = mDatos->addAction(QString::fromUtf8("Filtrar…"), this,
                                    [this] { noImplementado("El filtrado de datos", QString::fromUtf8("una próxima versión")); });

  auto* mHerramientas = menuBar()->addMenu("&Herramientas");
  auto* mOpciones = mHerramientas->addMenu("Opciones");
  accionModoOscuro = mOpciones->addAction("Modo oscuro");
  accionModoOscuro->setCheckable(true);
  // Set before the signal is connected, so the starting state does not apply the theme from here.
  accionModoOscuro->setChecked(oscuro);
  connect(accionModoOscuro, &QAction::toggled, this, [this](bool activo) {
    // The flag takes the new state before the theme is applied, so aplicarTema runs with the
    // choice already stored.
    oscuro = activo;
    aplicarTema();
  });

  auto* mAyuda = menuBar()->addMenu("A&yuda");
  mAyuda->addAction("Acerca de Hexalvina", this, [this] { mostrarAcercaDe(); });
  mAyuda->addAction("Reportar un problema", this, [this] { reportarProblema(); });
  // Gives the sort actions their starting state, since no refresh may have run yet.
  actualizarEstadoDatos();
}

// Builds the toolbar group by group, repeating actions of the menus as buttons. The buttons that
// must follow the state of the window are stored in members through the last but one argument of
// mkIconBtn.
void VentanaPrincipal::configurarBarra() {
  barra = addToolBar("Barra");
  barra->setMovable(false);
  barra->setFloatable(false);
  // The same wrapper as in configurarMenus: the action first, then the refresh, so the buttons
  // show the result.
  auto refresco = [this](std::function<void()> f) {
    return [this, f] {
      f();
      refrescarTodo();
    };
  };
  // Serves both as "no style sheet of its own" and, for the alignment buttons, as "no text".
  const QString ninguno;
  QList<QFrame*> grupos;
  grupos << crearGrupo("Historial", "g_historial",
                       {mkIconBtn(QString::fromUtf8("↩"), "Deshacer", false, refresco([this] { editor.deshacer(); }), ninguno, &btnDeshacer, Ninguna),
                        mkIconBtn(QString::fromUtf8("↪"), "Rehacer", false, refresco([this] { editor.rehacer(); }), ninguno, &btnRehacer, Ninguna)});
  grupos << crearGrupo("Memoria", "g_memoria",
                       {mkIconBtn(QString::fromUtf8("✂"), "Cortar", false, refresco([this] { hoja->cortar(); }), ninguno, nullptr, Ninguna),
                        mkIconBtn(QString::fromUtf8("⎘"), "Copiar", false, [this] { hoja->copiar(); }, ninguno, nullptr, Ninguna),
                        mkIconBtn(QString::fromUtf8("⊕"), "Pegar", false, refresco([this] { hoja->pegar(); }), ninguno, &btnPegar, Ninguna)});
  // Must directly follow the Memoria group, because it searches the last group added. It finds the
  // heading by object name; should none match, the pointer is null and actualizarMemoria leaves
  // the heading out.
  headerMemoria = grupos.last()->findChild<QLabel*>("header_grupo");
  // These buttons are checkable, so Qt flips them on the click itself. The refresh then sets them
  // from the active cell, and they end up showing its real format even where the action changed
  // nothing.
  grupos << crearGrupo("Estilo de celda", "g_estilo",
                       {mkIconBtn("N", "Negrita", true, refresco([this] { editor.alternarNegrita(); }),
                                  "font-size: 15px; font-weight: 900;", &btnNegrita, Ninguna),
                        mkIconBtn("I", "Cursiva", true, refresco([this] { editor.alternarCursiva(); }),
                                  "font-size: 15px; font-style: italic;", &btnCursiva, Ninguna),
                        mkIconBtn("S", "Subrayado", true, refresco([this] { editor.alternarSubrayado(); }),
                                  "font-size: 15px; text-decoration: underline;", &btnSubrayado, Ninguna)});
  // The alignment appears twice in each button: the nucleo value is what the cells receive, the
  // last argument only picks the bars that are drawn.
  grupos << crearGrupo(QString::fromUtf8("Alineación"), "g_alineacion",
                       {mkIconBtn(ninguno, "Izquierda", false, refresco([this] { editor.aplicarAlineacion(nucleo::AlineacionH::Izquierda); }), ninguno, nullptr, Izquierda),
                        mkIconBtn(ninguno, "Centrar", false, refresco([this] { editor.aplicarAlineacion(nucleo::AlineacionH::Centro); }), ninguno, nullptr, Centro),
                        mkIconBtn(ninguno, "Derecha", false, refresco([this] { editor.aplicarAlineacion(nucleo::AlineacionH::Derecha); }), ninguno, nullptr, Derecha)});
  grupos << crearGrupo(QString::fromUtf8("Número"), "g_numero",
                       {mkIconBtn("$", "Moneda", false, refresco([this] { editor.aplicarFormato(nucleo::FormatoNumero::Moneda); }), ninguno, nullptr, Ninguna),
                        mkIconBtn("%", "Porcentaje", false, refresco([this] { editor.aplicarFormato(nucleo::FormatoNumero::Porcentaje); }), ninguno, nullptr, Ninguna),
                        mkIconBtn(",0", "Menos decimales", false, refresco([this] { editor.cambiarDecimales(-1); }),
                                  "font-size: 12px; font-weight: 700;", nullptr, Ninguna),
                        mkIconBtn(",00", QString::fromUtf8("Más decimales"), false, refresco([this] { editor.cambiarDecimales(1); }),
                                  "font-size: 12px; font-weight: 700;", nullptr, Ninguna)});
  grupos << crearGrupo("Celdas", "g_celdas",
                       {mkIconBtn(QString::fromUtf8("⊞"), "Fusionar", false, refresco([this] { editor.fusionarSeleccion(); }), ninguno, nullptr, Ninguna),
                        mkIconBtn(QString::fromUtf8("⊟"), "Separar", false, refresco([this] { editor.separarFusion(); }), ninguno, nullptr, Ninguna)});
  // The groups scroll sideways in a window narrower than they are.
  auto* desplazable = new zorvani::BarraDesplazable(4);
  for (QFrame* grupo : grupos) desplazable->agregar(grupo);
  // Comes after the last group has been added.
  desplazable->terminar();
  barra->addWidget(desplazable);
}

// The single place that keeps the sheet, the label and the slider on the same zoom. The label and
// the slider read the value back from the sheet instead of using `porcentaje`, so they show the
// zoom really in force.
void VentanaPrincipal::establecerZoom(int porcentaje) {
  hoja->establecerZoom(porcentaje);
  etiquetaZoom->setText(QString("%1%").arg(hoja->zoom()));
  if (sliderZoom) {
    // setValue would emit valueChanged, as if the user had moved the slider; the earlier blocking
    // state is put back afterwards.
    const bool antes = sliderZoom->blockSignals(true);
    sliderZoom->setValue(hoja->zoom());
    sliderZoom->blockSignals(antes);
  }
}

void VentanaPrincipal::noImplementado(const QString& que, const QString& cuando) {
  QMessageBox::information(this, "Hexalvina",
                           QString::fromUtf8("%1 llegará en una próxima versión de Hexalvina (%2).").arg(que, cuando),
                           QMessageBox::Ok);
}

// An empty history stack greys out its button; the menu entries stay enabled.
void VentanaPrincipal::actualizarEstadoBotones() {
  if (btnDeshacer) btnDeshacer->setEnabled(!editor.pilaDeshacer.empty());
  if (btnRehacer) btnRehacer->setEnabled(!editor.pilaRehacer.empty());
}

void VentanaPrincipal::actualizarMemoria() {
  // There is something to paste if either source has it: text on the system clipboard, possibly
  // from another program, or cells held by the editor.
  const bool hay = !QApplication::clipboard()->text().isEmpty() || !editor.portapapeles.celdas.empty();
  if (btnPegar) btnPegar->setEnabled(hay);
  if (headerMemoria) {
    // A style sheet that selects on a dynamic property is not applied again when the property
    // changes. Taking the style off the heading and putting it back makes the new value visible.
    headerMemoria->setProperty("encendido", hay);
    headerMemoria->style()->unpolish(headerMemoria);
    headerMemoria->style()->polish(headerMemoria);
  }
}

void VentanaPrincipal::mostrarAcercaDe() {
  QMessageBox caja(QMessageBox::NoIcon, "Hexalvina",
                   QString::fromUtf8("Hexalvina 1.0\nPlanilla de cálculo de la suite Velmora.\n© Zorvani"),
                   QMessageBox::Ok, this);
  // Shown literally, with the line breaks of the text, instead of leaving Qt to guess whether it
  // is rich text.
  caja.setTextFormat(Qt::PlainText);
  caja.exec();
}

void VentanaPrincipal::reportarProblema() {
  // The subject is written already percent-encoded, with %20 for each space, as a link requires.
  // It also carries the version number, which mostrarAcercaDe spells out separately, so both must
  // be changed together.
  const bool abierto = QDesktopServices::openUrl(
      QUrl(QString::fromUtf8("mailto:soporte@zorvani.example?subject=Reporte%20de%20un%20problema%20en%20Hexalvina%201.0"),
           QUrl::TolerantMode));
  // Without a mail program the platform refuses the link: the address is then shown instead.
  if (!abierto)
    QMessageBox::information(this, "Hexalvina",
                             QString::fromUtf8("No hay un programa de correo configurado.\n"
                                               "Podés escribirnos a soporte@zorvani.example."));
}

}  // namespace interfaz
