#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

// Answers the modal dialogs that open from now on, one responder per dialog in order, each from
// inside the dialog's own event loop. A dialog already answered is never answered twice.
class RespuestasDialogos {
public:
  using Respuesta = std::function<void(QWidget*)>;

  explicit RespuestasDialogos(std::deque<Respuesta> respuestas) : pendientes(std::move(respuestas)) {
    QObject::connect(&reloj, &QTimer::timeout, [this] {
      QWidget* d = QApplication::activeModalWidget();
      if (!d || !d->isVisible() || d == ultimo || pendientes.empty()) return;
      ultimo = d;
      Respuesta r = std::move(pendientes.front());
      pendientes.pop_front();
      textos.push_back(texto(d));
      r(d);
    });
    reloj.start(10);
  }

  bool todasUsadas() const { return pendientes.empty(); }
  // The text of each message box answered (empty for other dialogs).
  std::vector<QString> textos;

  static QString texto(QWidget* d) {
    auto* caja = qobject_cast<QMessageBox*>(d);
    return caja ? caja->text() : QString();
  }
  static Respuesta boton(QMessageBox::StandardButton b) {
    return [b](QWidget* d) {
      if (auto* caja = qobject_cast<QMessageBox*>(d)) caja->button(b)->click();
    };
  }
  // Clicks the button of a message box whose text is `texto` ("Guardar como…").
  static Respuesta botonConTexto(const QString& texto) {
    return [texto](QWidget* d) {
      if (auto* caja = qobject_cast<QMessageBox*>(d))
        for (QAbstractButton* b : caja->buttons())
          if (b->text() == texto) return b->click();
    };
  }
  // Types `nombre` into a file dialog and accepts it.
  static Respuesta archivo(const QString& nombre) {
    return [nombre](QWidget* d) {
      if (auto* fd = qobject_cast<QFileDialog*>(d)) {
        fd->selectFile(nombre);
        QMetaObject::invokeMethod(fd, "accept", Qt::DirectConnection);
      }
    };
  }
  static Respuesta cancelar() {
    return [](QWidget* d) {
      if (auto* dialogo = qobject_cast<QDialog*>(d)) dialogo->reject();
    };
  }

private:
  std::deque<Respuesta> pendientes;
  QPointer<QWidget> ultimo;
  QTimer reloj;
};
