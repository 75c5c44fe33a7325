// Whole pages compared pixel for pixel with PNGs made by this test and looked at once by eye.
// VELMORA_REGENERAR_DORADOS=1 writes them again.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

#include "nucleo/documento.h"
#include "soporte.h"

using renderizador::Renderizador;

namespace {

// The view test below names blocks by their index here: 1 is the justified paragraph, 2 the star,
// 3 the long paragraph. A node inserted before them shifts those indices, and a visible change to
// the content calls for new PNGs.
nucleo::Documento documentoDeMuestra() {
  nucleo::Documento d;
  nucleo::Seccion& s = d.secciones[0];
  // Drops whatever nodes a new section starts with, so that the title is block 0.
  s.nodos.clear();
  s.conEncabezadoPie = true;
  s.numeroPagina = true;
  s.encabezado = parrafo("Ciencias naturales — 2.º año", 10);
  s.pie = parrafo("Escuela N.º 12", 9);

  nucleo::Parrafo titulo = parrafo("La fotosíntesis", 24);
  titulo.fragmentos[0].formato.negrita = true;
  titulo.alineacion = nucleo::AlineacionParrafo::Centro;
  titulo.espacioDespues = 12;
  s.nodos.emplace_back(titulo);

  nucleo::Parrafo p;
  p.alineacion = nucleo::AlineacionParrafo::Justificado;
  p.fragmentos.push_back({"Las plantas verdes convierten la luz del sol en energía química. ", formato(12)});
  nucleo::Formato cursiva = formato(12);
  cursiva.cursiva = true;
  cursiva.color = 0xFF1A6B2Fu;
  p.fragmentos.push_back({"Clorofila", cursiva});
  nucleo::Formato marcado = formato(12);
  marcado.subrayado = true;
  marcado.resaltado = 0xFFFFF176u;
  p.fragmentos.push_back({" es el pigmento que capta la luz, y el oxígeno", marcado});
  nucleo::Formato sub = formato(12, false, 1);
  p.fragmentos.push_back({"2", sub});
  p.fragmentos.push_back({" sale por los estomas de las hojas mientras el agua sube desde las raíces.", formato(12)});
  p.espacioDespues = 8;
  s.nodos.emplace_back(p);

  nucleo::NodoForma estrella;
  estrella.tipo = nucleo::TipoForma::Estrella;
  estrella.ancho = 90;
  estrella.alto = 90;
  estrella.relleno = 0xFFF5C542u;
  // Floats to the right, so the long paragraph that follows has to break its lines around it.
  estrella.modoAjuste = nucleo::ModoAjuste::Derecha;
  s.nodos.emplace_back(estrella);
  nucleo::Parrafo largo = parrafo(
      "Durante el día la planta toma dióxido de carbono del aire y, con la energía de la luz, arma azúcares que "
      "guarda en sus tejidos. Por la noche respira como nosotros: usa parte de esos azúcares y libera dióxido de "
      "carbono. Por eso conviene ventilar el aula aunque haya muchas plantas en las ventanas.");
  largo.espacioDespues = 8;
  s.nodos.emplace_back(largo);

  nucleo::NodoTabla t = nucleo::tablaNueva(3, 3, 450);
  const char* celdas[3][3] = {{"Parte", "Función", "Color"}, {"Hoja", "Fotosíntesis", "Verde"},
                              {"Raíz", "Absorbe agua y sales minerales del suelo", "Marrón"}};
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 3; ++c) t.celdas[size_t(f)][size_t(c)].parrafo = parrafo(celdas[f][c], 11);
  for (auto& c : t.celdas[0]) c.fondo = 0xFFDDE8F5u;
  t.celdas[2][1].alineacionV = nucleo::AlineacionCeldaV::Medio;
  s.nodos.emplace_back(t);

  nucleo::NodoImagen img = imagen(120, 60);
  img.anchoPx = 4;
  img.altoPx = 2;
  // The byte count must match anchoPx and altoPx: 4 × 2 pixels of four bytes make 32.
  img.pixeles = std::vector<uint8_t>{200, 40, 40, 255, 40, 200, 40, 255, 40, 40, 200, 255, 240, 240, 40, 128,
                                     20,  20, 20, 255, 90, 90,  90, 255, 160, 160, 160, 255, 0, 0, 0, 0};
  s.nodos.emplace_back(img);

