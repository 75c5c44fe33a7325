/*
 * Shows the active sheet and lets the user work in it with mouse, keyboard and clipboard. Input
 * becomes calls on the editor, which holds the selection; signals then announce the change, and a
 * repaint reads the state back. The painter keeps its own copy of sheet, zoom and scroll, so
 * sincronizarPintor has to run before a hit test, a cell rectangle or a drawing. In-place editing
 * lays one line edit over the active cell and records no target of its own: the active cell must
 * stay put until the edit is confirmed or cancelled.
 */
#include "interfaz/widget_hoja.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "editor/editor.h"
#include "nucleo/libro.h"

namespace interfaz {
namespace {

// Rounds to the nearest pixel, halves away from zero: (10.5, 3.4) gives (11, 3). Qt reports mouse
// positions as fractions, while the painter's hit tests take whole pixels.
QPoint redondear(const QPointF& p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); }

}  // namespace

// Workbook and editor are held by reference, so both must outlive the widget. The line edit is a
// child of the viewport: Qt deletes it with its parent, and rectangles in viewport coordinates
// place it without conversion.
WidgetHoja::WidgetHoja(nucleo::Libro& libro_, editor::Editor& editor_, QWidget* parent)
    : QAbstractScrollArea(parent), libro(libro_), editor(editor_), tema(renderizador::temaOscuro()) {
  // Points at the member, which establecerTema overwrites in place, so the pointer stays valid
  // when the theme changes.
  renderizador.tema = &tema;
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  horizontalScrollBar()->setSingleStep(24);
  verticalScrollBar()->setSingleStep(24);
  editorCelda = new QLineEdit(viewport());
  editorCelda->hide();
  editorCelda->setFrame(false);
  editorCelda->installEventFilter(this);
  // textEdited fires for the user's typing but not for setText, so text pushed in by
  // sincronizarTextoEdicion does not come back as a signal.
  connect(editorCelda, &QLineEdit::textEdited, this, &WidgetHoja::textoEdicionCambiado);
}

const renderizador::Renderizador& WidgetHoja::pintor() {
  sincronizarPintor();
  return renderizador;
}

void WidgetHoja::sincronizarPintor() {
  // An active index outside the workbook gives the painter a null sheet; actualizarScrollbars and
  // mouseMoveEvent test for it.
  renderizador.hoja = (libro.activa >= 0 && libro.activa < libro.numHojas()) ? &libro.hoja(libro.activa) : nullptr;
  renderizador.tema = &tema;
  renderizador.zoom = zoomPorciento / 100.0;
  renderizador.scrollX = horizontalScrollBar()->value();
  renderizador.scrollY = verticalScrollBar()->value();
}

// The anchor may lie on either side of the active cell, so the corners are sorted: anchor (5, 3)
// and active (2, 7) give rows 2 to 5 and columns 3 to 7, with (2, 7) still the active cell.
renderizador::SeleccionVista WidgetHoja::seleccionVista() const {
  renderizador::SeleccionVista s;
  s.fila1 = std::min(editor.filaAncla, editor.filaActiva);
  s.col1 = std::min(editor.colAncla, editor.colActiva);
  s.fila2 = std::max(editor.filaAncla, editor.filaActiva);
  s.col2 = std::max(editor.colAncla, editor.colActiva);
  s.filaActiva = editor.filaActiva;
  s.colActiva = editor.colActiva;
  return s;
}

// The line edit's visibility is the edit state itself. Hiding it is what ends an edit, and no flag
// has to be kept in step.
bool WidgetHoja::editando() const { return editorCelda->isVisible(); }

void WidgetHoja::refrescar() {
  actualizarScrollbars();
  if (editando()) posicionarEditorCelda();
  viewport()->update();
}

void WidgetHoja::establecerTema(const renderizador::Tema& t) {
  tema = t;
  aplicarEstiloEditorCelda();
  viewport()->update();
}

// Requests outside 50 to 200 are pinned to the nearer limit, so 300 becomes 200. The full refresh
// is needed because the scroll ranges and an open cell editor depend on the zoom too.
void WidgetHoja::establecerZoom(int porciento) {
  zoomPorciento = std::clamp(porciento, 50, 200);
  renderizador.zoom = zoomPorciento / 100.0;
  refrescar();
}

