#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velmora {

// The most one package may hold once inflated: many times the largest program of the suite, and
// small enough that a lying archive cannot fill a pupil's disk.
constexpr qint64 kMaxContenidoPaquete = qint64(512) << 20;

// What one update package may hold. An archive must declare no more than this, and what really
// comes out of each entry is cut at the size it declared.
struct LimitesPaquete {
  qint64 entradas = 20000;
  qint64 bytes = kMaxContenidoPaquete;
  // Room that must stay free on every file system the content goes to, after it is there.
  qint64 margenLibre = qint64(64) << 20;
  // Further folders that receive a whole copy of the content (the component's folder, for the
  // updater): their file systems must hold it too.
  QStringList tambienEn;
};

// Unpacks a package into `destino`, a folder that must not exist yet. Every entry is checked
// before the first byte is written: a relative name inside the folder (no absolute name, "..",
// ".", empty part, backslash, drive letter or NUL), no link or special file, no duplicate, no
// encryption, a method whose output is bounded, a declared size that method can produce from the
// entry's compressed bytes; the declared sizes together within `limites.bytes` and within the free
// room of every file system they go to. Then each entry is inflated to a new file (never through a
// link), cut at the first byte past its declared size, its size and CRC checked; mode 0755 when
// its Unix mode has the owner's execute bit, else 0644. On any failure `motivo` tells why, and
// what was written is removed again.
bool desempaquetar(const QString& zip, const QString& destino, const LimitesPaquete& limites = {},
                   QString* motivo = nullptr);
// The same for an archive held in memory (the fuzzer's way in).
bool desempaquetarBytes(const QByteArray& zip, const QString& destino, const LimitesPaquete& limites = {},
                        QString* motivo = nullptr);

// A relative path of an archive entry as this system accepts it: parts separated by "/", none
// empty, "." or "..", no backslash or NUL, no drive letter. A trailing "/" marks a folder.
bool rutaDeEntradaValida(const QByteArray& ruta);

}  // namespace velmora
