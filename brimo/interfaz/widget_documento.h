#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <vector>

#include "corrector/corrector.h"
#include "editor/posicion.h"

class QMenu;
class QScrollBar;
class QTimer;

namespace editor {
class Editor;
}
namespace nucleo {
class Documento;
}
namespace renderizador {
class Renderizador;
}

namespace interfaz {

// The page view: shows the renderer's buffer, owns the scroll bar and the caret blink, and turns
// keys, input-method text and mouse clicks into editor operations.
class WidgetDocumento : public QWidget {
  Q_OBJECT
public:
  WidgetDocumento(nucleo::Documento& documento, renderizador::Renderizador& renderizador, editor::Editor& editor,
                  QWidget* padre);

  // Written by the main window after each analysis; the view only reads them.
  corrector::Corrector* corrector = nullptr;
  std::vector<corrector::Marca> marcas;

  void sincronizarCursor();
  void sincronizarSeleccion();
  void actualizarBarra();
  void despuesDeEditar(bool modificado);
  bool posicionEnDocumento(const QPoint& punto, editor::PosicionTexto& posicion);
  void moverLineaVisual(int direccion, bool extender);
  void irExtremoLinea(bool alFinal, bool extender);

  QScrollBar* barraDesplazamiento() const { return barra; }

  // Context menu and proofing marks under the mouse.
  int32_t marcaEnPixel(const QPoint& p) const;
  // Replaces the marked word, only while its bytes still hold the word the mark names.
  bool aplicarSugerencia(const corrector::Marca& marca, const std::string& sugerencia);
  // The menu a right click at `p` opens (owned by the view), or null for none.
  QMenu* menuContextual(const QPoint& p);

signals:
  void documentoModificado();
  void cursorMovido();
  void correccionAplicada();

public slots:
  void onTimerCursor();

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery consulta) const override;
  bool focusNextPrevChild(bool siguiente) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

private:
  bool enTabla() const;
  void terminarArrastre();

  QScrollBar* barra = nullptr;
  bool actualizandoBarra = false;
  nucleo::Documento& documento;
  renderizador::Renderizador& renderizador;
  editor::Editor& editor;
  QTimer* timerCursor = nullptr;
  bool seleccionandoConRaton = false;
  QElapsedTimer relojDobleClic;
  bool dobleClicReciente = false;
  int32_t xDeseada = -1;
  bool hoverTabla = false;
  int32_t marcaBajoRaton = -1;
};

}  // namespace interfaz
