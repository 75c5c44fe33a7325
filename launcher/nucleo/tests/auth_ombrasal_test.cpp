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

#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "nucleo/auth_ombrasal.h"
#include "soporte/ayuda.h"
#include "soporte/servidor_http.h"
#include "shared/tests/soporte/memoria_medible.h"

using namespace velmora;
using prueba::PeticionHttp;
using prueba::RespuestaHttp;
using prueba::ServidorHttp;

namespace {

const QString kCredenciales = QString::fromUtf8("Usuario o contraseña incorrectos.");
const QString kConexion = QString::fromUtf8("No se pudo conectar con Ombrasal.");
const QString kInvalida = QString::fromUtf8("Respuesta inválida del servidor.");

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
  if (disponible.isEmpty()) disponible.wait(espera);
  EXPECT_EQ(disponible.size(), 1);
  return !disponible.isEmpty() && disponible.first().first().toBool();
}

}  // namespace

TEST(AuthOmbrasal, LoginAceptadoEnviaElCuerpoJson) {
  ServidorHttp servidor([](const PeticionHttp&) {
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
    ServidorHttp servidor([&](const PeticionHttp&) { return responder(c.estado, c.cuerpo); });
    AuthOmbrasal cliente(servidor.url());
    const Resultado r = iniciarSesion(cliente);
    EXPECT_EQ(r.exito, c.motivo.isEmpty()) << c.nombre;
    if (!r.exito) EXPECT_EQ(r.argumentos.value(0).toString(), c.motivo) << c.nombre;
  }
}

TEST(AuthOmbrasal, CadaLoginTieneSuPropioResultado) {
  // The answers carry the member of each request; they must not be mixed up.
  ServidorHttp servidor([](const PeticionHttp& p) {
    const QString usuario = QJsonDocument::fromJson(p.cuerpo).object()["usuario"].toString();
    if (usuario == "malo") return responder(401);
    return responder(200, QJsonDocument(QJsonObject{{"token", "t-" + usuario}, {"id", "id-" + usuario}}).toJson());
  });
  AuthOmbrasal cliente(servidor.url());
  QSignalSpy exito(&cliente, &AuthOmbrasal::loginExitoso);
  QSignalSpy fallo(&cliente, &AuthOmbrasal::loginFallido);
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
  ServidorHttp servidor([](const PeticionHttp& p) {
    return responder(p.ruta.endsWith("/api/ping") || p.ruta.contains("/api/ping?") ? 200 : 404,
                     R"({"token":"t","id":"u"})");
  });
  struct Caso {
    QString sufijoBase;
    QByteArray ping;
    QByteArray login;
  };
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
  int estado = 200;
  ServidorHttp servidor([&](const PeticionHttp&) { return responder(estado, "cualquier cosa"); });
  AuthOmbrasal cliente(servidor.url("/base"));
  EXPECT_TRUE(ping(cliente));
  estado = 404;
  EXPECT_FALSE(ping(cliente));
  estado = 500;
  EXPECT_FALSE(ping(cliente));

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
    ServidorHttp cerrado([](const PeticionHttp&) { return responder(200); });
    puerto = cerrado.puerto();
  }
  AuthOmbrasal rechazado(QUrl(QString("http://127.0.0.1:%1").arg(puerto)));
  EXPECT_FALSE(ping(rechazado));
  EXPECT_EQ(iniciarSesion(rechazado).argumentos.value(0).toString(), kConexion);
}

TEST(AuthOmbrasal, SinRespuestaVenceElPlazo) {
  ServidorHttp servidor([](const PeticionHttp&) {
    RespuestaHttp r;
    r.callar = true;
    return r;
  });
  AuthOmbrasal cliente(servidor.url());
  QElapsedTimer reloj;
  reloj.start();
  // Qt's coarse timers may fire up to 5 % early.
  EXPECT_FALSE(ping(cliente, 10000));
  EXPECT_GE(reloj.elapsed(), 2800);
  EXPECT_LT(reloj.elapsed(), 7000);
  reloj.restart();
  const Resultado r = iniciarSesion(cliente, "ana", "x", 15000);
  EXPECT_FALSE(r.exito);
  EXPECT_EQ(r.argumentos.value(0).toString(), kConexion);
  EXPECT_GE(reloj.elapsed(), 7500);
}

