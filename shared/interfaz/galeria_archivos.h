#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace interfaz {

// A program's library folder in Documents, and a small dialog that lists its documents newest first.
class GaleriaArchivos : public QDialog {
  Q_OBJECT
public:
  struct Textos {
    QString titulo;
    QString encabezado;
    QString vacio;
    QString botonExtra;
  };

  // Documents plus "/" plus `carpeta`, created with its parents when missing.
  static QString carpetaBiblioteca(const QString& carpeta);

  GaleriaArchivos(const QString& carpeta, const QString& filtro, const Textos& textos, QWidget* parent = nullptr);

  void poblar(const QString& carpeta, const QString& filtro);
  void abrirSeleccionado();

  QListWidget* lista = nullptr;
  QLabel* etiquetaVacia = nullptr;
  QPushButton* btnAbrir = nullptr;
  int accion = 0;
  QString rutaElegida;
};

}  // namespace interfaz
