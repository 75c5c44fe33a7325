// The page view's mouse: caret and selection, table icons and borders, element handles, rotation
// and text boxes. Every drag changes the model live without undo and becomes one undo step at its end.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <climits>
#include <cmath>

#include "editor/editor.h"
#include "interfaz/widget_documento.h"
#include "nucleo/documento.h"
#include "renderizador/renderizador.h"

namespace interfaz {

namespace {

// Lower limits for dragged sizes, in document units: they are compared after pixels have been
// divided by the zoom.
constexpr float kMinimoImagen = 28.346457f;
constexpr float kMinimoForma = 14.173228f;
constexpr float kMinimoTabla = 14.0f;
// Must exceed the 40 px that the row icons reach to the left of the table, or the hover would end
// before the mouse got to them.
constexpr int kMargenIconos = 44;

// Clamps before the conversion, since turning a double outside the range of int into an int is
// undefined.
QPoint redondeado(const QPointF& p) {
  auto r = [](double v) { return int(std::clamp<double>(std::round(v), INT_MIN, INT_MAX)); };
  return {r(p.x()), r(p.y())};
}

// Adds the first `hasta` sizes, which is the offset at which that column or row begins. For {50,
// 80, 30} and 2 it gives 130; a count past the end gives the full total.
int suma(const std::vector<int>& v, size_t hasta) {
  int s = 0;
  for (size_t i = 0; i < hasta && i < v.size(); ++i) s += v[i];
  return s;
}

// Indexed like the handles of elementoRectHandles, so both orders must change together.
const Qt::CursorShape kCursoresHandle[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                            Qt::SizeHorCursor,   Qt::SizeHorCursor, Qt::SizeBDiagCursor,
                                            Qt::SizeVerCursor,   Qt::SizeFDiagCursor};

}  // namespace

// Pixels per document unit. Callers divide by it, so a zoom of zero or less falls back to 1.
float WidgetDocumento::escala() const { return renderizador.zoom > 0.0f ? renderizador.zoom : 1.0f; }

// Builds the icons afresh from the hover state. Painting, hit testing and the cursor shape all use
// this list, so what is drawn and what reacts to a click cannot drift apart.
std::vector<WidgetDocumento::IconoTabla> WidgetDocumento::iconosTabla() const {
  std::vector<IconoTabla> r;
  if (!hoverTabla) return r;
  // A QRect built from two points includes both corners, so a span from cx - 18 to cx - 2 is 17 px
  // wide, the size used when painting.
  auto rect = [](int l, int t, int rr, int b) { return QRect(QPoint(l, t), QPoint(rr, b)); };
  const int x = tablaX, y = tablaY;
  if (hoverColumna >= 0 && size_t(hoverColumna) < anchosPx.size()) {
    // With the table at x 100 and widths {60, 80}, column 1 has its centre at 100 + 60 + 40 = 200;
    // its insert icon spans 182 to 198 and its delete icon 202 to 218.
    const int cx = x + suma(anchosPx, size_t(hoverColumna)) + anchosPx[size_t(hoverColumna)] / 2;
    r.push_back({rect(cx - 18, y - 20, cx - 2, y - 4), 0, hoverColumna});
    r.push_back({rect(cx + 2, y - 20, cx + 18, y - 4), 1, hoverColumna});
  }
  if (hoverFila >= 0 && size_t(hoverFila) < altosPx.size()) {
    const int cy = y + suma(altosPx, size_t(hoverFila)) + altosPx[size_t(hoverFila)] / 2;
    r.push_back({rect(x - 40, cy - 8, x - 24, cy + 8), 2, hoverFila});
    r.push_back({rect(x - 20, cy - 8, x - 4, cy + 8), 3, hoverFila});
  }
  r.push_back({rect(x - 20, y - 20, x - 4, y - 4), 4, -1});
  return r;
}

// Finds the table, column and row under the mouse and keeps their pixel geometry for iconosTabla
// and the border cursors. Outside a table all of it is reset, so no stale sizes remain.
void WidgetDocumento::actualizarHoverTabla(const QPoint& p) {
  int s = 0, n = 0, tx = 0, ty = 0;
  std::vector<int> anchos, altos;
  const bool hay = renderizador.tablaBajoPixel(documento, p.x(), p.y(), kMargenIconos, s, n, tx, ty, anchos, altos);
  int columna = -1, fila = -1;
  if (hay) {
    // Starting at 0 makes the margin left of the table count as the first column; beyond the right
    // edge the last column stays chosen. Rows work the same way.
    columna = 0;
    for (size_t k = 0; k < anchos.size(); ++k)
      if (p.x() >= tx + suma(anchos, k)) columna = int(k);
    fila = 0;
    for (size_t k = 0; k < altos.size(); ++k)
      if (p.y() >= ty + suma(altos, k)) fila = int(k);
  } else {
    s = n = tx = ty = 0;
    anchos.clear(), altos.clear();
  }
  // A repaint is requested only when the icons' owner changes, not for every mouse move. The
  // geometry below is stored either way.
  const bool cambia = hay != hoverTabla || s != hoverSeccion || n != hoverNodo || columna != hoverColumna ||
                      fila != hoverFila;
  hoverTabla = hay, hoverSeccion = s, hoverNodo = n, tablaX = tx, tablaY = ty;
  anchosPx = std::move(anchos), altosPx = std::move(altos);
  hoverColumna = columna, hoverFila = fila;
  if (cambia) update();
}

// The editor's table operations act on the cell holding the caret, so this first puts the caret in
// the icon's row or column. The other coordinate comes from the hover, or 0 if there is none.
void WidgetDocumento::ejecutarAccionTabla(const IconoTabla& icono) {
  int r = std::max(hoverFila, 0), c = std::max(hoverColumna, 0);
  if (icono.tipo == 4) r = c = 0;
  else if (icono.tipo == 2 || icono.tipo == 3) r = icono.indice;
  else c = icono.indice;
  editor.colocarCursor({hoverSeccion, hoverNodo, 0, r, c, 0}, false);
  switch (icono.tipo) {
    case 0: editor.insertarColumnaTabla(false); break;
    case 1: editor.eliminarColumnaTabla(); break;
    case 2: editor.insertarFilaTabla(false); break;
    case 3: editor.eliminarFilaTabla(); break;
    default: editor.eliminarTabla(); break;
  }
  // The column or row sizes just changed, so the stored geometry no longer fits; the next mouse
  // move finds it again.
  hoverTabla = false;
  despuesDeEditar(true);
}

void WidgetDocumento::pintarIconosTabla(QPainter& pintor) const {
  const std::vector<IconoTabla> iconos = iconosTabla();
  if (iconos.empty()) return;
  pintor.setRenderHint(QPainter::Antialiasing);
  QFont letra = pintor.font();
  letra.setPixelSize(13);
  letra.setBold(true);
  pintor.setFont(letra);
  for (const IconoTabla& i : iconos) {
    const bool agrega = i.tipo == 0 || i.tipo == 2;
    pintor.setBrush(QColor(agrega ? "#7B3FD4" : "#C03939"));
    pintor.setPen(QPen(QColor(255, 255, 255, 0xD2), 1));
    pintor.drawRoundedRect(QRect(i.rect.topLeft(), QSize(17, 17)), 3, 3);
    pintor.setPen(Qt::white);
    pintor.drawText(i.rect, Qt::AlignCenter,
                    agrega ? QStringLiteral("+") : i.tipo == 4 ? QStringLiteral("×") : QStringLiteral("–"));
  }
}

// Gives the selected element's screen rectangle and eight square handles centred on its edge
// points, row by row: 0 to 2 along the top, 3 and 4 at the sides, 5 to 7 along the bottom. On
// false the outputs are not written.
bool WidgetDocumento::elementoRectHandles(int32_t& x, int32_t& y, int32_t& ancho, int32_t& alto,
                                          QRect handles[8]) const {
  if (editor.contexto != 2) return false;
  int ex = 0, ey = 0, ew = 0, eh = 0;
  if (!renderizador.rectElementoEnPantalla(documento, editor.elemento.seccion, editor.elemento.nodo, ex, ey, ew, eh))
    return false;
  x = ex, y = ey, ancho = ew, alto = eh;
  // Handles grow with the zoom but stay at least 8 px to remain easy to hit: zoom 2 gives 18, zoom
  // 0.5 would give 4 and becomes 8.
  const int lado = std::max(int(9.0f * renderizador.zoom), 8);
  const QPoint puntos[8] = {{ex, ey},          {ex + ew / 2, ey},      {ex + ew, ey},      {ex, ey + eh / 2},
                            {ex + ew, ey + eh / 2}, {ex, ey + eh}, {ex + ew / 2, ey + eh}, {ex + ew, ey + eh}};
  for (int i = 0; i < 8; ++i) handles[i] = QRect(puntos[i].x() - lado / 2, puntos[i].y() - lado / 2, lado, lado);
  return true;
}

// Only shapes have this handle. It sits above the middle of the top edge: at zoom 1 it is 11 px
// square and starts 23 px above the shape.
bool WidgetDocumento::rotHandleRect(QRect& r) const {
  if (!editor.formaSeleccionada()) return false;
  int x = 0, y = 0, w = 0, h = 0;
  if (!renderizador.rectElementoEnPantalla(documento, editor.elemento.seccion, editor.elemento.nodo, x, y, w, h))
    return false;
  const int lado = std::max(int(11.0f * renderizador.zoom), 9);
  const int hueco = std::max(int(18.0f * renderizador.zoom), 14);
  r = QRect(x + w / 2 - lado / 2, y - lado / 2 - hueco, lado, lado);
  return true;
}

// Angle of the mouse around the centre of the shape, from 0 up to but not including 360. It uses
// the shape noted at the press, and gives 0 if that shape has no rectangle on screen.
float WidgetDocumento::rotCalcular(const QPoint& p) const {
  int x = 0, y = 0, w = 0, h = 0;
  if (!renderizador.rectElementoEnPantalla(documento, rotSeccion, rotNodo, x, y, w, h)) return 0.0f;
  const float cx = float(x) + float(w) * 0.5f, cy = float(y) + float(h) * 0.5f;
  // Screen y grows downwards, so atan2 turns clockwise from the right. Adding 90 puts 0 straight
  // up and 90 to the right; up and to the left gives -135 + 90 = -45, which wraps to 315.
  float a = std::atan2(float(p.y()) - cy, float(p.x()) - cx) * 180.0f / 3.1415927f + 90.0f;
  while (a < 0.0f) a += 360.0f;
  while (a >= 360.0f) a -= 360.0f;
  return a;
}

// Turns a mouse position into a size using only values saved at the press, so the result does not
// depend on the moves in between.
void WidgetDocumento::resizeCalcular(const QPoint& p, float& ancho, float& alto) const {
  const float z = escala();
  const float m = redimEsForma ? kMinimoForma : kMinimoImagen;
  // Width to height ratio at the press; a zero height counts as square, which avoids the division.
  const float k = altoInicio > 0.0f ? anchoInicio / altoInicio : 1.0f;
  switch (handleActivo) {
    case 0: case 2: case 5: case 7: {
      float w = std::max(float(p.x() - anclaX) / z, m);
      float h = k > 0.0f ? w / k : w;
      // If the height falls below the limit, both sides are set from it to keep the ratio. An
      // image that began at 200 by 100 and is dragged to width 30 would be 15 high, so it becomes
      // about 56.7 by 28.3.
      if (h < m) h = m, w = k * m;
      ancho = w, alto = h;
      break;
    }
    case 3: case 4: ancho = std::max(float(p.x() - anclaX) / z, m), alto = altoInicio; break;
    case 1: case 6: ancho = anchoInicio, alto = std::max(float(p.y() - anclaY) / z, m); break;
    default: ancho = anchoInicio, alto = altoInicio; break;
  }
}

// Returns the full list of widths or heights for a border dragged to pixel `c`, starting from the
// sizes at the press. An index out of range returns those sizes unchanged.
std::vector<float> WidgetDocumento::redimCalcular(int32_t c) const {
  const float d = float(c - bordeInicio) / escala();
  std::vector<float> v = medidasInicio;
  const int i = bordeIndice;
  // Type 1 is a border between columns; the others belong to a row.
  if (bordeTipo == 1) {
    if (i >= 0 && size_t(i) + 1 < v.size()) {
      const float a = v[size_t(i)], s = a + v[size_t(i) + 1];
      // The two neighbours share a fixed sum, so the table keeps its width. For 100 and 60 dragged
      // by +50, the sum is 160: the left column stops at 146 and the right one keeps 14.
      const float n = std::min(s - kMinimoTabla, std::max(kMinimoTabla, a + d));
      v[size_t(i)] = n, v[size_t(i) + 1] = s - n;
    }
  } else if (i >= 0 && size_t(i) < v.size()) {
    // Only this row changes, so the table's height changes with it.
    v[size_t(i)] = altoFilaInicio + d > kMinimoTabla ? altoFilaInicio + d : kMinimoTabla;
  }
  return v;
}

// Tries the targets in a fixed order, and the first hit takes the click: table icons, handles of
// the selected element, text boxes, other elements, table borders, then text. Drags only note
// their starting values here; mouseMoveEvent and terminarArrastre do the work.
void WidgetDocumento::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  const QPoint p = redondeado(e->position());
  // A drag whose release was lost ends where the mouse last was, not at this click.
  if (arrastrando()) terminarArrastre(ultimaPosicion);
  setFocus(Qt::OtherFocusReason);
  xDeseada = -1;
  ultimaPosicion = p;
  const bool shift = e->modifiers() & Qt::ShiftModifier;

