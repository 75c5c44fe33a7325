/*
 * Finds the reason by really opening the file through `abrirRegular` and closing it at once;
 * reasons other than a missing file or denied permission fall to the caller's `otro`.
 */
#include "shared/interfaz/motivo_apertura.h"

#include <unistd.h>

#include "shared/nucleo/binario.h"

namespace zorvani {

QString motivoNoSeAbre(const std::string& ruta, const QString& otro) {
  MotivoApertura motivo = MotivoApertura::Bien;
  const int fd = abrirRegular(ruta, &motivo);
  if (fd >= 0) close(fd);
  switch (motivo) {
    case MotivoApertura::Bien: return QString();
    case MotivoApertura::NoExiste: return QStringLiteral("No se encontró el archivo.");
    case MotivoApertura::SinPermiso: return QStringLiteral("No tenés permiso para leer el archivo.");
    default: return otro;
  }
}

}  // namespace zorvani
