#include "interfaz/paquete_zip.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace velmora {

namespace {

struct CerrarZip {
  void operator()(zip_t* zip) const { zip_discard(zip); }
};
using Zip = std::unique_ptr<zip_t, CerrarZip>;

struct CerrarEntrada {
  void operator()(zip_file_t* archivo) const { zip_fclose(archivo); }
};
using Entrada = std::unique_ptr<zip_file_t, CerrarEntrada>;

struct Plan {
  zip_uint64_t indice;
  QString ruta;  // relative, without a trailing "/"
  bool carpeta;
  bool ejecutable;
  zip_uint64_t tamano;
  zip_uint32_t crc;
};

bool fallar(QString* motivo, const QString& texto) {
  if (motivo) *motivo = texto;
  return false;
}

// The most bytes an entry of this method can inflate to from `comprimido` bytes, or -1 for a
// method whose output has no bound we know (such an entry is refused). Each bound is the format's
// own: a valid archive never exceeds it, so only a lying size is refused.
qint64 maximoInflado(zip_int32_t metodo, zip_uint64_t comprimido) {
  // Beyond this nothing is computed: it is above every cap anyway, and no product overflows.
  constexpr zip_uint64_t kTope = zip_uint64_t(1) << 40;
  const qint64 c = static_cast<qint64>(qMin(comprimido, kTope));
  switch (metodo) {
    case ZIP_CM_STORE:
      return c;
    case ZIP_CM_DEFLATE:
      // At best a 258-byte copy costs two bits (a one-bit length and a one-bit distance code).
      return c * 1032 + 258;
    case ZIP_CM_BZIP2: {
      // A block holds at most 900 000 symbols of the first run-length stage, each five of them at
      // most 259 bytes out, and takes at least 20 bytes (its magic, CRC, pointer, maps and tables).
      constexpr qint64 kPorBloque = 900000 / 5 * 259;
      return (c / 20 + 1) * kPorBloque;
    }
    default:
      return -1;
  }
}

// The nearest folder of `ruta` (itself or a parent) that exists: where its files will be stored.
QString existente(QString ruta) {
  while (!QFileInfo::exists(ruta)) {
    const QString padre = QFileInfo(ruta).absolutePath();
    if (padre == ruta) break;
    ruta = padre;
  }
  return ruta;
}

// Whether `bytes` (in `archivos` files) fit, once per folder, into the file systems of the
// folders, leaving `margen` free on each; two folders on one file system need room for both.
bool hayLugar(const QStringList& carpetas, qint64 bytes, qint64 archivos, qint64 margen) {
  struct Sistema {
    unsigned long id;
    qint64 libre;
    qint64 bloque;
    qint64 copias;
  };
  std::vector<Sistema> sistemas;
  for (const QString& carpeta : carpetas) {
    struct statvfs info;
    if (::statvfs(QFile::encodeName(existente(carpeta)).constData(), &info) != 0) return false;
    auto it = std::find_if(sistemas.begin(), sistemas.end(), [&](const Sistema& s) { return s.id == info.f_fsid; });
    if (it != sistemas.end()) {
      ++it->copias;
      continue;
    }
    const qint64 bloque = qMax<qint64>(1, static_cast<qint64>(info.f_frsize));
    sistemas.push_back({info.f_fsid, static_cast<qint64>(info.f_bavail) * bloque, bloque, 1});
  }
  for (const Sistema& s : sistemas) {
    // Each file takes whole blocks: count one more per file.
    const qint64 necesario = (bytes + archivos * s.bloque) * s.copias + margen;
    if (necesario > s.libre) return false;
  }
  return true;
}

// Checks every entry without writing anything; fills the plan in archive order.
bool planear(zip_t* zip, const LimitesPaquete& limites, std::vector<Plan>& plan, qint64& total, QString* motivo) {
  const zip_int64_t cantidad = zip_get_num_entries(zip, 0);
  if (cantidad < 0) return fallar(motivo, QStringLiteral("archivo ilegible"));
  if (cantidad > limites.entradas) return fallar(motivo, QStringLiteral("demasiadas entradas"));
  QSet<QString> vistas;
  total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(cantidad); ++i) {
    zip_stat_t estado;
    zip_stat_init(&estado);
    if (zip_stat_index(zip, i, ZIP_FL_ENC_RAW, &estado) != 0 || !(estado.valid & ZIP_STAT_NAME) ||
        !(estado.valid & ZIP_STAT_SIZE) || !(estado.valid & ZIP_STAT_COMP_SIZE) || !(estado.valid & ZIP_STAT_CRC)) {
      return fallar(motivo, QStringLiteral("entrada ilegible"));
    }
    const QByteArray nombre(estado.name);
    if (!rutaDeEntradaValida(nombre)) return fallar(motivo, QStringLiteral("nombre no permitido"));
    if ((estado.valid & ZIP_STAT_ENCRYPTION_METHOD) && estado.encryption_method != ZIP_EM_NONE) {
      return fallar(motivo, QStringLiteral("entrada cifrada"));
    }
    if (!(estado.valid & ZIP_STAT_COMP_METHOD) || !zip_compression_method_supported(estado.comp_method, 0) ||
        maximoInflado(estado.comp_method, 0) < 0) {
      return fallar(motivo, QStringLiteral("método de compresión desconocido"));
    }
    // The declared sizes are what is checked before anything is written; inflating then holds
    // each entry to its own.
    if (estado.size > static_cast<zip_uint64_t>(limites.bytes - total)) {
      return fallar(motivo, QStringLiteral("el contenido supera el tamaño permitido"));
    }
    if (estado.size > static_cast<zip_uint64_t>(maximoInflado(estado.comp_method, estado.comp_size))) {
      return fallar(motivo, QStringLiteral("tamaño falso en ") + QString::fromUtf8(nombre));
    }
    total += static_cast<qint64>(estado.size);
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    if (zip_file_get_external_attributes(zip, i, 0, &sistema, &atributos) != 0) {
      return fallar(motivo, QStringLiteral("entrada ilegible"));
    }
    const bool carpeta = nombre.endsWith('/');
    bool ejecutable = false;
    if (sistema == ZIP_OPSYS_UNIX) {
      const mode_t modo = static_cast<mode_t>(atributos >> 16);
      const mode_t tipo = modo & S_IFMT;
      // Only plain files and folders: a link could point anywhere, a device or FIFO is no file.
      if (tipo != 0 && tipo != S_IFREG && tipo != S_IFDIR) {
        return fallar(motivo, QStringLiteral("entrada no es un archivo"));
      }
      if ((tipo == S_IFDIR) != carpeta && tipo != 0) return fallar(motivo, QStringLiteral("entrada incoherente"));
      ejecutable = (modo & S_IXUSR) != 0;
    }
    const QString ruta = QString::fromUtf8(carpeta ? nombre.chopped(1) : nombre);
    if (vistas.contains(ruta)) return fallar(motivo, QStringLiteral("entrada repetida"));
    vistas.insert(ruta);
    if (carpeta && estado.size != 0) return fallar(motivo, QStringLiteral("entrada incoherente"));
    plan.push_back({i, ruta, carpeta, ejecutable, estado.size, estado.crc});
  }
  return true;
}

