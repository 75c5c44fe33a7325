#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace velmora {

// What one update package may hold. The counts are of entries and of bytes really inflated,
// never the sizes an archive claims for itself.
struct LimitesPaquete {
  qint64 entradas = 20000;
  qint64 bytes = qint64(2) << 30;
};

// Unpacks a package into `destino`, a folder that must not exist yet. Every entry is checked
// before the first byte is written: a relative name inside the folder (no absolute name, "..",
// ".", empty part, backslash, drive letter or NUL), no link or special file, no duplicate, no
// encryption, a known method. Then each entry is inflated to a new file (never through a link),
// its size and CRC checked; mode 0755 when it had an execute bit, else 0644. On any failure
// `motivo` tells why, and what was written is removed again.
bool desempaquetar(const QString& zip, const QString& destino, const LimitesPaquete& limites = {},
                   QString* motivo = nullptr);
// The same for an archive held in memory (the fuzzer's way in).
bool desempaquetarBytes(const QByteArray& zip, const QString& destino, const LimitesPaquete& limites = {},
                        QString* motivo = nullptr);

// A relative path of an archive entry as this system accepts it: parts separated by "/", none
// empty, "." or "..", no backslash or NUL, no drive letter. A trailing "/" marks a folder.
bool rutaDeEntradaValida(const QByteArray& ruta);

}  // namespace velmora
