#include "shared/interfaz/arranque.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

struct VentanaContada : QWidget {
  bool* destruida;
  explicit VentanaContada(bool* d) : destruida(d) {}
  ~VentanaContada() override { *destruida = true; }
};

// Closed through itself, the window is left to the system and only its locks are released;
// ended any other way (the loop left with the window still open), it is torn down as usual.
TEST(Arranque, UnaVentanaCerradaNoSeDesarmaPiezaPorPieza) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  struct Caso {
    const char* nombre;
    bool cerrar;  // close the window, or quit with it open
    bool destruida, soltada;
  };
  const Caso casos[] = {{"abierta", false, true, false}, {"cerrada", true, false, true}};
  for (const Caso& c : casos) {
    bool destruida = false, soltada = false;
    auto* v = new VentanaContada(&destruida);
    v->show();
    QTimer::singleShot(0, v, [v, &c] {
      if (c.cerrar) v->close();
      else QCoreApplication::exit(3);  // quit() would close the window first
    });
    const int estado = zorvani::ejecutarHastaCerrar(*app, v, [&] { soltada = true; });
    EXPECT_EQ(estado, c.cerrar ? 0 : 3) << c.nombre;
    EXPECT_EQ(destruida, c.destruida) << c.nombre;
    EXPECT_EQ(soltada, c.soltada) << c.nombre;
    if (!destruida) delete v;  // the test process goes on
  }
}

}  // namespace
