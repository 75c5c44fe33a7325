/*
 * Tests the recent-files lists, one per member id, both through Recientes and through the JSON
 * file behind each list. The checks run from how an id becomes a file name, through registering
 * and listing, to edited or unreadable files and to registering for everyone in the active
 * session. Several tests reuse the id u1 or count the files in the folder, so they depend on an
 * empty data folder at the start.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

#include "nucleo/recientes.h"
#include "nucleo/sesion.h"
#include "soporte/ayuda.h"

using namespace velmora;
using prueba::hora;

namespace {

// The minute only sets the stored time, 9:00 plus minuto; entries made without it all carry the
// same time.
ArchivoReciente reciente(const QString& ruta, int minuto = 0) {
  return {ruta, "brimo", hora(9, minuto, 0), false};
}

QStringList rutas(const QList<ArchivoReciente>& lista) {
  QStringList r;
  for (const ArchivoReciente& a : lista) r.append(a.ruta);
  return r;
}

}  // namespace

TEST(Recientes, NombresDeArchivoDistintosParaIdsDistintos) {
  struct Caso {
    QString id;
    QString nombre;
  };
  // Lower-case letters, digits, dots and hyphens stay; other UTF-8 bytes become an underscore and
  // two hex digits, so ñ gives _c3_b1. The underscore is escaped too, or the ids "ana b" and
  // "ana_20b" would share a file. Escaping capitals keeps Ana and ana apart where file names
  // ignore case.
  const Caso casos[] = {
      {"", ".json"},
      {"0f8e-4c2a.b", "0f8e-4c2a.b.json"},
      {"ana b", "ana_20b.json"},
      {"ana/b", "ana_2fb.json"},
      {"ana_b", "ana_5fb.json"},
      {"Ana", "_41na.json"},
      {"ñ", "_c3_b1.json"},
      {"..", "...json"},
  };
  for (const Caso& c : casos) EXPECT_EQ(Recientes::nombreArchivo(c.id), c.nombre) << c.id.toStdString();

  const QString largo(300, QLatin1Char('x'));
  // An id too long for a file name gets a fixed-length one: "_h", 64 characters and ".json", 71 in
  // all. As h is no hex digit, the prefix cannot be mistaken for an escaped byte.
  const QString nombreLargo = Recientes::nombreArchivo(largo);
  EXPECT_TRUE(nombreLargo.startsWith("_h"));
  EXPECT_EQ(nombreLargo.size(), 2 + 64 + 5);
  EXPECT_NE(nombreLargo, Recientes::nombreArchivo(largo + "y"));

  // The slash in the id must not open a subfolder.
  EXPECT_EQ(QFileInfo(Recientes::rutaArchivo("ana/b")).absolutePath(), Sesion::dirDatos() + "/recientes");
  EXPECT_TRUE(QFileInfo(Sesion::dirDatos() + "/recientes").isDir());
}

TEST(Recientes, CadaIntegranteVeSoloSusArchivos) {
  // Near misses: one character apart, only case apart, and 250 against 251 z's, whose names with
  // ".json" would take 255 and 256 characters, either side of the usual file-name limit of 255.
  const QStringList ids = {"ana b", "ana/b", "ana_b", "ANA B", "ñandú", "_andu", QString(250, 'z'), QString(251, 'z')};
  // All ids are registered before the first is listed, so two that shared a file would show each
  // other's entries.
  for (const QString& id : ids) Recientes::registrar(id, reciente("/doc/" + id));
  for (const QString& id : ids) EXPECT_EQ(rutas(Recientes::listar(id)), QStringList{"/doc/" + id}) << id.toStdString();
  EXPECT_EQ(QDir(Sesion::dirDatos() + "/recientes").entryList(QDir::Files | QDir::Hidden).size(), ids.size());
}

TEST(Recientes, RegistrarPoneArribaSinDuplicarYGuardaTreinta) {
  const QString id = "u1";
  Recientes::registrar(id, reciente("/doc/a.brm", 1));
  Recientes::registrar(id, reciente("/doc/b.brm", 2));
  // Registering a known path moves its entry to the top, and the next call replaces its app, time
  // and temporal mark as well.
  Recientes::registrar(id, reciente("/doc/a.brm", 3));
  Recientes::registrar(id, {"/doc/a.brm", "garuna", hora(9, 4, 0), true});
  // Letter case makes a different file here.
  Recientes::registrar(id, reciente("/doc/A.brm", 5));
  QList<ArchivoReciente> lista = Recientes::listar(id);
  EXPECT_EQ(rutas(lista), (QStringList{"/doc/A.brm", "/doc/a.brm", "/doc/b.brm"}));
  EXPECT_EQ(lista[1].app, "garuna");
  EXPECT_TRUE(lista[1].temporal);
  EXPECT_EQ(lista[1].ultimoUso, hora(9, 4, 0));

  // These 40 all carry 9:00, earlier than the three entries above, yet push them out: order
  // follows registration, not the stored time. With 30 kept, 39 down to 10 remain.
  for (int n = 0; n < 40; ++n) Recientes::registrar(id, reciente(QString("/doc/%1.brm").arg(n)));
  lista = Recientes::listar(id);
  ASSERT_EQ(lista.size(), Recientes::kMaximo);
  EXPECT_EQ(lista.first().ruta, "/doc/39.brm");
  EXPECT_EQ(lista.last().ruta, "/doc/10.brm");
}

TEST(Recientes, UnaListaEditadaAManoSeLeeTalCualYSeRecortaAlRegistrar) {
  QJsonArray elementos;
  for (int n = 0; n < 40; ++n) elementos.append(QJsonObject{{"ruta", QString("/x/%1").arg(n)}});
  elementos.append(QJsonObject{{"ruta", "/x/raro"}, {"temporal", "true"}, {"ultimo_uso", 5}, {"app", false}});
  elementos.append(7);
  prueba::escribir(Recientes::rutaArchivo("u1"), QJsonDocument(elementos).toJson());
  QList<ArchivoReciente> lista = Recientes::listar("u1");
  // Listing neither trims nor drops odd items: 40 plain ones, the mistyped object and the bare 7
  // make 42.
  ASSERT_EQ(lista.size(), 42);
  EXPECT_FALSE(lista[40].temporal);
  EXPECT_FALSE(lista[40].ultimoUso.isValid());
  EXPECT_TRUE(lista[40].app.isEmpty());
  EXPECT_TRUE(lista[41].ruta.isEmpty());

  Recientes::registrar("u1", reciente("/nuevo"));
  const QJsonArray escritos = prueba::leerDocumento(Recientes::rutaArchivo("u1")).array();
  ASSERT_EQ(escritos.size(), 30);
  EXPECT_EQ(escritos[0]["ultimo_uso"].toString(), "2026-03-02T09:00:00");
  // The default "x" tells a missing or non-text value apart from a stored empty string.
  EXPECT_EQ(escritos[1]["ultimo_uso"].toString("x"), "");  // an invalid date is written empty
  EXPECT_TRUE(escritos[1]["temporal"].isBool());
}

TEST(Recientes, UnArchivoIlegibleSeApartaSinPerderse) {
  const QString ruta = Recientes::rutaArchivo("u1");
  // Valid JSON that is no array, an array cut short, and 5 MiB of blanks.
  for (const QByteArray& contenido : {QByteArray("{}"), QByteArray("[{\"ruta\":"), QByteArray(5 << 20, ' ')}) {
    // Clears the copy set aside in the previous round, so the checks below can only see this
    // round's.
    QFile::remove(ruta + ".danado");
    prueba::escribir(ruta, contenido);
    EXPECT_TRUE(Recientes::listar("u1").isEmpty());
    QString apartado;
    Recientes::registrar("u1", reciente("/doc/a"), &apartado);
    EXPECT_EQ(apartado, ruta + ".danado");
    // Equal bytes also show that the earlier listar left the unreadable file as it was; registrar
    // is what moves it.
    EXPECT_EQ(prueba::leer(apartado), contenido);
    EXPECT_EQ(rutas(Recientes::listar("u1")), QStringList{"/doc/a"});
  }
}

TEST(Recientes, RegistrarEnSesionActivaParaCadaIntegrante) {
  prueba::RelojFijo reloj(hora(10, 0, 0));
  Recientes::registrarEnSesionActiva("/doc/a.brm", "brimo", false);  // no session: nothing
  EXPECT_TRUE(QDir(Sesion::dirDatos() + "/recientes").entryList(QDir::Files | QDir::Hidden).isEmpty());

  // Deleting the object leaves the stored session on disk, so registering has to find the members
  // through the file.
  delete Sesion::iniciar(ModoSesion::Ombrasal, "t", "Grupo", {{"u1", "Ana", ""}, {"u2", "Beto", ""}}, 60, nullptr);
  reloj.avanzar(10);
  Recientes::registrarEnSesionActiva("/doc/a.hxt", "hexalvina", true);
  for (const char* id : {"u1", "u2"}) {
    const QList<ArchivoReciente> lista = Recientes::listar(id);
    ASSERT_EQ(lista.size(), 1) << id;
    EXPECT_EQ(lista[0].ruta, "/doc/a.hxt");
    EXPECT_EQ(lista[0].app, "hexalvina");
    EXPECT_TRUE(lista[0].temporal);
    EXPECT_EQ(lista[0].ultimoUso, reloj.ahora);
  }
  // The loaded copy saved its activity at once.
  EXPECT_EQ(prueba::leerDocumento(Sesion::rutaArchivo())["ultima_actividad"].toString(), "2026-03-02T10:00:10");
}
