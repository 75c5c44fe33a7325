#include "renderizador/imagenes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "lienzo.h"
#include "shared/tests/soporte/hijo_limitado.h"
#include "shared/tests/soporte/imagenes_hostiles.h"
#include "nucleo/presentacion.h"

namespace {

using renderizador::Renderizador;

std::vector<uint8_t> codificar(const QImage& img, const char* formato) {
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  EXPECT_TRUE(img.save(&b, formato)) << formato;
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

QImage roja(int w = 20, int h = 10) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(QColor(255, 0, 0));
  return img;
}

nucleo::Elemento imagen(std::vector<uint8_t> bytes, double w = 40, double h = 40) {
  nucleo::Elemento e;
  e.id = 7;
  e.ancho = w;
  e.alto = h;
  nucleo::ContenidoImagen c;
  c.datos = std::move(bytes);
  e.contenido = c;
  return e;
}

// One slide holding one picture box of w × h.
nucleo::Presentacion conUnaImagen(std::vector<uint8_t> bytes, double w, double h) {
  nucleo::Presentacion p;
  p.diapositivas.resize(1);
  p.diapositivas[0].elementos.push_back(imagen(std::move(bytes), w, h));
  return p;
}

nucleo::BytesCompartidos& bytesDe(nucleo::Elemento& e) { return std::get<nucleo::ContenidoImagen>(e.contenido).datos; }

TEST(Imagenes, FormatosDelDialogoYBytesQueNoSonImagen) {
  Renderizador r;
  ASSERT_TRUE(r.inicializar());
  // Qt writes no GIF: that one was made with ImageMagick.
  QFile gif(VELMORA_DATOS "/roja.gif");
  ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
  const QByteArray bytesGif = gif.readAll();
  for (const char* formato : {"PNG", "JPEG", "GIF", "BMP"}) {
    nucleo::Elemento e = imagen(std::string(formato) == "GIF" ? std::vector<uint8_t>(bytesGif.begin(), bytesGif.end())
                                                             : codificar(roja(), formato));
    cairo_surface_t* s = r.imagenes->obtener(e);
    ASSERT_NE(s, nullptr) << formato;
    EXPECT_EQ(cairo_image_surface_get_width(s), 20);
    EXPECT_EQ(cairo_image_surface_get_height(s), 10);
    const uint32_t px = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    EXPECT_GE((px >> 16) & 0xFF, 250u) << formato;
    EXPECT_LE(px & 0xFF, 5u) << formato;
    r.limpiarCacheImagenes();
  }
  std::vector<uint8_t> basura(4000);
  for (size_t i = 0; i < basura.size(); ++i) basura[i] = uint8_t(i * 37 + 11);
  std::vector<uint8_t> cortado = codificar(roja(), "PNG");
  cortado.resize(cortado.size() / 2);
  for (auto bytes : {basura, cortado, std::vector<uint8_t>{}}) {
    nucleo::Elemento e = imagen(bytes);
    EXPECT_EQ(r.imagenes->obtener(e), nullptr);
    r.limpiarCacheImagenes();
  }
}

TEST(Imagenes, UnPngTransparenteQuedaPremultiplicado) {
  QImage img(2, 1, QImage::Format_ARGB32);
  img.setPixel(0, 0, qRgba(255, 0, 0, 128));
  img.setPixel(1, 0, qRgba(0, 0, 0, 0));
  const auto s = Renderizador::ImplImagenes::decodificar(codificar(img, "PNG"));
  ASSERT_NE(s, nullptr);
  const auto* d = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
  EXPECT_EQ(d[0], 0x80800000u);
  EXPECT_EQ(d[1], 0u);
  cairo_surface_destroy(s);
}

TEST(Imagenes, UnaDecodificacionPorImagenHastaQueCambianSusBytes) {
  Renderizador r;
  ASSERT_TRUE(r.inicializar());
  nucleo::Presentacion p;
  p.diapositivas.resize(1);
  p.diapositivas[0].elementos.push_back(imagen(codificar(roja(), "PNG")));
  nucleo::Elemento& e = p.diapositivas[0].elementos[0];
  Lienzo l(40, 40);
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0.5);
  EXPECT_EQ(r.imagenes->decodificaciones, 1u);
  EXPECT_EQ(l.pixel(20, 20), 0xFFFF0000u);

