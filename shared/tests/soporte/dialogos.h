#pragma once

#include <QAbstractButton>
#include <QApplication>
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
    QWidget* d = QApplication::activePopupWidget();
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
