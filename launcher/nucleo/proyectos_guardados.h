#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace velmora {

struct ProyectoGuardado {
  QString nombre;
  QString ruta;
  QDateTime fecha;
};

// The saved works of a program in its library folder of Documents, newest first; reads the disk
// on every call. Unknown ids (exact comparison) give an empty list.
QList<ProyectoGuardado> proyectosGuardados(const QString& appId);

}  // namespace velmora