  nucleo::NodoForma flecha;
  flecha.tipo = nucleo::TipoForma::Flecha;
  flecha.ancho = 100;
  flecha.alto = 40;
  flecha.rotacion = 15;
  flecha.cuadro.activo = true;
  flecha.cuadro.parrafo = parrafo("luz", 10);
  // The box is centred in the shape: 20 + 60 + 20 = 100 across and 10 + 20 + 10 = 40 down.
  flecha.cuadro.x = 20;
  flecha.cuadro.y = 10;
  flecha.cuadro.ancho = 60;
  flecha.cuadro.alto = 20;
  s.nodos.emplace_back(flecha);
  s.nodos.emplace_back(parrafo("Fin de la ficha."));
  return d;
}

void compararConDorado(const std::vector<uint32_t>& pixeles, int ancho, int alto, const std::string& nombre) {
  // The QImage wraps the vector's memory without copying it, so the pixels must outlive it. The
  // row stride is exactly ancho · 4 bytes.
  const QImage imagen(reinterpret_cast<const uchar*>(pixeles.data()), ancho, alto, ancho * 4, QImage::Format_RGB32);
  const std::string ruta = std::string(VELMORA_DATOS) + "/dorados/" + nombre;
  // Being set is enough, whatever the value, even 0. The run then writes the file and returns
  // without comparing anything.
  if (std::getenv("VELMORA_REGENERAR_DORADOS")) {
    ASSERT_TRUE(imagen.save(QString::fromStdString(ruta), "PNG"));
    return;
  }
  QImage dorado(QString::fromStdString(ruta));
  ASSERT_FALSE(dorado.isNull()) << ruta;
  // A PNG may load in another pixel format; the loop below reads rows as 32-bit values, so the
  // format is fixed first.
  dorado = dorado.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(dorado.width(), ancho);
  // Both sizes are asserted before the loop, which indexes the two images with the same x and y.
  ASSERT_EQ(dorado.height(), alto);
  int distintos = 0;
  for (int y = 0; y < alto; ++y) {
    const auto* fila = reinterpret_cast<const uint32_t*>(dorado.constScanLine(y));
    // Alpha is forced to opaque on both sides, so 0x00123456 and 0xFF123456 count as equal.
    // Differences are summed to give one failure per image rather than one per pixel.
    for (int x = 0; x < ancho; ++x) distintos += (fila[x] | 0xFF000000u) != (pixeles[size_t(y) * ancho + x] | 0xFF000000u);
  }
  EXPECT_EQ(distintos, 0) << nombre;
}

}  // namespace

TEST(Dorados, FichaDeCienciasAZoomUnoYDos) {
  Renderizador r;
  iniciarConSerif(r);
  const nucleo::Documento d = documentoDeMuestra();
  for (float escala : {1.0f, 2.0f}) {
    std::vector<uint32_t> pixeles;
    int ancho = 0, alto = 0;
    ASSERT_TRUE(r.renderizarPaginaExport(d, 0, escala, pixeles, ancho, alto));
    // A fatal assertion inside the helper leaves only the helper, so the 2x page is still compared
    // when the 1x one fails.
    compararConDorado(pixeles, ancho, alto, escala == 1.0f ? "ficha_1x.png" : "ficha_2x.png");
  }
}

TEST(Dorados, VistaConSeleccionCursorYElementoElegido) {
  Renderizador r;
  iniciarConSerif(r);
  const nucleo::Documento d = documentoDeMuestra();
  r.redimensionar(700, 520);
  r.setModoOscuro(true);
  r.mostrarCursor = true;
  r.cursorBloque = 3;
  r.cursorOffset = 30;
  r.haySeleccion = true;
  // The selection runs from inside block 1 to offset 12 of block 3 and so passes over the star,
  // which is also the chosen element. The caret, at offset 30, stays outside it.
  r.selBloqueIni = 1;
  r.selOffsetIni = 10;
  r.selBloqueFin = 3;
  r.selOffsetFin = 12;
  r.elementoSeleccionado = true;
  r.elementoBloque = 2;
  renderizador::MarcaSubrayado m;
  m.bloque = 3;
  // The mark covers offsets 4 to 7 of the long paragraph, inside its selected part, so the wave is
  // drawn over the selection colour.
  m.inicio = 4;
  m.fin = 7;
  r.marcas = {m};
  // The view state has to be complete by now: this call paints the buffer that is compared next.
  r.renderizarEnBuffer(d);
  compararConDorado(r.buffer, r.anchoBuffer, r.altoBuffer, "vista_oscura.png");
}
