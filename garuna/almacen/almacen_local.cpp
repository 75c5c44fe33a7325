#include "almacen/almacen_local.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <sys/stat.h>
#include <utility>

#include "nucleo/presentacion.h"
#include "nucleo/serializador.h"
#include "shared/nucleo/binario.h"

namespace almacen {
namespace {

const char* const CARPETA_CACHE = ".miniaturas";
const char* const CLAVE_DIAPOSITIVAS = "diapositivas";
constexpr int kAnchoMiniatura = 240;
// A cached thumbnail is a small PNG; anything larger is not ours.
constexpr int kLimiteLecturaMb = 64;

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// The "*.grz" of the folder that are (or link to) regular files, newest first. QDir::Files lets a
// link to a FIFO through, and reading it for the thumbnail hung the list.
QFileInfoList archivosRegulares(const QDir& dir) {
  QFileInfoList regulares;
  for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.grz")}, QDir::Files, QDir::Time)) {
    struct stat st {};
    if (stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0 && S_ISREG(st.st_mode))
      regulares << info;
  }
  return regulares;
}

// Decimal slide count of the PNG text entry; 0 when missing, not a number or out of int range.
int cuentaDeTexto(const QString& texto) {
  bool ok = false;
  const int n = texto.toInt(&ok, 10);
  return ok ? n : 0;
}

// Through a temporary file, so that a half-written PNG never sits in the cache looking newer than
// its presentation (it would never be regenerated).
bool guardarPng(const QImage& imagen, const QString& ruta) {
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !imagen.save(&buffer, "PNG")) return false;
  const std::vector<uint8_t> bytes(png.begin(), png.end());
  return zorvani::guardarBytes(utf8(ruta), bytes) == 0;
}

}  // namespace

AlmacenLocal::AlmacenLocal(GeneradorMiniatura generador, QString carpetaDada)
    : carpeta(std::move(carpetaDada)), generadorMiniatura(std::move(generador)) {
  if (carpeta.isEmpty())
    carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Garuna";
  QDir().mkpath(carpeta);
}

AlmacenLocal::~AlmacenLocal() = default;

QString AlmacenLocal::origen() const { return QStringLiteral("Este equipo"); }

bool AlmacenLocal::hayPresentaciones() {
  const QDir dir(carpeta);
  if (!dir.exists()) return false;
  return !archivosRegulares(dir).isEmpty();
}

int AlmacenLocal::cargar(const QString& ruta, nucleo::Presentacion& destino) {
  return nucleo::Serializador::cargar(utf8(ruta), destino);
}

QImage AlmacenLocal::generarMiniatura(const QString& ruta, int& diapositivas) {
  diapositivas = 0;
  nucleo::Presentacion p;
  if (nucleo::Serializador::cargar(utf8(ruta), p) != 0) return QImage();
  diapositivas = int(p.diapositivas.size());
  if (p.diapositivas.empty() || !generadorMiniatura) return QImage();
  return generadorMiniatura(p, kAnchoMiniatura);
}

std::vector<InfoPresentacion> AlmacenLocal::listar() {
  std::vector<InfoPresentacion> lista;
  const QDir dir(carpeta);
  if (!dir.exists()) return lista;
  const QString cache = dir.filePath(QString::fromLatin1(CARPETA_CACHE));
  QDir().mkpath(cache);

  const QFileInfoList archivos = archivosRegulares(dir);
  for (const QFileInfo& archivo : archivos) {
    InfoPresentacion info;
    info.ruta = archivo.absoluteFilePath();
    info.nombre = archivo.completeBaseName();
    info.modificacion = archivo.lastModified();

    const QString rutaMiniatura = cache + "/" + archivo.fileName() + ".png";
    const QFileInfo miniatura(rutaMiniatura);
    if (miniatura.exists() && miniatura.lastModified() >= info.modificacion) {
      // Only ever read as PNG: the cache is ours, and a file planted there must not pick a decoder.
      // The bytes come through the regular-file reader, so a FIFO planted there cannot block.
      std::vector<uint8_t> bytes;
      bool noAbre = false;
      if (zorvani::leerArchivo(utf8(rutaMiniatura), bytes, noAbre, uint64_t(kLimiteLecturaMb) << 20)) {
        QByteArray datos = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&datos);
        QImageReader lector(&buffer, "png");
        lector.setDecideFormatFromContent(false);
        lector.setAllocationLimit(kLimiteLecturaMb);
        lector.setAutoTransform(false);
        info.miniatura = lector.read();
      }
      if (!info.miniatura.isNull())
        info.cantidadDiapositivas = cuentaDeTexto(info.miniatura.text(QString::fromLatin1(CLAVE_DIAPOSITIVAS)));
    } else {
      info.miniatura = generarMiniatura(info.ruta, info.cantidadDiapositivas);
      if (!info.miniatura.isNull()) {
        QImage copia = info.miniatura;
        copia.setText(QString::fromLatin1(CLAVE_DIAPOSITIVAS), QString::number(info.cantidadDiapositivas));
        guardarPng(copia, rutaMiniatura);  // un fallo al guardar se ignora
      }
    }
    lista.push_back(std::move(info));
  }
  return lista;
}

}  // namespace almacen
