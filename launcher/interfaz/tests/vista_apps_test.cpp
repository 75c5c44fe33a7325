#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "ayuda_interfaz.h"
#include "interfaz/vista_apps.h"
#include "nucleo/recientes.h"
#include "nucleo/sesion.h"

using namespace velmora;

namespace {

QString documentos() {
  const QString ruta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QDir().mkpath(ruta);
  return ruta;
}

Sesion* sesionDe(const QList<Integrante>& integrantes) {
  return Sesion::iniciar(ModoSesion::Standalone, {}, "g", integrantes, 0, nullptr);
}

QListWidget* pagina(VistaApps& vista, int n) { return qobject_cast<QListWidget*>(vista.pestanas()->widget(n)); }

QStringList textos(QListWidget* lista) {
  QStringList t;
  for (int n = 0; n < lista->count(); ++n) t.append(lista->item(n)->text());
  return t;
}

QString argumentosDe(const QString& programa) {
  prueba::esperarA([&] { return QFile::exists(programa + ".argumentos"); });
  return QString::fromUtf8(prueba::leer(programa + ".argumentos"));
}

TEST(VistaApps, CabeceraPorIntegrantes) {
  const struct {
    QList<Integrante> integrantes;
    const char* cabecera;
  } casos[] = {
      {{{"a", "Ana", ""}, {"l", "Luis", ""}}, "Sesión grupal: Ana, Luis"},
      {{{"a", "Ana", ""}}, "Sesión de Ana"},
      {{{"a", "<b>Ana</b>", ""}}, "Sesión de <b>Ana</b>"},
  };
  VistaApps vista(prueba::carpetaLauncher());
  for (const auto& caso : casos) {
    std::unique_ptr<Sesion> sesion(sesionDe(caso.integrantes));
    vista.mostrarSesion(sesion.get());
    EXPECT_EQ(vista.cabecera()->text(), QString::fromUtf8(caso.cabecera));
    EXPECT_EQ(vista.cabecera()->textFormat(), Qt::PlainText);
  }
}

TEST(VistaApps, MosaicoHabilitadoSoloConUnEjecutable) {
  const QString dir = prueba::carpetaLauncher();
  prueba::instalarPrograma(dir, "Brimo", "brimo");
  prueba::escribir(dir + "/Garuna/garuna", "no ejecutable");
  VistaApps vista(dir);
  ASSERT_EQ(vista.mosaicos().size(), 3);
  const struct {
    const char* nombre;
    bool habilitado;
    const char* ayuda;
  } esperados[] = {{"Brimo", true, "Abrir Brimo"},
                   {"Garuna", false, "Garuna no está instalada en esta computadora."},
                   {"Hexalvina", false, "Hexalvina no está instalada en esta computadora."}};
  for (int n = 0; n < 3; ++n) {
    QToolButton* mosaico = vista.mosaicos().at(n);
    EXPECT_EQ(mosaico->text(), esperados[n].nombre);
    EXPECT_EQ(mosaico->isEnabled(), esperados[n].habilitado) << esperados[n].nombre;
    EXPECT_EQ(mosaico->toolTip(), QString::fromUtf8(esperados[n].ayuda));
    EXPECT_EQ(mosaico->size(), QSize(150, 132));
    EXPECT_FALSE(mosaico->icon().isNull());
  }
  std::unique_ptr<Sesion> sesion(sesionDe({{"a", "Ana", ""}}));
  vista.mostrarSesion(sesion.get());
  ASSERT_EQ(vista.pestanas()->count(), 2);  // "Recientes" and the one installed program
  EXPECT_EQ(vista.pestanas()->tabText(1), "Brimo");
}

TEST(VistaApps, RecientesDeTodosLosIntegrantes) {
  const QDateTime diez(QDate(2026, 3, 2), QTime(10, 0));
  Recientes::registrar("a", {"/d/comun.brm", "brimo", diez, false});
  Recientes::registrar("a", {"/d/Caso.hxv", "hexalvina", diez.addSecs(60), false});
  Recientes::registrar("a", {"/d/notas.final.brm", "brimo", diez.addSecs(-60), false});
  Recientes::registrar("l", {"/d/comun.brm", "brimo", diez.addSecs(3600), false});
  Recientes::registrar("l", {"/d/caso.hxv", "hexalvina", diez.addSecs(120), false});
  Recientes::registrar("l", {"/tmp/garuna_x.grt", "garuna", diez.addSecs(180), true});
  VistaApps vista(prueba::carpetaLauncher());
  std::unique_ptr<Sesion> sesion(sesionDe({{"a", "Ana", ""}, {"l", "Luis", ""}}));
  vista.mostrarSesion(sesion.get());
  QListWidget* lista = pagina(vista, 0);
  ASSERT_NE(lista, nullptr);
  // One row for the shared path, placed by the first member's 10:00; letter case makes two files.
  EXPECT_EQ(textos(lista), QStringList({"garuna_x", "caso", "Caso", "comun", "notas.final"}));
  QListWidgetItem* temporal = lista->item(0);
  EXPECT_EQ(temporal->background().color(), QColor::fromString(appPorId("garuna")->colorClaro));
  EXPECT_TRUE(temporal->data(Qt::UserRole + 2).toBool());
  EXPECT_EQ(temporal->data(Qt::UserRole).toString(), "/tmp/garuna_x.grt");
  EXPECT_EQ(temporal->data(Qt::UserRole + 1).toString(), "garuna");
  EXPECT_EQ(temporal->toolTip(), "/tmp/garuna_x.grt");
  EXPECT_EQ(lista->item(1)->background().style(), Qt::NoBrush);
}

TEST(VistaApps, ListasVaciasYTrabajosGuardados) {
  const QString dir = prueba::carpetaLauncher();
  for (const char* p : {"Brimo/brimo", "Hexalvina/hexalvina"}) {
    prueba::instalarPrograma(dir, QString(p).section('/', 0, 0), QString(p).section('/', 1));
  }
  const QString feria = documentos() + "/Brimo/Feria.brm";
  prueba::escribir(feria, "x");
  QFile archivo(feria);
  archivo.open(QIODevice::ReadWrite);
  archivo.setFileTime(QDateTime(QDate(2025, 3, 3), QTime(9, 5)), QFileDevice::FileModificationTime);
  archivo.close();
  VistaApps vista(dir);
  std::unique_ptr<Sesion> sesion(sesionDe({{"a", "Ana", ""}}));
  vista.mostrarSesion(sesion.get());
  ASSERT_EQ(vista.pestanas()->count(), 3);
  const struct {
    int pestana;
    QString fila;
    bool vacia;
  } casos[] = {
      {0, QString::fromUtf8("Todavía no hay nada reciente. Lo que abras o guardes va a aparecer acá."), true},
      {1, QString::fromUtf8("Feria    \u2014    03/03/2025 09:05"), false},
      {2, QString::fromUtf8("Todavía no hay trabajos de Hexalvina."), true},
  };
  for (const auto& caso : casos) {
    QListWidget* lista = pagina(vista, caso.pestana);
    ASSERT_EQ(lista->count(), 1);
    EXPECT_EQ(lista->item(0)->text(), caso.fila);
    EXPECT_EQ(lista->item(0)->flags() == Qt::NoItemFlags, caso.vacia) << caso.pestana;
    if (!caso.vacia) EXPECT_EQ(lista->item(0)->data(Qt::UserRole).toString(), feria);
  }
  // Activating a placeholder does nothing.
  emit pagina(vista, 0)->itemActivated(pagina(vista, 0)->item(0));
  EXPECT_TRUE(Recientes::listar("a").isEmpty());
}

TEST(VistaApps, LaPestanaActualSobreviveAlRefrescoSiExiste) {
  const QString dir = prueba::carpetaLauncher();
  prueba::instalarPrograma(dir, "Brimo", "brimo");
  const QString hexalvina = prueba::instalarPrograma(dir, "Hexalvina", "hexalvina");
  VistaApps vista(dir);
  std::unique_ptr<Sesion> sesion(sesionDe({{"a", "Ana", ""}}));
  vista.mostrarSesion(sesion.get());
  vista.pestanas()->setCurrentIndex(2);
  vista.mostrarSesion(sesion.get());
  EXPECT_EQ(vista.pestanas()->currentIndex(), 2);
  QFile::remove(hexalvina);
  emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_EQ(vista.pestanas()->count(), 2);
  EXPECT_EQ(vista.pestanas()->currentIndex(), 0);
}

TEST(VistaApps, AbrirAppPasaSoloLaRutaAbsoluta) {
  const QString dir = prueba::carpetaLauncher();
  const QString brimo = prueba::instalarPrograma(dir, "Brimo", "brimo");
  prueba::RelojFijo reloj(prueba::hora(9, 0, 0));
  VistaApps vista(dir);
  std::unique_ptr<Sesion> sesion(sesionDe({{"a", "Ana", ""}}));
  vista.mostrarSesion(sesion.get());

  vista.mosaicos().at(0)->click();  // a tile: no argument at all
  EXPECT_EQ(argumentosDe(brimo), "\n");
  QFile::remove(brimo + ".argumentos");
  reloj.avanzar(60);

  const QString actual = QDir::currentPath();
  QDir::setCurrent(prueba::carpetaTemporal());
  vista.abrirApp("brimo", "--demo");
  QDir::setCurrent(actual);
  EXPECT_EQ(argumentosDe(brimo), prueba::carpetaTemporal() + "/--demo\n");
  EXPECT_EQ(sesion->ultimaActividad, reloj.ahora);
  QFile::remove(brimo + ".argumentos");

  vista.abrirApp("desconocida", "/x.brm");  // nothing, not even a message
  // Without a session in the view the program starts and no activity is recorded.
  vista.mostrarSesion(nullptr);
  reloj.avanzar(60);
  vista.abrirApp("brimo", "/d/a b.brm");
  EXPECT_EQ(argumentosDe(brimo), "/d/a b.brm\n");
  EXPECT_EQ(sesion->ultimaActividad, reloj.ahora.addSecs(-60));
}

TEST(VistaApps, AbrirRecienteLoSubeEnTodosLosIntegrantes) {
  const QString dir = prueba::carpetaLauncher();
  const QString brimo = prueba::instalarPrograma(dir, "Brimo", "brimo");
  const QString viejo = prueba::carpetaTemporal() + "/d/viejo.brm";
  const QString nuevo = prueba::carpetaTemporal() + "/d/nuevo.grt";
  for (const QString& ruta : {viejo, nuevo}) prueba::escribir(ruta, "x");
  Recientes::registrar("a", {viejo, "brimo", prueba::hora(8, 0, 0), false});
  Recientes::registrar("a", {nuevo, "garuna", prueba::hora(8, 30, 0), true});
  VistaApps vista(dir);
  std::unique_ptr<Sesion> sesion(sesionDe({{"a", "Ana", ""}, {"l", "Luis", ""}}));
  vista.mostrarSesion(sesion.get());
  QListWidget* lista = pagina(vista, 0);
  ASSERT_EQ(textos(lista), QStringList({"nuevo", "viejo"}));
  // From the row, inside its own signal: the refresh that follows must not pull the list away.
  QPointer<QListWidget> vieja(lista);
  emit lista->itemActivated(lista->item(1));
  EXPECT_EQ(argumentosDe(brimo), viejo + "\n");
  EXPECT_EQ(textos(pagina(vista, 0)), QStringList({"viejo", "nuevo"}));
  for (const char* id : {"a", "l"}) EXPECT_EQ(Recientes::listar(id).value(0).ruta, viejo) << id;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(vieja.isNull());

  // Garuna is not installed: the start fails with a message, and the file still goes up, flag kept.
  QString aviso;
  prueba::alAbrirseUnDialogo([&](QWidget* d) {
    aviso = qobject_cast<QMessageBox*>(d)->text();
    // The user comes back to the launcher while the box is open: the refresh waits.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    qobject_cast<QMessageBox*>(d)->accept();
  });
  lista = pagina(vista, 0);
  emit lista->itemActivated(lista->item(1));
  EXPECT_EQ(aviso, "No se pudo abrir Garuna.");
  const QList<ArchivoReciente> luis = Recientes::listar("l");
  ASSERT_EQ(luis.size(), 2);
  EXPECT_EQ(luis.first().ruta, nuevo);
  EXPECT_TRUE(luis.first().temporal);
  EXPECT_EQ(luis.first().app, "garuna");
  prueba::esperarA([] { return false; }, 100);
  EXPECT_EQ(textos(pagina(vista, 0)), QStringList({"nuevo", "viejo"}));
}

TEST(VistaApps, SinProgramaConocidoNoSeAbreNiSeRegistra) {
  const QString dir = prueba::carpetaLauncher();
  const QString brimo = prueba::instalarPrograma(dir, "Brimo", "brimo");
  VistaApps vista(dir);
  std::unique_ptr<Sesion> sesion(sesionDe({{"a", "Ana", ""}}));
  vista.mostrarSesion(sesion.get());
  // An upper-case extension is given to the registry as written, which decides.
  const QString tarea = prueba::carpetaTemporal() + "/TAREA.BRM";
  prueba::escribir(tarea, "x");
  vista.abrirReciente({tarea, "", {}, false});
  EXPECT_EQ(argumentosDe(brimo), tarea + "\n");
  EXPECT_EQ(Recientes::listar("a").value(0).app, "brimo");
  QString aviso;
  prueba::alAbrirseUnDialogo([&](QWidget* d) {
    aviso = qobject_cast<QMessageBox*>(d)->text();
    qobject_cast<QMessageBox*>(d)->accept();
  });
  vista.abrirReciente({"/d/sin_extension", "", {}, false});
  EXPECT_EQ(aviso, QString::fromUtf8("No se reconoce con qué app abrir este archivo."));
  EXPECT_EQ(Recientes::listar("a").size(), 1);
}

TEST(VistaApps, UnRecienteBorradoAntesDeAbrirseLoDice) {
  const QString dir = prueba::carpetaLauncher();
  const QString brimo = prueba::instalarPrograma(dir, "Brimo", "brimo");
  const QString tarea = prueba::carpetaTemporal() + "/d/<i>tarea.brm";
  prueba::escribir(tarea, "x");
  Recientes::registrar("a", {tarea, "brimo", prueba::hora(8, 0, 0), false});
  Recientes::registrar("a", {"/d/otra.brm", "brimo", prueba::hora(7, 0, 0), false});
  VistaApps vista(dir);
  std::unique_ptr<Sesion> sesion(sesionDe({{"a", "Ana", ""}}));
  vista.mostrarSesion(sesion.get());
  QListWidget* lista = pagina(vista, 0);
  ASSERT_EQ(lista->count(), 2);
  QFile::remove(tarea);
  auto enLista = [] {
    QStringList filas;
    for (const ArchivoReciente& r : Recientes::listar("a")) {
      filas.append(r.ruta + " " + r.ultimoUso.toString(Qt::ISODate));
    }
    return filas;
  };
  const QStringList antes = enLista();
  QString aviso;
  Qt::TextFormat formato = Qt::AutoText;
  prueba::alAbrirseUnDialogo([&](QWidget* d) {
    aviso = qobject_cast<QMessageBox*>(d)->text();
    formato = qobject_cast<QMessageBox*>(d)->textFormat();
    qobject_cast<QMessageBox*>(d)->accept();
  });
  emit lista->itemActivated(lista->item(0));
  EXPECT_EQ(aviso, QString::fromUtf8("El archivo «<i>tarea.brm» ya no está donde estaba: puede que lo hayan movido o "
                                     "borrado."));
  EXPECT_EQ(formato, Qt::PlainText);
  // No editor started with an empty document, and the list stays as it was.
  prueba::esperarA([] { return false; }, 300);
  EXPECT_FALSE(QFile::exists(brimo + ".argumentos"));
  EXPECT_EQ(enLista(), antes);
}

}  // namespace
