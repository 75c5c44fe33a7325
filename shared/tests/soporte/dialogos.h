#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>

// Widget tests answer modal dialogs and pop-up menus from inside their own event loops.
namespace prueba {

// Calls `responder` with the next modal dialog or pop-up menu that opens.
inline void alAbrirseUnDialogo(std::function<void(QWidget*)> responder) {
  auto* temporizador = new QTimer;
  temporizador->setInterval(10);
  QObject::connect(temporizador, &QTimer::timeout, [temporizador, responder] {
    // Only menus count as pop-ups: a file dialog's completer list pops up on its own.
    QWidget* d = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!d) d = QApplication::activeModalWidget();
    if (d) {
      temporizador->stop();
      temporizador->deleteLater();
      responder(d);
    }
  });
  temporizador->start();
}

// Clicks a standard button of the message box that opens next; `texto` gets its text.
inline void responderCaja(QMessageBox::StandardButton boton, QString* texto = nullptr) {
  alAbrirseUnDialogo([boton, texto](QWidget* d) {
    auto* caja = qobject_cast<QMessageBox*>(d);
    if (!caja) return;
    if (texto) *texto = caja->text();
    if (QAbstractButton* b = caja->button(boton)) b->click();
  });
}

}  // namespace prueba

#include <QStringList>
#include <QTest>

namespace prueba {

// Chooses an entry of the pop-up menu that opens next, by its texts: {"Grosor de borde", "Normal"}
// walks into the submenu. An empty path dismisses the menu.
inline void elegirEnMenu(QStringList ruta) {
  alAbrirseUnDialogo([ruta](QWidget* w) {
    auto* menu = qobject_cast<QMenu*>(w);
    if (!menu) return;
    if (ruta.isEmpty()) {
      menu->close();
      return;
    }
    for (QAction* a : menu->actions()) {
      if (a->text() != ruta.first()) continue;
      menu->setActiveAction(a);
      if (a->menu()) {
        elegirEnMenu(ruta.mid(1));
        QTest::keyClick(menu, Qt::Key_Right);
      } else {
        QTest::keyClick(menu, Qt::Key_Return);
      }
      return;
    }
    menu->close();
  });
}

}  // namespace prueba

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace prueba {

// Accepts a file dialog on `ruta`, typed as a user would: the dialog leaves its name field alone
// while that field has the focus, so selectFile alone may select nothing.
inline void aceptarArchivo(QFileDialog* dialogo, const QString& ruta) {
  const QFileInfo info(ruta);
  if (info.isAbsolute()) dialogo->setDirectory(info.path());
  if (auto* nombre = dialogo->findChild<QLineEdit*>("fileNameEdit")) nombre->setText(info.isAbsolute() ? info.fileName() : ruta);
  else dialogo->selectFile(ruta);
  static_cast<QDialog*>(dialogo)->accept();
}

}  // namespace prueba
