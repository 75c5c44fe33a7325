/*
 * Draws the timeline and turns mouse positions into seeks. One scale, pixels per second, serves
 * both drawing and seeking, so a click lands on the time painted under it. The bar's
 * modoArchivoCompleto chooses between the whole file, in absolute time, and the current slide, in
 * its own time. Seeks go to the engine first, then the bar's signal tells listeners.
 */
#include "interfaz/vista_tiempo.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "editor/editor.h"
#include "interfaz/barra_tiempo.h"
#include "nucleo/presentacion.h"
#include "temporal/motor_tiempo.h"

namespace interfaz {
namespace {

// Both palettes share one index order: 0 background, 1 other slides and grid lines, 2 current
// slide and entrance bars, 3 transitions and exit bars, 4 slide numbers, 5 second labels.
const QColor kPaletaClara[] = {QColor(0xE4EEF8), QColor(0xB8CCE0), QColor(0x1A6BAF),
                               QColor(0x4A7FA8), QColor(0x1A2E42), QColor(0x5C748C)};
const QColor kPaletaOscura[] = {QColor(0x0B1723), QColor(0x1E3A52), QColor(0x1A6BAF),
                                QColor(0x7FB3E0), QColor(0xD8E1EA), QColor(0x7C8EA0)};
const QColor kColPlayhead(0xE85D4A);
constexpr double kMargen = 8;

}  // namespace

VistaTiempo::VistaTiempo(nucleo::Presentacion* presentacion, editor::Editor* editor, temporal::MotorTiempo* motor,
                         BarraTiempo* barra)
    : QWidget(barra), presentacion(presentacion), editor(editor), motor(motor), barra(barra) {
  setMinimumHeight(48);
  // A click here must not take the focus from a box being edited in the inspector.
  setFocusPolicy(Qt::NoFocus);
}

// Fits the shown duration between the two margins: a width of 1016 leaves 1000 px, so a 5 s slide
// gets 200 px per second. The lower bounds keep the scale positive for a narrow widget or a zero
// duration.
double VistaTiempo::pxPorSegundo() const {
  const double util = std::max(width() - 2 * kMargen, 40.0);
  if (barra->modoArchivoCompleto) return util / std::max(presentacion->duracionTotal(), 0.001);
  const nucleo::Diapositiva* d = editor->diapositiva();
  return d ? util / std::max(1, d->duracion) : util;
}

void VistaTiempo::buscarEnPunto(double x) {
  // Inverse of the drawing formula x = kMargen + t * pps. A point left of the margin gives a
  // negative time, which goes to the engine as it is.
  const double t = (x - kMargen) / pxPorSegundo();
  if (barra->modoArchivoCompleto) {
    motor->buscarAbsoluto(t);
    // An absolute seek can land on another slide, so the editor follows before the signal goes
    // out.
    editor->irADiapositiva(motor->actual);
  } else {
    motor->buscarLocal(editor->diapositivaActual, t);
  }
  emit barra->tiempoBuscado();
  update();
}

void VistaTiempo::mousePressEvent(QMouseEvent* e) { buscarEnPunto(e->position().x()); }

void VistaTiempo::mouseMoveEvent(QMouseEvent* e) {
  // A move event names no single button, so the held ones are tested.
  if (e->buttons() & Qt::LeftButton) buscarEnPunto(e->position().x());
}

void VistaTiempo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), (barra->modoOscuro ? kPaletaOscura : kPaletaClara)[0]);
  if (barra->modoArchivoCompleto) dibujarModo1(p);
  else dibujarModo2(p);
}