  // Replaced and undone: the undo record holds the old bytes, whose decode is still cached.
  const nucleo::BytesCompartidos antes = bytesDe(e);
  QImage azul(20, 10, QImage::Format_ARGB32);
  azul.fill(QColor(0, 0, 255));
  bytesDe(e) = codificar(azul, "PNG");
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  EXPECT_EQ(r.imagenes->decodificaciones, 2u);
  EXPECT_EQ(l.pixel(20, 20), 0xFF0000FFu);
  bytesDe(e) = antes;
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  EXPECT_EQ(r.imagenes->decodificaciones, 2u);
  EXPECT_EQ(l.pixel(20, 20), 0xFFFF0000u);

  // Bytes that are not a picture are tried once.
  bytesDe(e) = std::vector<uint8_t>(100, 0xAB);
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  EXPECT_EQ(r.imagenes->decodificaciones, 3u);
  r.limpiarCacheImagenes();
  r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
  EXPECT_EQ(r.imagenes->decodificaciones, 4u);
}

// The freed buffer of a replaced picture is often handed out again for the next one of the same
// size: the cache must not take the new picture for the old.
TEST(Imagenes, UnBufferLiberadoQueVuelveNoMuestraLaImagenVieja) {
  Renderizador r;
  ASSERT_TRUE(r.inicializar());
  QImage verde(20, 10, QImage::Format_ARGB32);
  verde.fill(QColor(0, 255, 0));
  const std::vector<uint8_t> a = codificar(roja(), "BMP");
  const std::vector<uint8_t> b = codificar(verde, "BMP");
  ASSERT_EQ(a.size(), b.size());
  nucleo::Elemento e = imagen(a);
  const uint8_t* direccion = bytesDe(e).data();
  r.imagenes->obtener(e);
  bool reusada = false;
  int i = 0;
  for (; i < 8 && !reusada; ++i) {
    bytesDe(e) = (i % 2) ? a : b;
    reusada = bytesDe(e).data() == direccion;
    cairo_surface_t* s = r.imagenes->obtener(e);
    ASSERT_NE(s, nullptr);
    const uint32_t px = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    EXPECT_EQ(px, (i % 2) ? 0xFFFF0000u : 0xFF00FF00u) << i;
  }
  // Two pictures, each decoded once, however often the buffers change.
  EXPECT_EQ(r.imagenes->decodificaciones, 2u);
}

TEST(Imagenes, SeEstiraSobreLaCajaYSinParteDeImagenesNoSeDibuja) {
  nucleo::Presentacion p;
  p.diapositivas.resize(1);
  p.diapositivas[0].fondo = 0;
  QImage img(200, 200, QImage::Format_ARGB32);
  img.fill(QColor(0, 0, 255));
  p.diapositivas[0].elementos.push_back(imagen(codificar(img, "PNG"), 400, 100));
  Lienzo l(420, 120);
  Renderizador r;
  r.dibujarDiapositiva(l.cr, p, p.diapositivas[0]);
  EXPECT_EQ(l.pixel(200, 50), 0u);
  ASSERT_TRUE(r.inicializar());
  r.dibujarDiapositiva(l.cr, p, p.diapositivas[0]);
  EXPECT_EQ(l.pixel(2, 2), 0xFF0000FFu);
  EXPECT_EQ(l.pixel(397, 97), 0xFF0000FFu);
  EXPECT_EQ(l.pixel(405, 50), 0u);
  EXPECT_EQ(l.pixel(200, 105), 0u);
}

}  // namespace

namespace {

TEST(Imagenes, UnaFotoGrandeEnUnaCajaChicaSeReduceUnaVezASuTamano) {
  QImage img(1600, 1000, QImage::Format_ARGB32);
  img.fill(QColor(0, 128, 255));
  const nucleo::Presentacion p = conUnaImagen(codificar(img, "PNG"), 160, 100);
  Renderizador r;
  ASSERT_TRUE(r.inicializar());
  Lienzo l(200, 120);
  for (int i = 0; i < 3; ++i) r.dibujarFrame(l.cr, p, p.diapositivas[0], i);
  const auto& entrada = r.imagenes->entradas.begin()->second;
  EXPECT_EQ(entrada.reducciones.size(), 3u);  // made from the eighth, the halving just above 1/10
  ASSERT_EQ(entrada.ajustadas.size(), 1u);
  EXPECT_EQ(cairo_image_surface_get_width(entrada.ajustadas[0]), 160);
  EXPECT_EQ(cairo_image_surface_get_height(entrada.ajustadas[0]), 100);
  // A canvas and a thumbnail taking turns each keep their own reduction.
  Lienzo chico(40, 30);
  cairo_scale(chico.cr, 0.25, 0.25);
  for (int i = 0; i < 3; ++i) {
    r.dibujarFrame(l.cr, p, p.diapositivas[0], 0);
    r.dibujarFrame(chico.cr, p, p.diapositivas[0], 0);
  }
  ASSERT_EQ(entrada.ajustadas.size(), 2u);
  EXPECT_EQ(cairo_image_surface_get_width(entrada.ajustadas[0]), 40);
  EXPECT_EQ(chico.pixel(20, 12), 0xFF0080FFu);
  EXPECT_EQ(r.imagenes->decodificaciones, 1u);
  EXPECT_EQ(l.pixel(80, 50), 0xFF0080FFu);
  EXPECT_EQ(l.pixel(2, 2), 0xFF0080FFu);
  r.limpiarCacheImagenes();
  EXPECT_TRUE(r.imagenes->entradas.empty());
}

}  // namespace

