/*
 * Checks the colour palette and the table size grid by sending them mouse events and counting the
 * signals they emit. Neither widget is shown: the events are delivered straight to it.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "interfaz/paleta_colores.h"

namespace {

TEST(PaletaColores, ColoresYClics) {
  interfaz::PaletaColores p(nullptr);
  const auto& c = p.coloresPaleta();
  // The colours lie in ramps of six, so 66 makes eleven ramps and index 12 opens the third.
  ASSERT_EQ(c.size(), 66);
  const char* grises[] = {"#ffffff", "#cccccc", "#999999", "#666666", "#333333", "#000000"};
  // Each step goes a fifth of the way to white: the red channel runs 229, 234, 239, 245, 250, 255.
  const char* rojos[] = {"#e53935", "#ea615d", "#ef8886", "#f5b0ae", "#fad7d7", "#ffffff"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(c[i].name(), grises[i]);
    EXPECT_EQ(c[12 + i].name(), rojos[i]);
  }
  QSignalSpy color(&p, &interfaz::PaletaColores::colorElegido);
  QSignalSpy mas(&p, &interfaz::PaletaColores::masColoresPedido);
  QTest::mouseClick(&p, Qt::LeftButton, {}, p.rectCelda(12).center());
  ASSERT_EQ(color.size(), 1);
  EXPECT_EQ(color[0][0].value<QColor>().name(), "#e53935");
  QTest::mouseClick(&p, Qt::LeftButton, {}, {25, 10});  // the gap between two swatches
  EXPECT_EQ(color.size(), 1);
  QTest::mouseClick(&p, Qt::LeftButton, {}, p.rectMasColores().center());
  EXPECT_EQ(mas.size(), 1);
}

TEST(GrillaTabla, MarcaYElige) {
  interfaz::GrillaTabla g(nullptr);
  QSignalSpy elegida(&g, &interfaz::GrillaTabla::tablaElegida);
  QTest::mouseClick(&g, Qt::LeftButton, {}, {50, 30});  // nothing marked yet
  EXPECT_EQ(elegida.size(), 0);
  // Built by hand with no button held, as a plain hover: it is the hover that marks cells, and the
  // press only confirms them.
  QMouseEvent mover(QEvent::MouseMove, QPointF(50, 30), QPointF(50, 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&g, &mover);
  EXPECT_EQ(g.filasMarcadas(), 2);
  EXPECT_EQ(g.columnasMarcadas(), 3);
  // A press without a release is enough to choose; the signal carries rows first, then columns.
  QTest::mousePress(&g, Qt::LeftButton, {}, {50, 30});
  ASSERT_EQ(elegida.size(), 1);
  EXPECT_EQ(elegida[0][0].toInt(), 2);
  EXPECT_EQ(elegida[0][1].toInt(), 3);
  // A point below the grid clears the marks, so a later press there has no size left to give.
  QMouseEvent abajo(QEvent::MouseMove, QPointF(50, 180), QPointF(50, 180), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&g, &abajo);
  EXPECT_EQ(g.filasMarcadas(), 0);
}

}  // namespace
