#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "interfaz/renderizador.h"
#include "nucleo/hoja.h"

using renderizador::Renderizador;

namespace {

struct Pintor {
  nucleo::Hoja hoja;
  renderizador::Tema tema = renderizador::temaClaro();
  Renderizador r;
  Pintor() {
    r.hoja = &hoja;
    r.tema = &tema;
  }
};

QString texto(const QRect& q) {
  return QString("(%1,%2)-(%3,%4)").arg(q.left()).arg(q.top()).arg(q.right()).arg(q.bottom());
}

// The whole view painted with one cell selected; D4 lies away from the cells looked at.
QImage pintarConLaActivaEn(Pintor& p, const QSize& tam, int fila = 3, int col = 3) {
  QImage img(tam, QImage::Format_RGB32);
  QPainter pintor(&img);
  renderizador::SeleccionVista sel;
  sel.fila1 = sel.fila2 = sel.filaActiva = fila;
  sel.col1 = sel.col2 = sel.colActiva = col;
  p.r.dibujar(pintor, img.size(), sel);
  pintor.end();
  return img;
}

}  // namespace

TEST(Renderizador, GeometriaSinPanelesNiDesplazamiento) {
  Pintor p;
  EXPECT_EQ(texto(p.r.rectCelda(0, 0)).toStdString(), "(48,26)-(135,49)");
  p.r.zoom = 2.0;
  EXPECT_EQ(p.r.anchoCol(0), 176);
  EXPECT_EQ(p.r.altoFila(0), 48);
  Renderizador sinHoja;
  EXPECT_EQ(sinHoja.anchoCol(3), 88);
  EXPECT_EQ(sinHoja.tamanoContenido(), QSize(0, 0));
}

TEST(Renderizador, UnaHojaVaciaOfrece40ColumnasY120Filas) {
  Pintor p;
  EXPECT_EQ(p.r.tamanoContenido(), QSize(40 * 88, 120 * 24));
  p.hoja.celdaMut(999, 99).tipo = nucleo::TipoCelda::Numero;
  EXPECT_EQ(p.r.tamanoContenido(), QSize(111 * 88, 1039 * 24));
}

TEST(Renderizador, LosPanelesFijosNoSeDesplazan) {
  Pintor p;
  p.hoja.filasInmovilizadas = 1;
  p.hoja.columnasInmovilizadas = 1;
  p.r.scrollX = 500;
  p.r.scrollY = 300;
  EXPECT_EQ(p.r.anchoPanelFijo() + 48, 136);
  EXPECT_EQ(p.r.altoPanelFijo() + 26, 50);
  EXPECT_EQ(p.r.rectCelda(0, 0).topLeft(), QPoint(48, 26));
  EXPECT_EQ(p.r.xDeCol(1), 136 - 500);
  EXPECT_EQ(p.r.yDeFila(1), 50 - 300);

  QImage img(600, 400, QImage::Format_RGB32);
  QPainter pintor(&img);
  p.r.dibujar(pintor, img.size(), {});
  pintor.end();
  EXPECT_EQ(img.pixelColor(136, 200), p.tema.divisorPanel);
  EXPECT_EQ(img.pixelColor(300, 50), p.tema.divisorPanel);
}

TEST(Renderizador, PuntosSobreLaLineaDeGrillaYLosBordes) {
  Pintor p;
  const QSize vista(2000, 2000);
  int f, c;
  const int linea = p.r.xDeCol(2) + p.r.anchoCol(2) - 1;
  ASSERT_TRUE(p.r.celdaEnPunto(QPoint(linea, 30), vista, f, c));
  EXPECT_EQ(c, 2);
  ASSERT_TRUE(p.r.celdaEnPunto(QPoint(linea + 1, 30), vista, f, c));
  EXPECT_EQ(c, 3);
  EXPECT_FALSE(p.r.celdaEnPunto(QPoint(47, 30), vista, f, c));
  EXPECT_FALSE(p.r.celdaEnPunto(QPoint(60, 2000), vista, f, c));
  EXPECT_EQ(p.r.colEnEncabezado(QPoint(140, 10)), 1);
  EXPECT_EQ(p.r.colEnEncabezado(QPoint(140, 26)), -1);
  EXPECT_EQ(p.r.filaEnEncabezado(QPoint(10, 51)), 1);
  // Column A's right border lies at x = 135; its grab zone runs from 133 to 138.
  EXPECT_EQ(p.r.bordeColEnPunto(QPoint(134, 5)), 0);
  EXPECT_EQ(p.r.bordeColEnPunto(QPoint(139, 5)), -1);
  EXPECT_EQ(p.r.bordeFilaEnPunto(QPoint(5, 50)), 0);
}

