/*
 * Builds the list of saved works by scanning the disk according to a table that maps each program
 * id to a folder and a storage style. Works are either single files, found by extension, or
 * folders, optionally described by a JSON manifest. The rows that match an id are scanned in turn
 * and their results merged and sorted by date.
 */
#include "nucleo/proyectos_guardados.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

#include "nucleo/json_archivo.h"

namespace velmora {

namespace {

QList<ProyectoGuardado> archivos(const QString& carpeta, const QString& extension) {
  QList<ProyectoGuardado> obras;
  // Name filters in QDir ignore letter case unless told otherwise, so "a.BRM" is found too. A
  // missing folder gives an empty list.
  const QDir dir(carpeta, QStringLiteral("*.") + extension, QDir::NoSort, QDir::Files);
  const QFileInfoList entradas = dir.entryInfoList();
  for (const QFileInfo& info : entradas) {
    // completeBaseName cuts just the last suffix: "casa.v2.brm" is shown as "casa.v2".
    obras.append({info.completeBaseName(), info.absoluteFilePath(), info.lastModified()});
  }
  return obras;
}

QList<ProyectoGuardado> carpetas(const QString& carpeta, const QString& manifiesto, const QString& clave) {
  QList<ProyectoGuardado> obras;
  const QDir dir(carpeta, QString(), QDir::NoSort, QDir::Dirs | QDir::NoDotAndDotDot);
  const QFileInfoList entradas = dir.entryInfoList();
  for (const QFileInfo& info : entradas) {
    // The folder's own name and date are the starting values; the manifest may replace the name
    // and move the date forward.
    ProyectoGuardado obra{info.fileName(), info.absoluteFilePath(), info.lastModified()};
    if (!manifiesto.isEmpty()) {
      const QString ruta = QDir(obra.ruta).filePath(manifiesto);
      const LecturaJson lectura = leerJson(ruta);
      // Only a manifest that could not be opened hides the folder; bad JSON keeps its name.
      if (lectura.estado == EstadoLectura::Falta || lectura.estado == EstadoLectura::Ilegible) continue;
      // For Invalido and Grande the document is null, so this lookup yields an empty string and
      // the folder name stays.
      const QString nombre = lectura.documento.object().value(clave).toString().trimmed();
      if (!nombre.isEmpty()) obra.nombre = nombre;
      const QDateTime fechaManifiesto = QFileInfo(ruta).lastModified();
      // A folder's date changes when entries are added or removed, not when a file inside is
      // edited in place, so the later of the two dates counts.
      if (fechaManifiesto > obra.fecha) obra.fecha = fechaManifiesto;
    }
    obras.append(obra);
  }
  return obras;
}

}  // namespace

QList<ProyectoGuardado> proyectosGuardados(const QString& appId) {
  struct Fila {
    const char* id;
    const char* carpeta;       // below Documents
    const char* extension;     // document files; nullptr for project folders
    const char* manifiesto;    // project folders only; nullptr: every folder is a work
    const char* clave;
  };
  // An id may have several rows, as "calpendo" does, so the loop below must not stop at the first
  // match.
  static constexpr Fila kFilas[] = {
      {"brimo", "/Brimo", "brm", nullptr, nullptr},
      {"garuna", "/Garuna", "grz", nullptr, nullptr},
      {"hexalvina", "/Hexalvina", "hxv", nullptr, nullptr},
      {"ruvelas", "/Ruvelas", nullptr, "proyecto.json", "nombre"},
      {"wembrio", "/Wembrio", nullptr, "proyecto.json", "nombre"},
      {"gindra", "/Gindra/proyectos", nullptr, "project.json", "projectName"},
      {"nodrel", "/Nodrel", nullptr, "project.json", "name"},
      {"calpendo", "/Pelvanta/Calpendo/Video", nullptr, nullptr, nullptr},
      {"calpendo", "/Pelvanta/Calpendo/Animacion", nullptr, nullptr, nullptr},
  };
  const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QList<ProyectoGuardado> obras;
  for (const Fila& fila : kFilas) {
    if (appId != QLatin1String(fila.id)) continue;
    const QString carpeta = documentos + QLatin1String(fila.carpeta);
    // A QLatin1String made from nullptr is empty, which is how carpetas learns that there is no
    // manifest to look for.
    obras += fila.extension ? archivos(carpeta, QLatin1String(fila.extension))
                            : carpetas(carpeta, QLatin1String(fila.manifiesto), QLatin1String(fila.clave));
  }
  // Stable, so works with equal dates keep the order in which the scan found them.
  std::stable_sort(obras.begin(), obras.end(),
                   [](const ProyectoGuardado& a, const ProyectoGuardado& b) { return a.fecha > b.fecha; });
  return obras;
}

}  // namespace velmora
