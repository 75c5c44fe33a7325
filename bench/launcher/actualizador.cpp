// A large update package from the server's reply to the installed files: the memory it takes
// must not grow with its size, and the GUI thread must never stall for long meanwhile.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <zip.h>

#include <cstdlib>
#include <random>

#include "interfaz/actualizador.h"

namespace {

// The core tests' certificate for 127.0.0.1.
const QString kDatos = QStringLiteral(VELMORA_RAIZ "/launcher/nucleo/tests/datos");

// Installs a large package through the real updater, from a local HTTPS server, and reports the
// peak memory and the longest pause of the event loop. The environment is prepared once: a
// temporary root, the Qt application and trust in the test certificate. Each size then gets its
// package and a server process, and each iteration resets an installation to the old version
// before updating it. The peak is reset just before the update starts, so the packaging done
// earlier in this process does not count.
struct Entorno {
  QString raiz;
};

const Entorno& entorno() {
  // The object is never deleted, so the exit handler below can still read the root path when it
  // removes the tree.
  static const Entorno* e = [] {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a literal.
    char plantilla[] = "/tmp/velmora-bench-actualizador.XXXXXX";
    auto* nuevo = new Entorno{QString::fromLocal8Bit(mkdtemp(plantilla))};
    qputenv("TMPDIR", (nuevo->raiz + "/tmp").toLocal8Bit());
    QDir().mkpath(nuevo->raiz + "/tmp");
    // QCoreApplication keeps references to argc and argv for as long as it lives, hence the
    // statics.
    static int argc = 1;
    static char nombre[] = "bench";
    static char* argv[] = {nombre, nullptr};
    new QCoreApplication(argc, argv);
    QSslConfiguration confiada = QSslConfiguration::defaultConfiguration();
    QFile certificado(kDatos + "/servidor_prueba.crt");
    certificado.open(QIODevice::ReadOnly);
    confiada.addCaCertificate(QSslCertificate(certificado.readAll()));
    // Connections take the default configuration when they are created, so this has to come before
    // any updater exists.
    QSslConfiguration::setDefaultConfiguration(confiada);
    std::atexit([] { QDir(entorno().raiz).removeRecursively(); });
    return nuevo;
  }();
  return *e;
}

// A package of `megas` MiB of incompressible data in ten files, stored as the server would.
QString paquete(int megas) {
  const QString carpeta = entorno().raiz + QString("/servidor/%1").arg(megas);
  const QString zip = carpeta + "/brimo-2.0.zip";
  // The package is reused if it is already there. The generator is seeded with the size, so the
  // contents are the same in every run.
  if (QFile::exists(zip)) return carpeta;
  QDir().mkpath(carpeta);
  std::mt19937_64 azar(megas);
  QByteArray trozo(1 << 20, '\0');
  int error = 0;
  zip_t* archivo = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (int f = 0; f < 10; ++f) {
    const QString datos = carpeta + QString("/datos%1").arg(f);
    QFile salida(datos);
    salida.open(QIODevice::WriteOnly);
    // Integer division: 30 gives ten files of 3 MiB and 300 ten of 30 MiB, but 35 would also give
    // only 30 MiB in all. Sizes should be multiples of ten.
    for (int m = 0; m < megas / 10; ++m) {
      for (qsizetype n = 0; n + 8 <= trozo.size(); n += 8) *reinterpret_cast<quint64*>(trozo.data() + n) = azar();
      salida.write(trozo);
    }
    salida.close();
    const QByteArray nombre = QString("assets/datos%1.bin").arg(f).toUtf8();
    const zip_int64_t i = zip_file_add(archivo, nombre.constData(),
                                       zip_source_file(archivo, QFile::encodeName(datos).constData(), 0, -1), 0);
    zip_set_file_compression(archivo, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
  }
  // libzip reads the source files only now, so they can be deleted after this call and not before.
  zip_close(archivo);
  for (int f = 0; f < 10; ++f) QFile::remove(carpeta + QString("/datos%1").arg(f));
  return carpeta;
}

// A small HTTPS file server in its own process, so its buffers do not count as ours.
QProcess* servidor(const QString& carpeta, quint16 puerto) {
  const QString guion = QStringLiteral(R"(
import http.server, ssl, sys, functools
h = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
s = http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[2])), h)
c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
c.load_cert_chain(sys.argv[3] + '/servidor_prueba.crt', sys.argv[3] + '/servidor_prueba.key')
s.socket = c.wrap_socket(s.socket, server_side=True)
s.serve_forever()
)");
  auto* proceso = new QProcess;
  proceso->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  proceso->start("python3", {"-c", guion, carpeta, QString::number(puerto), kDatos});
  proceso->waitForStarted();
  // waitForStarted only tells that the process exists; Python still needs time to load and open
  // its port. The caller owns the returned process and has to stop and delete it.
  QThread::msleep(700);
  return proceso;
}

