/*
 * Builds the menu bar and ties each entry to a method of the window or of the editor. Entries go
 * through one local helper that creates the action, sets its shortcuts and connects it. Editor
 * operations that alter the document are wrapped so that the window refreshes after them. The dark
 * mode entry is kept as a member and holds a checked state.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "interfaz/garuna_widget.h"
#include "interfaz/ventana.h"

namespace interfaz {
namespace {

// The labels hold accents and ellipses, so they are decoded explicitly as UTF-8.
QString u(const char* texto) { return QString::fromUtf8(texto); }

}  // namespace

void VentanaPrincipal::construirMenus() {
  QMenuBar* barraMenus = menuBar();
  // Leaving out atajos passes an empty list, which gives the action no shortcut. With this as
  // context, the connection ends when the window is destroyed.
  auto entrada = [this](QMenu* menu, const char* texto, auto accion, const QList<QKeySequence>& atajos = {}) {
    QAction* a = menu->addAction(u(texto));
    a->setShortcuts(atajos);
    connect(a, &QAction::triggered, this, accion);
    return a;
  };
  // Turns a pointer to an Editor method into a slot. The inner lambda copies operacion because it
  // runs long after construirMenus has returned.
  auto refrescoCompleto = [this](void (editor::Editor::*operacion)()) {
    return [this, operacion] {
      (editor.*operacion)();
      alCambiarDocumento();
    };
  };

  QMenu* archivo = barraMenus->addMenu(u("&Archivo"));
  entrada(archivo, "&Nuevo", [this] { nuevo(); }, QKeySequence::keyBindings(QKeySequence::New));
  entrada(archivo, "&Abrir…", [this] { abrir(); }, QKeySequence::keyBindings(QKeySequence::Open));
  entrada(archivo, "&Importar presentación PowerPoint…", [this] { importarPowerPoint(); });
  archivo->addSeparator();
  entrada(archivo, "&Guardar", [this] { guardar(); }, QKeySequence::keyBindings(QKeySequence::Save));
  entrada(archivo, "Guardar &como…", [this] { guardarComo(); }, QKeySequence::keyBindings(QKeySequence::SaveAs));
  archivo->addSeparator();
  entrada(archivo, "Exportar &PDF…", [this] { exportarPdf(); });
  entrada(archivo, "Exportar &video…", [this] { exportarVideo(); });
  archivo->addSeparator();
  // Goes through close(), so a close event is sent just as when the user closes the window.
  entrada(archivo, "&Salir", [this] { close(); }, QKeySequence::keyBindings(QKeySequence::Quit));

  QMenu* edicion = barraMenus->addMenu(u("&Edición"));
  entrada(edicion, "&Deshacer", [this] { deshacer(); }, QKeySequence::keyBindings(QKeySequence::Undo));
  entrada(edicion, "&Rehacer", [this] { rehacer(); }, QKeySequence::keyBindings(QKeySequence::Redo));
  edicion->addSeparator();
  entrada(edicion, "&Eliminar", refrescoCompleto(&editor::Editor::eliminarSeleccion), QKeySequence::keyBindings(QKeySequence::Delete));
  // Only the selection changes here, so the lighter notification is enough.
  entrada(edicion, "Seleccionar &todo", [this] {
    editor.seleccionarTodo();
    alCambiarSeleccion();
  }, QKeySequence::keyBindings(QKeySequence::SelectAll));
  edicion->addSeparator();
  entrada(edicion, "A&grupar", refrescoCompleto(&editor::Editor::agruparSeleccion), {QKeySequence("Ctrl+G")});
  // The mnemonic is on the u because "A&grupar" already takes the g in this menu.
  entrada(edicion, "Desagr&upar", refrescoCompleto(&editor::Editor::desagruparSeleccion),
          {QKeySequence("Ctrl+Shift+G")});

  QMenu* insertar = barraMenus->addMenu(u("&Insertar"));
  QMenu* texto = insertar->addMenu(u("&Texto"));
  // r is captured by value: each entry must keep its own role after the loop variable is gone.
  for (uint8_t r = 0; r < nucleo::kRoles; ++r)
    entrada(texto, nucleo::nombreRol(nucleo::RolTexto(r)), [this, r] { insertarTexto(nucleo::RolTexto(r)); });
  entrada(insertar, "&Imagen…", [this] { insertarImagen(); });
  QMenu* forma = insertar->addMenu(u("&Forma"));
  for (uint8_t k = 0; k < nucleo::kTiposForma; ++k)
    entrada(forma, nucleo::nombreTipoForma(nucleo::TipoForma(k)), [this, k] { insertarForma(nucleo::TipoForma(k)); });

  QMenu* ver = barraMenus->addMenu(u("&Ver"));
  accionModoOscuro = ver->addAction(u("Modo &oscuro"));
  accionModoOscuro->setCheckable(true);
  // Set before connecting, so that the initial state does not trigger aplicarTema.
  accionModoOscuro->setChecked(modoOscuro);
  connect(accionModoOscuro, &QAction::toggled, this, [this](bool marcado) {
    // Stops a toggle that only mirrors the current mode from applying the theme again.
    if (marcado == modoOscuro) return;
    modoOscuro = marcado;
    aplicarTema();
  });

  QMenu* presentar = barraMenus->addMenu(u("&Presentación"));
  // The local menu named presentar hides the method, hence the explicit this->.
  entrada(presentar, "Desde el &inicio", [this] { this->presentar(true); }, {QKeySequence("F5")});
  entrada(presentar, "Desde la diapositiva &actual", [this] { this->presentar(false); }, {QKeySequence("Shift+F5")});
}

}  // namespace interfaz
