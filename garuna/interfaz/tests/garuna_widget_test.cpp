/*
 * Drives the slide canvas with synthetic mouse and key events, then checks the model, the
 * selection, the undo history and the painted pixels. A Lienzo owns a presentation, an editor, a
 * renderer and the widget that is given pointers to all three. Tests add elements with agregar(),
 * which leaves the history empty, and aim with en(), which turns slide coordinates into widget
 * pixels. At the default size the scale is 1 and the slide starts at (24, 24), so slide point
 * (150, 150) is widget pixel (174, 174).
 */
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "interfaz/garuna_widget.h"
#include "renderizador/renderizador.h"
#include "nucleo/presentacion.h"
#include "shared/tests/soporte/dialogos.h"

using interfaz::GarunaWidget;

namespace {

// A canvas over its own presentation, shown at a given size.
struct Lienzo {
  // Declaration order matters: ed and w take the addresses of members above them, so the widget
  // must be built last and destroyed first.
  nucleo::Presentacion p;
  editor::Editor ed{&p};
  renderizador::Renderizador r;
  GarunaWidget w{&p, &ed, &r};

  // The aspect is set before the transform is computed, because the fit depends on both the aspect
  // and the widget size. Computing it here leaves escala and desplazamiento ready for en() before
  // the first event.
  explicit Lienzo(QSize tam = {1328, 768}, uint8_t aspecto = 0) {
    p.aspecto = aspecto;
    r.inicializar();
    w.resize(tam);
    w.show();
    w.actualizarTransformacion();
  }
  // Returns with nothing selected and a fresh history, so puedeDeshacer() speaks only of what the
  // test itself did. A test that needs a selection has to make it.
  uint64_t agregar(double x, double y, double ancho = 200, double alto = 100, bool texto = false) {
    nucleo::Elemento e;
    e.x = x;
    e.y = y;
    e.ancho = ancho;
    e.alto = alto;
    if (texto) e.contenido = nucleo::ContenidoTexto{};
    else e.contenido = nucleo::ContenidoForma{};
    const uint64_t id = ed.insertarElemento(e);
    ed.deseleccionar();
    ed.historial = editor::Historial();
    return id;
  }
  QPoint en(double x, double y) const { return w.aWidget(x, y).toPoint(); }
  // The id must be on the first slide, since the found pointer is dereferenced without a check.
  const nucleo::Elemento& elemento(uint64_t id) { return *p.diapositivas[0].buscarElemento(id); }
};

}  // namespace

TEST(GarunaWidget, AjusteConMargen) {
  const struct {
    QSize tam;
    uint8_t aspecto;
    double escala;
    QPointF desplazamiento;
  } casos[] = {
      {{1000, 700}, 2, 0.509375, {316.625, 24}},
      {{1328, 768}, 0, 1.0, {24, 24}},
      {{1328, 1000}, 0, 1.0, {24, 140}},
  };
  for (const auto& c : casos) {
    Lienzo l(c.tam, c.aspecto);
    EXPECT_DOUBLE_EQ(l.w.escala, c.escala);
    EXPECT_DOUBLE_EQ(l.w.desplazamiento.x(), c.desplazamiento.x());
    EXPECT_DOUBLE_EQ(l.w.desplazamiento.y(), c.desplazamiento.y());
    EXPECT_EQ(l.w.aDiapositiva(l.w.aWidget(100, 50)), QPointF(100, 50));
  }
}

TEST(GarunaWidget, UnArrastreEsUnSoloMover) {
  Lienzo l;
  const uint64_t id = l.agregar(100, 100);
  int documento = 0;
  QObject::connect(&l.w, &GarunaWidget::documentoCambiado, [&] { ++documento; });
  QTest::mousePress(&l.w, Qt::LeftButton, {}, l.en(150, 150));
  // Ten moves of 5 px at scale 1 add up to 50, which takes x from 100 to 150. The many small moves
  // are there to show that they merge into one undo step and one documentoCambiado.
  for (int i = 1; i <= 10; ++i) QTest::mouseMove(&l.w, l.en(150 + i * 5, 150));
  QTest::mouseRelease(&l.w, Qt::LeftButton, {}, l.en(200, 150));
  EXPECT_DOUBLE_EQ(l.elemento(id).x, 150);
  EXPECT_EQ(l.ed.historial.nombreDeshacer(), "Mover");
  ASSERT_TRUE(l.ed.deshacer());
  EXPECT_FALSE(l.ed.historial.puedeDeshacer()) << "one step for the whole drag";
  EXPECT_DOUBLE_EQ(l.elemento(id).x, 100);
  EXPECT_EQ(documento, 1);
  // A click that moves nothing records nothing.
  QTest::mouseClick(&l.w, Qt::LeftButton, {}, l.en(150, 150));
  EXPECT_FALSE(l.ed.historial.puedeDeshacer());
}