TEST(AuthOmbrasal, UnaRespuestaAGoteoTambienVence) {
  // One byte every half second never lets the transfer time-out run out.
  ServidorHttp servidor([](const PeticionHttp&) {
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

TEST(AuthOmbrasal, SoloHttpsSalvoLaPropiaMaquina) {
  struct Caso {
    const char* url;
    bool permitida;
  };
  const Caso casos[] = {
      {"https://ombrasal.edu.ar/api", true},
      {"HTTPS://ombrasal.edu.ar", true},
      {"http://ombrasal.edu.ar", false},
      {"http://127.0.0.1:8080", true},
      {"http://127.45.0.3", true},
      {"http://[::1]:9000/x", true},
      {"http://localhost:9000", true},
      {"http://LocalHost", true},
      {"http://localhost.ejemplo.com", false},
      {"http://127.0.0.1.nip.io", false},
      {"http://128.0.0.1", false},
      {"http://10.0.0.5", false},
      {"ftp://127.0.0.1", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(AuthOmbrasal::urlPermitida(QUrl(c.url)), c.permitida) << c.url;

  // Refused before anything is sent, reported as a failed connection.
  AuthOmbrasal inseguro(QUrl("http://ombrasal.edu.ar"));
  QElapsedTimer reloj;
  reloj.start();
  EXPECT_EQ(iniciarSesion(inseguro).argumentos.value(0).toString(), kConexion);
  EXPECT_LT(reloj.elapsed(), 1000);
}

TEST(AuthOmbrasal, RedireccionesSoloAlMismoOrigen) {
  ServidorHttp otro([](const PeticionHttp&) { return responder(200, R"({"token":"robado","id":"x"})"); });
  ServidorHttp servidor([&](const PeticionHttp& p) {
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
  ServidorHttp servidor([](const PeticionHttp&) { return responder(200, R"({"token":"t","id":"u"})"); });
  int senales = 0;
  {
    auto cliente = std::make_unique<AuthOmbrasal>(servidor.url());
    QObject::connect(cliente.get(), &AuthOmbrasal::loginExitoso, [&] { ++senales; });
    QObject::connect(cliente.get(), &AuthOmbrasal::loginFallido, [&] { ++senales; });
    cliente->login("ana", "x");
  }
  QElapsedTimer reloj;
  reloj.start();
  while (reloj.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(senales, 0);
}

namespace {

QSslConfiguration tlsDePrueba() {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  QFile certificado(VELMORA_DATOS "/servidor_prueba.crt");
  QFile clave(VELMORA_DATOS "/servidor_prueba.key");
  certificado.open(QIODevice::ReadOnly);
  clave.open(QIODevice::ReadOnly);
  tls.setLocalCertificate(QSslCertificate(certificado.readAll()));
  tls.setPrivateKey(QSslKey(clave.readAll(), QSsl::Rsa));
  return tls;
}

}  // namespace

TEST(AuthOmbrasal, UnCertificadoQueNoVerificaCortaAntesDeEnviarLaClave) {
  ServidorHttp servidor([](const PeticionHttp&) { return responder(200, R"({"token":"t","id":"u"})"); }, tlsDePrueba());
  AuthOmbrasal cliente(servidor.url());
  ASSERT_TRUE(cliente.urlDe("/x").toString().startsWith("https://127.0.0.1:"));
  EXPECT_FALSE(ping(cliente));
  EXPECT_EQ(iniciarSesion(cliente).argumentos.value(0).toString(), kConexion);
  EXPECT_TRUE(servidor.peticiones().isEmpty());

  // The same server, once its certificate is trusted: the failure above was the verification.
  QSslConfiguration confiada = QSslConfiguration::defaultConfiguration();
  confiada.addCaCertificate(tlsDePrueba().localCertificate());
  QSslConfiguration::setDefaultConfiguration(confiada);
  AuthOmbrasal nuevo(servidor.url());
  EXPECT_TRUE(iniciarSesion(nuevo).exito);
  EXPECT_EQ(servidor.peticiones().size(), 1);
}

TEST(AuthOmbrasal, NiLaClaveNiElTokenAparecenEnMensajes) {
  static QStringList mensajes;
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& texto) { mensajes.append(texto); });
  for (int estado : {200, 401, 500}) {
    ServidorHttp servidor([&](const PeticionHttp&) { return responder(estado, R"({"token":"tk-secreto","id":"u"})"); });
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
  ServidorHttp servidor([](const PeticionHttp&) {
    RespuestaHttp r = responder(200, R"({"token":"t","id":"u"})" + QByteArray(200, ' '));
    r.goteoMs = 500;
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

// A 100 MB login reply from a server in another process: the client's memory stays near the
// 64 KB cap (Qt buffered most of the reply before the cut used to act).
TEST(AuthOmbrasal, UnaRespuestaEnormeNoSeGuardaEnMemoria) {
  const int escucha = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(escucha, 0);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(escucha, reinterpret_cast<sockaddr*>(&dir), sizeof dir), 0);
  ASSERT_EQ(listen(escucha, 1), 0);
  socklen_t largo = sizeof dir;
  getsockname(escucha, reinterpret_cast<sockaddr*>(&dir), &largo);
  const pid_t servidor = fork();
  if (servidor == 0) {
    alarm(30);
    const int c = accept(escucha, nullptr, nullptr);
    char peticion[4096];
    (void)!read(c, peticion, sizeof peticion);
    const std::string cabecera = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(100 << 20) + "\r\n\r\n{\"token\":\"t\",\"id\":\"u\",\"r\":\"";
    (void)!write(c, cabecera.data(), cabecera.size());
    const std::string bloque(1 << 20, 'r');
    for (int i = 0; i < 100; ++i)
      if (write(c, bloque.data(), bloque.size()) < 0) break;
    _exit(0);
  }
  close(escucha);
  rusage antes{};
  getrusage(RUSAGE_SELF, &antes);
  AuthOmbrasal cliente(QUrl(QString("http://127.0.0.1:%1").arg(ntohs(dir.sin_port))));
  const Resultado r = iniciarSesion(cliente, "ana", "s3creto", 20000);
  EXPECT_FALSE(r.exito);
  EXPECT_EQ(r.argumentos.value(0).toString(), kInvalida);
  rusage despues{};
  getrusage(RUSAGE_SELF, &despues);
  if (prueba::kMemoriaMedible)
    EXPECT_LT(despues.ru_maxrss - antes.ru_maxrss, 16 * 1024)
        << "peak grew by " << despues.ru_maxrss - antes.ru_maxrss << " KiB";
  kill(servidor, SIGKILL);
  waitpid(servidor, nullptr, 0);
}