// Writes one entry to a new file; the claimed size and CRC must be what really comes out.
bool inflar(zip_t* zip, const Plan& entrada, const QString& ruta, qint64& total, const LimitesPaquete& limites,
            QString* motivo) {
  Entrada lector(zip_fopen_index(zip, entrada.indice, 0));
  if (!lector) return fallar(motivo, QStringLiteral("entrada ilegible"));
  const QByteArray local = QFile::encodeName(ruta);
  const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fallar(motivo, QStringLiteral("no se pudo escribir ") + entrada.ruta);
  std::vector<char> trozo(64 * 1024);
  zip_uint64_t escritos = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  bool bien = true;
  QString error;
  for (;;) {
    // Never more than one byte past the declared size is inflated: that byte already refuses it.
    const zip_uint64_t pedidos = qMin<zip_uint64_t>(trozo.size(), entrada.tamano - escritos + 1);
    const zip_int64_t leidos = zip_fread(lector.get(), trozo.data(), pedidos);
    if (leidos < 0) {
      bien = false;
      error = QStringLiteral("datos dañados en ") + entrada.ruta;
      break;
    }
    if (leidos == 0) break;
    escritos += static_cast<zip_uint64_t>(leidos);
    total += leidos;
    if (escritos > entrada.tamano) {
      bien = false;
      error = QStringLiteral("tamaño falso en ") + entrada.ruta;
      break;
    }
    if (total > limites.bytes) {
      bien = false;
      error = QStringLiteral("el contenido supera el tamaño permitido");
      break;
    }
    crc = crc32(crc, reinterpret_cast<const Bytef*>(trozo.data()), static_cast<uInt>(leidos));
    for (zip_int64_t hecho = 0; hecho < leidos;) {
      const ssize_t n = ::write(fd, trozo.data() + hecho, static_cast<size_t>(leidos - hecho));
      if (n <= 0) {
        bien = false;
        break;
      }
      hecho += n;
    }
    if (!bien) {
      error = QStringLiteral("no se pudo escribir ") + entrada.ruta;
      break;
    }
  }
  if (bien && escritos != entrada.tamano) {
    bien = false;
    error = QStringLiteral("tamaño falso en ") + entrada.ruta;
  }
  if (bien && crc != entrada.crc) {
    bien = false;
    error = QStringLiteral("CRC incorrecto en ") + entrada.ruta;
  }
  // Never setuid, never writable by others, whatever the archive said.
  if (bien && ::fchmod(fd, entrada.ejecutable ? 0755 : 0644) != 0) bien = false;
  if (::close(fd) != 0) bien = false;
  if (!bien) return fallar(motivo, error.isEmpty() ? QStringLiteral("no se pudo escribir ") + entrada.ruta : error);
  return true;
}

