/*
 * Keeps the current session in "sesion.json" of the data folder and decides from its times whether
 * it still holds. iniciar creates and saves it, cargar rebuilds it or deletes a file whose session
 * has run out, and registrarActividad refreshes the last activity. The file is the authority:
 * esValida judges what is on disk, not the object's fields, so after cerrar removes it, Sesion
 * objects still in memory report themselves invalid too.
 */
#include "nucleo/sesion.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "nucleo/json_archivo.h"
#include "nucleo/reloj.h"

namespace velmora {

namespace {

// Activity at mouse-move rate: the file is rewritten at most once per 30 s.
constexpr qint64 kSegundosEntreGuardados = 29;
// These limits are exclusive. For whole minutes, below 960 s means at most 15, below 5460 s at
// most 90 and below 14460 s at most 240.
constexpr qint64 kSegundosInactividad = 960;
constexpr qint64 kSegundosSinEstimacion = 5460;
constexpr qint64 kSegundosMaximoSinEstimacion = 14460;
constexpr qint64 kMinutosDeGracia = 15;

// An invalid date is stored as an empty string, which fechaDeTexto turns back into an invalid
// date. ISODate drops the milliseconds, so a reloaded time can be up to a second earlier.
QString textoFecha(const QDateTime& fecha) { return fecha.isValid() ? fecha.toString(Qt::ISODate) : QString(); }

QDateTime fechaDeTexto(const QJsonValue& valor) { return QDateTime::fromString(valor.toString(), Qt::ISODate); }

bool leerObjeto(const QString& ruta, QJsonObject& objeto) {
  const LecturaJson lectura = leerJson(ruta);
  if (lectura.estado != EstadoLectura::Bien || !lectura.documento.isObject()) return false;
  objeto = lectura.documento.object();
  return true;
}

int enteroDe(const QJsonValue& valor) {
  // toInt() gives 0 for a fraction or a number outside int, as for a missing key.
  return valor.toInt(0);
}

}  // namespace

// Prefers the machine-wide folder, but just when a file can really be created in it; the probe is
// deleted when it goes out of scope. Otherwise the user's own data folder is used.
QString elegirDirDatos() {
  const QString programData = qEnvironmentVariable("ProgramData");
  if (!programData.isEmpty()) {
    const QString candidata = programData + QStringLiteral("/Zorvani");
    if (QDir().mkpath(candidata)) {
      // A unique name: a fixed one could be a planted link that the test would write through.
      QTemporaryFile prueba(candidata + QStringLiteral("/.prueba_escritura_XXXXXX"));
      if (prueba.open()) return QDir(candidata).absolutePath();
    }
  }
  const QString candidata =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Zorvani");
  QDir().mkpath(candidata);
  return QDir(candidata).absolutePath();
}

QString Sesion::dirDatos() {
  // Chosen once per process, so the paths built from it agree even if ProgramData or the folder's
  // permissions change later.
  static const QString dir = elegirDirDatos();
  return dir;
}

QString Sesion::rutaArchivo() { return dirDatos() + QStringLiteral("/sesion.json"); }

Sesion* Sesion::iniciar(ModoSesion modo, const QString& token, const QString& grupo,
                        const QList<Integrante>& integrantes, int duracionEstimadaMin, QObject* parent) {
  auto* sesion = new Sesion(parent);
  sesion->modo = modo;
  sesion->token = token;
  sesion->grupo = grupo;
  sesion->integrantes = integrantes;
  sesion->duracionEstimadaMin = duracionEstimadaMin;
  sesion->inicio = ahoraLocal();
  sesion->ultimaActividad = sesion->inicio;
  // A session that cannot be saved would fail its first esValida, which needs the file, so the
  // caller gets null instead.
  if (!sesion->guardar()) {
    delete sesion;
    return nullptr;
  }
  return sesion;
}

bool Sesion::guardar() const {
  QJsonArray miembros;
  for (const Integrante& integrante : integrantes) {
    miembros.append(QJsonObject{{QStringLiteral("id"), integrante.id},
                                {QStringLiteral("nombre"), integrante.nombre},
                                {QStringLiteral("color"), integrante.color}});
  }
  // The token lives just in the object that iniciar returned; it is kept off the disk, so cargar
  // cannot restore it.
  const QJsonObject objeto{
      {QStringLiteral("token"), QString()},
      {QStringLiteral("grupo"), grupo},
      {QStringLiteral("modo"), modo == ModoSesion::Ombrasal ? QStringLiteral("ombrasal") : QStringLiteral("standalone")},
      {QStringLiteral("inicio_sesion"), textoFecha(inicio)},
      {QStringLiteral("ultima_actividad"), textoFecha(ultimaActividad)},
      {QStringLiteral("duracion_estimada_min"), duracionEstimadaMin},
      {QStringLiteral("integrantes"), miembros},
  };
  if (!escribirJson(rutaArchivo(), QJsonDocument(objeto))) return false;
  // Set after success alone, so a failed save is tried again at the next activity instead of 30 s
  // later. A const method can set it because it is bookkeeping, not session data.
  ultimoGuardado = ahoraLocal();
  return true;
}

Sesion* Sesion::cargar(QObject* parent) {
  QJsonObject objeto;
  // A missing or unreadable file ends here and is left as it is; the removal further down is for a
  // file that parsed as an object but did not pass the checks.
  if (!leerObjeto(rutaArchivo(), objeto)) return nullptr;
  auto* sesion = new Sesion(parent);
  // "token" is not read: we always write it empty, so anything standing there was put by
  // someone else and must not pass for a server's token.
  sesion->grupo = objeto.value(QStringLiteral("grupo")).toString();
  // Any other text, or a missing key, means Standalone.
  sesion->modo = objeto.value(QStringLiteral("modo")).toString() == QStringLiteral("ombrasal") ? ModoSesion::Ombrasal
                                                                                              : ModoSesion::Standalone;
  sesion->inicio = fechaDeTexto(objeto.value(QStringLiteral("inicio_sesion")));
  sesion->ultimaActividad = fechaDeTexto(objeto.value(QStringLiteral("ultima_actividad")));
  sesion->duracionEstimadaMin = enteroDe(objeto.value(QStringLiteral("duracion_estimada_min")));
  const QJsonArray miembros = objeto.value(QStringLiteral("integrantes")).toArray();
  for (const QJsonValue& valor : miembros) {
    const QJsonObject miembro = valor.toObject();
    sesion->integrantes.append({miembro.value(QStringLiteral("id")).toString(),
                                miembro.value(QStringLiteral("nombre")).toString(),
                                miembro.value(QStringLiteral("color")).toString()});
  }
  // esValida reads the file a second time and applies the time rules to it.
  if (sesion->inicio.isValid() && sesion->esValida()) return sesion;
  QFile::remove(rutaArchivo());
  delete sesion;
  return nullptr;
}

void Sesion::cerrar() { QFile::remove(rutaArchivo()); }

bool Sesion::esValida() const {
  QJsonObject objeto;
  if (!leerObjeto(rutaArchivo(), objeto)) return false;
  const QDateTime desde = fechaDeTexto(objeto.value(QStringLiteral("inicio_sesion")));
  const QDateTime actividad = fechaDeTexto(objeto.value(QStringLiteral("ultima_actividad")));
  if (!desde.isValid() || !actividad.isValid()) return false;
  return evaluarReglas(desde, actividad, enteroDe(objeto.value(QStringLiteral("duracion_estimada_min"))),
                       ahoraLocal());
}

// The pure decision, free of disk and clock. With an estimate of 45, a session holds through
// minute 45 whatever the activity, through minute 60 if the last activity is under 960 s old, and
// ends at minute 61 even when active.
bool Sesion::evaluarReglas(const QDateTime& inicio, const QDateTime& ultimaActividad, int duracionEstimadaMin,
                           const QDateTime& ahora) {
  if (!inicio.isValid() || !ultimaActividad.isValid() || !ahora.isValid()) return false;
  const qint64 s = inicio.secsTo(ahora);
  const qint64 i = ultimaActividad.secsTo(ahora);
  const bool activa = i < kSegundosInactividad;  // a clock set back counts as active
  if (duracionEstimadaMin >= 1) {
    // Whole minutes, rounded down: 2759 s is still minute 45, and 2760 s is minute 46.
    const qint64 m = s / 60;
    const qint64 d = duracionEstimadaMin;
    if (m <= d) return true;
    return m <= d + kMinutosDeGracia && activa;
  }
  // Reached with an estimate of 0, which enteroDe gives for a missing or unusable value, or a
  // negative one. Up to 5460 s activity does not matter; from there to 14460 s it is required.
  if (s < kSegundosSinEstimacion) return true;
  return s < kSegundosMaximoSinEstimacion && activa;
}

void Sesion::registrarActividad() {
  // The field is updated on every call but the file is not; as long as saves succeed, what
  // esValida reads trails it by less than 30 s.
  ultimaActividad = ahoraLocal();
  // Also after the clock was set back, or the file would stay stale until it caught up.
  if (!ultimoGuardado.isValid() || qAbs(ultimoGuardado.secsTo(ultimaActividad)) > kSegundosEntreGuardados) {
    guardar();
  }
}

bool Sesion::equipoDeOmbrasal() {
  const QString programData = qEnvironmentVariable("ProgramData");
  // Looks in ProgramData directly because dirDatos may have fallen back to the user's folder when
  // the machine-wide one is not writable, although "equipo.json" can still be there.
  if (!programData.isEmpty() && QFile::exists(programData + QStringLiteral("/Zorvani/equipo.json"))) return true;
  return QFile::exists(dirDatos() + QStringLiteral("/equipo.json"));
}

}  // namespace velmora