TEST(GarunaWidget, EscapeDevuelveLaGeometriaOQuitaLaSeleccion) {
  Lienzo l;
  const uint64_t id = l.agregar(100, 100);
  QTest::mousePress(&l.w, Qt::LeftButton, {}, l.en(150, 150));
  QTest::mouseMove(&l.w, l.en(250, 250));
  // Escape in mid-drag puts x back to 100 and keeps the selection. The release that follows must
  // find no drag to commit, or a step would appear in the history. Only the second Escape, with no
  // drag under way, clears the selection.
  QTest::keyClick(&l.w, Qt::Key_Escape);
  EXPECT_FALSE(l.ed.arrastrando);
  EXPECT_DOUBLE_EQ(l.elemento(id).x, 100);
  EXPECT_EQ(l.ed.seleccion.count(id), 1u);
  QTest::mouseRelease(&l.w, Qt::LeftButton, {}, l.en(250, 250));
  EXPECT_FALSE(l.ed.historial.puedeDeshacer());
  QTest::keyClick(&l.w, Qt::Key_Escape);
  EXPECT_TRUE(l.ed.seleccion.empty());
}

TEST(GarunaWidget, ShiftAlternaSinArrastrarYElMarcoReemplaza) {
  Lienzo l;
  const uint64_t a = l.agregar(100, 100);
  const uint64_t b = l.agregar(500, 100);
  const uint64_t c = l.agregar(900, 400);
  QTest::mouseClick(&l.w, Qt::LeftButton, {}, l.en(150, 150));
  // With Shift the press toggles b and must not begin a drag, otherwise a small hand movement
  // would shift the elements. The next Shift click on b takes it out again.
  QTest::mousePress(&l.w, Qt::LeftButton, Qt::ShiftModifier, l.en(550, 150));
  EXPECT_FALSE(l.ed.arrastrando);
  QTest::mouseRelease(&l.w, Qt::LeftButton, Qt::ShiftModifier, l.en(550, 150));
  EXPECT_EQ(l.ed.seleccion, (std::set<uint64_t>{a, b}));
  QTest::mouseClick(&l.w, Qt::LeftButton, Qt::ShiftModifier, l.en(550, 150));
  EXPECT_EQ(l.ed.seleccion, (std::set<uint64_t>{a}));
  // A Shift band over b and c replaces the selection.
  QTest::mousePress(&l.w, Qt::LeftButton, Qt::ShiftModifier, l.en(450, 50));
  QTest::mouseMove(&l.w, l.en(1200, 600));
  EXPECT_TRUE(l.w.marcoActivo);
  QTest::mouseRelease(&l.w, Qt::LeftButton, Qt::ShiftModifier, l.en(1200, 600));
  EXPECT_FALSE(l.w.marcoActivo);
  EXPECT_EQ(l.ed.seleccion, (std::set<uint64_t>{b, c}));
  // Inside the box of a multiple selection but on no element: the band starts afresh.
  QTest::mousePress(&l.w, Qt::LeftButton, {}, l.en(800, 300));
  EXPECT_TRUE(l.ed.seleccion.empty());
  EXPECT_TRUE(l.w.marcoActivo);
  QTest::mouseRelease(&l.w, Qt::LeftButton, {}, l.en(800, 300));
}

TEST(GarunaWidget, LaPerillaSeTomaDondeSeDibuja) {
  // Two scales show that drawing and hit testing agree on the knob. distanciaPerilla() is
  // subtracted after aWidget(), so it is a distance in widget pixels. The black background makes
  // the white pixel unmistakable.
  for (double escala : {0.5, 1.5}) {
    Lienzo l(QSize(int(1280 * escala + 48), int(720 * escala + 48)));
    ASSERT_DOUBLE_EQ(l.w.escala, escala);
    l.p.diapositivas[0].fondo = 0xFF000000;
    const uint64_t id = l.agregar(500, 300);
    l.ed.seleccionarIds({id});
    const QPointF borde = l.w.aWidget(600, 300);
    const QPoint perilla = (borde - QPointF(0, l.w.distanciaPerilla())).toPoint();
    const QImage foto = l.w.grab().toImage();
    EXPECT_EQ(foto.pixel(perilla), 0xFFFFFFFFu) << "white knob at scale " << escala;
    QTest::mousePress(&l.w, Qt::LeftButton, {}, perilla);
    EXPECT_TRUE(l.ed.arrastrando);
    EXPECT_EQ(l.ed.manejadorArrastre, editor::Manejador::Rotar) << escala;
    QTest::mouseRelease(&l.w, Qt::LeftButton, {}, perilla);
  }
}