  for (const IconoTabla& i : iconosTabla())
    if (i.rect.contains(p)) {
      ejecutarAccionTabla(i);
      return;
    }
  if (editor.contexto == 2) {
    QRect rot;
    if (rotHandleRect(rot) && rot.contains(p)) {
      rotando = true;
      rotSeccion = editor.elemento.seccion, rotNodo = editor.elemento.nodo;
      const nucleo::NodoForma* f = editor.formaSeleccionada();
      // Kept so that the end of the drag can put the old angle back before the undoable change.
      anguloInicio = f ? f->rotacion : 0.0f;
      return;
    }
    int32_t x = 0, y = 0, w = 0, h = 0;
    QRect handles[8];
    if (elementoRectHandles(x, y, w, h, handles))
      for (int i = 0; i < 8; ++i)
        if (handles[i].contains(p)) {
          redimensionando = true;
          handleActivo = i;
          // The target is noted at the press, so later moves and the end of the drag do not depend
          // on what is selected by then.
          redimSeccion = editor.elemento.seccion, redimNodo = editor.elemento.nodo;
          anclaX = x, anclaY = y;
          const nucleo::NodoImagen* img = editor.imagenSeleccionada();
          const nucleo::NodoForma* forma = editor.formaSeleccionada();
          // Chooses between the image and the shape minimum in resizeCalcular.
          redimEsForma = img == nullptr;
          if (img) anchoInicio = img->ancho, altoInicio = img->alto;
          else if (forma) anchoInicio = forma->ancho, altoInicio = forma->alto;
          return;
        }
  }
  {
    int s = 0, n = 0, o = 0;
    bool enMarco = false;
    if (renderizador.cuadroEnPixel(documento, p.x(), p.y(), s, n, o, enMarco)) {
      // A text box moves by its frame only if it already holds the caret or is selected. The first
      // click on another box just puts the caret in it.
      const bool propio = (editor.cursor.zona == 3 && editor.cursor.seccion == s && editor.cursor.nodo == n) ||
                          (editor.contexto == 2 && editor.elemento.seccion == s && editor.elemento.nodo == n);
      if (enMarco && propio) {
        moviendoCuadro = true;
        cuadroSeccion = s, cuadroNodo = n;
        const nucleo::CuadroTexto* c = editor.cuadroDe(s, n);
        cuadroXInicio = c ? c->x : 0.0f, cuadroYInicio = c ? c->y : 0.0f;
        // The move is measured from this point, so the box does not jump to the mouse when
        // grabbed.
        pulsacionX = p.x(), pulsacionY = p.y();
        return;
      }
      editor.colocarCursor({s, n, o, -1, -1, 3}, shift);
      despuesDeEditar(false);
      return;
    }
  }
  {
    int s = 0, n = 0, forma = 0;
    if (renderizador.elementoEnPixel(documento, p.x(), p.y(), s, n, forma)) {
      editor.seleccionarElemento(s, n);
      despuesDeEditar(false);
      return;
    }
  }
  {
    int s = 0, n = 0, tipo = 0, indice = -1;
    if (renderizador.bordeTablaEnPixel(documento, p.x(), p.y(), s, n, tipo, indice)) {
      // Without a table in the model no drag starts, and the click goes on to the text below.
      if (const nucleo::NodoTabla* t = editor.tablaEn(s, n)) {
        arrastrandoBorde = true;
        bordeTipo = tipo, bordeSeccion = s, bordeNodo = n, bordeIndice = indice;
        bordeInicio = tipo == 1 ? p.x() : p.y();
        if (tipo == 1) {
          medidasInicio = t->anchos;
        } else {
          medidasInicio = t->altos;
          // A list that does not match the row count is replaced by zeros, so the row index stays
          // valid in redimCalcular.
          if (medidasInicio.size() != size_t(t->filas)) medidasInicio.assign(size_t(t->filas), 0.0f);
          altoFilaInicio = 0.0f;
          std::vector<int> anchos, altos;
          if (renderizador.geometriaTabla(documento, s, n, anchos, altos) && indice >= 0 &&
              size_t(indice) < altos.size())
            altoFilaInicio = float(altos[size_t(indice)]) / escala();
        }
        return;
      }
    }
  }
  editor::PosicionTexto pos;
  if (!posicionEnDocumento(p, pos)) return;
  // A press soon after a double click is the third click and selects the paragraph. The flag is
  // cleared at once, so a fourth click places the caret again.
  if (dobleClicReciente && relojDobleClic.isValid() && relojDobleClic.elapsed() < QApplication::doubleClickInterval()) {
    dobleClicReciente = false;
    editor.seleccionarParrafoEn(pos);
    despuesDeEditar(false);
    return;
  }
  dobleClicReciente = false;
  editor.colocarCursor(pos, shift);
  seleccionandoConRaton = true;
  despuesDeEditar(false);
}

