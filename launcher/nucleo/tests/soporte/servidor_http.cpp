/*
 * Answers HTTP requests from a handler the test supplies, inside the Qt event loop of the thread
 * that owns the server. Each connection gathers its bytes in pendientes_ until headers and body
 * are complete; then the request is recorded, the handler called and its answer written, at once
 * or byte by byte.
 */
#include "soporte/servidor_http.h"

#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace prueba {

ServidorHttp::ServidorHttp(Manejador manejador, std::optional<QSslConfiguration> tls)
    : manejador_(std::move(manejador)), esquema_(tls ? "https" : "http") {
  if (tls) {
    auto seguro = std::make_unique<QSslServer>();
    seguro->setSslConfiguration(*tls);
    servidor_ = std::move(seguro);
  } else {
    servidor_ = std::make_unique<QTcpServer>();
  }
  // Port 0 lets the system pick a free one, which url() then reads back through puerto().
  servidor_->listen(QHostAddress::LocalHost, 0);
  QObject::connect(servidor_.get(), &QTcpServer::pendingConnectionAvailable, servidor_.get(), [this] {
    while (QTcpSocket* socket = servidor_->nextPendingConnection()) {
      pendientes_.insert(socket, {});
      QObject::connect(socket, &QTcpSocket::readyRead, servidor_.get(), [this, socket] { leer(socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, servidor_.get(), [this, socket] {
        pendientes_.remove(socket);
        socket->deleteLater();
      });
      // A TLS connection is handed over after its handshake, maybe with the request already read.
      if (socket->bytesAvailable() > 0) leer(socket);
    }
  });
}

ServidorHttp::~ServidorHttp() {
  // The sockets are children of servidor_, which is destroyed after pendientes_. Without this, a
  // disconnection during that teardown would reach the lambda and touch a hash already gone.
  for (QTcpSocket* socket : pendientes_.keys()) socket->disconnect(servidor_.get());
}

QUrl ServidorHttp::url(const QString& ruta) const {
  return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(esquema_).arg(puerto()).arg(ruta));
}

void ServidorHttp::leer(QTcpSocket* socket) {
  // A socket that has disconnected has no entry any more, and operator[] would create one again.
  if (!pendientes_.contains(socket)) return;
  QByteArray& datos = pendientes_[socket];
  datos += socket->readAll();
  const int finCabecera = datos.indexOf("\r\n\r\n");
  if (finCabecera < 0) return;
  PeticionHttp peticion;
  const QList<QByteArray> lineas = datos.left(finCabecera).split('\n');
  // "GET /a?x=1 HTTP/1.1" gives the method GET and the path /a?x=1; trimming removes the \r left
  // by the split.
  const QList<QByteArray> primera = lineas.value(0).trimmed().split(' ');
  peticion.metodo = primera.value(0);
  peticion.ruta = primera.value(1);
  for (int n = 1; n < lineas.size(); ++n) {
    const int dosPuntos = lineas[n].indexOf(':');
    if (dosPuntos > 0) {
      peticion.cabeceras.insert(lineas[n].left(dosPuntos).trimmed().toLower(), lineas[n].mid(dosPuntos + 1).trimmed());
    }
  }
  const int largo = peticion.cabeceras.value("content-length", "0").toInt();
  // The 4 is the blank line. With headers ending at 100 and a length of 20, nothing is answered
  // before 124 bytes are in.
  if (datos.size() < finCabecera + 4 + largo) return;
  peticion.cuerpo = datos.mid(finCabecera + 4, largo);
  // Keeps the same request from being parsed and answered again if more bytes arrive.
  datos.clear();
  peticiones_.append(peticion);
  const RespuestaHttp respuesta = manejador_(peticion);
  if (respuesta.callar) return;
  QByteArray salida = "HTTP/1.1 " + QByteArray::number(respuesta.estado) + " Estado\r\n";
  // An announced length above the real one makes the client see a body cut short.
  const qint64 anunciado = respuesta.largoAnunciado >= 0 ? respuesta.largoAnunciado : respuesta.cuerpo.size();
  salida += "Content-Length: " + QByteArray::number(anunciado) + "\r\n";
  salida += "Connection: close\r\n";
  for (const auto& [nombre, valor] : respuesta.cabeceras) salida += nombre + ": " + valor + "\r\n";
  salida += "\r\n";
  if (respuesta.goteoMs > 0) {
    socket->write(salida);
    auto* goteo = new QTimer(socket);
    // Shared so that each tick goes on where the last one stopped. A body of 3 bytes at 10 ms is
    // sent at 10, 20 and 30, and the connection closes at 40.
    auto resto = std::make_shared<QByteArray>(respuesta.cuerpo);
    QObject::connect(goteo, &QTimer::timeout, socket, [socket, resto] {
      if (resto->isEmpty()) {
        socket->disconnectFromHost();
        return;
      }
      socket->write(resto->left(1));
      resto->remove(0, 1);
    });
    goteo->start(respuesta.goteoMs);
    return;
  }
  socket->write(salida + respuesta.cuerpo);
  socket->disconnectFromHost();
}

}  // namespace prueba
