/*
 * Checks the search for a data file through an ordered list of folders, where the first one
 * holding a regular file wins, and the list of folders the program uses by default.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shared/interfaz/datos_programa.h"

namespace {

// Makes the parent folders first, since opening a file for writing does not create them.
void crear(const QString& ruta) {
  QDir().mkpath(QFileInfo(ruta).path());
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(DatosPrograma, PrimeroLaCarpetaDelProgramaYNuncaUnaCarpeta) {
  QTemporaryDir programa, trabajo;
  const QString relativa = QStringLiteral("assets/diccionario/diccionario.db");
  EXPECT_TRUE(zorvani::buscarDatoPrograma(relativa, {programa.path(), trabajo.path()}).isEmpty());
  QDir().mkpath(programa.filePath(relativa));  // a folder of that name is no data file
  crear(trabajo.filePath(relativa));
  // The first folder holds only a directory of that name, so the search moves on to the second.
  EXPECT_EQ(zorvani::buscarDatoPrograma(relativa, {programa.path(), trabajo.path()}), trabajo.filePath(relativa));
  QTemporaryDir otro;
  crear(otro.filePath(relativa));
  EXPECT_EQ(zorvani::buscarDatoPrograma(relativa, {otro.path(), trabajo.path()}), otro.filePath(relativa));
}

TEST(DatosPrograma, UnProgramaInstaladoNoMiraLaCarpetaDeTrabajo) {
  const QStringList carpetas = zorvani::carpetasDatosPrograma();
  ASSERT_FALSE(carpetas.isEmpty());
  EXPECT_EQ(carpetas.front(), QCoreApplication::applicationDirPath());
#ifndef VELMORA_DESARROLLO
  EXPECT_EQ(carpetas.size(), 1);
#endif
}

}  // namespace
