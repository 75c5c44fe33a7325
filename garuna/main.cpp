/*
 * Starts Qt, prepares the application, shows the main window maximized and hands it the command
 * line arguments.
 */
#include <QApplication>

#include "interfaz/ventana.h"
#include "shared/interfaz/arranque.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zorvani::prepararEditor(app, "Garuna");

  interfaz::VentanaPrincipal ventana;
  ventana.showMaximized();
  ventana.abrirLineaDeComandos(QCoreApplication::arguments());
  return app.exec();
}
