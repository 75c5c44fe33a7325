#include <gtest/gtest.h>

#include "nucleo/documento.h"
#include "soporte.h"

using renderizador::Renderizador;

TEST(Paginacion, UnParrafoVacioEsUnaPaginaConUnaEntrada) {
  Renderizador r;
  nucleo::Documento d = documentoCon({nucleo::Parrafo{}});
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_EQ(ld.paginas.size(), 1u);
  ASSERT_EQ(ld.paginas[0].entradas.size(), 1u);
  EXPECT_EQ(ld.paginas[0].entradas[0].bloque, 0);
  EXPECT_EQ(ld.paginas[0].entradas[0].linea, 0);
  EXPECT_EQ(ld.paginas[0].entradas[0].y, 0);
  std::vector<int> anchos, altos;
  d.secciones[0].nodos.emplace_back(nucleo::tablaNueva(1, 1, 2000));
  ASSERT_TRUE(r.geometriaTabla(d, 0, 1, anchos, altos));
  EXPECT_EQ(anchos[0], 455);  // the content box is 455 pixels wide at zoom 1
}

TEST(Paginacion, SeccionesVaciasYVarias) {
  Renderizador r;
  nucleo::Documento d = documentoCon({});
  d.secciones.push_back(d.secciones[0]);
  d.secciones[1].nodos = {nucleo::Parrafo{}};
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_EQ(ld.paginas.size(), 2u);
  EXPECT_TRUE(ld.paginas[0].entradas.empty());
  EXPECT_EQ(ld.paginas[1].seccion, 1);
  d.secciones.clear();
  EXPECT_TRUE(r.calcularLayoutDocumento(d).paginas.empty());
}

TEST(Paginacion, UnaLineaQueTerminaJustoEnElBordeSeQueda) {
  Renderizador r;  // 15-point lines without fonts: 18 pixels
  const struct {
    float margenInferior;  // content height 841 - 56 - trunc(margin)
    size_t enPrimera;
  } casos[] = {{47.0f, 41}, {48.0f, 40}, {56.69f, 40}};
  for (const auto& c : casos) {
    nucleo::Documento d = documentoCon(parrafosDeUnaLinea(45, 15));
    d.secciones[0].margenInferior = c.margenInferior;
    const auto ld = r.calcularLayoutDocumento(d);
    ASSERT_EQ(ld.paginas.size(), 2u);
    EXPECT_EQ(ld.paginas[0].entradas.size(), c.enPrimera) << c.margenInferior;
    EXPECT_EQ(ld.paginas[1].entradas[0].y, 0);
  }
}

TEST(Paginacion, ImagenesEnLineaYBloquesMasAltosQueLaPagina) {
  Renderizador r;
  nucleo::Documento d = documentoCon({imagen(100, 100), imagen(100, 100), parrafo("x"), imagen(100, 900), parrafo("y")});
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_EQ(ld.paginas.size(), 3u);
  EXPECT_EQ(ld.paginas[0].entradas[0].y, 0);
  EXPECT_EQ(ld.paginas[0].entradas[1].y, 106);
  EXPECT_EQ(ld.paginas[1].entradas[0].bloque, 3);
  EXPECT_EQ(ld.paginas[1].entradas[0].y, 0);
  EXPECT_EQ(ld.paginas[2].entradas[0].bloque, 4);
}

TEST(Paginacion, ElEspacioDespuesSigueAlZoom) {
  const struct {
    float zoom;
    int y;
  } casos[] = {{1.5f, 15 + 21}, {0.25f, 2 + 3}};  // after a 12-point line: 21 and 3 pixels without fonts
  for (const auto& c : casos) {
    Renderizador r;
    r.setZoom(c.zoom);
    nucleo::Parrafo p = parrafo("x");
    p.interlineado = 1.0f;
    p.espacioDespues = 10;
    const auto ld = r.calcularLayoutDocumento(documentoCon({p, p}));
    EXPECT_EQ(ld.paginas[0].entradas[1].y, c.y) << c.zoom;
  }
}

