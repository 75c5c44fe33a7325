/*
 * Reads sizes and indents written with a decimal comma or point, and searches size lists by
 * comparing parsed numbers rather than text.
 */
#include "interfaz/tamanos.h"

namespace interfaz {

float valorTamano(const QString& texto) {
  QString t = texto.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const float v = t.toFloat(&ok);
  // Zero and negative sizes give 0 too, just like unreadable text.
  return ok && v > 0.0f ? v : 0.0f;
}

int pasoTamano(const QStringList& tamanos, const QString& actual, bool agrandar) {
  const float c = valorTamano(actual);
  if (agrandar) {
    for (int i = 0; i < tamanos.size(); ++i)
      if (valorTamano(tamanos[i]) > c) return i;
    return -1;
  }
  // Walks down from the end; entries that read as 0 are skipped.
  for (int i = int(tamanos.size()) - 1; i >= 0; --i)
    if (valorTamano(tamanos[i]) < c && valorTamano(tamanos[i]) > 0.0f) return i;
  return -1;
}

int posicionTamano(const QStringList& tamanos, float valor) {
  int i = 0;
  while (i < tamanos.size() && valorTamano(tamanos[i]) < valor) ++i;
  return i;
}

float valorSangria(const QString& texto) {
  QString t = texto;
  t.remove(QStringLiteral(" cm"));
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  // A failed toFloat yields 0; "1,5 cm" becomes 1.5 and gives about 42.5 points.
  return t.toFloat() * 28.346457f;
}

}  // namespace interfaz
