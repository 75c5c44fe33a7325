#pragma once

#include <cstdint>

namespace nucleo {
class Presentacion;
}

namespace temporal {

enum class EstadoMotor : uint32_t {
  Detenido = 0,
  Reproduciendo = 1,
  EsperandoInput = 2,
  EnTransicion = 3,
  Terminado = 4,
};

// The playback clock: keeps time and state only; its owners tick it and read the fields to decide
// what to draw. Every operation accepts a null presentation.
struct MotorTiempo {
  const nucleo::Presentacion* presentacion = nullptr;
  EstadoMotor estado = EstadoMotor::Detenido;
  bool modoPresentacion = false;
  uint64_t actual = 0;
  uint64_t destino = 0;
  double tiempo = 0;
  double tiempoTransicion = 0;

  double duracionDiapo(uint64_t indice) const;
  void reproducirDiapositiva(uint64_t indice);
  void iniciarPresentacion(uint64_t primera);
  void detener();
  void pausar();
  double progresoTransicion() const;
  void comenzarTransicionHacia(uint64_t indice);
  bool avanzar(double dt);
  void avanzarInput();
  void retrocederInput();
  void buscarLocal(uint64_t indice, double t);
  double tiempoAbsoluto() const;
  void buscarAbsoluto(double t);

private:
  uint64_t cantidad() const;
  bool tieneTransicion(uint64_t indice) const;
  double duracionEfectivaTransicion() const;
};

}  // namespace temporal
