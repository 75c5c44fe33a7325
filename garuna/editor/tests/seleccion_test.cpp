/*
 * Checks what the editor session selects by click, marquee or id, and which handle it reports
 * under the pointer. Each test places boxes with known coordinates in a presentation, hands the
 * session a pointer to it, and compares the outcome with geometry worked out by hand. Several
 * tests chain calls on one session, so an expectation there depends on the selection left by the
 * calls before it. The last tests cover a session with no presentation and handle numbers outside
 * the valid range.
 */
#include <gtest/gtest.h>

#include "editor/comandos.h"
#include "editor/editor.h"
#include "editor/tests/ayuda.h"

using editor::Editor;
using editor::Manejador;
using prueba::caja;
using prueba::poner;

// The point (75, 75) lies in both boxes, which overlap from 50 to 100 on each axis. In the first
// half the box with the higher layer comes first in the list, so a search by list order alone
// would fail; in the second half the layers are equal and the later box wins.
TEST(Seleccion, ElClicDaConLaCapaMasAltaYEnEmpateConLaUltimaDeLaLista) {
  nucleo::Presentacion p;
  const uint64_t arriba = poner(p, caja(0, 0, 100, 100), 2);
  poner(p, caja(50, 50, 100, 100), 1);
  Editor ed(&p);
  EXPECT_EQ(ed.elementoEnPunto(75, 75)->id, arriba);

  nucleo::Presentacion q;
  poner(q, caja(0, 0, 100, 100), 3);
  const uint64_t ultimo = poner(q, caja(50, 50, 100, 100), 3);
  Editor eq(&q);
  EXPECT_EQ(eq.elementoEnPunto(75, 75)->id, ultimo);
}

TEST(Seleccion, ElClicSePruebaEnElMarcoGiradoDelElemento) {
  nucleo::Presentacion p;
  // The centre is (200, 150), so after a quarter turn the box covers x 150..250 and y 50..250.
  poner(p, caja(100, 100, 200, 100, 90));
  Editor ed(&p);
  EXPECT_NE(ed.elementoEnPunto(200, 240), nullptr);  // outside the unrotated box
  EXPECT_EQ(ed.elementoEnPunto(290, 150), nullptr);  // inside the unrotated box
  EXPECT_NE(ed.elementoEnPunto(200, 150), nullptr);
  // Edges count as inside, and a transparent element is still hit.
  p.diapositivas[0].elementos[0].rotacion = 0;
  p.diapositivas[0].elementos[0].opacidad = 0;
  // Exactly the bottom right corner of the box, now that its rotation is back to 0.
  EXPECT_NE(ed.elementoEnPunto(300, 200), nullptr);
}

TEST(Seleccion, ClicEnVacioVaciaSoloSinModoAditivo) {
  nucleo::Presentacion p;
  const uint64_t a = poner(p, caja(0, 0, 10, 10));
  Editor ed(&p);
  ed.seleccionarIds({a});
  // The result tells whether an element was hit, not whether the selection changed: both clicks on
  // empty space return false, though the second one clears it.
  EXPECT_FALSE(ed.seleccionarEnPunto(500, 500, true));
  EXPECT_EQ(ed.seleccion.size(), 1u);
  EXPECT_FALSE(ed.seleccionarEnPunto(500, 500, false));
  EXPECT_TRUE(ed.seleccion.empty());
}

TEST(Seleccion, LosGruposSeSeleccionanEnteros) {
  nucleo::Presentacion p;
  nucleo::Elemento ea = caja(0, 0, 50, 50), eb = caja(100, 0, 50, 50);
  ea.grupo = eb.grupo = 7;
  const uint64_t a = poner(p, ea), b = poner(p, eb), c = poner(p, caja(200, 0, 50, 50));
  Editor ed(&p);
  EXPECT_TRUE(ed.seleccionarEnPunto(25, 25, false));
  EXPECT_EQ(ed.seleccion, (std::set<uint64_t>{a, b}));
  // The group id is reported while the selection is that group alone; once an outside element
  // joins, the answer is 0.
  EXPECT_EQ(ed.grupoSeleccionado(), 7u);
  EXPECT_TRUE(ed.seleccionarEnPunto(225, 25, true));
  EXPECT_EQ(ed.seleccion, (std::set<uint64_t>{a, b, c}));
  EXPECT_EQ(ed.grupoSeleccionado(), 0u);
  EXPECT_TRUE(ed.seleccionarEnPunto(125, 25, true));  // the widening puts B back
  EXPECT_EQ(ed.seleccion, (std::set<uint64_t>{a, b, c}));
  // A plain click on a member of the selection keeps it for a drag.
  EXPECT_TRUE(ed.seleccionarEnPunto(225, 25, false));
  EXPECT_EQ(ed.seleccion.size(), 3u);
  // Selecting by id widens to the group too: asking for B alone brings A along.
  ed.seleccionarIds({b});
  EXPECT_EQ(ed.seleccion, (std::set<uint64_t>{a, b}));
}