namespace {

// Pictures far thinner than a pixel, or squeezed a thousandfold along one side, are beyond what
// cairo filters in one pass: the context must stay usable and the rest of the slide be drawn.
TEST(Imagenes, CajasExtremasNoArruinanElContexto) {
  QImage img(1000, 1000, QImage::Format_ARGB32);
  img.fill(QColor(0, 0, 255));
  const std::vector<uint8_t> png = codificar(img, "PNG");
  struct Caso {
    double w, h;
    bool tinta;
  };
  for (const Caso& c : {Caso{300, 0.0001, false}, Caso{300, 1, true}, Caso{1e-5, 1e-5, false}, Caso{2, 90, true}}) {
    nucleo::Presentacion p;
    p.diapositivas.resize(1);
    p.diapositivas[0].fondo = 0;
    p.diapositivas[0].elementos.push_back(imagen(png, c.w, c.h));
    nucleo::Elemento despues;
    despues.x = 50;
    despues.y = 50;
    despues.ancho = despues.alto = 20;
    despues.capa = 1;
    nucleo::ContenidoForma f;
    f.relleno = 0xFFFF0000;
    f.sinBorde = true;
    despues.contenido = f;
    p.diapositivas[0].elementos.push_back(despues);
    Renderizador r;
    ASSERT_TRUE(r.inicializar());
    Lienzo l(320, 100);
    r.dibujarDiapositiva(l.cr, p, p.diapositivas[0]);
    EXPECT_EQ(cairo_status(l.cr), CAIRO_STATUS_SUCCESS) << c.h;
    EXPECT_EQ(l.pixel(60, 60), 0xFFFF0000u) << c.h;
    EXPECT_EQ(l.alfa(0, 0) > 0, c.tinta) << c.w << " " << c.h;
  }
}

}  // namespace

namespace {

std::vector<uint8_t> bytesDe(const QByteArray& b) { return std::vector<uint8_t>(b.begin(), b.end()); }

nucleo::Presentacion unaImagenPorDiapositiva(const std::vector<std::vector<uint8_t>>& fotos) {
  nucleo::Presentacion p;
  p.diapositivas.resize(fotos.size());
  for (size_t i = 0; i < fotos.size(); ++i) {
    nucleo::Elemento e = imagen(fotos[i], 1280, 720);
    e.id = 100 + i;
    p.diapositivas[i].elementos.push_back(std::move(e));
  }
  return p;
}

// Every slide at the sizes the window draws it: the slide list's thumbnail and the canvas.
void dibujarTodas(Renderizador& r, const nucleo::Presentacion& p) {
  Lienzo miniatura(296, 167);
  cairo_scale(miniatura.cr, 296.0 / 1280, 296.0 / 1280);
  Lienzo lienzo(960, 540);
  cairo_scale(lienzo.cr, 0.75, 0.75);
  for (const nucleo::Diapositiva& d : p.diapositivas) r.dibujarDiapositiva(miniatura.cr, p, d);
  for (const nucleo::Diapositiva& d : p.diapositivas) r.dibujarDiapositiva(lienzo.cr, p, d);
}

// Copies of one photo in buffers of their own (separate insertions, an older file) are one picture:
// one decode, one entry.
TEST(Imagenes, BytesIgualesEnOtroBufferCompartenLaDecodificacion) {
  const std::vector<uint8_t> png = codificar(roja(), "PNG");
  nucleo::Presentacion p = unaImagenPorDiapositiva({png, png, png});
  ASSERT_FALSE(std::get<nucleo::ContenidoImagen>(p.diapositivas[0].elementos[0].contenido)
                   .datos.comparteCon(std::get<nucleo::ContenidoImagen>(p.diapositivas[1].elementos[0].contenido).datos));
  Renderizador r;
  ASSERT_TRUE(r.inicializar());
  dibujarTodas(r, p);
  EXPECT_EQ(r.imagenes->decodificaciones, 1u);
  EXPECT_EQ(r.imagenes->entradas.size(), 1u);
}

// Past the budget the least recently drawn pictures give their surfaces back, and come back
// decoded, right, when they are drawn again.
TEST(Imagenes, LaCacheSeQuedaEnSuPresupuesto) {
  std::vector<std::vector<uint8_t>> fotos;
  for (int i = 0; i < 6; ++i) {
    QImage img(400, 300, QImage::Format_ARGB32);
    img.fill(QColor(40 * i, 0, 255 - 40 * i));
    fotos.push_back(codificar(img, "PNG"));
  }
  nucleo::Presentacion p = unaImagenPorDiapositiva(fotos);
  Renderizador r;
  ASSERT_TRUE(r.inicializar());
  r.imagenes->presupuesto = 3 * 400 * 300 * 4;
  Lienzo l(400, 300);
  cairo_scale(l.cr, 400.0 / 1280, 400.0 / 1280);
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    for (size_t i = 0; i < fotos.size(); ++i) {
      r.dibujarDiapositiva(l.cr, p, p.diapositivas[i]);
      EXPECT_LE(r.imagenes->bytesEnUso, r.imagenes->presupuesto);
      EXPECT_EQ(l.rojo(200, 100), int(40 * i)) << i;
    }
  }
  EXPECT_EQ(r.imagenes->decodificaciones, 12u) << "each one dropped and decoded again";
  // The last one drawn is kept: drawing it again decodes nothing.
  r.dibujarDiapositiva(l.cr, p, p.diapositivas.back());
  EXPECT_EQ(r.imagenes->decodificaciones, 12u);
}

