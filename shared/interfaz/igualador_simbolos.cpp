/*
 * Resizes the text of toolbar buttons by measuring the ink of their glyphs, since equal font sizes
 * can draw symbols of very different sizes. The filter reacts when a top-level window is shown and
 * passes it to `igualarSimbolos`, which measures each eligible button, asks `tamanoIgualado` for a
 * size and writes it into the button's style sheet.
 */
#include "shared/interfaz/igualador_simbolos.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zorvani {
namespace {

constexpr double kTintaAncho = 20.0;
constexpr double kTintaAlto = 16.0;
constexpr double kCasiLleno = 0.95;
constexpr int kPisoSimbolo = 11;
constexpr int kPisoSigla = 10;
constexpr int kTope = 40;

// Punctuation and symbols do not count: "B+" gives 1, so it is sized as a symbol, not as an
// abbreviation.
int contarLetrasYDigitos(const QString& texto) {
  int n = 0;
  for (const QChar c : texto) {
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
      ++n;
    } else if (u >= 0x80 && c.isLetterOrNumber()) {
      ++n;
    }
  }
  return n;
}

}  // namespace

bool IgualadorSimbolos::eventFilter(QObject* obj, QEvent* ev) {
  if (ev->type() == QEvent::Show && obj->isWidgetType()) {
    auto* w = static_cast<QWidget*>(obj);
    if (w->isWindow()) igualarSimbolos(w);
  }
  return false;
}

// `w` and `h` must not be zero. A symbol of 10×12 at 16 px scales by min(20/10, 16/12) = 1.33 and
// becomes 21 px. Text with two or more letters is never scaled up, though the floor can still
// raise it: 8 px becomes 10.
int tamanoIgualado(double w, double h, int px, int letras) {
  double s = kTintaAncho / w;
  int piso;
  if (letras < 2) {
    s = std::min(s, kTintaAlto / h);
    // Ink nearly as tall as the font that would have to shrink is left alone: 30×16 at 16 px gives
    // -1.
    if (s < 1.0 && h >= kCasiLleno * px) return -1;
    piso = kPisoSimbolo;
  } else {
    s = std::min(s, 1.0);
    piso = kPisoSigla;
  }
  int nuevo = static_cast<int>(s * px + 0.5);
  nuevo = std::min(std::max(nuevo, piso), kTope);
  return nuevo;
}

void igualarSimbolos(QWidget* ventana) {
  static const QRegularExpression kTamano("font-size\\s*:\\s*[0-9.]+px\\s*;?");
  if (!ventana) return;
  const bool traza = std::getenv("ZORV_SIMBOLOS") != nullptr;

  const auto botones = ventana->findChildren<QToolButton*>();
  for (QToolButton* boton : botones) {
    const QString nombre = boton->objectName();
    if (nombre != "btn_toolbar" && nombre != "btn_sigla") continue;
    const QString texto = boton->text().trimmed();
    if (texto.isEmpty() || !boton->icon().isNull()) continue;
    const int letras = contarLetrasYDigitos(texto);

    // Applies the style sheet first; otherwise the font measured might not be the one drawn.
    boton->ensurePolished();
    QFont fuente = boton->font();
    int px = fuente.pixelSize();
    // A font set in points reports -1 pixels, so the resolved size is used.
    if (px < 1) px = QFontInfo(fuente).pixelSize();

    const QRectF tinta = QFontMetricsF(fuente).tightBoundingRect(texto);
    const double w = tinta.width();
    const double h = tinta.height();
    if (h < 1 || w < 1) continue;

    int nuevo = tamanoIgualado(w, h, px, letras);
    if (nuevo < 0) continue;
    if (traza) {
      std::fprintf(stderr, "simbolo \"%s\" tinta %.0fx%.0f a %.0fpx -> %dpx\n", texto.toUtf8().constData(), w, h,
                   double(px), nuevo);
    }
    if (nuevo == static_cast<int>(px + 0.5)) continue;

    QString hoja = boton->styleSheet();
    // The old size is removed before adding the new one, so repeated showings do not pile up
    // declarations.
    hoja.remove(kTamano);
    hoja += QString(" font-size: %1px;").arg(nuevo);
    boton->setStyleSheet(hoja);
  }
}

}  // namespace zorvani
