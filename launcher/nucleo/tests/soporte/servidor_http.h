#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

class QTcpSocket;

namespace prueba {

// The test server's certificate and key, from the core tests' data folder `datos`.
inline QSslConfiguration tlsDeServidor(const QString& datos) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  QFile certificado(datos + QStringLiteral("/servidor_prueba.crt"));
  QFile clave(datos + QStringLiteral("/servidor_prueba.key"));
  certificado.open(QIODevice::ReadOnly);
  clave.open(QIODevice::ReadOnly);
  tls.setLocalCertificate(QSslCertificate(certificado.readAll()));
  tls.setPrivateKey(QSslKey(clave.readAll(), QSsl::Rsa));
  return tls;
}

// What this process trusts from now on: the system's authorities, and the test server or not.
inline void confiarEnServidor(const QString& datos, bool confiar = true) {
  QSslConfiguration configuracion = QSslConfiguration::defaultConfiguration();
  QList<QSslCertificate> autoridades = QSslConfiguration::systemCaCertificates();
  if (confiar) autoridades.append(tlsDeServidor(datos).localCertificate());
  configuracion.setCaCertificates(autoridades);
  QSslConfiguration::setDefaultConfiguration(configuracion);
}

struct PeticionHttp {
  QByteArray metodo;
  QByteArray ruta;  // as on the request line, query included
  QHash<QByteArray, QByteArray> cabeceras;  // names in lower case
  QByteArray cuerpo;
};

struct RespuestaHttp {
  int estado = 200;
  QByteArray cuerpo;
  QList<QPair<QByteArray, QByteArray>> cabeceras;
  bool callar = false;  // read the request and never answer (time-outs)
  int goteoMs = 0;      // > 0: the body goes out one byte per interval
  qint64 largoAnunciado = -1;  // >= 0: the Content-Length sent in place of the body's real size
};

// A small HTTP/1.1 server on 127.0.0.1 for the client tests: one answer per connection.
class ServidorHttp {
public:
  using Manejador = std::function<RespuestaHttp(const PeticionHttp&)>;

  // With a TLS configuration the server speaks https (QSslServer).
  explicit ServidorHttp(Manejador manejador, std::optional<QSslConfiguration> tls = std::nullopt);
  ~ServidorHttp();

  quint16 puerto() const { return servidor_->serverPort(); }
  QUrl url(const QString& ruta = {}) const;
  const QList<PeticionHttp>& peticiones() const { return peticiones_; }

private:
  void leer(QTcpSocket* socket);

  Manejador manejador_;
  std::unique_ptr<QTcpServer> servidor_;
  QString esquema_;
  QHash<QTcpSocket*, QByteArray> pendientes_;
  QList<PeticionHttp> peticiones_;
};

}  // namespace prueba
