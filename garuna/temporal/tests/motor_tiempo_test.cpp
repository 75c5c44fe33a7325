/*
 * Drives the clock by hand, with no real time involved: the tests build a small presentation,
 * point the clock at it, then tick, send input or seek and check the public fields. The same
 * two-slide document serves throughout, with its transition changed where a case needs it, so the
 * expected figures come from 5 s, 0.7 s and 3 s. The last cases cover a missing presentation and a
 * current index beyond the slides.
 */
#include "temporal/motor_tiempo.h"

#include <gtest/gtest.h>

#include "nucleo/presentacion.h"

namespace {

using temporal::EstadoMotor;
using temporal::MotorTiempo;

// Slides of 5 s and 3 s; the first one leaves with a fade of 0.7 s.
nucleo::Presentacion dosDiapositivas() {
  nucleo::Presentacion p;
  p.diapositivas.resize(2);
  p.diapositivas[0].duracion = 5;
  p.diapositivas[0].transicion.tipo = 1;
  p.diapositivas[1].duracion = 3;
  p.duracionTransicion = 0.7;
  return p;
}

TEST(MotorTiempo, LaVistaPreviaSeDetieneAlFinalYVuelveAEmpezar) {
  nucleo::Presentacion p = dosDiapositivas();
  MotorTiempo m;
  m.presentacion = &p;
  m.reproducirDiapositiva(0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(m.avanzar(1.3));  // 5.2 s in all
  // Exact equality holds because the last tick assigns the slide's duration instead of keeping the
  // sum 5.2.
  EXPECT_EQ(m.tiempo, 5.0);
  EXPECT_EQ(m.estado, EstadoMotor::Detenido);
  EXPECT_FALSE(m.avanzar(0.1));
  m.reproducirDiapositiva(0);
  EXPECT_EQ(m.tiempo, 0.0);
  m.avanzar(2.5);
  m.pausar();
  // Playing the same slide before its end resumes it; only a finished slide starts over.
  m.reproducirDiapositiva(0);
  EXPECT_EQ(m.tiempo, 2.5);
  EXPECT_EQ(m.estado, EstadoMotor::Reproduciendo);
}

TEST(MotorTiempo, ElShowEsperaEntradaYPasaPorLaTransicion) {
  nucleo::Presentacion p = dosDiapositivas();
  MotorTiempo m;
  m.presentacion = &p;
  m.iniciarPresentacion(0);
  m.avanzarInput();  // the first input completes the slide
  EXPECT_EQ(m.estado, EstadoMotor::EsperandoInput);
  EXPECT_EQ(m.tiempo, 5.0);
  EXPECT_FALSE(m.avanzar(100));  // waits as long as no input comes
  m.avanzarInput();
  EXPECT_EQ(m.estado, EstadoMotor::EnTransicion);
  EXPECT_EQ(m.destino, 1u);
  m.avanzar(0.2);
  EXPECT_NEAR(m.progresoTransicion(), 0.2 / 0.7, 1e-12);
  EXPECT_NEAR(m.tiempoAbsoluto(), 5.2, 1e-12);
  m.avanzarInput();  // ignored during the transition
  EXPECT_EQ(m.estado, EstadoMotor::EnTransicion);
  // 0.2 + 0.6 exceeds 0.7, so the slide changes; the excess 0.1 is not carried into the new slide.
  m.avanzar(0.6);
  EXPECT_EQ(m.estado, EstadoMotor::Reproduciendo);
  EXPECT_EQ(m.actual, 1u);
  EXPECT_EQ(m.progresoTransicion(), 0.0);
  m.avanzar(3);
  EXPECT_EQ(m.estado, EstadoMotor::EsperandoInput);
  m.avanzarInput();
  EXPECT_EQ(m.estado, EstadoMotor::Terminado);
  m.retrocederInput();
  EXPECT_EQ(m.actual, 0u);
  EXPECT_EQ(m.estado, EstadoMotor::Reproduciendo);
}

// With a duration of 0 the floor of 0.01 applies: one tick of 0.005 is half way and the second
// completes it.
TEST(MotorTiempo, TransicionDeDuracionCeroDuraUnaCentesima) {
  nucleo::Presentacion p = dosDiapositivas();
  p.duracionTransicion = 0;
  MotorTiempo m;
  m.presentacion = &p;
  m.comenzarTransicionHacia(1);
  EXPECT_EQ(m.estado, EstadoMotor::EnTransicion);
  m.avanzar(0.005);
  EXPECT_NEAR(m.progresoTransicion(), 0.5, 1e-12);
  m.avanzar(0.005);
  EXPECT_EQ(m.estado, EstadoMotor::Reproduciendo);
  EXPECT_EQ(m.actual, 1u);
}

TEST(MotorTiempo, BuscarAbsolutoEnDiapositivasDe5Y3ConTransicion) {
  nucleo::Presentacion p = dosDiapositivas();
  struct Caso {
    double t;
    uint64_t diapositiva;
    double local;
  };
  // 5.0 and 5.3 fall before the first slide's span ends at 5.7, so both give its local end; 5.7
  // opens the second slide, and 6.2 is 0.5 into it. -2 and 100 clamp to the two ends of the
  // document.
  const Caso casos[] = {{5.3, 0, 5.0}, {5.0, 0, 5.0}, {5.7, 1, 0.0}, {-2, 0, 0.0}, {100, 1, 3.0}, {6.2, 1, 0.5}};
  for (const Caso& c : casos) {
    MotorTiempo m;
    m.presentacion = &p;
    // Starts in presentation mode so the checks below can show that seeking leaves it.
    m.iniciarPresentacion(0);
    m.buscarAbsoluto(c.t);
    EXPECT_EQ(m.actual, c.diapositiva) << c.t;
    EXPECT_NEAR(m.tiempo, c.local, 1e-12) << c.t;
    EXPECT_EQ(m.estado, EstadoMotor::Detenido);
    EXPECT_FALSE(m.modoPresentacion);
  }
  // Without a transition, the end of a slide belongs to the next one.
  p.diapositivas[0].transicion.tipo = 0;
  MotorTiempo m;
  m.presentacion = &p;
  m.buscarAbsoluto(5.0);
  EXPECT_EQ(m.actual, 1u);
  EXPECT_EQ(m.tiempo, 0.0);
}

TEST(MotorTiempo, BuscarLocalAcotaYElInicioPasadoElFinVaALaUltima) {
  nucleo::Presentacion p = dosDiapositivas();
  MotorTiempo m;
  m.presentacion = &p;
  m.buscarLocal(1, 9);
  EXPECT_EQ(m.tiempo, 3.0);
  m.buscarLocal(1, -1);
  EXPECT_EQ(m.tiempo, 0.0);
  m.buscarLocal(7, 1);  // out of range: unchanged
  EXPECT_EQ(m.actual, 1u);
  m.iniciarPresentacion(40);
  EXPECT_EQ(m.actual, 1u);
  EXPECT_TRUE(m.modoPresentacion);
}

TEST(MotorTiempo, SinPresentacionSoloDetenerYPausarActuan) {
  MotorTiempo m;
  m.reproducirDiapositiva(0);
  m.iniciarPresentacion(0);
  m.buscarAbsoluto(3);
  EXPECT_EQ(m.estado, EstadoMotor::Detenido);
  EXPECT_FALSE(m.avanzar(1));
  EXPECT_EQ(m.tiempoAbsoluto(), 0.0);
  EXPECT_EQ(m.duracionDiapo(0), 0.0);
  // With zero slides every target is out of range, which ends the show.
  m.comenzarTransicionHacia(0);
  EXPECT_EQ(m.estado, EstadoMotor::Terminado);
  m.detener();
  EXPECT_EQ(m.estado, EstadoMotor::Detenido);
}

TEST(MotorTiempo, TransicionDesdeUnaDiapositivaFueraDeRangoNoSeReproduce) {
  nucleo::Presentacion p = dosDiapositivas();
  MotorTiempo m;
  m.presentacion = &p;
  m.actual = 9;  // the document shrank under the engine
  // Index 9 has no transition to look up, so the target becomes current at once.
  m.comenzarTransicionHacia(1);
  EXPECT_EQ(m.estado, EstadoMotor::Reproduciendo);
  EXPECT_EQ(m.actual, 1u);
  EXPECT_EQ(m.tiempo, 0.0);
}

}  // namespace
