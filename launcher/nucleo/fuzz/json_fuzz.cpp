// Feeds arbitrary bytes to every JSON reader of the launcher core through the files they read:
// the first byte picks the file, the rest is its content.
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "nucleo/perfiles_locales.h"
#include "nucleo/proyectos_guardados.h"
#include "nucleo/recientes.h"
#include "nucleo/sesion.h"

namespace {

// Never destroyed, so the clean-up at exit can still read it.
QString* raizFuzz = nullptr;
const QString& raiz() { return *raizFuzz; }

// Creates the missing parent folders first, since QFile does not, and truncates so that no tail of
// a longer earlier input remains.
void escribir(const QString& ruta, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(ruta).absolutePath());
  QFile archivo(ruta);
  if (archivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) archivo.write(bytes);
}

void vaciar(const QString& carpeta) {
  QDir dir(carpeta);
  dir.removeRecursively();
  QDir().mkpath(carpeta);
}

}  // namespace

// libFuzzer calls this once, before the first input. The templates are writable arrays because
// mkdtemp replaces the XXXXXX in place.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In memory when possible: every save syncs to disk, which would dominate the run.
  char plantilla[] = "/dev/shm/velmora-fuzz-json.XXXXXX";
  char alternativa[] = "/tmp/velmora-fuzz-json.XXXXXX";
  const char* dir = mkdtemp(plantilla);
  if (!dir) dir = mkdtemp(alternativa);
  if (!dir) std::abort();
  raizFuzz = new QString(QString::fromLocal8Bit(dir));
  std::atexit([] { QDir(raiz()).removeRecursively(); });
  // The environment has to be set before the first call of Sesion::dirDatos, which fixes its
  // answer for the whole process; with this value it becomes "maquina/Zorvani" below the temporary
  // root.
  qputenv("ProgramData", (raiz() + "/maquina").toLocal8Bit());
  qputenv("HOME", (raiz() + "/home").toLocal8Bit());
  // With an empty configuration folder no user-dirs.dirs can redirect Documents, so Qt falls back
  // to "Documents" below HOME, the folder created here.
  qputenv("XDG_CONFIG_HOME", (raiz() + "/config").toLocal8Bit());
  qputenv("XDG_DATA_HOME", (raiz() + "/datos").toLocal8Bit());
  QDir().mkpath(raiz() + "/home/Documents");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  if (largo == 0) return 0;
  // The check for zero above keeps largo - 1 from wrapping; an input of one byte tests an empty
  // file.
  const QByteArray contenido(reinterpret_cast<const char*>(datos) + 1, static_cast<qsizetype>(largo - 1));
  const QString documentos = raiz() + "/home/Documents";
  // A first byte of 6, for example, gives 6 % 4 = 2 and goes to the recent files.
  switch (datos[0] % 4) {
    case 0: {
      escribir(velmora::Sesion::rutaArchivo(), contenido);
      // cargar returns null for content that it rejects, so the session calls run just for inputs
      // that form a session still in force.
      std::unique_ptr<velmora::Sesion> sesion(velmora::Sesion::cargar(nullptr));
      if (sesion) {
        sesion->esValida();
        sesion->registrarActividad();
      }
      velmora::Sesion::cerrar();
      break;
    }
    case 1: {
      escribir(velmora::PerfilesLocales::rutaArchivo(), contenido);
      velmora::PerfilesLocales::listar();
      // For damaged content this takes the path that moves the file aside; the second listar then
      // reads back what crear wrote.
      velmora::PerfilesLocales::crear(QStringLiteral(" x "));
      velmora::PerfilesLocales::listar();
      // The pattern also catches the ".danado" copies. Left in place, they would use up the 1000
      // names that apartarDanado tries, and later inputs would no longer reach the rewrite.
      for (const QString& nombre : QDir(velmora::Sesion::dirDatos()).entryList({"perfiles.json*"}, QDir::Files)) {
        QFile::remove(velmora::Sesion::dirDatos() + "/" + nombre);
      }
      break;
    }
    case 2: {
      escribir(velmora::Recientes::rutaArchivo(QStringLiteral("u")), contenido);
      velmora::Recientes::listar(QStringLiteral("u"));
      velmora::Recientes::registrar(QStringLiteral("u"), {QStringLiteral("/a"), QStringLiteral("brimo"), {}, false});
      velmora::Recientes::listar(QStringLiteral("u"));
      vaciar(velmora::Sesion::dirDatos() + "/recientes");
      break;
    }
    default: {
      // These readers change nothing on disk, and the next input overwrites the same three
      // manifests, so no clean-up is needed.
      escribir(documentos + "/Ruvelas/p/proyecto.json", contenido);
      escribir(documentos + "/Nodrel/n/project.json", contenido);
      escribir(documentos + "/Gindra/proyectos/g/project.json", contenido);
      velmora::proyectosGuardados(QStringLiteral("ruvelas"));
      velmora::proyectosGuardados(QStringLiteral("nodrel"));
      velmora::proyectosGuardados(QStringLiteral("gindra"));
      break;
    }
  }
  return 0;
}