// With the left button held this carries on the running drag or text selection; without it, this
// updates tooltip, hover and cursor shape. Only the element and border drags reach the repaint and
// signal at the end, as the other branches return earlier.
void WidgetDocumento::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = redondeado(e->position());
  const bool izquierdo = e->buttons() & Qt::LeftButton;
  if (arrastrando() && !izquierdo) {
    // The button went up where we could not see it: the drag ends at its last position.
    terminarArrastre(ultimaPosicion);
  }
  if (izquierdo) ultimaPosicion = p;
  const float z = escala();
  if (moviendoCuadro && izquierdo) {
    // Position at the press plus total distance, not the last position plus a step, so rounding
    // does not add up over many moves.
    editor.moverCuadroDirecto(cuadroSeccion, cuadroNodo, cuadroXInicio + float(p.x() - pulsacionX) / z,
                              cuadroYInicio + float(p.y() - pulsacionY) / z);
  } else if (rotando && izquierdo) {
    editor.aplicarRotacionFormaDirecto(rotSeccion, rotNodo, rotCalcular(p));
  } else if (redimensionando && izquierdo) {
    float w = 0, h = 0;
    resizeCalcular(p, w, h);
    editor.redimensionarElementoDirecto(redimSeccion, redimNodo, w, h);
  } else if (arrastrandoBorde && izquierdo) {
    const std::vector<float> v = redimCalcular(bordeTipo == 1 ? p.x() : p.y());
    if (bordeTipo == 1) editor.redimensionarColumnasDirecto(bordeSeccion, bordeNodo, v);
    else editor.redimensionarFilasDirecto(bordeSeccion, bordeNodo, v);
  } else if (seleccionandoConRaton && izquierdo) {
    editor::PosicionTexto pos;
    if (posicionEnDocumento(p, pos)) {
      // Extending moves one end of the selection while the anchor set by the press stays put.
      editor.colocarCursor(pos, true);
      despuesDeEditar(false);
    }
    return;
  } else {
    if (!izquierdo) {
      seleccionandoConRaton = false;
      const int32_t m = marcaEnPixel(p);
      // The tooltip is touched only when the mouse enters or leaves a mark. Text for -1 is empty,
      // which makes QToolTip hide.
      if (m != marcaBajoRaton) {
        marcaBajoRaton = m;
        QToolTip::showText(e->globalPosition().toPoint(),
                           m < 0 ? QString() : QString::fromStdString(marcas[size_t(m)].mensaje), this);
      }
      if (editor.contexto == 2) {
        QRect rot;
        // The first match sets the cursor and returns, in the same order in which mousePressEvent
        // would take these targets.
        if (rotHandleRect(rot) && rot.contains(p)) return setCursor(Qt::CrossCursor);
        int32_t x = 0, y = 0, w = 0, h = 0;
        QRect handles[8];
        if (elementoRectHandles(x, y, w, h, handles))
          for (int i = 0; i < 8; ++i)
            if (handles[i].contains(p)) return setCursor(kCursoresHandle[i]);
      }
      // Has to run before iconosTabla and the border tests, which read the geometry it stores.
      actualizarHoverTabla(p);
      for (const IconoTabla& i : iconosTabla())
        if (i.rect.contains(p)) return setCursor(Qt::PointingHandCursor);
      if (hoverTabla) {
        const int ancho = suma(anchosPx, anchosPx.size()), alto = suma(altosPx, altosPx.size());
        // Stops before the last column because only the borders between columns count here. Up to
        // 4 px on either side is close enough.
        for (size_t k = 0; k + 1 < anchosPx.size(); ++k) {
          const int bx = tablaX + suma(anchosPx, k + 1);
          if (std::abs(p.x() - bx) <= 4 && p.y() >= tablaY && p.y() <= tablaY + alto) return setCursor(Qt::SplitHCursor);
        }
        if (altosPx.size() >= 2 && p.x() <= tablaX + ancho)
          for (size_t k = 0; k + 1 < altosPx.size(); ++k) {
            const int by = tablaY + suma(altosPx, k + 1);
            if (std::abs(p.y() - by) <= 4 && p.x() >= tablaX) return setCursor(Qt::SplitVCursor);
          }
      }
      setCursor(Qt::IBeamCursor);
    }
    return;
  }
  update();
  emit documentoModificado();
}