void WidgetHoja::actualizarScrollbars() {
  sincronizarPintor();
  QSize contenido = renderizador.tamanoContenido();
  if (renderizador.hoja) {
    // The active cell is always reachable, also beyond the used area (name box, Page Down).
    const renderizador::Renderizador& r = renderizador;
    const QRect activa = r.rectCeldaConFusion(editor.filaActiva, editor.colActiva);
    // Turns the cell's viewport edge into a content coordinate by adding the scroll back and
    // taking off the strip that does not scroll. QRect::right() is the last pixel inside, hence
    // the + 1: right() 347, scroll 100 and no frozen columns give 347 + 1 + 100 - 48 = 400.
    const int derecha = activa.right() + 1 + r.scrollX - (48 + r.anchoPanelFijo());
    const int abajo = activa.bottom() + 1 + r.scrollY - (26 + r.altoPanelFijo());
    // The 2 spare pixels match the 2 that asegurarVisible adds to its target. With right() at 899
    // in an 800 pixel viewport and no scroll, it asks for 101 and the range allows 102; without
    // them the bar would cut the request short.
    contenido = contenido.expandedTo(QSize(derecha + 2, abajo + 2));
  }
  const int w = viewport()->width() - (renderizador.anchoPanelFijo() + 48);
  const int h = viewport()->height() - (renderizador.altoPanelFijo() + 26);
  // Content smaller than the view gives a range of 0 to 0, not a negative maximum.
  horizontalScrollBar()->setRange(0, std::max(0, contenido.width() - w));
  verticalScrollBar()->setRange(0, std::max(0, contenido.height() - h));
  // A tiny viewport can make w or h zero or negative; the page step stays at least 1.
  horizontalScrollBar()->setPageStep(std::max(1, w));
  verticalScrollBar()->setPageStep(std::max(1, h));
}

void WidgetHoja::mostrarDesdeElInicio() {
  actualizarScrollbars();
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  // The painter still holds the scroll values copied before the bars went to 0.
  sincronizarPintor();
  viewport()->update();
}

// Scrolls each axis by the smallest amount that shows the active cell. Both axes use the one
// rectangle taken before any scrolling, which works because moving one bar does not change the
// cell's position on the other axis.
void WidgetHoja::asegurarVisible() {
  if (libro.activa < 0 || libro.activa >= libro.numHojas()) return;
  // The range must cover the target before the scroll bar accepts the new value.
  actualizarScrollbars();
  const QRect r = renderizador.rectCeldaConFusion(editor.filaActiva, editor.colActiva);
  const int w = viewport()->width();
  const int h = viewport()->height();
  const nucleo::Hoja& hoja = libro.hoja(libro.activa);
  // Frozen columns do not scroll, so a cell in them needs no horizontal move. The row test below
  // does the same for frozen rows.
  if (editor.colActiva >= hoja.columnasInmovilizadas) {
    const int izquierda = renderizador.anchoPanelFijo() + 48;
    QScrollBar* barra = horizontalScrollBar();
    // A cell hidden on the left is aligned with the first scrolling pixel: limit 148 and left()
    // 100 move the bar back 48. This test comes first, so a cell wider than the view shows its
    // start.
    if (r.left() < izquierda) barra->setValue(barra->value() - (izquierda - r.left()));
    else if (r.right() > w) barra->setValue(barra->value() + (r.right() - w + 2));
  }
  if (editor.filaActiva >= hoja.filasInmovilizadas) {
    const int arriba = renderizador.altoPanelFijo() + 26;
    QScrollBar* barra = verticalScrollBar();
    if (r.top() < arriba) barra->setValue(barra->value() - (arriba - r.top()));
    else if (r.bottom() > h) barra->setValue(barra->value() + (r.bottom() - h + 2));
  }
  // Run again because the bars may have moved: the painter's copy of the scroll and the ranges
  // derived from it must follow.
  actualizarScrollbars();
  if (editando()) posicionarEditorCelda();
  viewport()->update();
}

