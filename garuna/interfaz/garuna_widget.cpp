/*
 * Draws the current slide scaled into the widget and turns mouse and key events into calls on the
 * editor. Slide coordinates and widget coordinates are linked by escala and desplazamiento, which
 * actualizarTransformacion sets and both painting and hit testing read. A left press either starts
 * a drag in the editor or a rubber band here, moves update it, and terminarGestoActivo closes it.
 * A tiempoPreview of zero or more means playback: the frame for that time is drawn, the selection
 * is hidden, and a press must first leave that state. Signals tell the outside about selection and
 * document changes.
 */
#include "interfaz/garuna_widget.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

#include "renderizador/renderizador.h"
#include "formas/formas.h"
#include "imagenes/imagenes.h"
#include "interfaz/util_render.h"
#include "nucleo/presentacion.h"

namespace interfaz {
namespace {

const QColor kColorSeleccion(0x1A, 0x6B, 0xAF);
constexpr double kMargen = 24;
constexpr double kToleranciaManejador = 7;

QPen lapizSeleccion() { return QPen(kColorSeleccion, 1.5); }

void dibujarManejador(QPainter& p, const QPointF& centro) {
  p.setBrush(Qt::white);
  p.drawRect(QRectF(centro.x() - 4, centro.y() - 4, 8, 8));
}

// The eight handles of a w × h box whose top-left corner is o, in the editor's order.
void dibujarManejadores(QPainter& p, const QPointF& o, double w, double h) {
  const QPointF puntos[] = {o,
                            o + QPointF(w, 0),
                            o + QPointF(w, h),
                            o + QPointF(0, h),
                            o + QPointF(w / 2, 0),
                            o + QPointF(w, h / 2),
                            o + QPointF(w / 2, h),
                            o + QPointF(0, h / 2)};
  for (const QPointF& q : puntos) dibujarManejador(p, q);
}

}  // namespace

// The three pointers are kept but not owned. A null presentacion is tolerated when painting, but
// editor is dereferenced without a check, so it must outlive the widget.
GarunaWidget::GarunaWidget(nucleo::Presentacion* presentacion, editor::Editor* editor,
                           renderizador::Renderizador* renderizador, QWidget* padre)
    : QWidget(padre), presentacion(presentacion), editor(editor), renderizador(renderizador) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(320, 240);
}

GarunaWidget::~GarunaWidget() = default;

// A negative t ends playback and brings back the editing view; zero is already a valid playback
// time.
void GarunaWidget::fijarTiempoPreview(double t) {
  tiempoPreview = t;
  update();
}

void GarunaWidget::fijarModoOscuro(bool oscuro) {
  modoOscuro = oscuro;
  update();
}

void GarunaWidget::actualizarTransformacion() {
  const nucleo::Dimensiones dim = nucleo::dimensiones(presentacion ? presentacion->aspecto : 0);
  const double w = width();
  const double h = height();
  // The tighter axis decides the scale, so the whole slide fits. A 1328 × 900 widget and a 1280 ×
  // 720 slide give min(1280/1280, 852/720) = 1. The floor of 1.0 keeps the scale positive when the
  // widget is smaller than its margins, since aDiapositiva divides by it.
  escala = std::min(std::max(w - 2 * kMargen, 1.0) / dim.ancho, std::max(h - 2 * kMargen, 1.0) / dim.alto);
  // Centres the slide: in the same example the offset is ((1328 - 1280) / 2, (900 - 720) / 2) =
  // (24, 90).
  desplazamiento = QPointF((w - dim.ancho * escala) / 2, (h - dim.alto * escala) / 2);
}

// Exact inverse of aWidget. With escala 0.5 and desplazamiento (24, 40), widget point (74, 65)
// becomes slide point (100, 50).
QPointF GarunaWidget::aDiapositiva(const QPointF& punto) const { return (punto - desplazamiento) / escala; }

QPointF GarunaWidget::aWidget(double x, double y) const { return desplazamiento + QPointF(x, y) * escala; }

