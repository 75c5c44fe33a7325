#pragma once

#include <QObject>

class QWidget;

namespace zorvani {

// Application-wide filter: every window that is shown gets its text-only toolbar buttons equalized.
class IgualadorSimbolos : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* ev) override;
};

// Rewrites the pixel font size of the "btn_toolbar" / "btn_sigla" buttons below `ventana` so that
// the ink of their symbol fills about the same box on every button.
void igualarSimbolos(QWidget* ventana);

// The size rule on its own: ink `w` × `h` at font size `px`, `letras` letters or digits in the text.
// Returns the new pixel size, or -1 when the button is to be left alone.
int tamanoIgualado(double w, double h, int px, int letras);

}  // namespace zorvani
