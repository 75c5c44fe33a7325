#include "interfaz/renderizador.h"

#include <QPainter>
#include <QTextLayout>
#include <QPoint>
#include <QRegion>
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "nucleo/hoja.h"
#include "nucleo/tipos.h"

namespace renderizador {
namespace {

QColor hex(const char* t) { return QColor(t); }

QColor desdeArgb(uint32_t argb) { return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

QPen lapiz(const QColor& c, int ancho) { return QPen(c, ancho, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin); }

// One axis of the grid (rows or columns): sizes are sparse overrides of one default, so sums and
// searches over tens of thousands of lines jump over the runs of default-sized lines instead of
// visiting each one. The results are those of summing line by line.
class Eje {
public:
  Eje(const std::unordered_map<int32_t, int32_t>* tamanos, int porDefecto, double zoom, int ultimo)
      : zoom_(zoom), ultimo_(ultimo), defecto_(escalar(porDefecto)) {
    if (tamanos) {
      for (const auto& [indice, tam] : *tamanos) {
        if (indice >= 0 && indice <= ultimo) distintos_.emplace_back(indice, escalar(tam));
      }
      std::sort(distintos_.begin(), distintos_.end());
    }
  }

  int tam(int i) const {
    auto it = std::lower_bound(distintos_.begin(), distintos_.end(), std::make_pair(i, INT32_MIN));
    return (it != distintos_.end() && it->first == i) ? it->second : defecto_;
  }

  // Σ tam(i) for desde ≤ i < hasta.
  long long suma(int desde, int hasta) const {
    if (hasta <= desde) return 0;
    long long total = (long long)(hasta - desde) * defecto_;
    auto it = std::lower_bound(distintos_.begin(), distintos_.end(), std::make_pair(desde, INT32_MIN));
    for (; it != distintos_.end() && it->first < hasta; ++it) total += it->second - defecto_;
    return total;
  }

  // First line i ≥ desde, walking from position `inicio` at line `desde`, whose far edge passes
  // `p` (inicio + Σ tam(desde..i) > p); also gives that line's near edge. -1 past `ultimo`.
  int buscar(int desde, long long inicio, long long p, long long& borde) const {
    auto it = std::lower_bound(distintos_.begin(), distintos_.end(), std::make_pair(desde, INT32_MIN));
    int i = desde;
    long long x = inicio;
    while (i <= ultimo_) {
      const int siguienteDistinto = it != distintos_.end() ? it->first : ultimo_ + 1;
      // Run of default-sized lines [i, siguienteDistinto).
      if (i < siguienteDistinto) {
        if (defecto_ > 0) {
          const long long n = siguienteDistinto - i;
          if (x + n * defecto_ > p) {
            long long k = p >= x ? (p - x) / defecto_ : 0;
            borde = x + k * defecto_;
            return i + int(k);
          }
          x += n * defecto_;
        }
        i = siguienteDistinto;
        continue;
      }
      if (x + it->second > p) {
        borde = x;
        return i;
      }
      x += it->second;
      ++i;
      ++it;
    }
    return -1;
  }

private:
  int escalar(int v) const { return static_cast<int>(v * zoom_ + 0.5); }
  double zoom_;
  int ultimo_;
  int defecto_;
  std::vector<std::pair<int, int>> distintos_;
};

constexpr int kAncho = Renderizador::kAnchoEncabezadoFilas;
constexpr int kAlto = Renderizador::kAltoEncabezadoColumnas;

// Characters every Latin font has and that lay out as one line: printable ASCII and Latin-1 (no
// controls, which drawText would turn into spaces or line breaks).
bool lineaLatina(const QString& t) {
  for (const QChar ch : t) {
    const char16_t u = ch.unicode();
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) return false;
  }
  return !t.isEmpty();
}

// Cell texts laid out once, as drawText lays out one unwrapped line, and drawn again from the
// layout on every repaint: shaping a text costs about as much as drawing its glyphs. Keyed by the
// text, the font and the device's resolution; emptied when full.
class LineasCelda {
public:
  const QTextLine& linea(const QString& texto, const QFont& fuente, QPaintDevice* dispositivo,
                         Qt::LayoutDirection direccion) {
    const Clave clave{texto, fuente.pointSizeF(), fuente.weight(), fuente.italic(),
                      dispositivo ? dispositivo->logicalDpiY() : 0, direccion};
    auto it = lineas_.find(clave);
    if (it != lineas_.end() && it->second->fuente == fuente) return it->second->linea;
    if (it != lineas_.end()) lineas_.erase(it);  // the same text in a font that differs otherwise
    if (lineas_.size() >= kMaximo) lineas_.clear();
    auto entrada = std::make_unique<Entrada>(texto, fuente, dispositivo);
    QTextOption opcion(Qt::AlignLeft);
    opcion.setTextDirection(direccion);
    opcion.setFlags(QTextOption::IncludeTrailingSpaces);
    entrada->disposicion.setTextOption(opcion);
    entrada->disposicion.setCacheEnabled(true);
    entrada->disposicion.beginLayout();
    entrada->linea = entrada->disposicion.createLine();
    entrada->linea.setLineWidth(0x01000000);
    entrada->disposicion.endLayout();
    return lineas_.emplace(clave, std::move(entrada)).first->second->linea;
  }

private:
  static constexpr size_t kMaximo = 4096;  // a few screens of cells
  struct Clave {
    QString texto;
    qreal puntos;
    int peso;
    bool cursiva;
    int dpi;
    Qt::LayoutDirection direccion;
    bool operator==(const Clave& o) const {
      return puntos == o.puntos && peso == o.peso && cursiva == o.cursiva && dpi == o.dpi &&
             direccion == o.direccion && texto == o.texto;
    }
  };
  struct Hash {
    size_t operator()(const Clave& c) const {
      return qHash(c.texto, size_t(c.peso) * 31 + size_t(c.cursiva) * 7 + size_t(c.dpi) + qHash(c.puntos));
    }
  };
  struct Entrada {
    Entrada(const QString& t, const QFont& f, QPaintDevice* d) : fuente(f), disposicion(t, f, d) {}
    QFont fuente;
    QTextLayout disposicion;
    QTextLine linea;
  };
  std::unordered_map<Clave, std::unique_ptr<Entrada>, Hash> lineas_;
};

}  // namespace

void dibujarTextoCelda(QPainter& p, const QRect& clip, const QRect& rectTexto, int alineacion,
                       const QString& texto) {
  const QFont& fuente = p.font();
  // Lines drawn across the text are left to drawText, which draws them after all the glyphs.
  const bool simple = lineaLatina(texto) && !fuente.underline() && !fuente.strikeOut() && !fuente.overline() &&
                      p.layoutDirection() != Qt::RightToLeft && rectTexto.width() > 0 &&
                      rectTexto.height() > 0 && (alineacion & ~(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) == 0 &&
                      !(alineacion & (Qt::AlignJustify | Qt::AlignAbsolute | Qt::AlignBaseline));
  p.save();
  p.setClipRect(clip, Qt::IntersectClip);
  if (!simple) {
    p.drawText(rectTexto, alineacion, texto);
    p.restore();
    return;
  }
  static LineasCelda lineas;
  const QTextLine& linea = lineas.linea(texto, fuente, p.device(), p.layoutDirection());
  // Placed as drawText places its line: its box (natural width by ascent plus descent) aligned
  // in the rectangle, cut at the rectangle only when the box does not fit in it; then drawn
  // aligned by its advance.
  const QRectF r(rectTexto);
  const qreal alto = linea.ascent() + linea.descent();
  const qreal ancho = linea.naturalTextWidth();
  qreal dx = 0, dy = 0;
  if (alineacion & Qt::AlignBottom) dy = r.height() - alto;
  else if (alineacion & Qt::AlignVCenter) dy = (r.height() - alto) / 2;
  if (alineacion & Qt::AlignRight) dx = r.width() - ancho;
  else if (alineacion & Qt::AlignHCenter) dx = (r.width() - ancho) / 2;
  if (!r.contains(QRectF(r.x() + dx, r.y() + dy, ancho, alto))) p.setClipRect(rectTexto, Qt::IntersectClip);
  if (alineacion & Qt::AlignRight) dx = r.width() - linea.horizontalAdvance();
  else if (alineacion & Qt::AlignHCenter) dx = (r.width() - linea.horizontalAdvance()) / 2;
  linea.draw(&p, QPointF(r.x() + dx, r.y() + dy));
  p.restore();
}

// Both axes of one sheet at one zoom and scroll, built once per query or paint.
struct Renderizador::Geometria {
  Eje columnas;
  Eje filas;
  int f;
  int g;
  long long wf;
  long long hf;
  int scrollX;
  int scrollY;

  explicit Geometria(const Renderizador& r)
      : columnas(r.hoja ? &r.hoja->anchosColumna : nullptr, 88, r.zoom, kUltimaColumna),
        filas(r.hoja ? &r.hoja->altosFila : nullptr, 24, r.zoom, kUltimaFila),
        f(r.columnasFijas()),
        g(r.filasFijas()),
        wf(columnas.suma(0, f)),
        hf(filas.suma(0, g)),
        scrollX(r.scrollX),
        scrollY(r.scrollY) {}

  int x(int c) const {
    if (c < f) return c <= 0 ? kAncho : kAncho + int(columnas.suma(0, c));
    return int(kAncho + wf - scrollX + columnas.suma(f, c));
  }
  int y(int r) const {
    if (r < g) return r <= 0 ? kAlto : kAlto + int(filas.suma(0, r));
    return int(kAlto + hf - scrollY + filas.suma(g, r));
  }
  QRect rect(int r, int c) const { return QRect(x(c), y(r), columnas.tam(c), filas.tam(r)); }
  QRect rectConFusion(const nucleo::Hoja* hoja, int r, int c) const {
    const nucleo::Fusion* fu = hoja ? hoja->fusionEn(r, c) : nullptr;
    if (!fu) return rect(r, c);
    QRect q = rect(fu->fila1, fu->col1);
    q.setWidth(q.width() + int(columnas.suma(fu->col1 + 1, fu->col2 + 1)));
    q.setHeight(q.height() + int(filas.suma(fu->fila1 + 1, fu->fila2 + 1)));
    return q;
  }
};

namespace {

// The colour texts of one set, in the order of Tema's fields after `oscuro`; the selection fill
// is the accent at the given alpha.
Tema temaDe(bool oscuro, const char* const (&colores)[10], int alfaRelleno) {
  Tema t;
  t.oscuro = oscuro;
  QColor* campos[] = {&t.fondoCelda,         &t.lineaGrilla,    &t.textoCelda,     &t.fondoEncabezado,
                      &t.textoEncabezado,    &t.fondoEncabezadoSel, &t.textoEncabezadoSel, &t.bordeSeleccion,
                      &t.divisorPanel,       &t.textoError};
  for (int i = 0; i < 10; ++i) *campos[i] = hex(colores[i]);
  t.rellenoSeleccion = QColor(212, 87, 10, alfaRelleno);
  return t;
}

}  // namespace

Tema temaClaro() {
  return temaDe(false, {"#FFFFFF", "#E3D6C6", "#2C2C2C", "#F0D4BC", "#80381A", "#D4570A", "#FFFFFF", "#D4570A",
                        "#D4570A", "#B3400A"},
                28);
}

Tema temaOscuro() {
  return temaDe(true, {"#FAF6F1", "#DDD1C1", "#2C2C2C", "#20100A", "#F0BE96", "#904018", "#FFFFFF", "#D4570A",
                       "#D4570A", "#B3400A"},
                30);
}

int Renderizador::columnasFijas() const { return hoja ? std::max(0, int(hoja->columnasInmovilizadas)) : 0; }
int Renderizador::filasFijas() const { return hoja ? std::max(0, int(hoja->filasInmovilizadas)) : 0; }

int Renderizador::anchoCol(int c) const { return escalar(hoja ? hoja->anchoColumna(c) : 88); }
int Renderizador::altoFila(int r) const { return escalar(hoja ? hoja->altoFila(r) : 24); }

int Renderizador::anchoPanelFijo() const { return hoja ? int(Geometria(*this).wf) : 0; }
int Renderizador::altoPanelFijo() const { return hoja ? int(Geometria(*this).hf) : 0; }
int Renderizador::xDeCol(int c) const { return Geometria(*this).x(c); }
int Renderizador::yDeFila(int r) const { return Geometria(*this).y(r); }
QRect Renderizador::rectCelda(int r, int c) const { return Geometria(*this).rect(r, c); }
QRect Renderizador::rectCeldaConFusion(int r, int c) const { return Geometria(*this).rectConFusion(hoja, r, c); }

namespace {

// The line under position p of one axis: first in the frozen band, then among the scrolled lines;
// -1 when p falls past the last one.
int lineaEnPunto(const Eje& eje, int fijas, long long banda, int inicio, int scroll, int p) {
  long long borde = 0;
  if (p < inicio + banda) {
    const int i = eje.buscar(0, inicio, p, borde);
    return (i >= 0 && i < fijas) ? i : -1;
  }
  const int i = eje.buscar(fijas, inicio + banda - scroll, p, borde);
  return (i >= 0 && borde <= p) ? i : -1;
}

}  // namespace

bool Renderizador::celdaEnPunto(const QPoint& p, const QSize& vista, int& fila, int& col) const {
  fila = -1;
  col = -1;
  if (!hoja || p.x() < kAncho || p.y() < kAlto || p.x() >= vista.width() || p.y() >= vista.height()) return false;
  const Geometria geo(*this);
  col = lineaEnPunto(geo.columnas, geo.f, geo.wf, kAncho, scrollX, p.x());
  fila = lineaEnPunto(geo.filas, geo.g, geo.hf, kAlto, scrollY, p.y());
  return fila >= 0 && col >= 0;
}

int Renderizador::colEnEncabezado(const QPoint& p) const {
  if (!hoja || p.y() > kAlto - 1 || p.x() < kAncho) return -1;
  int f, c;
  celdaEnPunto(QPoint(p.x(), kAlto), QSize(16777216, 16777216), f, c);
  return c;
}

int Renderizador::filaEnEncabezado(const QPoint& p) const {
  if (!hoja || p.x() > kAncho - 1 || p.y() < kAlto) return -1;
  int f, c;
  celdaEnPunto(QPoint(kAncho, p.y()), QSize(16777216, 16777216), f, c);
  return f;
}

int Renderizador::bordeColEnPunto(const QPoint& p) const {
  if (!hoja || p.y() > kAlto - 1) return -1;
  const int x = p.x() - 3;
  if (x < kAncho) return -1;
  const int c = colEnEncabezado(QPoint(x, 0));
  if (c < 0) return -1;
  return std::abs(p.x() - (xDeCol(c) + anchoCol(c))) < 5 ? c : -1;
}

int Renderizador::bordeFilaEnPunto(const QPoint& p) const {
  if (!hoja || p.x() > kAncho - 1) return -1;
  const int y = p.y() - 3;
  if (y < kAlto) return -1;
  const int r = filaEnEncabezado(QPoint(0, y));
  if (r < 0) return -1;
  return std::abs(p.y() - (yDeFila(r) + altoFila(r))) < 5 ? r : -1;
}

QSize Renderizador::tamanoContenido() const {
  if (!hoja) return QSize(0, 0);
  const int n = std::clamp(hoja->ultimaColUsada() + 12, 40, kUltimaColumna + 1);
  const int m = std::clamp(hoja->ultimaFilaUsada() + 40, 120, kUltimaFila + 1);
  const Geometria geo(*this);
  const long long w = geo.columnas.suma(geo.f, n);
  const long long h = geo.filas.suma(geo.g, m);
  return QSize(int(std::min<long long>(w, INT32_MAX)), int(std::min<long long>(h, INT32_MAX)));
}

namespace {

// Frozen lines first, then the scrolled lines whose far edge lies past the frozen band, until the
// view's edge.
void lineasVisibles(const Eje& eje, int fijas, int ultimo, int inicioCeldas, int scroll, int limite,
                    std::vector<int>& salida) {
  salida.clear();
  for (int i = 0; i < fijas && i <= ultimo; ++i) salida.push_back(i);
  if (fijas > ultimo) return;
  const long long banda = inicioCeldas + eje.suma(0, fijas);
  const long long inicio = banda - scroll;
  long long borde = 0;
  // The first line whose far edge passes the frozen band; the walk then goes line by line.
  int i = eje.buscar(fijas, inicio, banda, borde);
  if (i < 0) return;
  long long y = borde;
  for (; i <= ultimo; ++i) {
    if (y >= limite) break;
    y += eje.tam(i);
    if (y > banda) salida.push_back(i);
  }
}

}  // namespace

void Renderizador::filasVisibles(const QSize& vista, std::vector<int>& filas) const {
  filas.clear();
  if (!hoja) return;
  lineasVisibles(Geometria(*this).filas, filasFijas(), kUltimaFila, kAlto, scrollY, vista.height(), filas);
}

void Renderizador::colsVisibles(const QSize& vista, std::vector<int>& cols) const {
  cols.clear();
  if (!hoja) return;
  lineasVisibles(Geometria(*this).columnas, columnasFijas(), kUltimaColumna, kAncho, scrollX, vista.width(), cols);
}

void Renderizador::dibujar(QPainter& p, const QSize& vista, const SeleccionVista& sel) const {
  if (!hoja || !tema) return;
  p.fillRect(QRect(QPoint(0, 0), vista), tema->fondoCelda);
  p.setFont(fuenteCeldas());
  dibujarCeldas(p, vista, sel);
  dibujarEncabezados(p, vista, sel);
  const int f = columnasFijas();
  const int g = filasFijas();
  p.setPen(lapiz(tema->divisorPanel, 2));
  if (f > 0) {
    const int x = kAncho + anchoPanelFijo();
    p.drawLine(x, 0, x, vista.height());
  }
  if (g > 0) {
    const int y = kAlto + altoPanelFijo();
    p.drawLine(0, y, vista.width(), y);
  }
}

void Renderizador::dibujarCeldas(QPainter& p, const QSize& vista, const SeleccionVista& sel) const {
  const Geometria geo(*this);
  std::vector<int> filas, cols;
  filasVisibles(vista, filas);
  colsVisibles(vista, cols);
  const int f = columnasFijas();
  const int g = filasFijas();
  const int xF = kAncho + int(geo.wf);
  const int yF = kAlto + int(geo.hf);
  const int w = vista.width();
  const int h = vista.height();
  struct Panel {
    QRect clip;
    bool filasFijas;
    bool colsFijas;
  } paneles[] = {
      {QRect(QPoint(xF, yF), QPoint(w - 1, h - 1)), false, false},
      {QRect(QPoint(xF, kAlto), QPoint(w - 1, yF - 1)), true, false},
      {QRect(QPoint(kAncho, yF), QPoint(xF - 1, h - 1)), false, true},
      {QRect(QPoint(kAncho, kAlto), QPoint(xF - 1, yF - 1)), true, true},
  };
  // Every visible line's position once: summing the sizes before it per cell walks every
  // resized line above the view again.
  std::vector<QRect> franjasFila(filas.size()), franjasCol(cols.size());
  for (size_t i = 0; i < filas.size(); ++i) franjasFila[i] = QRect(0, geo.y(filas[i]), 1, geo.filas.tam(filas[i]));
  for (size_t j = 0; j < cols.size(); ++j) franjasCol[j] = QRect(geo.x(cols[j]), 0, geo.columnas.tam(cols[j]), 1);
  for (const Panel& panel : paneles) {
    if (panel.clip.left() > panel.clip.right() || panel.clip.top() > panel.clip.bottom()) continue;
    p.save();
    p.setClipRect(panel.clip);
    std::unordered_set<uint64_t> fusiones;
    for (size_t i = 0; i < filas.size(); ++i) {
      const int r = filas[i];
      if ((r < g) != panel.filasFijas) continue;
      for (size_t j = 0; j < cols.size(); ++j) {
        const int c = cols[j];
        if ((c < f) != panel.colsFijas) continue;
        const nucleo::Fusion* fu = hoja->fusionEn(r, c);
        if (!fu) {
          dibujarCelda(p, r, c, QRect(franjasCol[j].x(), franjasFila[i].y(), franjasCol[j].width(), franjasFila[i].height()));
        } else if (fusiones.insert((uint64_t(uint32_t(fu->fila1)) << 32) + uint32_t(fu->col1)).second) {
          dibujarCelda(p, fu->fila1, fu->col1, geo.rectConFusion(hoja, r, c));
        }
      }
    }
    dibujarSeleccion(p, vista, sel);
    p.restore();
  }
}

void Renderizador::dibujarCelda(QPainter& p, int r, int c, const QRect& rect) const {
  const nucleo::Celda* celda = hoja->celda(r, c);
  if (celda && celda->formato.colorFondo != 0) p.fillRect(rect, desdeArgb(celda->formato.colorFondo));
  p.setPen(lapiz(tema->lineaGrilla, 1));
  const QLine lineas[] = {QLine(rect.right(), rect.top(), rect.right(), rect.bottom()),
                          QLine(rect.left(), rect.bottom(), rect.right(), rect.bottom())};
  p.drawLines(lineas, 2);
  if (!celda) return;
  const nucleo::Formato& fmt = celda->formato;
  if (fmt.contorno) {
    p.setPen(lapiz(tema->textoCelda, 1));
    p.drawRect(QRect(rect.topLeft(), QPoint(rect.right() - 1, rect.bottom() - 1)));
  }
  if (celda->tipo == nucleo::TipoCelda::Vacia) return;

  QFont fuente = p.font();
  fuente.setWeight(fmt.negrita ? QFont::Bold : QFont::Normal);
  fuente.setItalic(fmt.cursiva);
  fuente.setUnderline(fmt.subrayado);
  const int margen = escalar(4);
  QRect rectTexto(QPoint(rect.left() + margen, rect.top()), QPoint(rect.right() - margen, rect.bottom()));
  nucleo::TipoValor tipo = nucleo::TipoValor::Vacio;
  const std::string texto = textoQueCabe(*celda, fuente, rectTexto.width(), tipo);
  if (texto.empty()) return;

  int alineacion = Qt::AlignVCenter;
  switch (fmt.alineacion) {
    case nucleo::AlineacionH::Izquierda: alineacion |= Qt::AlignLeft; break;
    case nucleo::AlineacionH::Centro: alineacion |= Qt::AlignHCenter; break;
    case nucleo::AlineacionH::Derecha: alineacion |= Qt::AlignRight; break;
    default:
      if (tipo == nucleo::TipoValor::Numero) alineacion |= Qt::AlignRight;
      else if (tipo == nucleo::TipoValor::Texto) alineacion |= Qt::AlignLeft;
      else alineacion |= Qt::AlignHCenter;
  }
  // An error wider than its cell shows its beginning ("#¡NOM"), so it still reads as an error.
  if (tipo == nucleo::TipoValor::Error &&
      QFontMetrics(fuente).horizontalAdvance(QString::fromStdString(texto)) > rectTexto.width())
    alineacion = Qt::AlignVCenter | Qt::AlignLeft;
  // The "###" of a number that does not fit may use the margins too, and gives up signs before
  // showing a cut one: a narrow column shows whole signs (a number's text never starts with '#').
  std::string numerales;
  if (tipo == nucleo::TipoValor::Numero && texto[0] == '#') {
    const QFontMetrics medidas(fuente);
    if (medidas.horizontalAdvance(QString::fromStdString(texto)) > rectTexto.width()) {
      rectTexto = rect.adjusted(1, 0, -1, 0);
      alineacion = Qt::AlignVCenter | Qt::AlignHCenter;
      numerales = texto;
      while (numerales.size() > 1 && medidas.horizontalAdvance(QString::fromStdString(numerales)) > rectTexto.width() - 1)
        numerales.pop_back();
    }
  }

  p.setFont(fuente);
  if (tipo == nucleo::TipoValor::Error) p.setPen(tema->textoError);
  else if (fmt.colorTexto != 0) p.setPen(desdeArgb(fmt.colorTexto));
  else p.setPen(tema->textoCelda);

  dibujarTextoCelda(p, rect.adjusted(1, 1, -1, -1), rectTexto, alineacion,
                    QString::fromStdString(numerales.empty() ? texto : numerales));

  fuente.setWeight(QFont::Normal);
  fuente.setItalic(false);
  fuente.setUnderline(false);
  p.setFont(fuente);
}

std::string Renderizador::textoQueCabe(const nucleo::Celda& celda, const QFont& fuente, int ancho,
                                       nucleo::TipoValor& tipo) const {
  nucleo::Valor valor;
  if (celda.tipo == nucleo::TipoCelda::Numero) {
    valor.tipo = nucleo::TipoValor::Numero;
    valor.numero = celda.numero;
  } else if (celda.tipo == nucleo::TipoCelda::Formula) {
    valor = celda.valor;
  } else if (celda.tipo == nucleo::TipoCelda::Texto) {
    tipo = nucleo::TipoValor::Texto;
    return celda.entrada;  // texts are cut at the border
  }
  tipo = valor.tipo;
  if (valor.tipo != nucleo::TipoValor::Numero) return nucleo::textoVisible(valor, celda.formato);
  // A number's text is ASCII: the sum of its characters' advances (kept per cell font) tells most
  // texts apart without laying them out; only those near the border are measured.
  const AvancesNumericos& avances = avancesNumericos(fuente);
  std::optional<QFontMetrics> medidas;
  return nucleo::numeroQueCabe(valor.numero, celda.formato, [&](const std::string& t) {
    int suma = 0;
    for (const char c : t) suma += avances.de(c);
    if (suma + avances.holgura < ancho) return true;
    if (suma - avances.holgura > ancho) return false;
    if (!medidas) medidas.emplace(fuente);
    return medidas->horizontalAdvance(QString::fromStdString(t)) <= ancho;
  });
}

const Renderizador::AvancesNumericos& Renderizador::avancesNumericos(const QFont& fuente) const {
  // Cell fonts differ only in zoom, weight and slant: one table per weight and slant, dropped when
  // the zoom changes.
  if (zoomAvances_ != zoom) {
    for (AvancesNumericos& a : avances_) a.listo = false;
    zoomAvances_ = zoom;
  }
  AvancesNumericos& a = avances_[(fuente.bold() ? 2 : 0) + (fuente.italic() ? 1 : 0)];
  if (!a.listo) {
    const QFontMetrics medidas(fuente);
    int maximo = 0;
    for (int c = 32; c < 127; ++c) {
      a.avance[c - 32] = uint8_t(std::min(medidas.horizontalAdvance(QChar(c)), 255));
      maximo = std::max<int>(maximo, a.avance[c - 32]);
    }
    a.porDefecto = maximo;
    a.holgura = 2 + maximo / 4;  // kerning and rounding
    a.listo = true;
  }
  return a;
}

std::string Renderizador::textoMostrado(int r, int c) const {
  const nucleo::Celda* celda = hoja ? hoja->celda(r, c) : nullptr;
  if (!celda || celda->tipo == nucleo::TipoCelda::Vacia) return std::string();
  QFont fuente = fuenteCeldas();
  fuente.setWeight(celda->formato.negrita ? QFont::Bold : QFont::Normal);
  fuente.setItalic(celda->formato.cursiva);
  fuente.setUnderline(celda->formato.subrayado);
  nucleo::TipoValor tipo = nucleo::TipoValor::Vacio;
  return textoQueCabe(*celda, fuente, rectCeldaConFusion(r, c).width() - 2 * escalar(4), tipo);
}

QFont Renderizador::fuenteCeldas() const {
  QFont fuente("Segoe UI");
  fuente.setPointSizeF(10 * zoom);
  return fuente;
}

void Renderizador::dibujarSeleccion(QPainter& p, const QSize&, const SeleccionVista& sel) const {
  const Geometria geo(*this);
  const QRect activa = geo.rectConFusion(hoja, sel.filaActiva, sel.colActiva);
  const QRect r = geo.rect(sel.fila1, sel.col1).united(geo.rect(sel.fila2, sel.col2)).united(activa);
  const QRegion relleno = QRegion(r).subtracted(QRegion(activa));
  for (const QRect& parte : relleno) p.fillRect(parte, tema->rellenoSeleccion);
  p.setPen(lapiz(tema->bordeSeleccion, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(r.topLeft(), QPoint(r.right() - 1, r.bottom() - 1)));
  if (r != activa) {
    p.setPen(lapiz(tema->bordeSeleccion, 1));
    p.drawRect(QRect(activa.topLeft(), QPoint(activa.right() - 1, activa.bottom() - 1)));
  }
}

void Renderizador::dibujarEncabezados(QPainter& p, const QSize& vista, const SeleccionVista& sel) const {
  const Geometria geo(*this);
  std::vector<int> filas, cols;
  filasVisibles(vista, filas);
  colsVisibles(vista, cols);
  const int w = vista.width();
  const int h = vista.height();
  QFont fuente("Segoe UI");
  fuente.setPointSizeF(9 * zoom);
  p.setFont(fuente);

  p.fillRect(QRect(QPoint(0, 0), QPoint(w - 1, kAlto - 1)), tema->fondoEncabezado);
  // Frozen and scrolled headers are clipped apart, as their cells are: a scrolled column partly
  // under the frozen band must not draw its letter over a frozen one.
  const int f = columnasFijas();
  const int xF = kAncho + int(geo.wf);
  for (const bool fijas : {true, false}) {
    const QRect banda = fijas ? QRect(QPoint(kAncho, 0), QPoint(xF - 1, kAlto - 1))
                              : QRect(QPoint(xF, 0), QPoint(w - 1, kAlto - 1));
    if (banda.width() <= 0) continue;
    p.save();
    p.setClipRect(banda);
    for (int c : cols) {
      if ((c < f) != fijas) continue;
      const int x = geo.x(c);
      const int cw = geo.columnas.tam(c);
      const QRect celda(QPoint(x, 0), QPoint(x + cw - 1, kAlto - 1));
      const bool elegida = sel.col1 <= c && c <= sel.col2;
      if (elegida) p.fillRect(celda, tema->fondoEncabezadoSel);
      p.setPen(lapiz(tema->lineaGrilla, 1));
      p.drawLine(x + cw - 1, 0, x + cw - 1, kAlto - 1);
      p.setPen(elegida ? tema->textoEncabezadoSel : tema->textoEncabezado);
      p.drawText(celda, Qt::AlignCenter, QString::fromStdString(nucleo::nombreColumna(c)));
    }
    p.restore();
  }

  p.fillRect(QRect(QPoint(0, kAlto), QPoint(kAncho - 1, h - 1)), tema->fondoEncabezado);
  const int sangria = escalar(6);
  const int g = filasFijas();
  const int yF = kAlto + int(geo.hf);
  for (const bool fijas : {true, false}) {
    const QRect banda = fijas ? QRect(QPoint(0, kAlto), QPoint(kAncho - 1, yF - 1))
                              : QRect(QPoint(0, yF), QPoint(kAncho - 1, h - 1));
    if (banda.height() <= 0) continue;
    p.save();
    p.setClipRect(banda);
    for (int r : filas) {
      if ((r < g) != fijas) continue;
      const int y = geo.y(r);
      const int rh = geo.filas.tam(r);
      const QRect celda(QPoint(0, y), QPoint(kAncho - 1, y + rh - 1));
      const bool elegida = sel.fila1 <= r && r <= sel.fila2;
      if (elegida) p.fillRect(celda, tema->fondoEncabezadoSel);
      p.setPen(lapiz(tema->lineaGrilla, 1));
      p.drawLine(0, y + rh - 1, kAncho - 1, y + rh - 1);
      p.setPen(elegida ? tema->textoEncabezadoSel : tema->textoEncabezado);
      p.drawText(celda.adjusted(0, 0, -sangria, 0), Qt::AlignRight | Qt::AlignVCenter, QString::number(r + 1));
    }
    p.restore();
  }

  p.fillRect(QRect(QPoint(0, 0), QPoint(kAncho - 1, kAlto - 1)), tema->fondoEncabezado);
  p.setPen(lapiz(tema->lineaGrilla, 1));
  p.drawLine(kAncho, 0, kAncho, h);
  p.drawLine(0, kAlto, w, kAlto);
}

}  // namespace renderizador
