#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/stat.h>
#include <zip.h>

#include "soporte/ayuda.h"

namespace prueba {

struct EntradaZip {
  QByteArray nombre;
  QByteArray datos;
  mode_t modo = S_IFREG | 0644;  // 0: no Unix attributes at all
  zip_int32_t metodo = ZIP_CM_DEFLATE;
};

// A package as the update server would build it, with libzip; names go in as given.
inline QByteArray zipCon(const QList<EntradaZip>& entradas) {
  const QString ruta = carpetaTemporal() + QStringLiteral("/construido.zip");
  QFile::remove(ruta);
  int error = 0;
  zip_t* zip = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const EntradaZip& e : entradas) {
    zip_int64_t indice;
    if (e.nombre.endsWith('/')) {
      indice = zip_dir_add(zip, e.nombre.constData(), ZIP_FL_ENC_RAW);
    } else {
      // libzip copies nothing: the bytes must live until zip_close.
      auto* copia = new QByteArray(e.datos);
      zip_source_t* fuente = zip_source_buffer(zip, copia->constData(), static_cast<zip_uint64_t>(copia->size()), 0);
      indice = zip_file_add(zip, e.nombre.constData(), fuente, ZIP_FL_ENC_RAW);
      zip_set_file_compression(zip, static_cast<zip_uint64_t>(indice), e.metodo, 0);
    }
    if (indice >= 0 && e.modo != 0) {
      zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(indice), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(e.modo) << 16);
    }
  }
  zip_close(zip);
  return leer(ruta);
}

// Overwrites a 32-bit field of every local (at `local`) and central (at `central`) header.
inline void parchear(QByteArray& zip, int local, int central, quint32 valor) {
  const struct {
    const char* firma;
    int desplazamiento;
  } cabeceras[] = {{"PK\x03\x04", local}, {"PK\x01\x02", central}};
  for (const auto& c : cabeceras) {
    for (qsizetype n = zip.indexOf(c.firma); n >= 0; n = zip.indexOf(c.firma, n + 4)) {
      for (int b = 0; b < 4; ++b) zip[n + c.desplazamiento + b] = static_cast<char>((valor >> (8 * b)) & 0xFF);
    }
  }
}

}  // namespace prueba
