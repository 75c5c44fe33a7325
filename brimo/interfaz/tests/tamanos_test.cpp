/*
 * Checks the font size list and how the toolbar follows the editor. The first case calls the size
 * functions on a fixed list. The others use a real window, act on its combo box and buttons, and
 * compare the editor's current format and the number of undo steps.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "interfaz/tamanos.h"
#include "interfaz/tests/soporte.h"
#include "interfaz/ventana.h"

namespace {

const QStringList kLista = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "24", "28", "32", "36", "48", "72"};

// Sizes are compared as numbers, also when they are not in the list: 13 goes up to 14 and down to
// 12, and 100 can only go down, to 72. An empty field counts as 0, so growing gives 8.
TEST(Tamanos, AgrandarNuncaAchicaYElPasoSigueElOrdenNumerico) {
  struct Caso {
    const char* actual;
    bool agrandar;
    const char* esperado;  // nullptr: nothing moves
  } casos[] = {
      {"12", true, "14"}, {"12", false, "11"}, {"72", true, nullptr}, {"8", false, nullptr},
      {"13", true, "14"}, {"13", false, "12"}, {"100", true, nullptr}, {"100", false, "72"},
      {"", true, "8"},    {"10,5", true, "11"}, {"10.5", false, "10"},
  };
  for (const Caso& c : casos) {
    const int i = interfaz::pasoTamano(kLista, c.actual, c.agrandar);
    if (!c.esperado) EXPECT_EQ(i, -1) << c.actual;
    else EXPECT_EQ(kLista.value(i), c.esperado) << c.actual << (c.agrandar ? " +" : " -");
  }
  // The place where 13 would be inserted: 8 to 12 fill positions 0 to 4, so it goes to 5, before
  // 14.
  EXPECT_EQ(interfaz::posicionTamano(kLista, 13.0f), 5);
  EXPECT_FLOAT_EQ(interfaz::valorTamano("10,5"), 10.5f);
  EXPECT_FLOAT_EQ(interfaz::valorTamano("abc"), 0.0f);
}

int pasos(interfaz::VentanaPrincipal& v) { return pasosDeshacer(v.editor); }

TEST(Tamanos, EnterEnElCampoAplicaUnaVezYElTamanoEscritoQuedaEnOrden) {
  interfaz::VentanaPrincipal v;
  v.show();
  v.editor.insertarTexto("hola");
  v.editor.seleccionarTodo();
  const int antes = pasos(v);
  v.comboTamano->setFocus();
  // Selected so that the typed digits replace the shown size instead of joining it.
  v.comboTamano->lineEdit()->selectAll();
  QTest::keyClicks(v.comboTamano->lineEdit(), "13");
  QTest::keyClick(v.comboTamano->lineEdit(), Qt::Key_Return);
  EXPECT_FLOAT_EQ(v.editor.formatoActual().tamano, 13.0f);
  // Exactly one more step: Enter must not apply the size twice.
  EXPECT_EQ(pasos(v), antes + 1);
  // The typed size joins the list in numeric order and pushes 14 to position 6.
  EXPECT_EQ(v.comboTamano->itemText(5), "13");
  EXPECT_EQ(v.comboTamano->itemText(6), "14");
  // Enter again with the same size changes nothing.
  QTest::keyClick(v.comboTamano->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(pasos(v), antes + 1);
  v.documento.modificado = false;
}

TEST(Tamanos, LaBarraMuestraElFormatoDelCursor) {
  interfaz::VentanaPrincipal v;
  v.editor.insertarTexto("hola");
  v.editor.seleccionarTodo();
  v.btnNegrita->click();
  EXPECT_TRUE(v.editor.formatoActual().negrita);
  EXPECT_TRUE(v.btnNegrita->isChecked());
  v.botonesAlineacion[1]->click();
  EXPECT_TRUE(v.botonesAlineacion[1]->isChecked());
  EXPECT_FALSE(v.botonesAlineacion[0]->isChecked());
  // Checked before the clicks below, because click() does nothing on a disabled button.
  EXPECT_TRUE(v.btnDeshacer->isEnabled());
  // Undo runs backwards: the first click takes back the alignment and the second the bold, and the
  // button must follow without being clicked itself.
  v.btnDeshacer->click();
  v.btnDeshacer->click();
  EXPECT_FALSE(v.editor.formatoActual().negrita);
  EXPECT_FALSE(v.btnNegrita->isChecked());
  v.documento.modificado = false;
}

}  // namespace
