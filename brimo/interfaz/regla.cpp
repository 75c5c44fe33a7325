/*
 * Draws a horizontal ruler whose five markers can be dragged to change margins and indents. Values
 * are kept in centimetres; painting and hit testing convert them to pixels from a page centred in
 * the widget, and a drag converts the pointer back. A press picks a marker, each move clamps and
 * stores its value and emits it live, and the release emits one closing signal if the marker was
 * moved. While a drag runs setValores is ignored, so values sent back by a listener cannot
 * displace the marker being held.
 */
#include "interfaz/regla.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <cmath>

namespace interfaz {

namespace {

// A point is 1/72 inch, so a centimetre holds 72 / 2.54 points; at zoom 1 one point is drawn as
// one pixel.
constexpr float kPuntosPorCm = 28.346457f;
constexpr float kTextoMinimoCm = 2.0f;

int redondear(float v) { return int(std::lround(v)); }

}  // namespace

Regla::Regla(QWidget* padre) : QWidget(padre) {
  setFixedHeight(26);
  setMouseTracking(true);
}

void Regla::setZoom(float z) {
  zoom = z;
  update();
}

void Regla::setModoOscuro(bool oscuro) {
  modoOscuro = oscuro;
  update();
}

void Regla::setAnchoPaginaCm(float cm) {
  anchoPaginaCm = cm;
  update();
}

void Regla::setValores(float margenIzq, float margenDer, float primera, float izquierda, float derecha) {
  if (arrastrando != Ninguno) return;
  margenIzqCm = margenIzq, margenDerCm = margenDer;
  sangriaPrimeraCm = primera, sangriaIzqCm = izquierda, sangriaDerCm = derecha;
  update();
}

float Regla::pxPorCm() const { return kPuntosPorCm * zoom; }
// At zoom 1 a 21 cm page rounds to 595 pixels, so in a 1000-pixel widget its left edge is at 202.
// A page wider than the widget gives a negative edge.
int Regla::xPagina() const { return (width() - redondear(anchoPaginaCm * pxPorCm())) / 2; }
int Regla::cmAPx(float cm) const { return xPagina() + redondear(cm * pxPorCm()); }
float Regla::pxACm(int px) const { return float(px - xPagina()) / pxPorCm(); }

// The right margin and right indent are stored as distances from the right, so they are subtracted
// here: page 21, margin 2 and indent 1 give 18 cm from the page's left edge.
float Regla::posicionCm(Marcador m) const {
  switch (m) {
    case MargenIzq: return margenIzqCm;
    case MargenDer: return anchoPaginaCm - margenDerCm;
    case SangriaPrimera: return margenIzqCm + sangriaPrimeraCm;
    case SangriaIzq: return margenIzqCm + sangriaIzqCm;
    case SangriaDer: return anchoPaginaCm - margenDerCm - sangriaDerCm;
    default: return 0.0f;
  }
}

QRect Regla::rectMarcador(Marcador m) const {
  if (m <= Ninguno || m > SangriaDer) return QRect();
  const int x = cmAPx(posicionCm(m));
  const bool abajo = m == SangriaIzq || m == SangriaDer;
  return QRect(QPoint(x - 6, abajo ? 16 : 0), QPoint(x + 5, abajo ? 26 : 10));
}

Regla::Marcador Regla::marcadorEn(const QPoint& p) const {
  // The order settles overlaps: at a first-line indent of 0 its marker shares the left margin's x
  // and upper band, and the indent is the one taken. The boxes reach 2 pixels past rectMarcador on
  // every side.
  for (Marcador m : {SangriaPrimera, SangriaIzq, SangriaDer, MargenIzq, MargenDer}) {
    const int x = cmAPx(posicionCm(m));
    const bool abajo = m == SangriaIzq || m == SangriaDer;
    if (QRect(QPoint(x - 8, abajo ? 14 : -2), QPoint(x + 7, abajo ? 28 : 12)).contains(p)) return m;
  }
  return Ninguno;
}

void Regla::mousePressEvent(QMouseEvent* e) {
  arrastrando = marcadorEn(e->position().toPoint());
  movido = false;
  if (arrastrando != Ninguno) update();
}

void Regla::mouseReleaseEvent(QMouseEvent*) {
  const Marcador fin = arrastrando;
  // Cleared before the signal goes out, so a listener that answers with setValores is no longer
  // ignored.
  arrastrando = Ninguno;
  update();
  if (fin != Ninguno && movido) emit arrastreTerminado(fin);
  movido = false;
}

void Regla::mouseMoveEvent(QMouseEvent* e) {
  if (arrastrando == Ninguno) {
    const Marcador m = marcadorEn(e->position().toPoint());
    if (m == marcadorHover) return;
    marcadorHover = m;
    setCursor(m != Ninguno ? Qt::SizeHorCursor : Qt::ArrowCursor);
    update();
    return;
  }
  const float c = float(redondear(float(e->position().x())) - xPagina()) / pxPorCm();
  const float a = anchoPaginaCm, l = margenIzqCm, r = margenDerCm;
  // The largest indent that leaves 2 cm of text, the opposite indent not counted: 21 - 2 - 2 - 2 =
  // 15 with the default values.
  const float maxSangria = a - l - r - kTextoMinimoCm;
  switch (arrastrando) {
    case MargenIzq: margenIzqCm = std::min(a - r - kTextoMinimoCm, std::max(c, 0.0f)); break;
    case MargenDer: margenDerCm = std::min(a - l - kTextoMinimoCm, std::max(a - c, 0.0f)); break;
    // The floor of -l lets the first line hang into the margin as far as the page's edge; with l =
    // 2 a pointer at 0.5 cm gives -1.5.
    case SangriaPrimera: sangriaPrimeraCm = std::min(maxSangria, std::max(-l, c - l)); break;
    case SangriaIzq: sangriaIzqCm = std::min(maxSangria, std::max(-l, c - l)); break;
    case SangriaDer: sangriaDerCm = std::min(maxSangria, std::max(a - r - c, 0.0f)); break;
    default: break;
  }
  movido = true;
  if (arrastrando == MargenIzq || arrastrando == MargenDer) emit margenesCambiados(margenIzqCm, margenDerCm);
  else emit sangriasCambiadas(sangriaPrimeraCm, sangriaIzqCm, sangriaDerCm);
  update();
}

void Regla::leaveEvent(QEvent* e) {
  // During a drag the highlight and the cursor shape stay, even with the pointer outside the
  // widget.
  if (arrastrando == Ninguno && marcadorHover != Ninguno) {
    marcadorHover = Ninguno;
    setCursor(Qt::ArrowCursor);
    update();
  }
  QWidget::leaveEvent(e);
}

void Regla::dibujarTriangulo(QPainter& p, int x, bool arriba, const QColor& color) const {
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  const QPolygonF t = arriba ? QPolygonF{{x - 4.5, 1}, {x + 4.5, 1}, {double(x), 10}}
                             : QPolygonF{{x - 4.5, 24}, {x + 4.5, 24}, {double(x), 15}};
  p.drawPolygon(t, Qt::OddEvenFill);
}

void Regla::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor fondo(modoOscuro ? "#0F0820" : "#DDD0F0");
  const QColor pagina(modoOscuro ? "#1A0A38" : "#C8B4E8");
  const QColor texto(modoOscuro ? "#2A1050" : "#F5F0FF");
  const QColor marcas(modoOscuro ? "#D0A8F8" : "#5E2AA8");
  const QColor marcador("#8F52E0"), encendido("#D0AAFF");
  const float z = pxPorCm();
  const int xp = xPagina();
  p.fillRect(rect(), fondo);
  p.fillRect(QRect(QPoint(xp, 0), QPoint(xp + redondear(anchoPaginaCm * z) - 1, 25)), pagina);
  p.fillRect(QRect(QPoint(xp + redondear(margenIzqCm * z), 0),
                   QPoint(xp + redondear((anchoPaginaCm - margenDerCm) * z) - 1, 25)),
             texto);
  QFont letra = p.font();
  letra.setPixelSize(9);
  p.setFont(letra);
  p.setPen(QPen(marcas, 1));
  const int ultimo = redondear(anchoPaginaCm);
  // The 0.01 slack keeps the closing tick when the width falls just short of a half centimetre,
  // such as 20.995.
  for (int medio = 0; medio * 0.5f <= anchoPaginaCm + 0.01f; ++medio) {
    const float t = medio * 0.5f;
    const int x = xp + redondear(t * z);
    const int n = redondear(t);
    // At t = 1.5, n is 2 and the difference 0.5, so the tick is short. Whole centimetres get the
    // long tick and a number, except 0 and the page's end.
    if (std::fabs(t - float(n)) < 0.01f) {
      p.drawLine(x, 19, x, 23);
      if (n > 0 && n < ultimo)
        p.drawText(QRect(QPoint(x - 10, 3), QPoint(x + 9, 14)), Qt::AlignCenter, QString::number(n));
    } else {
      p.drawLine(x, 21, x, 23);
    }
  }
  auto colorDe = [&](Marcador m) { return m == marcadorHover || m == arrastrando ? encendido : marcador; };
  // The margin lines come first so that the indent triangles lie on top where they meet.
  for (Marcador m : {MargenIzq, MargenDer}) {
    const int x = cmAPx(posicionCm(m));
    p.setPen(QPen(colorDe(m), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawLine(x, 1, x, 24);
  }
  dibujarTriangulo(p, cmAPx(posicionCm(SangriaPrimera)), true, colorDe(SangriaPrimera));
  dibujarTriangulo(p, cmAPx(posicionCm(SangriaIzq)), false, colorDe(SangriaIzq));
  dibujarTriangulo(p, cmAPx(posicionCm(SangriaDer)), false, colorDe(SangriaDer));
}

}  // namespace interfaz