void WidgetHoja::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  sincronizarPintor();
  renderizador.dibujar(p, viewport()->size(), seleccionVista());
}

void WidgetHoja::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  actualizarScrollbars();
}

// Headers and frozen panes stay still while the cells move, so the whole viewport is repainted
// instead of shifting its pixels. An open cell editor has to be moved along with its cell.
void WidgetHoja::scrollContentsBy(int, int) {
  if (editando()) posicionarEditorCelda();
  viewport()->update();
}

// Returns the entry as stored, not the displayed result, so editing a formula starts from its
// text. An empty cell or an invalid active sheet gives an empty string.
QString WidgetHoja::entradaActiva() const {
  if (libro.activa < 0 || libro.activa >= libro.numHojas()) return QString();
  const nucleo::Celda* c = libro.hoja(libro.activa).celda(editor.filaActiva, editor.colActiva);
  return c ? QString::fromStdString(c->entrada) : QString();
}

// Tests run from the most specific target to the least: column edge, row edge, headers, then
// cells. Where an edge and a header both match, the resize wins.
void WidgetHoja::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // The pending text belongs to the cell that is active now, so it is stored before the click
  // moves the selection. Confirming may also scroll, which is why the painter is synchronised only
  // afterwards.
  if (editando()) confirmarEdicion(0, 0);
  const QPoint p = redondear(e->position());
  sincronizarPintor();
  const renderizador::Renderizador& r = renderizador;
  if (const int c = r.bordeColEnPunto(p); c >= 0) {
    colRedimension = c;
    posInicialRedimension = p.x();
    tamInicialRedimension = r.hoja->anchoColumna(c);
    // Nothing is recorded at the press, so a click on an edge without a drag adds no undo step.
    redimensionRegistrada = false;
    return;
  }
  if (const int f = r.bordeFilaEnPunto(p); f >= 0) {
    filaRedimension = f;
    posInicialRedimension = p.y();
    tamInicialRedimension = r.hoja->altoFila(f);
    redimensionRegistrada = false;
    return;
  }
  if (const int c = r.colEnEncabezado(p); c >= 0) {
    editor.seleccionarColumna(c);
    emit seleccionCambiada();
    viewport()->update();
    return;
  }
  if (const int f = r.filaEnEncabezado(p); f >= 0) {
    editor.seleccionarFila(f);
    emit seleccionCambiada();
    viewport()->update();
    return;
  }
  int fila, col;
  if (r.celdaEnPunto(p, viewport()->size(), fila, col)) {
    if (e->modifiers() & Qt::ShiftModifier) editor.extender(fila, col);
    else editor.seleccionar(fila, col);
    // Set only for presses on cells: a drag that begins on a header does not extend the selection.
    arrastrando = true;
    emit seleccionCambiada();
    viewport()->update();
  }
}

void WidgetHoja::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = redondear(e->position());
  sincronizarPintor();
  const double factor = zoomPorciento / 100.0;
  if (colRedimension >= 0 || filaRedimension >= 0) {
    // The remembered size is the unzoomed one, so the drag distance is unzoomed too.
    using E = editor::Editor;
    const bool columna = colRedimension >= 0;
    // Measured from the size and position at the press, not from the previous move, so rounding
    // does not build up. At 150 % a drag from 100 to 130 is 30 / 1.5 = 20 unzoomed pixels, and a
    // width of 80 becomes 100 before the limits apply.
    const int tam = std::clamp(
        tamInicialRedimension + int(std::trunc(((columna ? p.x() : p.y()) - posInicialRedimension) / factor)),
        columna ? E::kAnchoMinimo : E::kAltoMinimo, columna ? E::kAnchoMaximo : E::kAltoMaximo);
    const nucleo::Hoja* h = renderizador.hoja;
    // Without a sheet the current size counts as equal to the new one, so no undo step is
    // recorded.
    const int actual = !h ? tam : columna ? h->anchoColumna(colRedimension) : h->altoFila(filaRedimension);
    // The whole drag is one undo step, recorded before its first change: undo takes back what
    // was done last, the width with it.
    if (!redimensionRegistrada && tam != actual) {
      editor.registrarHistorial();
      redimensionRegistrada = true;
    }
    if (columna) editor.redimensionarColumna(colRedimension, tam);
    else editor.redimensionarFila(filaRedimension, tam);
    emit libroModificado();
    refrescar();
    return;
  }
  // Mouse tracking delivers moves with no button held; these only choose the cursor that announces
  // a resize edge.
  if (!arrastrando) {
    if (renderizador.bordeColEnPunto(p) >= 0) viewport()->setCursor(Qt::SplitHCursor);
    else if (renderizador.bordeFilaEnPunto(p) >= 0) viewport()->setCursor(Qt::SplitVCursor);
    else viewport()->setCursor(Qt::ArrowCursor);
    return;
  }
  int fila, col;
  if (renderizador.celdaEnPunto(p, viewport()->size(), fila, col)) {
    editor.extender(fila, col);
    emit seleccionCambiada();
    viewport()->update();
  }
}

