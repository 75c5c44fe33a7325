#include "renderizador/renderizador.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "renderizador/cache_layout.h"
#include "renderizador/fuentes.h"
#include "renderizador/renderizador_interno.h"

namespace renderizador {

Renderizador::Renderizador() : cacheLayout_(std::make_unique<CacheLayout>()) {}

Renderizador::~Renderizador() {
  destruir();
  marcas.clear();
}

void Renderizador::destruir() {
  if (cacheLayout_) cacheLayout_->vaciar();
  fuentes.reset();  // releases every face before the library ends
  if (libreria) {
    FT_Done_FreeType(libreria);
    libreria = nullptr;
  }
  buffer.clear();
  buffer.shrink_to_fit();
  anchoBuffer = 0;
}

void Renderizador::setZoom(float z) {
  if (z > 4.0f) {
    zoom = 4.0f;
  } else if (!(z > 0.25f)) {
    zoom = 0.25f;  // also NaN
  } else {
    zoom = z;
  }
}

void Renderizador::setModoOscuro(bool oscuro) { modoOscuro = oscuro; }

void Renderizador::scrollear(int delta) {
  const int64_t maximo = std::max<int64_t>(int64_t(altoDocumento) - altoBuffer, 0);
  scrollY = int32_t(std::min<int64_t>(std::max<int64_t>(int64_t(scrollY) + delta, 0), maximo));
}

void Renderizador::redimensionar(int ancho, int alto) {
  if (ancho < 1 || alto < 1) return;
  if (ancho == anchoBuffer && alto == altoBuffer) return;
  buffer.clear();
  buffer.shrink_to_fit();
  anchoBuffer = 0;
  altoBuffer = 0;
  const int64_t total = int64_t(ancho) * alto;
  // A buffer that cannot be had leaves none at all, so every paint is a no-op and exports fail.
  if (total > kMaxPixelesBuffer) return;
  try {
    buffer.resize(size_t(total));
  } catch (const std::bad_alloc&) {
    buffer.clear();
    return;
  }
  anchoBuffer = ancho;
  altoBuffer = alto;
}

void Renderizador::asegurarBuffer(int ancho, int alto) { redimensionar(ancho, alto); }

void Renderizador::limpiarBuffer(uint32_t color) {
  if (anchoBuffer > 0) std::fill(buffer.begin(), buffer.end(), color);
}

void Renderizador::rellenarRect(int x, int y, int ancho, int alto, uint32_t color) {
  if (ancho <= 0 || alto <= 0 || anchoBuffer <= 0) return;
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  const int x1 = int(std::min<int64_t>(int64_t(x) + ancho, anchoBuffer));
  const int y1 = int(std::min<int64_t>(int64_t(y) + alto, altoBuffer));
  if (x0 >= x1 || y0 >= y1) return;
  uint32_t* fila = buffer.data() + size_t(y0) * anchoBuffer;
  for (int r = y0; r < y1; ++r, fila += anchoBuffer) std::fill(fila + x0, fila + x1, color);
}

QImage Renderizador::imagenBuffer() const {
  if (anchoBuffer < 1 || altoBuffer < 1) return QImage();
  return QImage(reinterpret_cast<const uchar*>(buffer.data()), anchoBuffer, altoBuffer, anchoBuffer * 4,
                QImage::Format_RGB32);
}

namespace interno {

int longitudParrafo(const nucleo::Parrafo& p) {
  size_t n = 0;
  for (const auto& f : p.fragmentos) n += f.texto.size();
  return int(std::min<size_t>(n, INT32_MAX));
}

const nucleo::Formato& formatoPorDefecto() {
  static const nucleo::Formato f;
  return f;
}

GeometriaSeccion geometria(const nucleo::Seccion& s, float zoom) {
  GeometriaSeccion g;
  g.ancho = px(s.ancho, zoom);
  g.alto = px(s.alto, zoom);
  g.margenIzq = px(s.margenIzquierdo, zoom);
  g.margenDer = px(s.margenDerecho, zoom);
  g.margenSup = px(s.margenSuperior, zoom);
  g.margenInf = px(s.margenInferior, zoom);
  g.anchoContenido = g.ancho - g.margenIzq - g.margenDer;
  g.altoContenido = std::max(px(40.0f, zoom), g.alto - g.margenSup - g.margenInf);
  g.separacion = px(6.0f, zoom);
  return g;
}

int anchoTextoCuadro(const nucleo::CuadroTexto& c) {
  const int bw = std::max(ref(8.0f), ref(c.ancho));
  const int p = std::max(ref(2.0f), ref(3.0f));
  return std::max(ref(8.0f), bw - 2 * p);
}

// Bresenham over all octants with a square stamp of side 2h + 1. The union of the stamps is, on
// every row, one span: the line is monotone, so the points whose stamps reach a row are
// consecutive and their columns move by at most one per step. Only the points whose stamps can
// touch the array are walked for their rows, and each row is filled once, clipped: a 1000-point
// border at zoom 4 no longer stamps 4001 × 4001 pixels per step.
void recorrerLinea(int ancho, int alto, int x0, int y0, int x1, int y1, int grosor,
                   const std::function<void(int fila, int desde, int hasta)>& tramo) {
  if (ancho <= 0 || alto <= 0) return;
  const int64_t h = std::max(grosor, 1) >> 1;
  const int64_t dx = std::llabs(int64_t(x1) - x0), dy = std::llabs(int64_t(y1) - y0);
  const int64_t sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
  // Rows of points whose stamps may touch the array, within the segment's own rows.
  const int64_t filaMin = std::max<int64_t>(-h, std::min(y0, y1));
  const int64_t filaMax = std::min<int64_t>(int64_t(alto) - 1 + h, std::max(y0, y1));
  if (filaMin > filaMax) return;
  const int64_t nFilas = filaMax - filaMin + 1;
  std::vector<int64_t> minX(size_t(nFilas), INT64_MAX), maxX(size_t(nFilas), INT64_MIN);
  int64_t err = dx - dy, x = x0, y = y0;
  int64_t runIni = INT64_MAX, runFin = INT64_MIN;  // indices of the rows that hold points
  for (;;) {
    if (y >= filaMin && y <= filaMax) {
      const int64_t i = y - filaMin;
      minX[size_t(i)] = std::min(minX[size_t(i)], x);
      maxX[size_t(i)] = std::max(maxX[size_t(i)], x);
      runIni = std::min(runIni, i);
      runFin = std::max(runFin, i);
    } else if ((sy > 0 && y > filaMax) || (sy < 0 && y < filaMin) || dy == 0) {
      break;  // moving away from the array: nothing more can touch it
    }
    if ((sx > 0 && x > int64_t(ancho) - 1 + h) || (sx < 0 && x < -h) || (dx == 0 && (x < -h || x > ancho - 1 + h))) {
      break;
    }
    if (x == x1 && y == y1) break;
    const int64_t e2 = 2 * err;
    if (e2 >= -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  if (runIni > runFin) return;
  const int64_t primera = std::max<int64_t>(0, filaMin + runIni - h);
  const int64_t ultima = std::min<int64_t>(int64_t(alto) - 1, filaMin + runFin + h);
  for (int64_t r = primera; r <= ultima; ++r) {
    // Point rows r - h .. r + h reach row r; columns are monotone along the run of rows, so the
    // extremes sit at the two ends of the overlap.
    const int64_t a = std::max(r - h - filaMin, runIni), b = std::min(r + h - filaMin, runFin);
    if (a > b) continue;
    const int64_t izq = std::min(minX[size_t(a)], minX[size_t(b)]);
    const int64_t der = std::max(maxX[size_t(a)], maxX[size_t(b)]);
    const int64_t c0 = std::max<int64_t>(izq - h, 0), c1 = std::min<int64_t>(der + h, ancho - 1);
    if (c0 > c1) continue;
    tramo(int(r), int(c0), int(c1));
  }
}

void trazarLinea(uint32_t* pixeles, int ancho, int alto, int x0, int y0, int x1, int y1, int grosor, uint32_t color) {
  if (!pixeles) return;
  recorrerLinea(ancho, alto, x0, y0, x1, y1, grosor, [&](int fila, int desde, int hasta) {
    uint32_t* p = pixeles + size_t(fila) * size_t(ancho);
    std::fill(p + desde, p + hasta + 1, color);
  });
}

// Many short thick segments (a thick ellipse outline) would fill the same rows again and
// again: their spans are counted into one difference row per buffer row and filled once.
void trazarPoligonal(uint32_t* pixeles, int ancho, int alto, const std::vector<PuntoR>& puntos, int grosor,
                     uint32_t color) {
  if (!pixeles || ancho <= 0 || alto <= 0 || puntos.size() < 2) return;
  const int h = std::max(grosor, 1) >> 1;
  if (h < 4) {
    for (size_t i = 1; i < puntos.size(); ++i) {
      trazarLinea(pixeles, ancho, alto, puntos[i - 1].x, puntos[i - 1].y, puntos[i].x, puntos[i].y, grosor, color);
    }
    return;
  }
  int64_t yMin = INT64_MAX, yMax = INT64_MIN;
  for (const PuntoR& p : puntos) {
    yMin = std::min<int64_t>(yMin, p.y);
    yMax = std::max<int64_t>(yMax, p.y);
  }
  const int64_t f0 = std::max<int64_t>(0, yMin - h), f1 = std::min<int64_t>(alto - 1, yMax + h);
  if (f0 > f1) return;
  const size_t paso = size_t(ancho) + 1;
  std::vector<int32_t> diferencias(size_t(f1 - f0 + 1) * paso, 0);
  for (size_t i = 1; i < puntos.size(); ++i) {
    recorrerLinea(ancho, alto, puntos[i - 1].x, puntos[i - 1].y, puntos[i].x, puntos[i].y, grosor,
                  [&](int fila, int desde, int hasta) {
                    int32_t* d = diferencias.data() + size_t(fila - f0) * paso;
                    ++d[desde];
                    --d[hasta + 1];
                  });
  }
  for (int64_t r = f0; r <= f1; ++r) {
    const int32_t* d = diferencias.data() + size_t(r - f0) * paso;
    uint32_t* p = pixeles + size_t(r) * size_t(ancho);
    int32_t cuenta = 0;
    for (int x = 0; x < ancho; ++x) {
      cuenta += d[x];
      if (cuenta > 0) p[x] = color;
    }
  }
}

}  // namespace interno
}  // namespace renderizador
