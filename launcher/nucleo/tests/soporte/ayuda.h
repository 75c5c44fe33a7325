/*
 * Gives the tests direct access to stored files, times on one fixed day and a clock moved by hand
 * instead of by waiting.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QString>

#include <ostream>

#include "nucleo/reloj.h"

// Readable failures for Qt values.
inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }
inline void PrintTo(const QDateTime& fecha, std::ostream* os) {
  *os << (fecha.isValid() ? fecha.toString(Qt::ISODateWithMs).toStdString() : std::string("(inválida)"));
}

namespace prueba {

inline void escribir(const QString& ruta, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(ruta).absolutePath());
  QFile archivo(ruta);
  archivo.open(QIODevice::WriteOnly | QIODevice::Truncate);
  archivo.write(bytes);
}

// A missing file and an empty one both come back as empty bytes, so a test that must tell them
// apart has to check existence itself.
inline QByteArray leer(const QString& ruta) {
  QFile archivo(ruta);
  return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

inline QJsonDocument leerDocumento(const QString& ruta) { return QJsonDocument::fromJson(leer(ruta)); }

inline QString carpetaTemporal() { return qEnvironmentVariable("TMPDIR"); }

inline QDateTime hora(int h, int m, int s) { return QDateTime(QDate(2026, 3, 2), QTime(h, m, s)); }

// Drives the core's clock for the life of the object.
class RelojFijo {
public:
  explicit RelojFijo(QDateTime inicio) : ahora(std::move(inicio)) {
    // The clock function reads ahora through this, so the object must stay where it was built
    // until its destructor takes the function out.
    velmora::fijarReloj([this] { return ahora; });
  }
  ~RelojFijo() { velmora::fijarReloj({}); }
  // Negative seconds set the clock back.
  void avanzar(int segundos) { ahora = ahora.addSecs(segundos); }

  QDateTime ahora;
};

}  // namespace prueba
