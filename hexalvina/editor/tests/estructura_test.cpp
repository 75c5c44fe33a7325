/*
 * Checks the edits that move cells about: inserting and deleting rows and columns, merging, and
 * sorting. The tests fill a sheet through Banco, run one or more editor operations, and compare
 * merges, sizes, frozen lines, formula texts and computed values with what should have followed
 * the move. Refused operations are checked through the undo and redo stacks, which must stay as
 * they were. The last test goes further and compares the edited workbook with a copy that is
 * serialized, loaded and recalculated by a new engine. Positions passed to the editor are 0-based,
 * while cell references in text are 1-based.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "nucleo/serializador.h"
#include "prueba_editor.h"

using nucleo::Fusion;

// pos is the first line inserted or deleted and n the number of lines; a Fusion lists first row,
// first column, last row, last column. In the fourth case rows 3 to 5 go, so a merge on 4..8 loses
// two rows and its remaining 6..8 become 3..5. In the last case the end would move to 65540 and is
// cut at 65535.
TEST(Estructura, LasFusionesSeDesplazanAlInsertarYEliminar) {
  struct Caso {
    bool insertar;
    int32_t pos, n;
    Fusion antes;
    std::vector<Fusion> despues;
  };
  const Caso casos[] = {
      {true, 3, 2, {2, 0, 4, 1}, {{2, 0, 6, 1}}},   // straddles the insertion: grows
      {true, 3, 2, {3, 0, 4, 1}, {{5, 0, 6, 1}}},   // at the insertion: moves
      {true, 3, 2, {0, 0, 1, 1}, {{0, 0, 1, 1}}},   // above: stays
      {false, 3, 3, {4, 0, 8, 0}, {{3, 0, 5, 0}}},  // rows 6..8 survive and move up
      {false, 3, 3, {3, 0, 4, 0}, {}},              // wholly deleted
      {false, 3, 3, {1, 0, 3, 0}, {{1, 0, 2, 0}}},
      {false, 0, 1, {0, 2, 1, 2}, {}},              // would shrink to one cell
      {true, 65535, 5, {65534, 0, 65535, 0}, {{65534, 0, 65535, 0}}},  // pushed past the edge: cut there
  };
  for (const Caso& c : casos) {
    Banco b;
    // The list is assigned directly, so each case starts with exactly this merge and no stored
    // cells.
    b.hoja().fusiones = {c.antes};
    if (c.insertar) b.ed.insertarFilas(c.pos, c.n);
    else b.ed.eliminarFilas(c.pos, c.n);
    EXPECT_EQ(b.hoja().fusiones, c.despues) << (c.insertar ? "insert " : "delete ") << c.pos << " " << c.n
                                            << " on rows " << c.antes.fila1 << ".." << c.antes.fila2;
  }
  Banco b;
  b.hoja().fusiones = {{0, 2, 1, 4}};
  // Inserting two columns at index 3 falls inside columns 2..4, so the end moves to 6 while rows
  // 0..1 stay.
  b.ed.insertarColumnas(3, 2);
  EXPECT_EQ(b.hoja().fusiones, (std::vector<Fusion>{{0, 2, 1, 6}})) << "columns, cross axis untouched";
}

// The fields after the flag are the frozen count, the position, the number of lines and the
// expected count. Inserting at 0 with three frozen rows gives 5, but inserting at 3 leaves 3,
// because index 3 is already the first row outside the frozen ones. Deleting at 7 with five frozen
// changes nothing.
TEST(Estructura, InmovilizadosYTamanosSiguenALasLineas) {
  struct Caso {
    bool insertar;
    int32_t congeladas, pos, n, esperado;
  };
  const Caso casos[] = {
      {true, 3, 0, 2, 5},     {true, 3, 3, 2, 3},     {false, 3, 1, 5, 0},
      {false, 3, 2, 1, 2},    {false, 5, 7, 2, 5},    {true, 65536, 0, 10, 65536},  // never past the grid
      {false, 65536, 0, 70000, 0},
  };
  for (const Caso& c : casos) {
    Banco b;
    b.hoja().filasInmovilizadas = c.congeladas;
    if (c.insertar) b.ed.insertarFilas(c.pos, c.n);
    else b.ed.eliminarFilas(c.pos, c.n);
    EXPECT_EQ(b.hoja().filasInmovilizadas, c.esperado) << c.congeladas << " " << c.pos << " " << c.n;
    EXPECT_LE(b.hoja().filasInmovilizadas, nucleo::kMaxFilas);
  }
  Banco b;
  b.hoja().altosFila = {{2, 40}, {4, 50}, {9, 60}};
  b.hoja().columnasInmovilizadas = 4;
  // Rows 2 and 3 go. Height 40 disappears with row 2, row 4 becomes row 2 with its 50, and row 9
  // becomes row 7 with its 60.
  b.ed.eliminarFilas(2, 2);
  EXPECT_EQ(b.hoja().altosFila, (std::unordered_map<int32_t, int32_t>{{2, 50}, {7, 60}}));
  // The insertion at column 1 lies within the four frozen columns, so the frozen count grows to 4
  // + 3 = 7.
  b.ed.insertarColumnas(1, 3);
  EXPECT_EQ(b.hoja().columnasInmovilizadas, 7);
}

TEST(Estructura, InsertarMueveCeldasYReescribeFormulas) {
  Banco b;
  b.poner("A1", "1");
  b.poner("A3", "2");
  b.poner("B1", "=A3*10");
  // Two rows enter before row 2, so A3 becomes A5 and the formula in B1, which does not move
  // itself, is rewritten to follow it. Its value stays 2 * 10.
  b.ed.insertarFilas(1, 2);
  EXPECT_EQ(b.entrada("A5"), "2");
  EXPECT_EQ(b.entrada("B1"), "=A5*10");
  EXPECT_EQ(b.celda("B1")->valor.numero, 20);
  // Index 4 is row 5, the one B1 reads, so the reference turns into an error in the formula's own
  // text.
  b.ed.eliminarFilas(4, 1);
  EXPECT_EQ(b.entrada("B1"), "=#\xC2\xA1REF!*10");
  EXPECT_EQ(b.ed.filaActiva, 4);
  b.poner("C65535", "último");
  b.poner("C65536", "cae");
  // Row 65535 moves into the last row and the old last row has nowhere to go. Of everything so far
  // only the two insertions and the deletion took snapshots, hence 3.
  b.ed.insertarFilas(0, 1);
  EXPECT_EQ(b.hoja().celda(65535, 2)->entrada, "último");
  EXPECT_EQ(b.ed.pilaDeshacer.size(), 3u);
  b.ed.deshacer();
  EXPECT_EQ(b.hoja().celda(65535, 2)->entrada, "cae") << "the lost cell is part of the undo step";
  // The undo above left one entry in the redo list. It would be lost if either of these calls
  // counted as an edit.
  b.ed.insertarFilas(0, 0);
  b.ed.eliminarColumnas(3, -1);
  EXPECT_TRUE(b.ed.pilaRehacer.size() == 1) << "a non-positive count does nothing";
}

TEST(Estructura, FusionarSeleccion) {
  Banco b;
  b.poner("B2", "queda");
  b.poner("C3", "se va");
  b.elegir("B2", "D4");
  // Only the top-left content survives a merge; C3 is removed from the sheet, not just hidden.
  // Both the active cell and the anchor end on the corner.
  ASSERT_TRUE(b.ed.fusionarSeleccion());
  EXPECT_EQ(b.entrada("B2"), "queda");
  EXPECT_EQ(b.celda("C3"), nullptr);
  EXPECT_EQ(b.ed.filaActiva, 1);
  EXPECT_EQ(b.ed.filaAncla, 1);

  // A refused merge changes nothing: no history, no flag, no selection.
  b.ed.deshacer();
  // The flag is lowered by hand so that the check below can tell whether the refused merge raises
  // it.
  b.libro.modificado = false;
  b.hoja().fusionar(5, 5, 6, 6);
  // E5:F6 shares only F6 with the merge F6:G7, and that partial overlap is enough to refuse. The
  // undo above also left a redo entry, so a refusal that cleared that list would be noticed.
  b.elegir("E5", "F6");
  const size_t deshacer = b.ed.pilaDeshacer.size(), rehacer = b.ed.pilaRehacer.size();
  const nucleo::Libro antes = b.libro;
  EXPECT_FALSE(b.ed.fusionarSeleccion());
  EXPECT_EQ(b.ed.pilaDeshacer.size(), deshacer);
  EXPECT_EQ(b.ed.pilaRehacer.size(), rehacer) << "the redo list survives too";
  EXPECT_FALSE(b.libro.modificado);
  EXPECT_TRUE(mismosLibros(b.libro, antes));
  EXPECT_EQ(b.ed.filaAncla, 4);
  EXPECT_EQ(b.ed.colActiva, 5);
  b.ed.seleccionar(0, 0);
  EXPECT_FALSE(b.ed.fusionarSeleccion()) << "one cell";
}

// Direction reverses the order only among values of the same kind: numbers come before text and
// missing cells come last both ways. Equal keys give false in both directions, as a strict
// ordering requires.
TEST(Estructura, ComparadorDeOrden) {
  nucleo::Celda n2, n10, tb, ta, fx;
  n2.tipo = n10.tipo = nucleo::TipoCelda::Numero;
  n2.numero = 2;
  n10.numero = 10;
  tb.tipo = ta.tipo = nucleo::TipoCelda::Texto;
  tb.entrada = "b";
  ta.entrada = "B";
  fx.tipo = nucleo::TipoCelda::Formula;
  fx.entrada = "=1";
  // No engine runs here, so the formula's result is set by hand.
  fx.valor = nucleo::Valor::deNumero(1);
  struct Caso {
    const nucleo::Celda* a;
    const nucleo::Celda* b;
    bool asc, desc;
  };
  const Caso casos[] = {
      {&n2, &n10, true, false}, {&n10, &n2, false, true}, {&n10, &tb, true, true},  // numbers first
      {&tb, &n2, false, false}, {&ta, &tb, true, false},                         // a tie: bytes, "B" < "b"
      {&fx, &ta, true, true}, {&fx, &n2, true, false},                           // by its value 1
      {&tb, nullptr, true, true}, {nullptr, &tb, false, false}, {nullptr, nullptr, false, false},
      {&n2, &n2, false, false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(editor::filaVaAntes(c.a, c.b, true), c.asc);
    EXPECT_EQ(editor::filaVaAntes(c.a, c.b, false), c.desc);
  }
}

// The first selected column is the key and whole selected rows move with it. Row 3 has no key, so
// it ends last in both directions, and the text "b" stays after the numbers even when descending.
// C1 lies outside the selection and must not move.
TEST(Estructura, OrdenarSeleccion) {
  for (bool asc : {true, false}) {
    Banco b;
    b.poner("A1", "10");
    b.poner("A2", "b");
    b.poner("B3", "sin clave");
    b.poner("A4", "2");
    for (const char* ref : {"B1", "B2", "B4"}) b.poner(ref, std::string("r") + ref[1]);
    b.poner("C1", "fuera");
    b.elegir("A1", "B4");
    b.ed.ordenarSeleccion(asc);
    const std::vector<std::string> columnaA = asc ? std::vector<std::string>{"2", "10", "b", ""}
                                                  : std::vector<std::string>{"10", "2", "b", ""};
    const std::vector<std::string> columnaB = asc ? std::vector<std::string>{"r4", "r1", "r2", "sin clave"}
                                                  : std::vector<std::string>{"r1", "r4", "r2", "sin clave"};
    for (int f = 0; f < 4; ++f) {
      EXPECT_EQ(b.entrada("A" + std::to_string(f + 1)), columnaA[size_t(f)]) << asc << f;
      EXPECT_EQ(b.entrada("B" + std::to_string(f + 1)), columnaB[size_t(f)]) << asc << f;
    }
    EXPECT_EQ(b.entrada("C1"), "fuera");
  }
  Banco b;
  for (int f = 0; f < 5; ++f) {
    b.poner("A" + std::to_string(f + 1), "igual");
    b.poner("B" + std::to_string(f + 1), std::to_string(f));
  }
  b.poner("C1", "=SUMA(B1:B2)");
  b.elegir("A1", "B5");
  // All keys are equal, so the rows must keep their order 0 to 4. A descending sort made by
  // reversing an ascending one would fail here.
  b.ed.ordenarSeleccion(false);
  for (int f = 0; f < 5; ++f) EXPECT_EQ(b.entrada("B" + std::to_string(f + 1)), std::to_string(f)) << "stable";
  b.hoja().fusionar(4, 1, 5, 1);  // B5:B6 shares one cell with A1:B5
  const size_t instantaneas = b.ed.pilaDeshacer.size();
  b.ed.ordenarSeleccion(true);
  EXPECT_EQ(b.ed.pilaDeshacer.size(), instantaneas) << "refused, no snapshot";
}

// A teacher's class list: names as Spanish sorts them, each pupil's total formula following its
// row (relative references shifted, absolute ones kept), a formula key by its value; undo restores.
TEST(Estructura, OrdenarUnaListaDeClase) {
  Banco b;
  const char* nombres[] = {"Ana", "Pérez", "Zoe", "bruno", "Óscar", "álvarez", "ñandú", "nora"};
  for (int i = 0; i < 8; ++i) {
    const std::string fila = std::to_string(i + 2);
    b.poner("A" + fila, nombres[i]);
    b.poner("B" + fila, std::to_string(i + 1));
    // The reference to B is relative and the one to E1 absolute. álvarez moves from row 7 to row
    // 2, so "=B7*2+$E$1" must become "=B2*2+$E$1" and still give 6 * 2 + 1000 = 1012.
    b.poner("C" + fila, "=B" + fila + "*2+$E$1");
  }
  b.poner("E1", "1000");
  b.elegir("A2", "C9");
  b.ed.ordenarSeleccion(true);
  const char* esperado[] = {"álvarez", "Ana", "bruno", "nora", "ñandú", "Óscar", "Pérez", "Zoe"};
  const int puntos[] = {6, 1, 4, 8, 7, 5, 2, 3};
  for (int i = 0; i < 8; ++i) {
    const std::string fila = std::to_string(i + 2);
    EXPECT_EQ(b.entrada("A" + fila), esperado[i]) << fila;
    EXPECT_EQ(b.entrada("C" + fila), "=B" + fila + "*2+$E$1") << fila;
    EXPECT_EQ(b.celda("C" + fila)->valor.numero, puntos[i] * 2 + 1000) << esperado[i] << "'s total stays with the name";
  }
  b.ed.deshacer();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b.entrada("A" + std::to_string(i + 2)), nombres[i]);


  // A formula key compares by its value, not its text ("=100" < "=9" as bytes).
  Banco c;
  const char* claves[] = {"=100", "=9", "=10"};
  for (int i = 0; i < 3; ++i) {
    c.poner("A" + std::to_string(i + 1), claves[i]);
    // Adding 1 to the pointer skips the "=", so column B holds the plain number as a label showing
    // which row travelled with each key.
    c.poner("B" + std::to_string(i + 1), claves[i] + 1);
  }
  c.elegir("A1", "B3");
  c.ed.ordenarSeleccion(true);
  for (int i = 0; i < 3; ++i) {
    const char* orden[] = {"9", "10", "100"};
    EXPECT_EQ(c.entrada("A" + std::to_string(i + 1)), std::string("=") + orden[i]);
    EXPECT_EQ(c.entrada("B" + std::to_string(i + 1)), orden[i]);
  }
}

// A block is trimmed to the grid before anything is deleted, and one that lies wholly outside it
// is ignored. Only the first deletion touches existing rows, so the stack ends with a single
// snapshot.
TEST(Estructura, UnBloqueQueEmpiezaAntesDeLaGrillaPierdeSuParteDeFuera) {
  Banco b;
  for (int f = 0; f < 4; ++f) b.poner("A" + std::to_string(f + 1), std::to_string(f));
  b.ed.eliminarFilas(-3, 5);  // rows -3..1: only rows 0 and 1 exist
  EXPECT_EQ(b.entrada("A1"), "2");
  EXPECT_EQ(b.entrada("A2"), "3");
  b.ed.eliminarColumnas(-2, 2);
  EXPECT_EQ(b.entrada("A1"), "2") << "nothing inside the grid: nothing happens";
  b.poner("A65536", "última");
  b.poner("ZZ1", "última columna");
  b.ed.eliminarFilas(nucleo::kMaxFilas, 3);
  b.ed.eliminarColumnas(nucleo::kMaxColumnas + 5, 1);
  EXPECT_EQ(b.entrada("A65536"), "última") << "a block past the last row deletes nothing";
  EXPECT_EQ(b.entrada("ZZ1"), "última columna");
  EXPECT_EQ(b.ed.pilaDeshacer.size(), 1u);
}

// Columns of formulas filled down, then lines inserted and deleted through the editor: every
// formula still reads what its text says when the numbers it reads change afterwards, as the
// same workbook loaded afresh does. Texts that differ from row to row must not lend a moved
// formula the tree of the one that had its new cell.
TEST(Estructura, LasFormulasMovidasLeenLoQueDiceSuTextoAlEditarDespues) {
  struct Caso {
    const char* nombre;
    std::function<std::string(int)> formula;  // the formula of row r (1-based), in column B
  };
  // Each case covers another way for a formula's text to relate to its row: same shape, a changing
  // constant, fixed references, identical text everywhere, and a chain in which every formula
  // reads the one above it.
  const Caso casos[] = {
      {"la misma forma en cada fila", [](int r) { return "=A" + std::to_string(r) + "*2+SUMA($A$1:A3)"; }},
      {"otro factor en cada fila", [](int r) { return "=A" + std::to_string(r) + "*" + std::to_string(r); }},
      {"referencias fijas", [](int r) { return "=$A$" + std::to_string(r) + "+1"; }},
      // The text stays as it was while the formula moves away from what it reads.
      {"una celda de arriba, el mismo texto en cada fila", [](int) { return std::string("=A2+1"); }},
      {"total acumulado sobre formulas",
       [](int r) { return r == 1 ? std::string("=A1") : "=B" + std::to_string(r - 1) + "+A" + std::to_string(r); }},
  };
  struct Paso {
    bool filas;
    bool insertar;
    int32_t pos;
    int32_t n;
  };
  // The steps accumulate on one workbook. The column inserted at 0 pushes the data to B and C, and
  // the last step deletes that empty column again. The row deletion at 0 takes the blank row added
  // earlier and the first data row with it.
  const Paso pasos[] = {{true, true, 3, 2}, {true, false, 10, 3}, {true, true, 0, 1},
                        {false, true, 0, 1}, {true, false, 0, 2}, {false, false, 0, 1}};
  for (const Caso& caso : casos) {
    Banco b;
    for (int r = 1; r <= 40; ++r) {
      b.poner("A" + std::to_string(r), std::to_string(r));
      b.poner("B" + std::to_string(r), caso.formula(r));
    }
    // The counter lives outside the step loop, so no number is written twice within a case and a
    // formula still holding an old input is unlikely to match by chance.
    int numero = 100;
    for (const Paso& p : pasos) {
      if (p.insertar) p.filas ? b.ed.insertarFilas(p.pos, p.n) : b.ed.insertarColumnas(p.pos, p.n);
      else p.filas ? b.ed.eliminarFilas(p.pos, p.n) : b.ed.eliminarColumnas(p.pos, p.n);
      // New numbers wherever numbers are, each edit recalculating what reads it.
      std::vector<std::pair<int32_t, int32_t>> numeros;
      // Positions are collected first and written afterwards, so the map is not being walked while
      // the engine changes cells.
      for (const auto& [clave, celda] : b.hoja().celdas)
        if (celda.tipo == nucleo::TipoCelda::Numero)
          numeros.emplace_back(nucleo::filaDeClaveMapa(clave), nucleo::columnaDeClaveMapa(clave));
      for (const auto& [f, c] : numeros) b.motor.establecerCelda(0, f, c, std::to_string(++numero));

      // The reference result is built from the entries alone: the workbook goes through the
      // serializer, and a new engine computes it from scratch, with none of the state the editing
      // engine has gathered.
      std::vector<uint8_t> bytes;
      ASSERT_EQ(nucleo::Serializador::serializar(b.libro, bytes), 0);
      nucleo::Libro cargado;
      ASSERT_EQ(nucleo::Serializador::deserializar(bytes.data(), bytes.size(), cargado), 0);
      motor_formulas::Motor fresco(&cargado);
      fresco.recalcularTodo();
      for (const auto& [clave, celda] : b.hoja().celdas) {
        const nucleo::Celda* otra = cargado.hoja(0).celda(nucleo::filaDeClaveMapa(clave), nucleo::columnaDeClaveMapa(clave));
        ASSERT_NE(otra, nullptr);
        EXPECT_EQ(celda.valor, otra->valor)
            << caso.nombre << ", " << nucleo::nombreRef(nucleo::filaDeClaveMapa(clave), nucleo::columnaDeClaveMapa(clave))
            << " " << celda.entrada;
      }
      // Equal values are not enough. The links between cells, kept up to date edit by edit, must
      // also match those built from nothing, or a later edit could miss a formula that depends on
      // it.
      EXPECT_EQ(b.libro.precedentes, cargado.precedentes) << caso.nombre;
      EXPECT_EQ(b.libro.dependientes, cargado.dependientes) << caso.nombre;
    }
  }
}
