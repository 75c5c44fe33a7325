/*
 * Checks the code that evens out the apparent size of text symbols on tool buttons: the size
 * calculation alone, the pass over a window's buttons, the event filter that runs the pass when a
 * window is shown, and the optional trace. The pass measures a button's ink at its current font
 * and writes the chosen size into its style sheet. Tests compute the expected size with the same
 * function before running the pass, since afterwards the font is already changed.
 */
#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "shared/interfaz/igualador_simbolos.h"

using zorvani::tamanoIgualado;

TEST(IgualadorSimbolos, TamanoSegunLaTinta) {
  // The inputs are ink width and height, the current pixel size and the count of letters. In the
  // first row, 9 px of ink at size 19 needs 19 × 16 / 9 = 33.8 to reach a height of 16, hence 34.
  // Zero or one letter counts as a symbol, two or more as an abbreviation, and -1 means no change.
  struct Caso {
    double w, h;
    int px, letras, esperado;
    const char* porque;
  } casos[] = {
      {8, 9, 19, 1, 34, "a small symbol grows towards 16 px of ink height"},
      // 0.95 × 19 = 18.05 > 18: the symbol is not near-full, so it shrinks.
      {24, 18, 19, 1, 16, "a wide symbol shrinks"},
      {24, 19, 19, 1, -1, "a near-full symbol that would shrink is left alone"},
      {15, 12, 19, 2, 19, "an abbreviation never grows"},
      {40, 12, 19, 2, 10, "a wide abbreviation shrinks to half"},
      {200, 12, 19, 3, 10, "abbreviations stop at the 10 px floor"},
      {40, 10, 19, 1, 11, "symbols stop at the 11 px floor"},
      {1, 1, 19, 0, 40, "nothing grows past 40 px"},
  };
  for (const Caso& c : casos) EXPECT_EQ(tamanoIgualado(c.w, c.h, c.px, c.letras), c.esperado) << c.porque;
}

namespace {

// The parent must already have a layout, as it is used here without a check.
QToolButton* boton(QWidget* padre, const QString& nombre, const QString& texto) {
  auto* b = new QToolButton(padre);
  b->setObjectName(nombre);
  b->setText(texto);
  padre->layout()->addWidget(b);
  return b;
}

int esperadoPara(QToolButton* b) {
  // Applies the style sheet to the font first; without it the measure would use the font from
  // before the style.
  b->ensurePolished();
  QFont f = b->font();
  // pixelSize() is -1 for a font set in points, so the resolved size is asked for instead.
  const int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
  const QString t = b->text().trimmed();
  const QRectF tinta = QFontMetricsF(f).tightBoundingRect(t);
  int letras = 0;
  for (QChar c : t) letras += c.isLetterOrNumber() ? 1 : 0;
  return tamanoIgualado(tinta.width(), tinta.height(), px, letras);
}

// Captures what the equalizer writes to standard error.
std::string conStderr(const std::function<void()>& hacer) {
  const std::string ruta = std::string(std::getenv("TMPDIR")) + "/stderr.txt";
  std::fflush(stderr);
  const int copia = dup(2);
  FILE* f = std::fopen(ruta.c_str(), "w");
  // Redirecting the descriptor, not just the stream, also catches text written without going
  // through stderr's FILE.
  dup2(fileno(f), 2);
  hacer();
  // Must come before the descriptor is restored, or buffered text would go to the real standard
  // error.
  std::fflush(stderr);
  dup2(copia, 2);
  close(copia);
  std::fclose(f);
  std::ifstream in(ruta);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(IgualadorSimbolos, ReescribeSoloLosBotonesDeTextoDeLaBarra) {
  QWidget ventana;
  new QVBoxLayout(&ventana);
  // The spaces around the letter check that the text is trimmed before it is measured.
  QToolButton* simbolo = boton(&ventana, "btn_toolbar", " B ");
  simbolo->setStyleSheet("color: red; font-size: 12px;");
  QToolButton* conIcono = boton(&ventana, "btn_toolbar", "X");
  QPixmap px(8, 8);
  px.fill(Qt::red);
  conIcono->setIcon(QIcon(px));
  // Has a name the pass handles but no visible text, so there is no ink to measure and its style
  // must stay empty.
  QToolButton* blanco = boton(&ventana, "btn_sigla", "   ");
  QToolButton* otroNombre = boton(&ventana, "btn_otro", "B");
  conIcono->setStyleSheet("font-size: 12px;");

  const int esperado = esperadoPara(simbolo);
  ASSERT_GT(esperado, 0);
  zorvani::igualarSimbolos(&ventana);

  // The old font-size is taken out and the new one added at the end, with the colour kept. The two
  // spaces are part of the exact text expected.
  EXPECT_EQ(simbolo->styleSheet(), QString("color: red;  font-size: %1px;").arg(esperado));
  EXPECT_EQ(conIcono->styleSheet(), "font-size: 12px;");
  EXPECT_TRUE(blanco->styleSheet().isEmpty());
  EXPECT_TRUE(otroNombre->styleSheet().isEmpty());

  // A second pass finds every button at its size already and changes nothing.
  const QString antes = simbolo->styleSheet();
  zorvani::igualarSimbolos(&ventana);
  EXPECT_EQ(simbolo->styleSheet(), antes);
}

TEST(IgualadorSimbolos, ElFiltroActuaAlMostrarUnaVentana) {
  auto* filtro = new zorvani::IgualadorSimbolos(qApp);
  qApp->installEventFilter(filtro);
  QWidget ventana;
  new QVBoxLayout(&ventana);
  QToolButton* b = boton(&ventana, "btn_toolbar", "+");
  ventana.show();
  // show() delivers the show event before it returns, so no event loop has to run first.
  EXPECT_TRUE(b->styleSheet().contains("font-size:"));
  qApp->removeEventFilter(filtro);
  delete filtro;
}

TEST(IgualadorSimbolos, TrazaUnaLineaPorBotonSoloConLaVariable) {
  QWidget ventana;
  new QVBoxLayout(&ventana);
  QToolButton* b = boton(&ventana, "btn_sigla", "Ab");
  boton(&ventana, "btn_toolbar", "+");
  b->ensurePolished();

  // Clears a value that may come from the environment, so the silent case does not depend on how
  // the test was started.
  unsetenv("ZORV_SIMBOLOS");
  EXPECT_EQ(conStderr([&] { zorvani::igualarSimbolos(&ventana); }), "");

  setenv("ZORV_SIMBOLOS", "1", 1);
  const std::string traza = conStderr([&] { zorvani::igualarSimbolos(&ventana); });
  unsetenv("ZORV_SIMBOLOS");
  // Both buttons write a line, also the ones already at their size.
  EXPECT_EQ(std::count(traza.begin(), traza.end(), '\n'), 2) << traza;
  // rfind with position 0 tests for a prefix: the first line must belong to the button created
  // first.
  EXPECT_EQ(traza.rfind("simbolo \"Ab\" tinta ", 0), 0u) << traza;
  EXPECT_NE(traza.find("px -> "), std::string::npos);
}
