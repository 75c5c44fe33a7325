/*
 * Builds the main toolbar as a row of titled groups of captioned buttons. mkIconBtn makes one
 * button with its caption, crearGrupo stacks a header over a row of them, and configurarBarra1
 * assembles the groups and connects each button to a window command or a popup menu. The history
 * buttons are handed back through pointers into the window's fields, which
 * actualizarBotonesHistorial later uses to enable them and name the step.
 */
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "interfaz/boton_dibujo.h"
#include "interfaz/panel_diapositivas.h"
#include "interfaz/ventana.h"

namespace interfaz {
namespace {

// Returns a widget holding the button above its caption; it has no parent until a layout adopts
// it. When salida is given it receives the button itself, for callers that must reach it later to
// attach a menu or change its state.
QWidget* mkIconBtn(const QString& glifo, const QString& leyenda, const std::function<void()>& accion,
                   const QFont& fuente = QFont(QString()), QToolButton** salida = nullptr,
                   BotonDibujo::Dibujo dibujo = BotonDibujo::Ninguno) {
  auto* slot = new QWidget;
  slot->setObjectName("slot_btn");
  auto* capa = new QVBoxLayout(slot);
  capa->setContentsMargins(2, 1, 2, 1);
  capa->setSpacing(2);
  QToolButton* boton = dibujo != BotonDibujo::Ninguno ? new BotonDibujo(dibujo, slot) : new QToolButton(slot);
  boton->setObjectName("btn_toolbar");
  boton->setText(glifo);
  boton->setCheckable(false);
  boton->setFixedSize(30, 30);
  boton->setToolTip(leyenda);
  // The default argument has an empty family and normal weight, so the button keeps its own font.
  // The result of negrita passes the test and is applied.
  if (!fuente.family().isEmpty() || fuente.weight() > 500) boton->setFont(fuente);
  // An empty action is left unconnected, as calling an empty std::function throws. The title and
  // shape buttons pass none because they open a menu.
  if (accion) QObject::connect(boton, &QToolButton::clicked, boton, [accion] { accion(); });
  if (salida) *salida = boton;
  auto* etiqueta = new QLabel(leyenda, slot);
  etiqueta->setObjectName("lbl_toolbar");
  etiqueta->setAlignment(Qt::AlignHCenter);
  etiqueta->setMinimumWidth(50);
  capa->addWidget(boton, 0, Qt::AlignHCenter);
  capa->addWidget(etiqueta, 0, Qt::AlignHCenter);
  return slot;
}

// Adding the buttons to the row's layout gives them a parent; the group itself has none until the
// toolbar takes it.
QFrame* crearGrupo(const QString& titulo, const QString& nombre, const QList<QWidget*>& botones) {
  auto* grupo = new QFrame;
  grupo->setFrameShape(QFrame::NoFrame);
  grupo->setObjectName(nombre);
  grupo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  grupo->setAttribute(Qt::WA_StyledBackground);
  auto* capa = new QVBoxLayout(grupo);
  capa->setContentsMargins(0, 0, 0, 0);
  capa->setSpacing(0);
  auto* cabecera = new QLabel(titulo.toUpper(), grupo);
  cabecera->setObjectName("header_grupo");
  cabecera->setAlignment(Qt::AlignHCenter);
  cabecera->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* fila = new QWidget(grupo);
  fila->setObjectName("fila_btns");
  fila->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* capaFila = new QHBoxLayout(fila);
  capaFila->setContentsMargins(3, 4, 3, 1);
  capaFila->setSpacing(1);
  for (QWidget* s : botones) capaFila->addWidget(s);
  capa->addWidget(cabecera);
  capa->addWidget(fila);
  // The stretch absorbs spare height below the row, so headers line up at the top across groups.
  capa->addStretch(1);
  return grupo;
}

QFont negrita(int puntos) {
  QFont f;
  f.setWeight(QFont::Bold);
  f.setPointSize(puntos);
  return f;
}

QString u(const char* texto) { return QString::fromUtf8(texto); }

}  // namespace

void VentanaPrincipal::configurarBarra1() {
  barra = addToolBar(u("Barra 1"));
  barra->setObjectName("barra1");
  barra->setMovable(false);
  barra->setFloatable(false);
  // Wraps an editor operation without arguments into a button action that runs it and then
  // refreshes the window. The member pointer is captured by value because the returned lambda
  // outlives this call.
  auto refrescoCompleto = [this](void (editor::Editor::*operacion)()) {
    return [this, operacion] {
      (editor.*operacion)();
      alCambiarDocumento();
    };
  };

  auto* menuTitulo = new QMenu(this);
  // r is captured by value, so each entry keeps its own role (0 to 3) after the loop has moved on.
  for (uint8_t r = 0; r < 4; ++r)
    menuTitulo->addAction(u(nucleo::nombreRol(nucleo::RolTexto(r))), this, [this, r] { insertarTexto(nucleo::RolTexto(r)); });
  auto* menuForma = new QMenu(this);
  for (uint8_t k = 0; k < nucleo::kTiposForma; ++k)
    menuForma->addAction(u(nucleo::nombreTipoForma(nucleo::TipoForma(k))), this, [this, k] { insertarForma(nucleo::TipoForma(k)); });
  QToolButton* btnTitulo = nullptr;
  QToolButton* btnForma = nullptr;

  // Building this list also fills btnDeshacer, btnRehacer, btnTitulo and btnForma through their
  // addresses. The menu setup and the history refresh below dereference or test those pointers, so
  // they have to come after it.
  const QList<QFrame*> grupos = {
      crearGrupo("Historial", "g_historial",
                 {mkIconBtn(u("↩"), "Deshacer", [this] { deshacer(); }, QFont(QString()), &btnDeshacer),
                  mkIconBtn(u("↪"), "Rehacer", [this] { rehacer(); }, QFont(QString()), &btnRehacer)}),
      crearGrupo("Diapositiva", "g_diapositiva",
                 {mkIconBtn(u("⊞"), "Nueva", [this] { panelDiapositivas->agregarDespuesDeActual(); }),
                  mkIconBtn(u("⎘"), "Duplicar", [this] { panelDiapositivas->duplicarActual(); }),
                  mkIconBtn(u("✕"), "Eliminar", [this] { panelDiapositivas->eliminarActual(); })}),
      crearGrupo("Insertar", "g_insertar",
                 {mkIconBtn("T", u("Título"), {}, negrita(16), &btnTitulo), mkIconBtn(u("¶"), u("Párrafo"), [this] { insertarTexto(nucleo::RolTexto::Parrafo); }),
                  mkIconBtn(QString(), "Imagen", [this] { insertarImagen(); }, QFont(QString()), nullptr,
                            BotonDibujo::Imagen),
                  mkIconBtn(u("◆"), "Forma", {}, QFont(QString()), &btnForma)}),
      crearGrupo("Orden", "g_orden",
                 {mkIconBtn(u("▲"), "Al frente", refrescoCompleto(&editor::Editor::traerAlFrente)),
                  mkIconBtn(u("▼"), "Al fondo", refrescoCompleto(&editor::Editor::enviarAlFondo)),
                  mkIconBtn(QString(), "Agrupar", refrescoCompleto(&editor::Editor::agruparSeleccion),
                            QFont(QString()), nullptr, BotonDibujo::Agrupar),
                  mkIconBtn(QString(), "Desagrupar", refrescoCompleto(&editor::Editor::desagruparSeleccion),
                            QFont(QString()), nullptr, BotonDibujo::Desagrupar)}),
      crearGrupo("Reproducir", "g_reproducir",
                 {mkIconBtn(u("▶"), "Reproducir", [this] { alternarPlayLocal(); }),
                  mkIconBtn(u("⛶"), "Presentar", [this] { presentar(true); })}),
      crearGrupo("Exportar", "g_exportar",
                 {mkIconBtn("PDF", "PDF", [this] { exportarPdf(); }, negrita(10)),
                  mkIconBtn("MP4", "Video", [this] { exportarVideo(); }, negrita(10))}),
  };
  btnTitulo->setMenu(menuTitulo);
  // A press opens the menu straight away, with no separate default action.
  btnTitulo->setPopupMode(QToolButton::InstantPopup);
  btnForma->setMenu(menuForma);
  btnForma->setPopupMode(QToolButton::InstantPopup);
  for (QToolButton* b : {btnTitulo, btnForma}) {
    // While its menu is open the button never hears the pointer leave: it would stay lit.
    connect(b->menu(), &QMenu::aboutToHide, b, [b] {
      // The check waits for the next turn of the event loop, when the menu has finished closing.
      // With b as context, the call is dropped if the button is destroyed first.
      QTimer::singleShot(0, b, [b] {
        // The cursor position is global and rect() is local, hence the mapping. A pointer still
        // over the button keeps the highlight.
        if (b->rect().contains(b->mapFromGlobal(QCursor::pos()))) return;
        b->setAttribute(Qt::WA_UnderMouse, false);
        b->update();
      });
    });
  }
  for (int i = 0; i < grupos.size(); ++i) {
    // Separators go between groups only: six groups get five.
    if (i > 0) barra->addSeparator();
    barra->addWidget(grupos[i]);
  }
  // Sets the first enabled states and tooltips; before this point the button pointers were null
  // and would have been skipped.
  actualizarBotonesHistorial();
}

}  // namespace interfaz
