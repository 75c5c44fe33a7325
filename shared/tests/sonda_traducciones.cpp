// Started by the tests from a copied location: prints what Qt's "Cancel" reads after loading.
#include <QApplication>
#include <cstdio>

#include "shared/interfaz/traducciones.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  cargarTraduccionesQt(app);
  std::printf("%s\n", QCoreApplication::translate("QPlatformTheme", "Cancel").toUtf8().constData());
  return 0;
}