// The marquee spans 100..300 on both axes. The centres are (175, 175), inside; (350, 350),
// outside; and (300, 300), on its corner, which counts as inside.
TEST(Seleccion, ElMarcoTomaLosCentrosEnCualquierOrdenDeEsquinas) {
  nucleo::Presentacion p;
  const uint64_t dentro = poner(p, caja(150, 150, 50, 50));
  poner(p, caja(250, 250, 200, 200));  // crosses the marquee, centre outside
  const uint64_t borde = poner(p, caja(280, 280, 40, 40));  // centre on the edge
  Editor ed(&p);
  ed.seleccionarRectangulo(300, 300, 100, 100);
  const auto una = ed.seleccion;
  ed.seleccionarRectangulo(100, 100, 300, 300);
  EXPECT_EQ(ed.seleccion, una);
  EXPECT_EQ(ed.seleccion, (std::set<uint64_t>{dentro, borde}));
}

// One element at (100, 100), 200 x 100, tolerance 7. Rotated by 90 degrees about its centre
// (200, 150), the handles are the same local points turned with it.
TEST(Seleccion, ManejadoresDeUnElementoConYSinRotacion) {
  struct Caso {
    double rotacion, x, y;
    Manejador esperado;
  };
  // A quarter turn takes an offset (dx, dy) from the centre to (-dy, dx). Local (0, 0) is at
  // offset (-100, -50), which becomes (50, -100), so that corner lands on (250, 50). The rotation
  // knob sits 28 above the top edge, at (200, 72), and turns to (278, 150). The unrotated point
  // (200, 90) is 10 from the top handle and 18 from the knob, both beyond the tolerance, and
  // outside the box, hence Ninguno.
  const Caso casos[] = {
      {0, 200, 72, Manejador::Rotar},
      {0, 103, 98, Manejador::SuperiorIzquierdo},
      {0, 300, 100, Manejador::SuperiorDerecho},
      {0, 300, 200, Manejador::InferiorDerecho},
      {0, 100, 200, Manejador::InferiorIzquierdo},
      {0, 200, 100, Manejador::Superior},
      {0, 300, 150, Manejador::Derecho},
      {0, 200, 205, Manejador::Inferior},
      {0, 94, 150, Manejador::Izquierdo},
      {0, 150, 150, Manejador::Mover},
      {0, 50, 50, Manejador::Ninguno},
      {0, 200, 90, Manejador::Ninguno},
      {90, 250, 50, Manejador::SuperiorIzquierdo},  // local (0, 0)
      {90, 250, 250, Manejador::SuperiorDerecho},   // local (200, 0)
      {90, 150, 250, Manejador::InferiorDerecho},   // local (200, 100)
      {90, 150, 50, Manejador::InferiorIzquierdo},  // local (0, 100)
      {90, 250, 150, Manejador::Superior},          // local (100, 0)
      {90, 150, 150, Manejador::Inferior},          // local (100, 100)
      {90, 278, 150, Manejador::Rotar},             // 28 px above the top edge, turned
      {90, 200, 240, Manejador::Mover},
      {90, 290, 150, Manejador::Ninguno},           // inside the unrotated box only
      {90, 200, 72, Manejador::Mover},              // the unrotated knob spot lies in the turned box
  };
  for (const Caso& c : casos) {
    nucleo::Presentacion p;
    const uint64_t id = poner(p, caja(100, 100, 200, 100, c.rotacion));
    Editor ed(&p);
    ed.seleccionarIds({id});
    EXPECT_EQ(ed.manejadorEnPunto(c.x, c.y, 7), c.esperado) << c.rotacion << ": " << c.x << "," << c.y;
  }
}

TEST(Seleccion, SinElementosSeleccionadosQueExistanNoHayManejador) {
  nucleo::Presentacion p;
  poner(p, caja(0, 0, 100, 100));
  Editor ed(&p);
  // Tried with two ids and then with one, since one element and several offer different handles.
  // The point is a corner of the real box, which must not answer for ids that do not exist.
  ed.seleccionarIds({500, 501});
  EXPECT_EQ(ed.manejadorEnPunto(0, 0, 7), Manejador::Ninguno);
  ed.seleccionarIds({500});
  EXPECT_EQ(ed.manejadorEnPunto(0, 0, 7), Manejador::Ninguno);
}

