#include <QApplication>
#include <QIcon>

#include "interfaz/ventana_launcher.h"
#include "shared/interfaz/traducciones.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QApplication::setOrganizationName(QStringLiteral("Zorvani"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora.png")));
  cargarTraduccionesQt(app);
  // Libraries come from the system: no search folder of our own is added.

  velmora::VentanaLauncher ventana;
  ventana.show();
  return app.exec();
}
