/*
 * Keeps a short most-recently-used list of files for each id, one JSON array per id. registrar
 * reads the list, moves or adds the entry to the front, trims it and rewrites the file.
 * registrarEnSesionActiva does this for each member of the stored session and counts the use as
 * session activity.
 */
#include "nucleo/recientes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include "nucleo/json_archivo.h"
#include "nucleo/reloj.h"
#include "nucleo/sesion.h"

namespace velmora {

namespace {

constexpr int kMaxNombre = 200;  // well below the usual 255-byte limit of a file name

QList<ArchivoReciente> desdeJson(const QJsonArray& elementos) {
  QList<ArchivoReciente> lista;
  for (const QJsonValue& valor : elementos) {
    const QJsonObject objeto = valor.toObject();
    ArchivoReciente archivo;
    archivo.ruta = objeto.value(QStringLiteral("ruta")).toString();
    archivo.app = objeto.value(QStringLiteral("app")).toString();
    // An unreadable date becomes an invalid QDateTime; the entry stays and registrar writes the
    // date back as an empty string.
    archivo.ultimoUso = QDateTime::fromString(objeto.value(QStringLiteral("ultimo_uso")).toString(), Qt::ISODate);
    archivo.temporal = objeto.value(QStringLiteral("temporal")).toBool(false);
    lista.append(archivo);
  }
  return lista;
}

}  // namespace

QString Recientes::nombreArchivo(const QString& id) {
  static constexpr char kHex[] = "0123456789abcdef";
  const QByteArray bytes = id.toUtf8();
  QString nombre;
  nombre.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Example: in "A_1" the bytes 0x41 and 0x5f are escaped and "1" stays, giving "_41_5f1".
    // Escaping "_" itself keeps the mapping reversible.
    if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.') {
      nombre.append(QLatin1Char(c));
    } else {
      nombre.append(QLatin1Char('_')).append(QLatin1Char(kHex[b >> 4])).append(QLatin1Char(kHex[b & 0xF]));
    }
  }
  // The name is pure ASCII here, so its size in characters is its size in bytes; with ".json" it
  // reaches at most 205. The hash covers the original bytes, not the escaped name.
  if (nombre.size() > kMaxNombre) {
    nombre = QStringLiteral("_h") +
             QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  }
  return nombre + QStringLiteral(".json");
}

QString Recientes::rutaArchivo(const QString& id) {
  const QString carpeta = Sesion::dirDatos() + QStringLiteral("/recientes");
  QDir().mkpath(carpeta);
  return QDir(carpeta).filePath(nombreArchivo(id));
}

QList<ArchivoReciente> Recientes::listar(const QString& id) {
  QJsonArray elementos;
  // The result is ignored: an unreadable list shows as empty and its file stays untouched until
  // registrar sets it aside.
  leerArreglo(rutaArchivo(id), elementos);
  return desdeJson(elementos);
}

void Recientes::registrar(const QString& id, const ArchivoReciente& archivo, QString* apartado) {
  const QString ruta = rutaArchivo(id);
  QJsonArray elementos;
  if (!leerParaReescribir(ruta, elementos, apartado)) return;
  // The rewrite goes through ArchivoReciente, so any key in the file beyond its four fields is
  // dropped.
  QList<ArchivoReciente> lista = desdeJson(elementos);
  // Exact comparison: on this system paths that differ in letter case are different files.
  lista.removeIf([&](const ArchivoReciente& a) { return a.ruta == archivo.ruta; });
  // Removing the old entry first makes a reopened file move to the front instead of appearing
  // twice. With 30 other entries the list grows to 31 and the last, oldest one is cut.
  lista.prepend(archivo);
  if (lista.size() > kMaximo) lista.resize(kMaximo);
  elementos = {};
  for (const ArchivoReciente& a : lista) {
    elementos.append(QJsonObject{
        {QStringLiteral("ruta"), a.ruta},
        {QStringLiteral("app"), a.app},
        {QStringLiteral("ultimo_uso"), a.ultimoUso.isValid() ? a.ultimoUso.toString(Qt::ISODate) : QString()},
        {QStringLiteral("temporal"), a.temporal},
    });
  }
  escribirJson(ruta, QJsonDocument(elementos));
}

void Recientes::registrarEnSesionActiva(const QString& ruta, const QString& app, bool temporal) {
  Sesion* sesion = Sesion::cargar(nullptr);
  if (!sesion) return;
  // One timestamp is taken for all members, so their lists agree on when the file was used.
  const ArchivoReciente archivo{ruta, app, ahoraLocal(), temporal};
  for (const Integrante& integrante : sesion->integrantes) registrar(integrante.id, archivo);
  // A session fresh from cargar has no save time yet, so this writes the file at once.
  sesion->registrarActividad();
  delete sesion;
}

}  // namespace velmora
