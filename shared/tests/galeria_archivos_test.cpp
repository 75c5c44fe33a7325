/*
 * Checks the document gallery dialog over real files in a library folder: what it lists, when its
 * widgets show or enable, and which action it reports. The outcome is read from accion: 0 after
 * cancelling, 1 for opening a listed document, 2 for the extra button and 3 for searching the
 * computer. Several tests share one folder name and one expects exactly two entries, so each needs
 * a Documents folder without files from the others.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include "shared/interfaz/galeria_archivos.h"

using interfaz::GaleriaArchivos;

namespace {

// The flush has to come before the time is set: bytes still buffered would be written on closing
// and move the modification time to now.
void crearArchivo(const QString& ruta, const QDateTime& modificado) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.flush();
  ASSERT_TRUE(f.setFileTime(modificado, QFileDevice::FileModificationTime));
}

const GaleriaArchivos::Textos kTextos{"Abrir documento", "Tus documentos", "No hay documentos", "Nuevo"};

// Compares the whole text and returns null when no button has it.
QPushButton* botonConTexto(QWidget& w, const QString& texto) {
  for (QPushButton* b : w.findChildren<QPushButton*>()) {
    if (b->text() == texto) return b;
  }
  return nullptr;
}

}  // namespace

TEST(GaleriaArchivos, LaCarpetaDeBibliotecaSeCreaEnDocumentos) {
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Stops before any folder is created if Documents lies outside the home folder.
  ASSERT_TRUE(docs.startsWith(QDir::homePath()));
  const QString ruta = GaleriaArchivos::carpetaBiblioteca("Brimo");
  EXPECT_EQ(ruta, docs + "/Brimo");
  EXPECT_TRUE(QDir(ruta).exists());
  EXPECT_EQ(GaleriaArchivos::carpetaBiblioteca("Brimo"), ruta);
}

TEST(GaleriaArchivos, UnaCarpetaVaciaMuestraElAviso) {
  const QString carpeta = GaleriaArchivos::carpetaBiblioteca("Vacia");
  GaleriaArchivos g(carpeta, "*.brm", kTextos);
  // A child widget counts as visible only once its window is shown, so the visibility checks need
  // this call.
  g.show();
  EXPECT_FALSE(g.lista->isVisible());
  EXPECT_TRUE(g.etiquetaVacia->isVisible());
  EXPECT_EQ(g.etiquetaVacia->text(), "No hay documentos");
  EXPECT_FALSE(g.btnAbrir->isEnabled());
  EXPECT_EQ(g.windowTitle(), "Abrir documento");
}

TEST(GaleriaArchivos, ListaLosDocumentosMasNuevosPrimero) {
  const QString carpeta = GaleriaArchivos::carpetaBiblioteca("Brimo");
  const QDateTime t(QDate(2026, 3, 14), QTime(9, 5));
  crearArchivo(carpeta + "/informe.final.brm", t);
  crearArchivo(carpeta + "/carta.brm", t.addSecs(60));
  // This is the newest file but does not match the pattern; the folder made next matches it but is
  // no file. Neither may be listed.
  crearArchivo(carpeta + "/otro.txt", t.addSecs(120));
  QDir(carpeta).mkdir("carpeta.brm");

  GaleriaArchivos g(carpeta, "*.brm", kTextos);
  g.show();
  ASSERT_EQ(g.lista->count(), 2);
  // The file dated 60 seconds later, 09:06, goes first. Only the last suffix is cut, so
  // informe.final.brm keeps its inner dot.
  EXPECT_EQ(g.lista->item(0)->text().toStdString(), "carta  —  14/03/2026 09:06");
  EXPECT_EQ(g.lista->item(1)->text().toStdString(), "informe.final  —  14/03/2026 09:05");
  EXPECT_TRUE(g.lista->isVisible());
  EXPECT_FALSE(g.etiquetaVacia->isVisible());
  // Nothing is selected at first, so there is nothing to open until a row is chosen.
  EXPECT_FALSE(g.btnAbrir->isEnabled());
  g.lista->setCurrentRow(1);
  EXPECT_TRUE(g.btnAbrir->isEnabled());
}

TEST(GaleriaArchivos, DobleClicAbreYCancelarNo) {
  const QString carpeta = GaleriaArchivos::carpetaBiblioteca("Brimo");
  crearArchivo(carpeta + "/a.brm", QDateTime::currentDateTime());
  {
    GaleriaArchivos g(carpeta, "*.brm", kTextos);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QListWidgetItem* item = g.lista->item(0);
    g.lista->setCurrentItem(item);
    // Item rectangles are given in viewport coordinates, which is why the clicks go to the
    // viewport and not to the list.
    const QPoint centro = g.lista->visualItemRect(item).center();
    QTest::mouseClick(g.lista->viewport(), Qt::LeftButton, {}, centro);
    QTest::mouseDClick(g.lista->viewport(), Qt::LeftButton, {}, centro);
    EXPECT_EQ(g.accion, 1);
    EXPECT_EQ(g.rutaElegida.toStdString(), QFileInfo(carpeta + "/a.brm").absoluteFilePath().toStdString());
    EXPECT_EQ(g.result(), QDialog::Accepted);
  }
  {
    GaleriaArchivos g(carpeta, "*.brm", kTextos);
    g.show();
    botonConTexto(g, "Cancelar")->click();
    EXPECT_EQ(g.accion, 0);
    EXPECT_EQ(g.result(), QDialog::Rejected);
  }
}

TEST(GaleriaArchivos, LosBotonesExtraYBuscarDicenQueEligio) {
  const QString carpeta = GaleriaArchivos::carpetaBiblioteca("Brimo");
  struct Caso {
    QString boton;
    int accion;
  } casos[] = {{"Nuevo", 2}, {QString::fromUtf8("Buscar en el equipo…"), 3}};
  for (const Caso& c : casos) {
    GaleriaArchivos g(carpeta, "*.brm", kTextos);
    QPushButton* b = botonConTexto(g, c.boton);
    ASSERT_NE(b, nullptr) << c.boton.toStdString();
    b->click();
    EXPECT_EQ(g.accion, c.accion);
  }
}
