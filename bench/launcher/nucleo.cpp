// The launcher core's disk paths at the sizes a classroom computer reaches: a full recent list,
// many profiles, a well-filled library folder.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <cstdlib>

#include "nucleo/perfiles_locales.h"
#include "nucleo/proyectos_guardados.h"
#include "nucleo/recientes.h"
#include "nucleo/sesion.h"

namespace {

// Everything goes to a fresh temporary folder, never to the real data or Documents folders.
const QString& raiz() {
  // Never destroyed, so the clean-up at exit can still read it.
  static const QString* dir = new QString([] {
    // mkdtemp writes the generated suffix over the X characters, so the template has to be a
    // writable array.
    char plantilla[] = "/tmp/velmora-bench-launcher.XXXXXX";
    const QString r = QString::fromLocal8Bit(mkdtemp(plantilla));
    // The redirection has to come before the first library call that looks up a folder, which is
    // why the benchmarks that store data call raiz() first.
    qputenv("ProgramData", (r + "/maquina").toLocal8Bit());
    qputenv("HOME", (r + "/home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (r + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (r + "/datos").toLocal8Bit());
    // By the time this handler runs the static is set, so the nested raiz() returns the stored
    // path and does not create another folder.
    std::atexit([] { QDir(raiz()).removeRecursively(); });
    return r;
  }());
  return *dir;
}

// The loop cycles through 60 paths, twice the 30 registered beforehand, so from the 61st iteration
// on it registers paths it has already used.
void RegistrarEnListaLlena(benchmark::State& estado) {
  raiz();
  for (int n = 0; n < 30; ++n) {
    velmora::Recientes::registrar("u1", {QString("/home/ana/Documents/Brimo/tarea %1.brm").arg(n), "brimo",
                                         QDateTime::currentDateTime(), false});
  }
  int n = 0;
  for (auto _ : estado) {
    velmora::Recientes::registrar("u1", {QString("/doc/%1.brm").arg(n++ % 60), "brimo", QDateTime::currentDateTime(), false});
  }
}
BENCHMARK(RegistrarEnListaLlena)->Unit(benchmark::kMicrosecond);

// A user id of its own keeps this list apart from the one RegistrarEnListaLlena writes under "u1".
void ListarRecientes(benchmark::State& estado) {
  raiz();
  for (int n = 0; n < 30; ++n) velmora::Recientes::registrar("u2", {QString("/doc/%1.brm").arg(n), "brimo", {}, false});
  for (auto _ : estado) benchmark::DoNotOptimize(velmora::Recientes::listar("u2"));
}
BENCHMARK(ListarRecientes)->Unit(benchmark::kMicrosecond);

// The library may call the function several times while it settles the iteration count. Topping up
// to 1000 means later calls find the profiles there and add none; the loop ends only if crear
// makes listar grow.
void ListarMilPerfiles(benchmark::State& estado) {
  raiz();
  while (velmora::PerfilesLocales::listar().size() < 1000) velmora::PerfilesLocales::crear("Alumno");
  for (auto _ : estado) benchmark::DoNotOptimize(velmora::PerfilesLocales::listar());
}
BENCHMARK(ListarMilPerfiles)->Unit(benchmark::kMicrosecond);

void ActividadAlRitmoDelRaton(benchmark::State& estado) {
  raiz();
  velmora::Sesion* sesion = velmora::Sesion::iniciar(velmora::ModoSesion::Standalone, {}, "Ana", {{"p", "Ana", ""}}, 0, nullptr);
  // Starting and deleting the session stay outside the loop, so the time is that of
  // registrarActividad alone.
  for (auto _ : estado) sesion->registrarActividad();
  delete sesion;
}
BENCHMARK(ActividadAlRitmoDelRaton);

void EscanearBibliotecaDe500(benchmark::State& estado) {
  const QString carpeta = raiz() + "/home/Documents/Brimo";
  QDir().mkpath(carpeta);
  for (int n = 0; n < 500; ++n) {
    // Opening for writing creates an empty file and the destructor closes it. A repeated call
    // truncates the same 500 names, so the folder does not grow.
    QFile f(QString("%1/trabajo %2.brm").arg(carpeta).arg(n));
    f.open(QIODevice::WriteOnly);
  }
  for (auto _ : estado) benchmark::DoNotOptimize(velmora::proyectosGuardados("brimo"));
}
BENCHMARK(EscanearBibliotecaDe500)->Unit(benchmark::kMicrosecond);

void EscanearProyectosConManifiesto(benchmark::State& estado) {
  const QString carpeta = raiz() + "/home/Documents/Ruvelas";
  for (int n = 0; n < 200; ++n) {
    QDir().mkpath(QString("%1/p%2").arg(carpeta).arg(n));
    QFile f(QString("%1/p%2/proyecto.json").arg(carpeta).arg(n));
    f.open(QIODevice::WriteOnly);
    // Each of the 200 folders gets a small valid manifest, such as {"nombre": "Proyecto 7"} in p7.
    f.write(QString("{\"nombre\": \"Proyecto %1\"}").arg(n).toUtf8());
  }
  for (auto _ : estado) benchmark::DoNotOptimize(velmora::proyectosGuardados("ruvelas"));
}
BENCHMARK(EscanearProyectosConManifiesto)->Unit(benchmark::kMicrosecond);

}  // namespace
