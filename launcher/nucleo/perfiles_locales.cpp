#include "nucleo/perfiles_locales.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include "nucleo/json_archivo.h"
#include "nucleo/sesion.h"

namespace velmora {

namespace {

// False when the file is there but its list could not be read.
bool leer(const QString& ruta, QList<Perfil>& perfiles) {
  const LecturaJson lectura = leerJson(ruta);
  if (lectura.estado == EstadoLectura::Falta) return true;
  if (lectura.estado != EstadoLectura::Bien || !lectura.documento.isArray()) return false;
  const QJsonArray elementos = lectura.documento.array();
  for (const QJsonValue& valor : elementos) {
    const QJsonObject objeto = valor.toObject();
    perfiles.append({objeto.value(QStringLiteral("id")).toString(), objeto.value(QStringLiteral("nombre")).toString(),
                     objeto.value(QStringLiteral("color")).toString()});
  }
  return true;
}

}  // namespace

QString PerfilesLocales::rutaArchivo() { return Sesion::dirDatos() + QStringLiteral("/perfiles.json"); }

QList<Perfil> PerfilesLocales::listar() {
  QList<Perfil> perfiles;
  if (!leer(rutaArchivo(), perfiles)) perfiles.clear();
  return perfiles;
}

Perfil PerfilesLocales::crear(const QString& nombre, QString* apartado) {
  if (apartado) apartado->clear();
  const QString ruta = rutaArchivo();
  QList<Perfil> perfiles;
  bool puedeEscribir = leer(ruta, perfiles);
  if (!puedeEscribir) {
    perfiles.clear();
    const QString destino = apartarDanado(ruta);
    if (apartado) *apartado = destino;
    puedeEscribir = !destino.isEmpty();
  }
  Perfil perfil{QUuid::createUuid().toString(QUuid::WithoutBraces), nombre.trimmed(),
                kColores.at(perfiles.size() % kColores.size())};
  if (!puedeEscribir) return perfil;  // serves the session, as after a failed write
  perfiles.append(perfil);
  QJsonArray elementos;
  for (const Perfil& p : perfiles) {
    elementos.append(QJsonObject{{QStringLiteral("id"), p.id},
                                 {QStringLiteral("nombre"), p.nombre},
                                 {QStringLiteral("color"), p.color}});
  }
  escribirJson(ruta, QJsonDocument(elementos));
  return perfil;
}

}  // namespace velmora
