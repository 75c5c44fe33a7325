#include "nucleo/json_archivo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmora {

LecturaJson leerJson(const QString& ruta) {
  LecturaJson lectura;
  const QFileInfo info(ruta);
  if (!info.exists() && !info.isSymLink()) return lectura;
  lectura.estado = EstadoLectura::Ilegible;
  if (!info.isFile()) return lectura;
  QFile archivo(ruta);
  if (!archivo.open(QIODevice::ReadOnly)) return lectura;
  // The size may change after the stat: read one byte more than allowed to notice.
  const QByteArray bytes = archivo.read(kMaxBytesJson + 1);
  if (archivo.error() != QFileDevice::NoError) return lectura;
  if (bytes.size() > kMaxBytesJson) {
    lectura.estado = EstadoLectura::Grande;
    return lectura;
  }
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
    archivo.cancelWriting();
    return false;
  }
  return archivo.commit();
}

QString apartarDanado(const QString& ruta) {
  for (int n = 0; n < 1000; ++n) {
    const QString destino = ruta + (n == 0 ? QStringLiteral(".danado") : QStringLiteral(".danado.%1").arg(n));
    const QFileInfo info(destino);
    if (info.exists() || info.isSymLink()) continue;
    if (QFile::rename(ruta, destino)) return destino;
    return {};
  }
  return {};
}

}  // namespace velmora
