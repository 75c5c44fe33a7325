// The find-and-replace panel at the right of the page.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/comandos_base.h"
#include "interfaz/buscar.h"
#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"

namespace interfaz {

namespace {

// Thousands of replacements as one step whose parts call the document's observers only once:
// each observer call repaginates the whole document for the status bar.
class ReemplazoEnBloque : public editor::ComandoCompuesto {
public:
  using editor::ComandoCompuesto::ComandoCompuesto;
  // Hides the observers from the base class while it applies the parts, so a block of 2000
  // replacements ends in one notification.
  void ejecutar(nucleo::Documento& doc) override {
    sinObservadores(doc, [&] { editor::ComandoCompuesto::ejecutar(doc); });
  }
  void deshacer(nucleo::Documento& doc) override {
    sinObservadores(doc, [&] { editor::ComandoCompuesto::deshacer(doc); });
  }

private:
  template <class F>
  static void sinObservadores(nucleo::Documento& doc, F&& f) {
    // With the list moved out, whatever the parts report reaches nobody.
    std::vector<std::function<void()>> observadores = std::move(doc.observadores);
    // A moved-from vector is only guaranteed to be in some valid state; clear makes sure it is
    // empty.
    doc.observadores.clear();
    f();
    // The observers must be back before marcarModificado, or the one call they are meant to get
    // would be lost too.
    doc.observadores = std::move(observadores);
    doc.marcarModificado();
  }
};

}  // namespace

// Creates the fields and labels that the other search methods use without a null check, so it has
// to run before any of them.
QWidget* VentanaPrincipal::crearPanelBuscar() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("panel_buscar"));
  panel->setFixedWidth(250);
  panel->setStyleSheet(QStringLiteral("#panel_buscar { border-left: 1px solid rgba(128,128,128,0.4); }"
                                      "#panel_buscar QPushButton { padding: 4px; }"));
  auto* columna = new QVBoxLayout(panel);
  columna->setContentsMargins(10, 10, 10, 10);
  columna->setSpacing(6);
  auto* cabecera = new QHBoxLayout;
  auto* titulo = new QLabel(QStringLiteral("Buscar y reemplazar"), panel);
  titulo->setStyleSheet(QStringLiteral("font-weight: bold;"));
  auto* cerrar = new QToolButton(panel);
  cerrar->setText(QStringLiteral("✕"));
  cerrar->setToolTip(QStringLiteral("Cerrar"));
  cabecera->addWidget(titulo, 1);
  cabecera->addWidget(cerrar);
  columna->addLayout(cabecera);
  campoBuscar = new QLineEdit(panel);
  campoBuscar->setPlaceholderText(QStringLiteral("Buscar"));
  campoReemplazar = new QLineEdit(panel);
  campoReemplazar->setPlaceholderText(QStringLiteral("Reemplazar con"));
  cajaMayusculas = new QCheckBox(QStringLiteral("Coincidir mayúsculas"), panel);
  columna->addWidget(campoBuscar);
  columna->addWidget(campoReemplazar);
  columna->addWidget(cajaMayusculas);
  auto* siguiente = new QPushButton(QStringLiteral("Buscar siguiente"), panel);
  auto* uno = new QPushButton(QStringLiteral("Reemplazar"), panel);
  auto* todos = new QPushButton(QStringLiteral("Reemplazar todo"), panel);
  columna->addWidget(siguiente);
  columna->addWidget(uno);
  columna->addWidget(todos);
  etiquetaBuscar = new QLabel(panel);
  columna->addWidget(etiquetaBuscar);
  columna->addStretch();

  connect(cerrar, &QToolButton::clicked, this, &VentanaPrincipal::cerrarBuscar);
  connect(siguiente, &QPushButton::clicked, this, &VentanaPrincipal::buscarSiguiente);
  connect(campoBuscar, &QLineEdit::returnPressed, this, &VentanaPrincipal::buscarSiguiente);
  connect(uno, &QPushButton::clicked, this, &VentanaPrincipal::reemplazar);
  connect(todos, &QPushButton::clicked, this, &VentanaPrincipal::reemplazarTodo);
  // Each keystroke and each change of the case box searches the whole document again, to keep the
  // count current.
  connect(campoBuscar, &QLineEdit::textChanged, this, &VentanaPrincipal::actualizarContadorBuscar);
  connect(cajaMayusculas, &QCheckBox::toggled, this, &VentanaPrincipal::actualizarContadorBuscar);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), panel);
  // Escape closes the panel only while the focus is in it or in one of its children; elsewhere in
  // the window the key keeps its other uses.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, &VentanaPrincipal::cerrarBuscar);
  return panel;
}

void VentanaPrincipal::abrirBuscar() {
  panelBuscar->show();
  const std::string seleccion = editor.textoSeleccionado();
  // A selection over several lines does not fit a one-line field, so the previous search text
  // stays in that case.
  if (!seleccion.empty() && seleccion.find('\n') == std::string::npos)
    campoBuscar->setText(QString::fromStdString(seleccion));
  campoBuscar->setFocus();
  campoBuscar->selectAll();
  // setText recounts only if the text really changes. This call covers reopening with the same
  // text after the document was edited.
  actualizarContadorBuscar();
}

void VentanaPrincipal::cerrarBuscar() {
  panelBuscar->hide();
  vista->setFocus();
}

void VentanaPrincipal::actualizarContadorBuscar() {
  if (campoBuscar->text().isEmpty()) {
    etiquetaBuscar->clear();
    return;
  }
  const auto c = buscarCoincidencias(documento, campoBuscar->text().toStdString(), cajaMayusculas->isChecked());
  etiquetaBuscar->setText(c.empty() ? QStringLiteral("Sin coincidencias") : QStringLiteral("%1 coincidencias").arg(c.size()));
}

