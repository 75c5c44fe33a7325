#pragma once

#include <QWidget>

namespace nucleo {
class Presentacion;
}
namespace editor {
class Editor;
}
namespace temporal {
struct MotorTiempo;
}

namespace interfaz {

class BarraTiempo;

// The drawing of the timeline: the slides of the whole file, or the current slide's seconds and
// animation bars, with the playhead; a press or a drag seeks.
class VistaTiempo : public QWidget {
  Q_OBJECT
public:
  VistaTiempo(nucleo::Presentacion* presentacion, editor::Editor* editor, temporal::MotorTiempo* motor,
              BarraTiempo* barra);

  double pxPorSegundo() const;
  void buscarEnPunto(double x);
  void dibujarModo1(QPainter& p);
  void dibujarModo2(QPainter& p);
  // The step between drawn seconds: lines closer than a few pixels are left out.
  static int pasoSegundos(double pxPorSegundo, double separacionMinima);

  nucleo::Presentacion* presentacion;
  editor::Editor* editor;
  temporal::MotorTiempo* motor;
  BarraTiempo* barra;

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace interfaz
