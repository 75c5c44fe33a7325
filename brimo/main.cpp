/*
 * Starts the Qt application, shows the main window maximized, opens the first command line
 * argument if given, then runs the event loop.
 */
#include <QApplication>

#include "interfaz/ventana.h"
#include "shared/interfaz/arranque.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zorvani::prepararEditor(app, "Brimo", "1.0");

  interfaz::VentanaPrincipal ventana;
  ventana.showMaximized();
  const QStringList argumentos = QCoreApplication::arguments();
  if (argumentos.size() > 1) ventana.abrirDesdeLineaDeComandos(argumentos.at(1));
  return app.exec();
}
