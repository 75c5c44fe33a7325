/*
 * Runs a full-screen slide show on a timing engine of its own. A 16 ms timer measures the time
 * since the last tick, advances the engine by it, passes the engine's absolute time to the audio
 * player and repaints when the engine reports a change. Clicks and keys step the engine directly,
 * and painting just reads its state. Escape or the engine's end closes the window, which stops
 * timer and audio.
 */
#include "interfaz/pantalla_presentacion.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "interfaz/util_render.h"
#include "nucleo/presentacion.h"
#include "renderizador/renderizador.h"

namespace interfaz {

PantallaPresentacion::PantallaPresentacion(nucleo::Presentacion* presentacion,
                                           renderizador::Renderizador* renderizador, unsigned long long primera)
    : QWidget(nullptr), presentacion(presentacion), renderizador(renderizador) {
  // The widget must come from new, since closing it deletes it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowState(Qt::WindowFullScreen);
  setCursor(Qt::BlankCursor);
  motor.presentacion = presentacion;
  motor.detener();
  motor.iniciarPresentacion(primera);
  audio.preparar(*presentacion);
  temporizador = new QTimer(this);
  temporizador->setInterval(16);
  connect(temporizador, &QTimer::timeout, this, [this] { tick(); });
  reloj.start();
  ultimoMs = 0;
  temporizador->start();
}

void PantallaPresentacion::tick() {
  const int64_t ahora = reloj.elapsed();
  // The step is measured, not assumed to be 16 ms: ticks at 100 and 118 ms give 0.018 s, so a late
  // timer does not slow the show.
  const double dt = double(ahora - ultimoMs) / 1000.0;
  ultimoMs = ahora;
  const bool cambio = motor.avanzar(dt);
  // Called whatever the state, since a false here is what pauses sounding clips; a transition
  // counts as playing and does not cut them.
  audio.tick(motor.tiempoAbsoluto(), motor.estado == temporal::EstadoMotor::Reproduciendo ||
                                         motor.estado == temporal::EstadoMotor::EnTransicion);
  if (motor.estado == temporal::EstadoMotor::Terminado) {
    close();
    return;
  }
  if (cambio) update();
}

void PantallaPresentacion::mousePressEvent(QMouseEvent*) {
  motor.avanzarInput();
  update();
}

void PantallaPresentacion::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown: motor.avanzarInput(); update(); break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp: motor.retrocederInput(); update(); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(e);
  }
}

void PantallaPresentacion::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (!presentacion || presentacion->diapositivas.empty()) return;
  const size_t n = presentacion->diapositivas.size();
  const size_t i = std::min<size_t>(motor.actual, n - 1);
  const nucleo::Dimensiones dim = nucleo::dimensiones(presentacion->aspecto);
  // The smaller ratio fits the whole slide: 1600 × 900 on a 1920 × 1200 screen gives min(1.333,
  // 1.2) = 1.2, so 1920 × 1080 with black bars of 60 above and below.
  const double escala = std::min(double(height()) / dim.alto, double(width()) / dim.ancho);
  const int ancho = std::max(1, int(escala * dim.ancho));
  const nucleo::Diapositiva& d = presentacion->diapositivas[i];
  const QImage imagen =
      motor.estado == temporal::EstadoMotor::EnTransicion
          ? renderizarTransicion(*renderizador, *presentacion, d,
                                 presentacion->diapositivas[std::min<size_t>(motor.destino, n - 1)], d.transicion,
                                 motor.progresoTransicion(), ancho)
          : renderizarFrame(*renderizador, *presentacion, d, motor.tiempo, ancho);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF((width() - escala * dim.ancho) / 2, (height() - escala * dim.alto) / 2, escala * dim.ancho,
                     escala * dim.alto),
              imagen);
}

void PantallaPresentacion::closeEvent(QCloseEvent* e) {
  temporizador->stop();
  audio.detener();
  QWidget::closeEvent(e);
}

}  // namespace interfaz
