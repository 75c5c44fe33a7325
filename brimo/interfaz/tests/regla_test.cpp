/*
 * Checks the ruler's geometry and its draggable markers. A small fixture gives the ruler a fixed
 * width, so that pixel positions can be written as numbers, and plays a drag as press, move and
 * release. The cases then compare the centimetres carried by the signals with the expected limits.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "interfaz/regla.h"

namespace {

using interfaz::Regla;

struct Arrastre {
  Regla regla{nullptr};
  Arrastre() { regla.resize(800, 26); }
  // Sends a single move, which is why callers expect exactly one change signal per drag.
  void arrastrar(const QPoint& desde, int hastaX, Qt::MouseButton boton = Qt::LeftButton) {
    QTest::mousePress(&regla, boton, {}, desde);
    // A move is caused by no button, so the held one goes only in the second, "buttons" argument.
    QMouseEvent mover(QEvent::MouseMove, QPointF(hastaX, desde.y()), QPointF(hastaX, desde.y()), Qt::NoButton, boton,
                      Qt::NoModifier);
    QApplication::sendEvent(&regla, &mover);
    QTest::mouseRelease(&regla, boton, {}, QPoint(hastaX, desde.y()));
  }
};

TEST(Regla, GeometriaDeUnaPaginaA4) {
  Arrastre a;
  // The page is about 595 pixels wide, at some 28.35 per centimetre, and sits centred: (800 - 595)
  // / 2 gives 102.
  EXPECT_EQ(a.regla.xPagina(), 102);
  EXPECT_EQ(a.regla.cmAPx(2.0f), 102 + 57);
  EXPECT_NEAR(a.regla.pxACm(102 + 57), 2.01f, 0.01f);
  EXPECT_EQ(a.regla.marcadorEn({159, 5}), Regla::SangriaPrimera);  // caught before the left margin
  EXPECT_EQ(a.regla.marcadorEn({159, 20}), Regla::SangriaIzq);
  EXPECT_EQ(a.regla.marcadorEn({400, 5}), Regla::Ninguno);
}

TEST(Regla, ArrastresEnCentimetrosConSusLimites) {
  // With 2 cm margins the left markers rest at 102 + 57 = 159 and the right ones at 697 - 57 =
  // 640. The page ends at 697.
  struct Caso {
    QPoint desde;
    int hastaX;
    float izq, der, primera, izquierda, derecha;
  } casos[] = {
      {{159, 20}, 102, 2.0f, 2.0f, 0.0f, -2.0f, 0.0f},    // left indent down to minus the margin
      {{159, 20}, 0, 2.0f, 2.0f, 0.0f, -2.0f, 0.0f},
      {{159, 5}, 159 + 57, 2.0f, 2.0f, 2.01f, 0.0f, 0.0f},  // first-line indent
      {{697 - 57, 20}, 697, 2.0f, 2.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Caso& c : casos) {
    Arrastre a;
    QSignalSpy sangrias(&a.regla, &Regla::sangriasCambiadas);
    QSignalSpy fin(&a.regla, &Regla::arrastreTerminado);
    a.arrastrar(c.desde, c.hastaX);
    ASSERT_EQ(sangrias.size(), 1);
    // The tolerance absorbs rounding to whole pixels: 57 pixels are 2.01 cm, not 2.
    EXPECT_NEAR(sangrias[0][0].toFloat(), c.primera, 0.02f);
    EXPECT_NEAR(sangrias[0][1].toFloat(), c.izquierda, 0.02f);
    EXPECT_NEAR(sangrias[0][2].toFloat(), c.derecha, 0.02f);
    EXPECT_EQ(fin.size(), 1);
  }
  // The left margin stops with 2 cm of text left, and does not pass the page's edge.
  Arrastre a;
  // The 1 cm first-line indent moves its marker off the left margin, which it would otherwise
  // cover, so the press at 3 cm catches the margin.
  a.regla.setValores(3.0f, 2.0f, 1.0f, 0, 0);
  QSignalSpy margenes(&a.regla, &Regla::margenesCambiados);
  a.arrastrar({a.regla.cmAPx(3.0f), 5}, 790, Qt::RightButton);
  ASSERT_EQ(margenes.size(), 1);
  EXPECT_FLOAT_EQ(margenes[0][0].toFloat(), 21.0f - 2.0f - 2.0f);
  // The margin now stands at 17 cm, so it is caught there; dropping it at pixel 0, left of the
  // page, must give 0.
  a.arrastrar({a.regla.cmAPx(17.0f), 5}, 0);
  EXPECT_FLOAT_EQ(margenes[1][0].toFloat(), 0.0f);
}

TEST(Regla, LosValoresNoCambianDuranteUnArrastre) {
  Arrastre a;
  QTest::mousePress(&a.regla, Qt::LeftButton, {}, {a.regla.cmAPx(19.0f), 5});
  ASSERT_EQ(a.regla.arrastrado(), Regla::MargenDer);
  // Values set in mid-drag are dropped, not kept for later: after the release they have to be set
  // again to take effect.
  a.regla.setValores(5.0f, 5.0f, 0, 0, 0);
  EXPECT_FLOAT_EQ(a.regla.margenIzquierdoCm(), 2.0f);
  QTest::mouseRelease(&a.regla, Qt::LeftButton, {}, {a.regla.cmAPx(19.0f), 5});
  a.regla.setValores(5.0f, 5.0f, 0, 0, 0);
  EXPECT_FLOAT_EQ(a.regla.margenIzquierdoCm(), 5.0f);
}

}  // namespace