TEST(Renderizador, UnaFusionSeDibujaUnaVezConSuTamanoSumado) {
  Pintor p;
  ASSERT_TRUE(p.hoja.fusionar(1, 1, 2, 2));
  const QRect r = p.r.rectCeldaConFusion(2, 2);
  EXPECT_EQ(r.topLeft(), p.r.rectCelda(1, 1).topLeft());
  EXPECT_EQ(r.width(), p.r.anchoCol(1) + p.r.anchoCol(2));
  EXPECT_EQ(r.height(), p.r.altoFila(1) + p.r.altoFila(2));
  // Only C3 on screen: the merge is still drawn from B2's position.
  p.r.scrollX = 88 + 40;
  p.r.scrollY = 24 + 10;
  EXPECT_EQ(p.r.rectCeldaConFusion(2, 2).left(), 48 + 88 - (88 + 40));
}

TEST(Renderizador, SumasYBusquedasIgualanElRecorridoFilaAFila) {
  // Sizes are summed in jumps over runs of default lines; compare with summing one by one.
  std::mt19937 azar(7);
  for (int vuelta = 0; vuelta < 20; ++vuelta) {
    Pintor p;
    p.r.zoom = std::uniform_int_distribution<int>(50, 200)(azar) / 100.0;
    for (int i = 0; i < 30; ++i) {
      p.hoja.altosFila[std::uniform_int_distribution<int>(0, 300)(azar)] =
          std::uniform_int_distribution<int>(14, 400)(azar);
      p.hoja.anchosColumna[std::uniform_int_distribution<int>(0, 60)(azar)] =
          std::uniform_int_distribution<int>(20, 600)(azar);
    }
    p.hoja.filasInmovilizadas = vuelta % 3;
    p.r.scrollY = std::uniform_int_distribution<int>(0, 5000)(azar);
    int y = 26;
    for (int r = 0; r < p.hoja.filasInmovilizadas; ++r) y += p.r.altoFila(r);
    const int banda = y;
    y -= p.r.scrollY;
    std::vector<int> esperado;
    for (int r = 0; r < p.hoja.filasInmovilizadas; ++r) esperado.push_back(r);
    for (int r = p.hoja.filasInmovilizadas; r <= 65535; ++r) {
      if (y >= 700) break;
      EXPECT_EQ(p.r.yDeFila(r), y) << r;
      y += p.r.altoFila(r);
      if (y > banda) esperado.push_back(r);
    }
    std::vector<int> filas;
    p.r.filasVisibles(QSize(900, 700), filas);
    EXPECT_EQ(filas, esperado);
    for (int x = 48; x < 900; x += 37) {
      int f, c;
      if (!p.r.celdaEnPunto(QPoint(x, 400), QSize(900, 700), f, c)) continue;
      EXPECT_LE(p.r.xDeCol(c), x);
      EXPECT_GT(p.r.xDeCol(c) + p.r.anchoCol(c), x);
    }
  }
}

TEST(Renderizador, UnaCeldaSolaLlevaSoloElBordeYUnErrorVaCentradoEnSuColor) {
  Pintor p;
  nucleo::Celda& c = p.hoja.celdaMut(0, 1);
  c.tipo = nucleo::TipoCelda::Formula;
  c.entrada = "=1/0";
  c.valor = nucleo::Valor::deError(nucleo::ErrorCelda::DivCero);

  QImage img(400, 200, QImage::Format_RGB32);
  QPainter pintor(&img);
  renderizador::SeleccionVista sel;
  p.r.dibujar(pintor, img.size(), sel);
  pintor.end();
  // A1 selected alone: its inside is not shaded.
  EXPECT_EQ(img.pixelColor(90, 38), p.tema.fondoCelda);
  EXPECT_EQ(img.pixelColor(134, 38), p.tema.bordeSeleccion);
  bool hayError = false;
  const QRect b1 = p.r.rectCelda(0, 1);
  for (int x = b1.left(); x <= b1.right(); ++x) {
    for (int y = b1.top(); y <= b1.bottom(); ++y) {
      const QColor px = img.pixelColor(x, y);
      if (px.red() > 150 && px.green() < 120 && px.blue() < 80) hayError = true;
    }
  }
  EXPECT_TRUE(hayError) << "the error text is drawn in textoError";
}

