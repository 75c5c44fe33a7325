/*
 * Draws small presentations into in-memory targets and checks the pixels, against fixed colours or
 * against a second target drawn step by step with plain cairo calls. Backgrounds and shapes are
 * drawn by a Renderizador that was not initialised; the fade comparison, whose slides hold text,
 * calls inicializar first. Where several elements share a slide and their order matters, the test
 * sets their layer. The comparisons are byte for byte, so both targets need the same size, scale
 * and starting content.
 */
#include "renderizador/renderizador.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "lienzo.h"
#include "nucleo/presentacion.h"

namespace {

using renderizador::Renderizador;

// Borderless, so that a checked pixel holds the fill alone. The tests pass type 0 for an ellipse
// and 5 for a star.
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

// Black leaves and white enters, so in a fade any colour channel reads directly as the entered
// slide's share of 255.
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
  // An unknown aspect, here 7, falls back to the 1280 × 720 of aspect 0.
  const Caso casos[] = {{0, 1280, 720}, {1, 1024, 768}, {2, 720, 1280}, {7, 1280, 720}};
  for (const Caso& c : casos) {
    nucleo::Presentacion p;
    p.aspecto = c.aspecto;
    p.diapositivas.resize(1);
    p.diapositivas[0].fondo = 0xFF00FF00;
    // Larger than every slide size, so the pixel just past the right or bottom edge exists and
    // must stay untouched.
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
  // The slide's background was left at its default, which is opaque white.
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
    // Maps the 1280 × 720 slide onto the 64 × 36 target.
    cairo_scale(l.cr, 0.05, 0.05);
    // A new Renderizador for each case, so no fade starts from ends kept by the previous one.
    Renderizador r;
    r.dibujarTransicion(l.cr, p, p.diapositivas[0], p.diapositivas[1], t, c.p);
    // For instance, 0.15625 × 255 = 39.8, read as 40. Progress 3 is clamped to 1 and gives the
    // finished fade.
    EXPECT_NEAR(l.rojo(30, 20), c.gris, 1) << c.p;
    EXPECT_EQ(l.alfa(30, 20), 255);
  }
}

TEST(Renderizador, EmpujeALaIzquierdaYSinTransicion) {
  nucleo::Presentacion p = blancoYNegro();
  Lienzo l(1280, 720);
  Renderizador r;
  // At progress 0.5 the slides have moved half of 1280, so the seam falls exactly between pixels
  // 639 and 640; vertically it falls between 359 and 360.
  r.dibujarTransicion(l.cr, p, p.diapositivas[0], p.diapositivas[1], nucleo::Transicion{2, 0}, 0.5);
  EXPECT_EQ(l.pixel(639, 300), 0xFF000000u);  // the old slide, shifted by -640
  EXPECT_EQ(l.pixel(640, 300), 0xFFFFFFFFu);  // the new one entering from the right
  r.dibujarTransicion(l.cr, p, p.diapositivas[0], p.diapositivas[1], nucleo::Transicion{2, 3}, 0.5);
  EXPECT_EQ(l.pixel(600, 359), 0xFFFFFFFFu);  // down: the new slide comes from the top
  EXPECT_EQ(l.pixel(600, 360), 0xFF000000u);
  // Type 0 has no intermediate frames: even at progress 0.1 the new slide is shown whole.
  r.dibujarTransicion(l.cr, p, p.diapositivas[0], p.diapositivas[1], nucleo::Transicion{0, 0}, 0.1);
  EXPECT_EQ(l.pixel(10, 10), 0xFFFFFFFFu);
}

TEST(Renderizador, UnFondoTransparenteDejaElDestinoComoEstaba) {
  nucleo::Presentacion p;
  p.diapositivas.resize(1);
  p.diapositivas[0].fondo = 0;
  Lienzo l(20, 20);
  // Paints the target blue first: a background of alpha 0 must neither clear it nor tint it.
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
  // Replaces the star; the next frame repaints the opaque white background, which erases it from
  // the same target.
  p.diapositivas[0].elementos = {b};
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  // The box's left edge is at x = 20, so the stroke covers 17 to 23: pixels 17 and 22 are its
  // outermost ones, 16 is background and 23 is fill.
  EXPECT_EQ(l.pixel(17, 50), 0xFF0000FFu);
  EXPECT_EQ(l.pixel(22, 50), 0xFF0000FFu);
  EXPECT_EQ(l.pixel(16, 50), 0xFFFFFFFFu);
  EXPECT_EQ(l.pixel(23, 50), 0xFFFFFFFFu);
}

