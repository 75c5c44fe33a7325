/*
 * Looks for a data file folder by folder, in list order, so the earlier folder wins when several
 * have it.
 */
#include "shared/interfaz/datos_programa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zorvani {

QStringList carpetasDatosPrograma() {
  QStringList carpetas{QCoreApplication::applicationDirPath()};
#ifdef VELMORA_DESARROLLO
  carpetas << QDir::currentPath();
#endif
  return carpetas;
}

QString buscarDatoPrograma(const QString& relativa, const QStringList& carpetas) {
  for (const QString& carpeta : carpetas) {
    const QString ruta = carpeta + QLatin1Char('/') + relativa;
    // A folder with that name does not count, and the search goes on.
    if (QFileInfo(ruta).isFile()) return ruta;
  }
  return QString();
}

}  // namespace zorvani
