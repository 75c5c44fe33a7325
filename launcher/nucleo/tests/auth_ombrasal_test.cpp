/*
 * Exercises AuthOmbrasal against local servers started inside the test process. A login posts the
 * credentials and ends in exactly one loginExitoso or loginFallido, emitted later from the event
 * loop; verificarConexion() answers through disponible. The helpers iniciarSesion and ping wrap
 * those signals, and the tests vary what the server answers, how slowly, and whether its
 * certificate is trusted. That trust outlives a single server object, so the test that needs it
 * off withdraws it first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>

#include <sys/resource.h>

#include <atomic>
#include <memory>

#include "nucleo/auth_ombrasal.h"
#include "soporte/ayuda.h"
#include "soporte/servidor_http.h"
#include "shared/tests/soporte/memoria_medible.h"

using namespace velmora;
using prueba::PeticionHttp;
using prueba::RespuestaHttp;
using prueba::ServidorHttp;

namespace {

// The failure texts, compared letter for letter. A 401 gives the first; a refused URL, a lost
// connection, a time-out or a status such as 403 or 500 gives the second; a 200 whose body cannot
// be used gives the third.
const QString kCredenciales = QString::fromUtf8("Usuario o contraseña incorrectos.");
const QString kConexion = QString::fromUtf8("No se pudo conectar con Ombrasal.");
const QString kInvalida = QString::fromUtf8("Respuesta inválida del servidor.");

QSslConfiguration tlsDePrueba() { return prueba::tlsDeServidor(QStringLiteral(VELMORA_DATOS)); }
void confiarEnElServidorDePrueba(bool confiar) { prueba::confiarEnServidor(QStringLiteral(VELMORA_DATOS), confiar); }

// The school server as the client may reach it: HTTPS on 127.0.0.1 with a certificate it trusts.
class ServidorSeguro : public ServidorHttp {
public:
  explicit ServidorSeguro(Manejador manejador) : ServidorHttp(std::move(manejador), confiado()) {}

private:
  // Runs while the arguments of the base constructor are evaluated, so it must be static. Trust is
  // switched on before the server exists and is not switched off afterwards.
  static QSslConfiguration confiado() {
    confiarEnElServidorDePrueba(true);
    return tlsDePrueba();
  }
};

RespuestaHttp responder(int estado, const QByteArray& cuerpo = {}) {
  RespuestaHttp r;
  r.estado = estado;
  r.cuerpo = cuerpo;
  return r;
}

// One login against a server answering `respuesta`; returns the signal that followed.
struct Resultado {
  bool exito = false;
  QList<QVariant> argumentos;
};

// Attaches both spies before login() so that no signal can be missed. The wait goes in steps of 50
// ms on the success spy, so a failure is noticed when the current step ends, and the loop gives up
// after `espera` ms. The count check then catches silence as well as a double answer.
Resultado iniciarSesion(AuthOmbrasal& cliente, const QString& usuario = "ana", const QString& clave = "s3creto",
                        int espera = 5000) {
  QSignalSpy exito(&cliente, &AuthOmbrasal::loginExitoso);
  QSignalSpy fallo(&cliente, &AuthOmbrasal::loginFallido);
  cliente.login(usuario, clave);
  EXPECT_TRUE(exito.isEmpty() && fallo.isEmpty());  // never during the call
  QElapsedTimer reloj;
  reloj.start();
  while (exito.isEmpty() && fallo.isEmpty() && reloj.elapsed() < espera) exito.wait(50);
  EXPECT_EQ(exito.size() + fallo.size(), 1);
  Resultado r;
  r.exito = !exito.isEmpty();
  if (!exito.isEmpty()) r.argumentos = exito.takeFirst();
  if (!fallo.isEmpty()) r.argumentos = fallo.takeFirst();
  return r;
}

bool ping(AuthOmbrasal& cliente, int espera = 5000) {
  QSignalSpy disponible(&cliente, &AuthOmbrasal::disponible);
  cliente.verificarConexion();
  // An unusable URL is answered during verificarConexion() itself. wait() looks for a new
  // emission, so calling it then would block for the full `espera` for nothing.
  if (disponible.isEmpty()) disponible.wait(espera);
  EXPECT_EQ(disponible.size(), 1);
  return !disponible.isEmpty() && disponible.first().first().toBool();
}

}  // namespace

TEST(AuthOmbrasal, LoginAceptadoEnviaElCuerpoJson) {
  ServidorSeguro servidor([](const PeticionHttp&) {
    return responder(200, R"({"token":"tk-1","id":"u-17","nombre":"Ana Pérez","otro":1})");
  });
  AuthOmbrasal cliente(servidor.url());
  const Resultado r = iniciarSesion(cliente, QString::fromUtf8("ñandú \"x\""), "cl@ve");
  ASSERT_TRUE(r.exito);
  EXPECT_EQ(r.argumentos.value(0).toString(), "tk-1");
  EXPECT_EQ(r.argumentos.value(1).toString(), "u-17");
  EXPECT_EQ(r.argumentos.value(2).toString(), QString::fromUtf8("Ana Pérez"));
  ASSERT_EQ(servidor.peticiones().size(), 1);
  const PeticionHttp& p = servidor.peticiones().first();
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.ruta, "/api/sesiones");
  EXPECT_EQ(p.cabeceras.value("content-type"), "application/json");
  EXPECT_FALSE(p.cuerpo.contains('\n'));  // compact
  const QJsonObject cuerpo = QJsonDocument::fromJson(p.cuerpo).object();
  EXPECT_EQ(cuerpo["usuario"].toString(), QString::fromUtf8("ñandú \"x\""));
  EXPECT_EQ(cuerpo["clave"].toString(), "cl@ve");
}

TEST(AuthOmbrasal, RespuestasDelServidor) {
  struct Caso {
    const char* nombre;
    int estado;
    QByteArray cuerpo;
    QString motivo;  // empty: success
  };
  // The status is judged before the body: a 500 carrying a usable token still counts as a failed
  // connection, and a 401 with a 2 MiB page (2 << 20 = 2097152 bytes) still means wrong
  // credentials. The same size under a 200 is refused as invalid although the JSON is well formed.
  // Token and id must be non-empty strings, while the name may be missing.
  const Caso casos[] = {
      {"credenciales", 401, R"({"error":"x"})", kCredenciales},
      {"prohibido", 403, {}, kConexion},
      {"no encontrado", 404, {}, kConexion},
      {"error interno", 500, R"({"token":"t","id":"u"})", kConexion},
      {"token numerico", 200, R"({"token":5,"id":"u"})", kInvalida},
      {"token vacio", 200, R"({"token":"","id":"u"})", kInvalida},
      {"sin token", 200, R"({"id":"u"})", kInvalida},
      {"sin id", 200, R"({"token":"t","nombre":"Ana"})", kInvalida},
      {"id vacio", 200, R"({"token":"t","id":""})", kInvalida},
      {"id numerico", 200, R"({"token":"t","id":17})", kInvalida},
      {"arreglo", 200, R"([{"token":"t","id":"u"}])", kInvalida},
      {"truncado", 200, R"({"token":"t","id":"u)", kInvalida},
      {"vacio", 200, {}, kInvalida},
      {"enorme", 200, R"({"token":"t","id":"u","relleno":")" + QByteArray(2 << 20, 'r') + "\"}", kInvalida},
      {"credenciales con pagina enorme", 401, QByteArray(2 << 20, 'p'), kCredenciales},
      {"error con pagina enorme", 500, QByteArray(2 << 20, 'p'), kConexion},
      {"sin nombre", 200, R"({"token":"t","id":"u"})", {}},
  };
  for (const Caso& c : casos) {
    ServidorSeguro servidor([&](const PeticionHttp&) { return responder(c.estado, c.cuerpo); });
    AuthOmbrasal cliente(servidor.url());
    const Resultado r = iniciarSesion(cliente);
    EXPECT_EQ(r.exito, c.motivo.isEmpty()) << c.nombre;
    if (!r.exito) EXPECT_EQ(r.argumentos.value(0).toString(), c.motivo) << c.nombre;
  }
}

TEST(AuthOmbrasal, CadaLoginTieneSuPropioResultado) {
  // The answers carry the member of each request; they must not be mixed up.
  ServidorSeguro servidor([](const PeticionHttp& p) {
    const QString usuario = QJsonDocument::fromJson(p.cuerpo).object()["usuario"].toString();
    if (usuario == "malo") return responder(401);
    return responder(200, QJsonDocument(QJsonObject{{"token", "t-" + usuario}, {"id", "id-" + usuario}}).toJson());
  });
  AuthOmbrasal cliente(servidor.url());
  QSignalSpy exito(&cliente, &AuthOmbrasal::loginExitoso);
  QSignalSpy fallo(&cliente, &AuthOmbrasal::loginFallido);
  // The three requests are started before the event loop runs, so they are pending together. Their
  // answers may come back in any order, which is why the pairs are sorted before the comparison.
  cliente.login("ana", "1");
  cliente.login("malo", "2");
  cliente.login("beto", "3");
  QElapsedTimer reloj;
  reloj.start();
  while (exito.size() + fallo.size() < 3 && reloj.elapsed() < 5000) exito.wait(50);
  ASSERT_EQ(exito.size(), 2);
  ASSERT_EQ(fallo.size(), 1);
  EXPECT_EQ(fallo[0][0].toString(), kCredenciales);
  QStringList pares;
  for (const auto& a : exito) pares.append(a[0].toString() + "/" + a[1].toString());
  pares.sort();
  EXPECT_EQ(pares, (QStringList{"t-ana/id-ana", "t-beto/id-beto"}));
}

TEST(AuthOmbrasal, UnionDeLaUrlBase) {
  ServidorSeguro servidor([](const PeticionHttp& p) {
    // The ping path gets a 200 and anything else a 404, so the login in the loop below fails. Its
    // result is ignored, because the test looks at the path it asked for.
    return responder(p.ruta.endsWith("/api/ping") || p.ruta.contains("/api/ping?") ? 200 : 404,
                     R"({"token":"t","id":"u"})");
  });
  struct Caso {
    QString sufijoBase;
    QByteArray ping;
    QByteArray login;
  };
  // The API path is appended to the base path as it stands, so a trailing slash gives a double
  // one. It goes before the query: "/v1?clave=1" becomes "/v1/api/ping?clave=1". The escaped space
  // stays escaped.
  const Caso casos[] = {
      {"", "/api/ping", "/api/sesiones"},
      {"/escuela", "/escuela/api/ping", "/escuela/api/sesiones"},
      {"/escuela/", "/escuela//api/ping", "/escuela//api/sesiones"},
      {"/a%20b", "/a%20b/api/ping", "/a%20b/api/sesiones"},
      {"/v1?clave=1", "/v1/api/ping?clave=1", "/v1/api/sesiones?clave=1"},
  };
  for (const Caso& c : casos) {
    const int antes = servidor.peticiones().size();
    AuthOmbrasal cliente(QUrl(servidor.url().toString() + c.sufijoBase));
    EXPECT_TRUE(ping(cliente)) << c.sufijoBase.toStdString();
    iniciarSesion(cliente);
    ASSERT_EQ(servidor.peticiones().size(), antes + 2);
    EXPECT_EQ(servidor.peticiones()[antes].metodo, "GET");
    EXPECT_EQ(servidor.peticiones()[antes].ruta, c.ping);
    EXPECT_EQ(servidor.peticiones()[antes + 1].ruta, c.login);
  }
}

TEST(AuthOmbrasal, Disponibilidad) {
  // The handler captures this by reference, so changing it alters the next answer of the running
  // server. The body is not JSON, which shows that availability depends on the status and not on
  // the content.
  int estado = 200;
  ServidorSeguro servidor([&](const PeticionHttp&) { return responder(estado, "cualquier cosa"); });
  AuthOmbrasal cliente(servidor.url("/base"));
  EXPECT_TRUE(ping(cliente));
  estado = 404;
  EXPECT_FALSE(ping(cliente));
  estado = 500;
  EXPECT_FALSE(ping(cliente));

  // None of these passes as an HTTPS address with a host, so there is no request to wait for and
  // the signal comes synchronously. Callers must connect to disponible before calling
  // verificarConexion().
  for (const QUrl& base : {QUrl(), QUrl("no es una url"), QUrl("http://ejemplo.edu.ar")}) {
    AuthOmbrasal sinBase(base);
    QSignalSpy disponible(&sinBase, &AuthOmbrasal::disponible);
    sinBase.verificarConexion();
    ASSERT_EQ(disponible.size(), 1) << base.toString().toStdString();  // during the call
    EXPECT_FALSE(disponible[0][0].toBool());
  }
  // Nobody listening.
  quint16 puerto;
  {
    ServidorSeguro cerrado([](const PeticionHttp&) { return responder(200); });
    puerto = cerrado.puerto();
  }
  AuthOmbrasal rechazado(QUrl(QString("https://127.0.0.1:%1").arg(puerto)));
  EXPECT_FALSE(ping(rechazado));
  EXPECT_EQ(iniciarSesion(rechazado).argumentos.value(0).toString(), kConexion);
}

TEST(AuthOmbrasal, SinRespuestaVenceElPlazo) {
  ServidorSeguro servidor([](const PeticionHttp&) {
    RespuestaHttp r;
    r.callar = true;
    return r;
  });
  AuthOmbrasal cliente(servidor.url());
  QElapsedTimer reloj;
  reloj.start();
  // Qt's coarse timers may fire up to 5 % early.
  EXPECT_FALSE(ping(cliente, 10000));
  // A silent server fails the ping between 2.8 and 7 s, while the login below may not give up
  // before 7.5 s, so the two requests have different deadlines.
  EXPECT_GE(reloj.elapsed(), 2800);
  EXPECT_LT(reloj.elapsed(), 7000);
  reloj.restart();
  // Static because the message handler is a plain function pointer: its lambda cannot capture a
  // local list.
  static QStringList avisos;
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& texto) { avisos.append(texto); });
  const Resultado r = iniciarSesion(cliente, "ana", "x", 15000);
  qInstallMessageHandler(nullptr);
  EXPECT_FALSE(r.exito);
  EXPECT_EQ(r.argumentos.value(0).toString(), kConexion);
  EXPECT_GE(reloj.elapsed(), 7500);
  // A time-out is an answer like any other: nothing goes to the terminal.
  EXPECT_TRUE(avisos.isEmpty()) << avisos.join("\n").toStdString();
}

TEST(AuthOmbrasal, UnaRespuestaAGoteoTambienVence) {
  // One byte every half second never lets the transfer time-out run out.
  ServidorSeguro servidor([](const PeticionHttp&) {
    // The 22 bytes of JSON are followed by 200 spaces, which JSON allows after the value, so the
    // whole body would be a valid login. At one byte per 500 ms its 222 bytes would need 111 s,
    // well beyond both waits here.
    RespuestaHttp r = responder(200, R"({"token":"t","id":"u"})" + QByteArray(200, ' '));
    r.goteoMs = 500;
    return r;
  });
  AuthOmbrasal cliente(servidor.url());
  QElapsedTimer reloj;
  reloj.start();
  EXPECT_FALSE(ping(cliente, 20000));
  EXPECT_GE(reloj.elapsed(), 5500);  // twice the time-out, less Qt's coarse-timer slack
  EXPECT_LT(reloj.elapsed(), 12000);
  reloj.restart();
  const Resultado r = iniciarSesion(cliente, "ana", "x", 40000);
  EXPECT_FALSE(r.exito);
  EXPECT_EQ(r.argumentos.value(0).toString(), kConexion);
  EXPECT_GE(reloj.elapsed(), 15000);
  EXPECT_LT(reloj.elapsed(), 30000);
}

TEST(AuthOmbrasal, SoloHttpsTambienEnLaPropiaMaquina) {
  struct Caso {
    const char* url;
    bool permitida;
  };
  const Caso casos[] = {
      {"https://ombrasal.edu.ar/api", true},
      {"HTTPS://ombrasal.edu.ar", true},
      {"https://127.0.0.1:8443", true},
      {"https://[::1]:9000/x", true},
      {"http://ombrasal.edu.ar", false},
      {"http://127.0.0.1:8080", false},
      {"http://127.45.0.3", false},
      {"http://[::1]:9000/x", false},
      {"http://localhost:9000", false},
      {"HTTP://LocalHost", false},
      {"https://", false},
      {"ftp://127.0.0.1", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(AuthOmbrasal::urlPermitida(QUrl(c.url)), c.permitida) << c.url;

  // A plain server on 127.0.0.1: refused before anything is sent, reported as a failed connection.
  ServidorHttp plano([](const PeticionHttp&) { return responder(200, R"({"token":"t","id":"u"})"); });
  ASSERT_TRUE(plano.url().toString().startsWith("http://127.0.0.1:"));
  AuthOmbrasal inseguro(plano.url());
  QElapsedTimer reloj;
  reloj.start();
  EXPECT_FALSE(ping(inseguro));
  EXPECT_EQ(iniciarSesion(inseguro, "ana", "s3creto").argumentos.value(0).toString(), kConexion);
  EXPECT_LT(reloj.elapsed(), 1000);
  // Keeps the event loop running a little longer, so that a request sent late would still reach
  // the server and be recorded.
  reloj.restart();
  while (reloj.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(plano.peticiones().isEmpty());
}

TEST(AuthOmbrasal, RedireccionesSoloAlMismoOrigen) {
  // Same host but its own port, and the port is part of the origin. Declared first because the
  // handler of `servidor` holds a reference to it.
  ServidorSeguro otro([](const PeticionHttp&) { return responder(200, R"({"token":"robado","id":"x"})"); });
  ServidorSeguro servidor([&](const PeticionHttp& p) {
    // A 307 tells the client to repeat the same method and body at the new address. Following it
    // to a foreign origin would therefore hand over the password.
    RespuestaHttp r = responder(307);
    if (p.ruta == "/mismo/api/sesiones") {
      r.cabeceras.append(qMakePair(QByteArray("Location"), QByteArray("/destino")));
    } else if (p.ruta == "/destino") {
      return responder(200, R"({"token":"t","id":"u"})");
    } else {
      r.cabeceras.append(qMakePair(QByteArray("Location"), otro.url("/api/sesiones").toEncoded()));
    }
    return r;
  });
  AuthOmbrasal mismo(servidor.url("/mismo"));
  EXPECT_TRUE(iniciarSesion(mismo).exito);
  ASSERT_EQ(servidor.peticiones().size(), 2);
  EXPECT_EQ(servidor.peticiones()[1].ruta, "/destino");

  AuthOmbrasal ajeno(servidor.url("/ajeno"));
  const Resultado r = iniciarSesion(ajeno);
  EXPECT_FALSE(r.exito);
  EXPECT_EQ(r.argumentos.value(0).toString(), kConexion);
  EXPECT_TRUE(otro.peticiones().isEmpty());  // the password never reached the other host
}

TEST(AuthOmbrasal, UnaRespuestaTardiaNoLlegaAUnClienteDestruido) {
  ServidorSeguro servidor([](const PeticionHttp&) { return responder(200, R"({"token":"t","id":"u"})"); });
  int senales = 0;
  {
    auto cliente = std::make_unique<AuthOmbrasal>(servidor.url());
    QObject::connect(cliente.get(), &AuthOmbrasal::loginExitoso, [&] { ++senales; });
    QObject::connect(cliente.get(), &AuthOmbrasal::loginFallido, [&] { ++senales; });
    cliente->login("ana", "x");
  }
  // The request was still unanswered when the block ended. Events run for 300 ms so that a
  // leftover callback would get its chance to fire after the client is gone.
  QElapsedTimer reloj;
  reloj.start();
  while (reloj.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(senales, 0);
}


TEST(AuthOmbrasal, UnCertificadoQueNoVerificaCortaAntesDeEnviarLaClave) {
  // ServidorSeguro leaves the certificate trusted for later tests, so trust is withdrawn here. The
  // server below is a ServidorHttp given the TLS settings directly, because ServidorSeguro would
  // switch the trust back on.
  confiarEnElServidorDePrueba(false);
  ServidorHttp servidor([](const PeticionHttp&) { return responder(200, R"({"token":"t","id":"u"})"); }, tlsDePrueba());
  AuthOmbrasal cliente(servidor.url());
  ASSERT_TRUE(cliente.urlDe("/x").toString().startsWith("https://127.0.0.1:"));
  EXPECT_FALSE(ping(cliente));
  EXPECT_EQ(iniciarSesion(cliente).argumentos.value(0).toString(), kConexion);
  EXPECT_TRUE(servidor.peticiones().isEmpty());

  // The same server, once its certificate is trusted: the failure above was the verification.
  confiarEnElServidorDePrueba(true);
  AuthOmbrasal nuevo(servidor.url());
  EXPECT_TRUE(iniciarSesion(nuevo).exito);
  EXPECT_EQ(servidor.peticiones().size(), 1);
}

TEST(AuthOmbrasal, NiLaClaveNiElTokenAparecenEnMensajes) {
  static QStringList mensajes;
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& texto) { mensajes.append(texto); });
  // Covers a success, rejected credentials and a server error; the refused HTTP address follows.
  // The search word "secret" is part of both "clave-secreta" and "tk-secreto". The arguments of a
  // success are not searched, since they contain the token.
  for (int estado : {200, 401, 500}) {
    ServidorSeguro servidor([&](const PeticionHttp&) { return responder(estado, R"({"token":"tk-secreto","id":"u"})"); });
    AuthOmbrasal cliente(servidor.url());
    const Resultado r = iniciarSesion(cliente, "ana", "clave-secreta");
    if (!r.exito) EXPECT_FALSE(r.argumentos.value(0).toString().contains("secret"));
  }
  AuthOmbrasal inseguro(QUrl("http://ombrasal.edu.ar"));
  iniciarSesion(inseguro, "ana", "clave-secreta");
  qInstallMessageHandler(nullptr);
  for (const QString& m : mensajes) EXPECT_FALSE(m.contains("secret")) << m.toStdString();
}

// A reply that announces more than the client keeps is refused from its headers, without waiting
// for a body a hostile server may dribble out until the time-out.
TEST(AuthOmbrasal, UnLargoAnunciadoExcesivoSeRechazaEnSeguida) {
  ServidorSeguro servidor([](const PeticionHttp&) {
    RespuestaHttp r = responder(200, R"({"token":"t","id":"u"})" + QByteArray(200, ' '));
    r.goteoMs = 500;
    // Announces 100 MiB (104857600 bytes) while the body trickles. The 4 s bound lies below the
    // 7.5 s that a silent login takes at least, and the expected text is not the one for a
    // time-out, so a pass shows that the header caused the refusal.
    r.largoAnunciado = qint64(100) << 20;
    return r;
  });
  AuthOmbrasal cliente(servidor.url());
  QElapsedTimer reloj;
  reloj.start();
  const Resultado r = iniciarSesion(cliente, "ana", "x", 15000);
  EXPECT_FALSE(r.exito);
  EXPECT_EQ(r.argumentos.value(0).toString(), kInvalida);
  EXPECT_LT(reloj.elapsed(), 4000);
}

// A 100 MB login reply: the client's memory stays near the 64 KB cap (Qt buffered most of the
// reply before the cut used to act). The server runs on a thread of its own and hands the body
// over a megabyte at a time as the client takes it, so only the client can make this process grow.
TEST(AuthOmbrasal, UnaRespuestaEnormeNoSeGuardaEnMemoria) {
  confiarEnElServidorDePrueba(true);
  const QSslConfiguration tls = tlsDePrueba();
  std::atomic<quint16> puerto{0};
  std::atomic<bool> terminar{false};
  // The lambda uses the locals of the test by reference, so the thread has to be joined before
  // they go away. The port doubles as the ready sign: it stays 0 until the server listens.
  std::unique_ptr<QThread> hilo(QThread::create([&] {
    QSslServer servidor;
    servidor.setSslConfiguration(tls);
    if (!servidor.listen(QHostAddress::LocalHost, 0)) return;
    const QByteArray bloque(1 << 20, 'r');
    QObject::connect(&servidor, &QTcpServer::pendingConnectionAvailable, &servidor, [&] {
      auto* socket = qobject_cast<QSslSocket*>(servidor.nextPendingConnection());
      if (!socket) return;
      // Shared because `seguir` is copied into two connections, and both copies must advance the
      // same count of blocks.
      auto enviados = std::make_shared<int>(-1);  // -1: the headers are still to go
      const auto seguir = [socket, enviados, &bloque] {
        if (*enviados < 0) {
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(100 << 20) + "\r\n\r\n{\"token\":\"t\",\"id\":\"u\",\"r\":\"");
          *enviados = 0;
        }
        // Adds a block while less than 1 MiB is queued, so the body data waiting here stays below
        // 2 MiB. The write notification further down calls this again as data leaves, up to 100
        // blocks.
        while (socket->bytesToWrite() < bloque.size() && *enviados < 100) {
          socket->write(bloque);
          ++*enviados;
        }
      };
      QObject::connect(socket, &QIODevice::readyRead, socket, [socket, seguir] {
        socket->readAll();
        seguir();
      });
      QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, seguir);
    });
    puerto = servidor.serverPort();
    while (!terminar) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }));
  hilo->start();
  QElapsedTimer espera;
  espera.start();
  while (puerto == 0 && espera.elapsed() < 5000) QThread::msleep(10);
  ASSERT_NE(puerto, 0);
  // ru_maxrss is the peak of the whole process, in KiB on Linux, and never goes down, so the
  // difference is how far this login raised it. The allowance of 16 * 1024 KiB is 16 MiB, far
  // below the 100 MiB body.
  rusage antes{};
  getrusage(RUSAGE_SELF, &antes);
  AuthOmbrasal cliente(QUrl(QString("https://127.0.0.1:%1").arg(puerto.load())));
  const Resultado r = iniciarSesion(cliente, "ana", "s3creto", 20000);
  EXPECT_FALSE(r.exito);
  EXPECT_EQ(r.argumentos.value(0).toString(), kInvalida);
  rusage despues{};
  getrusage(RUSAGE_SELF, &despues);
  if (prueba::kMemoriaMedible)
    EXPECT_LT(despues.ru_maxrss - antes.ru_maxrss, 16 * 1024)
        << "peak grew by " << despues.ru_maxrss - antes.ru_maxrss << " KiB";
  terminar = true;
  hilo->wait();
}
