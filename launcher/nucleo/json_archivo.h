#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

namespace velmora {

// Our JSON files are a few kilobytes; anything beyond this is not ours and is not read.
inline constexpr qint64 kMaxBytesJson = 4 * 1024 * 1024;

enum class EstadoLectura {
  Falta,     // no such file
  Ilegible,  // not a regular file, or cannot be opened
  Grande,    // larger than kMaxBytesJson: not read
  Invalido,  // read, but not JSON
  Bien,
};

struct LecturaJson {
  EstadoLectura estado = EstadoLectura::Falta;
  QJsonDocument documento;
};

// Reads at most kMaxBytesJson bytes of a regular file (never a FIFO or device, which could block).
LecturaJson leerJson(const QString& ruta);

// Indented UTF-8 through a temporary file and rename; the old file stays on any failure. A
// target that is a symbolic link is refused: the rename would otherwise write where it points.
bool escribirJson(const QString& ruta, const QJsonDocument& documento);

// The list of a file whose top level is an array. False when the file is there but its list
// could not be read (`elementos` is then empty); a missing file is an empty list.
bool leerArreglo(const QString& ruta, QJsonArray& elementos);

// Reads the list that a rewrite of `ruta` starts from. A file that is there but unreadable is
// first moved aside (apartarDanado; `apartado`, if given, gets where, else stays empty), so the
// rewrite cannot destroy it; false when even that failed and nothing may be written.
bool leerParaReescribir(const QString& ruta, QJsonArray& elementos, QString* apartado);

// Moves a file that could not be read out of the way ("<ruta>.danado", then ".danado.1" ...) so
// that rewriting the list does not destroy it. Returns the new path, or empty when it failed.
QString apartarDanado(const QString& ruta);

}  // namespace velmora
