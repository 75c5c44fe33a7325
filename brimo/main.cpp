#include <QApplication>
#include <QIcon>

#include "interfaz/ventana.h"
#include "shared/interfaz/igualador_simbolos.h"
#include "shared/interfaz/traducciones.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.installEventFilter(new zorvani::IgualadorSimbolos(&app));
  QApplication::setApplicationName("Brimo");
  QApplication::setApplicationVersion("1.0");
  QApplication::setOrganizationName("Zorvani");
  QApplication::setWindowIcon(QIcon(":/icono.png"));
  cargarTraduccionesQt(app);

  interfaz::VentanaPrincipal ventana;
  ventana.showMaximized();
  const QStringList argumentos = QCoreApplication::arguments();
  if (argumentos.size() > 1) ventana.abrirDesdeLineaDeComandos(argumentos.at(1));
  return app.exec();
}
