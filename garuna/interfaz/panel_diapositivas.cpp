/*
 * Shows the slides as a numbered list of thumbnails and runs the add, duplicate, delete and move
 * actions on the editor's current slide. An action emits edicionPorEmpezar, runs a command and, if
 * that succeeds, ends in terminarEdicion, which settles the current slide, rebuilds the list and
 * tells the listeners. Selecting a row only emits diapositivaElegida, and code that sets the row
 * itself blocks the list's signals so as not to trigger it. The vector miniaturas holds, row by
 * row, a copy of the slide beside its icon, which lets refrescar reuse the pictures of unchanged
 * slides.
 */
#include "interfaz/panel_diapositivas.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "editor/comandos_diapositiva.h"
#include "editor/editor.h"
#include "interfaz/util_render.h"

namespace interfaz {
namespace {

constexpr QSize kMiniatura(148, 83);
constexpr int kRellenoFila = 4;  // the style sheets' QListWidget::item padding

// Uniform rows are measured on the first one, "1": every row is measured for the widest number
// instead, or "53" would be cut to "5".
class FilaNumerada : public QStyledItemDelegate {
public:
  explicit FilaNumerada(QListWidget* lista) : QStyledItemDelegate(lista), lista(lista) {}
  QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    QStyleOptionViewItem o(opcion);
    initStyleOption(&o, indice);
    // The text measured is a row of zeros as long as the row count: 12 rows give "00", 120 give
    // "000". An empty list still counts as one digit.
    o.text = QString(QString::number(std::max(1, lista->count())).size(), u'0');
    const QWidget* w = opcion.widget;
    const QStyle* estilo = w ? w->style() : QApplication::style();
    // The current row draws the style sheet's item padding inside itself once more: it gets that room.
    return estilo->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), w) + QSize(2 * kRellenoFila, 0);
  }

private:
  QListWidget* lista;
};

}  // namespace

PanelDiapositivas::PanelDiapositivas(nucleo::Presentacion* presentacion, editor::Editor* editor,
                                     renderizador::Renderizador* renderizador, QWidget* padre)
    : QWidget(padre), presentacion(presentacion), editor(editor), renderizador(renderizador) {
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(6, 6, 6, 6);
  capa->setSpacing(6);
  lista = new QListWidget(this);
  lista->setIconSize(kMiniatura);
  lista->setUniformItemSizes(true);
  lista->setItemDelegate(new FilaNumerada(lista));
  // The pictures shrink to the column instead, and the vertical bar's room is always kept for them.
  lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The thumbnail width depends on the list's own size, so its resize events are watched in
  // eventFilter.
  lista->installEventFilter(this);
  lista->setSelectionMode(QAbstractItemView::SingleSelection);
  lista->setContextMenuPolicy(Qt::CustomContextMenu);
  capa->addWidget(lista, 1);
  auto* botones = new QHBoxLayout;
  auto* agregar = new QPushButton("+ Diapositiva", this);
  auto* eliminar = new QPushButton("Eliminar", this);
  eliminar->setProperty("secundario", true);
  // The column is 150 to 240 px wide: both captions must fit at its narrowest.
  for (QPushButton* b : {agregar, eliminar}) b->setStyleSheet("QPushButton { padding: 4px 4px; font-size: 12px; }");
  botones->addWidget(agregar, 0);
  botones->addWidget(eliminar, 0);
  capa->addLayout(botones);

  connect(agregar, &QPushButton::clicked, this, [this] { agregarDespuesDeActual(); });
  connect(eliminar, &QPushButton::clicked, this, [this] { eliminarActual(); });
  // Qt reports row -1 when no row is current, and that must not become a huge unsigned index.
  connect(lista, &QListWidget::currentRowChanged, this, [this](int fila) {
    if (fila >= 0 && size_t(fila) < this->presentacion->diapositivas.size()) emit diapositivaElegida(uint64_t(fila));
  });
  connect(lista, &QListWidget::customContextMenuRequested, this, [this](const QPoint& punto) {
    QMenu menu(this);
    // These actions work on the editor's current slide and take no account of the row under punto.
    menu.addAction("Nueva diapositiva", this, [this] { agregarDespuesDeActual(); });
    menu.addAction("Duplicar", this, [this] { duplicarActual(); });
    menu.addSeparator();
    menu.addAction("Mover arriba", this, [this] { moverActual(-1); });
    menu.addAction("Mover abajo", this, [this] { moverActual(1); });
    menu.addSeparator();
    menu.addAction("Eliminar", this, [this] { eliminarActual(); });
    menu.exec(lista->mapToGlobal(punto));
  });
}