TEST(Renderizador, ElementoRotadoGiraSobreSuCentro) {
  nucleo::Presentacion p;
  p.diapositivas.resize(1);
  // The box is centred on (50, 50). Turned 90 degrees it spans x from 40 to 60 and y from 0 to
  // 100, so (50, 5) becomes covered and (10, 50) is uncovered.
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
  // This track brings the scale to 0, which would make the transform impossible to invert.
  escalaCero.pistas.push_back({2, {{0, 0, nucleo::TipoInterpolacion::Lineal}}});
  el.push_back(escalaCero);
  nucleo::Elemento enorme = forma(10, 10, 30, 30, 0xFF00FF00, 0);
  // One factor of 1e300 is still a finite double; the product of two exceeds the largest one,
  // about 1.8e308. Hence two tracks.
  enorme.pistas.push_back({2, {{0, 1e300, nucleo::TipoInterpolacion::Lineal}}});
  enorme.pistas.push_back({2, {{0, 1e300, nucleo::TipoInterpolacion::Lineal}}});
  el.push_back(enorme);
  el.push_back(forma(50, 50, 40, 40, 0xFFFF0000));
  // Layers follow the list order, so the red shape is drawn after every degenerate one and shows
  // whether the context survived them.
  for (size_t i = 0; i < el.size(); ++i) el[i].capa = int32_t(i);
  Lienzo l(100, 100);
  Renderizador r;
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  EXPECT_EQ(cairo_status(l.cr), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(l.pixel(70, 70), 0xFFFF0000u);
  renderizador::EstadoElemento s;
  s.ancho = s.alto = 10;
  // Passes a state that is not finite straight to dibujarElemento, without resolverEstado in
  // between.
  s.x = std::nan("");
  r.dibujarElemento(l.cr, el.back(), s);
  EXPECT_EQ(cairo_status(l.cr), CAIRO_STATUS_SUCCESS);
}

TEST(Renderizador, OpacidadPorGrupoRecortadoDaLosMismosPixeles) {
  // A rotated, bordered star at 0.5 and a plain group over the whole target must agree exactly.
  nucleo::Elemento e = forma(30.3, 20.7, 120, 80, 0xFF3366CC, 5);
  // A reference into the element: the later changes through it alter what is drawn.
  auto& f = std::get<nucleo::ContenidoForma>(e.contenido);
  f.sinBorde = false;
  f.grosor = 2;
  f.borde = 0xC0FF8800;
  e.rotacion = 33;
  e.opacidad = 0.5;
  Renderizador r;
  const auto s = Renderizador::resolverEstado(e, -1, nucleo::Dimensiones{});
  Lienzo a(200, 150), b(200, 150);
  // Both targets get the same opaque colour, so the blending with what lies beneath is compared
  // too.
  for (Lienzo* l : {&a, &b}) {
    cairo_set_source_rgb(l->cr, 0.9, 0.8, 0.1);
    cairo_paint(l->cr);
  }
  r.dibujarElemento(a.cr, e, s);
  cairo_save(b.cr);
  // Half of 120 × 80 is (60, 40): the origin moves to the box's centre, turns there and moves
  // back, so the content is drawn from the box's own corner.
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
  // The state is resolved again because the opacity and rotation have changed; the earlier one
  // still holds 0.5 and 33 degrees.
  r.dibujarElemento(c.cr, e, Renderizador::resolverEstado(e, -1, nucleo::Dimensiones{}));
  EXPECT_EQ(c.pixel(90, 60), 0xFF000000u);
}

// Two slides as a teacher makes them: translucent and rotated shapes, text, an element fading in.
nucleo::Presentacion dosDiapositivasConTexto() {
  // Fractional positions and rotation give antialiased edges, where a small difference in blending
  // would show first.
  nucleo::Presentacion p;
  p.diapositivas.resize(2);
  p.diapositivas[0].fondo = 0xFFF4F1E8;
  p.diapositivas[0].duracion = 4;
  // Alpha 0xC0, so the leaving slide shows through the entered one even late in the fade; a blend
  // that took the entered slide for opaque would differ.
  p.diapositivas[1].fondo = 0xC0203040;
  nucleo::Elemento a = forma(100.3, 80.6, 400, 300, 0x80FF2200, 5);
  a.rotacion = 17;
  std::get<nucleo::ContenidoForma>(a.contenido).sinBorde = false;
  p.diapositivas[0].elementos.push_back(a);
  nucleo::Elemento t;
  t.x = 600.5;
  t.y = 90;
  t.ancho = 500;
  t.alto = 200;
  nucleo::ContenidoTexto texto;
  nucleo::Fragmento f;
  f.texto = "Ciclo del agua\nevaporación y lluvia";
  f.tamano = 28;
  f.color = 0xFF102030;
  texto.fragmentos.push_back(f);
  t.contenido = texto;
  p.diapositivas[0].elementos.push_back(t);
  p.diapositivas[1].elementos.push_back(t);
  nucleo::Elemento b = forma(300, 300, 500, 200, 0xFF33AA55, 0);
  b.opacidad = 0.6;
  p.diapositivas[1].elementos.push_back(b);
  return p;
}

// The fade as it was always drawn: both slides, the entered one through an opacity group.
void fundidoDeReferencia(Renderizador& r, cairo_t* cr, const nucleo::Presentacion& p, double e) {
  // The leaving slide is drawn at its duration, the state it ends in, and the entered one at time
  // 0, before its animations advance.
  r.dibujarFrame(cr, p, p.diapositivas[0], p.diapositivas[0].duracion);
  cairo_push_group(cr);
  r.dibujarFrame(cr, p, p.diapositivas[1], 0);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, e);
}

