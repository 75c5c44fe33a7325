/*
 * Checks the text search and the window's find-and-replace panel. The first cases call the search
 * functions directly on strings and on a document built by hand. The later ones drive a whole
 * window, typing through its editor, setting the panel's fields and reading back the count label
 * and the joined document text.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "interfaz/tests/soporte.h"
#include "interfaz/buscar.h"
#include "interfaz/ventana.h"

namespace {

using interfaz::buscarCoincidencias;

TEST(Buscar, PliegueSinSalirseDelTexto) {
  // Á is folded, while Ω stays as it is although it has a lowercase form.
  EXPECT_EQ(interfaz::aMinusculaBuscar("ÁRBOL ß Ω"), "árbol ß Ω");
  EXPECT_EQ(interfaz::aMinusculaBuscar("AB\xC3"), "ab\xC3");  // a trailing 0xC3 is read no further
  // The literal is split because a hex escape would otherwise take the A as one more digit. The A
  // after a lone 0xC3 is expected to stay uppercase.
  EXPECT_EQ(interfaz::aMinusculaBuscar("\xC3" "A"), "\xC3" "A");
}

TEST(Buscar, CoincidenciasSinSolaparseEnTextoYTablas) {
  nucleo::Documento d;
  auto& p = std::get<nucleo::Parrafo>(d.secciones[0].nodos[0]);
  // The runs join as "banana Árbol árbol". "ana" fits at 1 and at 3, but those overlap, so only
  // the one at 1 counts, and it crosses from one run into the next.
  p.fragmentos = {{"ban", {}}, {"ana Árbol árbol", {}}};
  nucleo::NodoTabla t = nucleo::tablaNueva(1, 2, 300);
  t.celdas[0][1].parrafo.fragmentos[0].texto = "ÁRBOL";
  d.secciones[0].nodos.emplace_back(t);
  const auto ana = buscarCoincidencias(d, "ana", false);
  ASSERT_EQ(ana.size(), 1u);
  EXPECT_EQ(ana[0].inicio, 1);
  // Two matches in the paragraph and one in the table cell; with exact case only the cell is left.
  EXPECT_EQ(buscarCoincidencias(d, "ÁRBOL", false).size(), 3u);
  const auto exacta = buscarCoincidencias(d, "ÁRBOL", true);
  ASSERT_EQ(exacta.size(), 1u);
  EXPECT_EQ(exacta[0].bloque, 1);
  EXPECT_EQ(exacta[0].columna, 1);
  EXPECT_TRUE(buscarCoincidencias(d, "", false).empty());
}

TEST(Buscar, ReemplazarTodoEsUnSoloPasoAunConMasDeQuinceCoincidencias) {
  interfaz::VentanaPrincipal v;
  std::string original;
  for (int i = 0; i < 20; ++i) original += "a b ";
  v.editor.insertarTexto("previo ");
  v.editor.insertarTexto(original);
  v.abrirBuscar();
  v.campoBuscar->setText("a");
  EXPECT_EQ(v.etiquetaBuscar->text(), "20 coincidencias");
  // The replacement contains the searched text, so a pass that searched its own output again would
  // not end with 20 replacements.
  v.campoReemplazar->setText("aa");
  v.reemplazarTodo();
  EXPECT_EQ(v.etiquetaBuscar->text(), "20 reemplazos");
  std::string doble = "previo ";
  for (int i = 0; i < 20; ++i) doble += "aa b ";
  EXPECT_EQ(texto(v.documento), doble);
  v.editor.deshacer();
  EXPECT_EQ(texto(v.documento), "previo " + original);
  v.editor.deshacer();  // the typing before it is still in the history
  EXPECT_EQ(texto(v.documento), "previo ");
  v.editor.rehacer();
  v.editor.rehacer();
  EXPECT_EQ(texto(v.documento), doble);
  v.documento.modificado = false;
}

TEST(Buscar, SiguienteDesdeElCursorYVuelta) {
  interfaz::VentanaPrincipal v;
  v.editor.insertarTexto("uno x dos x tres x");
  v.editor.colocarCursor({0, 0, 7, -1, -1, 0}, false);  // between the first and the second "x"
  v.abrirBuscar();
  v.campoBuscar->setText("x");
  // The "x" letters stand at 4, 10 and 17, so from 7 the next one is the second; after the third
  // the search wraps to the first.
  v.buscarSiguiente();
  EXPECT_EQ(v.etiquetaBuscar->text(), "2 de 3 coincidencias");
  v.buscarSiguiente();
  EXPECT_EQ(v.etiquetaBuscar->text(), "3 de 3 coincidencias");
  v.buscarSiguiente();
  EXPECT_EQ(v.etiquetaBuscar->text(), "1 de 3 coincidencias");
  v.campoReemplazar->setText("y");
  // Replaces the current match, the first, and moves on: the old second match becomes 1 of 2.
  v.reemplazar();
  EXPECT_EQ(texto(v.documento), "uno y dos x tres x");
  EXPECT_EQ(v.etiquetaBuscar->text(), "1 de 2 coincidencias");
  QTest::keyClick(v.campoReemplazar, Qt::Key_Escape);
  EXPECT_FALSE(v.panelBuscar->isVisible());
  v.documento.modificado = false;
}

}  // namespace
