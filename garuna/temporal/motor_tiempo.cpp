/*
 * Moves a presentation through its slides as a state machine: avanzar adds elapsed time, while the
 * input and seek methods change the state directly. Two clocks are kept apart, tiempo within the
 * current slide and tiempoTransicion within the passage to destino. During a transition actual
 * still names the slide being left, and destino replaces it on completion. In presentation mode a
 * finished slide waits for input; otherwise playback stops there.
 */
#include "temporal/motor_tiempo.h"

#include <algorithm>

#include "nucleo/presentacion.h"

namespace temporal {

// A null presentation counts as zero slides, so an index check against this also guards the
// pointer.
uint64_t MotorTiempo::cantidad() const { return presentacion ? presentacion->diapositivas.size() : 0; }

bool MotorTiempo::tieneTransicion(uint64_t indice) const {
  return indice < cantidad() && presentacion->diapositivas[indice].transicion.tipo != 0;
}

// The floor of 0.01 keeps the divisor in the progress calculation above zero when the document's
// duration is 0.
double MotorTiempo::duracionEfectivaTransicion() const {
  return std::max(presentacion ? presentacion->duracionTransicion : 0.0, 0.01);
}

double MotorTiempo::duracionDiapo(uint64_t indice) const {
  return indice < cantidad() ? double(presentacion->diapositivas[indice].duracion) : 0.0;
}

void MotorTiempo::reproducirDiapositiva(uint64_t indice) {
  if (indice >= cantidad()) return;
  modoPresentacion = false;
  if (indice != actual) {
    actual = indice;
    tiempo = 0;
  } else if (tiempo >= duracionDiapo(indice)) {
    tiempo = 0;
  }
  estado = EstadoMotor::Reproduciendo;
}

void MotorTiempo::iniciarPresentacion(uint64_t primera) {
  if (cantidad() == 0) return;
  modoPresentacion = true;
  tiempo = 0;
  estado = EstadoMotor::Reproduciendo;
  // The count is at least 1 here, so the subtraction cannot wrap; starting at 40 with two slides
  // gives slide 1.
  actual = std::min(primera, cantidad() - 1);
}

void MotorTiempo::detener() {
  estado = EstadoMotor::Detenido;
  modoPresentacion = false;
  tiempoTransicion = 0;
}

void MotorTiempo::pausar() {
  if (estado == EstadoMotor::Reproduciendo) estado = EstadoMotor::Detenido;
}

double MotorTiempo::progresoTransicion() const {
  if (!presentacion || estado != EstadoMotor::EnTransicion) return 0;
  return std::min(tiempoTransicion / duracionEfectivaTransicion(), 1.0);
}

void MotorTiempo::comenzarTransicionHacia(uint64_t indice) {
  if (indice >= cantidad()) {
    estado = EstadoMotor::Terminado;
    return;
  }
  // A current slide out of range has no transition to play: go straight to the target.
  if (!tieneTransicion(actual)) {
    actual = indice;
    tiempo = 0;
    estado = EstadoMotor::Reproduciendo;
    return;
  }
  destino = indice;
  tiempoTransicion = 0;
  estado = EstadoMotor::EnTransicion;
}

bool MotorTiempo::avanzar(double dt) {
  if (!presentacion) return false;
  if (estado == EstadoMotor::Reproduciendo) {
    tiempo += dt;
    const double d = duracionDiapo(actual);
    if (tiempo >= d) {
      // Overshoot is dropped: 5.2 on a 5 s slide becomes exactly 5, which reproducirDiapositiva
      // later recognises as the end and restarts.
      tiempo = d;
      estado = modoPresentacion ? EstadoMotor::EsperandoInput : EstadoMotor::Detenido;
    }
    return true;
  }
  if (estado == EstadoMotor::EnTransicion) {
    tiempoTransicion += dt;
    if (std::min(tiempoTransicion / duracionEfectivaTransicion(), 1.0) >= 1.0) {
      actual = destino;
      tiempo = 0;
      estado = EstadoMotor::Reproduciendo;
    }
    return true;
  }
  return false;
}

void MotorTiempo::avanzarInput() {
  if (!presentacion || !modoPresentacion) return;
  if (estado == EstadoMotor::Reproduciendo) {
    tiempo = duracionDiapo(actual);
    estado = EstadoMotor::EsperandoInput;
  } else if (estado == EstadoMotor::EsperandoInput) {
    if (actual + 1 >= cantidad()) {
      estado = EstadoMotor::Terminado;
    } else if (!tieneTransicion(actual)) {
      actual = actual + 1;
      tiempo = 0;
      estado = EstadoMotor::Reproduciendo;
    } else {
      destino = actual + 1;
      tiempoTransicion = 0;
      estado = EstadoMotor::EnTransicion;
    }
  }
}

void MotorTiempo::retrocederInput() {
  // Going back also works from Terminado or in mid-transition, where it lands on the slide before
  // the one being left; slide 0 just restarts.
  if (!presentacion || !modoPresentacion || estado == EstadoMotor::Detenido) return;
  tiempo = 0;
  if (actual > 0) actual = actual - 1;
  estado = EstadoMotor::Reproduciendo;
}

void MotorTiempo::buscarLocal(uint64_t indice, double t) {
  if (indice >= cantidad()) return;
  actual = indice;
  estado = EstadoMotor::Detenido;
  modoPresentacion = false;
  tiempo = std::max(std::min(t, duracionDiapo(indice)), 0.0);
}

double MotorTiempo::tiempoAbsoluto() const {
  if (!presentacion) return 0;
  const double s = presentacion->inicioDiapositiva(actual);
  if (estado == EstadoMotor::EnTransicion) return s + duracionDiapo(actual) + tiempoTransicion;
  return s + tiempo;
}

void MotorTiempo::buscarAbsoluto(double t) {
  const uint64_t n = cantidad();
  if (n == 0) return;
  const double objetivo = t > 0 ? t : 0;
  // One walk: the start of each slide is the end of the one before.
  uint64_t i = 0;
  double inicio = 0;
  for (;; ++i) {
    double fin = inicio + duracionDiapo(i);
    if (i + 1 < n && tieneTransicion(i)) fin += presentacion->duracionTransicion;
    // The strict comparison gives a boundary to the next slide, and the last slide takes any time
    // beyond the end.
    if (fin > objetivo || i + 1 == n) break;
    inicio = fin;
  }
  actual = i;
  estado = EstadoMotor::Detenido;
  modoPresentacion = false;
  // A time inside a transition is held at the end of the slide being left: with 5 s and a 0.7 s
  // transition, 5.3 gives 5.
  tiempo = std::max(std::min(objetivo - inicio, duracionDiapo(i)), 0.0);
}

}  // namespace temporal
