/*
 * Reads and writes small JSON files so that a damaged or unreadable one is told apart from a
 * missing one. leerJson classifies the outcome, and leerArreglo reduces it to a list plus a flag.
 * A caller that wants to change a list goes through leerParaReescribir, which sets a bad file
 * aside with apartarDanado, and then saves with escribirJson.
 */
#include "nucleo/json_archivo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmora {

LecturaJson leerJson(const QString& ruta) {
  LecturaJson lectura;
  const QFileInfo info(ruta);
  // exists() follows links, so a dangling link looks missing; the second test makes it Ilegible
  // instead of an empty list.
  if (!info.exists() && !info.isSymLink()) return lectura;
  lectura.estado = EstadoLectura::Ilegible;
  if (!info.isFile()) return lectura;
  QFile archivo(ruta);
  if (!archivo.open(QIODevice::ReadOnly)) return lectura;
  // In pieces up to the end, whatever size the stat said, and never more than the cap.
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(qMin(archivo.size(), kMaxBytesJson)));
  char trozo[16 * 1024];
  for (;;) {
    const qint64 leidos = archivo.read(trozo, sizeof trozo);
    if (leidos <= 0) break;
    bytes.append(trozo, static_cast<qsizetype>(leidos));
    if (bytes.size() > kMaxBytesJson) {
      lectura.estado = EstadoLectura::Grande;
      return lectura;
    }
  }
  // read() gives 0 at the end and -1 on failure, and both leave the loop; without this check a
  // truncated read would be parsed as if complete.
  if (archivo.error() != QFileDevice::NoError) return lectura;
  QJsonParseError error;
  lectura.documento = QJsonDocument::fromJson(bytes, &error);
  lectura.estado = error.error == QJsonParseError::NoError ? EstadoLectura::Bien : EstadoLectura::Invalido;
  return lectura;
}

bool escribirJson(const QString& ruta, const QJsonDocument& documento) {
  if (QFileInfo(ruta).isSymLink()) return false;
  QSaveFile archivo(ruta);
  if (!archivo.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = documento.toJson(QJsonDocument::Indented);
  if (archivo.write(bytes) != bytes.size()) {
    // Without the cancel, the temporary file could still replace the good one.
    archivo.cancelWriting();
    return false;
  }
  return archivo.commit();
}

bool leerArreglo(const QString& ruta, QJsonArray& elementos) {
  elementos = {};
  const LecturaJson lectura = leerJson(ruta);
  if (lectura.estado == EstadoLectura::Falta) return true;
  if (lectura.estado != EstadoLectura::Bien || !lectura.documento.isArray()) return false;
  elementos = lectura.documento.array();
  return true;
}

bool leerParaReescribir(const QString& ruta, QJsonArray& elementos, QString* apartado) {
  if (apartado) apartado->clear();
  if (leerArreglo(ruta, elementos)) return true;
  const QString destino = apartarDanado(ruta);
  if (apartado) *apartado = destino;
  return !destino.isEmpty();
}

QString apartarDanado(const QString& ruta) {
  for (int n = 0; n < 1000; ++n) {
    const QString destino = ruta + (n == 0 ? QStringLiteral(".danado") : QStringLiteral(".danado.%1").arg(n));
    const QFileInfo info(destino);
    if (info.exists() || info.isSymLink()) continue;
    // QFile::rename does not overwrite an existing target. A failure ends the search, as it is
    // taken to concern the source or folder and not the name.
    if (QFile::rename(ruta, destino)) return destino;
    return {};
  }
  return {};
}

}  // namespace velmora
