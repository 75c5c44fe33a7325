#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace zorvani {

// Asks for a file to write. The dialog itself adds `sufijo` to a name typed without one, so its
// own question before replacing a file sees the real name. With `sufijoObligado` a name typed
// with another extension gets the suffix too, and we ask before replacing that file ourselves;
// names ending in one of `otrosSufijos` (another format the caller writes) stay as typed.
// Empty when cancelled.
QString pedirRutaGuardar(QWidget* padre, const QString& titulo, const QString& propuesto, const QString& filtro,
                         const QString& sufijo, bool sufijoObligado = false, const QStringList& otrosSufijos = {});

}  // namespace zorvani
