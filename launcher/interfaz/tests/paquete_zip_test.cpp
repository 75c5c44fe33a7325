#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "ayuda_interfaz.h"
#include "interfaz/paquete_zip.h"
#include "zip_prueba.h"

using namespace velmora;
using prueba::EntradaZip;

namespace {

QString destino() { return prueba::carpetaTemporal() + "/contenido"; }

QStringList archivosBajo(const QString& carpeta) {
  QStringList lista;
  QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) lista.append(QDir(carpeta).relativeFilePath(it.next()));
  lista.sort();
  return lista;
}

TEST(PaqueteZip, DesempaquetaArchivosCarpetasYModos) {
  const QByteArray zip = prueba::zipCon({
      {"brimo", "#!/bin/sh\n", S_IFREG | 04777},
      {"assets/", {}, S_IFDIR | 0755},
      {"assets/fuentes/letra.ttf", QByteArray(5000, 'x'), S_IFREG | 0666},
      {".oculto", "punto", 0, ZIP_CM_STORE},
  });
  QString motivo;
  ASSERT_TRUE(desempaquetarBytes(zip, destino(), {}, &motivo)) << motivo.toStdString();
  EXPECT_EQ(archivosBajo(destino()),
            QStringList({".oculto", "assets", "assets/fuentes", "assets/fuentes/letra.ttf", "brimo"}));
  const struct {
    const char* ruta;
    mode_t modo;
  } modos[] = {{"brimo", 0755}, {"assets/fuentes/letra.ttf", 0644}, {".oculto", 0644}};
  for (const auto& m : modos) {
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(destino() + "/" + m.ruta).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, m.modo) << m.ruta;
  }
  EXPECT_EQ(prueba::leer(destino() + "/assets/fuentes/letra.ttf"), QByteArray(5000, 'x'));
}

TEST(PaqueteZip, RutasDeEntrada) {
  const struct {
    const char* ruta;
    bool valida;
  } casos[] = {{"a", true},     {"a/b/c.txt", true}, {"a/", true},    {".a", true},      {"..a", true},
               {"", false},     {"/x", false},       {"../x", false}, {"a/../b", false}, {"a/./b", false},
               {"a//b", false}, {"a\\b", false},     {"C:x", false},  {"c:/x", false},   {"/", false}};
  for (const auto& caso : casos) EXPECT_EQ(rutaDeEntradaValida(caso.ruta), caso.valida) << caso.ruta;
  EXPECT_FALSE(rutaDeEntradaValida(QByteArray("a\0b", 3)));
  EXPECT_FALSE(rutaDeEntradaValida("\xff\xfe"));
}

TEST(PaqueteZip, PaquetesHostilesNoEscribenNada) {
  struct Caso {
    const char* que;
    QByteArray zip;
  };
  QByteArray duplicado = prueba::zipCon({{"dupA", "1"}, {"dupB", "2"}});
  duplicado.replace("dupB", "dupA");
  QByteArray conNul = prueba::zipCon({{"bueno", "1"}, {"aXb", "2"}});
  conNul.replace("aXb", QByteArray("a\0b", 3));
  // About 1 KB of deflate that claims 1 KB and inflates to 4 MB.
  QByteArray bomba = prueba::zipCon({{"bueno", "1"}, {"bomba", QByteArray(4 << 20, '\0')}});
  prueba::parchear(bomba, 22, 24, 1024);
  QByteArray crc = prueba::zipCon({{"bueno", "1"}, {"dato", "contenido"}});
  prueba::parchear(crc, 14, 16, 0x12345678);
  QList<EntradaZip> muchas;
  for (int n = 0; n < 100000; ++n) muchas.append({QByteArray::number(n), {}, 0, ZIP_CM_STORE});
  const Caso casos[] = {
      {"../x", prueba::zipCon({{"bueno", "1"}, {"../x", "2"}})},
      {"/x", prueba::zipCon({{"bueno", "1"}, {"/x", "2"}})},
      {"a\\b", prueba::zipCon({{"bueno", "1"}, {"a\\b", "2"}})},
      {"C:x", prueba::zipCon({{"bueno", "1"}, {"C:x", "2"}})},
      {"enlace", prueba::zipCon({{"bueno", "1"}, {"enlace", "/etc/passwd", S_IFLNK | 0777}})},
      {"fifo", prueba::zipCon({{"bueno", "1"}, {"tubo", "", S_IFIFO | 0644}})},
      {"duplicado", duplicado},
      {"NUL", conNul},
      {"100000 entradas", prueba::zipCon(muchas)},
      {"1 KB que infla 4 MB", bomba},
      {"CRC", crc},
      {"truncado", prueba::zipCon({{"bueno", QByteArray(3000, 'y')}}).chopped(30)},
      {"basura", "PK\x03\x04 no es un zip"},
  };
  for (const Caso& caso : casos) {
    QString motivo;
    EXPECT_FALSE(desempaquetarBytes(caso.zip, destino(), {}, &motivo)) << caso.que;
    EXPECT_FALSE(motivo.isEmpty()) << caso.que;
    EXPECT_FALSE(QFileInfo::exists(destino())) << caso.que;
  }
}

