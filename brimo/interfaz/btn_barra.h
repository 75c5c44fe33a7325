#pragma once

#include <QToolButton>
#include <cstdint>

class QLinearGradient;

namespace interfaz {

// A toolbar button that paints like any tool button and then, for nine kinds, its own icon in
// the palette's ink, so the same code serves both themes. A checked button gets a light outline.
class BtnBarra : public QToolButton {
public:
  enum Icono : int32_t {
    SinIcono = 0,
    AlinIzquierda = 1,
    AlinCentro = 2,
    AlinDerecha = 3,
    AlinJustificado = 4,
    ColorTexto = 5,
    ColorResaltado = 6,
    SangriaPrimera = 7,
    AgrandarFuente = 8,
    AchicarFuente = 9,
  };

  using QToolButton::QToolButton;
  ~BtnBarra() override;

  Icono icono = SinIcono;

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  void dibujarAlineacion();
  void dibujarSangria();
  void dibujarCambioFuente(bool agrandar);
  void gradienteColores(QLinearGradient& g, float x0, float x1) const;
};

}  // namespace interfaz
