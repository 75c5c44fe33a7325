#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <memory>

#include "ayuda_interfaz.h"
#include "interfaz/ventana_launcher.h"
#include "interfaz/vista_apps.h"
#include "interfaz/vista_login.h"
#include "interfaz/vista_perfiles.h"
#include "nucleo/perfiles_locales.h"
#include "nucleo/sesion.h"
#include "soporte/servidor_http.h"

using namespace velmora;
using prueba::PeticionHttp;
using prueba::RespuestaHttp;
using prueba::ServidorHttp;

namespace {

// A school server on 127.0.0.1, over HTTPS as the client requires, whose ping body trickles out
// one byte every `goteoMs`.
std::unique_ptr<ServidorHttp> servidorQueResponde(int goteoMs = 0) {
  prueba::confiarEnCertificadoDePrueba();
  return std::make_unique<ServidorHttp>(
      [goteoMs](const PeticionHttp&) {
        RespuestaHttp r;
        r.cuerpo = "ok-ok-ok-ok";
        r.goteoMs = goteoMs;
        return r;
      },
      prueba::tlsDePrueba());
}

TEST(VentanaLauncher, ConstruccionYConfiguracion) {
  const QString dir = prueba::carpetaLauncher();
  prueba::escribir(dir + "/config.json", R"({"ombrasal_url": 17, "manifiesto_url": "https://x/m.json"})");
  VentanaLauncher ventana(dir);
  EXPECT_EQ(ventana.windowTitle(), "Velmora");
  EXPECT_EQ(ventana.size(), QSize(760, 560));
  EXPECT_EQ(ventana.leerConfig("ombrasal_url"), "");
  EXPECT_EQ(ventana.leerConfig("manifiesto_url"), "https://x/m.json");
  EXPECT_EQ(ventana.leerConfig("otra"), "");
  EXPECT_EQ(ventana.pila()->indexOf(ventana.vistaLogin()), 0);
  EXPECT_EQ(ventana.pila()->indexOf(ventana.vistaPerfiles()), 1);
  EXPECT_EQ(ventana.pila()->indexOf(ventana.vistaApps()), 2);
  EXPECT_EQ(ventana.temporizadorExpiracion()->interval(), 60000);
  prueba::escribir(dir + "/config.json", "[1, 2]");
  EXPECT_EQ(ventana.leerConfig("manifiesto_url"), "");
}

TEST(VentanaLauncher, ConSesionGuardadaMuestraLasAppsSinPing) {
  auto servidor = servidorQueResponde();
  delete Sesion::iniciar(ModoSesion::Standalone, {}, "Ana", {{"p", "Ana", "#1A6BAF"}}, 0, nullptr);
  VentanaLauncher ventana(prueba::carpetaLauncher(servidor->url().toString()));
  EXPECT_EQ(ventana.pila()->currentWidget(), ventana.vistaApps());
  ASSERT_NE(ventana.sesion(), nullptr);
  EXPECT_TRUE(ventana.temporizadorExpiracion()->isActive());
  QTest::qWait(300);
  EXPECT_TRUE(servidor->peticiones().isEmpty());
}

TEST(VentanaLauncher, SinSesionPerfilesYLuegoLoginCuandoElServidorResponde) {
  auto servidor = servidorQueResponde();
  VentanaLauncher ventana(prueba::carpetaLauncher(servidor->url().toString()));
  EXPECT_EQ(ventana.pila()->currentWidget(), ventana.vistaPerfiles());
  EXPECT_FALSE(ventana.temporizadorExpiracion()->isActive());
  ASSERT_TRUE(prueba::esperarA([&] { return ventana.pila()->currentWidget() == ventana.vistaLogin(); }));
  EXPECT_EQ(servidor->peticiones().size(), 1);
  EXPECT_EQ(servidor->peticiones().first().ruta, "/api/ping");
}

TEST(VentanaLauncher, SinServidorQuedanLosPerfiles) {
  PerfilesLocales::crear("Ana");
  VentanaLauncher ventana(prueba::carpetaLauncher());
  QTest::qWait(100);
  EXPECT_EQ(ventana.pila()->currentWidget(), ventana.vistaPerfiles());
  EXPECT_EQ(ventana.vistaPerfiles()->lista()->count(), 1);
}

TEST(VentanaLauncher, UnPerfilElegidoAntesDeLaRespuestaGana) {
  auto servidor = servidorQueResponde(60);  // the ping answer takes most of a second
  const Perfil ana = PerfilesLocales::crear("Ana");
  VentanaLauncher ventana(prueba::carpetaLauncher(servidor->url().toString()));
  ventana.vistaPerfiles()->elegirFila(0);
  ASSERT_NE(ventana.sesion(), nullptr);
  EXPECT_EQ(ventana.pila()->currentWidget(), ventana.vistaApps());
  EXPECT_EQ(ventana.sesion()->modo, ModoSesion::Standalone);
  EXPECT_EQ(ventana.sesion()->token, "");
  EXPECT_EQ(ventana.sesion()->grupo, "Ana");
  EXPECT_EQ(ventana.sesion()->duracionEstimadaMin, 0);
  ASSERT_EQ(ventana.sesion()->integrantes.size(), 1);
  EXPECT_EQ(ventana.sesion()->integrantes.first().color, ana.color);
  EXPECT_EQ(ventana.sesion()->integrantes.first().id, ana.id);
  QTest::qWait(1500);
  EXPECT_EQ(ventana.pila()->currentWidget(), ventana.vistaApps());
}

TEST(VentanaLauncher, NombreDelGrupo) {
  const struct {
    QList<Integrante> integrantes;
    const char* grupo;
  } casos[] = {{{{"a", "Ana", ""}, {"l", "Luis", ""}}, "Grupo de Ana"}, {{{"a", "Ana", ""}}, "Ana"}};
  for (const auto& caso : casos) {
    VentanaLauncher ventana(prueba::carpetaLauncher());
    ventana.iniciarSesionOmbrasal("tok", caso.integrantes, 45);
    ASSERT_NE(ventana.sesion(), nullptr);
    EXPECT_EQ(ventana.sesion()->grupo, caso.grupo);
    EXPECT_EQ(ventana.sesion()->token, "tok");
    EXPECT_EQ(ventana.sesion()->modo, ModoSesion::Ombrasal);
    EXPECT_EQ(ventana.sesion()->duracionEstimadaMin, 45);
    ventana.cerrarSesion();
  }
}

TEST(VentanaLauncher, SinArchivoDeSesionAvisaYSeQuedaEnElLogin) {
  // A folder where the session file should be: it cannot be written.
  QDir().mkpath(Sesion::rutaArchivo());
  VentanaLauncher ventana(prueba::carpetaLauncher());
  ventana.pila()->setCurrentWidget(ventana.vistaLogin());
  QString aviso;
  prueba::alAbrirseUnDialogo([&](QWidget* d) {
    aviso = qobject_cast<QMessageBox*>(d)->text();
    qobject_cast<QMessageBox*>(d)->accept();
  });
  ventana.iniciarSesionOmbrasal("tok", {{"a", "Ana", ""}}, 0);
  EXPECT_EQ(aviso, QString::fromUtf8("No se pudo crear el archivo de sesión."));
  EXPECT_EQ(ventana.sesion(), nullptr);
  EXPECT_EQ(ventana.pila()->currentWidget(), ventana.vistaLogin());
}

TEST(VentanaLauncher, CerrarSesionVuelveAEsperarAlServidor) {
  auto servidor = servidorQueResponde();
  VentanaLauncher ventana(prueba::carpetaLauncher(servidor->url().toString()));
  ventana.iniciarSesionStandalone({"p", "Ana", "#1A6BAF"});
  QPointer<Sesion> sesion(ventana.sesion());
  ventana.vistaApps()->findChild<QPushButton*>()->click();  // "Cerrar sesión"
  EXPECT_EQ(ventana.sesion(), nullptr);
  EXPECT_EQ(ventana.vistaApps()->sesion(), nullptr);
  EXPECT_FALSE(ventana.temporizadorExpiracion()->isActive());
  EXPECT_FALSE(QFile::exists(Sesion::rutaArchivo()));
  EXPECT_EQ(ventana.pila()->currentWidget(), ventana.vistaPerfiles());
  ASSERT_TRUE(prueba::esperarA([&] { return ventana.pila()->currentWidget() == ventana.vistaLogin(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sesion.isNull());
  // Coming back to the launcher now touches no ended session.
  emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_EQ(ventana.pila()->currentWidget(), ventana.vistaLogin());
}

TEST(VentanaLauncher, LaSesionVenceYSeAvisa) {
  prueba::RelojFijo reloj(prueba::hora(9, 0, 0));
  VentanaLauncher ventana(prueba::carpetaLauncher());
  ventana.iniciarSesionStandalone({"p", "Ana", "#1A6BAF"});
  reloj.avanzar(3600);
  ventana.chequearExpiracion();
  EXPECT_NE(ventana.sesion(), nullptr);  // still within its rules
  reloj.avanzar(5 * 3600);
  QString aviso;
  prueba::alAbrirseUnDialogo([&](QWidget* d) {
    aviso = qobject_cast<QMessageBox*>(d)->text();
    qobject_cast<QMessageBox*>(d)->accept();
  });
  ventana.chequearExpiracion();
  EXPECT_EQ(aviso, QString::fromUtf8("La sesión terminó. Volvé a iniciar sesión."));
  EXPECT_EQ(ventana.sesion(), nullptr);
  EXPECT_FALSE(ventana.temporizadorExpiracion()->isActive());
  EXPECT_EQ(ventana.pila()->currentWidget(), ventana.vistaPerfiles());
  EXPECT_FALSE(QFile::exists(Sesion::rutaArchivo()));
}

TEST(VentanaLauncher, LaActividadCuentaTambienSobreUnMensaje) {
  prueba::RelojFijo reloj(prueba::hora(9, 0, 0));
  VentanaLauncher ventana(prueba::carpetaLauncher());
  ventana.iniciarSesionStandalone({"p", "Ana", "#1A6BAF"});
  reloj.avanzar(120);
  QMessageBox caja(QMessageBox::Information, "Velmora", "hola", QMessageBox::Ok, &ventana);
  caja.show();
  QMouseEvent movimiento(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&caja, &movimiento);
  EXPECT_EQ(ventana.sesion()->ultimaActividad, reloj.ahora);
  // Other events are no activity.
  reloj.avanzar(120);
  QEvent otro(QEvent::Enter);
  QCoreApplication::sendEvent(&caja, &otro);
  EXPECT_EQ(ventana.sesion()->ultimaActividad, reloj.ahora.addSecs(-120));
}

TEST(VentanaLauncher, UnLoginCompletoEntraALasApps) {
  prueba::confiarEnCertificadoDePrueba();
  ServidorHttp servidor(
      [](const PeticionHttp& p) {
        RespuestaHttp r;
        if (p.ruta == "/api/sesiones") r.cuerpo = R"({"token":"t1","id":"u-1","nombre":"Ana"})";
        return r;
      },
      prueba::tlsDePrueba());
  VentanaLauncher ventana(prueba::carpetaLauncher(servidor.url().toString()));
  ASSERT_TRUE(prueba::esperarA([&] { return ventana.pila()->currentWidget() == ventana.vistaLogin(); }));
  VistaLogin* login = ventana.vistaLogin();
  login->campoUsuario()->setText("ana");
  login->campoClave()->setText("x");
  login->botonEntrar()->click();
  ASSERT_TRUE(prueba::esperarA([&] { return login->integrantes().size() == 1; }));
  login->botonEmpezar()->click();
  ASSERT_NE(ventana.sesion(), nullptr);
  EXPECT_EQ(ventana.sesion()->token, "t1");
  EXPECT_EQ(ventana.pila()->currentWidget(), ventana.vistaApps());
  EXPECT_EQ(ventana.vistaApps()->cabecera()->text(), QString::fromUtf8("Sesión de Ana"));
}

TEST(VentanaLauncher, OchoNombresLargosDejanLaVentanaEnLaPantalla) {
  const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(pantalla.size(), QSize(1024, 600));
  VentanaLauncher ventana(prueba::carpetaLauncher());
  ventana.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
  const QSize antes = ventana.size();
  QList<Integrante> grupo;
  QStringList nombres;
  for (int n = 1; n <= 8; ++n) {
    nombres.append(QString::fromUtf8("María Fernanda Rodríguez de la Peña %1").arg(n));
    grupo.append({QString("u-%1").arg(n), nombres.last(), ""});
  }
  ventana.iniciarSesionOmbrasal("t", grupo, 0);
  QTest::qWait(50);
  EXPECT_TRUE(pantalla.contains(ventana.frameGeometry()))
      << ventana.frameGeometry().width() << " x " << ventana.frameGeometry().height();
  EXPECT_EQ(ventana.size(), antes);
  QPushButton* cerrar = nullptr;
  for (QPushButton* boton : ventana.vistaApps()->findChildren<QPushButton*>()) {
    if (boton->text() == QString::fromUtf8("Cerrar sesión")) cerrar = boton;
  }
  ASSERT_NE(cerrar, nullptr);
  EXPECT_TRUE(ventana.rect().contains(QRect(cerrar->mapTo(&ventana, QPoint(0, 0)), cerrar->size())));
  // The header shows what fits; its tool tip names everyone.
  const QString cabecera = ventana.vistaApps()->cabecera()->text();
  EXPECT_EQ(cabecera, QString::fromUtf8("Sesión grupal: ") + nombres.join(", "));
  for (const QString& nombre : nombres) EXPECT_TRUE(ventana.vistaApps()->cabecera()->toolTip().contains(nombre));
  ventana.cerrarSesion();
  QTest::qWait(50);
  EXPECT_EQ(ventana.size(), antes);
}

}  // namespace
