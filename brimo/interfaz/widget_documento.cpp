/*
 * Qt events enter here, become calls on the editor, and the result is mirrored into plain fields
 * of the renderer, which draws the page into a pixel buffer. Handlers that act on the editor end
 * in despuesDeEditar, which copies caret and selection across, scrolls to the caret, restarts the
 * blink and emits the signals. Painting goes the other way: the buffer is rendered first, then
 * shown, then the scroll bar is matched to it. The renderer's scrollY is the one scroll position;
 * the bar only follows it or asks for a change. An editor.contexto of 2 means an element is
 * selected and there is no text caret.
 */
#include "interfaz/widget_documento.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>

#include "editor/editor.h"
#include "nucleo/documento.h"
#include "renderizador/renderizador.h"

namespace interfaz {

namespace {

// Time between toggles, so a full on and off cycle takes 1060 ms.
constexpr int kParpadeoMs = 530;
constexpr int kPasoBarra = 40;

}  // namespace

WidgetDocumento::WidgetDocumento(nucleo::Documento& documento_, renderizador::Renderizador& renderizador_,
                                 editor::Editor& editor_, QWidget* padre)
    : QWidget(padre), documento(documento_), renderizador(renderizador_), editor(editor_) {
  setFocusPolicy(Qt::WheelFocus);
  // Qt no longer clears the background before paintEvent, so the drawn image has to cover the
  // whole widget; resizeEvent keeps the buffer at widget size for that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Move events must arrive with no button held, or the table icons, cursor shapes and mark
  // tooltips would not react to hovering.
  setAttribute(Qt::WA_MouseTracking);
  // Accents, ñ and ¿ come through the input method (dead keys, compose), not as key text.
  setAttribute(Qt::WA_InputMethodEnabled);
  setMinimumSize(200, 200);
  setCursor(Qt::IBeamCursor);

  timerCursor = new QTimer(this);
  timerCursor->setInterval(kParpadeoMs);
  connect(timerCursor, &QTimer::timeout, this, &WidgetDocumento::onTimerCursor);

  barra = new QScrollBar(Qt::Vertical, this);
  barra->setCursor(Qt::ArrowCursor);
  barra->setFocusPolicy(Qt::NoFocus);
  barra->setSingleStep(kPasoBarra);
  connect(barra, &QScrollBar::valueChanged, this, [this](int valor) {
    // setRange and setValue in actualizarBarra emit valueChanged too. Without this test each paint
    // could scroll again, drop the table hover and ask for another paint.
    if (actualizandoBarra) return;
    // scrollear takes a distance, not a position: with scrollY at 300 and the bar moved to 340 it
    // gets 40.
    renderizador.scrollear(valor - renderizador.scrollY);
    // The hover geometry is in screen pixels and goes stale once the page moves under the mouse.
    hoverTabla = false;
    update();
  });
}

// Hands the renderer the selection with its start before its end, whichever way it was made. With
// no selection both ends are written as default positions, so no old range stays behind.
void WidgetDocumento::sincronizarSeleccion() {
  renderizador::Renderizador& r = renderizador;
  editor::PosicionTexto a, b;
  r.haySeleccion = editor.haySeleccion;
  if (editor.haySeleccion) {
    a = editor.ancla;
    b = editor.extremo;
    // The moving end can lie before the anchor. With the anchor at section 0, node 5 and the end
    // at section 0, node 3, the two are swapped and node 3 becomes the start.
    const bool extremoPrimero = b.seccion < a.seccion || (b.seccion == a.seccion && b.nodo < a.nodo) ||
                                (b.seccion == a.seccion && b.nodo == a.nodo && b.offset < a.offset);
    if (extremoPrimero) std::swap(a, b);
  }
  r.selSeccionIni = a.seccion, r.selBloqueIni = a.nodo, r.selOffsetIni = a.offset;
  r.selFilaIni = a.fila, r.selColumnaIni = a.columna, r.selZonaIni = a.zona;
  r.selSeccionFin = b.seccion, r.selBloqueFin = b.nodo, r.selOffsetFin = b.offset;
  r.selFilaFin = b.fila, r.selColumnaFin = b.columna, r.selZonaFin = b.zona;
}

// Makes the renderer show either a text caret or a selected element, not both. Each branch also
// resets the fields of the other, because the renderer keeps what it was last given.
void WidgetDocumento::sincronizarCursor() {
  renderizador::Renderizador& r = renderizador;
  editor::PosicionTexto c;
  if (editor.contexto == 2) {
    r.mostrarCursor = false;
    r.elementoSeleccionado = true;
    r.elementoSeccion = editor.elemento.seccion;
    r.elementoBloque = editor.elemento.nodo;
    r.sobrescribir = false;
    r.haySeleccion = false;
    // A default position overwrites both selection ends, so text selected before the element was
    // picked leaves no trace.
    editor::PosicionTexto d;
    r.selSeccionIni = r.selSeccionFin = d.seccion;
    r.selBloqueIni = r.selBloqueFin = d.nodo;
    r.selOffsetIni = r.selOffsetFin = d.offset;
    r.selFilaIni = r.selFilaFin = d.fila;
    r.selColumnaIni = r.selColumnaFin = d.columna;
    r.selZonaIni = r.selZonaFin = d.zona;
  } else {
    r.elementoSeleccionado = false;
    r.elementoSeccion = r.elementoBloque = 0;
    r.mostrarCursor = true;
    c = editor.cursor;
    r.sobrescribir = editor.sobrescribir;
    r.cursorEncendido = true;
    sincronizarSeleccion();
  }
  // With an element selected, c is still default-constructed here, which clears the old caret
  // position.
  r.cursorSeccion = c.seccion, r.cursorBloque = c.nodo, r.cursorOffset = c.offset;
  r.cursorFila = c.fila, r.cursorColumna = c.columna, r.cursorZona = c.zona;
}

// Derives the bar from the renderer's heights. A 3000 px document in an 800 px view gives a range
// of 0 to 2200; one shorter than the view gives 0 to 0 and a disabled bar.
void WidgetDocumento::actualizarBarra() {
  const int documentoAlto = renderizador.altoDocumento;
  const int vista = renderizador.altoBuffer;
  actualizandoBarra = true;
  barra->setRange(0, std::max(documentoAlto - vista, 0));
  barra->setPageStep(std::max(vista, 1));
  barra->setValue(renderizador.scrollY);
  barra->setEnabled(documentoAlto - vista >= 1);
  actualizandoBarra = false;
}

// The order matters: asegurarCursorVisible receives no position, so the caret must already be in
// the renderer. Pass true only when the document's content may have changed, since that also emits
// documentoModificado.
void WidgetDocumento::despuesDeEditar(bool modificado) {
  sincronizarCursor();
  renderizador.cursorEncendido = true;
  renderizador.asegurarCursorVisible(documento);
  // Starting a running timer restarts its interval, so the caret stays lit for a full period after
  // each key instead of blinking out while typing.
  timerCursor->start();
  update();
  emit cursorMovido();
  if (modificado) emit documentoModificado();
}

// Leaves `posicion` untouched and returns false when the renderer finds no text position for the
// pixel.
bool WidgetDocumento::posicionEnDocumento(const QPoint& punto, editor::PosicionTexto& posicion) {
  int s = 0, b = 0, o = 0, f = -1, c = -1, z = 0;
  if (!renderizador.posicionDesdePixel(documento, punto.x(), punto.y(), s, b, o, f, c, z)) return false;
  posicion = {s, b, o, f, c, z};
  return true;
}

// Up and Down by the lines as drawn. Body text asks the renderer, because line breaks depend on
// layout; table cells are left to the editor; in the other zones the key leaves the zone, whatever
// the direction.
void WidgetDocumento::moverLineaVisual(int direccion, bool extender) {
  const editor::PosicionTexto c = editor.cursor;
  if (c.fila >= 0) {
    if (direccion < 0) editor.moverArriba(extender);
    else editor.moverAbajo(extender);
    xDeseada = -1;
  } else if (c.zona == 0) {
    int s = 0, n = 0, o = 0, x = 0;
    // xDeseada is the x that a run of Up and Down presses aims for, with -1 for none yet. The x
    // returned is kept for the next press, so passing through a short line does not lose the
    // column.
    if (renderizador.moverLineaVertical(documento, c.seccion, c.nodo, c.offset, direccion, xDeseada, s, n, o, x)) {
      editor.colocarCursor({s, n, o, -1, -1, 0}, extender);
      xDeseada = x;
    } else if (!extender) {
      // No line to move to: a plain arrow still places the caret without extending, while Shift
      // leaves the selection as it is.
      editor.colocarCursor(c, false);
    }
  } else if (c.zona == 3) {
    editor.salirCuadro();
    xDeseada = -1;
  } else {
    editor.salirEncabezadoPie();
    xDeseada = -1;
  }
}

// Home and End follow the visual line only in body text outside tables. If the renderer gives no
// limits, the caret stays where it is.
void WidgetDocumento::irExtremoLinea(bool alFinal, bool extender) {
  editor::PosicionTexto c = editor.cursor;
  if (c.fila < 0 && c.zona == 0) {
    int inicio = 0, fin = 0;
    if (!renderizador.limitesLineaVisual(documento, c.seccion, c.nodo, c.offset, inicio, fin)) return;
    c.offset = alFinal ? fin : inicio;
    editor.colocarCursor(c, extender);
  } else if (alFinal) {
    editor.irFin(extender);
  } else {
    editor.irInicio(extender);
  }
}

void WidgetDocumento::onTimerCursor() {
  renderizador.cursorEncendido = !renderizador.cursorEncendido;
  update();
}

bool WidgetDocumento::enTabla() const { return editor.contexto != 2 && editor.cursor.fila >= 0; }

bool WidgetDocumento::focusNextPrevChild(bool siguiente) {
  // In a table cell Tab and Shift+Tab move between cells: the key goes on to keyPressEvent.
  if (enTabla()) return false;
  return QWidget::focusNextPrevChild(siguiente);
}

// The tests run from the narrowest state to the widest: Escape in a text box, a selected element,
// Ctrl shortcuts, then plain keys. Keys not used here go to QWidget, so parent widgets can still
// handle them.
void WidgetDocumento::keyPressEvent(QKeyEvent* e) {
  const int tecla = e->key();
  if (editor.cursor.zona == 3 && tecla == Qt::Key_Escape) {
    editor.salirCuadro();
    despuesDeEditar(false);
    return;
  }
  if (editor.contexto == 2) {
    if (tecla == Qt::Key_Backspace || tecla == Qt::Key_Delete) {
      editor.eliminarElemento();
      despuesDeEditar(true);
    } else if (tecla == Qt::Key_Escape) {
      editor.deseleccionarElemento();
      despuesDeEditar(false);
    } else {
      QWidget::keyPressEvent(e);
    }
    return;
  }
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  if (e->modifiers() & Qt::ControlModifier) {
    xDeseada = -1;
    switch (tecla) {
      case Qt::Key_Left: editor.moverPalabraIzquierda(shift); despuesDeEditar(false); return;
      case Qt::Key_Right: editor.moverPalabraDerecha(shift); despuesDeEditar(false); return;
      case Qt::Key_Home: editor.irInicioDoc(); despuesDeEditar(false); return;
      case Qt::Key_End: editor.irFinDoc(); despuesDeEditar(false); return;
      case Qt::Key_A: editor.seleccionarTodo(); despuesDeEditar(false); return;
      case Qt::Key_B: editor.alternarNegrita(); despuesDeEditar(true); return;
      case Qt::Key_I: editor.alternarCursiva(); despuesDeEditar(true); return;
      case Qt::Key_U: editor.alternarSubrayado(); despuesDeEditar(true); return;
      case Qt::Key_Y: editor.rehacer(); despuesDeEditar(true); return;
      case Qt::Key_Z: editor.deshacer(); despuesDeEditar(true); return;
      default: QWidget::keyPressEvent(e); return;
    }
  }
  // Only an unbroken run of Up and Down keeps the remembered x; any other key starts afresh from
  // the caret.
  if (tecla != Qt::Key_Up && tecla != Qt::Key_Down) xDeseada = -1;
  switch (tecla) {
    case Qt::Key_Tab:
      if (!enTabla()) break;
      editor.celdaSiguiente();
      despuesDeEditar(true);
      return;
    case Qt::Key_Backtab:
      if (!enTabla()) break;
      editor.celdaAnterior();
      despuesDeEditar(false);
      return;
    case Qt::Key_Backspace: editor.retroceso(); despuesDeEditar(true); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: editor.insertarParrafo(); despuesDeEditar(true); return;
    case Qt::Key_Insert: editor.sobrescribir = !editor.sobrescribir; despuesDeEditar(false); return;
    case Qt::Key_Delete: editor.suprimir(); despuesDeEditar(true); return;
    case Qt::Key_Home: irExtremoLinea(false, shift); despuesDeEditar(false); return;
    case Qt::Key_End: irExtremoLinea(true, shift); despuesDeEditar(false); return;
    case Qt::Key_Left: editor.moverIzquierda(shift); despuesDeEditar(false); return;
    case Qt::Key_Right: editor.moverDerecha(shift); despuesDeEditar(false); return;
    case Qt::Key_Up: moverLineaVisual(-1, shift); despuesDeEditar(false); return;
    case Qt::Key_Down: moverLineaVisual(1, shift); despuesDeEditar(false); return;
    default: {
      const QString texto = e->text();
      // Keys such as Escape can carry a control character as their text; isPrint keeps those out
      // of the document.
      if (!texto.isEmpty() && texto.at(0).isPrint()) {
        editor.insertarTexto(texto.toStdString());
        despuesDeEditar(true);
        return;
      }
      break;
    }
  }
  QWidget::keyPressEvent(e);
}

// Only committed text is inserted; text still being composed is not shown. The event is accepted
// even when nothing is inserted.
void WidgetDocumento::inputMethodEvent(QInputMethodEvent* e) {
  const QString texto = e->commitString();
  if (texto.isEmpty() || editor.contexto == 2 || !texto.at(0).isPrint()) {
    e->accept();
    return;
  }
  xDeseada = -1;
  // toStdString gives UTF-8, so a single ñ reaches the editor as two bytes.
  editor.insertarTexto(texto.toStdString());
  despuesDeEditar(true);
  e->accept();
}

QVariant WidgetDocumento::inputMethodQuery(Qt::InputMethodQuery consulta) const {
  switch (consulta) {
    // Turns text input off while an element is selected, when there is no caret to type at.
    case Qt::ImEnabled: return editor.contexto != 2;
    case Qt::ImCursorRectangle: return QRect(0, 0, 1, 16);
    case Qt::ImSurroundingText: return QString();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: return 0;
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    default: return QWidget::inputMethodQuery(consulta);
  }
}

void WidgetDocumento::wheelEvent(QWheelEvent* e) {
  // One usual wheel notch is 120 units, which gives 40 px, the same as kPasoBarra. The sign is
  // flipped because turning the wheel away from the user is positive but must move towards the
  // top.
  renderizador.scrollear(-e->angleDelta().y() / 3);
  hoverTabla = false;
  update();
  e->accept();
}

void WidgetDocumento::focusInEvent(QFocusEvent* e) {
  sincronizarCursor();
  timerCursor->start();
  update();
  QWidget::focusInEvent(e);
}

void WidgetDocumento::focusOutEvent(QFocusEvent* e) {
  timerCursor->stop();
  // A drag whose release will not come (another window took the mouse) ends where it was.
  if (arrastrando()) terminarArrastre(ultimaPosicion);
  seleccionandoConRaton = false;
  // The blink timer is stopped, so the caret is hidden outright here; focusInEvent brings it back
  // from the editor's state through sincronizarCursor.
  renderizador.mostrarCursor = false;
  renderizador.cursorSeccion = renderizador.cursorBloque = renderizador.cursorOffset = 0;
  renderizador.cursorFila = renderizador.cursorColumna = -1;
  renderizador.cursorZona = 0;
  renderizador.sobrescribir = false;
  update();
  QWidget::focusOutEvent(e);
}

void WidgetDocumento::leaveEvent(QEvent* e) {
  if (hoverTabla) {
    hoverTabla = false;
    update();
  }
  QWidget::leaveEvent(e);
}

void WidgetDocumento::paintEvent(QPaintEvent*) {
  renderizador.renderizarEnBuffer(documento);
  QPainter pintor(this);
  // RGB32: the buffer's alpha bytes carry no meaning for the screen.
  const QImage imagen(reinterpret_cast<const uchar*>(renderizador.buffer.data()), renderizador.anchoBuffer,
                      renderizador.altoBuffer, renderizador.anchoBuffer * 4, QImage::Format_RGB32);
  // A view with no width or height yields a null image.
  if (!imagen.isNull()) pintor.drawImage(0, 0, imagen);
  actualizarBarra();
  pintarIconosTabla(pintor);
}

void WidgetDocumento::resizeEvent(QResizeEvent* e) {
  // The buffer takes the full widget width; the bar is a child widget laid over its right edge.
  renderizador.redimensionar(width(), height());
  const int w = barra->sizeHint().width();
  barra->setGeometry(width() - w, 0, w, height());
  QWidget::resizeEvent(e);
}

}  // namespace interfaz
