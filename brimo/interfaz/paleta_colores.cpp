/*
 * Paints two mouse-driven pickers, a colour palette and a table-size grid, and turns clicks on
 * them into signals. Both draw and hit-test from fixed pixel geometry on a 21-pixel pitch, so the
 * numbers in the size, the hit test and the painting have to change together. A mouse move stores
 * what lies under the pointer and asks for a repaint only when that changed; painting reads the
 * stored state back. The palette works out its target afresh at the click, whereas the grid emits
 * the size that the last move marked.
 */
#include "interfaz/paleta_colores.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace interfaz {

namespace {

// Blends each channel linearly from a (t = 0) to b (t = 1): white to black at 0.2 gives 255 - 51 =
// 204.
QColor mezclar(const QColor& a, const QColor& b, float t) {
  auto canal = [t](int x, int y) { return int(std::lround(float(x) + float(y - x) * t)); };
  return QColor(canal(a.red(), b.red()), canal(a.green(), b.green()), canal(a.blue(), b.blue()));
}

QPoint redondeado(const QPointF& p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); }

bool oscuro(const QWidget* w, int umbral) { return w->palette().color(QPalette::Window).lightness() < umbral; }

}  // namespace

PaletaColores::PaletaColores(QWidget* padre) : QWidget(padre) {
  const QColor blanco(Qt::white), negro(Qt::black);
  // Two grey rows run from 255 down to 0 and back up in steps of 51; then nine base colours fade
  // to pure white in their sixth column, which makes 12 + 54 = 66 swatches.
  for (int i = 0; i < 6; ++i) colores << mezclar(blanco, negro, float(i) * 0.2f);
  for (int i = 0; i < 6; ++i) colores << mezclar(negro, blanco, float(i) * 0.2f);
  for (const char* base : {"#E53935", "#1E88E5", "#FDD835", "#43A047", "#FB8C00", "#8E24AA", "#EC407A", "#4FC3F7",
                           "#795548"})
    for (int i = 0; i < 6; ++i) colores << mezclar(QColor(base), blanco, float(i) * 0.2f);
  setMouseTracking(true);
  setFixedSize(135, 267);
}

QRect PaletaColores::rectCelda(int i) const {
  const int c = i % 6, r = i / 6;
  // The corner points of a QRect are inclusive, so a cell is 18 pixels wide with 3-pixel gaps that
  // belong to no cell; cell 7 (c = 1, r = 1) spans 27 to 44 both ways.
  return QRect(QPoint(6 + 21 * c, 6 + 21 * r), QPoint(23 + 21 * c, 23 + 21 * r));
}

QRect PaletaColores::rectMasColores() const { return QRect(QPoint(6, 237), QPoint(width() - 7, 260)); }

int PaletaColores::celdaEn(const QPoint& p) const {
  for (int i = 0; i < colores.size(); ++i)
    if (rectCelda(i).contains(p)) return i;
  return -1;
}

void PaletaColores::mousePressEvent(QMouseEvent* e) {
  const QPoint p = redondeado(e->position());
  const int i = celdaEn(p);
  if (i >= 0) emit colorElegido(colores[i]);
  else if (rectMasColores().contains(p)) emit masColoresPedido();
}

void PaletaColores::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = redondeado(e->position());
  const int i = celdaEn(p);
  const bool mas = rectMasColores().contains(p);
  if (i == celdaHover && mas == hoverMasColores) return;
  celdaHover = i, hoverMasColores = mas;
  update();
}

void PaletaColores::leaveEvent(QEvent*) {
  celdaHover = -1, hoverMasColores = false;
  update();
}

void PaletaColores::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool os = oscuro(this, 129);
  const QColor borde(os ? "#4A2090" : "#B090D8"), encendido(os ? "#D0AAFF" : "#6A2CC2"), texto(os ? "#E8D0FF" : "#3A1880");
  auto pluma = [&](bool hover) {
    return hover ? QPen(encendido, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
                 : QPen(borde, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  };
  for (int i = 0; i < colores.size(); ++i) {
    const QRect r = rectCelda(i);
    p.setPen(pluma(i == celdaHover));
    p.setBrush(colores[i]);
    // The half-pixel offset puts the 1-pixel outline on whole pixels, so antialiasing does not
    // smear its straight sides.
    p.drawRoundedRect(QRectF(r.x() + 0.5, r.y() + 0.5, 17, 17), 3, 3);
  }
  p.setPen(pluma(hoverMasColores));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(6.5, 237.5, width() - 13, 23), 4, 4);
  p.setPen(texto);
  p.drawText(QRect(6, 237, width() - 12, 24), Qt::AlignCenter, QStringLiteral("Más colores…"));
}

GrillaTabla::GrillaTabla(QWidget* padre) : QWidget(padre) {
  setMouseTracking(true);
  setFixedSize(219, 200);
}

void GrillaTabla::mousePressEvent(QMouseEvent*) {
  // The event's own position is not used; with nothing marked (0 × 0) a click emits nothing.
  if (filas >= 1 && columnas >= 1) emit tablaElegida(filas, columnas);
}

void GrillaTabla::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = redondeado(e->position());
  const int c0 = (p.x() - 6) / 21;
  int f = 0, c = 0;
  // Integer division truncates towards zero, so a point up to 20 pixels left of or above the first
  // cell still counts as column or row 1. At the far end y = 170 gives 164 / 21 + 1 = 8, the last
  // row.
  if (p.y() >= -14 && p.y() <= 170 && p.x() - 6 > -21 && c0 >= 0 && c0 <= 9) {
    f = (p.y() - 6) / 21 + 1;
    c = c0 + 1;
  }
  if (f == filas && c == columnas) return;
  filas = f, columnas = c;
  update();
}

void GrillaTabla::leaveEvent(QEvent*) {
  filas = columnas = 0;
  update();
}

void GrillaTabla::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool os = oscuro(this, 129);
  const QColor borde(os ? "#4A2090" : "#B090D8"), relleno(os ? "#1A0A38" : "#FFFFFF"), marcado("#7B3FD4"),
      texto(os ? "#E8D0FF" : "#3A1880");
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 10; ++c) {
      const bool m = r < filas && c < columnas;
      p.setPen(QPen(m ? marcado : borde, 1.0));
      p.setBrush(m ? marcado : relleno);
      p.drawRoundedRect(QRectF(6 + 21 * c + 0.5, 6 + 21 * r + 0.5, 17, 17), 3, 3);
    }
  p.setPen(texto);
  p.drawText(QRect(QPoint(0, 174), QPoint(width() - 1, 193)), Qt::AlignCenter,
             filas < 1 ? QStringLiteral("Elegir filas y columnas")
                       : QStringLiteral("Tabla de %1 × %2").arg(filas).arg(columnas));
}

}  // namespace interfaz
