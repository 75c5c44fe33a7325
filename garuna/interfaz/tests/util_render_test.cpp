/*
 * Checks the functions that turn a slide or a transition into a QImage: its size, its format, who
 * owns the pixels, and the pixels themselves. The expected pictures are drawn separately with
 * cairo on a new surface by a second renderer and compared pixel by pixel. Images are also kept
 * while others are drawn, because a result must not change once the caller holds it.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>

#include "renderizador/renderizador.h"
#include "interfaz/util_render.h"
#include "nucleo/presentacion.h"

TEST(UtilRender, AltoTruncadoDesdeElAspecto) {
  renderizador::Renderizador r;
  ASSERT_TRUE(r.inicializar());
  // Heights are truncated: 296 × 9 / 16 = 166.5 gives 166, and 100 × 16 / 9 = 177.8 gives 177.
  // Widths of zero or less give a 1 × 1 image, and the unknown aspect 7 is drawn as aspect 0.
  const struct {
    uint8_t aspecto;
    int ancho;
    QSize tamano;
  } casos[] = {
      {0, 296, {296, 166}}, {2, 100, {100, 177}}, {0, 1281, {1281, 720}}, {0, 0, {1, 1}},
      {0, -5, {1, 1}},      {1, 512, {512, 384}}, {7, 296, {296, 166}},
  };
  for (const auto& c : casos) {
    nucleo::Presentacion p;
    p.aspecto = c.aspecto;
    const QImage imagen = interfaz::renderizarFrame(r, p, p.diapositivas[0], -1, c.ancho);
    EXPECT_EQ(imagen.size(), c.tamano) << int(c.aspecto) << " " << c.ancho;
    EXPECT_EQ(imagen.format(), QImage::Format_ARGB32_Premultiplied);
  }
}

TEST(UtilRender, LaImagenEsDuenaDeSusPixeles) {
  renderizador::Renderizador r;
  ASSERT_TRUE(r.inicializar());
  QImage imagen;
  {
    // The presentation dies with this block, and the image is read after it.
    nucleo::Presentacion p;
    p.diapositivas[0].fondo = 0xFF336699;
    imagen = interfaz::renderizarFrame(r, p, p.diapositivas[0], -1, 64);
  }
  EXPECT_EQ(imagen.pixel(10, 10), 0xFF336699u);
}

TEST(UtilRender, UnaSuperficieImposibleDaUnaImagenNula) {
  renderizador::Renderizador r;
  ASSERT_TRUE(r.inicializar());
  nucleo::Presentacion p;
  // 1 << 20 is 1,048,576 px, far beyond the largest image surface cairo creates. The failure must
  // come back as a null image.
  EXPECT_TRUE(interfaz::renderizarFrame(r, p, p.diapositivas[0], -1, 1 << 20).isNull());
  EXPECT_TRUE(interfaz::renderizarTransicion(r, p, p.diapositivas[0], p.diapositivas[0], {}, 0.5, 1 << 20).isNull());
}

namespace {

nucleo::Presentacion conTextoYFormas() {
  nucleo::Presentacion p;
  p.diapositivas.resize(2);
  p.diapositivas[0].fondo = 0xFFF4F1E8;
  p.diapositivas[1].fondo = 0xFF203040;
  nucleo::Elemento t;
  // Fractional positions, a rotation and partial opacity fill the picture with blended edges,
  // where a small difference in scale or drawing order shows up.
  t.x = 80.5;
  t.y = 60;
  t.ancho = 600;
  t.alto = 200;
  nucleo::ContenidoTexto texto;
  nucleo::Fragmento f;
  f.texto = "Las plantas y la luz";
  f.tamano = 32;
  texto.fragmentos.push_back(f);
  t.contenido = texto;
  nucleo::Elemento e;
  e.x = 400.25;
  e.y = 300;
  e.ancho = 300;
  e.alto = 200;
  e.rotacion = 20;
  e.opacidad = 0.7;
  nucleo::ContenidoForma forma;
  forma.tipo = nucleo::TipoForma::Estrella;
  forma.relleno = 0xFFCC3311;
  e.contenido = forma;
  // Both slides hold the same elements over different backgrounds, so a transition blends text and
  // shapes as well as plain colour.
  for (nucleo::Diapositiva& d : p.diapositivas) {
    d.elementos.push_back(t);
    d.elementos.push_back(e);
  }
  p.diapositivas[0].transicion.tipo = 1;
  return p;
}

// The picture drawn on a surface of its own, as the slide images were always made.
QImage deReferencia(renderizador::Renderizador& r, const nucleo::Presentacion& p, int ancho, double progreso) {
  // The size comes from the function under test's own rule, so a mismatch is one of pixels and not
  // of dimensions.
  const QSize tam = interfaz::tamanoImagen(p, ancho);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tam.width(), tam.height());
  cairo_t* cr = cairo_create(s);
  // Slides are drawn in 1280 × 720 units. The two scales differ slightly when the height was
  // truncated: at width 296 they are 296 / 1280 and 166 / 720.
  cairo_scale(cr, tam.width() / 1280.0, tam.height() / 720.0);
  // A negative progress asks for the plain frame at 0.5 s instead of a transition.
  if (progreso < 0) {
    r.dibujarFrame(cr, p, p.diapositivas[0], 0.5);
  } else {
    r.dibujarTransicion(cr, p, p.diapositivas[0], p.diapositivas[1], p.diapositivas[0].transicion, progreso);
  }
  // cairo requires a flush before its pixel memory is read directly.
  cairo_surface_flush(s);
  // This QImage only wraps cairo's memory; `copy` takes the pixels out before the surface is
  // destroyed below.
  const QImage copia = QImage(cairo_image_surface_get_data(s), tam.width(), tam.height(),
                              cairo_image_surface_get_stride(s), QImage::Format_ARGB32_Premultiplied)
                           .copy();
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return copia;
}

}  // namespace

TEST(UtilRender, CuadrosYFundidosConLosPixelesDeSiempre) {
  // The reference has a renderer of its own, so nothing that `r` keeps between calls can reach the
  // expected pictures.
  renderizador::Renderizador r, ref;
  ASSERT_TRUE(r.inicializar());
  ASSERT_TRUE(ref.inicializar());
  const nucleo::Presentacion p = conTextoYFormas();
  // A frame held by its caller keeps its pixels while the next ones are drawn at its size.
  const QImage primero = interfaz::renderizarFrame(r, p, p.diapositivas[0], 0.5, 1920);
  // A deep copy: a plain assignment would share the buffer with `primero`, and both would change
  // together unnoticed.
  const QImage copia = primero.copy();
  for (double progreso : {0.2, 0.5, 0.8}) {
    const QImage fundido = interfaz::renderizarTransicion(r, p, p.diapositivas[0], p.diapositivas[1],
                                                          p.diapositivas[0].transicion, progreso, 1920);
    EXPECT_EQ(fundido, deReferencia(ref, p, 1920, progreso)) << progreso;
  }
  EXPECT_EQ(primero, copia);
  EXPECT_EQ(primero, deReferencia(ref, p, 1920, -1));
  // Covers sizes below, at and above the slide's own 1280 units, with the image size changing from
  // call to call.
  for (int ancho : {296, 1280, 1920, 3840}) {
    EXPECT_EQ(interfaz::renderizarFrame(r, p, p.diapositivas[0], 0.5, ancho), deReferencia(ref, p, ancho, -1)) << ancho;
  }
}