TEST(Seleccion, VariosElementosNoOfrecenRotacion) {
  nucleo::Presentacion p;
  const uint64_t a = poner(p, caja(0, 0, 100, 100)), b = poner(p, caja(200, 0, 100, 100));
  Editor ed(&p);
  ed.seleccionarIds({a, b});
  // The joint box is 300 x 100 from the origin; this is where its knob would be if it had one.
  EXPECT_EQ(ed.manejadorEnPunto(150, -28, 7), Manejador::Ninguno);
  EXPECT_EQ(ed.manejadorEnPunto(300, 50, 7), Manejador::Derecho);
  EXPECT_EQ(ed.manejadorEnPunto(150, 50, 7), Manejador::Mover);  // the gap is inside the box
}

TEST(Seleccion, RectanguloDeLaSeleccionGirada) {
  nucleo::Presentacion p;
  const uint64_t a = poner(p, caja(10, 20, 30, 40));
  const uint64_t b = poner(p, caja(150, 150, 100, 100, 45));
  Editor ed(&p);
  ed.seleccionarIds({a});
  editor::Rectangulo r = ed.rectSeleccion();
  EXPECT_DOUBLE_EQ(r.x, 10);
  EXPECT_DOUBLE_EQ(r.y, 20);
  EXPECT_DOUBLE_EQ(r.ancho, 30);
  EXPECT_DOUBLE_EQ(r.alto, 40);
  ed.seleccionarIds({b});
  r = ed.rectSeleccion();
  // The square's diagonal is 100 times the root of 2, about 141.42, and half of it left of the
  // centre at 200 gives 129.29.
  EXPECT_NEAR(r.x, 129.29, 0.01);
  EXPECT_NEAR(r.y, 129.29, 0.01);
  EXPECT_NEAR(r.ancho, 141.42, 0.01);
  EXPECT_NEAR(r.alto, 141.42, 0.01);
  // An id that no element has yields a zero rectangle, not the one from the previous selection.
  ed.seleccionarIds({999});
  r = ed.rectSeleccion();
  EXPECT_EQ(r.ancho, 0);
  EXPECT_EQ(r.x, 0);
}

TEST(Seleccion, CambiarDeDiapositivaVaciaLaSeleccionSoloSiCambia) {
  nucleo::Presentacion p;
  p.agregarDiapositiva();
  const uint64_t a = poner(p, caja(0, 0, 10, 10));
  Editor ed(&p);
  ed.seleccionarIds({a});
  ed.irADiapositiva(0);
  EXPECT_EQ(ed.seleccion.size(), 1u);
  // A slide that does not exist is ignored: neither the current slide nor the selection changes.
  ed.irADiapositiva(5);
  EXPECT_EQ(ed.diapositivaActual, 0u);
  EXPECT_EQ(ed.seleccion.size(), 1u);
  ed.irADiapositiva(1);
  EXPECT_EQ(ed.diapositivaActual, 1u);
  EXPECT_TRUE(ed.seleccion.empty());
}

// Queries answer with null, false, 0 or Ninguno; the calls whose result is not checked only have
// to return.
TEST(Seleccion, SinPresentacionTodoResponde) {
  Editor ed;
  EXPECT_EQ(ed.diapositiva(), nullptr);
  EXPECT_EQ(ed.elementoEnPunto(1, 1), nullptr);
  EXPECT_FALSE(ed.seleccionarEnPunto(1, 1, false));
  ed.seleccionarRectangulo(0, 0, 10, 10);
  ed.seleccionarTodo();
  ed.seleccionarIds({4});
  EXPECT_EQ(ed.elementoUnico(), nullptr);
  EXPECT_EQ(ed.manejadorEnPunto(0, 0, 7), Manejador::Ninguno);
  EXPECT_EQ(ed.insertarElemento(caja(0, 0, 1, 1)), 0u);
  EXPECT_FALSE(ed.deshacer());
  EXPECT_FALSE(ed.ejecutar(std::make_unique<editor::CmdAgregarElemento>(0, caja(0, 0, 1, 1))));
}

TEST(Seleccion, ManejadorFueraDeRangoEsNinguno) {
  EXPECT_EQ(editor::manejadorDesdeEntero(10), Manejador::Mover);
  EXPECT_EQ(editor::manejadorDesdeEntero(11), Manejador::Ninguno);
  EXPECT_EQ(editor::manejadorDesdeEntero(-1), Manejador::Ninguno);
  nucleo::Presentacion p;
  const uint64_t a = poner(p, caja(0, 0, 10, 10));
  Editor ed(&p);
  ed.seleccionarIds({a});
  // The cast skips manejadorDesdeEntero, so the drag itself has to refuse the unknown value, even
  // with an element selected.
  ed.iniciarArrastre(static_cast<Manejador>(42), 5, 5);
  EXPECT_FALSE(ed.arrastrando);
}
