#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include "shared/interfaz/traducciones.h"

namespace {

const QString kQt = QLibraryInfo::path(QLibraryInfo::TranslationsPath);

// Copies the probe program into a fresh folder, with the given catalogue placed at `relativa`
// (relative to the program's folder), runs it and returns what "Cancel" read.
QString cancelarDesde(const QString& relativa, const QString& catalogo) {
  const QString raiz = QDir::tempPath() + "/instalacion";
  QDir(raiz).removeRecursively();
  const QString bin = raiz + "/bin";
  QDir().mkpath(bin);
  const QString sonda = bin + "/sonda";
  EXPECT_TRUE(QFile::copy(QStringLiteral(VELMORA_SONDA), sonda));
  if (!relativa.isEmpty()) {
    const QString carpeta = QDir::cleanPath(bin + "/" + relativa);
    QDir().mkpath(carpeta);
    EXPECT_TRUE(QFile::copy(catalogo, carpeta + "/qtbase_es.qm"));
  }
  QProcess p;
  p.start(sonda, {});
  EXPECT_TRUE(p.waitForFinished(30000));
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(Traducciones, ElBotonCancelarDeQtDiceCancelar) {
  auto& app = *static_cast<QApplication*>(QCoreApplication::instance());
  cargarTraduccionesQt(app);
  QDialogButtonBox caja(QDialogButtonBox::Cancel);
  EXPECT_EQ(caja.button(QDialogButtonBox::Cancel)->text(), "Cancelar");
}

TEST(Traducciones, LaCarpetaDelProgramaVaAntesQueLaDeQt) {
  // A French catalogue under the Spanish name shows which folder won.
  const QString frances = kQt + "/qtbase_fr.qm";
  ASSERT_TRUE(QFile::exists(frances));
  EXPECT_EQ(cancelarDesde("shared/translations", frances), "Annuler");
  EXPECT_EQ(cancelarDesde("../shared/translations", frances), "Annuler");
  EXPECT_EQ(cancelarDesde("", frances), "Cancelar");
}
