#include <QApplication>

#include "interfaz/ventana.h"
#include "shared/interfaz/arranque.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zorvani::prepararEditor(app, "Hexalvina", "1.0");

  // On the heap, and left there when the program ends through the window (see below).
  auto* ventana = new interfaz::VentanaPrincipal;
  ventana->showMaximized();
  const QStringList argumentos = QCoreApplication::arguments();
  if (argumentos.size() > 1) ventana->abrirDesdeLineaDeComandos(argumentos.at(1));
  const int estado = app.exec();
  if (ventana->isVisible()) {
    delete ventana;  // not left through the window: the ordinary teardown
    return estado;
  }
  // The window was closed: its work saved or discarded and the autosave copy handled there, every
  // file written and closed. Its workbook, engine and undo history are not freed cell by cell
  // (that takes longer than loading them did): the system takes the memory back. Only the
  // autosave lock is released by hand; the application still ends as usual, so the clipboard
  // passes to the desktop's clipboard manager and the window system is left cleanly.
  ventana->reserva.soltar();
  return estado;
}
