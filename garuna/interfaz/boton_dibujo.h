#pragma once

#include <QToolButton>
#include <cstdint>

namespace interfaz {

// A toolbar button that paints its own vector icon in the style sheet's button-text colour.
class BotonDibujo : public QToolButton {
  Q_OBJECT
public:
  enum Dibujo : int32_t { Ninguno = 0, Imagen = 1, Agrupar = 2, Desagrupar = 3 };

  explicit BotonDibujo(Dibujo dibujo, QWidget* padre = nullptr) : QToolButton(padre), dibujo(dibujo) {}

  Dibujo dibujo;

protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace interfaz
