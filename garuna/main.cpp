#include <QApplication>
#include <QIcon>

#include "interfaz/ventana.h"
#include "shared/interfaz/igualador_simbolos.h"
#include "shared/interfaz/traducciones.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.installEventFilter(new zorvani::IgualadorSimbolos(&app));
  QApplication::setApplicationName("Garuna");
  QApplication::setOrganizationName("Zorvani");
  QApplication::setWindowIcon(QIcon(":/icono.png"));
  cargarTraduccionesQt(app);

  interfaz::VentanaPrincipal ventana;
  ventana.showMaximized();
  ventana.abrirLineaDeComandos(QCoreApplication::arguments());
  return app.exec();
}
