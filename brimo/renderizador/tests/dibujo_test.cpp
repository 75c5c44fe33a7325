#include <gtest/gtest.h>

#include "soporte.h"

using renderizador::LineaL;
using renderizador::Renderizador;
using renderizador::TokenL;

namespace {

constexpr uint32_t kFondo = 0xFF000000u;

// A line of tokens with the given widths ("" for a space), laid out by hand; without fonts
// words draw no glyphs, so only highlights, decorations, selection and caret show.
LineaL linea(const nucleo::Formato& f, std::vector<std::pair<std::string, int>> tokens, int alto = 20,
             int ascenso = 15) {
  LineaL l;
  int offset = 0;
  for (auto& [texto, ancho] : tokens) {
    TokenL t;
    t.texto = texto.empty() ? " " : texto;
    t.esEspacio = texto.empty();
    t.formato = &f;
    t.offset = offset;
    t.ancho = ancho;
    offset += int(t.texto.size());
    l.ancho += ancho;
    l.tokens.push_back(t);
  }
  l.hasta = offset;
  l.alto = alto;
  l.ascenso = ascenso;
  return l;
}

struct Lienzo {
  Renderizador r;
  Lienzo() {
    r.redimensionar(200, 60);
    r.limpiarBuffer(kFondo);
  }
  uint32_t operator()(int x, int y) const { return r.buffer[size_t(y) * 200 + x]; }
  // Rows of column x that are not background.
  std::vector<int> filas(int x) const {
    std::vector<int> v;
    for (int y = 0; y < 60; ++y) {
      if ((*this)(x, y) != kFondo) v.push_back(y);
    }
    return v;
  }
};

}  // namespace

TEST(Dibujo, SubrayadoSegunElTamano) {
  const struct {
    float tamano;
    std::vector<int> filas;
  } casos[] = {{12, {17}}, {30, {18, 19}}, {42, {19, 20, 21}}};
  for (const auto& c : casos) {
    Lienzo l;
    nucleo::Formato f = formato(c.tamano);
    f.subrayado = true;
    f.color = 0xFFFF0000u;
    l.r.dibujarLinea(linea(f, {{"palabra", 50}}), 10, 0, 7, -1, -1, -1, true, 0, 0, -1, -1);
    EXPECT_EQ(l.filas(30), c.filas) << c.tamano;  // baseline at 15
  }
}

TEST(Dibujo, TachadoResaltadoYEspacioJustificado) {
  Lienzo l;
  nucleo::Formato f = formato(12);
  f.tachado = true;
  f.resaltado = 0x80FFFF00u;
  LineaL ln = linea(f, {{"a", 10}, {"", 3}, {"b", 10}}, 20, 20);
  ln.extraEspacio = 2.3f;  // the space becomes 5.3 pixels: highlighted over 6
  l.r.dibujarLinea(ln, 0, 0, 3, -1, -1, -1, true, 0, 0, -1, -1);
  EXPECT_EQ(l(15, 0), 0xFFFFFF00u);  // highlight made opaque
  EXPECT_EQ(l(10, 5), 0xFFFFFF00u);
  EXPECT_EQ(l(15, 5), 0xFFFFFF00u);
  EXPECT_EQ(l(24, 5), 0xFFFFFF00u);  // "b" starts at 15.3: columns 15 to 24
  EXPECT_EQ(l(25, 5), kFondo);
  EXPECT_EQ(l(5, 20 - 6), 0xFF000000u | f.color);  // strike-through at baseline − trunc(20 · 0.32)
  Lienzo sin;
  f.resaltado = 0x00FFFF00u;
  f.tachado = false;
  sin.r.dibujarLinea(linea(f, {{"a", 10}}), 0, 0, 1, -1, -1, -1, true, 0, 0, -1, -1);
  EXPECT_EQ(sin(5, 5), kFondo);
}

TEST(Dibujo, SeleccionQueSigueEnLaLineaSiguiente) {
  const nucleo::Formato f = formato(12);
  for (bool ultima : {false, true}) {
    Lienzo l;
    LineaL ln = linea(f, {{"ab", 20}, {"", 4}, {"cd", 20}});
    ln.x = 5;
    l.r.dibujarLinea(ln, 0, 0, 30, -1, 1, ultima ? 5 : INT32_MAX, ultima, 0, 0, -1, -1);
    // Without fonts prefixes measure 0: the selection starts at the token's left edge.
    EXPECT_EQ(l(5, 3), 0xFFB9D2EEu);
    // On the last line it stops at the end of the text; otherwise 4 pixels past the line's width.
    EXPECT_EQ(l(ultima ? 48 : 52, 3), 0xFFB9D2EEu) << ultima;
    EXPECT_EQ(l(ultima ? 49 : 53, 3), kFondo) << ultima;
  }
  Lienzo vacio;
  nucleo::Formato base;
  renderizador::LineaL ln;
  ln.alto = 20;
  vacio.r.dibujarLinea(ln, 10, 0, 0, -1, 0, INT32_MAX, true, 0, 0, -1, -1);
  EXPECT_EQ(vacio(15, 3), 0xFFB9D2EEu);
  EXPECT_EQ(vacio(16, 3), kFondo);
}