// Selects the first match at or after the caret and wraps to the first of the document when there
// is none.
void VentanaPrincipal::buscarSiguiente() {
  if (campoBuscar->text().isEmpty()) return;
  const auto c = buscarCoincidencias(documento, campoBuscar->text().toStdString(), cajaMayusculas->isChecked());
  if (c.empty()) {
    etiquetaBuscar->setText(QStringLiteral("Sin coincidencias"));
    return;
  }
  const editor::PosicionTexto& k = editor.cursor;
  // Index 0 is also the answer when the loop finds nothing, and that gives the wrap-around.
  size_t elegida = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const Coincidencia& m = c[i];
    // The tuples compare section first and offset last, so the first hit is the nearest one only
    // if the matches come in document order. With matches at offsets 0 and 10 of one block, a
    // caret at 3 picks the second, and a caret at 13 goes back to the first.
    if (std::tie(m.seccion, m.bloque, m.fila, m.columna, m.inicio) >=
        std::tie(k.seccion, k.nodo, k.fila, k.columna, k.offset)) {
      elegida = i;
      break;
    }
  }
  const Coincidencia& m = c[elegida];
  // The first call sets the start of the selection and the second extends it to the end of the
  // match. The caret then stands behind the match, so the next search moves on.
  editor.colocarCursor({m.seccion, m.bloque, m.inicio, m.fila, m.columna, 0}, false);
  editor.colocarCursor({m.seccion, m.bloque, m.fin, m.fila, m.columna, 0}, true);
  vista->sincronizarCursor();
  renderizador.asegurarCursorVisible(documento);
  vista->update();
  etiquetaBuscar->setText(QStringLiteral("%1 de %2 coincidencias").arg(elegida + 1).arg(c.size()));
}

// Replaces only when the selection is itself a match, then looks for the next one. With nothing
// suitable selected, the first press just finds a match and the second replaces it.
void VentanaPrincipal::reemplazar() {
  if (campoBuscar->text().isEmpty()) return;
  const std::string buscado = campoBuscar->text().toStdString();
  const std::string elegido = editor.textoSeleccionado();
  // Follows the same case rule as the search, otherwise a match found as "Casa" for "casa" would
  // be skipped here.
  const bool igual = cajaMayusculas->isChecked() ? elegido == buscado
                                                 : aMinusculaBuscar(elegido) == aMinusculaBuscar(buscado);
  if (editor.haySeleccion && igual) {
    editor.insertarTexto(campoReemplazar->text().toStdString());
    refrescarDocumento();
    onDocumentoModificado();
  }
  buscarSiguiente();
}

void VentanaPrincipal::reemplazarTodo() {
  if (campoBuscar->text().isEmpty()) return;
  const auto c = buscarCoincidencias(documento, campoBuscar->text().toStdString(), cajaMayusculas->isChecked());
  const std::string nuevo = campoReemplazar->text().toStdString();
  // Every replacement is gathered into one step: the history keeps only 15, and a replace-all of
  // more matches could otherwise never be undone to its start.
  // Nor does each one refresh the window: the observers (title, status bar, its pagination) run
  // once at the end.
  std::vector<std::function<void()>> observadores = std::move(documento.observadores);
  documento.observadores.clear();
  // The existing history is set aside so that after each insertion the list holds only the
  // commands of that replacement.
  std::vector<std::unique_ptr<editor::ComandoEdicion>> anteriores = std::move(editor.historial.comandos);
  const int32_t indiceAnterior = editor.historial.indice;
  editor.historial.limpiar();
  std::vector<std::unique_ptr<editor::ComandoEdicion>> pasos;
  // Goes from the last match to the first, so the positions still to be used stay valid. With "a"
  // replaced by "bb" at offsets 2 and 5, starting at 2 would move the second match to 6.
  for (auto it = c.rbegin(); it != c.rend(); ++it) {
    editor.colocarCursor({it->seccion, it->bloque, it->inicio, it->fila, it->columna, 0}, false);
    editor.colocarCursor({it->seccion, it->bloque, it->fin, it->fila, it->columna, 0}, true);
    editor.insertarTexto(nuevo);
    // One replacement may leave more than one command; they are kept in the order they ran, which
    // both undoing and applying the block rely on.
    for (auto& p : editor.historial.comandos) pasos.push_back(std::move(p));
    editor.historial.limpiar();
  }
  // List and index belong together and must both be back before the block is registered, so that
  // it follows the user's earlier steps.
  editor.historial.comandos = std::move(anteriores);
  editor.historial.indice = indiceAnterior;
  if (!pasos.empty()) {
    // Registering applies the whole again: take the parts back first, last to first.
    for (auto it = pasos.rbegin(); it != pasos.rend(); ++it) (*it)->deshacer(documento);
    // The document's observers are still set aside here, so the notification inside
    // ReemplazoEnBloque reaches nobody. It does its work on later undos.
    editor.historial.registrar(std::make_unique<ReemplazoEnBloque>(std::move(pasos)), documento);
  }
  documento.observadores = std::move(observadores);
  // The one notification for the whole run, sent only if something was replaced and after the
  // observers are back.
  if (!c.empty()) documento.notificarObservadores();
  // The text has been undone and applied again under the caret, so its position may no longer
  // exist.
  editor.clampearCursor();
  refrescarDocumento();
  onDocumentoModificado();
  etiquetaBuscar->setText(QStringLiteral("%1 reemplazos").arg(c.size()));
}

}  // namespace interfaz