void VistaTiempo::dibujarModo1(QPainter& p) {
  const QColor* c = barra->modoOscuro ? kPaletaOscura : kPaletaClara;
  const double pps = pxPorSegundo();
  const size_t n = presentacion->diapositivas.size();
  p.setRenderHint(QPainter::Antialiasing);
  for (size_t i = 0; i < n; ++i) {
    const nucleo::Diapositiva& d = presentacion->diapositivas[i];
    // The start includes earlier transitions, which leaves a gap between blocks exactly as wide as
    // the transition.
    const double x0 = kMargen + presentacion->inicioDiapositiva(i) * pps;
    const double w = d.duracion * pps;
    const bool actual = i == editor->diapositivaActual;
    p.setBrush(c[actual ? 2 : 1]);
    p.setPen(QPen(c[0], 1));
    p.drawRoundedRect(QRectF(x0, 6, std::max(w - 2, 2.0), 34), 3, 3);
    p.setPen(actual ? QColor(Qt::white) : c[4]);
    // Numbers narrower than their block would only overlap.
    if (w >= 12) p.drawText(QRectF(x0 + 4, 6, std::max(w - 8, 2.0), 34), Qt::AlignLeft | Qt::AlignVCenter, QString::number(i + 1));
    // The last slide has nothing to pass to, so its transition is not drawn; duracionTotal leaves
    // it out too.
    if (i + 1 < n && nucleo::tipoTransicion(d.transicion) != 0) {
      const double s = x0 + w;
      const double e = s + presentacion->duracionTransicion * pps;
      const double m = s + presentacion->duracionTransicion * pps / 2;
      p.setPen(Qt::NoPen);
      p.setBrush(c[3]);
      // The diamond runs from the end of this block to the start of the next, with its tips at the
      // block's mid height.
      const QPointF rombo[] = {{m, 10}, {e, 23}, {m, 36}, {s, 23}};
      p.drawPolygon(rombo, 4);
    }
  }
  const double x = kMargen + motor->tiempoAbsoluto() * pps;
  p.setPen(QPen(kColPlayhead, 2));
  p.drawLine(QPointF(x, 2), QPointF(x, height() - 2));
}

// Picks the first round step wide enough. At 0.5 px per second, a separation of 4 gives 10 s (5
// px) and 28 gives 60 s (30 px).
int VistaTiempo::pasoSegundos(double pps, double separacionMinima) {
  static const int kPasos[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1800, 3600, 7200, 21600, 43200, 86400};
  for (int paso : kPasos)
    if (paso * pps >= separacionMinima) return paso;
  // Reached when even a day is too narrow. The 40 px floor in pxPorSegundo keeps the result within
  // int for the separations used here, even for the longest int32 duration.
  return int(std::ceil(separacionMinima / std::max(pps, 1e-9)));
}

void VistaTiempo::dibujarModo2(QPainter& p) {
  const nucleo::Diapositiva* d = editor->diapositiva();
  if (!d) return;
  const QColor* c = barra->modoOscuro ? kPaletaOscura : kPaletaClara;
  const double pps = pxPorSegundo();
  // A long slide gets its grid thinned out: every drawn line at least 4 px, every label 28 px apart.
  const int pasoLinea = pasoSegundos(pps, 4);
  const int pasoEtiqueta = std::max(pasoLinea, pasoSegundos(pps, 28));
  // A 64-bit counter, because adding a step near the largest duration would overflow an int.
  for (int64_t s = 0; s <= d->duracion; s += pasoLinea) {
    const double x = kMargen + double(s) * pps;
    p.setPen(QPen(c[1], 1));
    p.drawLine(QPointF(x, 6), QPointF(x, height() - 14));
    // A label needs a drawn line as well: with steps of 2 and 15, labels fall every 30 s, never
    // closer than asked.
    if (s % pasoEtiqueta == 0) {
      p.setPen(c[5]);
      p.drawText(QPointF(x + 2, height() - 3), QString::number(s));
    }
  }
  int n = 0;
  p.setPen(Qt::NoPen);
  for (const nucleo::Elemento& e : d->elementos) {
    if (!e.entrada.activa && !e.salida.activa) continue;
    // Animated elements take four rows in turn, at y 10, 19, 28 and 37; the fifth shares the
    // first. The entrance and exit of one element stay in the same row.
    const double y = 10 + 9 * (n++ % 4);
    const bool elegido = editor->seleccion.count(e.id) > 0;
    for (const auto& [a, color] : {std::pair{&e.entrada, c[2]}, std::pair{&e.salida, c[3]}}) {
      if (!a->activa) continue;
      p.setBrush(elegido ? kColPlayhead : color);
      p.drawRect(QRectF(kMargen + a->inicio * pps, y, std::max(a->duracion * pps, 3.0), 6));
    }
  }
  // Slide-local time here, where the whole-file drawing uses tiempoAbsoluto.
  const double x = kMargen + motor->tiempo * pps;
  p.setPen(QPen(kColPlayhead, 2));
  p.drawLine(QPointF(x, 2), QPointF(x, height() - 2));
}

}  // namespace interfaz
