/*
 * Drives the login form through its own widgets against a local HTTPS server, then checks what was
 * sent, what is shown and what the start signal carries. SetUp gives each test a new server,
 * client and view, so request counts start at zero. entrar fills both fields and presses Enter,
 * and esperarRespuesta waits until the view stops verifying; only then are members and server
 * messages read. Refusals the form decides by itself are checked right after entrar, and the
 * server's request list shows whether anything was sent.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <memory>

#include "ayuda_interfaz.h"
#include "interfaz/vista_login.h"
#include "nucleo/auth_ombrasal.h"
#include "soporte/servidor_http.h"

using namespace velmora;
using prueba::PeticionHttp;
using prueba::RespuestaHttp;
using prueba::ServidorHttp;

namespace {

// A school server over HTTPS with the core tests' certificate: user "ana" is "u-17", a "lento"
// answer trickles for about two seconds, password "mala" is refused, "sinid" and "sinnombre" get
// an answer without id or name.
class Login : public ::testing::Test {
protected:
  void SetUp() override {
    // Done before the client is built, since its requests go to a server that presents the test
    // certificate.
    prueba::confiarEnCertificadoDePrueba();
    servidor = std::make_unique<ServidorHttp>(
        [](const PeticionHttp& peticion) {
          const QJsonObject cuerpo = QJsonDocument::fromJson(peticion.cuerpo).object();
          const QString usuario = cuerpo.value("usuario").toString();
          RespuestaHttp r;
          if (cuerpo.value("clave").toString() == "mala") {
            r.estado = 401;
            return r;
          }
          // Token, id and name all derive from the user sent, so a result shows which request
          // produced it: "luis" gives "t-luis", "luis" and "LUIS". "ana" and "Ana" share one id,
          // which the duplicate test relies on.
          QJsonObject respuesta{{"token", "t-" + usuario},
                                {"id", usuario == "ana" || usuario == "Ana" ? "u-17" : usuario},
                                {"nombre", usuario.toUpper()}};
          if (usuario == "sinid") respuesta = QJsonObject{{"token", "t"}, {"id", ""}, {"nombre", ""}};
          if (usuario == "sinnombre") respuesta = QJsonObject{{"token", "t"}, {"id", "u-9"}, {"nombre", ""}};
          r.cuerpo = QJsonDocument(respuesta).toJson(QJsonDocument::Compact);
          // Only the sending is slowed; the answer is complete and valid, just late. The match is
          // by prefix.
          if (usuario.startsWith("lento")) r.goteoMs = 40;
          return r;
        },
        prueba::tlsDePrueba());
    cliente = std::make_unique<AuthOmbrasal>(servidor->url());
    vista = std::make_unique<VistaLogin>(cliente.get());
  }

  // Types a user and password and presses Enter in the password field.
  void entrar(const QString& usuario, const QString& clave = "s3creto") {
    vista->campoUsuario()->setText(usuario);
    vista->campoClave()->setText(clave);
    QTest::keyClick(vista->campoClave(), Qt::Key_Return);
  }

  // Gives false if the check still runs after 8000 ms, which leaves ample room for the slow
  // answer. With no check running it returns true at once, so success alone does not prove that a
  // request was made.
  bool esperarRespuesta() {
    return prueba::esperarA([&] { return !vista->verificando(); }, 8000);
  }

  // Members are destroyed in reverse order: the view goes before the client it points to, and the
  // client before its server.
  std::unique_ptr<ServidorHttp> servidor;
  std::unique_ptr<AuthOmbrasal> cliente;
  std::unique_ptr<VistaLogin> vista;
};

TEST_F(Login, EnviaElUsuarioSinEspaciosYLaClaveTalCualYLaBorraDelCampo) {
  entrar("  luis  ", "   ");
  // Read before the wait, so these lines describe the form while the check runs: the password is
  // cleared on sending, not when the answer comes.
  EXPECT_TRUE(vista->verificando());
  EXPECT_EQ(vista->mensaje()->text(), "Verificando...");
  EXPECT_FALSE(vista->botonEntrar()->isEnabled());
  EXPECT_TRUE(vista->campoClave()->text().isEmpty());
  ASSERT_TRUE(esperarRespuesta());
  // ASSERT rather than EXPECT, because first() below must not be called on an empty list.
  ASSERT_EQ(servidor->peticiones().size(), 1);
  const QJsonObject enviado = QJsonDocument::fromJson(servidor->peticiones().first().cuerpo).object();
  EXPECT_EQ(enviado.value("usuario").toString(), "luis");
  // Three blanks count as a password and arrive untouched, while "  luis  " lost its blanks.
  EXPECT_EQ(enviado.value("clave").toString(), "   ");
  ASSERT_EQ(vista->integrantes().size(), 1);
  EXPECT_EQ(vista->integrantes().first().id, "luis");
  EXPECT_EQ(vista->integrantes().first().nombre, "LUIS");
  EXPECT_EQ(vista->lista()->item(0)->text(), "LUIS");
  EXPECT_EQ(vista->botonEntrar()->text(), "Agregar otro integrante");
  // Once a member is in, the duration can no longer be changed.
  EXPECT_FALSE(vista->opcionDuracion()->isEnabled());
  EXPECT_FALSE(vista->campoDuracion()->isEnabled());
  EXPECT_TRUE(vista->campoUsuario()->text().isEmpty());
}

TEST_F(Login, UnFalloMuestraElMotivoConservaElUsuarioYBorraLaClave) {
  // The server answers 401 to this password, whoever the user is.
  entrar("luis", "mala");
  ASSERT_TRUE(esperarRespuesta());
  EXPECT_EQ(vista->mensaje()->text(), QString::fromUtf8("Usuario o contraseña incorrectos."));
  EXPECT_EQ(vista->campoUsuario()->text(), "luis");
  EXPECT_TRUE(vista->campoClave()->text().isEmpty());
  EXPECT_TRUE(vista->botonEntrar()->isEnabled());
  EXPECT_TRUE(vista->integrantes().isEmpty());
}

TEST_F(Login, ElPrimerMensajeNoMueveElFormulario) {
  vista->resize(760, 560);
  vista->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(vista.get()));
  // The list's position is the probe: a message label that took up room only once it had text
  // would push the list down.
  const int antes = vista->lista()->y();
  vista->botonEntrar()->click();  // empty fields
  ASSERT_EQ(vista->mensaje()->text(), QString::fromUtf8("Completá usuario y contraseña."));
  // Qt posts layout changes as events, so a shift would show only after the event loop has run.
  QTest::qWait(50);
  EXPECT_EQ(vista->lista()->y(), antes);
}

TEST_F(Login, CamposVaciosNoEnvianNada) {
  // A user of blanks counts as empty, as it is trimmed first; the password case needs a truly
  // empty text.
  const struct {
    const char* usuario;
    const char* clave;
  } casos[] = {{"", "x"}, {"   ", "x"}, {"ana", ""}};
  for (const auto& caso : casos) {
    entrar(caso.usuario, caso.clave);
    EXPECT_EQ(vista->mensaje()->text(), QString::fromUtf8("Completá usuario y contraseña.")) << caso.usuario;
    EXPECT_FALSE(vista->verificando());
  }
  EXPECT_TRUE(servidor->peticiones().isEmpty());
}

TEST_F(Login, LaMismaPersonaNoEntraDosVeces) {
  entrar("ana");
  ASSERT_TRUE(esperarRespuesta());
  ASSERT_EQ(vista->integrantes().size(), 1);
  // Her id differs from her typed name, so the two refusals below exercise separate comparisons.
  EXPECT_EQ(vista->integrantes().first().id, "u-17");
  // Refused before anything is sent: by her typed name and by her server id.
  for (const char* otraVez : {"ana", " u-17 "}) {
    entrar(otraVez);
    EXPECT_EQ(vista->mensaje()->text(), QString::fromUtf8("Esa persona ya está en la sesión.")) << otraVez;
    EXPECT_FALSE(vista->verificando());
  }
  EXPECT_EQ(servidor->peticiones().size(), 1);
  // Another letter case is sent; the server's id then tells it is the same person.
  entrar("Ana");
  ASSERT_TRUE(esperarRespuesta());
  // The count rises to 2 while the members stay at 1: this refusal comes after the answer, unlike
  // the two before.
  EXPECT_EQ(servidor->peticiones().size(), 2);
  EXPECT_EQ(vista->mensaje()->text(), QString::fromUtf8("Esa persona ya está en la sesión."));
  EXPECT_EQ(vista->integrantes().size(), 1);
}

TEST_F(Login, SinNombreSeMuestraElUsuarioEscritoYSinIdNoEntraNadie) {
  entrar(" sinnombre ");
  ASSERT_TRUE(esperarRespuesta());
  ASSERT_EQ(vista->integrantes().size(), 1);
  EXPECT_EQ(vista->integrantes().first().id, "u-9");
  // The name falls back to the typed user without its blanks, not to the id "u-9".
  EXPECT_EQ(vista->integrantes().first().nombre, "sinnombre");
  // The client refuses an answer that names no one.
  entrar("sinid");
  ASSERT_TRUE(esperarRespuesta());
  EXPECT_EQ(vista->mensaje()->text(), QString::fromUtf8("Respuesta inválida del servidor."));
  EXPECT_EQ(vista->integrantes().size(), 1);
}

TEST_F(Login, UnaVerificacionALaVez) {
  entrar("lento");
  // The slow answer keeps the check open long enough for the steps below to happen during it.
  ASSERT_TRUE(vista->verificando());
  // A second Enter, and the start button, do nothing while the first check runs.
  vista->campoUsuario()->setText("otro");
  vista->campoClave()->setText("x");
  QTest::keyClick(vista->campoClave(), Qt::Key_Return);
  EXPECT_FALSE(vista->botonEmpezar()->isEnabled());
  ASSERT_TRUE(esperarRespuesta());
  EXPECT_EQ(servidor->peticiones().size(), 1);
  ASSERT_EQ(vista->integrantes().size(), 1);
  // The member is who was sent, not what the field held when the answer came.
  EXPECT_EQ(vista->integrantes().first().id, "lento");
}

TEST_F(Login, UnaRespuestaTardiaNoEntraEnElFormularioSiguiente) {
  entrar("lento");
  // The first request must have reached the server before the reset; otherwise there might be no
  // late answer to ignore.
  ASSERT_TRUE(prueba::esperarA([&] { return servidor->peticiones().size() == 1; }));
  vista->reiniciar();
  // The reset frees the form at once, without waiting for the pending answer.
  EXPECT_FALSE(vista->verificando());
  EXPECT_TRUE(vista->botonEntrar()->isEnabled());
  entrar("luis");
  ASSERT_TRUE(esperarRespuesta());
  // Long enough for the trickled answer of the first form to have been sent in full.
  QTest::qWait(2500);
  ASSERT_EQ(vista->integrantes().size(), 1);
  EXPECT_EQ(vista->integrantes().first().id, "luis");
  QSignalSpy lista(vista.get(), &VistaLogin::sesionLista);
  // The token shows that nothing of the abandoned login was kept: it would be "t-lento" if the
  // late answer had counted.
  vista->botonEmpezar()->click();
  ASSERT_EQ(lista.size(), 1);
  EXPECT_EQ(lista.first().at(0).toString(), "t-luis");
}

TEST_F(Login, DuracionYTokenDelPrimerIntegrante) {
  const struct {
    bool conDuracion;
    int valor;
    int emitido;
  } casos[] = {{true, 90, 90}, {false, 90, 0}};
  for (const auto& caso : casos) {
    // Empties the previous round's members, so p1 is again the first one and no name is refused as
    // a duplicate.
    vista->reiniciar();
    vista->opcionDuracion()->setChecked(caso.conDuracion);
    EXPECT_EQ(vista->campoDuracion()->isEnabled(), caso.conDuracion);
    // The spin box takes a value even while disabled. The second case sets 90 and still expects 0,
    // since the unchecked option decides.
    vista->campoDuracion()->setValue(caso.valor);
    for (const char* usuario : {"p1", "p2", "p3"}) {
      entrar(usuario);
      ASSERT_TRUE(esperarRespuesta());
    }
    ASSERT_EQ(vista->integrantes().size(), 3);
    // A new spy in each round, so the expected count is one both times.
    QSignalSpy lista(vista.get(), &VistaLogin::sesionLista);
    vista->botonEmpezar()->click();
    ASSERT_EQ(lista.size(), 1);
    // The three members have different tokens; the session takes the one of whoever entered first.
    EXPECT_EQ(lista.first().at(0).toString(), "t-p1");
    EXPECT_EQ(lista.first().at(1).value<QList<Integrante>>().size(), 3);
    EXPECT_EQ(lista.first().at(2).toInt(), caso.emitido);
  }
}

TEST_F(Login, ReiniciarVaciaTodoMenosElValorDeLaDuracion) {
  vista->opcionDuracion()->setChecked(true);
  vista->campoDuracion()->setValue(200);
  entrar("luis");
  ASSERT_TRUE(esperarRespuesta());
  // The successful login already emptied this field, so it needs new text for the reset to have
  // something to clear.
  vista->campoUsuario()->setText("x");
  vista->reiniciar();
  EXPECT_TRUE(vista->integrantes().isEmpty());
  EXPECT_EQ(vista->lista()->count(), 0);
  EXPECT_TRUE(vista->campoUsuario()->text().isEmpty());
  EXPECT_FALSE(vista->opcionDuracion()->isChecked());
  EXPECT_FALSE(vista->campoDuracion()->isEnabled());
  // The option is unchecked but its number stays, ready for the next time it is checked.
  EXPECT_EQ(vista->campoDuracion()->value(), 200);
  EXPECT_EQ(vista->botonEntrar()->text(), "Entrar");
  EXPECT_FALSE(vista->botonEmpezar()->isEnabled());
}

}  // namespace
