/*
 * Drives an `Actualizador` against a local HTTPS server and judges it by the files it leaves, the
 * signals it sends and the requests that reached the server. The fixture fills a launcher folder
 * with two installed components; a test then puts answers in `respuestas`, creates an updater and
 * runs `verificar` or `instalar`, which wait on signal spies. Tests of failed installs map the
 * folder beforehand and compare it afterwards, so a partial write or a forgotten leftover shows.
 * The last tests do without the server and look at the folder lock and at what `limpiarRestos`
 * deletes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <QLockFile>
#include <QToolButton>

#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "ayuda_interfaz.h"
#include "interfaz/actualizador.h"
#include "interfaz/vista_apps.h"
#include "soporte/servidor_http.h"
#include "zip_prueba.h"

using namespace velmora;
using prueba::EntradaZip;
using prueba::PeticionHttp;
using prueba::RespuestaHttp;
using prueba::ServidorHttp;

namespace {

// What sits in a folder, file by file with its bytes: to show a failed install changed nothing.
QMap<QString, QByteArray> contenidoDe(const QString& carpeta) {
  // Keyed by relative path in a sorted map, so two snapshots compare equal whatever order the file
  // system lists its entries in.
  QMap<QString, QByteArray> contenido;
  QDirIterator it(carpeta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString ruta = it.next();
    contenido.insert(QDir(carpeta).relativeFilePath(ruta), prueba::leer(ruta));
  }
  return contenido;
}

// The same with every folder too, empty ones included (as "path/"): to show a rollback left the
// tree folder for folder as it was.
QMap<QString, QByteArray> arbolDe(const QString& carpeta) {
  // The "/" at the end of a folder's key keeps it apart from file keys, and its value is empty
  // because only its existence counts.
  QMap<QString, QByteArray> arbol = contenidoDe(carpeta);
  QDirIterator it(carpeta, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) arbol.insert(QDir(carpeta).relativeFilePath(it.next()) + "/", {});
  return arbol;
}

// Permission bits alone, with the file type masked off. A path that cannot be read gives 0, so
// comparing with an expected mode such as 0755 also proves that the file exists.
mode_t modoDe(const QString& ruta) {
  struct stat info;
  return ::stat(QFile::encodeName(ruta).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The update server: manifest and packages by path, over HTTPS with the core tests' certificate.
class Actualizar : public ::testing::Test {
protected:
  // Builds the state the tests count on: launcher 1.0 and brimo 1.2 recorded as installed, garuna
  // absent. The handler looks `respuestas` up at each request, so a test may change an answer
  // between two calls without restarting the server.
  void SetUp() override {
    prueba::confiarEnCertificadoDePrueba();
    servidor = std::make_unique<ServidorHttp>(
        [this](const PeticionHttp& p) {
          // `value` gives a default answer for an unknown path, which alone could pass for a real
          // one; the `contains` test turns it into a 404. Tests use this by simply not registering
          // a package.
          RespuestaHttp r = respuestas.value(p.ruta);
          if (!respuestas.contains(p.ruta)) r.estado = 404;
          return r;
        },
        prueba::tlsDePrueba());
    dir = prueba::carpetaLauncher();
    prueba::escribir(dir + "/versiones.json", R"({"launcher": "1.0", "brimo": "1.2"})");
    prueba::escribir(dir + "/Brimo/assets/a.txt", "viejo a");
    // As installed: each program's executable can be started.
    for (const char* exe : {"/Brimo/brimo", "/launcher"}) {
      prueba::escribir(dir + exe, "viejo");
      ::chmod(QFile::encodeName(dir + exe).constData(), 0755);
    }
  }

  // Makes an updater that has done nothing yet, so a test can still set its `limites` before
  // calling `instalar`. Both arguments are paths on the fixture's server.
  std::unique_ptr<Actualizador> crear(const QString& manifiesto = "/manifiesto.json",
                                      const QString& base = "/paquetes") {
    return std::make_unique<Actualizador>(dir, servidor->url(manifiesto), servidor->url(base));
  }

  void ofrecer(const QByteArray& manifiesto) { respuestas["/manifiesto.json"].cuerpo = manifiesto; }

  // The result of one check: the updates offered, or none.
  std::optional<QList<Actualizacion>> verificar(Actualizador& a) {
    // Both spies must exist before `verificar` is called: a signal sent during the call itself
    // would otherwise be missed and the wait would run out.
    QSignalSpy hay(&a, &Actualizador::actualizacionesDisponibles);
    QSignalSpy no(&a, &Actualizador::sinActualizaciones);
    a.verificar();
    EXPECT_TRUE(prueba::esperarA([&] { return hay.size() + no.size() > 0; }, 8000));
    // No offer and a wait that ran out both return nullopt, but the second has already failed the
    // test through the EXPECT above.
    if (hay.isEmpty()) return std::nullopt;
    return hay.first().at(0).value<QList<Actualizacion>>();
  }

  // Installs and waits for `terminado`; returns the errors in order.
  QStringList instalar(Actualizador& a, const QList<Actualizacion>& lista) {
    // Waits for `terminado` and not for the first error, because a list may hold several
    // components and a failure in one must not hide the result of the next.
    QSignalSpy fin(&a, &Actualizador::terminado);
    QSignalSpy errores(&a, &Actualizador::error);
    a.aplicar(lista);
    EXPECT_TRUE(prueba::esperarA([&] { return !fin.isEmpty(); }, 20000));
    QStringList mensajes;
    for (const QList<QVariant>& e : errores) mensajes.append(e.at(0).toString());
    return mensajes;
  }

  // Read from disk each time, so it shows what a restarted launcher would find. A component that
  // is not recorded gives an empty string.
  QString version(const QString& componente) {
    return prueba::leerDocumento(dir + "/versiones.json").object().value(componente).toString();
  }

  std::unique_ptr<ServidorHttp> servidor;
  // Answers by request path; read by the server's handler and refilled by the tests.
  QHash<QByteArray, RespuestaHttp> respuestas;
  QString dir;
};

// An update is offered when the version differs, not when it is higher: 1.1 is offered over the
// installed 1.2. Not offered are a component that is not installed (garuna), a version that is no
// string, an empty one, one with slashes or a space, and one of 33 characters. The sixth case
// names launcher first and still expects brimo first.
TEST_F(Actualizar, SoloLoQueDifiereDeLoInstalado) {
  const struct {
    const char* manifiesto;
    QStringList ofrecidas;  // "componente actual nueva"
  } casos[] = {
      {R"({"brimo": "1.3", "launcher": "1.0", "garuna": "2.0"})", {"brimo 1.2 1.3"}},
      {R"({"brimo": "1.1"})", {"brimo 1.2 1.1"}},
      {R"({"brimo": 13, "launcher": ""})", {}},
      {R"({"brimo": "../../x", "launcher": "1 1"})", {}},
      {R"({"brimo": "123456789012345678901234567890123"})", {}},
      {R"({"launcher": "1.1", "brimo": "2.0-beta_1"})", {"brimo 1.2 2.0-beta_1", "launcher 1.0 1.1"}},
      {R"(["brimo", "1.3"])", {}},
      {"no es json", {}},
  };
  for (const auto& caso : casos) {
    ofrecer(caso.manifiesto);
    auto a = crear();
    const auto ofrecidas = verificar(*a);
    QStringList textos;
    if (ofrecidas) {
      for (const Actualizacion& u : *ofrecidas) textos.append(u.componente + " " + u.actual + " " + u.nueva);
    }
    EXPECT_EQ(textos, caso.ofrecidas) << caso.manifiesto;
    // Having nothing to offer must arrive as `sinActualizaciones`, not as
    // `actualizacionesDisponibles` with an empty list.
    EXPECT_EQ(ofrecidas.has_value(), !caso.ofrecidas.isEmpty());
  }
}

TEST_F(Actualizar, SinServidorVerificadoNoHayActualizaciones) {
  ofrecer(R"({"brimo": "1.3"})");
  // Serves a valid offer without TLS. If the updater ever read it, the check would succeed, so a
  // refusal here cannot be blamed on the content.
  ServidorHttp plano([](const PeticionHttp&) {
    RespuestaHttp r;
    r.cuerpo = R"({"brimo": "1.3"})";
    return r;
  });
  const struct {
    QUrl manifiesto;
    QUrl base;
  } casos[] = {
      {plano.url("/manifiesto.json"), servidor->url("/paquetes")},  // plain http, even on loopback
      {servidor->url("/manifiesto.json"), plano.url("/paquetes")},
      {QUrl(), servidor->url("/paquetes")},
      {QUrl("ftp://127.0.0.1/m.json"), servidor->url("/paquetes")},
  };
  for (const auto& caso : casos) {
    Actualizador a(dir, caso.manifiesto, caso.base);
    EXPECT_FALSE(verificar(a).has_value()) << caso.manifiesto.toString().toStdString();
  }
  // The URLs must be refused before any connection is made; failing after a request to the plain
  // server would not be enough.
  EXPECT_TRUE(plano.peticiones().isEmpty());
  // A redirect is followed only within the same origin.
  respuestas["/fuera.json"].estado = 302;
  // The target differs from the manifest's server in scheme and port, so it is another origin even
  // though the manifest behind it is valid. `/dentro.json` points back to the same server and is
  // the control that redirects as such do work.
  respuestas["/fuera.json"].cabeceras = {{"Location", plano.url("/manifiesto.json").toEncoded()}};
  respuestas["/dentro.json"].estado = 302;
  respuestas["/dentro.json"].cabeceras = {{"Location", servidor->url("/manifiesto.json").toEncoded()}};
  EXPECT_FALSE(verificar(*crear("/fuera.json")).has_value());
  EXPECT_TRUE(plano.peticiones().isEmpty());
  EXPECT_TRUE(verificar(*crear("/dentro.json")).has_value());
  // A server whose certificate this process does not trust.
  QSslConfiguration::setDefaultConfiguration(QSslConfiguration());
  // Comes last in the test because the default configuration is now without the test certificate,
  // for the whole process. `SetUp` calls `confiarEnCertificadoDePrueba` again before the next test
  // of the fixture.
  auto a = crear();
  EXPECT_FALSE(verificar(*a).has_value());
}

TEST_F(Actualizar, UnManifiestoDemasiadoGrandeNoSeLee) {
  // Well-formed JSON that offers brimo 1.3, so only its size, a little over 2 MiB, can be the
  // reason why nothing is offered.
  ofrecer("{\"brimo\": \"1.3\", \"relleno\": \"" + QByteArray(2 << 20, 'x') + "\"}");
  auto a = crear();
  EXPECT_FALSE(verificar(*a).has_value());
}

// The first updater keeps the folder's lock after its check has ended, until it is destroyed. The
// second one gives up before asking the server, hence the single request; once `primero` is reset,
// the third can check again.
TEST_F(Actualizar, DosLanzadoresNoVerificanALaVez) {
  ofrecer(R"({"brimo": "1.3"})");
  auto primero = crear();
  ASSERT_TRUE(verificar(*primero).has_value());
  auto segundo = crear();
  EXPECT_FALSE(verificar(*segundo).has_value());
  EXPECT_EQ(servidor->peticiones().size(), 1);
  primero.reset();
  auto tercero = crear();
  EXPECT_TRUE(verificar(*tercero).has_value());
}

TEST_F(Actualizar, NombresYDireccionesDePaquetes) {
  const struct {
    const char* id;
    const char* nombre;
  } nombres[] = {{"launcher", "Velmora"}, {"hexalvina", "Hexalvina"}, {"garuna", "Garuna"}, {"", ""}};
  for (const auto& n : nombres) EXPECT_EQ(Actualizador::nombreVisible(n.id), n.nombre);
  // A base with or without a final slash must give the same path, with neither a missing nor a
  // doubled separator.
  for (const char* base : {"/paquetes", "/paquetes/"}) {
    auto a = crear("/m.json", base);
    EXPECT_EQ(a->urlPaquete({"garuna", "1.0", "2.0"}).path(), "/paquetes/garuna-2.0.zip") << base;
  }
  Actualizador conConsulta(dir, QUrl("https://h.example/m"), QUrl("https://h.example:8443/dl%20x?k=1"));
  // The file name goes into the path, before the base's query, and port and query are kept.
  // `toString` shows the encoded `%20` as a space.
  EXPECT_EQ(conConsulta.urlPaquete({"brimo", "1", "1.3"}).toString(), "https://h.example:8443/dl x/brimo-1.3.zip?k=1");
}

TEST_F(Actualizar, InstalaUnProgramaEnteroConSusArchivosOcultos) {
  respuestas["/paquetes/brimo-1.3.zip"].cuerpo = prueba::zipCon({
      {"brimo", "nuevo", S_IFREG | 0755},
      {"assets/a.txt", "nuevo a"},
      {".config/ajustes", "oculto"},
  });
  auto a = crear();
  QSignalSpy hecho(a.get(), &Actualizador::componenteActualizado);
  EXPECT_TRUE(instalar(*a, {{"brimo", "1.2", "1.3"}}).isEmpty());
  ASSERT_EQ(hecho.size(), 1);
  EXPECT_EQ(hecho.first().at(0).toString(), "brimo");
  EXPECT_EQ(hecho.first().at(1).toString(), "1.3");
  // Compared as a whole map, so a leftover such as `brimo.viejo`, or a hidden file that was not
  // copied, fails the test too.
  const QMap<QString, QByteArray> esperado{
      {"brimo", "nuevo"}, {"assets/a.txt", "nuevo a"}, {".config/ajustes", "oculto"}};
  EXPECT_EQ(contenidoDe(dir + "/Brimo"), esperado);
  EXPECT_TRUE(QFileInfo(dir + "/Brimo/brimo").isExecutable());
  EXPECT_EQ(version("brimo"), "1.3");
  EXPECT_EQ(version("launcher"), "1.0");
}

// The launcher's folder also holds the programs, the settings and the version record, so its
// package is restricted in what it may write. 1.1 may bring `shared/` and the executable;
// `config.json`, a file of Brimo and `versiones.json` are refused, the last one even in capitals.
TEST_F(Actualizar, ElLanzadorEscribeSoloLoSuyo) {
  respuestas["/paquetes/launcher-1.1.zip"].cuerpo = prueba::zipCon({{"shared/libx.so", "lib"}, {"launcher", "exe"}});
  respuestas["/paquetes/launcher-1.2.zip"].cuerpo = prueba::zipCon({{"launcher", "exe"}, {"config.json", "{}"}});
  respuestas["/paquetes/launcher-1.3.zip"].cuerpo = prueba::zipCon({{"launcher", "exe"}, {"Brimo/brimo", "otro"}});
  respuestas["/paquetes/launcher-1.4.zip"].cuerpo = prueba::zipCon({{"VERSIONES.JSON", "{}"}});
  auto a = crear();
  EXPECT_TRUE(instalar(*a, {{"launcher", "1.0", "1.1"}}).isEmpty());
  EXPECT_EQ(prueba::leer(dir + "/shared/libx.so"), "lib");
  // Taken after the good install of 1.1, so the final comparison also shows that the refused
  // packages left the recorded version at 1.1.
  const QMap<QString, QByteArray> antes = contenidoDe(dir);
  for (const char* v : {"1.2", "1.3", "1.4"}) {
    EXPECT_EQ(instalar(*a, {{"launcher", "1.1", v}}), QStringList({"No se pudo reemplazar los archivos de Velmora."}))
        << v;
  }
  EXPECT_EQ(contenidoDe(dir), antes);
}

TEST_F(Actualizar, UnPaqueteHostilDejaElProgramaComoEstaba) {
  QByteArray crc = prueba::zipCon({{"brimo", "nuevo"}});
  // In the ZIP format the CRC stands at byte 14 of an entry's local header and at byte 16 of its
  // central directory record. Both are changed, so the headers agree with each other and only the
  // inflated data contradicts them.
  prueba::parchear(crc, 14, 16, 0xDEADBEEF);
  const QByteArray paquetes[] = {
      prueba::zipCon({{"brimo", "nuevo"}, {"../fuera", "x"}}),
      prueba::zipCon({{"brimo", "nuevo"}, {"enlace", "/etc", S_IFLNK | 0777}}),
      crc,
      "no es un zip",
  };
  const QMap<QString, QByteArray> antes = contenidoDe(dir);
  for (const QByteArray& paquete : paquetes) {
    respuestas["/paquetes/brimo-1.3.zip"].cuerpo = paquete;
    auto a = crear();
    // A single bad entry rejects the package, even when a good `brimo` comes before it.
    EXPECT_EQ(instalar(*a, {{"brimo", "1.2", "1.3"}}), QStringList({"No se pudo extraer el paquete de Brimo."}));
    EXPECT_EQ(contenidoDe(dir), antes);
    EXPECT_FALSE(QFileInfo::exists(dir + "/../fuera"));
  }
  // Nor through a link that already stands in the program's folder.
  const QString fuera = prueba::carpetaTemporal() + "/fuera";
  QDir().mkpath(fuera);
  QFile::link(fuera, dir + "/Brimo/datos");
  respuestas["/paquetes/brimo-1.3.zip"].cuerpo = prueba::zipCon({{"brimo", "nuevo"}, {"datos/x", "x"}});
  auto a = crear();
  // This package is well formed and unpacks, so the refusal comes one step later, when the files
  // are put in place, and the message differs from the one above. `brimo`, harmless by itself,
  // must stay old too.
  EXPECT_EQ(instalar(*a, {{"brimo", "1.2", "1.3"}}), QStringList({"No se pudo reemplazar los archivos de Brimo."}));
  EXPECT_FALSE(QFileInfo::exists(fuera + "/x"));
  EXPECT_EQ(prueba::leer(dir + "/Brimo/brimo"), "viejo");
  EXPECT_EQ(version("brimo"), "1.2");
}

TEST_F(Actualizar, DescargasQueNoSonLoQueDicen) {
  const QByteArray bueno = prueba::zipCon({{"brimo", "nuevo"}});
  RespuestaHttp corta;
  corta.cuerpo = bueno;
  corta.largoAnunciado = bueno.size() + 500;  // the server stops before the end
  RespuestaHttp grande;
  // 6000 bytes against the limit of 5000 set below.
  grande.cuerpo = QByteArray(6000, 'z');
  RespuestaHttp goteo;
  goteo.cuerpo = bueno;
  // Data keeps arriving, so a limit on silence alone would not end this download; the limit on its
  // whole duration has to.
  goteo.goteoMs = 20;
  RespuestaHttp falta;
  falta.estado = 404;
  const struct {
    const char* que;
    RespuestaHttp respuesta;
  } casos[] = {{"corta", corta}, {"grande", grande}, {"goteo", goteo}, {"falta", falta}};
  for (const auto& caso : casos) {
    respuestas["/paquetes/brimo-1.3.zip"] = caso.respuesta;
    auto a = crear();
    // Lowered before `instalar` so that the cases end quickly: 5000 bytes and one second for each
    // package.
    a->limites.paquete = 5000;
    a->limites.duracionPaqueteMs = 1000;
    const QStringList errores = instalar(*a, {{"brimo", "1.2", "1.3"}});
    ASSERT_EQ(errores.size(), 1) << caso.que;
    // Only the start is compared, since the reason after the colon differs from case to case.
    EXPECT_TRUE(errores.first().startsWith("No se pudo descargar Brimo 1.3: ")) << errores.first().toStdString();
    EXPECT_EQ(prueba::leer(dir + "/Brimo/brimo"), "viejo") << caso.que;
  }
}

// Brimo's package is not registered, so its download gets a 404. The launcher, next in the list,
// must still be installed and recorded.
TEST_F(Actualizar, UnFalloNoDetieneAlSiguiente) {
  respuestas["/paquetes/launcher-1.1.zip"].cuerpo = prueba::zipCon({{"launcher", "nuevo"}});
  auto a = crear();
  QSignalSpy hecho(a.get(), &Actualizador::componenteActualizado);
  const QStringList errores = instalar(*a, {{"brimo", "1.2", "1.3"}, {"launcher", "1.0", "1.1"}});
  ASSERT_EQ(errores.size(), 1);
  EXPECT_TRUE(errores.first().startsWith("No se pudo descargar Brimo 1.3: "));
  ASSERT_EQ(hecho.size(), 1);
  EXPECT_EQ(hecho.first().at(0).toString(), "launcher");
  EXPECT_EQ(version("launcher"), "1.1");
  EXPECT_EQ(version("brimo"), "1.2");
}

TEST_F(Actualizar, UnaCopiaQueFallaAMitadDevuelveLosArchivosViejos) {
  prueba::escribir(dir + "/Brimo/z.txt", "viejo z");
  // Where the old z.txt would be set aside stands a folder: the swap fails after the first files.
  prueba::escribir(dir + "/Brimo/z.txt.viejo/ocupado", "x");
  // `z.txt` is last in the package, so the entries before it can already be in place when the swap
  // fails. They cover what a rollback has to undo: replaced files, a new file, and new folders,
  // one of them nested.
  respuestas["/paquetes/brimo-1.3.zip"].cuerpo =
      prueba::zipCon({{"assets/a-nuevo/sub/b.txt", "nuevo b"}, {"assets/a.txt", "nuevo a"}, {"brimo", "nuevo"},
                      {"nuevas/c.txt", "c"}, {"nuevo.txt", "n"}, {"z.txt", "nuevo z"}});
  const QMap<QString, QByteArray> antes = arbolDe(dir);
  auto a = crear();
  EXPECT_EQ(instalar(*a, {{"brimo", "1.2", "1.3"}}), QStringList({"No se pudo reemplazar los archivos de Brimo."}));
  // `arbolDe` and not `contenidoDe`: a new folder left behind empty would not show in a map of
  // files.
  EXPECT_EQ(arbolDe(dir), antes);
  // The maps hold no modes, so the executable's is checked on its own: restoring its bytes without
  // the execute bit would leave it unable to start.
  EXPECT_EQ(modoDe(dir + "/Brimo/brimo"), 0755u);
  EXPECT_EQ(version("brimo"), "1.2");
}

TEST_F(Actualizar, UnaBombaNoEscribeNadaEnNingunLado) {
  // Each a real package of a few kilobytes or less that inflates to 64 MiB of zeros.
  const qint64 kInflado = qint64(64) << 20;
  // Builds a package of zeros and, unless `declarado` is negative, makes it lie about the inflated
  // size. That size is a 32-bit field at byte 22 of the local header and byte 24 of the central
  // record; both are changed alike. 3 GiB, 3221225472, still fits in it.
  auto ceros = [&](zip_int32_t metodo, qint64 declarado, qint64 inflado) {
    QByteArray zip = prueba::zipCon({{"assets/ceros", QByteArray(inflado, '\0'), S_IFREG | 0644, metodo}});
    if (declarado >= 0) prueba::parchear(zip, 22, 24, static_cast<quint32>(declarado));
    return zip;
  };
  struct statvfs disco;
  ASSERT_EQ(::statvfs(QFile::encodeName(prueba::carpetaTemporal()).constData(), &disco), 0);
  // Counts the blocks an unprivileged process may use (`f_bavail`), not all the free ones, in
  // units of `f_frsize`.
  const qint64 libre = static_cast<qint64>(disco.f_bavail) * static_cast<qint64>(disco.f_frsize);
  // The first two declare more than the 512 MiB (536870912 bytes) a package may hold. The next two
  // declare 1024 bytes where 64 MiB would come out, so believing the header would let them
  // through. The last one is honest and, at 256 MiB, below the package limit: only the check of
  // free room can refuse it.
  const struct Caso {
    const char* que;
    QByteArray paquete;
    qint64 margenLibre;  // what must stay free on the disk afterwards
  } casos[] = {
      {"bzip2 que declara 2 000 000 000", ceros(ZIP_CM_BZIP2, 2000000000, kInflado), LimitesPaquete().margenLibre},
      {"deflate que declara 3 GiB", ceros(ZIP_CM_DEFLATE, 3221225472u, kInflado), LimitesPaquete().margenLibre},
      {"bzip2 que declara 1 KB", ceros(ZIP_CM_BZIP2, 1024, kInflado), LimitesPaquete().margenLibre},
      {"deflate que declara 1 KB", ceros(ZIP_CM_DEFLATE, 1024, kInflado), LimitesPaquete().margenLibre},
      // Unpacked and then copied beside the program: twice 256 MiB where only 384 MiB are left, a
      // window wide enough that other processes writing or freeing files meanwhile do not matter.
      {"no cabe en el disco", ceros(ZIP_CM_DEFLATE, -1, qint64(256) << 20), libre - (qint64(384) << 20)},
  };
  for (const Caso& caso : casos) {
    respuestas["/paquetes/brimo-1.3.zip"].cuerpo = caso.paquete;
    const QMap<QString, QByteArray> antes = arbolDe(prueba::carpetaTemporal());
    auto a = crear();
    a->limites.contenido.margenLibre = caso.margenLibre;
    EXPECT_EQ(instalar(*a, {{"brimo", "1.2", "1.3"}}), QStringList({"No se pudo extraer el paquete de Brimo."}))
        << caso.que;
    // The updater is still alive here, so remains that only its destructor would clear away count
    // as a failure.
    EXPECT_EQ(arbolDe(prueba::carpetaTemporal()), antes) << caso.que;
  }
  EXPECT_EQ(version("brimo"), "1.2");
}

TEST_F(Actualizar, UnEjecutableReemplazadoSinModoSigueArrancandoDesdeSuMosaico) {
  const QString exe = prueba::instalarPrograma(dir, "Brimo", "brimo");
  // The old program with one line added: it still starts, and its bytes tell it apart from the one
  // it replaces.
  const QByteArray nuevo = prueba::leer(exe) + "# 1.3\n";
  // Windows tools write no Unix mode at all; others a plain 0644.
  for (const mode_t modo : {mode_t(0), mode_t(S_IFREG | 0644)}) {
    // `brimo` replaces an existing file and must take over its mode, 0700, since the package gives
    // no execute bit. `assets/b.txt` has no predecessor in the first round and gets the plain
    // 0644.
    respuestas["/paquetes/brimo-1.3.zip"].cuerpo = prueba::zipCon({{"brimo", nuevo, modo}, {"assets/b.txt", "b"}});
    auto a = crear();
    EXPECT_TRUE(instalar(*a, {{"brimo", "1.2", "1.3"}}).isEmpty()) << modo;
    EXPECT_EQ(prueba::leer(exe), nuevo);
    EXPECT_EQ(modoDe(exe), 0700u) << modo;  // the old file's
    EXPECT_EQ(modoDe(dir + "/Brimo/assets/b.txt"), 0644u);
    VistaApps vista(dir);
    ASSERT_TRUE(vista.mosaicos().at(0)->isEnabled());
    vista.mosaicos().at(0)->click();
    EXPECT_TRUE(prueba::esperarA([&] { return QFile::exists(exe + ".argumentos"); })) << modo;
    // Without this the second round would find the first round's file and pass without the program
    // having started.
    QFile::remove(exe + ".argumentos");
  }
  EXPECT_EQ(version("brimo"), "1.3");
}

// Without an execute bit in the package the mode comes from the old file. Brimo's old file is 0644
// and the launcher's is gone, so neither new executable could start; both installs must be undone
// and their versions left as they were.
TEST_F(Actualizar, UnaActualizacionQueDejariaUnProgramaSinArrancarSeDeshace) {
  // A program whose executable is not executable (a broken install), or not there at all.
  ::chmod(QFile::encodeName(dir + "/Brimo/brimo").constData(), 0644);
  QFile::remove(dir + "/launcher");
  respuestas["/paquetes/brimo-1.3.zip"].cuerpo =
      prueba::zipCon({{"assets/nueva/c.txt", "c"}, {"brimo", "nuevo"}, {"z.txt", "z"}});
  respuestas["/paquetes/launcher-1.1.zip"].cuerpo = prueba::zipCon({{"launcher", "nuevo", 0}});
  const QMap<QString, QByteArray> antes = arbolDe(dir);
  auto a = crear();
  EXPECT_EQ(instalar(*a, {{"brimo", "1.2", "1.3"}, {"launcher", "1.0", "1.1"}}),
            QStringList({"No se pudo reemplazar los archivos de Brimo.", "No se pudo reemplazar los archivos de Velmora."}));
  EXPECT_EQ(arbolDe(dir), antes);
  EXPECT_EQ(version("brimo"), "1.2");
  EXPECT_EQ(version("launcher"), "1.0");
  // An explicit mode with the owner's execute bit mends it.
  respuestas["/paquetes/brimo-1.3.zip"].cuerpo = prueba::zipCon({{"brimo", "nuevo", S_IFREG | 0755}});
  // The same updater is used again, which also shows that a failed install does not block a later
  // one.
  EXPECT_TRUE(instalar(*a, {{"brimo", "1.2", "1.3"}}).isEmpty());
  EXPECT_EQ(modoDe(dir + "/Brimo/brimo"), 0755u);
}

// Linux refuses to open a running executable for writing, so the new file has to take the name of
// the old one instead of being written into it. The running process keeps the old file's content.
TEST_F(Actualizar, UnProgramaEnMarchaSeReemplaza) {
  const QString exe = dir + "/Brimo/brimo";
  QFile::remove(exe);
  ASSERT_TRUE(QFile::copy("/bin/sleep", exe));
  QProcess enMarcha;
  // Sleeps for 30 seconds, longer than the 20 that `instalar` waits, so the program is still
  // running when the files are swapped.
  enMarcha.start(exe, {"30"});
  ASSERT_TRUE(enMarcha.waitForStarted());
  respuestas["/paquetes/brimo-1.3.zip"].cuerpo = prueba::zipCon({{"brimo", "#!/bin/sh\n", S_IFREG | 0755}});
  auto a = crear();
  EXPECT_TRUE(instalar(*a, {{"brimo", "1.2", "1.3"}}).isEmpty());
  EXPECT_EQ(prueba::leer(exe), "#!/bin/sh\n");
  EXPECT_EQ(enMarcha.state(), QProcess::Running);
  // The old file can be deleted while it runs, so nothing needs to wait for a later
  // `limpiarRestos`.
  EXPECT_FALSE(QFileInfo::exists(exe + ".viejo"));
  enMarcha.kill();
  enMarcha.waitForFinished();
}

TEST(Actualizador, LimpiarRestosEsperaAQueNadieEsteInstalando) {
  const QString dir = prueba::carpetaLauncher();
  prueba::escribir(dir + "/Brimo/brimo.viejo", "x");
  Actualizador instalando(dir, QUrl("https://127.0.0.1:1/m.json"), QUrl("https://127.0.0.1:1/"));
  // No answer is awaited: the lock must already be held when `verificar` returns, because
  // `limpiarRestos` is called straight after it.
  instalando.verificar();  // takes the folder's lock
  Actualizador::limpiarRestos(dir);
  EXPECT_TRUE(QFile::exists(dir + "/Brimo/brimo.viejo"));
}

TEST(Actualizador, LimpiarRestosBorraLasCarpetasTemporalesQueNingunLanzadorTiene) {
  const QString dir = prueba::carpetaLauncher();
  // Makes a folder in the system's temporary directory as an interrupted install would leave it:
  // the downloaded package and its unpacked content. The name alone decides whether it looks like
  // the updater's.
  auto carpeta = [](const char* nombre) {
    const QString ruta = QDir::tempPath() + "/" + nombre;
    prueba::escribir(ruta + "/brimo.zip", QByteArray(1 << 20, 'z'));
    prueba::escribir(ruta + "/contenido/brimo", "x");
    return ruta;
  };
  const QString matada = carpeta("velmora-actualizacion-matada");
  const QString sinCerrojo = carpeta("velmora-actualizacion-sinCerrojo");
  const QString enCurso = carpeta("velmora-actualizacion-enCurso");
  const QString ajena = carpeta("otra-cosa");
  // A launcher killed in the middle of an installation: its lock file stays, its process is gone.
  const pid_t hijo = ::fork();
  // The child kills itself while holding the lock, so the destructor that would remove the lock
  // file never runs. If it cannot take the lock it leaves through `_exit`, without running the
  // test program's own cleanup, and `WIFSIGNALED` below fails.
  if (hijo == 0) {
    QLockFile cerrojo(matada + "/.en-uso.lock");
    if (cerrojo.tryLock(0)) ::raise(SIGKILL);
    ::_exit(1);
  }
  int estado = 0;
  // The child must be reaped before the cleanup: until then its process id still exists, and
  // QLockFile goes by that id to tell whether the holder is alive.
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFSIGNALED(estado));
  ASSERT_TRUE(QFile::exists(matada + "/.en-uso.lock"));
  // One that a running launcher still holds.
  QLockFile tomado(enCurso + "/.en-uso.lock");
  // With 0 the lock never counts as stale because of its age, only because its process is gone.
  tomado.setStaleLockTime(0);
  ASSERT_TRUE(tomado.tryLock(0));
  Actualizador::limpiarRestos(dir);
  EXPECT_FALSE(QFileInfo::exists(matada));
  // A folder without a lock file belongs to nobody and is deleted as well, while `ajena` stays
  // because its name lacks the prefix.
  EXPECT_FALSE(QFileInfo::exists(sinCerrojo));
  EXPECT_TRUE(QFile::exists(enCurso + "/brimo.zip"));
  EXPECT_TRUE(QFile::exists(ajena + "/brimo.zip"));
}

TEST(Actualizador, LimpiarRestosBorraSoloLosViejos) {
  const QString dir = prueba::carpetaLauncher();
  // The first four must go: names ending in `.viejo` at several depths, hidden ones included, and
  // a new file that was never moved into place. `viejo.txt` stays, because the word counts only as
  // the final suffix.
  for (const char* ruta : {"launcher.viejo", "Brimo/brimo.viejo", "shared/x/.oculto.viejo",
                           "Brimo/.velmora-nuevo-a1B2c3", "Brimo/brimo", "viejo.txt"}) {
    prueba::escribir(dir + "/" + ruta, "x");
  }
  Actualizador::limpiarRestos(dir);
  QStringList quedan;
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) quedan.append(QDir(dir).relativeFilePath(it.next()));
  // The iterator gives no fixed order, so the list is sorted before it is compared. `config.json`
  // is not written by this test; it comes with `carpetaLauncher`.
  quedan.sort();
  EXPECT_EQ(quedan, QStringList({"Brimo/brimo", "config.json", "viejo.txt"}));
}

}  // namespace
