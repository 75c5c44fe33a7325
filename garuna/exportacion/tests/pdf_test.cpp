/*
 * Exports small presentations to PDF and judges the result from outside, with the pdfinfo and
 * pdfimages command-line tools. One presentation of three slides serves every test: a default one,
 * one with a transparent background and one with an animated shape. The success case checks page
 * count, page size and pixels of the extracted images. The failure cases check that a false result
 * leaves the folder as it was.
 */
#include "exportacion/pdf.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "nucleo/presentacion.h"
#include "renderizador/renderizador.h"

namespace {

QString ejecutar(const QString& programa, const QStringList& args) {
  QProcess proc;
  proc.start(programa, args);
  // A tool that is missing or takes over 60 s is reported here, but the output read so far is
  // still returned, so the caller's checks fail too.
  EXPECT_TRUE(proc.waitForFinished(60000)) << programa.toStdString();
  return QString::fromUtf8(proc.readAllStandardOutput());
}

nucleo::Presentacion tresDiapositivas() {
  nucleo::Presentacion p;
  p.diapositivas.resize(3);
  p.diapositivas[1].fondo = 0x00000000;  // transparent: comes out on white
  nucleo::Elemento e;
  e.x = 100;
  e.y = 100;
  e.ancho = 300;
  e.alto = 200;
  e.entrada.activa = true;  // the static form ignores animations
  // Were the entrance applied at time zero, the shape would be missing from the page.
  e.entrada.inicio = 2;
  e.contenido = nucleo::ContenidoForma{};
  p.diapositivas[2].elementos.push_back(e);
  return p;
}

TEST(Pdf, TresDiapositivasDanTresPaginasConImagenesAlDoble) {
  QTemporaryDir dir;
  const std::string ruta = dir.filePath("clase.pdf").toStdString();
  nucleo::Presentacion p = tresDiapositivas();
  renderizador::Renderizador r;
  ASSERT_TRUE(r.inicializar());
  ASSERT_TRUE(exportacion::exportarPdf(p, r, ruta));

  const QString info = ejecutar("pdfinfo", {QString::fromStdString(ruta)});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+960 x 540 pts"))) << info.toStdString();
  const QString lista = ejecutar("pdfimages", {"-list", QString::fromStdString(ruta)});
  // One match per page: width, height, colour space, components and bits per component. 2560 x
  // 1440 is twice the logical 1280 x 720.
  EXPECT_EQ(lista.count(QRegularExpression("image\\s+2560\\s+1440\\s+rgb\\s+3\\s+8")), 3) << lista.toStdString();

  ejecutar("pdfimages", {"-png", QString::fromStdString(ruta), dir.filePath("img")});
  // pdfimages numbers from 000, so 001 is the second slide and 002 the third.
  const QImage transparente(dir.filePath("img-001.png"));
  ASSERT_FALSE(transparente.isNull());
  EXPECT_EQ(transparente.pixel(1000, 700), qRgb(255, 255, 255));
  const QImage forma(dir.filePath("img-002.png"));
  ASSERT_FALSE(forma.isNull());
  // Pixel (500, 400) is logical (250, 200), inside the shape that spans 100..400 by 100..300. The
  // colour is the shape's default fill.
  EXPECT_EQ(forma.pixel(500, 400), qRgb(0x4A, 0x90, 0xD9));  // at twice the logical size
}

TEST(Pdf, UnaCarpetaQueNoExisteDaFalso) {
  QTemporaryDir dir;
  nucleo::Presentacion p = tresDiapositivas();
  renderizador::Renderizador r;
  // The parent folder "no" is never created, so the file cannot be opened for writing.
  EXPECT_FALSE(exportacion::exportarPdf(p, r, dir.filePath("no/existe.pdf").toStdString()));
}

// The save fails half-way (the file-size limit stops the write): the old file stays as it was.
TEST(Pdf, UnGuardadoFallidoDejaElArchivoAnterior) {
  QTemporaryDir dir;
  const QString ruta = dir.filePath("clase.pdf");
  QFile viejo(ruta);
  ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
  viejo.write("contenido anterior");
  viejo.close();
  // By default this signal kills the process when a write passes the size limit; ignored, the
  // write fails with an error that the exporter can report.
  signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The 18 bytes already written are far below 2048; the PDF with
  // its images is not.
  rlimit limite{2048, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  nucleo::Presentacion p = tresDiapositivas();
  renderizador::Renderizador r;
  EXPECT_FALSE(exportacion::exportarPdf(p, r, ruta.toStdString()));
  ASSERT_TRUE(viejo.open(QIODevice::ReadOnly));
  EXPECT_EQ(viejo.readAll(), QByteArray("contenido anterior"));
  // The old file must also be alone: no partly written temporary file may stay beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"clase.pdf"});
}

}  // namespace
