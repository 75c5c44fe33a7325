#include <gtest/gtest.h>

#include "renderizador/renderizador.h"
#include "interfaz/util_render.h"
#include "nucleo/presentacion.h"

TEST(UtilRender, AltoTruncadoDesdeElAspecto) {
  renderizador::Renderizador r;
  ASSERT_TRUE(r.inicializar());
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
  EXPECT_TRUE(interfaz::renderizarFrame(r, p, p.diapositivas[0], -1, 1 << 20).isNull());
  EXPECT_TRUE(interfaz::renderizarTransicion(r, p, p.diapositivas[0], p.diapositivas[0], {}, 0.5, 1 << 20).isNull());
}
