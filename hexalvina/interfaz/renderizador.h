#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>

#include "nucleo/tipos.h"

class QPainter;
class QPoint;

namespace nucleo {
class Hoja;
struct Celda;
}

namespace renderizador {

// The grid's colours. In the dark set only the headers turn dark; cells stay light.
struct Tema {
  bool oscuro = false;
  QColor fondoCelda;
  QColor lineaGrilla;
  QColor textoCelda;
  QColor fondoEncabezado;
  QColor textoEncabezado;
  QColor fondoEncabezadoSel;
  QColor textoEncabezadoSel;
  QColor bordeSeleccion;
  QColor rellenoSeleccion;
  QColor divisorPanel;
  QColor textoError;
};

Tema temaClaro();
Tema temaOscuro();

// Paints `texto` exactly as p.drawText(rectTexto, alineacion, texto) would with the clip narrowed
// to `clip`. A single line of Latin text is drawn from a layout kept for repaints, sparing the
// shaping that costs half of a grid's paint; anything else goes through drawText.
void dibujarTextoCelda(QPainter& p, const QRect& clip, const QRect& rectTexto, int alineacion,
                       const QString& texto);

struct SeleccionVista {
  int fila1 = 0;
  int col1 = 0;
  int fila2 = 0;
  int col2 = 0;
  int filaActiva = 0;
  int colActiva = 0;
};

// Geometry and painting of one sheet. Keeps no state between calls: the grid widget fills the
// five fields before every use.
struct Renderizador {
  static constexpr int kAnchoEncabezadoFilas = 48;
  static constexpr int kAltoEncabezadoColumnas = 26;
  static constexpr int kUltimaFila = 65535;
  static constexpr int kUltimaColumna = 701;

  const nucleo::Hoja* hoja = nullptr;
  const Tema* tema = nullptr;
  double zoom = 1.0;
  int scrollX = 0;
  int scrollY = 0;

  int anchoCol(int c) const;
  int altoFila(int r) const;
  int anchoPanelFijo() const;
  int altoPanelFijo() const;
  int xDeCol(int c) const;
  int yDeFila(int r) const;
  QRect rectCelda(int r, int c) const;
  QRect rectCeldaConFusion(int r, int c) const;
  bool celdaEnPunto(const QPoint& p, const QSize& vista, int& fila, int& col) const;
  int colEnEncabezado(const QPoint& p) const;
  int filaEnEncabezado(const QPoint& p) const;
  int bordeColEnPunto(const QPoint& p) const;
  int bordeFilaEnPunto(const QPoint& p) const;
  QSize tamanoContenido() const;
  void filasVisibles(const QSize& vista, std::vector<int>& filas) const;
  void colsVisibles(const QSize& vista, std::vector<int>& cols) const;

  void dibujar(QPainter& p, const QSize& vista, const SeleccionVista& sel) const;
  void dibujarCeldas(QPainter& p, const QSize& vista, const SeleccionVista& sel) const;
  void dibujarCelda(QPainter& p, int r, int c, const QRect& rect) const;
  void dibujarSeleccion(QPainter& p, const QSize& vista, const SeleccionVista& sel) const;
  void dibujarEncabezados(QPainter& p, const QSize& vista, const SeleccionVista& sel) const;
  // The text cell (r, c) shows at its width: a number that does not fit shows fewer decimals or "###".
  std::string textoMostrado(int r, int c) const;

private:
  struct Geometria;
  int escalar(int v) const { return static_cast<int>(v * zoom + 0.5); }
  QFont fuenteCeldas() const;
  std::string textoQueCabe(const nucleo::Celda& celda, const QFont& fuente, int ancho, nucleo::TipoValor& tipo) const;
  // Advances of the printable ASCII characters in one cell font: a cache, not state.
  struct AvancesNumericos {
    bool listo = false;
    uint8_t avance[95] = {};
    int porDefecto = 0;
    int holgura = 0;
    int de(char c) const { return c >= 32 && c < 127 ? avance[c - 32] : porDefecto; }
  };
  const AvancesNumericos& avancesNumericos(const QFont& fuente) const;
  mutable double zoomAvances_ = -1;
  mutable AvancesNumericos avances_[4];
  int columnasFijas() const;
  int filasFijas() const;
};

}  // namespace renderizador