// Both targets must have the same size, since the byte count comes from the first alone. Flushing
// comes before the memory is read.
bool mismosPixeles(Lienzo& a, Lienzo& b) {
  cairo_surface_flush(a.superficie);
  cairo_surface_flush(b.superficie);
  const size_t n = size_t(cairo_image_surface_get_stride(a.superficie)) * size_t(cairo_image_surface_get_height(a.superficie));
  return std::memcmp(cairo_image_surface_get_data(a.superficie), cairo_image_surface_get_data(b.superficie), n) == 0;
}

TEST(Renderizador, FundidoDesdeSusExtremosDaLosMismosPixeles) {
  nucleo::Presentacion p = dosDiapositivasConTexto();
  const nucleo::Transicion t{1, 0};
  // Two renderers, so the reference shares no cached ends, fonts or pictures with the one being
  // tested.
  Renderizador r, ref;
  ASSERT_TRUE(r.inicializar());
  ASSERT_TRUE(ref.inicializar());
  struct Caso {
    int ancho;
    double progreso;
  };
  // Successive frames of one fade at two show sizes, then back to the first (a new pair of ends).
  const Caso casos[] = {{960, 0.1}, {960, 0.5}, {960, 0.9}, {1366, 0.3}, {1366, 0.7}, {960, 0.6}};
  for (const Caso& c : casos) {
    // Integer division: 1366 gives 768, not 768.375. The vertical scale is therefore taken from
    // the rounded height and differs slightly from the horizontal one.
    const int alto = c.ancho * 720 / 1280;
    Lienzo a(c.ancho, alto), b(c.ancho, alto);
    for (Lienzo* l : {&a, &b}) cairo_scale(l->cr, c.ancho / 1280.0, alto / 720.0);
    r.dibujarTransicion(a.cr, p, p.diapositivas[0], p.diapositivas[1], t, c.progreso);
    // The same smoothstep as the transition applies: progress 0.1 gives 0.028 and 0.9 gives 0.972.
    // The reference takes the eased value.
    const double e = c.progreso * c.progreso * (3 - 2 * c.progreso);
    fundidoDeReferencia(ref, b.cr, p, e);
    EXPECT_TRUE(mismosPixeles(a, b)) << c.ancho << " " << c.progreso;
  }
  // An edit between two frames shows at once: the ends are not reused for another slide.
  {
    Lienzo a(960, 540), b(960, 540);
    for (Lienzo* l : {&a, &b}) cairo_scale(l->cr, 0.75, 0.75);
    // The slides are edited in place and keep their addresses, so recognising them by address
    // alone would show the old picture. Each slide gets one change, so both ends must be renewed.
    p.diapositivas[1].elementos[1].x += 200;
    std::get<nucleo::ContenidoTexto>(p.diapositivas[0].elementos[1].contenido).fragmentos[0].texto = "Otro título";
    r.dibujarTransicion(a.cr, p, p.diapositivas[0], p.diapositivas[1], t, 0.5);
    // Smoothstep leaves 0.5 at 0.5, so the progress can be passed as the alpha.
    fundidoDeReferencia(ref, b.cr, p, 0.5);
    EXPECT_TRUE(mismosPixeles(a, b));
  }
  // Inside a caller's group over a painted target the ends are not used, with the same result.
  {
    Lienzo a(640, 360), b(640, 360);
    for (Lienzo* l : {&a, &b}) {
      cairo_set_source_rgba(l->cr, 0.2, 0.9, 0.1, 0.5);
      cairo_paint(l->cr);
      cairo_scale(l->cr, 0.5, 0.5);
      cairo_push_group(l->cr);
    }
    r.dibujarTransicion(a.cr, p, p.diapositivas[0], p.diapositivas[1], t, 0.5);
    fundidoDeReferencia(ref, b.cr, p, 0.5);
    // Drawing went into the groups, so each must be painted back onto its own target before the
    // pixels can be compared.
    for (Lienzo* l : {&a, &b}) {
      cairo_pop_group_to_source(l->cr);
      cairo_paint(l->cr);
    }
    EXPECT_TRUE(mismosPixeles(a, b));
  }
}

}  // namespace
