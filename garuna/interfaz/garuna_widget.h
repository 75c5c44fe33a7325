#pragma once

#include <QPointF>
#include <QWidget>
#include <cstdint>

#include "editor/editor.h"
#include "nucleo/presentacion.h"

class QTextEdit;

namespace renderizador {
class Renderizador;
}

namespace interfaz {

// The slide canvas: the current slide fitted with a 24 px margin, the selection with its handles and
// knob, and the mouse and keys that select, move, resize, rotate, nudge and delete elements.
class GarunaWidget : public QWidget {
  Q_OBJECT
public:
  GarunaWidget(nucleo::Presentacion* presentacion, editor::Editor* editor, renderizador::Renderizador* renderizador,
               QWidget* padre = nullptr);
  ~GarunaWidget() override;

  void fijarTiempoPreview(double t);
  void fijarModoOscuro(bool oscuro);
  void actualizarTransformacion();
  QPointF aDiapositiva(const QPointF& punto) const;
  QPointF aWidget(double x, double y) const;
  Qt::CursorShape cursorPara(editor::Manejador m) const;
  void dibujarSeleccion(QPainter& p);
  void mostrarMenuContextual(QMouseEvent* e);
  void abrirEdicionTexto(nucleo::Elemento* elemento);
  void confirmarEdicionTexto();

  // The widget distance of the rotation knob above the top edge: 28 slide pixels, the distance the
  // editor's handle test uses, so the knob is grabbed where it is drawn at every scale.
  double distanciaPerilla() const { return 28 * escala; }

  nucleo::Presentacion* presentacion;
  editor::Editor* editor;
  renderizador::Renderizador* renderizador;
  double tiempoPreview = -1.0;
  bool modoOscuro = true;
  double escala = 1.0;
  QPointF desplazamiento;
  bool marcoActivo = false;
  QPointF inicioMarco;
  QPointF finMarco;
  QTextEdit* editorTexto = nullptr;
  uint64_t idEditado = 0;

signals:
  void seleccionCambiada();
  void documentoCambiado();
  void salirDePreview();

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  // A picture of part of a slide, kept while that part is unchanged: repaints for hover, selection
  // and drags do not draw again what did not move (large pictures cost tens of ms each).
  struct Capa {
    nucleo::Diapositiva copia;
    int ancho = 0;
    uint8_t aspecto = 0;
    bool valida = false;
    QImage imagen;
  };
  QImage imagenCapa(Capa& capa, const nucleo::Diapositiva& parte, int ancho);
  void dibujarDiapositiva(QPainter& p, const nucleo::Diapositiva& d, const QRectF& marco, int ancho);
  Capa capaBase;
  Capa capaFrente;

  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void empezarMarco(const QPointF& p);
  // A right press or a lost mouse grab ends a drag or rubber band the left button started.
  void terminarGestoActivo();
};

}  // namespace interfaz
