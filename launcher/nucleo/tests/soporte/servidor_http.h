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

#include <QSslConfiguration>

class QTcpSocket;

namespace prueba {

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
