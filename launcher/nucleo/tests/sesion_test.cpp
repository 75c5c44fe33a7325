/*
 * Tests the session's life on disk: starting, saving, loading, expiry and closing, and then the
 * choice of the data folder that holds it. Most tests fix the clock with RelojFijo, change the
 * stored file or the time, and compare what Sesion reports with what the file says. The file is
 * the authority throughout, and the object is mainly a copy of it plus the token, which stays in
 * memory. Folder tests set the ProgramData variable, which belongs to the whole process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

#include <clocale>
#include <memory>

#include "nucleo/sesion.h"
#include "soporte/ayuda.h"

using namespace velmora;
using prueba::hora;

namespace {

// The two dates go in with a single arg call, then each later call fills the lowest marker left,
// %3 and then %4, so the order of the calls matters.
QByteArray sesionJson(const QString& inicio, const QString& actividad, int duracion, const char* extra = "") {
  return QStringLiteral(R"({"token":"","grupo":"Sala 3","modo":"standalone","inicio_sesion":"%1",)"
                        R"("ultima_actividad":"%2","duracion_estimada_min":%3,"integrantes":[]%4})")
      .arg(inicio, actividad)
      .arg(duracion)
      .arg(QString::fromUtf8(extra))
      .toUtf8();
}

QString texto(const QDateTime& fecha) { return fecha.toString(Qt::ISODate); }

}  // namespace

TEST(Sesion, ReglasDeVencimiento) {
  struct Caso {
    // Estimated minutes; zero and negative values both mean that there is no estimate.
    int duracion;
    QDateTime ahora;
    int inactivoSeg;  // seconds since the stored last activity
    bool valida;
  };
  const QDateTime inicio = hora(10, 0, 0);
  // The expected results count whole minutes from 10:00. With an estimate of 120, 12:00:59 is
  // still minute 120 and passes whatever the activity; from 12:01:00 the session also needs
  // activity less than 16 minutes old, so 959 s passes and 960 s fails. At 12:16:00, minute 136,
  // it ends even if active. Without an estimate the same steps fall after minute 90 and minute
  // 240.
  const Caso casos[] = {
      // With an estimate of 120 minutes.
      {120, hora(12, 0, 59), 5000, true},
      {120, hora(12, 1, 0), 5000, false},
      {120, hora(12, 1, 0), 10, true},
      {120, hora(12, 15, 59), 959, true},
      {120, hora(12, 15, 59), 960, false},
      {120, hora(12, 16, 0), 0, false},
      // Without an estimate: 90 minutes, then up to 240 while active.
      {0, hora(11, 30, 59), 5000, true},
      {0, hora(11, 31, 0), 5000, false},
      {0, hora(11, 31, 0), 959, true},
      {0, hora(14, 0, 59), 959, true},
      {0, hora(14, 0, 59), 960, false},
      {0, hora(14, 1, 0), 0, false},
      {-5, hora(11, 30, 59), 5000, true},
      {-5, hora(11, 31, 0), 5000, false},
      {-5, hora(14, 1, 0), 0, false},
      // A clock set back counts as within every limit.
      {0, hora(9, 0, 0), 0, true},
      {120, hora(9, 0, 0), 0, true},
      {0, hora(12, 0, 0), -3600, true},
      {120, hora(12, 10, 0), -60, true},
  };
  for (const Caso& c : casos) {
    // A negative inactivity puts the last activity in the future: -3600 at 12:00 gives 13:00, as
    // after a clock set back.
    const QDateTime actividad = c.ahora.addSecs(-c.inactivoSeg);
    EXPECT_EQ(Sesion::evaluarReglas(inicio, actividad, c.duracion, c.ahora), c.valida)
        << "D=" << c.duracion << " a las " << texto(c.ahora).toStdString() << " inactiva " << c.inactivoSeg << " s";
  }
  // Without a valid start the session is refused, even though no time has passed.
  EXPECT_FALSE(Sesion::evaluarReglas(QDateTime(), inicio, 0, inicio));
}

TEST(Sesion, IniciarGuardaSinTokenYCargarDevuelveLoGuardado) {
  // Applies to the whole process. Where this locale is not installed the call changes nothing, and
  // the checks hold just the same.
  setlocale(LC_ALL, "es_AR.UTF-8");
  // The 750 ms show that stored times keep whole seconds only: the start comes back as 10:00:00
  // exactly.
  prueba::RelojFijo reloj(hora(10, 0, 0).addMSecs(750));
  const QList<Integrante> miembros = {{"u-17", "Ana Pérez", ""}, {"u-18", "Bruno", "#1A6BAF"}};
  std::unique_ptr<Sesion> sesion(Sesion::iniciar(ModoSesion::Ombrasal, "secreto-123", "Grupo Ñandú", miembros, 45, nullptr));
  ASSERT_TRUE(sesion);
  EXPECT_EQ(sesion->token, "secreto-123");
  EXPECT_EQ(Sesion::rutaArchivo(), Sesion::dirDatos() + "/sesion.json");

  const QByteArray bytes = prueba::leer(Sesion::rutaArchivo());
  // Searches the raw bytes, so the token would be found under whatever key it had been written.
  EXPECT_FALSE(bytes.contains("secreto-123"));
  EXPECT_TRUE(bytes.contains("\n    "));  // indented
  const QJsonObject objeto = QJsonDocument::fromJson(bytes).object();
  // The key is present with an empty string; a missing key would give "x".
  EXPECT_EQ(objeto["token"].toString("x"), "");
  EXPECT_EQ(objeto["modo"].toString(), "ombrasal");
  EXPECT_EQ(objeto["inicio_sesion"].toString(), "2026-03-02T10:00:00");
  EXPECT_EQ(objeto["ultima_actividad"].toString(), "2026-03-02T10:00:00");
  EXPECT_EQ(objeto["duracion_estimada_min"].toInt(), 45);
  EXPECT_EQ(objeto["integrantes"].toArray()[0].toObject()["nombre"].toString(), "Ana Pérez");

  // A minute passes so that a start taken from the clock on loading, instead of from the file,
  // would be noticed.
  reloj.avanzar(60);
  std::unique_ptr<Sesion> cargada(Sesion::cargar(nullptr));
  ASSERT_TRUE(cargada);
  EXPECT_EQ(cargada->modo, ModoSesion::Ombrasal);
  EXPECT_EQ(cargada->grupo, "Grupo Ñandú");
  EXPECT_TRUE(cargada->token.isEmpty());
  EXPECT_EQ(cargada->inicio, hora(10, 0, 0));
  EXPECT_EQ(cargada->duracionEstimadaMin, 45);
  ASSERT_EQ(cargada->integrantes.size(), 2);
  EXPECT_EQ(cargada->integrantes[1].id, "u-18");
  EXPECT_EQ(cargada->integrantes[1].color, "#1A6BAF");
  // Loading does not count as saving, which is why the first activity after a load is written at
  // once.
  EXPECT_FALSE(cargada->ultimoGuardado.isValid());
}

TEST(Sesion, CargarArchivosRarosONocivos) {
  prueba::RelojFijo reloj(hora(10, 30, 0));
  const QString a = "2026-03-02T10:00:00";
  struct Caso {
    const char* nombre;
    QByteArray contenido;
    bool carga;
    bool quedaArchivo;
  };
  // Two kinds of refusal. Content that is not read as a JSON object stays on disk, while an object
  // with a missing or unreadable date, or an expired one, is deleted. "vencida" is 390 minutes old
  // against a limit of 240. The 6 MiB object has no start date, so it would be deleted like "sin
  // inicio" if its fields were looked at; its staying shows that it is turned away before that.
  const Caso casos[] = {
      {"arreglo", "[1, 2]", false, true},
      {"texto roto", "{\"grupo\": ", false, true},
      {"vacio", "", false, true},
      {"sin inicio", R"({"ultima_actividad":"2026-03-02T10:00:00"})", false, false},
      {"inicio ilegible", sesionJson("ayer", a, 0), false, false},
      {"vencida", sesionJson("2026-03-02T04:00:00", "2026-03-02T04:00:00", 0), false, false},
      {"actividad ilegible", sesionJson(a, "nunca", 0), false, false},
      {"valida", sesionJson(a, a, 0), true, true},
      {"duracion no entera", sesionJson(a, a, 0).replace("\":0", "\":1.5"), true, true},
      {"anidado profundo", QByteArray(100000, '[') + QByteArray(100000, ']'), false, true},
      {"enorme", "{\"grupo\":\"" + QByteArray(6 * 1024 * 1024, 'x') + "\"}", false, true},
  };
  for (const Caso& c : casos) {
    prueba::escribir(Sesion::rutaArchivo(), c.contenido);
    std::unique_ptr<Sesion> sesion(Sesion::cargar(nullptr));
    EXPECT_EQ(sesion != nullptr, c.carga) << c.nombre;
    EXPECT_EQ(QFile::exists(Sesion::rutaArchivo()), c.quedaArchivo) << c.nombre;
    // esValida reads the file again, so a session that has just loaded must also pass this second
    // judgement.
    if (sesion) EXPECT_TRUE(sesion->esValida()) << c.nombre;
    if (!c.carga && c.quedaArchivo) {
      // ...and the next session replaces it.
      std::unique_ptr<Sesion> nueva(Sesion::iniciar(ModoSesion::Standalone, {}, {}, {}, 0, nullptr));
      EXPECT_TRUE(nueva) << c.nombre;
    }
  }
}

TEST(Sesion, CamposMalTipadosSeLeenVacios) {
  prueba::RelojFijo reloj(hora(10, 1, 0));
  // Only the exact lower-case name selects Ombrasal; other spellings load as Standalone instead of
  // failing.
  for (const char* modo : {"Ombrasal", "OMBRASAL", "7"}) {
    QByteArray bytes = sesionJson("2026-03-02T10:00:00", "2026-03-02T10:00:00", 0);
    bytes.replace("\"standalone\"", QByteArray("\"") + modo + "\"");
    prueba::escribir(Sesion::rutaArchivo(), bytes);
    std::unique_ptr<Sesion> sesion(Sesion::cargar(nullptr));
    ASSERT_TRUE(sesion) << modo;
    EXPECT_EQ(sesion->modo, ModoSesion::Standalone) << modo;
  }
  // This file has no modo and no duration, and several values of the wrong type; only the two
  // dates are needed for it to load.
  prueba::escribir(Sesion::rutaArchivo(),
                   R"({"token":"plantado","grupo":5,"inicio_sesion":"2026-03-02T10:00:00",)"
                   R"("ultima_actividad":"2026-03-02T10:00:00","integrantes":[3,{"id":"a","nombre":true}]})");
  std::unique_ptr<Sesion> sesion(Sesion::cargar(nullptr));
  ASSERT_TRUE(sesion);
  EXPECT_TRUE(sesion->token.isEmpty());  // a stored token is not taken
  EXPECT_TRUE(sesion->grupo.isEmpty());
  EXPECT_EQ(sesion->duracionEstimadaMin, 0);
  // The bare 3 still yields a member with empty fields, so the others keep their positions.
  ASSERT_EQ(sesion->integrantes.size(), 2);
  EXPECT_TRUE(sesion->integrantes[0].id.isEmpty() && sesion->integrantes[0].nombre.isEmpty() &&
              sesion->integrantes[0].color.isEmpty());
  EXPECT_EQ(sesion->integrantes[1].id, "a");
  EXPECT_TRUE(sesion->integrantes[1].nombre.isEmpty());
}

TEST(Sesion, LaActividadReescribeElArchivoCadaTreintaSegundosComoMucho) {
  prueba::RelojFijo reloj(hora(10, 0, 0));
  std::unique_ptr<Sesion> sesion(Sesion::iniciar(ModoSesion::Standalone, {}, "Ana", {{"p1", "Ana", "#1A6BAF"}}, 0, nullptr));
  ASSERT_TRUE(sesion);
  QList<int> reescrituras;
  // Starting the session already wrote the file at 10:00:00, and the 30 seconds count from that
  // save.
  QString anterior = prueba::leerDocumento(Sesion::rutaArchivo())["ultima_actividad"].toString();
  for (int t = 10; t <= 120; t += 10) {
    reloj.avanzar(10);
    sesion->registrarActividad();
    // The object follows each call; only the writing to disk is held back.
    EXPECT_EQ(sesion->ultimaActividad, reloj.ahora);
    const QString guardada = prueba::leerDocumento(Sesion::rutaArchivo())["ultima_actividad"].toString();
    // Each save stores a new time, so a changed text means that the file was rewritten.
    if (guardada != anterior) reescrituras.append(t);
    anterior = guardada;
  }
  // At 10 and 20 s the last save is too recent; at 30 s it is due, and the count starts again from
  // there.
  EXPECT_EQ(reescrituras, (QList<int>{30, 60, 90, 120}));
}

TEST(Sesion, LaPrimeraActividadTrasCargarGuardaEnseguida) {
  prueba::RelojFijo reloj(hora(10, 0, 0));
  delete Sesion::iniciar(ModoSesion::Standalone, {}, "Ana", {}, 0, nullptr);
  // Well under 30 seconds after the save by iniciar, so only the fresh load explains the write
  // that follows.
  reloj.avanzar(5);
  std::unique_ptr<Sesion> sesion(Sesion::cargar(nullptr));
  ASSERT_TRUE(sesion);
  sesion->registrarActividad();
  EXPECT_EQ(prueba::leerDocumento(Sesion::rutaArchivo())["ultima_actividad"].toString(), "2026-03-02T10:00:05");
  // A clock set back by an hour does not freeze the stored activity for that hour.
  reloj.avanzar(-3600);
  // The time since the last save is now -3600 s, which is below 30, so a negative difference has
  // to count as due.
  sesion->registrarActividad();
  EXPECT_EQ(prueba::leerDocumento(Sesion::rutaArchivo())["ultima_actividad"].toString(), "2026-03-02T09:00:05");
}

TEST(Sesion, EsValidaJuzgaElArchivoNoElObjeto) {
  prueba::RelojFijo reloj(hora(10, 0, 0));
  std::unique_ptr<Sesion> sesion(Sesion::iniciar(ModoSesion::Standalone, {}, "Ana", {}, 30, nullptr));
  ASSERT_TRUE(sesion);
  // Activity at 10:25 reaches the file, since the last save was 25 minutes before. At 10:31 the
  // session is past its estimate of 30 minutes and depends on that activity: 360 s old in the file
  // and valid, 2000 s old in the object, which would be too long.
  reloj.avanzar(25 * 60);
  sesion->registrarActividad();
  reloj.avanzar(6 * 60);
  sesion->ultimaActividad = reloj.ahora.addSecs(-2000);  // only the stored activity counts
  EXPECT_TRUE(sesion->esValida());
  prueba::escribir(Sesion::rutaArchivo(), sesionJson("2026-03-02T10:00:00", "2026-03-02T10:00:00", 30));
  EXPECT_FALSE(sesion->esValida());  // 31 minutes, inactive for 1860 s
  // Closing needs no object: it removes the file, and a Sesion still held elsewhere stops being
  // valid with it.
  Sesion::cerrar();
  EXPECT_FALSE(QFile::exists(Sesion::rutaArchivo()));
  EXPECT_FALSE(sesion->esValida());
  Sesion::cerrar();  // a missing file is no error
}

TEST(Sesion, IniciarDevuelveNuloSiNoPuedeGuardar) {
  // mkpath creates the last part of the path as a folder too, so no file can be saved under that
  // name. The caller gets null and not a session that exists only in memory.
  QDir().mkpath(Sesion::rutaArchivo());  // a folder where the file should be
  EXPECT_EQ(Sesion::iniciar(ModoSesion::Standalone, {}, "Ana", {}, 0, nullptr), nullptr);
}

TEST(Sesion, CarpetaDeDatos) {
  const QString tmp = prueba::carpetaTemporal();
  // The user's own folder, expected when the machine-wide one is not named or cannot be used.
  const QString propia =
      QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Zorvani").absolutePath();
  prueba::escribir(tmp + "/archivo", "x");
  struct Caso {
    const char* programData;  // nullptr: unset
    QString esperada;
  };
  const Caso casos[] = {
      {nullptr, propia},
      {"", propia},
      {"maquina", QDir(tmp + "/maquina/Zorvani").absolutePath()},
      {"archivo/debajo", propia},  // cannot be created below a plain file
  };
  // "maquina" and "archivo/debajo" are relative and resolve against the current folder, while the
  // expected result is absolute.
  QDir::setCurrent(tmp);
  for (const Caso& c : casos) {
    if (c.programData) {
      qputenv("ProgramData", c.programData);
    } else {
      // Unset and empty are separate cases that must both lead to the user's folder.
      qunsetenv("ProgramData");
    }
    EXPECT_EQ(elegirDirDatos(), c.esperada) << (c.programData ? c.programData : "(sin variable)");
    // Choosing a folder also creates it.
    EXPECT_TRUE(QFileInfo(c.esperada).isDir());
  }
  // The write test leaves nothing behind.
  EXPECT_EQ(QDir(tmp + "/maquina/Zorvani").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
}

TEST(Sesion, LaPruebaDeEscrituraNoSigueUnEnlacePlantado) {
  const QString tmp = prueba::carpetaTemporal();
  prueba::escribir(tmp + "/ajeno.txt", "no tocar");
  QDir().mkpath(tmp + "/maquina/Zorvani");
  // The link has the name used by the write test and points to a file outside the folder; opening
  // it for writing would truncate that file.
  QFile::link(tmp + "/ajeno.txt", tmp + "/maquina/Zorvani/.prueba_escritura");
  qputenv("ProgramData", (tmp + "/maquina").toUtf8());
  // The planted link does not make the folder count as unusable either.
  EXPECT_EQ(Sesion::dirDatos(), QDir(tmp + "/maquina/Zorvani").absolutePath());
  EXPECT_EQ(prueba::leer(tmp + "/ajeno.txt"), "no tocar");
}

TEST(Sesion, MarcaDeEquipoEscolar) {
  const QString tmp = prueba::carpetaTemporal();
  const QString propia = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Zorvani";
  qputenv("ProgramData", (tmp + "/maquina").toUtf8());
  prueba::escribir(propia + "/equipo.json", "{}");
  EXPECT_FALSE(Sesion::equipoDeOmbrasal());  // only the machine folder counts when it is usable
  // Only the presence of the file counts, so content that is not JSON marks the machine just as
  // well.
  prueba::escribir(tmp + "/maquina/Zorvani/equipo.json", "no es JSON");
  EXPECT_TRUE(Sesion::equipoDeOmbrasal());
}

TEST(Sesion, MarcaDeEquipoSinProgramData) {
  EXPECT_FALSE(Sesion::equipoDeOmbrasal());
  // The mark goes into whichever folder dirDatos picks, and an empty file is enough.
  prueba::escribir(Sesion::dirDatos() + "/equipo.json", "");
  EXPECT_TRUE(Sesion::equipoDeOmbrasal());
}