uint32_t crc32(const char* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= uint8_t(p[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// A picture there is no memory for (here: a header past the pixel limit, as a file from elsewhere
// may hold) is drawn as its frame, never as nothing, and the owner is told once.
TEST(Imagenes, SinMemoriaSeDibujaElMarcoYSeAvisaUnaVez) {
  const std::vector<uint8_t> pequena = codificar(roja(2, 2), "PNG");
  QByteArray png(reinterpret_cast<const char*>(pequena.data()), int(pequena.size()));
  auto be32 = [&](int pos, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[pos + i] = char(v >> (24 - 8 * i));
  };
  be32(16, 20000);
  be32(20, 20000);
  be32(29, crc32(png.constData() + 12, 17));
  nucleo::Presentacion p = unaImagenPorDiapositiva({bytesDe(png), bytesDe(png)});
  p.diapositivas[0].fondo = 0;
  Renderizador r;
  ASSERT_TRUE(r.inicializar());
  int avisos = 0;
  r.imagenes->alFaltarMemoria = [&] { ++avisos; };
  Lienzo l(128, 72);
  cairo_scale(l.cr, 0.1, 0.1);
  for (int i = 0; i < 3; ++i) dibujarTodas(r, p);
  r.dibujarDiapositiva(l.cr, p, p.diapositivas[0]);
  EXPECT_EQ(avisos, 1);
  EXPECT_EQ(r.imagenes->decodificaciones, 1u) << "the failure is kept";
  EXPECT_GT(l.alfa(0, 30), 0) << "the frame's edge";
  EXPECT_GT(l.alfa(64, 36), 0) << "its light fill";
}

// Tiny GIFs whose logical screens are 8000 × 8000 (a quarter of a gigabyte each, decoded; eight
// took 2.7 GB) and eighty slides of one photo: drawn at the window's sizes, within the budget. Run apart so the
// peak resident size is this case's own.
TEST(Imagenes, PresentacionesPesadasDentroDelPresupuesto) {
  std::vector<std::vector<uint8_t>> gifs;
  for (int i = 0; i < 8; ++i) gifs.push_back(bytesDe(prueba::gifConPantalla(8000, 8000, uint8_t(10 * i))));
  QImage foto(4000, 3000, QImage::Format_RGB32);
  for (int y = 0; y < 3000; ++y) {
    auto* fila = reinterpret_cast<QRgb*>(foto.scanLine(y));
    for (int x = 0; x < 4000; ++x) fila[x] = qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF);
  }
  const std::vector<uint8_t> jpeg = codificar(foto, "JPEG");
  foto = QImage();
  const struct {
    const char* nombre;
    std::vector<std::vector<uint8_t>> fotos;
    uint64_t decodificaciones;
  } casos[] = {
      {"8 GIF", gifs, 8},
      {"80 copias de una foto", std::vector<std::vector<uint8_t>>(80, jpeg), 1},
  };
  for (const auto& c : casos) {
    nucleo::Presentacion p = unaImagenPorDiapositiva(c.fotos);
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&] {
          prueba::reiniciarPicoResidente();
          const size_t antes = prueba::picoResidente();
          Renderizador r;
          if (!r.inicializar()) return 1;
          dibujarTodas(r, p);
          if (r.imagenes->bytesEnUso > r.imagenes->presupuesto) return 2;
          // Each picture decoded when first drawn, the GIFs once more for the canvas.
          if (r.imagenes->decodificaciones < c.decodificaciones || r.imagenes->decodificaciones > 2 * c.decodificaciones)
            return 3;
          // Room is made before each decode: the budget holds while decoding too, give or take the
          // allocator's slack (unbounded, the GIFs took 2.7 GB).
          const size_t pico = prueba::picoResidente() - antes;
          return !prueba::kMemoriaMedible || pico < r.imagenes->presupuesto + (size_t(64) << 20) ? 0 : 4;
        },
        0, 120);
    EXPECT_TRUE(fin.termino()) << c.nombre << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, 0) << c.nombre;
  }
}

}  // namespace

