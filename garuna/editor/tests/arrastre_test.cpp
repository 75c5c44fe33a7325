/*
 * Exercises pointer drags on a selection, from press to release, and what they leave in the slide
 * and in the history. Boxes to be dragged go straight onto the slide through poner, so they add no
 * step of their own. The order is fixed: select, iniciarArrastre, one or more actualizarArrastre,
 * then confirmarArrastre or cancelarArrastre. Updates write geometry live, while the history and
 * the modified flag wait for the confirmation, which records a step only if the geometry ended up
 * different.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "editor/editor.h"
#include "editor/tests/ayuda.h"

using editor::Editor;
using editor::Manejador;
using prueba::caja;
using prueba::poner;

namespace {

// Looks on the first slide only and dereferences the result at once, so the id must be there.
const nucleo::Elemento& elem(const nucleo::Presentacion& p, uint64_t id) {
  return *p.diapositivas[0].buscarElemento(id);
}

// Depends on the enum listing the resize handles in one run between these two; an enumerator
// placed among them would count as a resize.
bool esRedimensionPrueba(Manejador h) {
  return h >= Manejador::SuperiorIzquierdo && h <= Manejador::Izquierdo;
}

}  // namespace

TEST(Arrastre, MoverDesplazaYSoltarGuardaUnPaso) {
  nucleo::Presentacion p;
  const uint64_t id = poner(p, caja(100, 100, 100, 100));
  Editor ed(&p);
  ed.seleccionarIds({id});
  ed.iniciarArrastre(Manejador::Mover, 150, 150);
  // The pointer has moved by (25, -10) since the press, so the box goes from (100, 100) to (125,
  // 90).
  ed.actualizarArrastre(175, 140);
  EXPECT_EQ(elem(p, id).x, 125);
  EXPECT_EQ(elem(p, id).y, 90);
  EXPECT_FALSE(p.modificado);  // live writes are not an edit yet
  ed.confirmarArrastre();
  EXPECT_EQ(ed.historial.cantidad(), 1u);
  EXPECT_EQ(ed.historial.nombreDeshacer(), "Mover");
  EXPECT_TRUE(p.modificado);
  EXPECT_EQ(ed.seleccion.size(), 1u);
  ASSERT_TRUE(ed.deshacer());
  EXPECT_EQ(elem(p, id).x, 100);

  ed.seleccionarIds({id});
  ed.iniciarArrastre(Manejador::Mover, 150, 150);
  ed.confirmarArrastre();
  EXPECT_FALSE(ed.arrastrando);
  // The one step counted is the earlier move, undone but still held for redo.
  EXPECT_EQ(ed.historial.cantidad(), 1u);  // press and release without movement: no step
}

TEST(Arrastre, RotarSeAjustaAMultiplosDe45) {
  struct Caso {
    double giro, esperado;
  };
  // Near a multiple of 45 the angle snaps: 43.5 is 1.5 away and becomes 45, while 41 is 4 away and
  // stays. 200 is too far from both 180 and 225 to snap, and is stored as 200 - 360 = -160. The
  // -2.5 case must give plain zero, since a negative zero would differ in its bits from the
  // starting rotation.
  const Caso casos[] = {{43.5, 45}, {41, 41}, {2.5, 0}, {-2.5, 0}, {-30, -30}, {-43.5, -45}, {91, 90}, {200, -160}};
  for (const Caso& c : casos) {
    nucleo::Presentacion p;
    const uint64_t id = poner(p, caja(0, 0, 100, 100));  // centre (50, 50)
    Editor ed(&p);
    ed.seleccionarIds({id});
    ed.iniciarArrastre(Manejador::Rotar, 150, 50);  // angle 0 about the centre
    const double a = c.giro * M_PI / 180;
    // Puts the pointer on a circle of radius 100 around the centre, so the turn since the press is
    // exactly c.giro.
    ed.actualizarArrastre(50 + 100 * std::cos(a), 50 + 100 * std::sin(a));
    EXPECT_NEAR(elem(p, id).rotacion, c.esperado, 1e-9) << c.giro;
    // Snapped back to where it was, the element is unchanged to the bit: no step will record it.
    if (c.esperado == 0) EXPECT_FALSE(std::signbit(elem(p, id).rotacion)) << c.giro;
    ed.confirmarArrastre();
    EXPECT_EQ(ed.historial.nombreDeshacer(), c.esperado == 0 ? "" : "Rotar") << c.giro;
  }
}

TEST(Arrastre, RedimensionarUnElemento) {
  struct Caso {
    const char* nombre;
    nucleo::Elemento inicial;
    Manejador h;
    double px, py;
    double x, y, ancho, alto;
  };
  // In the first case the pointer asks for factors 300/200 = 1.5 and 120/100 = 1.2; the larger one
  // wins and gives 300 x 150. The crossed corner shrinks until the short side is 8, so 16 x 8
  // pinned at (200, 100) starts at (184, 92). Turned by 90, the box has its top edge at screen x =
  // 75; the pointer at 5 makes the height 70 and the centre (40, 25), hence the corner (-10, -10).
  const Caso casos[] = {
      {"esquina inferior derecha conserva la proporcion", caja(0, 0, 200, 100), Manejador::InferiorDerecho,
       300, 120, 0, 0, 300, 150},
      {"borde derecho no baja de 8", caja(0, 0, 200, 100), Manejador::Derecho, 4, 50, 0, 0, 8, 100},
      {"borde izquierdo mas alla del derecho", caja(0, 0, 200, 100), Manejador::Izquierdo, 900, 50, 192,
       0, 8, 100},
      {"esquina superior izquierda cruzada queda en la opuesta", caja(0, 0, 200, 100),
       Manejador::SuperiorIzquierdo, 500, 500, 184, 92, 16, 8},
      {"borde inferior de un elemento girado 90", caja(0, 0, 100, 50, 90), Manejador::Inferior, 5, 25,
       -10, -10, 100, 70},
      {"elemento sin tamano crece libre sin NaN", caja(10, 10, 0, 0), Manejador::InferiorDerecho, 50, 30,
       10, 10, 40, 20},
  };
  for (const Caso& c : casos) {
    nucleo::Presentacion p;
    const uint64_t id = poner(p, c.inicial);
    Editor ed(&p);
    ed.seleccionarIds({id});
    // The press is at (0, 0) whatever the handle. Sizes follow the pointer's position against the
    // fixed side, not the distance dragged: the first case ends 300 wide, not 500.
    ed.iniciarArrastre(c.h, 0, 0);
    ed.actualizarArrastre(c.px, c.py);
    const nucleo::Elemento& e = elem(p, id);
    EXPECT_NEAR(e.x, c.x, 1e-9) << c.nombre;
    EXPECT_NEAR(e.y, c.y, 1e-9) << c.nombre;
    EXPECT_NEAR(e.ancho, c.ancho, 1e-9) << c.nombre;
    EXPECT_NEAR(e.alto, c.alto, 1e-9) << c.nombre;
    EXPECT_EQ(e.rotacion, c.inicial.rotacion) << c.nombre;
    ed.confirmarArrastre();
    EXPECT_EQ(ed.historial.nombreDeshacer(), "Redimensionar") << c.nombre;
  }
}

TEST(Arrastre, ElBordeOpuestoDelElementoGiradoQuedaFijo) {
  nucleo::Presentacion p;
  const uint64_t id = poner(p, caja(0, 0, 100, 50, 90));
  Editor ed(&p);
  ed.seleccionarIds({id});
  double lx, ly;
  // aLocal undoes the rotation and measures from the box's own top left corner, so the middle of
  // the top edge reads (50, 0).
  editor::aLocal(elem(p, id), 75, 25, lx, ly);  // middle of the top edge on screen
  EXPECT_NEAR(lx, 50, 1e-9);
  EXPECT_NEAR(ly, 0, 1e-9);
  ed.iniciarArrastre(Manejador::Inferior, 25, 25);
  // The height grows from 50 to 70 and the stored x and y both change, yet the same screen point
  // must still be the middle of the top edge.
  ed.actualizarArrastre(5, 25);
  editor::aLocal(elem(p, id), 75, 25, lx, ly);
  EXPECT_NEAR(lx, 50, 1e-9);
  EXPECT_NEAR(ly, 0, 1e-9);
}

TEST(Arrastre, RedimensionarVariosEscalaDesdeElLadoOpuesto) {
  nucleo::Presentacion p;
  const uint64_t a = poner(p, caja(0, 0, 100, 100)), b = poner(p, caja(100, 0, 100, 100));
  Editor ed(&p);
  ed.seleccionarIds({a, b});
  ed.iniciarArrastre(Manejador::Derecho, 200, 50);
  // The selection's box spans x from 0 to 200 and its left side stays put, so the factor is
  // 300/200 = 1.5 for widths and positions alike; a side handle leaves the heights alone.
  ed.actualizarArrastre(300, 50);
  EXPECT_EQ(elem(p, a).x, 0);
  EXPECT_EQ(elem(p, a).ancho, 150);
  EXPECT_EQ(elem(p, a).alto, 100);
  EXPECT_EQ(elem(p, b).x, 150);
  EXPECT_EQ(elem(p, b).ancho, 150);
  // Far past the opposite side: the box stays 8 px wide, no element below 1 px.
  ed.actualizarArrastre(-5000, 50);
  // 8/200 gives a factor of 0.04, so each 100 px element is 4 px wide and the second starts at 4.
  EXPECT_EQ(elem(p, a).ancho, 4);
  EXPECT_EQ(elem(p, b).x, 4);
  // Each update works from the geometry at the press, not from the shrunken boxes, so returning
  // the pointer restores the exact sizes.
  ed.actualizarArrastre(200, 50);
  ed.confirmarArrastre();
  EXPECT_EQ(ed.historial.cantidad(), 0u);  // back where it started
}

TEST(Arrastre, CancelarDevuelveLaGeometriaSinPaso) {
  nucleo::Presentacion p;
  const uint64_t id = poner(p, caja(10, 20, 30, 40, 15));
  Editor ed(&p);
  ed.seleccionarIds({id});
  ed.iniciarArrastre(Manejador::InferiorDerecho, 40, 60);
  ed.actualizarArrastre(400, 600);
  ed.cancelarArrastre();
  EXPECT_FALSE(ed.arrastrando);
  EXPECT_EQ(elem(p, id).ancho, 30);
  EXPECT_EQ(elem(p, id).x, 10);
  EXPECT_EQ(ed.historial.cantidad(), 0u);
  EXPECT_FALSE(p.modificado);
}

TEST(Arrastre, DeshacerOCambiarDeDiapositivaEnMedioDelArrastreLoCancela) {
  nucleo::Presentacion p;
  p.agregarDiapositiva();
  const uint64_t id = poner(p, caja(10, 20, 30, 40));
  Editor ed(&p);
  // Gives the undo in mid-drag a step to take back.
  ed.insertarElemento(caja(500, 500, 10, 10));
  ed.seleccionarIds({id});
  ed.iniciarArrastre(Manejador::Mover, 0, 0);
  ed.actualizarArrastre(100, 100);
  ASSERT_TRUE(ed.deshacer());
  EXPECT_FALSE(ed.arrastrando);
  // The drag is dropped before the undo, so x is 10 and not the live 110.
  EXPECT_EQ(elem(p, id).x, 10);

  ed.seleccionarIds({id});
  ed.iniciarArrastre(Manejador::Mover, 0, 0);
  ed.actualizarArrastre(100, 100);
  ed.irADiapositiva(1);
  // Changing slide has already ended the drag, so this confirmation finds nothing to record.
  ed.confirmarArrastre();
  EXPECT_EQ(elem(p, id).x, 10);
  EXPECT_EQ(ed.historial.indice(), 0u);

  // A nudge in mid-drag starts from the geometry before the drag, so undo gets back there.
  ed.irADiapositiva(0);
  ed.seleccionarIds({id});
  ed.iniciarArrastre(Manejador::Mover, 0, 0);
  ed.actualizarArrastre(100, 100);
  ed.moverSeleccion(1, 0);
  EXPECT_FALSE(ed.arrastrando);
  EXPECT_EQ(elem(p, id).x, 11);
  ASSERT_TRUE(ed.deshacer());
  EXPECT_EQ(elem(p, id).x, 10);
}

TEST(Arrastre, UnaSegundaPulsacionSinSoltarGuardaLaPrimera) {
  nucleo::Presentacion p;
  const uint64_t id = poner(p, caja(10, 20, 30, 40));
  Editor ed(&p);
  ed.seleccionarIds({id});
  ed.iniciarArrastre(Manejador::Mover, 0, 0);
  ed.actualizarArrastre(5, 0);
  // Pressing again commits the drag in progress: x = 15 becomes the first step and the new drag
  // starts from there, adding y = 27 as the second.
  ed.iniciarArrastre(Manejador::Mover, 0, 0);
  ed.actualizarArrastre(0, 7);
  ed.confirmarArrastre();
  EXPECT_EQ(elem(p, id).x, 15);
  EXPECT_EQ(elem(p, id).y, 27);
  EXPECT_EQ(ed.historial.cantidad(), 2u);
  ed.deshacer();
  ed.deshacer();
  EXPECT_EQ(elem(p, id).x, 10);
  EXPECT_EQ(elem(p, id).y, 20);
}

TEST(Arrastre, PunterosNoFinitosNoEscribenNada) {
  nucleo::Presentacion p;
  const uint64_t id = poner(p, caja(10, 20, 30, 40));
  Editor ed(&p);
  ed.seleccionarIds({id});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  ed.iniciarArrastre(Manejador::Mover, nan, 0);
  EXPECT_FALSE(ed.arrastrando);
  for (Manejador h : {Manejador::Mover, Manejador::Rotar, Manejador::InferiorDerecho}) {
    ed.iniciarArrastre(h, 25, 40);
    ed.actualizarArrastre(nan, 3);
    ed.actualizarArrastre(inf, -inf);
    ed.actualizarArrastre(1e308, 1e308);  // the sums overflow
    ed.confirmarArrastre();
  }
  ed.moverSeleccion(nan, 1);
  ed.moverSeleccion(1.7e308, 0);
  // Two such moves add up to 3.4e308, beyond the largest double of about 1.8e308, and x must still
  // not end up infinite.
  ed.moverSeleccion(1.7e308, 0);
  const nucleo::Elemento& e = elem(p, id);
  EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.rotacion));
  EXPECT_TRUE(std::isfinite(e.ancho) && e.ancho > 0 && std::isfinite(e.alto) && e.alto > 0);
}

// Random drags over every handle, with one or two elements: sizes stay finite and positive.
TEST(Arrastre, NingunArrastreDejaTamanosNoPositivosNiNoFinitos) {
  // The seed is fixed so that a failing round, printed as vuelta, comes back when the same build
  // runs again.
  std::mt19937 azar(12345);
  std::uniform_real_distribution<double> punto(-3000, 3000), giro(-360, 360);
  const double extremos[] = {0, -0.0, 1e-300, -1e-300, 1e300, -1e300, 4, 8};
  for (int vuelta = 0; vuelta < 400; ++vuelta) {
    nucleo::Presentacion p;
    const uint64_t a = poner(p, caja(100, 100, 1 + azar() % 300, 1 + azar() % 300, giro(azar)));
    const uint64_t b = poner(p, caja(300, 50, 1 + azar() % 300, 1 + azar() % 300, giro(azar)));
    Editor ed(&p);
    if (vuelta % 2) ed.seleccionarIds({a}); else ed.seleccionarIds({a, b});
    // Draws the numeric values 1 to 10, so a handle numbered above 10 would need a wider range
    // here.
    const auto h = static_cast<Manejador>(1 + azar() % 10);
    ed.iniciarArrastre(h, punto(azar), punto(azar));
    for (int paso = 0; paso < 5; ++paso) {
      // The last of the five moves takes its coordinates from extremos, so the confirmed geometry
      // is the one an extreme pointer produced. The modulus must match the length of that array.
      const double x = paso == 4 ? extremos[azar() % 8] : punto(azar);
      const double y = paso == 4 ? extremos[azar() % 8] : punto(azar);
      ed.actualizarArrastre(x, y);
    }
    ed.confirmarArrastre();
    for (const nucleo::Elemento& e : p.diapositivas[0].elementos) {
      ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.rotacion)) << vuelta;
      ASSERT_TRUE(std::isfinite(e.ancho) && std::isfinite(e.alto)) << vuelta;
      ASSERT_GT(e.ancho, 0) << vuelta;
      ASSERT_GT(e.alto, 0) << vuelta;
      // The 8 px floor holds per element only when one is resized alone; with two it applies to
      // their common box, and each may be narrower.
      if (vuelta % 2 && esRedimensionPrueba(h) && e.id == a) {
        ASSERT_GE(e.ancho, 8 - 1e-9) << vuelta;
        ASSERT_GE(e.alto, 8 - 1e-9) << vuelta;
      }
    }
  }
}