// Does nothing without a running drag, so it emits no false modification. Everything is computed
// from the press values and `p`, so the live steps in between leave no mark on the result.
void WidgetDocumento::terminarArrastre(const QPoint& p) {
  const float z = escala();
  if (moviendoCuadro) {
    // Cleared before the editor is called, so arrastrando() is already false if anything asks
    // during those calls.
    moviendoCuadro = false;
    // Puts the box back first, so that the undoable move starts from where it stood at the press
    // and not from the last live step.
    editor.moverCuadroDirecto(cuadroSeccion, cuadroNodo, cuadroXInicio, cuadroYInicio);
    editor.moverCuadro(cuadroSeccion, cuadroNodo, cuadroXInicio + float(p.x() - pulsacionX) / z,
                       cuadroYInicio + float(p.y() - pulsacionY) / z);
  } else if (rotando) {
    rotando = false;
    editor.aplicarRotacionFormaDirecto(rotSeccion, rotNodo, anguloInicio);
    editor.aplicarRotacionForma(rotSeccion, rotNodo, rotCalcular(p));
  } else if (redimensionando) {
    redimensionando = false;
    float w = 0, h = 0;
    // The new size is worked out from the saved press values, so restoring the old size afterwards
    // does not affect it.
    resizeCalcular(p, w, h);
    editor.redimensionarElementoDirecto(redimSeccion, redimNodo, anchoInicio, altoInicio);
    editor.redimensionarElemento(redimSeccion, redimNodo, w, h);
  } else if (arrastrandoBorde) {
    arrastrandoBorde = false;
    const std::vector<float> v = redimCalcular(bordeTipo == 1 ? p.x() : p.y());
    if (bordeTipo == 1) {
      editor.redimensionarColumnasDirecto(bordeSeccion, bordeNodo, medidasInicio);
      editor.redimensionarColumnas(bordeSeccion, bordeNodo, v);
    } else {
      editor.redimensionarFilasDirecto(bordeSeccion, bordeNodo, medidasInicio);
      editor.redimensionarFilas(bordeSeccion, bordeNodo, v);
    }
  } else {
    return;
  }
  update();
  emit documentoModificado();
}

// Ends a drag at the release point. After a plain click or text selection it only stops the
// selecting; the selection itself stays.
void WidgetDocumento::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  if (arrastrando()) {
    terminarArrastre(redondeado(e->position()));
    return;
  }
  seleccionandoConRaton = false;
  QWidget::mouseReleaseEvent(e);
}

// Qt sends this in place of the second press, so mousePressEvent does not see that click and no
// drag selection starts from it.
void WidgetDocumento::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  editor::PosicionTexto p;
  if (!posicionEnDocumento(redondeado(e->position()), p)) return;
  editor.seleccionarPalabraEn(p);
  // The flag and the clock let mousePressEvent recognise a third click.
  dobleClicReciente = true;
  relojDobleClic.start();
  despuesDeEditar(false);
}

}  // namespace interfaz
