#pragma once

#include <QList>
#include <QString>

class QComboBox;
class QFrame;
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

}  // namespace zorvani
