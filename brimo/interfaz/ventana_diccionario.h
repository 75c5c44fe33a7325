#pragma once

#include <QString>
#include <QWidget>
#include <string>

class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace diccionario {
class Diccionario;
}

namespace interfaz {

// The online dictionary's page is this address followed by the percent-encoded word.
inline constexpr const char* kBaseDiccionarioEnLinea = "https://dle.rae.es/";

QString escapar(const std::string& texto);

// Small top-level window that looks a word up in the offline dictionary. Closing it hides it.
class VentanaDiccionario : public QWidget {
  Q_OBJECT
public:
  VentanaDiccionario(diccionario::Diccionario* diccionario, QWidget* padre);

  void buscar();
  void buscarPalabra(const QString& palabra);
  void enfocarBusqueda();
  void verEnRae();

  QLineEdit* campo() const { return campo_; }
  QTextBrowser* resultado() const { return resultado_; }
  QPushButton* botonRae() const { return botonRae_; }
  const QString& ultimaBusqueda() const { return ultimaBusqueda_; }

private:
  diccionario::Diccionario* diccionario_;
  QLineEdit* campo_ = nullptr;
  QTextBrowser* resultado_ = nullptr;
  QPushButton* botonRae_ = nullptr;
  QString ultimaBusqueda_;
};

}  // namespace interfaz
