#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QToolButton;
class QWidget;

namespace zorvani {

// A titled toolbar group: upper-case header, first row, and (when `fila2` is not empty) a hidden
// separator line and a hidden second row. The style sheets select on the object names set here.
// `abajoFila1` is the first row's bottom margin (the spreadsheet keeps 2 px).
QFrame* crearGrupo(const QString& titulo, const QString& nombreObjeto, const QList<QWidget*>& fila1,
                   const QList<QWidget*>& fila2 = {}, int abajoFila1 = 1);

// A button with its caption under it, both centred.
QWidget* ranuraBoton(QToolButton* boton, const QString& etiqueta, int anchoEtiqueta);

// A caption with its combo box under it.
QWidget* ranuraCombo(QComboBox* combo, const QString& etiqueta);

// The toolbar's groups in one row that scrolls sideways when the window is narrower than they are
// (1024 px school netbooks), so the window never has to be wider than the screen. Its height
// follows the groups (a second row shown or hidden), with room for the scroll bar only while it
// shows, so the bar never covers the buttons' labels. Added to a QToolBar as its one widget.
// Its rules belong in the program's application style sheet (kEstiloBarraDesplazable): a sheet of
// its own would be inherited by the groups and override the fonts their buttons set.
class BarraDesplazable : public QScrollArea {
public:
  explicit BarraDesplazable(int espacio, QWidget* padre = nullptr);
  void agregar(QWidget* grupo);
  void separar(int pixeles);
  // After the last group: the rest of the row stays empty.
  void terminar();

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  void ajustar();
  QWidget* contenido_;
  QHBoxLayout* fila_;
};

// The scrolling row lets the toolbar's own background show through.
extern const char* const kEstiloBarraDesplazable;

}  // namespace zorvani