quint64 campo(const QByteArray& bytes, qsizetype desde, int largo) {
  quint64 valor = 0;
  for (int b = largo - 1; b >= 0; --b) valor = (valor << 8) | static_cast<uchar>(bytes.at(desde + b));
  return valor;
}

// libzip hands names out as C strings, so a NUL inside one would silently shorten it: the central
// directory is walked here for the names' real lengths. False also for a directory that cannot be
// found or walked, which libzip would refuse as well.
bool nombresSinNul(QIODevice& archivo) {
  const qint64 tamano = archivo.size();
  constexpr qint64 kFinMinimo = 22;
  constexpr qint64 kFinMaximo = kFinMinimo + 0xFFFF;  // the record and the longest comment
  if (tamano < kFinMinimo) return false;
  const qint64 desdeCola = qMax<qint64>(0, tamano - kFinMaximo);
  if (!archivo.seek(desdeCola)) return false;
  const QByteArray cola = archivo.read(tamano - desdeCola);
  if (cola.size() != tamano - desdeCola) return false;
  const qsizetype fin = cola.lastIndexOf("PK\x05\x06");
  if (fin < 0 || cola.size() - fin < kFinMinimo) return false;
  quint64 inicio = campo(cola, fin + 16, 4);
  quint64 largo = campo(cola, fin + 12, 4);
  if (inicio == 0xFFFFFFFFu || largo == 0xFFFFFFFFu) {
    // ZIP64: the locator just before the end record gives where the real sizes stand.
    const qsizetype localizador = fin - 20;
    if (localizador < 0 || cola.mid(localizador, 4) != "PK\x06\x07") return false;
    const quint64 registro = campo(cola, localizador + 8, 8);
    if (registro > static_cast<quint64>(tamano) - 56 || !archivo.seek(static_cast<qint64>(registro))) return false;
    const QByteArray z64 = archivo.read(56);
    if (z64.size() != 56 || !z64.startsWith("PK\x06\x06")) return false;
    largo = campo(z64, 40, 8);
    inicio = campo(z64, 48, 8);
  }
  if (inicio > static_cast<quint64>(tamano) || largo > static_cast<quint64>(tamano) - inicio) return false;
  if (!archivo.seek(static_cast<qint64>(inicio))) return false;
  const QByteArray directorio = archivo.read(static_cast<qint64>(largo));
  if (directorio.size() != static_cast<qsizetype>(largo)) return false;
  for (qsizetype n = 0; n < directorio.size();) {
    if (directorio.size() - n < 46 || directorio.mid(n, 4) != "PK\x01\x02") return false;
    const qsizetype nombre = static_cast<qsizetype>(campo(directorio, n + 28, 2));
    const qsizetype extra = static_cast<qsizetype>(campo(directorio, n + 30, 2));
    const qsizetype comentario = static_cast<qsizetype>(campo(directorio, n + 32, 2));
    if (directorio.size() - n - 46 < nombre + extra + comentario) return false;
    if (directorio.mid(n + 46, nombre).contains('\0')) return false;
    n += 46 + nombre + extra + comentario;
  }
  return true;
}

