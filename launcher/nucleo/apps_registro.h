#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

struct AppInfo {
  QString id;
  QString nombre;
  QString color;
  QString colorClaro;
  QString carpeta;
  QString exe;  // no ".exe" on this system
  QStringList extensiones;
  QStringList extensionesTemporales;
};

// The suite's own programs, in tile order.
const QList<AppInfo>& appsVelmora();
// The maker's second family: started only for recent files that name them.
const QList<AppInfo>& appsPelvanta();

// Exact, case-sensitive id; pointers stay valid for the life of the process.
const AppInfo* appPorId(const QString& id);
// Extension without the dot, any letter case.
const AppInfo* appPorExtension(const QString& extension);

}  // namespace velmora
