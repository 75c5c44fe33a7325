#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <functional>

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
};

// A small HTTP/1.1 server on 127.0.0.1 for the client tests: one answer per connection.
class ServidorHttp {
public:
  using Manejador = std::function<RespuestaHttp(const PeticionHttp&)>;

  explicit ServidorHttp(Manejador manejador);
  ~ServidorHttp();

  quint16 puerto() const { return servidor_.serverPort(); }
  QUrl url(const QString& ruta = {}) const;
  const QList<PeticionHttp>& peticiones() const { return peticiones_; }

private:
  void leer(QTcpSocket* socket);

  Manejador manejador_;
  QTcpServer servidor_;
  QHash<QTcpSocket*, QByteArray> pendientes_;
  QList<PeticionHttp> peticiones_;
};

}  // namespace prueba
