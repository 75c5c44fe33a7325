#pragma once

#include <QStringList>

namespace interfaz {

// A size text as the toolbar reads it: "," or "." as decimal point; 0 when it is no number.
float valorTamano(const QString& texto);

// The first-line indent of an indent size text ("1,5 cm"), in points.
float valorSangria(const QString& texto);

// The index "Agrandar" (`agrandar`) or "Achicar" moves to from `actual` over sizes listed in
// ascending order: the next listed size strictly larger or smaller; -1 when there is none, so
// growing never shrinks and shrinking never grows.
int pasoTamano(const QStringList& tamanos, const QString& actual, bool agrandar);

// Where a typed size goes among sizes listed in ascending order (its index when already there).
int posicionTamano(const QStringList& tamanos, float valor);

}  // namespace interfaz
