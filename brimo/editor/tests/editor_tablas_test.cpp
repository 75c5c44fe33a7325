/*
 * Checks table editing: inserting, deleting and merging cells, moving by Tab, arithmetic over
 * cells, sizes and cell style. Most tests put a table at node 1 between two paragraphs, place the
 * caret or a cell selection, run one command and read the cells back. A merge shows up as a span
 * on the top-left cell and a covered flag on the others. Undo step counts tell recorded commands
 * apart from the direct ones used while dragging.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "editor_ayuda.h"

using editor::Editor;
using namespace prueba;

namespace {

// Selects the cell rectangle from (f0, c0) to (f1, c1) of the table at node 1.
void seleccionarCeldas(Editor& e, int f0, int c0, int f1, int c1) {
  // The caret ends in (f1, c1), which matters for commands that act on the caret's cell and not on
  // the whole rectangle.
  e.colocarCursor(pos(0, 1, 0, f0, c0), false);
  e.colocarCursor(pos(0, 1, 0, f1, c1), true);
}

// Writes the document out and reads it back; the reader returns 0 when it accepts the bytes.
bool legible(const nucleo::Documento& d) {
  const auto b = bytes(d);
  std::vector<nucleo::Seccion> s;
  return nucleo::Serializador::desdeBytes(b.data(), b.size(), s) == 0;
}

}  // namespace

TEST(EditorTablas, InsertarTablaExigeTamanoYCursorFueraDeTablas) {
  auto d = documentoCon({p("uno"), tabla(1, 1)});
  const auto antes = bytes(d);
  Editor e(d);
  // Zero rows, 501 rows and 65 columns are refused, and so is a valid size while the caret is in a
  // cell. None of the four calls may alter a byte.
  e.insertarTabla(0, 3);
  e.insertarTabla(501, 1);
  e.insertarTabla(1, 65);
  e.colocarCursor(pos(0, 1, 0, 0, 0), false);
  e.insertarTabla(2, 2);
  EXPECT_EQ(bytes(d), antes);
  e.colocarCursor(pos(0, 0, 1), false);
  e.insertarTabla(2, 3);
  EXPECT_EQ(e.cursor, pos(0, 1, 0, 0, 0));
  EXPECT_EQ(e.contexto, 1);
  // Three columns identify the new table, since the old one has a single column and has moved
  // further down.
  EXPECT_EQ(tablaDe(d, 1).columnas, 3);
}

// Tab in the last cell adds a row and goes to its first cell. One undo takes the row away again.
TEST(EditorTablas, TabEnLaUltimaCeldaAgregaUnaFila) {
  auto d = documentoCon({p(""), tabla(2, 2, {"a", "b", "c", "d"}), p("")});
  Editor e(d);
  e.colocarCursor(pos(0, 1, 1, 1, 1), false);
  e.celdaSiguiente();
  EXPECT_EQ(tablaDe(d, 1).filas, 3);
  EXPECT_EQ(e.cursor, pos(0, 1, 0, 2, 0));
  EXPECT_FALSE(e.haySeleccion);
  e.deshacer();
  EXPECT_EQ(tablaDe(d, 1).filas, 2);
}

TEST(EditorTablas, TabSeleccionaElTextoDeLaCeldaYShiftTabEnLaPrimeraNoHaceNada) {
  auto d = documentoCon({p(""), tabla(2, 2, {"a", "bcd", "", ""}), p("")});
  Editor e(d);
  e.colocarCursor(pos(0, 1, 0, 0, 0), false);
  e.celdaSiguiente();
  EXPECT_TRUE(e.haySeleccion);
  EXPECT_EQ(e.textoSeleccionado(), "bcd");
  // The next cell is empty, so Tab arrives there with no selection to show.
  e.celdaSiguiente();
  EXPECT_FALSE(e.haySeleccion);
  e.colocarCursor(pos(0, 1, 0, 0, 0), false);
  e.celdaAnterior();
  EXPECT_EQ(e.cursor, pos(0, 1, 0, 0, 0));
}

// A table cannot be left without rows or columns, so removing the only one removes the node and
// the caret goes back to ordinary text with row -1.
TEST(EditorTablas, BorrarLaUnicaFilaOColumnaBorraLaTabla) {
  for (bool fila : {true, false}) {
    auto d = documentoCon({p("uno"), fila ? tabla(1, 3) : tabla(3, 1), p("dos")});
    Editor e(d);
    e.colocarCursor(pos(0, 1, 0, 0, 0), false);
    fila ? e.eliminarFilaTabla() : e.eliminarColumnaTabla();
    ASSERT_EQ(d.secciones[0].nodos.size(), 2u);
    EXPECT_EQ(e.contexto, 0);
    EXPECT_EQ(e.cursor.fila, -1);
  }
}

// Merging joins the texts in reading order with a space between them and empties the covered
// cells. Dividing frees those cells again but does not share the words out: the joined text stays
// in the top-left cell.
TEST(EditorTablas, FusionarJuntaLasPalabrasYDividirLasDejaArribaALaIzquierda) {
  auto d = documentoCon({p(""), tabla(2, 2, {"uno", "dos", "tres", "cuatro"}), p("")});
  Editor e(d);
  seleccionarCeldas(e, 0, 0, 1, 1);
  ASSERT_TRUE(e.puedeFusionar());
  e.fusionarCeldas();
  EXPECT_EQ(textoCelda(d, 1, 0, 0), "uno dos tres cuatro");
  const auto& t = tablaDe(d, 1);
  EXPECT_EQ(t.celdas[0][0].filasAbarcadas, 2);
  EXPECT_TRUE(t.celdas[1][1].cubierta);
  EXPECT_EQ(textoCelda(d, 1, 1, 1), "");
  EXPECT_EQ(e.cursor, pos(0, 1, 0, 0, 0));
  EXPECT_TRUE(e.puedeDividir());
  e.dividirCelda();
  EXPECT_FALSE(tablaDe(d, 1).celdas[1][1].cubierta);
  EXPECT_EQ(textoCelda(d, 1, 0, 0), "uno dos tres cuatro");
  EXPECT_FALSE(e.puedeDividir());
}

// The first merge takes rows 0 to 1 and columns 1 to 2. The second selection, rows 1 to 2 and
// columns 0 to 1, cuts through it and grows until it holds the block whole, giving 3 by 3.
TEST(EditorTablas, FusionarSobreMediaCombinacionLaIncluyeEntera) {
  auto d = documentoCon({p(""), tabla(3, 3), p("")});
  Editor e(d);
  seleccionarCeldas(e, 0, 1, 1, 2);
  e.fusionarCeldas();
  seleccionarCeldas(e, 1, 0, 2, 1);
  e.fusionarCeldas();
  const auto& t = tablaDe(d, 1);
  EXPECT_EQ(t.celdas[0][0].filasAbarcadas, 3);
  EXPECT_EQ(t.celdas[0][0].columnasAbarcadas, 3);
}

TEST(EditorTablas, OperarCeldasEscribeConComaDecimalEnCualquierLocale) {
  // Comma and point both work as decimal mark and inner spaces are dropped, so -2, " 3 5 " and 1e1
  // add up to 43. Words, nan, inf, hexadecimal, mixed separators, a currency sign and 1e400, which
  // overflows a double, are left out of the sum.
  struct Caso {
    std::vector<std::string> celdas;
    // Resta takes the later cells from the first: 10 - 2,5 - 1 = 6,5. Promedio divides by the
    // cells that hold numbers, so 1, 2 and a blank give 1,5. Contar includes words but not blank
    // cells.
    Editor::OperacionTabla op;
    // Results have at most two decimals and no trailing zeros, so 7/3 gives 2,33. A sum of -0,001
    // rounds to 0 and must not come out with a minus sign.
    const char* esperado;
  } casos[] = {
      {{"1,5", "2,25", "palabra"}, Editor::OperacionTabla::Suma, "3,75"},
      {{"1,5", "2,25", "palabra"}, Editor::OperacionTabla::Contar, "3"},
      {{"10", "2,5", "1"}, Editor::OperacionTabla::Resta, "6,5"},
      {{"1", "2", ""}, Editor::OperacionTabla::Promedio, "1,5"},
      {{"1", "2", "4"}, Editor::OperacionTabla::Promedio, "2,33"},
      {{"-2", " 3 5 ", "1e1"}, Editor::OperacionTabla::Suma, "43"},
      {{"nan", "inf", "0x10"}, Editor::OperacionTabla::Suma, "0"},
      {{"infinity", "1.234,5", "5$"}, Editor::OperacionTabla::Suma, "0"},
      {{"+.5", "1.", "-0,5"}, Editor::OperacionTabla::Suma, "1"},
      {{"1", "1", ""}, Editor::OperacionTabla::Resta, "0"},
      {{"0,001", "-0,002", ""}, Editor::OperacionTabla::Suma, "0"},
      {{"1e400", "2", ""}, Editor::OperacionTabla::Suma, "2"},
      {{"", "  ", ""}, Editor::OperacionTabla::Contar, "0"},
  };
  // The second locale uses a decimal comma, which changes what the C number functions read and
  // print. It must be installed on the machine, as setlocale returns null otherwise.
  for (const char* locale : {"C", "es_AR.UTF-8"}) {
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    for (const Caso& c : casos) {
      std::vector<std::string> textos = c.celdas;
      textos.resize(6);
      auto d = documentoCon({p(""), tabla(2, 4, {textos[0], textos[1], textos[2], "", "", "", "", ""}), p("")});
      Editor e(d);
      seleccionarCeldas(e, 0, 0, 0, 2);
      ASSERT_TRUE(e.operarCeldas(c.op));
      EXPECT_EQ(textoCelda(d, 1, 0, 3), c.esperado) << locale << " " << c.celdas[0];
      // The caret stands after the written result in the cell to the right of the selection;
      // "3,75" gives offset 4.
      EXPECT_EQ(e.cursor, pos(0, 1, int(std::string(c.esperado).size()), 0, 3));
      EXPECT_FALSE(e.haySeleccion);
    }
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_ALL, "C");
}

// The selection fills row 0 and leaves no cell to its right, so the sum goes below its first
// column, into (1, 0). From the last row there is no room on either side: the call returns false
// and keeps both selection and document.
TEST(EditorTablas, OperarCeldasEscribeDebajoOFallaAlFinalDeLaTabla) {
  auto d = documentoCon({p(""), tabla(2, 2, {"1", "2", "3", "4"}), p("")});
  Editor e(d);
  seleccionarCeldas(e, 0, 0, 0, 1);
  EXPECT_TRUE(e.operarCeldas(Editor::OperacionTabla::Suma));
  EXPECT_EQ(textoCelda(d, 1, 1, 0), "3");
  seleccionarCeldas(e, 1, 0, 1, 1);
  const auto antes = bytes(d);
  EXPECT_FALSE(e.operarCeldas(Editor::OperacionTabla::Suma));
  EXPECT_TRUE(e.haySeleccion);
  EXPECT_EQ(bytes(d), antes);
}

TEST(EditorTablas, AnchosYAltosSoloReemplazanLoQueSeDa) {
  auto d = documentoCon({p(""), tabla(5, 3), p("")});
  auto& t = tablaDe(d, 1);
  t.anchos = {100, 100, 100};
  t.altos = {7, 8};
  Editor e(d);
  // Widths that are zero or negative keep the old value, and the fourth has no column to go to, so
  // only the 50 counts.
  e.redimensionarColumnas(0, 1, {0, 50, -3, 80});
  EXPECT_EQ(t.anchos, (std::vector<float>{100, 50, 100}));
  // For heights zero is a value of its own, and the list is filled with zeros up to the five rows.
  // The direct call adds no step.
  e.redimensionarFilasDirecto(0, 1, {10, 0, 30});
  EXPECT_EQ(t.altos, (std::vector<float>{10, 0, 30, 0, 0}));
  EXPECT_EQ(pasos(e), 1u);
  e.redimensionarFilas(0, 0, {5});
  // Node 0 is a paragraph and node 9 does not exist; neither call leaves a step.
  e.redimensionarFilas(0, 9, {5});
  EXPECT_EQ(pasos(e), 1u);
}

TEST(EditorTablas, ArrastrarUnBordeEsUnSoloPaso) {
  auto d = documentoCon({p(""), tabla(1, 2), p("")});
  auto& t = tablaDe(d, 1);
  t.anchos = {200, 200};
  Editor e(d);
  d.modificado = false;
  for (float w : {210.0f, 230.0f, 250.0f}) e.redimensionarColumnasDirecto(0, 1, {w, 400 - w});
  EXPECT_TRUE(d.modificado);
  EXPECT_EQ(pasos(e), 0u);
  // The starting widths go back in before the recorded call, because undo returns to what the
  // table held when that call ran. Without this line it would return to the last dragged widths,
  // 250 and 150.
  e.redimensionarColumnasDirecto(0, 1, {200, 200});
  e.redimensionarColumnas(0, 1, {250, 150});
  EXPECT_EQ(pasos(e), 1u);
  e.deshacer();
  EXPECT_EQ(tablaDe(d, 1).anchos, (std::vector<float>{200, 200}));
}

// The file reader refuses tables past 500 rows or 64 columns: the editor must not make them.
TEST(EditorTablas, LaTablaNoCreceMasAllaDeLoQueElLectorAcepta) {
  struct Caso {
    const char* nombre;
    int filas, columnas;
    void (*operar)(Editor&);
  } casos[] = {
      {"Tab en la última celda", nucleo::kMaxFilasTabla, 1, [](Editor& e) { e.celdaSiguiente(); }},
      {"fila debajo", nucleo::kMaxFilasTabla, 1, [](Editor& e) { e.insertarFilaTabla(true); }},
      {"fila arriba", nucleo::kMaxFilasTabla, 1, [](Editor& e) { e.insertarFilaTabla(false); }},
      {"columna a la derecha", 1, nucleo::kMaxColumnasTabla, [](Editor& e) { e.insertarColumnaTabla(true); }},
      {"columna a la izquierda", 1, nucleo::kMaxColumnasTabla, [](Editor& e) { e.insertarColumnaTabla(false); }},
  };
  for (const Caso& c : casos) {
    auto d = documentoCon({p(""), tabla(c.filas, c.columnas), p("")});
    const auto antes = bytes(d);
    Editor e(d);
    // In the last cell Tab would normally add a row, so this place puts all five operations up
    // against the limit.
    e.colocarCursor(pos(0, 1, 0, c.filas - 1, c.columnas - 1), false);
    c.operar(e);
    EXPECT_EQ(bytes(d), antes) << c.nombre;
    EXPECT_EQ(pasos(e), 0u) << c.nombre;
    EXPECT_EQ(e.cursor.fila, c.filas - 1) << c.nombre;
    EXPECT_TRUE(legible(d)) << c.nombre;
  }
}

// A block spanning rows r and r+1 from column 0 used to send Tab and Right from the end of row r
// back to its own cell, so the rest of row r+1 could not be reached by keys.
TEST(EditorTablas, TabYDerechaNoQuedanAtrapadosPorUnaCombinacionDeFilas) {
  auto d = documentoCon({p("antes"), tabla(3, 3), p("después")});
  Editor e(d);
  seleccionarCeldas(e, 0, 0, 1, 0);
  e.fusionarCeldas();
  ASSERT_EQ(tablaDe(d, 1).celdas[0][0].filasAbarcadas, 2);

  // After (0, 2) comes (1, 0) in reading order, but the merged block covers it, so the caret must
  // go on to (1, 1).
  e.colocarCursor(pos(0, 1, 0, 0, 2), false);
  e.celdaSiguiente();
  EXPECT_EQ(e.cursor, pos(0, 1, 0, 1, 1));
  e.colocarCursor(pos(0, 1, 0, 0, 2), false);
  e.moverDerecha(false);
  EXPECT_EQ(e.cursor, pos(0, 1, 0, 1, 1));

  // Walking the table by Tab and by Shift+Tab visits every free cell once, in reading order.
  std::vector<std::pair<int, int>> adelante, atras;
  e.colocarCursor(pos(0, 1, 0, 0, 0), false);
  // Each cell is noted before the move, so the eighth Tab leaves the last cell and adds a fourth
  // row. The walk back therefore starts from an explicit (2, 2).
  for (int i = 0; i < 8; ++i, e.celdaSiguiente()) adelante.emplace_back(e.cursor.fila, e.cursor.columna);
  const std::vector<std::pair<int, int>> esperado{{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};
  EXPECT_EQ(adelante, esperado);
  e.colocarCursor(pos(0, 1, 0, 2, 2), false);
  for (int i = 0; i < 8; ++i, e.celdaAnterior()) atras.emplace_back(e.cursor.fila, e.cursor.columna);
  EXPECT_EQ(atras, decltype(atras)(esperado.rbegin(), esperado.rend()));

  e.colocarCursor(pos(0, 1, 0, 0, 0), false);
  // The block fills rows 0 and 1, so moving down from it lands on row 2.
  e.moverAbajo(false);
  EXPECT_EQ(e.cursor, pos(0, 1, 0, 2, 0));
}

TEST(EditorTablas, ColorYAlineacionSoloEnLaCeldaDelCursor) {
  auto d = documentoCon({p(""), tabla(2, 2), p("")});
  Editor e(d);
  // The selection ends at (1, 1), so the caret is there and only that cell takes the colour and
  // the alignment.
  seleccionarCeldas(e, 0, 0, 1, 1);
  e.aplicarColorCelda(0xFFFF0000u);
  e.aplicarAlineacionCelda(nucleo::AlineacionCeldaV::Abajo);
  const auto& t = tablaDe(d, 1);
  EXPECT_EQ(t.celdas[1][1].fondo, 0xFFFF0000u);
  EXPECT_EQ(t.celdas[1][1].alineacionV, nucleo::AlineacionCeldaV::Abajo);
  EXPECT_EQ(t.celdas[0][0].fondo, 0u);
}
