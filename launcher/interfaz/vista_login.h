#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "nucleo/sesion.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace velmora {

class AuthOmbrasal;

// The page where one person or a group logs in against the school server, one after another.
class VistaLogin : public QWidget {
  Q_OBJECT

public:
  explicit VistaLogin(AuthOmbrasal* cliente, QWidget* parent = nullptr);

  void reiniciar();
  void refrescarIntegrantes();

  const QList<Integrante>& integrantes() const { return integrantes_; }
  bool verificando() const { return peticion_ != nullptr; }
  QLineEdit* campoUsuario() const { return usuario_; }
  QLineEdit* campoClave() const { return clave_; }
  QCheckBox* opcionDuracion() const { return conDuracion_; }
  QSpinBox* campoDuracion() const { return duracion_; }
  QLabel* mensaje() const { return mensaje_; }
  QListWidget* lista() const { return lista_; }
  QPushButton* botonEntrar() const { return entrar_; }
  QPushButton* botonEmpezar() const { return empezar_; }

signals:
  void sesionLista(const QString& token, const QList<velmora::Integrante>& integrantes, int duracionEstimadaMin);

public slots:
  void intentarLogin();
  void alLoginExitoso(const QString& token, const QString& id, const QString& nombre);
  void alLoginFallido(const QString& motivo);

private:
  void soltarPeticion();

  AuthOmbrasal* cliente_;
  QLineEdit* usuario_;
  QLineEdit* clave_;
  QCheckBox* conDuracion_;
  QSpinBox* duracion_;
  QLabel* mensaje_;
  QListWidget* lista_;
  QPushButton* entrar_;
  QPushButton* empezar_;
  QList<Integrante> integrantes_;
  QString token_;
  // The user names as typed, beside the members: a server id need not be the typed name.
  QStringList usuarios_;
  // The check under way, a client of its own: dropping it cancels the reply, so an answer never
  // lands in a form that was reset meanwhile.
  AuthOmbrasal* peticion_ = nullptr;
  QString usuarioEnviado_;  // the trimmed name of the last check sent
};

}  // namespace velmora
