/*
 * Checks the renderer's basic operations without any document: the limits of zoom and scroll,
 * resizing, clipped fills and thick lines. Lines are compared with a plain reference that tests
 * each stamp pixel against the array, so the clipped version must give exactly the same pixels.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "renderizador/renderizador.h"
#include "renderizador/renderizador_interno.h"

using renderizador::Renderizador;
using renderizador::interno::trazarLinea;

// Both limits are accepted as they are, 0.26 shows that values just inside are not rounded to the
// limit, and a negative request ends at the lower one.
TEST(Primitivas, ElZoomQuedaEntreUnCuartoYCuatro) {
  const struct {
    float pedido, queda;
  } casos[] = {{5.0f, 4.0f}, {0.1f, 0.25f}, {0.25f, 0.25f}, {0.26f, 0.26f}, {1.5f, 1.5f}, {-3.0f, 0.25f}};
  for (const auto& c : casos) {
    Renderizador r;
    r.setZoom(c.pedido);
    EXPECT_FLOAT_EQ(r.zoom, c.queda) << c.pedido;
  }
}

// Nothing is rendered here, so the document height is set by hand. The furthest scroll is height
// minus view, 1000 - 200 = 800, and 0 when the document is shorter than the view.
TEST(Primitivas, ElScrollNoPasaDelDocumento) {
  Renderizador r;
  r.redimensionar(100, 200);
  r.altoDocumento = 150;
  r.scrollear(80);
  EXPECT_EQ(r.scrollY, 0);
  r.altoDocumento = 1000;
  r.scrollY = 50;
  r.scrollear(-1000);
  EXPECT_EQ(r.scrollY, 0);
  r.scrollear(5000);
  EXPECT_EQ(r.scrollY, 800);
}

TEST(Primitivas, RedimensionarIgnoraTamanosVaciosYConservaLosPixeles) {
  Renderizador r;
  r.redimensionar(8, 4);
  r.limpiarBuffer(0xFF123456u);
  r.redimensionar(0, 300);
  r.redimensionar(800, -1);
  // Asking for the current size again must not clear the buffer: index 31 is the last of the 8 × 4
  // pixels.
  r.redimensionar(8, 4);
  ASSERT_EQ(r.anchoBuffer, 8);
  ASSERT_EQ(r.altoBuffer, 4);
  EXPECT_EQ(r.buffer[31], 0xFF123456u);
}

TEST(Primitivas, UnBufferImposibleNoDejaNingunBuffer) {
  Renderizador r;
  r.redimensionar(10, 10);
  // Ten billion pixels, about 40 GB. The old 10 × 10 buffer is not kept, and both sizes drop to 0
  // so that they still agree with the empty vector.
  r.redimensionar(100000, 100000);
  EXPECT_EQ(r.anchoBuffer, 0);
  EXPECT_EQ(r.altoBuffer, 0);
  EXPECT_TRUE(r.buffer.empty());
  r.rellenarRect(0, 0, 5, 5, 1);  // no buffer: nothing to write
}

TEST(Primitivas, ElRellenoSeRecortaAlBuffer) {
  Renderizador r;
  r.redimensionar(20, 20);
  r.limpiarBuffer(0);
  // Of the columns and rows -5 to 4 only 0 to 4 are inside, hence 25 pixels. The next two fills,
  // one outside and one of zero width, would leave a 9.
  r.rellenarRect(-5, -5, 10, 10, 7);
  r.rellenarRect(30, 30, 10, 10, 9);
  r.rellenarRect(2, 2, 0, 5, 9);
  int llenos = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const uint32_t p = r.buffer[size_t(y) * 20 + x];
      EXPECT_EQ(p, (x < 5 && y < 5) ? 7u : 0u) << x << "," << y;
      llenos += p != 0;
    }
  }
  EXPECT_EQ(llenos, 25);
}

namespace {

// Painted means non-zero, so lines checked this way need a colour other than 0.
std::set<std::pair<int, int>> pixelesDe(const std::vector<uint32_t>& p, int ancho) {
  std::set<std::pair<int, int>> s;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i]) s.insert({int(i) % ancho, int(i) / ancho});
  }
  return s;
}

// The line as written plainly: every stamp pixel that lies inside the array.
std::vector<uint32_t> lineaIngenua(int ancho, int alto, int x0, int y0, int x1, int y1, int grosor) {
  std::vector<uint32_t> p(size_t(ancho) * alto, 0);
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0), sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
  int err = dx - dy, x = x0, y = y0;
  // The stamp is 2h + 1 wide, so an even thickness gains a pixel: 1 stays 1, 2 gives 3 and 4 gives
  // 5.
  const int h = grosor >> 1;
  for (;;) {
    for (int j = -h; j <= h; ++j) {
      for (int i = -h; i <= h; ++i) {
        if (x + i >= 0 && x + i < ancho && y + j >= 0 && y + j < alto) p[size_t(y + j) * ancho + x + i] = 1;
      }
    }
    // Tested after stamping, so the end point is painted and a line of zero length still leaves
    // one stamp.
    if (x == x1 && y == y1) break;
    // Both tests use the same e2, so one step can move diagonally. From (0, 0) to (4, 2) err
    // starts at 2 and e2 is 4: x and y both advance, to (1, 1).
    const int e2 = 2 * err;
    if (e2 >= -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return p;
}

}  // namespace

TEST(Primitivas, LineaDeBresenhamDe00A42) {
  std::vector<uint32_t> p(10 * 10, 0);
  trazarLinea(p.data(), 10, 10, 0, 0, 4, 2, 1, 1);
  const std::set<std::pair<int, int>> esperados = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
  EXPECT_EQ(pixelesDe(p, 10), esperados);

  std::vector<uint32_t> gruesa(10 * 10, 0);
  // The same line moved by (3, 3), with thickness 2 and therefore 3 × 3 stamps.
  trazarLinea(gruesa.data(), 10, 10, 3, 3, 7, 5, 2, 1);
  std::set<std::pair<int, int>> cuadrados;
  for (auto [x, y] : esperados) {
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) cuadrados.insert({x + 3 + i, y + 3 + j});
  }
  EXPECT_EQ(pixelesDe(gruesa, 10), cuadrados);
}

TEST(Primitivas, LaLineaRecortadaPintaLoMismoQueLaIngenua) {
  // Includes lines that cross the view with both ends outside, one that misses it, a single point
  // and stamps larger than the 40 × 40 view.
  const struct {
    int x0, y0, x1, y1, grosor;
  } casos[] = {
      {-20, 5, 50, 12, 1},  {5, -30, 12, 60, 3},   {39, 39, -10, -3, 5}, {-50, -50, 90, 90, 9},
      {0, 20, 39, 20, 4},   {20, 0, 20, 39, 7},    {-5, 45, 45, -5, 2},  {10, 10, 10, 10, 11},
      {-100, 3, -60, 30, 81}, {60, 60, 200, 220, 1}, {3, 38, 37, 1, 20},  {-30, 10, 70, 11, 61},
  };
  for (const auto& c : casos) {
    std::vector<uint32_t> p(40 * 40, 0);
    trazarLinea(p.data(), 40, 40, c.x0, c.y0, c.x1, c.y1, c.grosor, 1);
    EXPECT_EQ(p, lineaIngenua(40, 40, c.x0, c.y0, c.x1, c.y1, c.grosor))
        << c.x0 << "," << c.y0 << " → " << c.x1 << "," << c.y1 << " g" << c.grosor;
  }
}

TEST(Primitivas, UnBordeDeMilPuntosAZoomCuatroSeTrazaSinDesbordar) {
  // 4001 × 4001 stamps over tens of thousands of steps: only the buffer is written, once per row.
  std::vector<uint32_t> p(size_t(800) * 600, 0);
  // The line follows y = 0.75 · x, the diagonal of the view. Stamping plainly would take 60001
  // steps of 16 million pixels each.
  trazarLinea(p.data(), 800, 600, -29600, -22200, 30400, 22800, 4000, 0xFF1A6BAFu);
  size_t pintados = 0;
  for (uint32_t v : p) pintados += v != 0;
  EXPECT_EQ(pintados, p.size());  // the line's 4001-pixel band covers the whole view
}
