/*
 * Tries the folders in order and installs the first catalogue that loads; the translator is a
 * child of `app`, so it lasts as long as the application, and is deleted if none loads.
 */
#include "shared/interfaz/traducciones.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void cargarTraduccionesQt(QApplication& app) {
  auto* traductor = new QTranslator(&app);
  const QString base = QCoreApplication::applicationDirPath();
  const QString carpetas[] = {
      base + "/shared/translations",
      base + "/../shared/translations",
      QLibraryInfo::path(QLibraryInfo::TranslationsPath),
  };
  for (const QString& carpeta : carpetas) {
    if (traductor->load(QLocale("es"), "qtbase", "_", carpeta)) {
      app.installTranslator(traductor);
      return;
    }
  }
  delete traductor;
}