TEST(Dibujo, MarcaOnduladaAlternaFilasBajoLaLineaBase) {
  // The wave keeps just under the baseline (ascent 15): double spacing adds room below the words,
  // not distance between them and their marks.
  const struct {
    int alto;
    int yb;
  } casos[] = {{20, 16}, {40, 16}, {16, 15}};
  for (const auto& c : casos) {
    Lienzo l;
    renderizador::MarcaSubrayado m;
    m.inicio = 1;
    m.fin = 8;
    m.color = 0xFFFF0000u;
    l.r.marcas = {m};
    const nucleo::Formato f = formato(12);
    // Without fonts xDeOffset gives each token's left edge: "a" at 10 and the end of "bcdefgh" at 17.
    LineaL ln = linea(f, {{"a", 0}, {"bcdefgh", 7}}, c.alto);
    ln.x = 10;
    ln.hasta = 8;
    ln.tokens[1].offset = 1;
    ln.tokens[1].ancho = 7;
    l.r.dibujarLinea(ln, 0, 0, 8, -1, -1, -1, true, 0, 0, -1, -1);
    const int yb = c.yb;
    EXPECT_EQ(l.filas(10), (std::vector<int>{yb, yb + 1})) << c.alto;
    EXPECT_EQ(l.filas(12), (std::vector<int>{yb - 2, yb - 1})) << c.alto;
    EXPECT_EQ(l.filas(14), (std::vector<int>{yb, yb + 1})) << c.alto;
    EXPECT_EQ(l.filas(16), (std::vector<int>{yb - 2, yb - 1})) << c.alto;
    EXPECT_TRUE(l.filas(17).empty()) << c.alto;
    EXPECT_TRUE(l.filas(11).empty()) << c.alto;
  }
}

TEST(Dibujo, CursorNormalYDeSobrescritura) {
  const nucleo::Formato f = formato(12);
  Lienzo l;
  l.r.setZoom(1.25f);
  l.r.dibujarLinea(linea(f, {{"ab", 20}}), 10, 0, 2, 0, -1, -1, true, 0, 0, -1, -1);
  EXPECT_EQ(l(10, 0), 0xFF1A6BAFu);
  EXPECT_EQ(l(12, 19), 0xFF1A6BAFu);
  EXPECT_EQ(l(13, 5), kFondo);
  Lienzo s;
  s.r.sobrescribir = true;
  s.r.dibujarLinea(linea(f, {{"ab", 20}}), 10, 0, 2, 0, -1, -1, true, 0, 0, -1, -1);
  EXPECT_EQ(s.filas(10), (std::vector<int>{17, 18, 19}));
  EXPECT_EQ(s(17, 18), 0xFF1A6BAFu);
  EXPECT_EQ(s(18, 18), kFondo);
  // A caret at the end of a line that is not the last belongs to the next line.
  Lienzo fin;
  fin.r.dibujarLinea(linea(f, {{"ab", 20}}), 10, 0, 4, 2, -1, -1, false, 0, 0, -1, -1);
  EXPECT_TRUE(fin.filas(10).empty());
}

TEST(Dibujo, UnCuadradoRotadoNoventaGradosCubreLoMismo) {
  nucleo::NodoForma f;
  f.tipo = nucleo::TipoForma::Cuadrado;
  f.ancho = f.alto = 100;
  f.sinBorde = true;
  f.relleno = 0x00123456u;
  for (float rot : {0.0f, 90.0f}) {
    Renderizador r;
    r.redimensionar(120, 120);
    r.limpiarBuffer(kFondo);
    f.rotacion = rot;
    r.dibujarForma(f, 0, 0);
    int llenos = 0;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 120; ++x) {
        const bool lleno = r.buffer[size_t(y) * 120 + x] == 0xFF123456u;
        EXPECT_EQ(lleno, x < 100 && y < 100) << x << "," << y << " rot " << rot;
        llenos += lleno;
      }
    }
    EXPECT_EQ(llenos, 10000);
  }
}

TEST(Dibujo, UnBordeDeMilPuntosAZoomCuatro) {
  Renderizador r;
  r.setZoom(4.0f);
  r.redimensionar(300, 200);
  r.limpiarBuffer(kFondo);
  nucleo::NodoForma f;
  f.tipo = nucleo::TipoForma::Rectangulo;
  f.ancho = f.alto = 14400;
  f.grosorBorde = 1000;
  // The right edge at column 150: its 4001-pixel stamp covers the whole view.
  r.dibujarForma(f, 150 - 57600, -100);
  for (uint32_t p : r.buffer) ASSERT_EQ(p, 0xFF1A6BAFu);
}

TEST(Dibujo, MarcoYAsasDelElementoElegido) {
  Renderizador r;
  r.redimensionar(200, 200);
  r.limpiarBuffer(kFondo);
  r.dibujarSeleccionElemento(50, 60, 80, 40, true);
  EXPECT_EQ(r.buffer[size_t(59) * 200 + 89], 0xFFFFFFFFu);   // top middle handle, white inside
  EXPECT_EQ(r.buffer[size_t(59) * 200 + 70], 0xFF1A6BAFu);   // frame one pixel outside
  EXPECT_EQ(r.buffer[size_t(60 - 10) * 200 + 90], 0xFF1A6BAFu);  // the rotation stem
  EXPECT_EQ(r.buffer[size_t(60) * 200 + 70], kFondo);
}