qint64 picoMemoriaKiB() {
  QFile estado("/proc/self/status");
  estado.open(QIODevice::ReadOnly);
  for (const QByteArray& linea : estado.readAll().split('\n')) {
    // VmHWM is the peak resident size: "VmHWM:   51200 kB" loses its 6-character label and yields
    // 51200. Without such a line the result is 0.
    if (linea.startsWith("VmHWM:")) return linea.mid(6).trimmed().split(' ').value(0).toLongLong();
  }
  return 0;
}

void reiniciarPico() {
  QFile borrar("/proc/self/clear_refs");
  // Writing 5 sets the peak back to the current resident size. If the file cannot be opened the
  // old peak stays, and the benchmark then sees only growth beyond it.
  if (borrar.open(QIODevice::WriteOnly)) borrar.write("5");
}

void InstalarPaqueteGrande(benchmark::State& estado) {
  const int megas = static_cast<int>(estado.range(0));
  entorno();
  const QString carpeta = paquete(megas);
  QTcpServer libre;
  // Port 0 lets the system pick a free port. It is closed again so that the server process can
  // bind it.
  libre.listen(QHostAddress::LocalHost, 0);
  const quint16 puerto = libre.serverPort();
  libre.close();
  QProcess* proceso = servidor(carpeta, puerto);
  const QString base = QString("https://127.0.0.1:%1").arg(puerto);
  double pausaMaxima = 0;
  qint64 pico = 0;
  for (auto _ : estado) {
    const QString dir = entorno().raiz + QString("/velmora-%1").arg(megas);
    // Every iteration starts from version 1.0 again; otherwise the second would find the package
    // already installed.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + "/Brimo");
    QFile versiones(dir + "/versiones.json");
    versiones.open(QIODevice::WriteOnly);
    versiones.write(R"({"brimo": "1.0"})");
    versiones.close();
    velmora::Actualizador actualizador(dir, QUrl(base + "/m.json"), QUrl(base));
    bool fin = false;
    bool bien = false;
    QObject::connect(&actualizador, &velmora::Actualizador::terminado, [&] { fin = true; });
    // The end of the update only stops the wait; success is told by this signal alone, and without
    // it the run is reported as an error.
    QObject::connect(&actualizador, &velmora::Actualizador::componenteActualizado, [&] { bien = true; });
    // The GUI thread's longest gap between two ticks of a 1 ms timer.
    QElapsedTimer reloj;
    reloj.start();
    qint64 ultimo = 0;
    double pausa = 0;
    QTimer latido;
    latido.setInterval(1);
    QObject::connect(&latido, &QTimer::timeout, [&] {
      const qint64 ahora = reloj.nsecsElapsed();
      // A blocked event loop delays the tick: ticks at 10 ms and 52 ms record a pause of 42 ms.
      pausa = qMax(pausa, (ahora - ultimo) / 1e6);
      ultimo = ahora;
    });
    QCoreApplication::processEvents();
    reiniciarPico();
    const qint64 antes = picoMemoriaKiB();
    // Taken again just before the timer starts, so the setup above does not count as a pause.
    ultimo = reloj.nsecsElapsed();
    latido.start();
    actualizador.aplicar({{"brimo", "1.0", "2.0"}});
    while (!fin) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    latido.stop();
    // Growth over the level before the update, keeping the worst iteration; comparing 30 with 300
    // shows whether memory follows the package size.
    pico = qMax(pico, picoMemoriaKiB() - antes);
    pausaMaxima = qMax(pausaMaxima, pausa);
    if (!bien) estado.SkipWithError("the package was not installed");
  }
  estado.counters["pausa_max_ms"] = pausaMaxima;
  estado.counters["pico_memoria_MiB"] = pico / 1024.0;
  estado.SetBytesProcessed(static_cast<int64_t>(estado.iterations()) * megas * (int64_t(1) << 20));
  proceso->kill();
  proceso->waitForFinished();
  delete proceso;
}
// Real time, because much of the work is waiting for another process, which this one's CPU time
// would not show.
BENCHMARK(InstalarPaqueteGrande)->Arg(30)->Arg(300)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