TEST(GarunaWidget, UnClicDerechoTerminaElArrastre) {
  Lienzo l;
  const uint64_t id = l.agregar(100, 100);
  QTest::mousePress(&l.w, Qt::LeftButton, {}, l.en(150, 150));
  QTest::mouseMove(&l.w, l.en(200, 150));
  // Registered before the press, because QTest delivers the event at once and an open menu could
  // keep mousePress from returning.
  prueba::alAbrirseUnDialogo([](QWidget* d) { d->close(); });
  QTest::mousePress(&l.w, Qt::RightButton, {}, l.en(200, 150));
  EXPECT_FALSE(l.ed.arrastrando);
  // The right press commits the drag at its current place, x = 150, as a normal move. It does not
  // cancel it as Escape does.
  EXPECT_EQ(l.ed.historial.nombreDeshacer(), "Mover");
  QTest::mouseMove(&l.w, l.en(600, 500));
  EXPECT_DOUBLE_EQ(l.elemento(id).x, 150) << "the element no longer follows the bare pointer";
}

TEST(GarunaWidget, FlechasYSuprimir) {
  Lienzo l;
  const uint64_t id = l.agregar(100, 100);
  l.ed.seleccionarIds({id});
  const struct {
    Qt::Key tecla;
    Qt::KeyboardModifiers mod;
    double x, y;
  } casos[] = {{Qt::Key_Right, {}, 101, 100}, {Qt::Key_Down, Qt::ShiftModifier, 101, 110},
               {Qt::Key_Left, Qt::ShiftModifier, 91, 110}, {Qt::Key_Up, {}, 91, 109}};
  // The cases build on each other: a plain arrow moves 1 and Shift moves 10, so x goes 100, 101,
  // 101, 91, 91 and y goes 100, 100, 110, 110, 109. Reordering them breaks the expected values.
  for (const auto& c : casos) {
    QTest::keyClick(&l.w, c.tecla, c.mod);
    EXPECT_DOUBLE_EQ(l.elemento(id).x, c.x);
    EXPECT_DOUBLE_EQ(l.elemento(id).y, c.y);
  }
  QTest::keyClick(&l.w, Qt::Key_Backspace);
  EXPECT_TRUE(l.p.diapositivas[0].elementos.empty());
}

TEST(GarunaWidget, ClicDerechoEnElVacioNoAbreMenuNiCambiaLaSeleccion) {
  Lienzo l;
  const uint64_t id = l.agregar(100, 100);
  l.ed.seleccionarIds({id});
  QTest::mousePress(&l.w, Qt::RightButton, {}, l.en(900, 600));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(l.ed.seleccion.count(id), 1u);
}

TEST(GarunaWidget, LasCapasGuardadasSiguenAlModelo) {
  Lienzo l;
  l.p.diapositivas[0].fondo = 0xFF000000;
  const uint64_t abajo = l.agregar(100, 100);
  const uint64_t arriba = l.agregar(600, 100);
  l.p.diapositivas[0].buscarElemento(arriba)->capa = 5;
  // Grabs the widget anew on each call, so every sample shows the model as it is then. The first
  // sample also gives the widget a chance to keep a picture, which the background change below
  // must make stale.
  auto color = [&](double x, double y) { return QColor(l.w.grab().toImage().pixel(l.en(x, y))); };
  const QColor relleno(0xFF4A90D9);
  EXPECT_EQ(color(150, 150), relleno);
  // Changed without a drag: the kept picture is not reused.
  l.p.diapositivas[0].fondo = 0xFFFFFFFF;
  EXPECT_EQ(color(900, 600), QColor(Qt::white));
  // During a drag the moved element shows where it is, over the layer below and under the one above.
  QTest::mousePress(&l.w, Qt::LeftButton, {}, l.en(150, 150));
  QTest::mouseMove(&l.w, l.en(650, 150));
  EXPECT_TRUE(l.ed.arrastrando);
  // The drag carries the element 500 to the right, to x = 600. Point (120, 120) lay inside its old
  // box, so seeing the background there proves that no copy was left behind in the kept layers.
  EXPECT_EQ(color(120, 120), QColor(Qt::white));
  EXPECT_EQ(color(620, 160), relleno);
  QTest::mouseRelease(&l.w, Qt::LeftButton, {}, l.en(650, 150));
  EXPECT_DOUBLE_EQ(l.elemento(abajo).x, 600);
  EXPECT_EQ(color(620, 160), relleno);
}
