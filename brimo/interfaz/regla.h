#pragma once

#include <QWidget>

namespace interfaz {

// The ruler above the page view: page width, margins and the caret paragraph's indents in
// centimetres, drawn at the view's zoom and dragged by their markers.
class Regla : public QWidget {
  Q_OBJECT
public:
  enum Marcador : int32_t { Ninguno = 0, MargenIzq = 1, MargenDer = 2, SangriaPrimera = 3, SangriaIzq = 4, SangriaDer = 5 };

  explicit Regla(QWidget* padre);

  void setZoom(float z);
  void setModoOscuro(bool oscuro);
  void setAnchoPaginaCm(float cm);
  void setValores(float margenIzq, float margenDer, float primera, float izquierda, float derecha);

  float pxPorCm() const;
  int xPagina() const;
  int cmAPx(float cm) const;
  float pxACm(int px) const;
  QRect rectMarcador(Marcador m) const;
  Marcador marcadorEn(const QPoint& p) const;
  Marcador arrastrado() const { return arrastrando; }

  float margenIzquierdoCm() const { return margenIzqCm; }
  float margenDerechoCm() const { return margenDerCm; }

signals:
  void margenesCambiados(float izqCm, float derCm);
  void sangriasCambiadas(float primeraCm, float izqCm, float derCm);
  // At the release of a marker that moved: the window makes the whole drag one step.
  void arrastreTerminado(Marcador marcador);

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  float posicionCm(Marcador m) const;
  void dibujarTriangulo(class QPainter& p, int x, bool arriba, const QColor& color) const;

  float zoom = 1.0f;
  bool modoOscuro = true;
  float anchoPaginaCm = 21.0f;
  float margenIzqCm = 2.0f;
  float margenDerCm = 2.0f;
  float sangriaPrimeraCm = 0.0f;
  float sangriaIzqCm = 0.0f;
  float sangriaDerCm = 0.0f;
  Marcador arrastrando = Ninguno;
  Marcador marcadorHover = Ninguno;
  bool movido = false;
};

}  // namespace interfaz
