/*
 * Draws toolbar icons over the normal tool button, choosing the drawing from the public icon field
 * at each paint. Alignment and indent icons share one bar painter, the font size icons are built
 * from glyph outlines, and the two colour icons share one gradient. Ink comes from the palette at
 * paint time, so a theme change needs no stored images. The icon field is a plain member: setting
 * it does not request a repaint.
 */
#include "interfaz/btn_barra.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace interfaz {

BtnBarra::~BtnBarra() = default;

void BtnBarra::paintEvent(QPaintEvent* e) {
  // The base paints first, because its background would otherwise cover the icon.
  QToolButton::paintEvent(e);
  const int w = width(), h = height();
  switch (icono) {
    case AlinIzquierda:
    case AlinCentro:
    case AlinDerecha:
    case AlinJustificado:
      dibujarAlineacion();
      break;
    case SangriaPrimera:
      dibujarSangria();
      break;
    case AgrandarFuente:
      dibujarCambioFuente(true);
      break;
    case AchicarFuente:
      dibujarCambioFuente(false);
      break;
    // The braces end this painter's life before the checked outline opens its own; a widget must
    // not have two active painters at once.
    case ColorTexto: {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      QFont f = font();
      f.setWeight(QFont::Bold);
      QPainterPath camino;
      camino.addText(0, 0, f, QStringLiteral("A"));
      const QRectF r = camino.boundingRect();
      // Text paths start at the baseline, so the box has its own offset, which must be subtracted.
      // With a 30 px button and a box at x = 1 that is 10 wide, the shift is 9 and the glyph spans
      // 10 to 20.
      camino.translate((w - r.width()) * 0.5 - r.x(), (h - r.height()) * 0.5 - r.y());
      const QRectF r2 = camino.boundingRect();
      QLinearGradient g;
      gradienteColores(g, float(r2.x()), float(r2.x() + r2.width()));
      p.fillPath(camino, g);
      break;
    }
    case ColorResaltado: {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      const QFontMetrics m(font());
      const int a = m.horizontalAdvance(QStringLiteral("M"));
      const int x = (w - a) / 2;
      // The extra 5 px are the 2 px gap and the 3 px colour strip under the letter. With a height
      // of 30 and a line height of 15, the text starts at 5 and the strip ends at 25, leaving 5 px
      // on both sides.
      const int arriba = (h - (m.height() + 5)) / 2;
      const int base = arriba + m.ascent();
      p.setPen(QPen(palette().brush(QPalette::Current, QPalette::ButtonText), 1));
      p.setFont(font());
      p.drawText(x, base, QStringLiteral("M"));
      QLinearGradient g;
      gradienteColores(g, float(x), float(x + a));
      p.setPen(Qt::NoPen);
      p.fillRect(QRect(x, base + m.descent() + 2, a, 3), g);
      break;
    }
    default:
      break;
  }
  if (isChecked()) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xD0, 0xAA, 0xFF), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 3, w - 6, h - 6), 3, 3, Qt::AbsoluteSize);
  }
}

namespace {

enum class Borde { Izquierdo, Centro, Derecho };

// Four 2-px bars 5 px apart, centred vertically, between x = 7 and x = W - 7.
void pintarBarras(QWidget& w, bool suavizado, const float (&frac)[4], Borde borde) {
  QPainter p(&w);
  p.setRenderHint(QPainter::Antialiasing, suavizado);
  p.setPen(Qt::NoPen);
  p.setBrush(w.palette().brush(QPalette::Current, QPalette::ButtonText));
  const int ancho = w.width();
  const int largo = ancho - 14;
  int y = (w.height() - 17) / 2;
  for (float f : frac) {
    const int n = qRound(f * float(largo));
    // For a 30 px button the full length is 16, so a 0.6 bar is 10 px long and starts at 7, 10 or
    // 13 for left, centre or right.
    const int x = borde == Borde::Izquierdo ? 7 : borde == Borde::Centro ? 7 + (largo - n) / 2 : ancho - 7 - n;
    p.drawRoundedRect(QRectF(x, y, n, 2), 1, 1);
    y += 5;
  }
}

}  // namespace

void BtnBarra::dibujarAlineacion() {
  static constexpr float kFrac[4] = {1.0f, 0.6f, 0.85f, 0.7f};
  static constexpr float kJustificado[4] = {1.0f, 1.0f, 1.0f, 0.45f};
  // Justified falls through to the left edge and differs just in its bar lengths.
  const Borde borde = icono == AlinCentro ? Borde::Centro : icono == AlinDerecha ? Borde::Derecho : Borde::Izquierdo;
  pintarBarras(*this, false, icono == AlinJustificado ? kJustificado : kFrac, borde);
}

// All bars right-aligned, the first one short: the indented first line.
void BtnBarra::dibujarSangria() {
  static constexpr float kFrac[4] = {0.45f, 1.0f, 1.0f, 1.0f};
  pintarBarras(*this, true, kFrac, Borde::Derecho);
}

void BtnBarra::dibujarCambioFuente(bool agrandar) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QFont fa = font();
  fa.setWeight(QFont::Bold);
  // Shrinking fixes the letter at 14 px, while growing keeps the button's own font size.
  if (!agrandar) fa.setPixelSize(14);
  QFont fb = font();
  fb.setWeight(QFont::Bold);
  // The sign takes 65% of the letter's line height, but at least 8 px: a height of 20 gives 13, a
  // height of 10 would give 7 and becomes 8.
  fb.setPixelSize(std::max(8, qRound(0.65 * QFontMetrics(fa).height())));
  QPainterPath a, b;
  a.addText(0, 0, fa, QStringLiteral("A"));
  b.addText(0, 0, fb, agrandar ? QStringLiteral("+") : QStringLiteral("\u2212"));
  const QRectF ra = a.boundingRect(), rb = b.boundingRect();
  // Letter, 1 px gap and sign are centred as one group: widths 10 and 5 in a 30 px button give a
  // left margin of 7.
  const float s = (float(width()) - float(1 + ra.width() + rb.width())) * 0.5f;
  a.translate(s - ra.x(), (height() - ra.height()) * 0.5 - ra.y());
  const QRectF ra2 = a.boundingRect();
  // Lines up the bottom of the sign with the bottom of the letter, which is why the letter must be
  // moved first.
  b.translate(s + ra.width() + 1 - rb.x(), ra2.y() + ra2.height() - rb.height() - rb.y());
  const QBrush tinta = palette().brush(QPalette::Current, QPalette::ButtonText);
  p.fillPath(a, tinta);
  p.fillPath(b, tinta);
}

void BtnBarra::gradienteColores(QLinearGradient& g, float x0, float x1) const {
  g.setStart(x0, 0);
  g.setFinalStop(x1, 0);
  // The button colour decides the set: a lightness of 160 or less (out of 255) counts as dark and
  // gets the brighter colours.
  const bool oscuro = palette().color(QPalette::Current, QPalette::Button).lightness() <= 160;
  static const char* const kOscuro[5] = {"#E53935", "#FB8C00", "#FDD835", "#43A047", "#1E88E5"};
  static const char* const kClaro[5] = {"#CC0000", "#EE6600", "#BB8800", "#008822", "#0044CC"};
  for (int i = 0; i < 5; ++i) g.setColorAt(i * 0.25, QColor(oscuro ? kOscuro[i] : kClaro[i]));
}

}  // namespace interfaz