// An error wider than its cell shows its beginning, cut at the right margin ("#¡NOM"), as the same
// text left-aligned would; never cut on both sides. One that fits stays centred.
TEST(Renderizador, UnErrorQueNoCabeMuestraSuComienzo) {
  for (const int ancho : {40, 200}) {
    Pintor p;
    p.hoja.anchosColumna[1] = p.hoja.anchosColumna[2] = ancho;
    nucleo::Celda& error = p.hoja.celdaMut(0, 1);
    error.tipo = nucleo::TipoCelda::Formula;
    error.entrada = "=PROMEDI(1)";
    error.valor = nucleo::Valor::deError(nucleo::ErrorCelda::NombreDesconocido);
    nucleo::Celda& texto = p.hoja.celdaMut(0, 2);
    texto.tipo = nucleo::TipoCelda::Texto;
    texto.entrada = nucleo::textoError(nucleo::ErrorCelda::NombreDesconocido);
    const QImage img = pintarConLaActivaEn(p, QSize(600, 200));
    // Where each cell has ink, below the header's edge line and left of its own grid line.
    const auto tinta = [&](const QRect& r) {
      std::vector<bool> m;
      for (int x = r.left(); x < r.right(); ++x)
        for (int y = r.top() + 1; y < r.bottom(); ++y) m.push_back(img.pixelColor(x, y) != p.tema.fondoCelda);
      return m;
    };
    const bool igual = tinta(p.r.rectCelda(0, 1)) == tinta(p.r.rectCelda(0, 2));
    EXPECT_EQ(igual, ancho == 40) << ancho << " px";
  }
}

// A column too narrow for "###" inside its margins still shows whole signs: the three across the
// margins, fewer when not even those fit, never a cut one.
TEST(Renderizador, LosNumeralesDeUnaColumnaAngostaSeVenEnteros) {
  for (const int ancho : {36, 30, 20}) {
    Pintor p;
    p.hoja.anchosColumna[1] = ancho;
    nucleo::Celda& promedio = p.hoja.celdaMut(0, 1);
    promedio.tipo = nucleo::TipoCelda::Numero;
    promedio.numero = 5.9;
    promedio.formato.formatoNumero = nucleo::FormatoNumero::Numero;
    ASSERT_EQ(p.r.textoMostrado(0, 1), "###");
    for (int k = 1; k <= 3; ++k) {
      p.hoja.anchosColumna[1 + k] = 200;
      nucleo::Celda& texto = p.hoja.celdaMut(0, 1 + k);
      texto.tipo = nucleo::TipoCelda::Texto;
      texto.entrada = std::string(size_t(k), '#');
    }
    const QImage img = pintarConLaActivaEn(p, QSize(900, 200));
    // Columns with ink, below the header's edge line and left of the cell's own grid line.
    const auto columnasConTinta = [&](const QRect& r) {
      int n = 0;
      for (int x = r.left(); x < r.right(); ++x)
        for (int y = r.top() + 1; y < r.bottom(); ++y)
          if (img.pixelColor(x, y) != p.tema.fondoCelda) {
            ++n;
            break;
          }
      return n;
    };
    const int angosta = columnasConTinta(p.r.rectCelda(0, 1));
    const int enteros[] = {columnasConTinta(p.r.rectCelda(0, 2)), columnasConTinta(p.r.rectCelda(0, 3)),
                           columnasConTinta(p.r.rectCelda(0, 4))};
    // Give or take the antialiased column a glyph gets at another sub-pixel position.
    EXPECT_TRUE(std::any_of(std::begin(enteros), std::end(enteros), [&](int n) { return std::abs(n - angosta) <= 1; }))
        << ancho << " px: " << angosta << " columns of ink, whole signs take " << enteros[0] << ", " << enteros[1]
        << " or " << enteros[2];
    if (ancho == 36) EXPECT_NEAR(angosta, enteros[2], 1) << "all three fit across the margins";
  }
}