Qt::CursorShape GarunaWidget::cursorPara(editor::Manejador m) const {
  switch (m) {
    case editor::Manejador::SuperiorIzquierdo:
    case editor::Manejador::InferiorDerecho: return Qt::SizeFDiagCursor;
    case editor::Manejador::SuperiorDerecho:
    case editor::Manejador::InferiorIzquierdo: return Qt::SizeBDiagCursor;
    case editor::Manejador::Superior:
    case editor::Manejador::Inferior: return Qt::SizeVerCursor;
    case editor::Manejador::Derecho:
    case editor::Manejador::Izquierdo: return Qt::SizeHorCursor;
    case editor::Manejador::Rotar: return Qt::CrossCursor;
    case editor::Manejador::Mover: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

void GarunaWidget::paintEvent(QPaintEvent*) {
  // Computed again at every paint because the aspect of the presentation can change without a
  // resize event.
  actualizarTransformacion();
  QPainter p(this);
  p.fillRect(rect(), modoOscuro ? QColor(0x0B, 0x17, 0x23) : QColor(0xC8, 0xD8, 0xE8));
  const nucleo::Diapositiva* d = editor->diapositiva();
  if (!d || !presentacion) return;
  const nucleo::Dimensiones dim = nucleo::dimensiones(presentacion->aspecto);
  const QRectF marco(desplazamiento, QSizeF(dim.ancho * escala, dim.alto * escala));
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The picture is rendered at the whole number of pixels below the frame's width, at least 1, and
  // drawImage stretches it over the fractional frame.
  dibujarDiapositiva(p, *d, marco, std::max(1, int(dim.ancho * escala)));
  p.setPen(QPen(modoOscuro ? QColor(0x1E, 0x3A, 0x52) : QColor(0x8C, 0xA8, 0xC0), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(marco);
  if (tiempoPreview < 0) dibujarSeleccion(p);
  if (marcoActivo) {
    QPen discontinuo(kColorSeleccion, 1, Qt::DashLine);
    p.setPen(discontinuo);
    QColor relleno = kColorSeleccion;
    relleno.setAlpha(40);
    p.setBrush(relleno);
    const QPointF a = aWidget(inicioMarco.x(), inicioMarco.y());
    const QPointF b = aWidget(finMarco.x(), finMarco.y());
    p.drawRect(QRectF(a, QSizeF(b.x() - a.x(), b.y() - a.y())));
  }
}

QImage GarunaWidget::imagenCapa(Capa& capa, const nucleo::Diapositiva& parte, int ancho) {
  // The key of a layer is its content, compared by value, plus the width and aspect it was
  // rendered for. An edit therefore needs no explicit invalidation: the next comparison differs
  // and the picture is rendered again.
  if (!capa.valida || capa.ancho != ancho || capa.aspecto != presentacion->aspecto || capa.copia != parte) {
    capa.imagen = renderizarFrame(*renderizador, *presentacion, parte, -1, ancho);
    capa.copia = parte;
    capa.ancho = ancho;
    capa.aspecto = presentacion->aspecto;
    capa.valida = true;
  }
  return capa.imagen;
}

void GarunaWidget::dibujarDiapositiva(QPainter& p, const nucleo::Diapositiva& d, const QRectF& marco, int ancho) {
  if (tiempoPreview >= 0) {
    // Playback skips the kept layers, since the picture depends on the time as well as on the
    // slide.
    p.drawImage(marco, renderizarFrame(*renderizador, *presentacion, d, tiempoPreview, ancho));
    return;
  }
  // While a drag runs, only the span of drawing order from the lowest to the highest selected
  // element changes: what lies below it and above it comes from two kept pictures.
  const std::vector<const nucleo::Elemento*> orden = d.elementosOrdenados();
  // Starting desde at the size marks "nothing selected found". With five elements and those at
  // indices 1 and 3 selected, the loop leaves desde = 1 and hasta = 3.
  size_t desde = orden.size();
  size_t hasta = 0;
  if (editor->arrastrando) {
    for (size_t i = 0; i < orden.size(); ++i) {
      if (!editor->seleccion.count(orden[i]->id)) continue;
      desde = std::min(desde, i);
      hasta = i;
    }
  }
  // Reached without a drag, or when no selected id is on this slide: the whole slide is one kept
  // picture.
  if (desde == orden.size()) {
    p.drawImage(marco, imagenCapa(capaBase, d, ancho));
    return;
  }
  // Builds a temporary slide from the half-open range [a, b) of the drawing order, copying its
  // elements. Only the lowest part gets the real background; the two above pass 0, a colour with
  // zero alpha, so as not to cover what is already painted.
  auto parte = [&](size_t a, size_t b, uint32_t fondo) {
    nucleo::Diapositiva r;
    r.duracion = d.duracion;
    r.transicion = d.transicion;
    r.grupos = d.grupos;
    r.fondo = fondo;
    for (size_t i = a; i < b; ++i) r.elementos.push_back(*orden[i]);
    return r;
  };
  // Painted from back to front. In the example above, index 0 comes from capaBase, indices 1 to 3
  // are rendered at every repaint, and index 4 comes from capaFrente. Unselected index 2 belongs
  // to the middle because it lies between moving elements.
  p.drawImage(marco, imagenCapa(capaBase, parte(0, desde, d.fondo), ancho));
  p.drawImage(marco, renderizarFrame(*renderizador, *presentacion, parte(desde, hasta + 1, 0), -1, ancho));
  p.drawImage(marco, imagenCapa(capaFrente, parte(hasta + 1, orden.size(), 0), ancho));
}

void GarunaWidget::dibujarSeleccion(QPainter& p) {
  const nucleo::Diapositiva* d = editor->diapositiva();
  if (!d || editor->seleccion.empty()) return;
  p.setRenderHint(QPainter::Antialiasing);
  // One selected element gets a frame that turns with it. Several, or an id not found on the
  // slide, fall through to the upright dashed box below.
  const nucleo::Elemento* e = editor->seleccion.size() == 1 ? d->buscarElemento(*editor->seleccion.begin()) : nullptr;
  if (e) {
    p.save();
    // The origin moves to the element's centre before rotating, so the frame, handles and knob can
    // be drawn as if unrotated. With sh = 50 and escala 0.5, the top edge is at -25 and the knob
    // at -25 - 14 = -39.
    p.translate(aWidget(e->x + e->ancho / 2, e->y + e->alto / 2));
    p.rotate(e->rotacion);
    const double sw = e->ancho * escala;
    const double sh = e->alto * escala;
    p.setPen(lapizSeleccion());
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(-sw / 2, -sh / 2, sw, sh));
    const double perilla = -sh / 2 - distanciaPerilla();
    p.drawLine(QPointF(0, -sh / 2), QPointF(0, perilla));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, perilla), 5, 5);
    dibujarManejadores(p, QPointF(-sw / 2, -sh / 2), sw, sh);
    p.restore();
    return;
  }
  const editor::Rectangulo r = editor->rectSeleccion();
  const QPointF o = aWidget(r.x, r.y);
  const double w = r.ancho * escala;
  const double h = r.alto * escala;
  QPen discontinuo = lapizSeleccion();
  discontinuo.setStyle(Qt::DashLine);
  p.setPen(discontinuo);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(o, QSizeF(w, h)));
  p.setPen(lapizSeleccion());
  dibujarManejadores(p, o, w, h);
}

