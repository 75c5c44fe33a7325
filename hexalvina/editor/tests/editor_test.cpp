/*
 * Exercises the editor's selection, undo history, content deletion, unmerging and resizing by
 * calling Editor methods and then reading the state they leave. Each test builds its own Banco,
 * whose ed works on the same workbook that b.libro and b.hoja() expose, so cells and merges can be
 * prepared without going through the editor. Such preparation leaves no undo snapshot, so the
 * expected stack sizes count only edits made through b.ed.
 */
#include <gtest/gtest.h>

#include "prueba_editor.h"

using nucleo::Fusion;

TEST(Seleccion, UnaCeldaDeUnaFusionSeleccionaSuEsquina) {
  Banco b;
  b.hoja().fusionar(1, 1, 2, 2);  // B2:C3
  b.ed.seleccionar(2, 2);
  EXPECT_EQ(b.ed.seleccion().fila1, 1);
  EXPECT_EQ(b.ed.colActiva, 1);
  struct Caso {
    int dFila, dCol;
    bool extender;
    int fila, col;
  };
  const Caso casos[] = {
      {1, 0, false, 3, 1},   // B4: leaves the block from its bottom edge
      {0, 1, false, 1, 3},   // D2
      {-1, 0, false, 0, 1},  // B1
      {1, 0, true, 2, 1},    // Shift: B3, inside the block
  };
  for (const Caso& c : casos) {
    // Every case restarts at the block's corner. Without Shift, one row down from B2:C3 is row
    // index 3, not 2, and the anchor follows. With Shift the step is a single cell, to row 2, and
    // the anchor stays at row 1.
    b.ed.seleccionar(1, 1);
    b.ed.moverActiva(c.dFila, c.dCol, c.extender);
    EXPECT_EQ(b.ed.filaActiva, c.fila) << c.dFila << "," << c.dCol;
    EXPECT_EQ(b.ed.colActiva, c.col);
    EXPECT_EQ(b.ed.filaAncla, c.extender ? 1 : c.fila);
  }
  b.ed.seleccionar(3, 0);
  // From A4, (3, 0), the step asks for (2, 1), a covered cell of the block, so the active cell
  // snaps to (1, 1).
  b.ed.moverActiva(-1, 1, false);
  EXPECT_EQ(b.ed.filaActiva, 1) << "a step into a block lands on its top-left";
  EXPECT_EQ(b.ed.colActiva, 1);
}

// Positions past an edge are clamped: 65530 + 30 stops at row 65535 and 700 + 30 at column 701.
// Coordinates given directly are clamped too, -5 to 0 and 99999 to 701.
TEST(Seleccion, LosLimitesDeLaGrillaAcotanSinRechazar) {
  Banco b;
  b.ed.moverActiva(-1, -1, false);
  EXPECT_EQ(b.ed.filaActiva, 0);
  EXPECT_EQ(b.ed.colActiva, 0);
  b.ed.seleccionar(65530, 700);
  b.ed.moverActiva(30, 30, false);
  EXPECT_EQ(b.ed.filaActiva, 65535);
  EXPECT_EQ(b.ed.colActiva, 701);
  b.ed.seleccionar(-5, 99999);
  EXPECT_EQ(b.ed.filaAncla, 0);
  EXPECT_EQ(b.ed.colAncla, 701);
}

// On an empty sheet a column selection still reaches row index 99 and a row selection column 25,
// while selecting everything gives just A1. Storing AD200, at (199, 29), stretches the later
// selections to it.
TEST(Seleccion, FilaColumnaYTodo) {
  Banco b;
  b.ed.seleccionarColumna(3);
  EXPECT_EQ(b.ed.seleccion().fila2, 99);
  EXPECT_EQ(b.ed.seleccion().col1, 3);
  b.ed.seleccionarFila(4);
  EXPECT_EQ(b.ed.seleccion().col2, 25);
  b.ed.seleccionarTodo();
  EXPECT_EQ(b.ed.seleccion().fila2, 0);
  EXPECT_EQ(b.ed.seleccion().col2, 0);
  b.poner("AD200", "x");
  b.ed.seleccionarTodo();
  EXPECT_EQ(b.ed.seleccion().fila2, 199);
  EXPECT_EQ(b.ed.seleccion().col2, 29);
  b.ed.seleccionarColumna(0);
  EXPECT_EQ(b.ed.seleccion().fila2, 199);
  b.libro.activa = 5;  // no such sheet: fallbacks
  b.ed.seleccionarFila(1);
  EXPECT_EQ(b.ed.seleccion().col2, 25);
  EXPECT_TRUE(b.ed.clavesEnSeleccion().empty());
}

TEST(Historial, DieciseisEdicionesGuardanQuinceInstantaneas) {
  Banco b;
  for (int i = 0; i < 16; ++i) b.ed.establecerContenido(i, 0, "v" + std::to_string(i));
  EXPECT_EQ(b.ed.pilaDeshacer.size(), 15u);
  // One undo more than there are snapshots: fifteen lead back to the state after the first edit,
  // and the sixteenth finds nothing to restore.
  for (int i = 0; i < 16; ++i) b.ed.deshacer();
  EXPECT_EQ(b.entrada("A1"), "v0") << "the oldest edit is beyond the history";
  EXPECT_EQ(b.entrada("A2"), "");
  EXPECT_EQ(b.ed.pilaRehacer.size(), 15u);
  b.ed.rehacer();
  EXPECT_EQ(b.entrada("A2"), "v1");
  b.ed.establecerContenido(9, 9, "nuevo");
  EXPECT_TRUE(b.ed.pilaRehacer.empty()) << "an edit after an undo empties the redo list";
}

