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
  const QDir dir(carpeta, QStringLiteral("*.") + extension, QDir::NoSort, QDir::Files);
  const QFileInfoList entradas = dir.entryInfoList();
  for (const QFileInfo& info : entradas) {
    obras.append({info.completeBaseName(), info.absoluteFilePath(), info.lastModified()});
  }
  return obras;
}

QList<ProyectoGuardado> carpetas(const QString& carpeta, const QString& manifiesto, const QString& clave) {
  QList<ProyectoGuardado> obras;
  const QDir dir(carpeta, QString(), QDir::NoSort, QDir::Dirs | QDir::NoDotAndDotDot);
  const QFileInfoList entradas = dir.entryInfoList();
  for (const QFileInfo& info : entradas) {
    ProyectoGuardado obra{info.fileName(), info.absoluteFilePath(), info.lastModified()};
    if (!manifiesto.isEmpty()) {
      const QString ruta = QDir(obra.ruta).filePath(manifiesto);
      const LecturaJson lectura = leerJson(ruta);
      // Only a manifest that could not be opened hides the folder; bad JSON keeps its name.
      if (lectura.estado == EstadoLectura::Falta || lectura.estado == EstadoLectura::Ilegible) continue;
      const QString nombre = lectura.documento.object().value(clave).toString().trimmed();
      if (!nombre.isEmpty()) obra.nombre = nombre;
      const QDateTime fechaManifiesto = QFileInfo(ruta).lastModified();
      if (fechaManifiesto > obra.fecha) obra.fecha = fechaManifiesto;
    }
    obras.append(obra);
  }
  return obras;
}

}  // namespace

QList<ProyectoGuardado> proyectosGuardados(const QString& appId) {
  const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QList<ProyectoGuardado> obras;
  if (appId == QStringLiteral("brimo")) {
    obras = archivos(documentos + QStringLiteral("/Brimo"), QStringLiteral("brm"));
  } else if (appId == QStringLiteral("garuna")) {
    obras = archivos(documentos + QStringLiteral("/Garuna"), QStringLiteral("grz"));
  } else if (appId == QStringLiteral("hexalvina")) {
    obras = archivos(documentos + QStringLiteral("/Hexalvina"), QStringLiteral("hxv"));
  } else if (appId == QStringLiteral("ruvelas")) {
    obras = carpetas(documentos + QStringLiteral("/Ruvelas"), QStringLiteral("proyecto.json"), QStringLiteral("nombre"));
  } else if (appId == QStringLiteral("wembrio")) {
    obras = carpetas(documentos + QStringLiteral("/Wembrio"), QStringLiteral("proyecto.json"), QStringLiteral("nombre"));
  } else if (appId == QStringLiteral("gindra")) {
    obras = carpetas(documentos + QStringLiteral("/Gindra/proyectos"), QStringLiteral("project.json"),
                     QStringLiteral("projectName"));
  } else if (appId == QStringLiteral("nodrel")) {
    obras = carpetas(documentos + QStringLiteral("/Nodrel"), QStringLiteral("project.json"), QStringLiteral("name"));
  } else if (appId == QStringLiteral("calpendo")) {
    obras = carpetas(documentos + QStringLiteral("/Pelvanta/Calpendo/Video"), QString(), QString());
    obras += carpetas(documentos + QStringLiteral("/Pelvanta/Calpendo/Animacion"), QString(), QString());
  }
  std::stable_sort(obras.begin(), obras.end(),
                   [](const ProyectoGuardado& a, const ProyectoGuardado& b) { return a.fecha > b.fecha; });
  return obras;
}

}  // namespace velmora
