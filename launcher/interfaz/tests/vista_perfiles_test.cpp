/*
 * Checks the list of local profiles: its rows and colour dots, the signal sent when one is chosen,
 * and creation through the name dialog. Profiles are stored outside the view, so the tests create
 * them first and call refrescar to show them. The dialog's answer has to be arranged before
 * crearPerfil, whose result is checked as soon as it returns.
 */
#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "ayuda_interfaz.h"
#include "interfaz/vista_perfiles.h"
#include "nucleo/perfiles_locales.h"

using namespace velmora;

namespace {

// Types `nombre` into the name dialog and accepts it (or cancels it).
void responderNombre(const QString& nombre, bool aceptar = true) {
  // Captured by value: the lambda runs after this function has returned, when a temporary passed
  // as the name is gone.
  prueba::alAbrirseUnDialogo([nombre, aceptar](QWidget* dialogo) {
    auto* entrada = qobject_cast<QInputDialog*>(dialogo);
    ASSERT_NE(entrada, nullptr);
    EXPECT_EQ(entrada->windowTitle(), "Nuevo perfil");
    EXPECT_EQ(entrada->labelText(), "Nombre:");
    entrada->setTextValue(nombre);
    aceptar ? entrada->accept() : entrada->reject();
  });
}

TEST(VistaPerfiles, UnaFilaPorPerfilConSuPuntoDeColor) {
  for (const char* nombre : {"Ana", "Luis", "Sol"}) PerfilesLocales::crear(nombre);
  VistaPerfiles vista;
  vista.refrescar();
  ASSERT_EQ(vista.lista()->count(), 3);
  const char* nombres[] = {"Ana", "Luis", "Sol"};
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(vista.lista()->item(n)->text(), nombres[n]);
    const QImage punto = vista.lista()->item(n)->icon().pixmap(24, 24).toImage();
    // Colours follow creation order here: row n has entry n. The centre of the 24x24 icon is
    // inside the dot and its corner is transparent.
    EXPECT_EQ(punto.pixelColor(12, 12), QColor::fromString(kColores.at(n))) << n;
    EXPECT_EQ(punto.pixelColor(0, 0).alpha(), 0);
  }
  QSignalSpy elegido(&vista, &VistaPerfiles::perfilElegido);
  // With three rows, 3 is just past the end and -1 is Qt's "no row"; neither may choose a profile.
  vista.elegirFila(3);
  vista.elegirFila(-1);
  EXPECT_TRUE(elegido.isEmpty());
  vista.lista()->setCurrentRow(1);
  emit vista.lista()->itemActivated(vista.lista()->item(1));
  ASSERT_EQ(elegido.size(), 1);
  EXPECT_EQ(elegido.first().at(0).value<Perfil>().nombre, "Luis");
}

TEST(VistaPerfiles, CrearPerfil) {
  // Blanks alone create nothing even when accepted, nor does a good name when cancelled. The last
  // case loses its outer blanks but keeps the inner one.
  const struct {
    const char* escrito;
    bool aceptar;
    const char* creado;  // nullptr: nothing created, nothing chosen
  } casos[] = {{"   ", true, nullptr}, {"Ana", false, nullptr}, {"  Ana María  ", true, "Ana María"}};
  for (const auto& caso : casos) {
    VistaPerfiles vista;
    PerfilesLocales::crear("Primero");
    vista.refrescar();
    // Counted after the refresh, so profiles left by earlier rounds do not affect the comparison.
    const int antes = vista.lista()->count();
    QSignalSpy elegido(&vista, &VistaPerfiles::perfilElegido);
    responderNombre(QString::fromUtf8(caso.escrito), caso.aceptar);
    vista.crearPerfil();
    if (!caso.creado) {
      EXPECT_TRUE(elegido.isEmpty()) << caso.escrito;
      EXPECT_EQ(vista.lista()->count(), antes);
      continue;
    }
    ASSERT_EQ(elegido.size(), 1);
    EXPECT_EQ(elegido.first().at(0).value<Perfil>().nombre, QString::fromUtf8(caso.creado));
    ASSERT_EQ(vista.lista()->count(), antes + 1);
    // Row numbers start at 0, so the old count is the index of the new last row.
    EXPECT_EQ(vista.lista()->item(antes)->text(), QString::fromUtf8(caso.creado));
  }
}

}  // namespace
