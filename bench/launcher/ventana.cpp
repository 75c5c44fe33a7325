// The launcher window at a classroom's worst: a stored group session of ten members with full
// recent lists and 500 saved works per program, from construction to the painted apps view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstdlib>

#include "interfaz/ventana_launcher.h"
#include "interfaz/vista_apps.h"
#include "nucleo/apps_registro.h"
#include "nucleo/recientes.h"
#include "nucleo/sesion.h"

namespace {

struct Entorno {
  QString raiz;
  QString dirLauncher;
};

// Everything goes to a fresh temporary folder, never to the real data or Documents folders.
const Entorno& entorno() {
  // Built once, on the first call, and not destroyed, so the exit handler can still read the path.
  static const Entorno* e = [] {
    char plantilla[] = "/tmp/velmora-bench-ventana.XXXXXX";
    auto* nuevo = new Entorno;
    nuevo->raiz = QString::fromLocal8Bit(mkdtemp(plantilla));
    qputenv("ProgramData", (nuevo->raiz + "/maquina").toLocal8Bit());
    qputenv("HOME", (nuevo->raiz + "/home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (nuevo->raiz + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (nuevo->raiz + "/datos").toLocal8Bit());
    // The platform is chosen while QApplication is constructed, so this has to come first. A value
    // already in the environment wins, which lets the benchmark run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for its whole life, so these are static
    // and not locals of the lambda.
    static int argc = 1;
    static char nombre[] = "bench";
    static char* argv[] = {nombre, nullptr};
    new QApplication(argc, argv);
    std::atexit([] { QDir(entorno().raiz).removeRecursively(); });

    nuevo->dirLauncher = nuevo->raiz + "/velmora";
    // Asked for after HOME and the XDG variables are redirected; any earlier, the works below
    // could land in the real Documents folder.
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    for (const velmora::AppInfo& app : velmora::appsVelmora()) {
      const QString exe = nuevo->dirLauncher + "/" + app.carpeta + "/" + app.exe;
      QDir().mkpath(QFileInfo(exe).absolutePath());
      QFile f(exe);
      f.open(QIODevice::WriteOnly);
      // The program file is empty; the owner's execute bit is added because a newly created file
      // does not have it.
      f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      const QString carpeta = documentos + "/" + app.nombre;
      QDir().mkpath(carpeta);
      for (int n = 0; n < 500; ++n) {
        // first() needs a non-empty list, so every registered app must declare at least one
        // extension.
        QFile obra(QString("%1/trabajo %2.%3").arg(carpeta).arg(n).arg(app.extensiones.first()));
        obra.open(QIODevice::WriteOnly);
      }
    }
    QList<velmora::Integrante> integrantes;
    for (int m = 0; m < 10; ++m) {
      const QString id = QString("u-%1").arg(m);
      integrantes.append({id, QString("Alumno %1").arg(m), QString()});
      // Each member's list is filled to kMaximo. Entry n is dated n minutes back, so n = 0 is the
      // newest, and the last flag is true for n = 0, 5, 10 and so on.
      for (int n = 0; n < velmora::Recientes::kMaximo; ++n) {
        velmora::Recientes::registrar(id, {QString("%1/Brimo/tarea %2 de %3.brm").arg(documentos).arg(n).arg(m),
                                           "brimo", QDateTime::currentDateTime().addSecs(-n * 60), n % 5 == 0});
      }
    }
    // The session object is deleted at once: the windows below receive only the launcher folder,
    // so whatever they show of the group has to come from what was stored.
    delete velmora::Sesion::iniciar(velmora::ModoSesion::Ombrasal, {}, "Grupo de Alumno 0", integrantes, 0, nullptr);
    return nuevo;
  }();
  return *e;
}

// The window is local to the loop body, so its destruction is timed along with construction,
// showing and painting.
void ConstruirHastaLasAppsPintadas(benchmark::State& estado) {
  const Entorno& e = entorno();
  for (auto _ : estado) {
    velmora::VentanaLauncher ventana(e.dirLauncher);
    ventana.show();
    benchmark::DoNotOptimize(ventana.grab());
  }
}
BENCHMARK(ConstruirHastaLasAppsPintadas)->Unit(benchmark::kMillisecond);

void RefrescarAlVolverALaVentana(benchmark::State& estado) {
  const Entorno& e = entorno();
  velmora::VentanaLauncher ventana(e.dirLauncher);
  ventana.show();
  // Painting once before the loop keeps the first layout and paint out of the measured refreshes.
  ventana.grab();
  for (auto _ : estado) {
    // Emitting the signal by hand imitates the user coming back to the window, with no window
    // system involved.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    benchmark::DoNotOptimize(ventana.grab());
    // No event loop runs here, so objects passed to deleteLater would pile up from one iteration
    // to the next unless their deletion events are delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
BENCHMARK(RefrescarAlVolverALaVentana)->Unit(benchmark::kMillisecond);

}  // namespace