void GarunaWidget::empezarMarco(const QPointF& p) {
  marcoActivo = true;
  // The corners are held in slide coordinates, so the band stays on the same part of the slide if
  // the scale changes. Both start equal, which gives an empty band until the pointer moves.
  inicioMarco = p;
  finMarco = p;
}

void GarunaWidget::terminarGestoActivo() {
  if (editor->arrastrando) {
    editor->confirmarArrastre();
    emit documentoCambiado();
  }
  if (marcoActivo) {
    marcoActivo = false;
    editor->seleccionarRectangulo(inicioMarco.x(), inicioMarco.y(), finMarco.x(), finMarco.y());
    emit seleccionCambiada();
  }
  update();
}

void GarunaWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    // The gesture is closed before the menu opens, because the menu runs its own event loop and
    // the left release might not arrive here.
    terminarGestoActivo();
    mostrarMenuContextual(e);
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  confirmarEdicionTexto();
  setFocus(Qt::MouseFocusReason);
  if (tiempoPreview >= 0) {
    emit salirDePreview();
    // The slot connected to salirDePreview is expected to call fijarTiempoPreview with a negative
    // value before emit returns. If playback is still on, the press is dropped.
    if (tiempoPreview >= 0) return;
  }
  const QPointF p = aDiapositiva(e->position());
  if (e->modifiers() & Qt::ShiftModifier) {
    const bool tocado = editor->seleccionarEnPunto(p.x(), p.y(), true);
    emit seleccionCambiada();
    if (!tocado) empezarMarco(p);
    update();
    return;
  }
  // The tolerance is 7 widget pixels whatever the zoom: at escala 0.5 it becomes 14 slide units.
  // Handles are tested before elements, so a handle wins over an element lying under it.
  const editor::Manejador m = editor->manejadorEnPunto(p.x(), p.y(), kToleranciaManejador / escala);
  const int32_t n = int32_t(m);
  // Values outside 1 to 9 do not start a drag here; a move starts further down, once the element
  // under the pointer has been selected.
  if (n >= 1 && n <= 9) {
    editor->iniciarArrastre(m, p.x(), p.y());
    return;
  }
  if (editor->seleccionarEnPunto(p.x(), p.y(), false)) {
    emit seleccionCambiada();
    update();
    if (!editor->seleccion.empty()) editor->iniciarArrastre(editor::Manejador::Mover, p.x(), p.y());
    return;
  }
  emit seleccionCambiada();
  empezarMarco(p);
  update();
}