TEST(Renderizador, UnNumeroVaALaDerechaConCuatroPixelesDeMargen) {
  Pintor p;
  nucleo::Celda& c = p.hoja.celdaMut(0, 1);
  c.tipo = nucleo::TipoCelda::Numero;
  c.numero = 8;
  c.entrada = "8";
  const QImage img = pintarConLaActivaEn(p, QSize(400, 200));
  const QRect b1 = p.r.rectCelda(0, 1);
  int derecha = -1;
  for (int x = b1.left(); x < b1.right(); ++x) {
    for (int y = b1.top(); y < b1.bottom(); ++y) {
      if (img.pixelColor(x, y).lightness() < 160) derecha = x;
    }
  }
  EXPECT_LE(derecha, b1.right() - 4);
  EXPECT_GE(derecha, b1.right() - 8);
}

TEST(Renderizador, EncabezadosResaltanLaSeleccionYLosDivisoresLosCruzan) {
  Pintor p;
  p.hoja.filasInmovilizadas = 1;
  p.hoja.columnasInmovilizadas = 1;
  const QImage img = pintarConLaActivaEn(p, QSize(600, 400), 2, 2);
  EXPECT_EQ(img.pixelColor(3, 3), p.tema.fondoEncabezado) << "corner";
  EXPECT_EQ(img.pixelColor(p.r.xDeCol(2) + 3, 3), p.tema.fondoEncabezadoSel);
  EXPECT_EQ(img.pixelColor(p.r.xDeCol(3) + 3, 3), p.tema.fondoEncabezado);
  EXPECT_EQ(img.pixelColor(3, p.r.yDeFila(2) + 3), p.tema.fondoEncabezadoSel);
  // The frozen dividers are painted last, over both header bands.
  EXPECT_EQ(img.pixelColor(136, 10), p.tema.divisorPanel);
  EXPECT_EQ(img.pixelColor(10, 50), p.tema.divisorPanel);
}

TEST(Renderizador, LosDosTemasTienenSusColores) {
  struct Caso {
    renderizador::Tema tema;
    const char* colores[10];
    int alfa;
  } casos[] = {
      {renderizador::temaClaro(),
       {"#ffffff", "#e3d6c6", "#2c2c2c", "#f0d4bc", "#80381a", "#d4570a", "#ffffff", "#d4570a", "#d4570a", "#b3400a"},
       28},
      {renderizador::temaOscuro(),
       {"#faf6f1", "#ddd1c1", "#2c2c2c", "#20100a", "#f0be96", "#904018", "#ffffff", "#d4570a", "#d4570a", "#b3400a"},
       30},
  };
  for (const Caso& c : casos) {
    const renderizador::Tema& t = c.tema;
    const QColor campos[] = {t.fondoCelda,         t.lineaGrilla,        t.textoCelda,     t.fondoEncabezado,
                             t.textoEncabezado,    t.fondoEncabezadoSel, t.textoEncabezadoSel, t.bordeSeleccion,
                             t.divisorPanel,       t.textoError};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(campos[i].name().toStdString(), c.colores[i]) << t.oscuro << " " << i;
    EXPECT_EQ(t.rellenoSeleccion, QColor(212, 87, 10, c.alfa));
  }
  EXPECT_FALSE(renderizador::temaClaro().oscuro);
  EXPECT_TRUE(renderizador::temaOscuro().oscuro);
}