PanelDiapositivas::~PanelDiapositivas() = default;

bool PanelDiapositivas::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == lista && evento->type() == QEvent::Resize) ajustarMiniaturas();
  return QWidget::eventFilter(objeto, evento);
}

void PanelDiapositivas::ajustarMiniaturas() {
  // Without rows there is nothing to measure, so the icon size waits for the next refrescar.
  if (lista->count() == 0) return;
  const int disponible =
      lista->width() - 2 * lista->frameWidth() - lista->verticalScrollBar()->sizeHint().width();
  // What a row needs besides its picture. With a hint of 180 and icons 148 wide, resto is 32; if
  // 170 is available, the picture becomes 138 wide and, keeping the proportions with rounding, 77
  // high.
  const int resto = lista->sizeHintForColumn(0) - lista->iconSize().width();
  const int ancho = std::clamp(disponible - resto, kMiniatura.width() / 4, kMiniatura.width());
  const QSize tam(ancho, (kMiniatura.height() * ancho + kMiniatura.width() / 2) / kMiniatura.width());
  if (tam != lista->iconSize()) lista->setIconSize(tam);
}

QIcon PanelDiapositivas::miniatura(uint64_t indice) const {
  // Rendered at 296, twice the final width, and then scaled down smoothly, which keeps thin lines
  // and text cleaner than drawing at 148.
  const QImage imagen = renderizarFrame(*renderizador, *presentacion, presentacion->diapositivas[indice], -1, 296);
  if (imagen.isNull()) return QIcon();
  const QPixmap pixmap = QPixmap::fromImage(imagen.scaledToWidth(148, Qt::SmoothTransformation));
  // The list would tint the current slide's picture with the selection colour: a white slide then
  // looks blue. The selected row shows the slide's own colours.
  QIcon icono(pixmap);
  icono.addPixmap(pixmap, QIcon::Selected);
  return icono;
}

QIcon PanelDiapositivas::miniaturaGuardada(uint64_t indice, const std::vector<Miniatura>& anteriores) {
  const nucleo::Diapositiva& d = presentacion->diapositivas[indice];
  // An insertion, deletion or move shifts the unchanged slides by at most one row.
  for (int64_t desvio : {0, -1, 1}) {
    const int64_t j = int64_t(indice) + desvio;
    if (j < 0 || size_t(j) >= anteriores.size()) continue;
    const Miniatura& m = anteriores[size_t(j)];
    // The whole slide is compared, and the aspect too, because the picture depends on both. A
    // slide that moved further is simply rendered again.
    if (m.aspecto == presentacion->aspecto && m.copia == d) return m.icono;
  }
  return miniatura(indice);
}

void PanelDiapositivas::refrescar() {
  const uint64_t actual = editor->diapositivaActual;
  // The old pictures are moved out before the vector is refilled, so they stay available for the
  // whole loop.
  const std::vector<Miniatura> anteriores = std::move(miniaturas);
  miniaturas.clear();
  // Clearing the list and setting the row would otherwise emit currentRowChanged, and so
  // diapositivaElegida, in the middle of the rebuild.
  const bool antes = lista->blockSignals(true);
  lista->clear();
  for (uint64_t i = 0; i < presentacion->diapositivas.size(); ++i) {
    const QIcon icono = miniaturaGuardada(i, anteriores);
    miniaturas.push_back({presentacion->diapositivas[i], presentacion->aspecto, icono});
    lista->addItem(new QListWidgetItem(icono, QString::number(i + 1)));
  }
  lista->setCurrentRow(int(actual));
  lista->blockSignals(antes);
  // Comes last because it measures the first row, which has to exist by then.
  ajustarMiniaturas();
}

