#pragma once

#include <functional>

class QApplication;
class QString;
class QWidget;

namespace zorvani {

// The start-up every editor shares, before its window is built: the toolbar-symbol equalizer as an
// application-wide event filter, the program's name, the organisation "Zorvani", the window icon
// ":/icono.png" and Qt's Spanish translations. `version` is set only when given (the presentation
// editor sets none).
void prepararEditor(QApplication& app, const QString& nombre, const char* version = nullptr);

// Runs the application's event loop around `ventana` (on the heap) and returns its exit code.
// When the loop ends because the window was closed, its work saved or discarded and every file
// written there, the window is not torn down member by member (freeing a large document, or
// joining a worker still loading its dictionary, takes longer than the user waits for): only
// `soltar` runs, for what another instance waits on (the autosave lock), and the system takes the
// memory back. The application itself still ends as usual, so the clipboard passes to the
// desktop's clipboard manager. Ended any other way, the window is deleted as usual.
int ejecutarHastaCerrar(QApplication& app, QWidget* ventana, const std::function<void()>& soltar);

}  // namespace zorvani