TEST(PaqueteZip, LosLimitesCuentanLoQueDeVerdadSeInfla) {
  const QByteArray zip = prueba::zipCon({{"a", QByteArray(600 << 10, 'a')}, {"b", QByteArray(600 << 10, 'b')}});
  LimitesPaquete limites;
  limites.bytes = 1 << 20;
  EXPECT_FALSE(desempaquetarBytes(zip, destino(), limites));
  EXPECT_FALSE(QFileInfo::exists(destino()));
  limites.bytes = 2 << 20;
  limites.entradas = 1;
  EXPECT_FALSE(desempaquetarBytes(zip, destino(), limites));
  limites.entradas = 2;
  EXPECT_TRUE(desempaquetarBytes(zip, destino(), limites));
}

TEST(PaqueteZip, NuncaEscribeEnUnaCarpetaQueYaExiste) {
  QDir().mkpath(destino());
  EXPECT_FALSE(desempaquetarBytes(prueba::zipCon({{"a", "1"}}), destino()));
  EXPECT_FALSE(QFileInfo::exists(destino() + "/a"));
}

}  // namespace

namespace {

// A package of one entry that really inflates to `bytes` zeros and declares `declarado`.
QByteArray ceros(qint64 bytes, zip_int32_t metodo, qint64 declarado = -1) {
  QByteArray zip = prueba::zipCon({{"ceros", QByteArray(bytes, '\0'), S_IFREG | 0644, metodo}});
  if (declarado >= 0) prueba::parchear(zip, 22, 24, static_cast<quint32>(declarado));
  return zip;
}

qint64 libreEn(const QString& carpeta) {
  struct statvfs info;
  if (::statvfs(QFile::encodeName(carpeta).constData(), &info) != 0) return -1;
  return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

}  // namespace

TEST(PaqueteZip, LasBombasSeRechazanAntesDeInflar) {
  // About a kilobyte of deflate or a few hundred bytes of bzip2 each.
  const qint64 kInflado = 1 << 20;
  QByteArray mentiroso = prueba::zipCon({{"hola", "hola mundo"}});
  prueba::parchear(mentiroso, 22, 24, 100000);  // ten deflated bytes cannot make 100 000
  const struct Caso {
    const char* que;
    QByteArray zip;
    const char* motivo;
  } casos[] = {
      {"bzip2 que declara 2 000 000 000", ceros(kInflado, ZIP_CM_BZIP2, 2000000000), "el contenido supera"},
      {"deflate que declara 3 GiB", ceros(kInflado, ZIP_CM_DEFLATE, 3221225472u), "el contenido supera"},
      {"bzip2 que declara 1 KB e infla 1 MB", ceros(kInflado, ZIP_CM_BZIP2, 1024), "tamaño falso"},
      {"deflate que declara más de lo que su método puede dar", mentiroso, "tamaño falso"},
  };
  for (const Caso& caso : casos) {
    QString motivo;
    EXPECT_FALSE(desempaquetarBytes(caso.zip, destino(), {}, &motivo)) << caso.que;
    EXPECT_TRUE(motivo.startsWith(QString::fromUtf8(caso.motivo))) << caso.que << ": " << motivo.toStdString();
    EXPECT_FALSE(QFileInfo::exists(destino())) << caso.que;
  }
}

TEST(PaqueteZip, ElTopeCuentaLoDeclaradoJustoDebajoYEncima) {
  for (const zip_int32_t metodo : {ZIP_CM_DEFLATE, ZIP_CM_BZIP2}) {
    const QByteArray zip = prueba::zipCon({{"a", QByteArray(300000, 'a'), S_IFREG | 0644, metodo},
                                           {"b", QByteArray(200000, 'b'), S_IFREG | 0644, metodo}});
    LimitesPaquete limites;
    limites.bytes = 500000;
    QString motivo;
    EXPECT_TRUE(desempaquetarBytes(zip, destino(), limites, &motivo)) << metodo << motivo.toStdString();
    EXPECT_EQ(prueba::leer(destino() + "/b"), QByteArray(200000, 'b'));
    QDir(destino()).removeRecursively();
    limites.bytes = 499999;
    EXPECT_FALSE(desempaquetarBytes(zip, destino(), limites, &motivo)) << metodo;
    EXPECT_FALSE(QFileInfo::exists(destino())) << metodo;
  }
  EXPECT_EQ(LimitesPaquete().bytes, kMaxContenidoPaquete);
}

TEST(PaqueteZip, UnPaqueteQueNoCabeEnElDiscoNoEscribeNada) {
  // 64 MiB of zeros in 64 KiB of deflate; what stays free is set 96 MiB below what is free now,
  // so one copy fits and two on the same file system do not, whatever else writes meanwhile.
  const qint64 kInflado = qint64(64) << 20;
  const QByteArray zip = ceros(kInflado, ZIP_CM_DEFLATE);
  const QString otraCarpeta = prueba::carpetaTemporal() + "/programa/aun-no";
  LimitesPaquete limites;
  limites.margenLibre = libreEn(prueba::carpetaTemporal()) - (qint64(96) << 20);
  ASSERT_GT(limites.margenLibre, 0) << "the test needs 96 MiB free";
  limites.tambienEn = {otraCarpeta};
  QString motivo;
  EXPECT_FALSE(desempaquetarBytes(zip, destino(), limites, &motivo));
  EXPECT_EQ(motivo, "no hay lugar en el disco");
  EXPECT_FALSE(QFileInfo::exists(destino()));
  limites.tambienEn.clear();
  EXPECT_TRUE(desempaquetarBytes(zip, destino(), limites, &motivo)) << motivo.toStdString();
  EXPECT_EQ(QFileInfo(destino() + "/ceros").size(), kInflado);
}