void PanelDiapositivas::refrescarActual() {
  const uint64_t i = editor->diapositivaActual;
  // The list can lag behind the document, so the index is checked against both.
  if (i >= uint64_t(lista->count()) || i >= presentacion->diapositivas.size()) return;
  const QIcon icono = miniatura(i);
  lista->item(int(i))->setIcon(icono);
  // The cached copy is renewed with the icon, or the next refrescar would find no match and render
  // this slide again.
  if (i < miniaturas.size()) miniaturas[i] = {presentacion->diapositivas[i], presentacion->aspecto, icono};
}

void PanelDiapositivas::sincronizarSeleccion() {
  const bool antes = lista->blockSignals(true);
  lista->setCurrentRow(int(editor->diapositivaActual));
  // Restores the earlier state instead of unblocking outright, so a caller that had blocked the
  // signals keeps them blocked.
  lista->blockSignals(antes);
}

void PanelDiapositivas::terminarEdicion(uint64_t actual) {
  // The editor moves first because refrescar reads diapositivaActual to pick the row. The signals
  // go out last, when editor and list already agree.
  if (editor->diapositivaActual != actual) editor->irADiapositiva(actual);
  // The index may be unchanged while the slide under it is another one: its selection is stale.
  editor->deseleccionar();
  refrescar();
  emit diapositivaElegida(editor->diapositivaActual);
  emit documentoCambiado();
}

void PanelDiapositivas::agregarDespuesDeActual() {
  // Emitted before the index is read, so that changes made by its receivers are taken into
  // account. If the command then fails, the list is left as it was.
  emit edicionPorEmpezar();
  const uint64_t i = editor->diapositivaActual + 1;
  if (!editor->ejecutar(std::make_unique<editor::CmdAgregarDiapositiva>(i))) return;
  terminarEdicion(i);
}

void PanelDiapositivas::duplicarActual() {
  emit edicionPorEmpezar();
  const uint64_t c = editor->diapositivaActual;
  if (c >= presentacion->diapositivas.size()) return;
  nucleo::Diapositiva copia = presentacion->diapositivas[c];
  // The copy lives in the same document as its source, so its elements take new ids and lookups by
  // id stay unambiguous.
  for (nucleo::Elemento& e : copia.elementos) e.id = presentacion->tomarId();
  for (nucleo::Grupo& g : copia.grupos) {
    // Members are found through the old group id, so g.id changes only after the loop. If group 7
    // becomes 20, the copied elements with grupo 7 follow it to 20 and the source slide keeps 7.
    const uint64_t nuevo = presentacion->tomarId();
    for (nucleo::Elemento& e : copia.elementos)
      if (e.grupo == g.id) e.grupo = nuevo;
    g.id = nuevo;
  }
  if (!editor->ejecutar(std::make_unique<editor::CmdAgregarDiapositiva>(c + 1, std::move(copia)))) return;
  terminarEdicion(c + 1);
}

void PanelDiapositivas::eliminarActual() {
  // The last remaining slide cannot be deleted, which also keeps the size() - 1 below from
  // wrapping around.
  if (presentacion->diapositivas.size() <= 1) return;
  emit edicionPorEmpezar();
  const uint64_t c = editor->diapositivaActual;
  if (!editor->ejecutar(std::make_unique<editor::CmdEliminarDiapositiva>(c))) return;
  // The size is read after the deletion. Removing index 4 of five slides selects 3, the new last
  // one; removing index 1 stays at 1, now the slide that followed.
  terminarEdicion(std::min<uint64_t>(c, presentacion->diapositivas.size() - 1));
}

void PanelDiapositivas::moverActual(int delta) {
  const int64_t c = int64_t(editor->diapositivaActual);
  // Signed arithmetic lets a move up from slide 0 give -1, which the next check rejects. A move
  // past either end returns before edicionPorEmpezar is emitted.
  const int64_t t = c + delta;
  if (t < 0 || uint64_t(t) >= presentacion->diapositivas.size()) return;
  emit edicionPorEmpezar();
  if (!editor->ejecutar(std::make_unique<editor::CmdMoverDiapositiva>(uint64_t(c), uint64_t(t)))) return;
  terminarEdicion(uint64_t(t));
}

}  // namespace interfaz