TEST(Historial, DeshacerDevuelveHojasSeleccionYHojaActiva) {
  Banco b;
  b.ed.establecerContenido(0, 0, "uno");
  // Adding the sheet directly on the workbook takes no snapshot, so the second undo below jumps
  // straight back to one sheet.
  b.libro.agregarHoja();
  b.libro.activa = 1;
  b.ed.seleccionar(4, 4);
  b.ed.establecerContenido(4, 4, "dos");
  b.ed.seleccionar(9, 9);
  // The selection returns to (4, 4), where it was when "dos" was typed, not to (9, 9).
  b.ed.deshacer();
  EXPECT_EQ(b.libro.numHojas(), 2) << "the snapshot before typing into sheet 2 already held it";
  EXPECT_EQ(b.libro.activa, 1);
  EXPECT_EQ(b.ed.filaActiva, 4);
  EXPECT_EQ(b.libro.hoja(1).celda(4, 4), nullptr);
  b.ed.deshacer();
  EXPECT_EQ(b.libro.numHojas(), 1);
  EXPECT_EQ(b.libro.activa, 0);
  EXPECT_EQ(b.libro.hoja(0).celda(0, 0), nullptr);
  EXPECT_TRUE(b.libro.modificado);
}

// A snapshot is taken only if the edit changes something: clearing an empty cell, retyping the
// same text and deleting the contents of a cell that holds only a format all leave the stack
// empty.
TEST(Historial, LasEdicionesQueNoCambianNadaNoGuardanInstantanea) {
  Banco b;
  b.ed.establecerContenido(0, 0, "");
  b.poner("B2", "x");
  b.ed.establecerContenido(1, 1, "x");
  b.hoja().celdaMut(5, 5).formato.negrita = true;
  b.ed.seleccionar(5, 5);
  b.ed.borrarSeleccion();
  EXPECT_TRUE(b.ed.pilaDeshacer.empty());
  b.ed.establecerContenido(1, 1, std::string(nucleo::kMaxLongitudTexto + 1, 'x'));
  EXPECT_TRUE(b.ed.pilaDeshacer.empty()) << "an entry no file could hold is not stored";
  EXPECT_EQ(b.entrada("B2"), "x");
}

TEST(Historial, EscribirEnUnaFusionVaASuEsquina) {
  Banco b;
  b.hoja().fusionar(1, 1, 2, 2);
  b.ed.establecerContenido(2, 2, "7");
  EXPECT_EQ(b.entrada("B2"), "7");
  EXPECT_EQ(b.celda("C3"), nullptr);
}

TEST(Historial, SeVaciaCuandoSeReemplazaElLibro) {
  Banco b;
  b.ed.establecerContenido(0, 0, "otro libro");
  // Two edits and one undo leave an entry in each stack, so the replacement below has both to
  // invalidate.
  b.ed.establecerContenido(0, 1, "más");
  b.ed.deshacer();
  ASSERT_TRUE(b.ed.puedeDeshacer());
  ASSERT_TRUE(b.ed.puedeRehacer());
  nucleo::Libro cargado;
  cargado.hoja(0).nombre = "Cargado";
  b.libro = std::move(cargado);  // what a load does
  EXPECT_FALSE(b.ed.puedeDeshacer());
  b.ed.deshacer();
  b.ed.rehacer();
  EXPECT_EQ(b.libro.hoja(0).nombre, "Cargado") << "no sheet of the old workbook comes back";
  EXPECT_EQ(b.libro.hoja(0).celda(0, 0), nullptr);
  b.ed.establecerContenido(0, 0, "x");
  b.libro.reiniciar();
  b.ed.deshacer();
  EXPECT_EQ(b.libro.hoja(0).celda(0, 0), nullptr);
  EXPECT_TRUE(b.ed.pilaDeshacer.empty() && b.ed.pilaRehacer.empty());
}

// Deleting contents keeps a formatted cell stored, as an empty one. The two cells share one
// snapshot, and undoing it brings back A2's computed value, 1 + 1, as well as its text.
TEST(Celdas, BorrarSeleccionConservaFormatos) {
  Banco b;
  b.poner("A1", "1");
  b.poner("A2", "=A1+1");
  b.hoja().celdaMut(0, 0).formato.negrita = true;
  b.elegir("A1", "A2");
  b.ed.borrarSeleccion();
  ASSERT_NE(b.celda("A1"), nullptr);
  EXPECT_EQ(b.celda("A1")->tipo, nucleo::TipoCelda::Vacia);
  EXPECT_TRUE(b.celda("A1")->formato.negrita);
  EXPECT_EQ(b.ed.pilaDeshacer.size(), 1u);
  b.ed.deshacer();
  EXPECT_EQ(b.celda("A2")->valor.numero, 2);
}

TEST(Celdas, SepararYRedimensionar) {
  Banco b;
  EXPECT_FALSE(b.ed.separarFusion());
  EXPECT_TRUE(b.ed.pilaDeshacer.empty());
  b.hoja().fusionar(0, 0, 1, 1);
  b.ed.seleccionar(1, 1);
  EXPECT_TRUE(b.ed.separarFusion());
  EXPECT_TRUE(b.hoja().fusiones.empty());
  EXPECT_EQ(b.ed.pilaDeshacer.size(), 1u);
  b.libro.modificado = false;
  // Sizes are clamped rather than refused: a width of 5000 becomes 600 and a height of 1 becomes
  // 14.
  b.ed.redimensionarColumna(2, 5000);
  b.ed.redimensionarFila(3, 1);
  EXPECT_EQ(b.hoja().anchoColumna(2), 600);
  EXPECT_EQ(b.hoja().altoFila(3), 14);
  EXPECT_TRUE(b.libro.modificado);
  EXPECT_EQ(b.ed.pilaDeshacer.size(), 1u) << "resizing takes no snapshot";
}
