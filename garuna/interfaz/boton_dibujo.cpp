/*
 * Draws a small vector icon over a tool button, choosing the shapes by the button's dibujo value.
 * Coordinates are in fixed design units that one transform maps to the widget, and each case
 * switches the painter between an outline and a filled style before drawing.
 */
#include "interfaz/boton_dibujo.h"

#include <QPainter>
#include <QPainterPath>

namespace interfaz {

void BotonDibujo::paintEvent(QPaintEvent* e) {
  // The base class paints background, border and state first; the icon has to go on top.
  QToolButton::paintEvent(e);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = palette().color(QPalette::ButtonText);
  // Design units: a 21 × 16 box scaled to 22 px wide and centred whatever the padding.
  p.translate((width() - 22) / 2.0, (height() - 16.761904761904763) / 2.0);
  // A height of 16 units becomes 16 × 22 / 21 ≈ 16.76 px, the figure used for centring above.
  p.scale(22.0 / 21.0, 22.0 / 21.0);
  auto contorno = [&](double grosor) {
    QPen lapiz(color, grosor, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    p.setPen(lapiz);
    p.setBrush(Qt::NoBrush);
  };
  auto relleno = [&] {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
  };
  switch (dibujo) {
    case Imagen: {
      contorno(1.8);
      p.drawRoundedRect(QRectF(1.4, 1.4, 18.2, 13.2), 1.6, 1.6);
      relleno();
      p.drawEllipse(QRectF(12.8, 3.4, 3.6, 3.6));
      const QPointF montes[] = {{3.6, 12.6}, {8.2, 6.6}, {11.6, 10.6}, {13.6, 8.6}, {17.4, 12.6}};
      p.drawPolygon(montes, 5, Qt::OddEvenFill);
      break;
    }
    case Agrupar:
      contorno(1.3);
      p.drawRect(QRectF(1.6, 1.6, 17.8, 12.8));
      relleno();
      // Each 3.2-unit square is centred on a frame corner: the first spans 0 to 3.2 around 1.6.
      for (const QPointF& esquina : {QPointF(0, 0), QPointF(17.8, 0), QPointF(0, 12.8), QPointF(17.8, 12.8)})
        p.drawRect(QRectF(esquina, QSizeF(3.2, 3.2)));
      p.drawRoundedRect(QRectF(4.6, 4.2, 6.4, 5.6), 0.8, 0.8);
      p.drawEllipse(QRectF(10.8, 6.4, 6.0, 6.0));
      break;
    case Desagrupar:
      contorno(1.2);
      p.drawRect(QRectF(0.6, 0.6, 9.6, 8.4));
      p.drawRect(QRectF(10.8, 7.0, 9.6, 8.4));
      relleno();
      p.drawRoundedRect(QRectF(2.6, 2.4, 5.6, 4.8), 0.7, 0.7);
      p.drawEllipse(QRectF(12.9, 8.5, 5.4, 5.4));
      break;
    case Ninguno: break;
  }
}

}  // namespace interfaz
