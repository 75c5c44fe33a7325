#include "renderizador/renderizador.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "lienzo.h"
#include "nucleo/presentacion.h"

namespace {

using renderizador::Renderizador;

nucleo::Elemento forma(double x, double y, double w, double h, uint32_t relleno, uint8_t tipo = 2) {
  nucleo::Elemento e;
  e.x = x;
  e.y = y;
  e.ancho = w;
  e.alto = h;
  nucleo::ContenidoForma f;
  f.tipo = nucleo::TipoForma(tipo);
  f.relleno = relleno;
  f.sinBorde = true;
  e.contenido = f;
  return e;
}

nucleo::Presentacion blancoYNegro() {
  nucleo::Presentacion p;
  p.diapositivas.resize(2);
  p.diapositivas[0].fondo = 0xFF000000;
  p.diapositivas[1].fondo = 0xFFFFFFFF;
  return p;
}

TEST(Renderizador, TamanoDeDiapositivaPorAspecto) {
  struct Caso {
    uint8_t aspecto;
    int w, h;
  };
  const Caso casos[] = {{0, 1280, 720}, {1, 1024, 768}, {2, 720, 1280}, {7, 1280, 720}};
  for (const Caso& c : casos) {
    nucleo::Presentacion p;
    p.aspecto = c.aspecto;
    p.diapositivas.resize(1);
    p.diapositivas[0].fondo = 0xFF00FF00;
    Lienzo l(1400, 1400);
    Renderizador r;
    r.dibujarDiapositiva(l.cr, p, p.diapositivas[0]);
    EXPECT_EQ(l.pixel(c.w - 1, c.h - 1), 0xFF00FF00u) << int(c.aspecto);
    EXPECT_EQ(l.pixel(c.w, c.h - 1), 0u) << int(c.aspecto);
    EXPECT_EQ(l.pixel(c.w - 1, c.h), 0u) << int(c.aspecto);
  }
}

TEST(Renderizador, FormaSemitransparenteSobreBlanco) {
  nucleo::Presentacion p;
  p.diapositivas.resize(1);
  p.diapositivas[0].elementos.push_back(forma(10, 10, 50, 50, 0x7FFF0000));  // alpha 127: 255 − 127 = 128 of white stays
  Lienzo l(100, 100);
  Renderizador r;
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  EXPECT_EQ(l.pixel(30, 30), 0xFFFF8080u);
  EXPECT_EQ(l.pixel(80, 80), 0xFFFFFFFFu);
}

TEST(Renderizador, FundidoEntreNegroYBlanco) {
  nucleo::Presentacion p = blancoYNegro();
  nucleo::Transicion t{1, 0};
  struct Caso {
    double p;
    int gris;
  };
  // Smoothstep: 0.5 gives half the new slide, 0.25 gives 0.15625.
  const Caso casos[] = {{0, 0}, {0.25, 40}, {0.5, 128}, {1, 255}, {3, 255}};
  for (const Caso& c : casos) {
    Lienzo l(64, 36);
    cairo_scale(l.cr, 0.05, 0.05);
    Renderizador r;
    r.dibujarTransicion(l.cr, p, p.diapositivas[0], p.diapositivas[1], t, c.p);
    EXPECT_NEAR(l.rojo(30, 20), c.gris, 1) << c.p;
    EXPECT_EQ(l.alfa(30, 20), 255);
  }
}

TEST(Renderizador, EmpujeALaIzquierdaYSinTransicion) {
  nucleo::Presentacion p = blancoYNegro();
  Lienzo l(1280, 720);
  Renderizador r;
  r.dibujarTransicion(l.cr, p, p.diapositivas[0], p.diapositivas[1], nucleo::Transicion{2, 0}, 0.5);
  EXPECT_EQ(l.pixel(639, 300), 0xFF000000u);  // the old slide, shifted by -640
  EXPECT_EQ(l.pixel(640, 300), 0xFFFFFFFFu);  // the new one entering from the right
  r.dibujarTransicion(l.cr, p, p.diapositivas[0], p.diapositivas[1], nucleo::Transicion{2, 3}, 0.5);
  EXPECT_EQ(l.pixel(600, 359), 0xFFFFFFFFu);  // down: the new slide comes from the top
  EXPECT_EQ(l.pixel(600, 360), 0xFF000000u);
  r.dibujarTransicion(l.cr, p, p.diapositivas[0], p.diapositivas[1], nucleo::Transicion{0, 0}, 0.1);
  EXPECT_EQ(l.pixel(10, 10), 0xFFFFFFFFu);
}

TEST(Renderizador, UnFondoTransparenteDejaElDestinoComoEstaba) {
  nucleo::Presentacion p;
  p.diapositivas.resize(1);
  p.diapositivas[0].fondo = 0;
  Lienzo l(20, 20);
  cairo_set_source_rgb(l.cr, 0, 0, 1);
  cairo_paint(l.cr);
  Renderizador r;
  r.dibujarDiapositiva(l.cr, p, p.diapositivas[0]);
  EXPECT_EQ(l.pixel(5, 5), 0xFF0000FFu);
}

TEST(Renderizador, EstrellaYBordeRedondo) {
  nucleo::Presentacion p;
  p.diapositivas.resize(1);
  nucleo::Elemento e = forma(0, 0, 100, 100, 0xFF000000, 5);
  p.diapositivas[0].elementos.push_back(e);
  Lienzo l(100, 100);
  Renderizador r;
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  EXPECT_GT(l.alfa(50, 1), 0);     // the top point touches the top edge
  EXPECT_EQ(l.alfa(50, 50), 255);  // centre
  EXPECT_EQ(l.rojo(2, 2), 255);    // corner: white background
  EXPECT_EQ(l.alfa(50, 72), 255);  // inner radius 19 px: below the centre, inside
  // Thick border: 6 px centred on the outline, half of it outside the box.
  nucleo::Elemento b = forma(20, 20, 60, 60, 0xFFFFFFFF);
  std::get<nucleo::ContenidoForma>(b.contenido).sinBorde = false;
  std::get<nucleo::ContenidoForma>(b.contenido).grosor = 2;
  std::get<nucleo::ContenidoForma>(b.contenido).borde = 0xFF0000FF;
  p.diapositivas[0].elementos = {b};
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  EXPECT_EQ(l.pixel(17, 50), 0xFF0000FFu);
  EXPECT_EQ(l.pixel(22, 50), 0xFF0000FFu);
  EXPECT_EQ(l.pixel(16, 50), 0xFFFFFFFFu);
  EXPECT_EQ(l.pixel(23, 50), 0xFFFFFFFFu);
}

TEST(Renderizador, ElementoRotadoGiraSobreSuCentro) {
  nucleo::Presentacion p;
  p.diapositivas.resize(1);
  nucleo::Elemento e = forma(0, 40, 100, 20, 0xFF000000);
  e.rotacion = 90;
  p.diapositivas[0].elementos.push_back(e);
  Lienzo l(100, 100);
  Renderizador r;
  r.dibujarFrame(l.cr, p, p.diapositivas[0], -1);
  EXPECT_EQ(l.pixel(50, 5), 0xFF000000u);
  EXPECT_EQ(l.pixel(10, 50), 0xFFFFFFFFu);
}

// A zero-sized ellipse or a transform that is not finite would put the context in an error state,
// and every element after it would vanish.
TEST(Renderizador, UnElementoSinTamanoNoBorraLosSiguientes) {
  nucleo::Presentacion p;
  p.diapositivas.resize(1);
  auto& el = p.diapositivas[0].elementos;
  el.push_back(forma(10, 10, 0, 30, 0xFF00FF00, 0));
  el.push_back(forma(10, 10, 30, 0, 0xFF00FF00, 0));
  nucleo::Elemento escalaCero = forma(10, 10, 30, 30, 0xFF00FF00, 0);
  escalaCero.pistas.push_back({2, {{0, 0, nucleo::TipoInterpolacion::Lineal}}});
  el.push_back(escalaCero);
  nucleo::Elemento enorme = forma(10, 10, 30, 30, 0xFF00FF00, 0);
  enorme.pistas.push_back({2, {{0, 1e300, nucleo::TipoInterpolacion::Lineal}}});
  enorme.pistas.push_back({2, {{0, 1e300, nucleo::TipoInterpolacion::Lineal}}});
  el.push_back(enorme);
  el.push_back(forma(50, 50, 40, 40, 0xFFFF0000));
  for (size_t i = 0; i < el.size(); ++i) el[i].capa = int32_t(i);
  Lienzo l(100, 100);
  Renderizador r;
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  EXPECT_EQ(cairo_status(l.cr), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(l.pixel(70, 70), 0xFFFF0000u);
  renderizador::EstadoElemento s;
  s.ancho = s.alto = 10;
  s.x = std::nan("");
  r.dibujarElemento(l.cr, el.back(), s);
  EXPECT_EQ(cairo_status(l.cr), CAIRO_STATUS_SUCCESS);
}

TEST(Renderizador, OpacidadPorGrupoRecortadoDaLosMismosPixeles) {
  // A rotated, bordered star at 0.5 and a plain group over the whole target must agree exactly.
  nucleo::Elemento e = forma(30.3, 20.7, 120, 80, 0xFF3366CC, 5);
  auto& f = std::get<nucleo::ContenidoForma>(e.contenido);
  f.sinBorde = false;
  f.grosor = 2;
  f.borde = 0xC0FF8800;
  e.rotacion = 33;
  e.opacidad = 0.5;
  Renderizador r;
  const auto s = Renderizador::resolverEstado(e, -1, nucleo::Dimensiones{});
  Lienzo a(200, 150), b(200, 150);
  for (Lienzo* l : {&a, &b}) {
    cairo_set_source_rgb(l->cr, 0.9, 0.8, 0.1);
    cairo_paint(l->cr);
  }
  r.dibujarElemento(a.cr, e, s);
  cairo_save(b.cr);
  cairo_translate(b.cr, e.x + 60, e.y + 40);
  cairo_rotate(b.cr, 33 * 3.14159265358979323846 / 180);
  cairo_translate(b.cr, -60, -40);
  cairo_push_group(b.cr);
  r.dibujarContenido(b.cr, e, 120, 80);
  cairo_pop_group_to_source(b.cr);
  cairo_paint_with_alpha(b.cr, 0.5);
  cairo_restore(b.cr);
  cairo_surface_flush(a.superficie);
  cairo_surface_flush(b.superficie);
  EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(a.superficie), cairo_image_surface_get_data(b.superficie),
                        size_t(cairo_image_surface_get_stride(a.superficie)) * 150),
            0);
  // And an opacity of 0.9995 draws without a group, at full strength.
  e.opacidad = 0.9995;
  e.rotacion = 0;
  f.sinBorde = true;
  f.relleno = 0xFF000000;
  Lienzo c(200, 150);
  r.dibujarElemento(c.cr, e, Renderizador::resolverEstado(e, -1, nucleo::Dimensiones{}));
  EXPECT_EQ(c.pixel(90, 60), 0xFF000000u);
}

}  // namespace
