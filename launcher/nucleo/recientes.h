#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace velmora {

struct ArchivoReciente {
  QString ruta;
  QString app;
  QDateTime ultimoUso;
  bool temporal = false;
};

// One list per session member, newest first, in the folder "recientes" of the data folder.
class Recientes {
public:
  static constexpr int kMaximo = 30;

  // Every id gets a file of its own (see nombreArchivo).
  static QString rutaArchivo(const QString& id);
  static QList<ArchivoReciente> listar(const QString& id);
  // A member file that is there but cannot be read is kept aside, not overwritten; `apartado`
  // (if given) receives where it went.
  static void registrar(const QString& id, const ArchivoReciente& archivo, QString* apartado = nullptr);
  static void registrarEnSesionActiva(const QString& ruta, const QString& app, bool temporal);

  // The file name for an id: letters a-z, digits, "-" and "." stay; every other byte of its
  // UTF-8 form (capitals and "_" included, for case-blind file systems) becomes "_" and two hex
  // digits, so distinct ids never share a file. An id too long for a file name is named by its
  // SHA-256 ("_h" and 64 hex digits, which no escaped name can produce).
  static QString nombreArchivo(const QString& id);
};

}  // namespace velmora
