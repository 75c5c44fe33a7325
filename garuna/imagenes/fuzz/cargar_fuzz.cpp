// The picture loader over hostile files: any bytes under any of the accepted suffixes.
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "imagenes/imagenes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  static QTemporaryDir dir;
  static const char* const sufijos[] = {"png", "jpg", "bmp", "gif", "jpeg"};
  const char* sufijo = sufijos[tam ? datos[0] % 5 : 0];
  const QString ruta = dir.filePath(QString("entrada.") + sufijo);
  QFile f(ruta);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  f.write(reinterpret_cast<const char*>(datos), qint64(tam));
  f.close();
  nucleo::ContenidoImagen salida;
  QString error;
  if (imagenes::cargarArchivo(ruta, salida, error)) {
    // What was accepted is what the editor may store.
    if (salida.ancho == 0 || salida.alto == 0 || uint64_t(salida.ancho) * salida.alto > imagenes::kMaximoPixeles)
      __builtin_trap();
  }
  return 0;
}
