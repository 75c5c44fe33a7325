/*
 * Checks how an element's state is resolved at a given time, with no cairo context: the calls
 * under test are static, so no Renderizador is built. Each test starts from the same plain box,
 * adds entrance, exit or keyframe tracks, and reads the state back at chosen times. Expected
 * values follow from the easing formulas, so a change of curve, clamping or order of steps shows
 * as a wrong number.
 */
#include <gtest/gtest.h>

#include "nucleo/presentacion.h"
#include "renderizador/renderizador.h"

namespace {

using renderizador::Renderizador;

const nucleo::Dimensiones kSlide{1280, 720};

nucleo::Elemento caja(double x = 100, double y = 50, double w = 200, double h = 100) {
  nucleo::Elemento e;
  e.id = 1;
  e.x = x;
  e.y = y;
  e.ancho = w;
  e.alto = h;
  return e;
}

// Direction and anchor matter only to some animation types, hence the defaults.
nucleo::AnimacionEntradaSalida animacion(uint8_t tipo, double inicio, double duracion, uint8_t direccion = 0,
                                         uint8_t ancla = 4) {
  nucleo::AnimacionEntradaSalida a;
  a.activa = true;
  a.tipo = tipo;
  a.inicio = inicio;
  a.duracion = duracion;
  a.direccion = direccion;
  a.ancla = ancla;
  return a;
}

// A time of -1 asks for the static look. The entrance at 3 s and the track to x = 900 are both
// ignored; opacity 0 still counts as visible, and 1.7 is clamped to 1.
TEST(EstadoElemento, ElModoEstaticoIgnoraAnimacionesYNuncaOculta) {
  nucleo::Elemento e = caja();
  e.opacidad = 0;
  e.entrada = animacion(1, 3, 1);
  e.pistas.push_back({0, {{0, 900, nucleo::TipoInterpolacion::Lineal}}});
  const auto s = Renderizador::resolverEstado(e, -1, kSlide);
  EXPECT_TRUE(s.visible);
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(s.escala, 1);
  EXPECT_EQ(s.opacidad, 0);
  e.opacidad = 1.7;
  EXPECT_EQ(Renderizador::resolverEstado(e, -1, kSlide).opacidad, 1);
}

TEST(EstadoElemento, EntradasAntesDeEmpezarYEnSuInicio) {
  struct Caso {
    uint8_t tipo;
    bool visibleEnInicio;
  };
  // At its exact start an entrance has progress 0: types 1, 3 and 4 show nothing yet, while 0 and
  // 2 already count as visible.
  const Caso casos[] = {{0, true}, {1, false}, {2, true}, {3, false}, {4, false}};
  for (const Caso& c : casos) {
    nucleo::Elemento e = caja();
    e.entrada = animacion(c.tipo, 1, 0.5);
    EXPECT_FALSE(Renderizador::resolverEstado(e, 0.5, kSlide).visible) << int(c.tipo);
    EXPECT_EQ(Renderizador::resolverEstado(e, 1, kSlide).visible, c.visibleEnInicio) << int(c.tipo);
  }
}

TEST(EstadoElemento, SalidasCorteYFundido) {
  nucleo::Elemento e = caja();
  // A type 0 exit hides the element at its start, 3 s, whatever its duration; type 1 hides it at
  // start plus duration.
  e.salida = animacion(0, 3, 1);
  EXPECT_TRUE(Renderizador::resolverEstado(e, 2.999, kSlide).visible);
  EXPECT_FALSE(Renderizador::resolverEstado(e, 3, kSlide).visible);
  e.salida = animacion(1, 2, 1);
  EXPECT_DOUBLE_EQ(Renderizador::resolverEstado(e, 2.5, kSlide).opacidad, 0.5);
  EXPECT_FALSE(Renderizador::resolverEstado(e, 3, kSlide).visible);
}

TEST(EstadoElemento, DeslizamientoDesdeLaDerecha) {
  nucleo::Elemento e = caja(100, 50, 200, 100);
  e.entrada = animacion(2, 0, 1, 1);
  EXPECT_DOUBLE_EQ(Renderizador::resolverEstado(e, 0, kSlide).x, 1280);
  // Cubic ease-out leaves (1 − 0.5)³ = 0.125 of the 1180 px path: 100 + 147.5.
  EXPECT_DOUBLE_EQ(Renderizador::resolverEstado(e, 0.5, kSlide).x, 247.5);
  EXPECT_DOUBLE_EQ(Renderizador::resolverEstado(e, 1, kSlide).x, 100);
}

TEST(EstadoElemento, CrecerUsaSuAnclaYReboteSobrepasa) {
  nucleo::Elemento e = caja();
  e.entrada = animacion(3, 0, 1, 0, 0);
  auto s = Renderizador::resolverEstado(e, 0.5, kSlide);
  EXPECT_EQ(s.anclaX, 0);
  EXPECT_EQ(s.anclaY, 0);
  EXPECT_DOUBLE_EQ(s.escala, 0.875);
  // Once the entrance ends, the anchor returns to the centre.
  s = Renderizador::resolverEstado(e, 1, kSlide);
  EXPECT_EQ(s.anclaX, 0.5);
  EXPECT_EQ(s.escala, 1);
  e.entrada = animacion(4, 0, 1);
  // The curve passes 1 before settling: 1 − 2.70158 × 0.125 + 1.70158 × 0.25.
  EXPECT_NEAR(Renderizador::resolverEstado(e, 0.5, kSlide).escala, 1.0876975, 1e-7);
}

TEST(EstadoElemento, PistasDeOpacidadSeMultiplicanAcotadas) {
  nucleo::Elemento e = caja();
  e.opacidad = 0.8;
  e.pistas.push_back({4, {{0, 0.5, nucleo::TipoInterpolacion::Lineal}}});
  e.pistas.push_back({4, {{0, 0.5, nucleo::TipoInterpolacion::Lineal}}});
  EXPECT_DOUBLE_EQ(Renderizador::resolverEstado(e, 1, kSlide).opacidad, 0.2);
  // Each track is clamped before multiplying: 0.8 × 0.5 × 1 = 0.4, not 0.6.
  e.pistas[1].puntos[0].valor = 1.5;
  EXPECT_DOUBLE_EQ(Renderizador::resolverEstado(e, 1, kSlide).opacidad, 0.4);
}

TEST(EstadoElemento, ValorDeUnaPista) {
  using nucleo::TipoInterpolacion;
  nucleo::CadenaPuntos uno{0, {{2, 7, TipoInterpolacion::Lineal}}};
  EXPECT_EQ(Renderizador::resolverValor(uno, 0), 7);
  EXPECT_EQ(Renderizador::resolverValor(uno, 9), 7);
  EXPECT_EQ(Renderizador::resolverValor(nucleo::CadenaPuntos{}, 1), 0);
  // The easing of a segment is its first keyframe's.
  nucleo::CadenaPuntos p{0, {{0, 0, TipoInterpolacion::CubicaEntrada}, {2, 8, TipoInterpolacion::Lineal}}};
  // Halfway, cubic ease-in gives 0.5³ × 8 = 1.
  EXPECT_DOUBLE_EQ(Renderizador::resolverValor(p, 1), 1);
  nucleo::CadenaPuntos mismo{0, {{0, 0, TipoInterpolacion::Lineal}, {1, 3, TipoInterpolacion::Lineal},
                                 {1, 5, TipoInterpolacion::Lineal}, {2, 5, TipoInterpolacion::Lineal}}};
  // With two keyframes at one time, the earlier in the list wins at that instant.
  EXPECT_EQ(Renderizador::resolverValor(mismo, 1), 3);
  EXPECT_DOUBLE_EQ(Renderizador::aplicarInterpolacion(TipoInterpolacion::Suave, 0.25), 0.15625);
  EXPECT_EQ(Renderizador::aplicarInterpolacion(TipoInterpolacion::CubicaSalida, 2), 1);
}

}  // namespace
