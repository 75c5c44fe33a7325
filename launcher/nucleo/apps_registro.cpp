/*
 * Holds the fixed tables of programs the launcher knows and finds entries in them by id or by file
 * extension. Each table is built on first use and never changed afterwards, which is why the
 * lookups can return pointers into it. Both lookups go through appsVelmora first and then
 * appsPelvanta, and the first match wins.
 */
#include "nucleo/apps_registro.h"

namespace velmora {

namespace {

// The visible name doubles as the folder and the id as the executable, so "ruvelas" is started
// from "Ruvelas/ruvelas". Both extension lists stay empty, so appPorExtension cannot find these
// programs.
AppInfo pelvanta(const QString& id, const QString& nombre, const QString& color, const QString& colorClaro) {
  return {id, nombre, color, colorClaro, nombre, id, {}, {}};
}

}  // namespace

const QList<AppInfo>& appsVelmora() {
  // The fields follow the order of AppInfo; the last two lists are the normal and the temporary
  // extensions.
  static const QList<AppInfo> tabla = {
      {QStringLiteral("brimo"), QStringLiteral("Brimo"), QStringLiteral("#7B3FD4"), QStringLiteral("#E9DDF9"),
       QStringLiteral("Brimo"), QStringLiteral("brimo"), {QStringLiteral("brm")}, {QStringLiteral("brt")}},
      {QStringLiteral("garuna"), QStringLiteral("Garuna"), QStringLiteral("#1A6BAF"), QStringLiteral("#D6E7F5"),
       QStringLiteral("Garuna"), QStringLiteral("garuna"), {QStringLiteral("grz")}, {QStringLiteral("grt")}},
      {QStringLiteral("hexalvina"), QStringLiteral("Hexalvina"), QStringLiteral("#D4570A"), QStringLiteral("#F8DFCD"),
       QStringLiteral("Hexalvina"), QStringLiteral("hexalvina"), {QStringLiteral("hxv")}, {QStringLiteral("hxt")}},
  };
  return tabla;
}

const QList<AppInfo>& appsPelvanta() {
  static const QList<AppInfo> tabla = {
      pelvanta(QStringLiteral("ruvelas"), QStringLiteral("Ruvelas"), QStringLiteral("#F9A825"), QStringLiteral("#FDEFCE")),
      pelvanta(QStringLiteral("gindra"), QStringLiteral("Gindra"), QStringLiteral("#00838F"), QStringLiteral("#CCE6E9")),
      pelvanta(QStringLiteral("calpendo"), QStringLiteral("Calpendo"), QStringLiteral("#E53935"), QStringLiteral("#FAD7D7")),
      pelvanta(QStringLiteral("wembrio"), QStringLiteral("Wembrio"), QStringLiteral("#43A047"), QStringLiteral("#D9EDDA")),
      pelvanta(QStringLiteral("nodrel"), QStringLiteral("Nodrel"), QStringLiteral("#7CB342"), QStringLiteral("#E5F0D8")),
  };
  return tabla;
}

const AppInfo* appPorId(const QString& id) {
  // Ids must be unique across both tables, or the later entry could not be reached.
  for (const QList<AppInfo>* tabla : {&appsVelmora(), &appsPelvanta()}) {
    for (const AppInfo& app : *tabla) {
      if (app.id == id) return &app;
    }
  }
  return nullptr;
}

const AppInfo* appPorExtension(const QString& extension) {
  // Only the searched text is lowered, so table entries must be written in lower case: "BRM"
  // becomes "brm" and finds Brimo. An empty extension matches nothing and gives null.
  const QString buscada = extension.toLower();
  for (const QList<AppInfo>* tabla : {&appsVelmora(), &appsPelvanta()}) {
    for (const AppInfo& app : *tabla) {
      if (app.extensiones.contains(buscada) || app.extensionesTemporales.contains(buscada)) return &app;
    }
  }
  return nullptr;
}

}  // namespace velmora
