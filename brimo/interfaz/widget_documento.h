#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <vector>

#include "corrector/corrector.h"
#include "editor/posicion.h"

class QMenu;
class QPainter;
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

  struct IconoTabla {
    QRect rect;
    int32_t tipo = 0;  // 0 insert column, 1 delete column, 2 insert row, 3 delete row, 4 delete table
    int32_t indice = -1;
  };

  // Mouse editing: table icons, element handles, rotation and border drags.
  std::vector<IconoTabla> iconosTabla() const;
  void actualizarHoverTabla(const QPoint& p);
  void ejecutarAccionTabla(const IconoTabla& icono);
  bool elementoRectHandles(int32_t& x, int32_t& y, int32_t& ancho, int32_t& alto, QRect handles[8]) const;
  bool rotHandleRect(QRect& r) const;
  float rotCalcular(const QPoint& p) const;
  void resizeCalcular(const QPoint& p, float& ancho, float& alto) const;
  std::vector<float> redimCalcular(int32_t c) const;
  bool arrastrando() const { return moviendoCuadro || rotando || redimensionando || arrastrandoBorde; }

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
  // Ends the running drag at `p` as one undo step: press values back without undo, then the
  // undoable operation once.
  void terminarArrastre(const QPoint& p);
  float escala() const;
  void pintarIconosTabla(QPainter& pintor) const;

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
  bool arrastrandoBorde = false;
  int32_t bordeTipo = 0;
  int32_t bordeSeccion = 0, bordeNodo = 0;
  int32_t bordeIndice = -1;
  int32_t bordeInicio = 0;
  std::vector<float> medidasInicio;
  float altoFilaInicio = 0.0f;
  bool hoverTabla = false;
  int32_t hoverSeccion = 0, hoverNodo = 0;
  int32_t tablaX = 0, tablaY = 0;
  std::vector<int> anchosPx, altosPx;
  int32_t hoverColumna = -1, hoverFila = -1;
  bool redimensionando = false;
  int32_t redimSeccion = 0, redimNodo = 0;
  int32_t handleActivo = -1;
  int32_t redimEsForma = 0;
  int32_t anclaX = 0, anclaY = 0;
  float anchoInicio = 0.0f, altoInicio = 0.0f;
  bool rotando = false;
  int32_t rotSeccion = 0, rotNodo = 0;
  float anguloInicio = 0.0f;
  bool moviendoCuadro = false;
  int32_t cuadroSeccion = 0, cuadroNodo = 0;
  float cuadroXInicio = 0.0f, cuadroYInicio = 0.0f;
  int32_t pulsacionX = 0, pulsacionY = 0;
  QPoint ultimaPosicion;  // where the mouse last was during a drag
  int32_t marcaBajoRaton = -1;
};

}  // namespace interfaz