namespace {

// A JPEG drawn smaller than itself is decoded straight at a fraction of its size: opening a deck of
// large photos no longer decodes each one whole for its thumbnail.
TEST(Imagenes, UnJpegChicoEnPantallaNoSeDecodificaEntero) {
  QImage img(1600, 1200, QImage::Format_RGB32);
  img.fill(QColor(0, 128, 255));
  const nucleo::Presentacion p = conUnaImagen(codificar(img, "JPEG"), 160, 120);
  Renderizador r;
  ASSERT_TRUE(r.inicializar());
  Lienzo l(200, 150);
  r.dibujarDiapositiva(l.cr, p, p.diapositivas[0]);
  const auto& entrada = r.imagenes->entradas.begin()->second;
  EXPECT_EQ(entrada.superficie, nullptr);
  ASSERT_EQ(entrada.ajustadas.size(), 1u);
  EXPECT_EQ(cairo_image_surface_get_width(entrada.ajustadas[0]), 160);
  EXPECT_LT(r.imagenes->bytesEnUso, size_t(200 * 150 * 4));
  EXPECT_NEAR(l.azul(80, 60), 255, 3);
  EXPECT_NEAR(l.verde(80, 60), 128, 3);
  // Drawn at full size it is decoded whole.
  Lienzo grande(1600, 1200);
  cairo_scale(grande.cr, 10, 10);
  r.dibujarDiapositiva(grande.cr, p, p.diapositivas[0]);
  EXPECT_NE(entrada.superficie, nullptr);
  EXPECT_EQ(r.imagenes->decodificaciones, 2u);
}

}  // namespace

namespace {

// When the memory itself runs out (here: an address-space limit a little above what the process
// holds), the picture is drawn as its frame and the owner told once, never left blank. Run apart.
TEST(Imagenes, UnaDecodificacionSinMemoriaDibujaElMarco) {
  if (!prueba::kMemoriaMedible) GTEST_SKIP() << "no address-space limit under the sanitizer";
  nucleo::Presentacion p = unaImagenPorDiapositiva({bytesDe(prueba::gifConPantalla(8000, 8000, 7))});
  p.diapositivas[0].fondo = 0;
  const prueba::FinHijo fin = prueba::enHijoLimitado(
      [&] {
        Renderizador r;
        if (!r.inicializar()) return 1;
        int avisos = 0;
        r.imagenes->alFaltarMemoria = [&] { ++avisos; };
        Lienzo l(128, 72);
        cairo_scale(l.cr, 0.1, 0.1);
        size_t ocupado = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
          if (std::fscanf(f, "%zu", &ocupado) != 1) ocupado = 0;
          std::fclose(f);
        }
        // 128 MiB above what is mapped now: the 8000 × 8000 screen (244 MiB) cannot be had.
        const rlimit limite{ocupado * size_t(sysconf(_SC_PAGESIZE)) + (size_t(128) << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limite) != 0) return 2;
        r.dibujarDiapositiva(l.cr, p, p.diapositivas[0]);
        r.dibujarDiapositiva(l.cr, p, p.diapositivas[0]);
        if (avisos != 1) return 3;
        if (r.imagenes->entradas.begin()->second.estado != renderizador::Decodificacion::SinMemoria) return 4;
        return l.alfa(64, 36) > 0 && l.alfa(0, 30) > 0 ? 0 : 5;
      },
      0, 30);
  EXPECT_TRUE(fin.termino()) << "signal " << fin.senal;
  EXPECT_EQ(fin.codigo, 0);
}

}  // namespace
