/*
 * Plays the current slide inside the main window and opens the full presentation. While the timer
 * runs, each tick moves the time engine by the real time elapsed, then audio, canvas and timeline
 * follow it. Stopping, seeking and presenting all halt that loop before doing their own work.
 */
#include <QScreen>
#include <QTimer>

#include "interfaz/barra_tiempo.h"
#include "interfaz/garuna_widget.h"
#include "interfaz/inspector.h"
#include "interfaz/panel_diapositivas.h"
#include "interfaz/pantalla_presentacion.h"
#include "interfaz/ventana.h"

namespace interfaz {

void VentanaPrincipal::alternarPlayLocal() {
  if (timerPlay->isActive()) {
    detenerPlayLocal(true);
    return;
  }
  vistaDiapositiva->confirmarEdicionTexto();
  motor.reproducirDiapositiva(editor.diapositivaActual);
  audio.preparar(presentacion);
  // The clock and ultimoTickMs are reset together, or the first tick would measure its step from
  // an older run.
  relojPlay.restart();
  ultimoTickMs = 0;
  timerPlay->start();
}

// Audio and engine are halted even if the timer was idle. Only with vistaEdicion does the canvas
// leave the preview, through the time -1.
void VentanaPrincipal::detenerPlayLocal(bool vistaEdicion) {
  if (timerPlay && timerPlay->isActive()) timerPlay->stop();
  audio.detener();
  motor.pausar();
  if (vistaEdicion && vistaDiapositiva) {
    vistaDiapositiva->fijarTiempoPreview(-1);
    barraTiempo->repintar();
  }
}

void VentanaPrincipal::tickPreview() {
  const int64_t ahora = relojPlay.elapsed();
  // The step is measured, not assumed: a tick arriving after 40 ms advances 0.04 s, so late ticks
  // do not slow playback.
  motor.avanzar(double(ahora - ultimoTickMs) / 1000.0);
  ultimoTickMs = ahora;
  audio.tick(motor.tiempoAbsoluto(), motor.estado == temporal::EstadoMotor::Reproduciendo ||
                                         motor.estado == temporal::EstadoMotor::EnTransicion);
  vistaDiapositiva->fijarTiempoPreview(motor.tiempo);
  barraTiempo->repintar();
  // At the slide's end the last frame stays on the canvas.
  if (motor.estado == temporal::EstadoMotor::Detenido) {
    timerPlay->stop();
    audio.detener();
  }
}

void VentanaPrincipal::alBuscarTiempo() {
  vistaDiapositiva->confirmarEdicionTexto();
  if (timerPlay->isActive()) {
    timerPlay->stop();
    audio.detener();
    motor.pausar();
  }
  // Unlike a stop with vistaEdicion, a seek keeps the preview on, at the sought time.
  vistaDiapositiva->fijarTiempoPreview(motor.tiempo);
  panelDiapositivas->sincronizarSeleccion();
  inspector->sincronizar();
  barraTiempo->repintar();
}

void VentanaPrincipal::presentar(bool desdeElInicio) {
  detenerPlayLocal(true);
  vistaDiapositiva->confirmarEdicionTexto();
  auto* pantalla = new PantallaPresentacion(&presentacion, &renderizador, desdeElInicio ? 0 : editor.diapositivaActual);
  // The show opens on the screen of the main window.
  if (QScreen* pantallaVentana = screen()) pantalla->setScreen(pantallaVentana);
  pantalla->show();
}

}  // namespace interfaz
