#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include <sys/stat.h>

#include <memory>

#include "ayuda_interfaz.h"
#include "interfaz/actualizador.h"
#include "interfaz/ventana_launcher.h"
#include "nucleo/sesion.h"
#include "soporte/servidor_http.h"
#include "zip_prueba.h"

using namespace velmora;
using prueba::PeticionHttp;
using prueba::RespuestaHttp;
using prueba::ServidorHttp;

namespace {

class VentanaActualiza : public ::testing::Test {
protected:
  void SetUp() override {
    prueba::confiarEnCertificadoDePrueba();
    servidor = std::make_unique<ServidorHttp>(
        [](const PeticionHttp& p) {
          RespuestaHttp r;
          if (p.ruta == "/m.json") {
            r.cuerpo = R"({"launcher": "1.1", "brimo": "1.3"})";
          } else if (p.ruta == "/p/brimo-1.3.zip") {
            r.cuerpo = prueba::zipCon({{"brimo", "nuevo", S_IFREG | 0755}});
          } else {
            r.estado = 404;
          }
          return r;
        },
        prueba::tlsDePrueba());
    dir = prueba::carpetaLauncher();
    prueba::escribir(dir + "/config.json",
                     QJsonDocument(QJsonObject{{"manifiesto_url", servidor->url("/m.json").toString()},
                                               {"descargas_base", servidor->url("/p").toString()}})
                         .toJson());
    prueba::escribir(dir + "/versiones.json", R"({"launcher": "1.0", "brimo": "1.2"})");
  }

  // Answers the prompt with the button of that text, after noting what it said.
  void responder(const QString& boton) {
    prueba::alAbrirseUnDialogo([this, boton](QWidget* d) {
      auto* caja = qobject_cast<QMessageBox*>(d);
      ASSERT_NE(caja, nullptr);
      titulo = caja->windowTitle();
      texto = caja->text();
      formato = caja->textFormat();
      for (QAbstractButton* b : caja->buttons()) botones.append(b->text());
      porDefecto = caja->defaultButton() ? caja->defaultButton()->text() : QString();
      for (QAbstractButton* b : caja->buttons()) {
        if (b->text() == boton) b->click();
      }
    });
  }

  std::unique_ptr<ServidorHttp> servidor;
  QString dir;
  QString titulo, texto, porDefecto;
  Qt::TextFormat formato = Qt::AutoText;
  QStringList botones;
};

TEST_F(VentanaActualiza, OfreceYSiSeAceptaInstala) {
  responder("Actualizar ahora");
  VentanaLauncher ventana(dir);
  ASSERT_TRUE(prueba::esperarA([&] { return !ventana.statusBar()->currentMessage().isEmpty(); }, 10000));
  EXPECT_EQ(titulo, QString::fromUtf8("Hay una versión nueva de Velmora"));
  EXPECT_EQ(texto,
            QString::fromUtf8("Hay versiones nuevas para bajar:\n\nBrimo: de la 1.2 a la 1.3\nVelmora: de la 1.0 a la "
                              "1.1\n\nSe bajan solo las partes que cambiaron. Si ahora no es buen momento, te lo "
                              "volvemos a ofrecer la próxima vez que abras Velmora."));
  EXPECT_EQ(formato, Qt::PlainText);
  EXPECT_EQ(botones.size(), 2);
  EXPECT_TRUE(botones.contains(QString::fromUtf8("Más tarde")));
  EXPECT_EQ(porDefecto, "Actualizar ahora");
  // brimo installs; the launcher's package is missing and reported after it.
  EXPECT_EQ(ventana.statusBar()->currentMessage(), "Brimo actualizado a 1.3");
  ASSERT_TRUE(prueba::esperarA(
      [&] { return ventana.statusBar()->currentMessage().startsWith("No se pudo descargar Velmora 1.1: "); }, 10000));
  EXPECT_EQ(prueba::leer(dir + "/Brimo/brimo"), "nuevo");
}

TEST_F(VentanaActualiza, MasTardeNoInstalaNada) {
  responder(QString::fromUtf8("Más tarde"));
  VentanaLauncher ventana(dir);
  ASSERT_TRUE(prueba::esperarA([&] { return !titulo.isEmpty(); }, 10000));
  prueba::esperarA([] { return false; }, 300);
  EXPECT_FALSE(QFile::exists(dir + "/Brimo/brimo"));
  EXPECT_EQ(servidor->peticiones().size(), 1);
}

TEST_F(VentanaActualiza, UnEquipoDeLaEscuelaNoBuscaActualizaciones) {
  prueba::escribir(prueba::carpetaTemporal() + "/programdata/Zorvani/equipo.json", "{}");
  qputenv("ProgramData", QFile::encodeName(prueba::carpetaTemporal() + "/programdata"));
  prueba::escribir(dir + "/Brimo/brimo.viejo", "resto");
  VentanaLauncher ventana(dir);
  EXPECT_EQ(ventana.actualizador(), nullptr);
  prueba::esperarA([] { return false; }, 300);
  EXPECT_TRUE(servidor->peticiones().isEmpty());
  // The leftovers of an earlier update go at every start.
  EXPECT_FALSE(QFile::exists(dir + "/Brimo/brimo.viejo"));
}

}  // namespace
