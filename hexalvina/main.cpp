#include <QApplication>

#include "interfaz/ventana.h"
#include "shared/interfaz/arranque.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zorvani::prepararEditor(app, "Hexalvina", "1.0");

  // On the heap, and left there when the program ends through the window.
  auto* ventana = new interfaz::VentanaPrincipal;
  ventana->showMaximized();
  const QStringList argumentos = QCoreApplication::arguments();
  if (argumentos.size() > 1) ventana->abrirDesdeLineaDeComandos(argumentos.at(1));
  // Closed, the workbook, engine and undo history are not freed cell by cell.
  return zorvani::ejecutarHastaCerrar(app, ventana, [ventana] { ventana->reserva.soltar(); });
}
