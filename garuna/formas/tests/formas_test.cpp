/*
 * Checks the shape element's defaults and drives the real context menu and colour dialog with
 * scripted answers. Menus and dialogs block their caller, so each answer is registered before the
 * call that opens them. Banco supplies a presentation, an editor and one inserted star, and counts
 * the calls to the menu's closing callback. Undo steps are recognised by the name the history
 * would undo next, which lets a test tell a recorded change from none.
 */
#include <QColorDialog>
#include <QMenu>
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "formas/formas.h"
#include "shared/tests/soporte/dialogos.h"

namespace {

// `p` is declared before `ed` because the editor is built with a pointer to it and must be
// destroyed first.
struct Banco {
  nucleo::Presentacion p;
  editor::Editor ed{&p};
  uint64_t id = 0;
  int avisos = 0;

  Banco() {
    formas::insertar(ed, nucleo::TipoForma::Estrella, nucleo::dimensiones(0));
    // An insertion leaves the new element selected, which is how its id is found here.
    id = *ed.seleccion.begin();
  }
  const nucleo::ContenidoForma& forma() { return *p.diapositivas[0].buscarElemento(id)->forma(); }
  void menu() { formas::menuContextual(nullptr, ed, id, QPoint(100, 100), [this] { ++avisos; }); }
};

// Answers the next colour dialog; an invalid colour stands for cancelling it.
void responderColor(const QColor& color) {
  prueba::alAbrirseUnDialogo([color](QWidget* d) {
    auto* dialogo = qobject_cast<QColorDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    if (!color.isValid()) {
      dialogo->reject();
      return;
    }
    dialogo->setCurrentColor(color);
    dialogo->accept();
  });
}

}  // namespace

TEST(Formas, ElementoCentradoDe189) {
  // Each position is (slide side - 189) / 2. For aspect 1, a 1024 × 768 slide, that gives 417.5
  // and 289.5; aspect 2 swaps the 545.5 and 265.5 of aspect 0.
  const struct {
    uint8_t aspecto;
    double x, y;
  } casos[] = {{0, 545.5, 265.5}, {1, 417.5, 289.5}, {2, 265.5, 545.5}};
  for (const auto& c : casos) {
    const nucleo::Elemento e = formas::crearElemento(nucleo::TipoForma::Flecha, nucleo::dimensiones(c.aspecto));
    EXPECT_DOUBLE_EQ(e.x, c.x);
    EXPECT_DOUBLE_EQ(e.y, c.y);
    EXPECT_DOUBLE_EQ(e.ancho, 189);
    EXPECT_DOUBLE_EQ(e.alto, 189);
    ASSERT_NE(e.forma(), nullptr);
    EXPECT_EQ(e.forma()->tipo, nucleo::TipoForma::Flecha);
    EXPECT_EQ(e.forma()->relleno, 0xFF4A90D9u);
    EXPECT_EQ(e.forma()->borde, 0xFF1A3A5Cu);
    EXPECT_EQ(e.forma()->grosor, 1);
    EXPECT_FALSE(e.forma()->sinBorde);
  }
}

TEST(Formas, ElGrosorActualIgualmenteEsUnPaso) {
  Banco b;
  prueba::elegirEnMenu({"Grosor de borde", "Normal"});
  b.menu();
  // The width was already 1, so the changed name proves that choosing the current width still
  // records a step.
  EXPECT_EQ(b.ed.historial.nombreDeshacer(), "Grosor de borde");
  prueba::elegirEnMenu({"Grosor de borde", "Grueso"});
  b.menu();
  EXPECT_EQ(b.forma().grosor, 2);
  EXPECT_EQ(b.avisos, 2);
}

TEST(Formas, ColorDeRellenoSoloCuandoCambia) {
  Banco b;
  const struct {
    QColor color;
    bool paso;
    uint32_t relleno;
  } casos[] = {
      {QColor(), false, 0xFF4A90D9},                 // cancelled
      {QColor::fromRgb(0x4A90D9), false, 0xFF4A90D9},  // the same colour
      {QColor::fromRgb(0x112233), true, 0xFF112233},
  };
  // The cases share one bench and run in order: the first two must leave the fill as inserted, and
  // the last one changes it.
  for (const auto& c : casos) {
    const int antes = b.avisos;
    prueba::elegirEnMenu({QString::fromUtf8("Color de relleno…")});
    responderColor(c.color);
    // Comparing names is enough here because the only earlier step is the insertion, whose name
    // differs from that of the colour change.
    const std::string nombre = b.ed.historial.nombreDeshacer();
    b.menu();
    EXPECT_EQ(b.forma().relleno, c.relleno);
    EXPECT_EQ(b.ed.historial.nombreDeshacer() != nombre, c.paso);
    EXPECT_EQ(b.avisos, antes + 1) << "the canvas is told also when nothing changed";
  }
  // A translucent fill becomes opaque with the same red, green and blue.
  b.p.diapositivas[0].buscarElemento(b.id)->forma()->relleno = 0x80112233;
  // The comparison includes alpha: 0x80112233 against the chosen 0xFF112233 counts as a change
  // although the dialog shows the same red, green and blue.
  prueba::elegirEnMenu({QString::fromUtf8("Color de relleno…")});
  responderColor(QColor::fromRgb(0x112233));
  b.menu();
  EXPECT_EQ(b.forma().relleno, 0xFF112233u);
}

TEST(Formas, SinBordeApagaBordeYGrosor) {
  Banco b;
  prueba::elegirEnMenu({"Sin borde"});
  b.menu();
  EXPECT_TRUE(b.forma().sinBorde);
  EXPECT_EQ(b.ed.historial.nombreDeshacer(), "Sin borde");
  bool bordeActivo = true;
  bool grosorActivo = true;
  prueba::alAbrirseUnDialogo([&](QWidget* w) {
    auto* menu = qobject_cast<QMenu*>(w);
    for (QAction* a : menu->actions()) {
      if (a->text() == QString::fromUtf8("Color de borde…")) bordeActivo = a->isEnabled();
      if (a->text() == "Grosor de borde") grosorActivo = a->isEnabled();
    }
    // Closing without a choice lets the blocked menu call return, and the callback count must stay
    // at 1.
    menu->close();
  });
  b.menu();
  EXPECT_FALSE(bordeActivo);
  EXPECT_FALSE(grosorActivo);
  EXPECT_EQ(b.avisos, 1) << "a dismissed menu runs nothing";
  // The entry is now checked, so choosing it again unchecks it and brings the border back under
  // the other step name.
  prueba::elegirEnMenu({"Sin borde"});
  b.menu();
  EXPECT_FALSE(b.forma().sinBorde);
  EXPECT_EQ(b.ed.historial.nombreDeshacer(), "Con borde");
}

TEST(Formas, EliminarFormaBorraSuGrupo) {
  Banco b;
  formas::insertar(b.ed, nucleo::TipoForma::Circulo, nucleo::dimensiones(0));
  const uint64_t otra = *b.ed.seleccion.begin();
  b.ed.seleccionarIds({b.id, otra});
  b.ed.agruparSeleccion();
  // With nothing selected, the menu has to make its own selection. It is given only the star's id,
  // yet the circle must go too, since selecting a group member takes in its group.
  b.ed.deseleccionar();
  prueba::elegirEnMenu({"Eliminar forma"});
  b.menu();
  EXPECT_TRUE(b.p.diapositivas[0].elementos.empty());
  EXPECT_EQ(b.ed.historial.nombreDeshacer(), "Eliminar");
}
