/*
 * Checks how proyectosGuardados finds the saved work of one application under the user's Documents
 * folder and returns it newest first. Depending on the application, an item is a file with a known
 * extension, a folder holding a manifest, or a plain folder. The helpers build such trees with
 * modification times set in hours from a fixed moment, so the expected order does not depend on
 * how fast the test runs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>

#include "nucleo/proyectos_guardados.h"
#include "soporte/ayuda.h"

using namespace velmora;

namespace {

QString documentos() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

const QDateTime kBase(QDate(2025, 6, 1), QTime(12, 0, 0));

// Folders too, which QFile cannot open to set their time.
void fechar(const QString& ruta, int horas) {
  const timespec t{static_cast<time_t>(kBase.addSecs(horas * 3600).toSecsSinceEpoch()), 0};
  const timespec tiempos[2] = {t, t};
  ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(ruta).constData(), tiempos, 0), 0);
}

void crearArchivo(const QString& ruta, int horas, const QByteArray& bytes = "x") {
  prueba::escribir(ruta, bytes);
  fechar(ruta, horas);
}

// Call it after filling the folder, since creating a file inside changes the folder's own
// modification time.
void crearCarpeta(const QString& ruta, int horas) {
  QDir().mkpath(ruta);
  fechar(ruta, horas);
}

QStringList nombres(const QList<ProyectoGuardado>& obras) {
  QStringList r;
  for (const ProyectoGuardado& o : obras) r.append(o.nombre);
  return r;
}

}  // namespace

TEST(ProyectosGuardados, DocumentosDeLaBibliotecaMasNuevosPrimero) {
  // Stops the test before it writes if Documents lies outside the home folder.
  ASSERT_TRUE(documentos().startsWith(QDir::homePath()));
  const QString brimo = documentos() + "/Brimo";
  crearArchivo(brimo + "/tarea.brm", 1);
  crearArchivo(brimo + "/MAYUS.BRM", 3);
  crearArchivo(brimo + "/informe.final.v2.brm", 2);
  // The files to be left out carry later times than the three expected ones, so a wrong match
  // would show up at the head of the list.
  crearArchivo(brimo + "/autoguardado.brt", 4);
  crearArchivo(brimo + "/plantilla.brp", 5);
  crearArchivo(brimo + "/.oculto.brm", 6);
  crearArchivo(brimo + "/sub/dentro.brm", 7);
  QDir().mkpath(brimo + "/carpeta.brm");
  const QList<ProyectoGuardado> obras = proyectosGuardados("brimo");
  EXPECT_EQ(nombres(obras), (QStringList{"MAYUS", "informe.final.v2", "tarea"}));
  ASSERT_EQ(obras.size(), 3);
  EXPECT_EQ(obras[2].ruta, QDir(brimo).absoluteFilePath("tarea.brm"));
  EXPECT_EQ(obras[2].fecha, kBase.addSecs(3600));

  crearArchivo(documentos() + "/Hexalvina/cuentas.hxv", 0);
  crearArchivo(documentos() + "/Garuna/clase.grz", 0);
  EXPECT_EQ(nombres(proyectosGuardados("hexalvina")), QStringList{"cuentas"});
  EXPECT_EQ(nombres(proyectosGuardados("garuna")), QStringList{"clase"});
  EXPECT_TRUE(proyectosGuardados("Brimo").isEmpty());
  EXPECT_TRUE(proyectosGuardados("launcher").isEmpty());
}

TEST(ProyectosGuardados, CarpetasDeProyectoConManifiesto) {
  const QString ruvelas = documentos() + "/Ruvelas";
  crearArchivo(ruvelas + "/p1/proyecto.json", 1, R"({"nombre": "  Mi cuento  "})");
  crearCarpeta(ruvelas + "/p1", 0);
  crearArchivo(ruvelas + "/p2/proyecto.json", 0, R"({"nombre": ""})");
  crearCarpeta(ruvelas + "/p2", 2);
  crearArchivo(ruvelas + "/p3/proyecto.json", 0, R"({"nombre": )");  // broken JSON keeps the folder name
  crearCarpeta(ruvelas + "/p3", 3);
  crearArchivo(ruvelas + "/p4/proyecto.json", 0, R"(["nombre"])");
  crearCarpeta(ruvelas + "/p4", 4);
  crearArchivo(ruvelas + "/p5/otro.json", 9);  // no manifest: not listed
  QDir().mkpath(ruvelas + "/p6/proyecto.json");  // a folder, not a manifest
  // The manifest is larger than 5 MiB, so its name is not used and the folder name is shown, yet
  // the project stays listed.
  crearArchivo(ruvelas + "/p7/proyecto.json", 0, "{\"nombre\":\"" + QByteArray(5 << 20, 'n') + "\"}");
  crearCarpeta(ruvelas + "/p7", -1);
  crearArchivo(ruvelas + "/suelto.json", 9);
  QDir().mkpath(ruvelas + "/.oculta");
  prueba::escribir(ruvelas + "/.oculta/proyecto.json", "{}");

  // An item is dated by the newer of folder and manifest: p1 has hours 0 and 1 and counts as 1, p7
  // has -1 and 0 and counts as 0. That puts both after p4, p3 and p2 with 4, 3 and 2.
  const QList<ProyectoGuardado> obras = proyectosGuardados("ruvelas");
  EXPECT_EQ(nombres(obras), (QStringList{"p4", "p3", "p2", "Mi cuento", "p7"}));
  ASSERT_EQ(obras.size(), 5);
  EXPECT_EQ(obras[3].fecha, kBase.addSecs(3600));  // the manifest is newer than its folder
  EXPECT_EQ(obras[3].ruta, QDir(ruvelas).absoluteFilePath("p1"));
}

TEST(ProyectosGuardados, ClavesYCarpetasDeCadaPrograma) {
  // The manifest file and the member holding the name differ by application; nodrel reads "name"
  // and passes over "nombre".
  crearArchivo(documentos() + "/Gindra/proyectos/g/project.json", 0, R"({"projectName":"Robot"})");
  crearArchivo(documentos() + "/Nodrel/n/project.json", 0, R"({"name":"Mapa","nombre":"no"})");
  crearArchivo(documentos() + "/Wembrio/w/proyecto.json", 0, R"({"nombre":"Web"})");
  EXPECT_EQ(nombres(proyectosGuardados("gindra")), QStringList{"Robot"});
  EXPECT_EQ(nombres(proyectosGuardados("nodrel")), QStringList{"Mapa"});
  EXPECT_EQ(nombres(proyectosGuardados("wembrio")), QStringList{"Web"});

  const QString calpendo = documentos() + "/Pelvanta/Calpendo";
  // No manifest is needed here, and the folders of Video and Animacion are merged by date instead
  // of being listed one group after the other.
  crearCarpeta(calpendo + "/Video/v1", 1);
  crearCarpeta(calpendo + "/Animacion/a1", 2);
  crearCarpeta(calpendo + "/Video/v2", 3);
  EXPECT_EQ(nombres(proyectosGuardados("calpendo")), (QStringList{"v2", "a1", "v1"}));
  EXPECT_TRUE(proyectosGuardados("ruvelas").isEmpty());  // no folder at all
}