// The text a number shows: halves rounded away from zero, as REDONDEAR does, any other value by
// its exact binary value; a General number wider than its cell shows fewer significant digits, a
// format with fixed decimals never fewer decimals (5,90 as "6" reads as a pass): "###" instead,
// also when not even the integer part fits; never its last digits alone.
TEST(Renderizador, UnNumeroMuestraSusDecimalesONumerales) {
  struct Caso {
    double valor;
    nucleo::FormatoNumero formato;
    int decimales;
    int ancho;
    double zoom;
    const char* esperado;
  } casos[] = {
      {100.0 / 7, nucleo::FormatoNumero::General, 2, 88, 1.0, "14,2857143"},
      {100.0 / 7, nucleo::FormatoNumero::General, 2, 200, 1.0, "14,28571429"},
      {1000000.0 / 7, nucleo::FormatoNumero::General, 2, 88, 1.0, "142857,143"},
      {1000000.0 / 7, nucleo::FormatoNumero::General, 2, 50, 1.0, "###"},
      {-100.0 / 7, nucleo::FormatoNumero::General, 2, 60, 1.0, "-14,286"},
      {22.0 / 3, nucleo::FormatoNumero::General, 2, 44, 2.0, "7,33"},
      {1234567.891, nucleo::FormatoNumero::Moneda, 2, 88, 1.0, "###"},
      {0.123456, nucleo::FormatoNumero::Porcentaje, 4, 52, 1.0, "###"},
      {14.2857142857, nucleo::FormatoNumero::General, 2, 60, 1.0, "14,286"},
      {14.2857142857, nucleo::FormatoNumero::Numero, 10, 88, 1.0, "###"},
      {5.90, nucleo::FormatoNumero::Numero, 2, 25, 1.0, "###"},
      {5.58, nucleo::FormatoNumero::Numero, 2, 25, 1.0, "###"},
      {5.25, nucleo::FormatoNumero::Numero, 2, 25, 1.0, "###"},
      {5.90, nucleo::FormatoNumero::Numero, 2, 88, 1.0, "5,90"},
      {0.5, nucleo::FormatoNumero::Numero, 0, 88, 1.0, "1"},
      {2.5, nucleo::FormatoNumero::Numero, 0, 88, 1.0, "3"},
      {6.5, nucleo::FormatoNumero::Numero, 0, 88, 1.0, "7"},
      {-2.5, nucleo::FormatoNumero::Numero, 0, 88, 1.0, "-3"},
      {5.25, nucleo::FormatoNumero::Numero, 1, 88, 1.0, "5,3"},
      {7.25, nucleo::FormatoNumero::Numero, 1, 88, 1.0, "7,3"},
      {1.005, nucleo::FormatoNumero::Numero, 2, 88, 1.0, "1,00"},
      {2.5, nucleo::FormatoNumero::Moneda, 0, 88, 1.0, "$ 3"},
      {0.125, nucleo::FormatoNumero::Porcentaje, 0, 88, 1.0, "13%"},
      {6.25, nucleo::FormatoNumero::General, 2, 33, 1.0, "6,3"},
      {1e15, nucleo::FormatoNumero::Numero, 2, 88, 1.0, "###"},
      {123456789, nucleo::FormatoNumero::General, 2, 20, 1.0, "###"},
  };
  for (const Caso& c : casos) {
    Pintor p;
    p.r.zoom = c.zoom;
    p.hoja.anchosColumna[0] = c.ancho;
    nucleo::Celda& celda = p.hoja.celdaMut(0, 0);
    celda.tipo = nucleo::TipoCelda::Numero;
    celda.numero = c.valor;
    celda.formato.formatoNumero = c.formato;
    celda.formato.decimales = uint8_t(c.decimales);
    const std::string mostrado = p.r.textoMostrado(0, 0);
    EXPECT_EQ(mostrado.substr(0, 3) == "###" ? std::string("###") : mostrado, c.esperado)
        << c.valor << " at " << c.ancho << " px, zoom " << c.zoom << ": " << mostrado;
  }
  // A formula's number follows the same rule; a text keeps its cut.
  Pintor p;
  nucleo::Celda& formula = p.hoja.celdaMut(0, 0);
  formula.tipo = nucleo::TipoCelda::Formula;
  formula.entrada = "=PROMEDIO(7;8;7)";
  formula.valor.tipo = nucleo::TipoValor::Numero;
  formula.valor.numero = 22.0 / 3;
  EXPECT_EQ(p.r.textoMostrado(0, 0).substr(0, 2), "7,");
  nucleo::Celda& texto = p.hoja.celdaMut(0, 1);
  texto.tipo = nucleo::TipoCelda::Texto;
  texto.entrada = "un texto mucho más largo que su celda";
  EXPECT_EQ(p.r.textoMostrado(0, 1), texto.entrada);
}

