#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// The profile palette; a new profile takes entry (number of profiles) modulo 8.
inline const QStringList kColores = {
    QStringLiteral("#1A6BAF"), QStringLiteral("#6B3FA0"), QStringLiteral("#D4570A"), QStringLiteral("#2E8B57"),
    QStringLiteral("#C2185B"), QStringLiteral("#00838F"), QStringLiteral("#F9A825"), QStringLiteral("#5D4037"),
};

struct Perfil {
  QString id;
  QString nombre;
  QString color;
};

// The offline profiles of this computer, in "perfiles.json" of the data folder.
class PerfilesLocales {
public:
  static QString rutaArchivo();
  static QList<Perfil> listar();
  // When the file is there but cannot be read, it is kept aside rather than overwritten, and
  // `apartado` (if given) receives where it went; empty otherwise.
  static Perfil crear(const QString& nombre, QString* apartado = nullptr);
};

}  // namespace velmora
