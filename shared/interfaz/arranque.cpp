/*
 * Prepares the application before an editor's window exists and decides, once the event loop ends,
 * how much of that window is torn down.
 */
#include "shared/interfaz/arranque.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include "shared/interfaz/igualador_simbolos.h"
#include "shared/interfaz/traducciones.h"

namespace zorvani {

void prepararEditor(QApplication& app, const QString& nombre, const char* version) {
  app.installEventFilter(new IgualadorSimbolos(&app));
  QApplication::setApplicationName(nombre);
  if (version) QApplication::setApplicationVersion(QString::fromUtf8(version));
  QApplication::setOrganizationName("Zorvani");
  QApplication::setWindowIcon(QIcon(":/icono.png"));
  cargarTraduccionesQt(app);
}

int ejecutarHastaCerrar(QApplication& app, QWidget* ventana, const std::function<void()>& soltar) {
  const int estado = app.exec();
  // A closed window is hidden but must still exist here, so ventana cannot be one that deletes
  // itself on closing.
  if (ventana->isVisible()) {
    delete ventana;  // not left through the window: the ordinary teardown
    return estado;
  }
  if (soltar) soltar();
  return estado;
}

}  // namespace zorvani