// With a frozen row and column, a scrolled column half under the frozen band must not draw its
// letter over the frozen "A": the frozen header looks the same at any scroll.
TEST(Renderizador, ElEncabezadoFijoNoSeMezclaConElDesplazado) {
  Pintor p;
  p.hoja.filasInmovilizadas = 1;
  p.hoja.columnasInmovilizadas = 1;
  const auto encabezadoA = [&p](int scrollX, int scrollY) {
    p.r.scrollX = scrollX;
    p.r.scrollY = scrollY;
    QImage img(800, 300, QImage::Format_RGB32);
    QPainter pintor(&img);
    p.r.dibujar(pintor, img.size(), {});
    pintor.end();
    return std::pair{img.copy(48, 0, 88, 26), img.copy(0, 26, 48, 24)};
  };
  const auto quieto = encabezadoA(0, 0);
  for (const auto& [x, y] :
       {std::pair{88 * 5 + 40, 0}, std::pair{0, 24 * 5 + 10}, std::pair{88 * 5 + 40, 24 * 5 + 10}}) {
    const auto movido = encabezadoA(x, y);
    EXPECT_EQ(movido.first, quieto.first) << "column header at scroll " << x;
    EXPECT_EQ(movido.second, quieto.second) << "row header at scroll " << y;
  }
}

// The cells' text is drawn from kept layouts: every pixel must be the one drawText paints, for
// numbers, texts, accents, errors, every alignment, weight, slant and underline, at several zooms,
// in cells wide, narrow and too small for the text (where drawText cuts it at its rectangle).
TEST(Renderizador, ElTextoDeUnaCeldaPintaLoMismoQueDrawText) {
  const char* textos[] = {"1.234,56", "-0,5", "$ 12.500", "12,34%", "Desaprobado", "Año lectivo ñandú",
                          "#¡DIV/0!", "VERDADERO", "  sangría", "fin  ", "###", "a", "Wjy(fg)|",
                          "ÁÉÍÓÚ ÇÑ ¿¡«»", "x\ty", "línea\nsegunda", "中文", "ﬁ ligadura"};
  const int alineaciones[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  struct Celda {
    int ancho;
    int alto;
  } celdas[] = {{88, 24}, {30, 24}, {8, 24}, {200, 12}, {88, 7}, {160, 48}};
  for (const double zoom : {1.0, 0.5, 1.25, 2.0}) {
    for (const int estilo : {0, 1, 2, 3, 4}) {
      QFont fuente("Segoe UI");
      fuente.setPointSizeF(10 * zoom);
      fuente.setBold(estilo & 1);
      fuente.setItalic(estilo & 2);
      fuente.setUnderline(estilo & 4);
      for (const Celda& c : celdas) {
        const QRect rect(40, 30, int(c.ancho * zoom + 0.5), int(c.alto * zoom + 0.5));
        const int margen = int(4 * zoom + 0.5);
        const QRect rectTexto(QPoint(rect.left() + margen, rect.top()), QPoint(rect.right() - margen, rect.bottom()));
        const QRect clip = rect.adjusted(1, 1, -1, -1);
        for (const char* t : textos) {
          for (const int h : alineaciones) {
            const QString texto = QString::fromUtf8(t);
            const int alineacion = h | Qt::AlignVCenter;
            auto pintar = [&](bool rapido) {
              QImage img(rect.right() + 60, rect.bottom() + 40, QImage::Format_RGB32);
              img.fill(Qt::white);
              QPainter p(&img);
              const QRect panel(10, 20, img.width() - 25, img.height() - 30);
              p.setClipRect(panel);
              p.setFont(fuente);
              p.setPen(QColor("#2C2C2C"));
              if (!rapido) {
                p.save();
                p.setClipRect(clip, Qt::IntersectClip);
                p.drawText(rectTexto, alineacion, texto);
                p.restore();
              } else {
                renderizador::dibujarTextoCelda(p, clip, rectTexto, alineacion, texto);
              }
              // What comes after the text must see the clip as it was.
              p.fillRect(0, 0, img.width(), 24, Qt::blue);
              p.end();
              return img;
            };
            const QImage esperada = pintar(false);
            int tinta = 0;
            for (int y = 24; y < esperada.height(); ++y)
              for (int x = 0; x < esperada.width(); ++x) tinta += esperada.pixel(x, y) != QColor(Qt::white).rgb();
            if (c.ancho == 88 && c.alto == 24 && texto == "1.234,56") EXPECT_GT(tinta, 20) << "the text is painted";
            // Twice: laid out, then from the kept layout.
            EXPECT_TRUE(pintar(true) == esperada && pintar(true) == esperada)
                << t << " zoom " << zoom << " style " << estilo << " cell " << c.ancho << "x" << c.alto
                << " alignment " << h;
          }
        }
      }
    }
  }
}
