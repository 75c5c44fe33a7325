/*
 * Checks where the arrow, word, line and document movements leave the caret. Each test puts the
 * caret at a known place, sends movement calls and compares e.cursor. The arguments of pos are
 * section, node, byte offset, row, column and zone, with -1 for row and column outside a table.
 * The flag passed to most movements stands for Shift and extends the selection from where it
 * began. Some tests also follow contexto, which is 1 inside a table cell and 0 in ordinary text.
 */
#include <gtest/gtest.h>

#include "editor_ayuda.h"

using editor::Editor;
using namespace prueba;

// "a" takes one byte and "ñ" two, so the caret goes from 3 to 1 and back without ever resting on
// 2, inside the letter.
TEST(EditorMovimientos, IzquierdaYDerechaSaltanLosBytesDeUnaEnie) {
  auto d = documentoCon({p("añ")});
  Editor e(d);
  e.colocarCursor(pos(0, 0, 3), false);
  e.moverIzquierda(false);
  EXPECT_EQ(e.cursor.offset, 1);
  e.moverDerecha(false);
  EXPECT_EQ(e.cursor.offset, 3);
}

// With Shift the caret is held inside the table: at the end of the last cell or the start of the
// first it stays put and nothing gets selected. It may still pass from one cell to the next.
TEST(EditorMovimientos, ConShiftElCursorNoSaleDeLaCeldaDondeEmpezo) {
  auto d = documentoCon({p("antes"), tabla(2, 2, {"a", "b", "c", "dd"}), p("después")});
  Editor e(d);
  e.colocarCursor(pos(0, 1, 2, 1, 1), false);
  e.moverDerecha(true);
  EXPECT_EQ(e.cursor, pos(0, 1, 2, 1, 1));
  EXPECT_FALSE(e.haySeleccion);
  e.colocarCursor(pos(0, 1, 0, 0, 0), false);
  e.moverIzquierda(true);
  EXPECT_EQ(e.cursor, pos(0, 1, 0, 0, 0));
  // The first press passes "a" to offset 1, and the second enters cell (0, 1) at offset 0.
  e.moverDerecha(true);
  e.moverDerecha(true);
  EXPECT_EQ(e.cursor, pos(0, 1, 0, 0, 1));
  EXPECT_TRUE(e.haySeleccion);
}

TEST(EditorMovimientos, DerechaAlFinalDeUnaCeldaAnchaSaltaSusColumnas) {
  struct Caso {
    int columna;
    editor::PosicionTexto esperada;
  } casos[] = {{0, pos(0, 1, 0, 0, 2)}, {1, pos(0, 1, 0, 1, 0)}};
  for (const Caso& c : casos) {
    auto d = documentoCon({p(""), tabla(2, 3), p("")});
    auto& t = tablaDe(d, 1);
    // A merge is stored in two places: the owning cell carries the span and the cell beneath it is
    // marked as covered. With columns 0 and 1 joined the next cell is (0, 2); with 1 and 2 joined
    // the row is used up and the next is (1, 0).
    t.celdas[0][c.columna].columnasAbarcadas = 2;
    t.celdas[0][c.columna + 1].cubierta = true;
    Editor e(d);
    e.colocarCursor(pos(0, 1, 0, 0, c.columna), false);
    e.moverDerecha(false);
    EXPECT_EQ(e.cursor, c.esperada) << c.columna;
  }
}

// An image is a stop of its own with the single offset 0, so crossing it takes two presses in
// either direction.
TEST(EditorMovimientos, IzquierdaSeDetieneEnUnaImagen) {
  auto d = documentoCon({p("uno"), imagen(), p("dos")});
  Editor e(d);
  e.colocarCursor(pos(0, 2, 0), false);
  e.moverIzquierda(false);
  EXPECT_EQ(e.cursor, pos(0, 1, 0));
  e.moverIzquierda(false);
  EXPECT_EQ(e.cursor, pos(0, 0, 3));
  e.moverDerecha(false);
  e.moverDerecha(false);
  EXPECT_EQ(e.cursor, pos(0, 2, 0));
}

TEST(EditorMovimientos, PalabrasSeparadasSoloPorEspaciosYTabuladores) {
  auto d = documentoCon({p("uno,dos\ttres  x"), p("sig")});
  Editor e(d);
  // The comma does not end a word, so the first stop is 8, after "uno,dos" and the tab. Then come
  // 14, after "tres" and two spaces, and 15, the end of the paragraph.
  const int derecha[] = {8, 14, 15};
  for (int esperado : derecha) {
    e.moverPalabraDerecha(false);
    EXPECT_EQ(e.cursor.offset, esperado);
  }
  e.moverPalabraDerecha(false);
  EXPECT_EQ(e.cursor, pos(0, 1, 0));
  e.moverPalabraIzquierda(false);
  EXPECT_EQ(e.cursor, pos(0, 0, 15));
  e.moverPalabraIzquierda(false);
  e.moverPalabraIzquierda(false);
  EXPECT_EQ(e.cursor.offset, 8);
  e.moverPalabraIzquierda(false);
  EXPECT_EQ(e.cursor.offset, 0);
}

