#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <cstdint>

#include "interfaz/reproductor_audio.h"
#include "temporal/motor_tiempo.h"

class QTimer;

namespace nucleo {
class Presentacion;
}
namespace renderizador {
class Renderizador;
}

namespace interfaz {

// The full-screen show: the whole presentation from one slide, advanced by keys and clicks, with a
// timing engine of its own. It deletes itself when closed.
class PantallaPresentacion : public QWidget {
  Q_OBJECT
public:
  PantallaPresentacion(nucleo::Presentacion* presentacion, renderizador::Renderizador* renderizador,
                       unsigned long long primera);

  void tick();

  nucleo::Presentacion* presentacion;
  renderizador::Renderizador* renderizador;
  temporal::MotorTiempo motor;
  ReproductorAudio audio;
  QTimer* temporizador = nullptr;
  QElapsedTimer reloj;
  int64_t ultimoMs = 0;

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
};

}  // namespace interfaz