void WidgetHoja::mouseReleaseEvent(QMouseEvent*) {
  arrastrando = false;
  colRedimension = -1;
  filaRedimension = -1;
}

// Qt sends the second press here instead of to mousePressEvent, so arrastrando stays false and
// moving the mouse does not extend the selection while the editor opens.
void WidgetHoja::mouseDoubleClickEvent(QMouseEvent* e) {
  sincronizarPintor();
  const QPoint p = redondear(e->position());
  int fila, col;
  if (renderizador.celdaEnPunto(p, viewport()->size(), fila, col)) {
    editor.seleccionar(fila, col);
    emit seleccionCambiada();
  }
  comenzarEdicion(entradaActiva(), false);
}

void WidgetHoja::moverYAvisar(int dFila, int dCol, bool extender) {
  editor.moverActiva(dFila, dCol, extender);
  emit seleccionCambiada();
  asegurarVisible();
}

void WidgetHoja::keyPressEvent(QKeyEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Right: moverYAvisar(0, 1, shift); return;
    case Qt::Key_Backtab:
    case Qt::Key_Left: moverYAvisar(0, -1, shift); return;
    case Qt::Key_Up: moverYAvisar(-1, 0, shift); return;
    case Qt::Key_Down: moverYAvisar(1, 0, shift); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: moverYAvisar(shift ? -1 : 1, 0, shift); return;
    case Qt::Key_PageUp: moverYAvisar(-20, 0, shift); return;
    case Qt::Key_PageDown: moverYAvisar(20, 0, shift); return;
    case Qt::Key_Home:
      // Home goes to the first column of the current row, Ctrl+Home to the first cell of the
      // sheet. Shift has no effect here, since seleccionar is used and not extender.
      editor.seleccionar(ctrl ? 0 : editor.filaActiva, 0);
      emit seleccionCambiada();
      asegurarVisible();
      return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      editor.borrarSeleccion();
      emit seleccionCambiada();
      emit libroModificado();
      viewport()->update();
      return;
    case Qt::Key_F2: comenzarEdicion(entradaActiva(), false); return;
    default: break;
  }
  const QString texto = e->text();
  // A printable character starts an edit that replaces the cell's content with it. Ctrl
  // combinations and keys without printable text go on to the base class.
  if (!ctrl && !texto.isEmpty() && texto.at(0).isPrint()) {
    comenzarEdicion(texto, true);
    return;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

void WidgetHoja::aplicarEstiloEditorCelda() {
  // %3 appears twice and both are filled by the third argument: border and selected text share one
  // colour.
  editorCelda->setStyleSheet(
      QString("QLineEdit { background: %1; color: %2; border: 2px solid %3; selection-background-color: %3; }")
          .arg(tema.fondoCelda.name(), tema.textoCelda.name(), tema.bordeSeleccion.name()));
}

void WidgetHoja::posicionarEditorCelda() {
  sincronizarPintor();
  const QRect r = renderizador.rectCeldaConFusion(editor.filaActiva, editor.colActiva);
  // The painter's rectangle already includes zoom and scroll; the font below is scaled separately,
  // 10 points becoming 15 at 150 %.
  editorCelda->setGeometry(r.adjusted(0, 0, 1, 1));
  QFont fuente("Segoe UI");
  fuente.setPointSizeF(10.0 * zoomPorciento / 100.0);
  editorCelda->setFont(fuente);
}

// The text is the editor's whole initial content in both modes: the stored entry for F2 and double
// click, the typed character when replacing.
void WidgetHoja::comenzarEdicion(const QString& texto, bool reemplazar) {
  aplicarEstiloEditorCelda();
  posicionarEditorCelda();
  editorCelda->setText(texto);
  if (!reemplazar) editorCelda->setCursorPosition(int(texto.size()));
  editorCelda->show();
  editorCelda->setFocus();
  // setText does not emit textEdited, so the starting text is announced by hand.
  emit textoEdicionCambiado(editorCelda->text());
}

// Returning true keeps the key from the line edit. Enter moves down, or up with Shift, Tab moves
// sideways, and Escape drops the text; other keys are typed as usual.
bool WidgetHoja::eventFilter(QObject* obj, QEvent* ev) {
  if (obj == editorCelda && ev->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(ev);
    switch (k->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: confirmarEdicion((k->modifiers() & Qt::ShiftModifier) ? -1 : 1, 0); return true;
      case Qt::Key_Tab: confirmarEdicion(0, 1); return true;
      case Qt::Key_Backtab: confirmarEdicion(0, -1); return true;
      case Qt::Key_Escape: cancelarEdicion(); return true;
      default: break;
    }
  }
  return QAbstractScrollArea::eventFilter(obj, ev);
}

// Does nothing unless an edit is open, so callers may call it freely. The text is stored before
// the active cell moves, since the active cell is the only record of where it belongs, and the
// signals go out once the editor holds the new state.
void WidgetHoja::confirmarEdicion(int dFila, int dCol) {
  if (!editando()) return;
  const QString texto = editorCelda->text();
  editorCelda->hide();
  setFocus();
  const std::string entrada = texto.toStdString();
  editor.establecerContenido(editor.filaActiva, editor.colActiva, entrada);
  if (dFila != 0 || dCol != 0) editor.moverActiva(dFila, dCol, false);
  emit edicionTerminada();
  emit seleccionCambiada();
  emit libroModificado();
  if (const QString aviso = avisoDePunto(entrada); !aviso.isEmpty()) emit avisoEntrada(aviso);
  asegurarVisible();
}

QString WidgetHoja::avisoDePunto(const std::string& entrada) {
  nucleo::PuntoDudoso lectura;
  // For an unambiguous entry the empty result tells confirmarEdicion to emit no notice.
  if (!nucleo::puntoDudoso(entrada, &lectura)) return QString();
  return QString::fromUtf8("Se leyó %1 (un solo punto es la coma decimal). Para miles, escribí %2 o %3.")
      .arg(QString::fromStdString(lectura.leido), QString::fromStdString(lectura.sinPunto),
           QString::fromStdString(lectura.conComa));
}

void WidgetHoja::cancelarEdicion() {
  if (!editando()) return;
  editorCelda->hide();
  setFocus();
  emit edicionTerminada();
  // The selection has not moved, but listeners that followed the typed text need a cue to read the
  // stored entry again.
  emit seleccionCambiada();
  viewport()->update();
}

// Mirrors text typed in another widget. It opens the cell editor without giving it the focus, so
// typing continues where it began.
void WidgetHoja::sincronizarTextoEdicion(const QString& texto) {
  if (!editando()) {
    aplicarEstiloEditorCelda();
    posicionarEditorCelda();
    editorCelda->show();
  }
  // Setting equal text again would still move the cursor to the end.
  if (editorCelda->text() != texto) editorCelda->setText(texto);
}

void WidgetHoja::copiar() {
  editor.copiar();
  // Remembered so that pegar can recognise this window's own copy when the clipboard offers only
  // text.
  textoCopiado = QString::fromStdString(editor.copiarTSV());
  // Other programs take the plain text; a Hexalvina window takes the cells themselves.
  auto* datos = new QMimeData;
  datos->setText(textoCopiado);
  const std::vector<uint8_t> celdas = editor::serializarPortapapeles(editor.portapapeles);
  if (!celdas.empty())
    datos->setData(kTipoCeldas, QByteArray(reinterpret_cast<const char*>(celdas.data()), qsizetype(celdas.size())));
  // The clipboard takes ownership of the QMimeData, so it is not deleted here.
  QApplication::clipboard()->setMimeData(datos);
}

void WidgetHoja::cortar() {
  copiar();
  editor.borrarSeleccion();
  emit libroModificado();
  refrescar();
}

// Tries the richest source first: serialised cells, then text, then the editor's internal copy
// when the clipboard has no text. Text equal to the last copy made here is pasted from the
// internal cells, which keep more than the text does.
void WidgetHoja::pegar() {
  const QMimeData* datos = QApplication::clipboard()->mimeData();
  editor::Portapapeles copiadas;
  if (datos && datos->hasFormat(kTipoCeldas)) {
    const QByteArray bytes = datos->data(kTipoCeldas);
    // The bytes may come from another program. A failed read discards whatever was filled in, and
    // the paste falls back to the text.
    if (!editor::leerPortapapeles(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), copiadas))
      copiadas = {};
  }
  const QString texto = QApplication::clipboard()->text();
  const bool hayCeldas = !editor.portapapeles.celdas.empty();
  if (copiadas.tieneCeldas()) {
    // Copied in a Hexalvina window, this one or another: the values and formats as they were.
    editor.pegarCeldas(copiadas);
  } else if (!texto.isEmpty()) {
    if (texto == textoCopiado && hayCeldas) {
      editor.pegar();
    } else {
      const editor::Editor::Pegado hecho = editor.pegarTSV(texto.toStdString());
      if (hecho == editor::Editor::Pegado::Demasiadas)
        QMessageBox::warning(this, "Hexalvina",
                             QString::fromUtf8("El texto tiene más de 1.000.000 de celdas: no se pegó."));
      else if (hecho == editor::Editor::Pegado::SinMemoria)
        QMessageBox::warning(this, "Hexalvina",
                             QString::fromUtf8("No hay memoria suficiente para pegar ese texto: no se pegó."));
    }
  } else if (hayCeldas) {
    editor.pegar();
  }
  emit seleccionCambiada();
  emit libroModificado();
  refrescar();
}

