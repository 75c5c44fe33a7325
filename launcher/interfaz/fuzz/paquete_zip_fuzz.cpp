// Update packages from the network: any bytes must end in a clean refusal or a folder of plain
// files inside the target, within the limits.
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "interfaz/paquete_zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  static QTemporaryDir* base = new QTemporaryDir;
  const QString destino = base->path() + QStringLiteral("/contenido");
  velmora::LimitesPaquete limites;
  limites.entradas = 200;
  limites.bytes = 16 << 20;
  velmora::desempaquetarBytes(QByteArray(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo)), destino,
                              limites);
  QDir(destino).removeRecursively();
  return 0;
}