void GarunaWidget::mouseMoveEvent(QMouseEvent* e) {
  const QPointF p = aDiapositiva(e->position());
  if (editor->arrastrando) {
    editor->actualizarArrastre(p.x(), p.y());
    // Listeners can follow the geometry during the drag, while documentoCambiado waits for
    // terminarGestoActivo.
    emit seleccionCambiada();
    update();
  } else if (marcoActivo) {
    finMarco = p;
    update();
  } else if (tiempoPreview < 0) {
    setCursor(cursorPara(editor->manejadorEnPunto(p.x(), p.y(), kToleranciaManejador / escala)));
  }
}

void GarunaWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  terminarGestoActivo();
}

void GarunaWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || tiempoPreview >= 0) return;
  const QPointF p = aDiapositiva(e->position());
  nucleo::Elemento* el = editor->elementoEnPunto(p.x(), p.y());
  if (!el || !el->texto()) return;
  // The press of the double click may have started a move drag; it moved nothing.
  if (editor->arrastrando) editor->confirmarArrastre();
  editor->seleccionarIds({el->id});
  emit seleccionCambiada();
  abrirEdicionTexto(el);
}

void GarunaWidget::keyPressEvent(QKeyEvent* e) {
  const double paso = (e->modifiers() & Qt::ShiftModifier) ? 10 : 1;
  switch (e->key()) {
    case Qt::Key_Escape:
      // Escape during a drag abandons the drag; the selection is cleared only when no drag is
      // running.
      if (editor->arrastrando) editor->cancelarArrastre();
      else editor->deseleccionar();
      emit seleccionCambiada();
      break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      editor->eliminarSeleccion();
      emit seleccionCambiada();
      emit documentoCambiado();
      break;
    case Qt::Key_Left: editor->moverSeleccion(-paso, 0); emit documentoCambiado(); break;
    case Qt::Key_Right: editor->moverSeleccion(paso, 0); emit documentoCambiado(); break;
    case Qt::Key_Up: editor->moverSeleccion(0, -paso); emit documentoCambiado(); break;
    case Qt::Key_Down: editor->moverSeleccion(0, paso); emit documentoCambiado(); break;
    // The base class ignores the event, so keys not handled here reach the parent widget.
    default: QWidget::keyPressEvent(e); return;
  }
  update();
}

void GarunaWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  actualizarTransformacion();
  confirmarEdicionTexto();
}

void GarunaWidget::mostrarMenuContextual(QMouseEvent* e) {
  if (tiempoPreview >= 0) {
    emit salirDePreview();
    if (tiempoPreview >= 0) return;
  }
  confirmarEdicionTexto();
  const QPointF p = aDiapositiva(e->position());
  nucleo::Elemento* el = editor->elementoEnPunto(p.x(), p.y());
  if (!el) return;
  // The id is kept instead of the pointer: the menu runs an event loop in which the element may
  // move in memory or disappear, so it is looked up again afterwards.
  const uint64_t id = el->id;
  editor->seleccionarIds({id});
  emit seleccionCambiada();
  update();
  const QPoint posicion(int(std::lround(e->globalPosition().x())), int(std::lround(e->globalPosition().y())));
  auto alTerminar = [this] {
    emit seleccionCambiada();
    emit documentoCambiado();
    update();
  };
  if (el->imagen()) {
    imagenes::menuContextual(this, *editor, id, posicion, alTerminar);
    return;
  }
  if (el->forma()) {
    formas::menuContextual(this, *editor, id, posicion, alTerminar);
    return;
  }
  QMenu menu(this);
  QAction* editar = menu.addAction(QString::fromUtf8("Editar texto"));
  menu.addSeparator();
  QAction* eliminar = menu.addAction(QString::fromUtf8("Eliminar texto"));
  // A dismissed menu returns null, which matches neither action.
  QAction* elegida = menu.exec(posicion);
  if (elegida == editar) {
    nucleo::Diapositiva* d = editor->diapositiva();
    if (nucleo::Elemento* buscado = d ? d->buscarElemento(id) : nullptr) abrirEdicionTexto(buscado);
  } else if (elegida == eliminar) {
    editor->seleccionarIds({id});
    editor->eliminarSeleccion();
    emit seleccionCambiada();
    emit documentoCambiado();
    update();
  }
}


}  // namespace interfaz