void WidgetHoja::contextMenuEvent(QContextMenuEvent* e) {
  sincronizarPintor();
  // A mouse click arrives through the viewport, the menu key through the widget: the global
  // position names the same point either way.
  const QPoint p = viewport()->mapFromGlobal(e->globalPos());
  int fila, col;
  if (renderizador.celdaEnPunto(p, viewport()->size(), fila, col)) {
    const renderizador::SeleccionVista s = seleccionVista();
    // A click inside the selection keeps it, so the menu acts on the whole block; a click outside
    // selects that cell first. The bounds are inclusive.
    if (fila < s.fila1 || fila > s.fila2 || col < s.col1 || col > s.col2) {
      editor.seleccionar(fila, col);
      emit seleccionCambiada();
      viewport()->update();
    }
  }
  QMenu menu(this);
  for (const editor::AccionMenu& a : editor.menuContextualCeldas()) {
    // The flag asks for a line above this entry; the entry itself is still added.
    if (a.separador) menu.addSeparator();
    QAction* accion = menu.addAction(QString::fromStdString(a.etiqueta));
    accion->setEnabled(a.habilitado);
    accion->setData(QString::fromStdString(a.id));
  }
  QAction* elegida = menu.exec(e->globalPos());
  if (!elegida) return;
  const QString id = elegida->data().toString();
  // Clipboard actions are handled by the widget, which owns the link to the system clipboard;
  // other ids go to the editor.
  if (id == "copiar") copiar();
  else if (id == "cortar") cortar();
  else if (id == "pegar") pegar();
  else editor.ejecutarAccionMenu(id.toStdString());
  emit seleccionCambiada();
  emit libroModificado();
  refrescar();
}

}  // namespace interfaz