bool extraer(zip_t* zip, const QString& destino, const LimitesPaquete& limites, QString* motivo) {
  std::vector<Plan> plan;
  qint64 declarado = 0;
  if (!planear(zip, limites, plan, declarado, motivo)) return false;
  const QFileInfo info(destino);
  if (info.exists() || info.isSymLink()) return fallar(motivo, QStringLiteral("la carpeta de destino ya existe"));
  if (!hayLugar(QStringList{info.absolutePath()} + limites.tambienEn, declarado, static_cast<qint64>(plan.size()),
                limites.margenLibre)) {
    return fallar(motivo, QStringLiteral("no hay lugar en el disco"));
  }
  QDir raiz;
  if (!raiz.mkpath(destino)) return fallar(motivo, QStringLiteral("no se pudo crear la carpeta de destino"));
  qint64 total = 0;
  for (const Plan& entrada : plan) {
    const QString ruta = destino + QLatin1Char('/') + entrada.ruta;
    // Folders are made here and only here, so no part of a path can be a link.
    const QString carpeta = entrada.carpeta ? ruta : QFileInfo(ruta).path();
    if (!raiz.mkpath(carpeta)) {
      QDir(destino).removeRecursively();
      return fallar(motivo, QStringLiteral("no se pudo crear ") + entrada.ruta);
    }
    if (entrada.carpeta) continue;
    if (!inflar(zip, entrada, ruta, total, limites, motivo)) {
      QDir(destino).removeRecursively();
      return false;
    }
  }
  return true;
}

}  // namespace

bool rutaDeEntradaValida(const QByteArray& ruta) {
  if (ruta.isEmpty() || ruta.startsWith('/') || ruta.contains('\\') || ruta.contains('\0')) return false;
  if (ruta.size() >= 2 && ruta.at(1) == ':' && std::isalpha(static_cast<unsigned char>(ruta.at(0)))) return false;
  const QByteArray cuerpo = ruta.endsWith('/') ? ruta.chopped(1) : ruta;
  if (cuerpo.isEmpty()) return false;
  for (const QByteArray& parte : cuerpo.split('/')) {
    if (parte.isEmpty() || parte == "." || parte == "..") return false;
  }
  // Names must be text: a file name here is shown and compared as UTF-8.
  return QString::fromUtf8(cuerpo).toUtf8() == cuerpo;
}

bool desempaquetar(const QString& zip, const QString& destino, const LimitesPaquete& limites, QString* motivo) {
  QFile crudo(zip);
  if (!crudo.open(QIODevice::ReadOnly) || !nombresSinNul(crudo)) {
    return fallar(motivo, QStringLiteral("nombre no permitido"));
  }
  crudo.close();
  int error = 0;
  Zip archivo(zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archivo) return fallar(motivo, QStringLiteral("no es un archivo ZIP válido"));
  return extraer(archivo.get(), destino, limites, motivo);
}

bool desempaquetarBytes(const QByteArray& zip, const QString& destino, const LimitesPaquete& limites, QString* motivo) {
  QBuffer crudo;
  crudo.setData(zip);
  if (!crudo.open(QIODevice::ReadOnly) || !nombresSinNul(crudo)) {
    return fallar(motivo, QStringLiteral("nombre no permitido"));
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* fuente = zip_source_buffer_create(zip.constData(), static_cast<zip_uint64_t>(zip.size()), 0, &error);
  if (!fuente) {
    zip_error_fini(&error);
    return fallar(motivo, QStringLiteral("no es un archivo ZIP válido"));
  }
  Zip archivo(zip_open_from_source(fuente, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  zip_error_fini(&error);
  if (!archivo) {
    zip_source_free(fuente);
    return fallar(motivo, QStringLiteral("no es un archivo ZIP válido"));
  }
  return extraer(archivo.get(), destino, limites, motivo);
}

}  // namespace velmora
