#pragma once

class QApplication;
class QString;

namespace zorvani {

// The start-up every editor shares, before its window is built: the toolbar-symbol equalizer as an
// application-wide event filter, the program's name, the organisation "Zorvani", the window icon
// ":/icono.png" and Qt's Spanish translations. `version` is set only when given (the presentation
// editor sets none).
void prepararEditor(QApplication& app, const QString& nombre, const char* version = nullptr);

}  // namespace zorvani