TEST(Paginacion, ElFlotanteSeColocaJuntoAlParrafoQueLeSigue) {
  Renderizador r;
  nucleo::Documento d = documentoCon(
      {parrafo("antes"), imagen(101, 50, nucleo::ModoAjuste::AmbosLados), nucleo::tablaNueva(2, 2, 300), parrafo("al lado")});
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_EQ(ld.flotantes.size(), 1u);
  const auto& f = ld.flotantes[0];
  EXPECT_EQ(f.bloque, 1);
  EXPECT_EQ(f.x, 177);
  EXPECT_EQ(f.y, ld.paginas[0].entradas[2].y);  // the paragraph after the table
  EXPECT_EQ(ld.paginas[0].entradas[2].bloque, 3);
  EXPECT_EQ(f.ancho, 101);
  EXPECT_EQ(f.alto, 50);
}

TEST(Paginacion, UnFlotanteAlFinalDeLaSeccionEsUnBloque) {
  Renderizador r;
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(50, 15));
  d.secciones[0].nodos.emplace_back(imagen(100, 100, nucleo::ModoAjuste::Izquierda));
  const auto ld = r.calcularLayoutDocumento(d);
  EXPECT_TRUE(ld.flotantes.empty());
  ASSERT_EQ(ld.paginas.size(), 2u);
  const auto& e = ld.paginas[1].entradas.back();
  EXPECT_EQ(e.bloque, 50);
  EXPECT_EQ(e.linea, -1);
  EXPECT_EQ(e.y, 10 * 18);
}

TEST(Paginacion, UnSegundoFlotanteNoHaceDesaparecerAlPrimero) {
  Renderizador r;
  nucleo::Documento d = documentoCon({imagen(80, 40, nucleo::ModoAjuste::Izquierda),
                                      imagen(90, 30, nucleo::ModoAjuste::Derecha), parrafo("texto")});
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_EQ(ld.paginas[0].entradas.size(), 2u);
  EXPECT_EQ(ld.paginas[0].entradas[0].bloque, 0);
  EXPECT_EQ(ld.paginas[0].entradas[0].linea, -1);
  ASSERT_EQ(ld.flotantes.size(), 1u);
  EXPECT_EQ(ld.flotantes[0].bloque, 1);
  EXPECT_EQ(ld.flotantes[0].y, 46);  // below the first, now a block
  int s = -1, b = -1, forma = -1;
  r.redimensionar(800, 1000);
  const int X = (800 - 595) / 2 + 70, Y = 24 + 56;
  ASSERT_TRUE(r.elementoEnPixel(d, X + 10, Y + 10, s, b, forma));
  EXPECT_EQ(b, 0);
}

TEST(Paginacion, ElFlotanteNoEstrechaLasLineasDeLaPaginaSiguiente) {
  Renderizador r;
  iniciarConSerif(r);
  std::string texto;
  for (int i = 0; i < 400; ++i) texto += "palabra ";
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(38, 15));
  d.secciones[0].nodos.emplace_back(imagen(200, 600, nucleo::ModoAjuste::Izquierda));
  d.secciones[0].nodos.emplace_back(parrafo(texto));
  const auto ld = r.calcularLayoutDocumento(d);
  ASSERT_GE(ld.paginas.size(), 2u);
  ASSERT_EQ(ld.flotantes.size(), 1u);
  const auto& l = ld.parrafos[0][39];
  int junto = 0;
  for (const auto& e : ld.paginas[0].entradas) {
    if (e.bloque != 39) continue;
    EXPECT_EQ(l.lineas[size_t(e.linea)].x, 206);
    ++junto;
  }
  EXPECT_GT(junto, 0);
  for (const auto& e : ld.paginas[1].entradas) {
    ASSERT_EQ(e.bloque, 39);
    EXPECT_EQ(l.lineas[size_t(e.linea)].x, 0) << e.linea;
  }
}

TEST(Paginacion, LosMargenesDejanAlMenosCuarentaDeAlto) {
  Renderizador r;
  nucleo::Documento d = documentoCon(parrafosDeUnaLinea(5, 15));
  d.secciones[0].margenSuperior = 400;
  d.secciones[0].margenInferior = 420;
  const auto ld = r.calcularLayoutDocumento(d);
  EXPECT_EQ(ld.paginas[0].entradas.size(), 2u);  // 40 pixels: 18 + 18 fit, a third would end at 54
}
