#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

namespace interfaz {

// 66 colour swatches (11 rows of 6) and a "Más colores…" strip, shown inside popup menus.
class PaletaColores : public QWidget {
  Q_OBJECT
public:
  explicit PaletaColores(QWidget* padre);

  QRect rectCelda(int i) const;
  QRect rectMasColores() const;
  int celdaEn(const QPoint& p) const;
  const QList<QColor>& coloresPaleta() const { return colores; }

signals:
  void colorElegido(QColor color);
  void masColoresPedido();

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  QList<QColor> colores;
  int celdaHover = -1;
  bool hoverMasColores = false;
};

// A 10 × 8 grid in which the mouse marks the size of a new table.
class GrillaTabla : public QWidget {
  Q_OBJECT
public:
  explicit GrillaTabla(QWidget* padre);
  int filasMarcadas() const { return filas; }
  int columnasMarcadas() const { return columnas; }

signals:
  void tablaElegida(int filas, int columnas);

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  int filas = 0;
  int columnas = 0;
};

}  // namespace interfaz
