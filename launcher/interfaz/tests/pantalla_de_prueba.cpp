// The launcher's window tests run on the smallest screen a class uses, 1024 x 600, instead of the
// offscreen platform's square 800 x 800: set before the test main creates the application.
#include <QByteArray>
#include <QtGlobal>

namespace {

const bool kPantallaPequena = [] {
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VELMORA_DATOS_INTERFAZ "/pantalla_1024x600.json");
  }
  return true;
}();

}  // namespace
