/*
 * Stores the offline profiles as one JSON array in the data folder. Each call reads the file
 * afresh, so there is no cached state, and crear is a read, append and rewrite of the whole list.
 */
#include "nucleo/perfiles_locales.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include "nucleo/json_archivo.h"
#include "nucleo/sesion.h"

namespace velmora {

namespace {

QList<Perfil> desdeJson(const QJsonArray& elementos) {
  QList<Perfil> perfiles;
  for (const QJsonValue& valor : elementos) {
    // An entry that is not an object, or lacks a key, still yields a profile, with empty strings.
    const QJsonObject objeto = valor.toObject();
    perfiles.append({objeto.value(QStringLiteral("id")).toString(), objeto.value(QStringLiteral("nombre")).toString(),
                     objeto.value(QStringLiteral("color")).toString()});
  }
  return perfiles;
}

}  // namespace

QString PerfilesLocales::rutaArchivo() { return Sesion::dirDatos() + QStringLiteral("/perfiles.json"); }

QList<Perfil> PerfilesLocales::listar() {
  QJsonArray elementos;
  leerArreglo(rutaArchivo(), elementos);
  return desdeJson(elementos);
}

Perfil PerfilesLocales::crear(const QString& nombre, QString* apartado) {
  const QString ruta = rutaArchivo();
  QJsonArray elementos;
  const bool puedeEscribir = leerParaReescribir(ruta, elementos, apartado);
  // The colour follows the number of stored entries: with 8 the index is 8 % 8 = 0, so the first
  // colour returns. After a damaged file the list is empty and the colours start over.
  const Perfil perfil{QUuid::createUuid().toString(QUuid::WithoutBraces), nombre.trimmed(),
                      kColores.at(elementos.size() % kColores.size())};
  if (!puedeEscribir) return perfil;  // serves the session, as after a failed write
  elementos.append(QJsonObject{{QStringLiteral("id"), perfil.id},
                               {QStringLiteral("nombre"), perfil.nombre},
                               {QStringLiteral("color"), perfil.color}});
  escribirJson(ruta, QJsonDocument(elementos));
  return perfil;
}

}  // namespace velmora