// Offset 6 is the end of "cabeza". Movements at either end of the header stay in zone 1 and do not
// fall through to the body.
TEST(EditorMovimientos, EnElEncabezadoNiLaPalabraNiLaFlechaSalen) {
  auto d = documentoCon({p("cuerpo")});
  d.secciones[0].conEncabezadoPie = true;
  d.secciones[0].encabezado = parrafo({run("cabeza")});
  Editor e(d);
  e.colocarCursor(pos(0, 0, 6, -1, -1, 1), false);
  e.moverPalabraDerecha(false);
  e.moverDerecha(false);
  EXPECT_EQ(e.cursor, pos(0, 0, 6, -1, -1, 1));
  e.irInicio(false);
  e.moverIzquierda(false);
  e.moverPalabraIzquierda(false);
  EXPECT_EQ(e.cursor, pos(0, 0, 0, -1, -1, 1));
}

TEST(EditorMovimientos, SinShiftUnaSeleccionDejaElCursorEnSuExtremo) {
  auto d = documentoCon({p("abcdef")});
  Editor e(d);
  e.colocarCursor(pos(0, 0, 4), false);
  e.colocarCursor(pos(0, 0, 2), true);
  // A plain arrow collapses the selection to its edge without a further step: left gives 2, not 1,
  // and later right gives 4, not 5.
  e.moverIzquierda(false);
  EXPECT_EQ(e.cursor.offset, 2);
  EXPECT_FALSE(e.haySeleccion);
  e.colocarCursor(pos(0, 0, 4), true);
  e.moverDerecha(false);
  EXPECT_EQ(e.cursor.offset, 4);
}

// The end of the document is the end of the last paragraph, here "dos" at offset 3, even though a
// table follows it.
TEST(EditorMovimientos, FinDelDocumentoConTablaFinal) {
  auto d = documentoCon({p("uno"), p("dos"), tabla(2, 2)});
  Editor e(d);
  e.irFinDoc();
  EXPECT_EQ(e.cursor, pos(0, 1, 3));
  e.irInicioDoc();
  EXPECT_EQ(e.cursor, pos(0, 0, 0));
}

// Moving down keeps column 1 until the table ends, then lands at the start of the next paragraph.
// Moving up from row 0 lands at the end of the one before, and a further press on the first line
// goes to its start.
TEST(EditorMovimientos, ArribaYAbajoEntreFilasYFueraDeLaTabla) {
  auto d = documentoCon({p("antes"), tabla(2, 2), p("después")});
  Editor e(d);
  e.colocarCursor(pos(0, 1, 0, 0, 1), false);
  e.moverAbajo(false);
  EXPECT_EQ(e.cursor, pos(0, 1, 0, 1, 1));
  e.moverAbajo(false);
  EXPECT_EQ(e.cursor, pos(0, 2, 0));
  e.colocarCursor(pos(0, 1, 0, 0, 1), false);
  e.moverArriba(false);
  EXPECT_EQ(e.cursor, pos(0, 0, 5));
  EXPECT_EQ(e.contexto, 0);
  e.moverArriba(false);
  EXPECT_EQ(e.cursor, pos(0, 0, 0));
}

TEST(EditorMovimientos, LasFlechasEntranYSalenDeLaTabla) {
  auto d = documentoCon({p("a"), tabla(1, 2, {"x", "y"}), p("b")});
  Editor e(d);
  e.colocarCursor(pos(0, 0, 1), false);
  e.moverDerecha(false);
  EXPECT_EQ(e.cursor, pos(0, 1, 0, 0, 0));
  EXPECT_EQ(e.contexto, 1);
  // Four presses: past "x", into the second cell, past "y", and out to the paragraph after the
  // table. The way back mirrors this.
  for (int i = 0; i < 4; ++i) e.moverDerecha(false);
  EXPECT_EQ(e.cursor, pos(0, 2, 0));
  e.moverIzquierda(false);
  EXPECT_EQ(e.cursor, pos(0, 1, 1, 0, 1));
  for (int i = 0; i < 4; ++i) e.moverIzquierda(false);
  EXPECT_EQ(e.cursor, pos(0, 0, 1));
  EXPECT_EQ(e.contexto, 0);
}
