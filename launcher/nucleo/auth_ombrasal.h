#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace velmora {

// Client of the school server: reachability ("/api/ping") and login ("/api/sesiones").
class AuthOmbrasal : public QObject {
  Q_OBJECT

public:
  AuthOmbrasal(const QUrl& base, QObject* parent = nullptr);

  // Exactly one `disponible` follows each call.
  void verificarConexion();
  // Exactly one `loginExitoso` or `loginFallido` follows each call. The password lives only in
  // the request body and is not kept.
  void login(const QString& usuario, const QString& clave);

  // The base's own (decoded) path followed directly by `ruta`; scheme, host, port and query stay.
  QUrl urlDe(const QString& ruta) const;
  // https with a host, wherever it is: plain http is refused on loopback too.
  static bool urlPermitida(const QUrl& url);

signals:
  void disponible(bool hayConexion);
  void loginExitoso(const QString& token, const QString& id, const QString& nombre);
  void loginFallido(const QString& motivo);

private:
  QUrl base_;
  QNetworkAccessManager* red_;
};

}  // namespace velmora
