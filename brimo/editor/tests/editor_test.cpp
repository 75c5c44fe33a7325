/*
 * Exercises Editor on small in-memory documents. Each Editor works directly on the document it is
 * given, so the tests drive it through cursor, selection and typing calls and then read the result
 * back from that same document. Positions run section, node, byte offset, row, column, zone: a row
 * of -1 means outside a table, and zones 0 to 3 stand for body, header, footer and text box. Where
 * grouping matters, the number of undo steps is checked beside the text, because a right text with
 * wrong steps would still undo badly.
 */
#include <gtest/gtest.h>

#include "editor_ayuda.h"

using editor::Editor;
using editor::PosicionTexto;
using namespace prueba;

namespace {

// Body nodes come out as 0 "cuerpo", 1 the first box, 2 "medio", 3 the second box, 4 "fin". Tests
// address them by these indices, so a node added in the middle breaks their positions; one added
// at the end becomes node 5.
nucleo::Documento conEncabezadoYCajas() {
  nucleo::NodoForma f1, f2;
  f1.ancho = f2.ancho = 100;
  f1.alto = f2.alto = 50;
  f1.cuadro.activo = f2.cuadro.activo = true;
  f1.cuadro.parrafo = parrafo({run("caja uno")});
  f2.cuadro.parrafo = parrafo({run("caja dos")});
  auto d = documentoCon({p("cuerpo"), f1, p("medio"), f2, p("fin")});
  d.secciones[0].conEncabezadoPie = true;
  d.secciones[0].encabezado = parrafo({run("cabeza")});
  d.secciones[0].pie = parrafo({run("pie")});
  return d;
}

}  // namespace

// Fixes the sort keys: section first, then zone, then node, then row before column. Node 5 of the
// body therefore comes before node 0 of the header, yet the last zone of section 0 still precedes
// the body of section 1.
TEST(EditorCursor, ElOrdenComparaLaZonaAntesQueElNodo) {
  EXPECT_TRUE(pos(0, 5, 9) < pos(0, 0, 0, -1, -1, 1));
  EXPECT_TRUE(pos(0, 0, 0, -1, -1, 2) < pos(0, 0, 0, -1, -1, 3));
  EXPECT_TRUE(pos(0, 0, 0, -1, -1, 3) < pos(1, 0, 0));
  EXPECT_TRUE(pos(0, 1, 0, 0, 1) < pos(0, 1, 0, 1, 0));
}

// The merged cell at (0,0) owns the top left 2×2 block, so a cursor in (1,1) has to move to (0,0).
// Row and column 8 are held to 2, and offset 9 then drops to 3, the length of "xyz". A table
// position without a row, or a shape without an active box, falls back to node 0, the nearest
// earlier paragraph.
TEST(EditorCursor, ClampearCursorLlevaCadaPosicionAUnLugarValido) {
  nucleo::NodoTabla t = tabla(3, 3, {"a", "", "", "", "", "", "", "", "xyz"});
  t.celdas[0][0].filasAbarcadas = 2;
  t.celdas[0][0].columnasAbarcadas = 2;
  t.celdas[0][1].cubierta = t.celdas[1][0].cubierta = t.celdas[1][1].cubierta = true;
  nucleo::NodoForma sinCaja;
  auto d = documentoCon({p("uno"), t, sinCaja, p("dos")});
  struct Caso {
    const char* nombre;
    PosicionTexto entrada;
    PosicionTexto esperada;
    int contexto;
  } casos[] = {
      {"sección fuera de rango", pos(7, 0, 2), pos(0, 0, 2), 0},
      {"nodo más allá del final", pos(0, 40, 1), pos(0, 3, 1), 0},
      {"offset más allá del párrafo", pos(0, 0, 99), pos(0, 0, 3), 0},
      {"celda cubierta va a la que la cubre", pos(0, 1, 0, 1, 1), pos(0, 1, 0, 0, 0), 1},
      {"fila y columna acotadas", pos(0, 1, 9, 8, 8), pos(0, 1, 3, 2, 2), 1},
      {"tabla sin fila vuelve al párrafo anterior", pos(0, 1, 2), pos(0, 0, 0), 0},
      {"forma sin cuadro activo", pos(0, 2, 1, -1, -1, 3), pos(0, 0, 0), 0},
      {"encabezado apagado", pos(0, 3, 1, -1, -1, 1), pos(0, 3, 1), 0},
      {"zona desconocida", pos(0, 3, 1, -1, -1, 9), pos(0, 3, 1), 0},
      {"fila en un párrafo", pos(0, 3, 1, 2, 2), pos(0, 3, 1), 0},
  };
  for (const Caso& c : casos) {
    Editor e(d);
    // The field is assigned directly so that clampearCursor receives the raw position;
    // colocarCursor can adjust a position itself.
    e.cursor = c.entrada;
    e.clampearCursor();
    EXPECT_EQ(e.cursor, c.esperada) << c.nombre;
    EXPECT_EQ(e.contexto, c.contexto) << c.nombre;
  }
}

// With no section to point at, the cursor returns to a default position and contexto to 0, and
// selecting everything must leave no selection. The clear() is needed because a new document
// already starts with a section.
TEST(EditorCursor, UnDocumentoSinSeccionesDejaElCursorEnElOrigen) {
  nucleo::Documento d;
  d.secciones.clear();
  Editor e(d);
  e.cursor = pos(3, 4, 5, 1, 1, 2);
  e.contexto = 1;
  e.clampearCursor();
  EXPECT_EQ(e.cursor, PosicionTexto{});
  EXPECT_EQ(e.contexto, 0);
  e.seleccionarTodo();
  EXPECT_FALSE(e.haySeleccion);
}

// In "añb" the ñ takes bytes 1 and 2, so stepping forward from 1 gives 3 and stepping back from 3
// gives 1. At either end, 4 and 0, the offset stays where it is.
TEST(EditorCursor, AvanzarYRetrocederSaltanBytesDeContinuacion) {
  auto d = documentoCon({p("añb")});
  Editor e(d);
  EXPECT_EQ(e.avanzarCodepoint(pos(0, 0, 1)), 3);
  EXPECT_EQ(e.retrocederCodepoint(pos(0, 0, 3)), 1);
  EXPECT_EQ(e.avanzarCodepoint(pos(0, 0, 4)), 4);
  EXPECT_EQ(e.retrocederCodepoint(pos(0, 0, 0)), 0);
}

// The range and the caret end in different places here: extremo marks the table node itself, while
// the cursor rests in the last paragraph, since a table position without a cell is no place for a
// caret.
TEST(EditorSeleccion, SeleccionarTodoTerminaEnLaTablaFinal) {
  auto d = documentoCon({p("uno"), p("dos"), tabla(2, 2)});
  Editor e(d);
  e.seleccionarTodo();
  EXPECT_TRUE(e.haySeleccion);
  EXPECT_EQ(e.extremo, pos(0, 2, 0));
  EXPECT_EQ(e.cursor, pos(0, 1, 0));
}

// The two spaces fill offsets 4 and 5, so the range is 4 to 6. Offset 20 lies past the 11 bytes of
// text and is taken as the end, which selects the last word.
TEST(EditorSeleccion, DobleClicEnUnEspacioSeleccionaLosDosEspacios) {
  auto d = documentoCon({p("hola  mundo")});
  Editor e(d);
  e.seleccionarPalabraEn(pos(0, 0, 4));
  EXPECT_EQ(e.ancla.offset, 4);
  EXPECT_EQ(e.cursor.offset, 6);
  EXPECT_EQ(e.textoSeleccionado(), "  ");
  e.seleccionarPalabraEn(pos(0, 0, 20));
  EXPECT_EQ(e.textoSeleccionado(), "mundo");
}

TEST(EditorSeleccion, TextoSobreTresParrafosLlevaSaltosDeLinea) {
  auto d = documentoCon({p("ab"), p("cd"), p("ef")});
  Editor e(d);
  e.colocarCursor(pos(0, 0, 1), false);
  e.colocarCursor(pos(0, 2, 1), true);
  EXPECT_EQ(e.textoSeleccionado(), "b\ncd\ne");
}

// The anchor is in the cell holding "bb". Extending to a node after the table stops at the end of
// that cell, offset 2, and extending to a node before it stops at offset 0.
TEST(EditorSeleccion, UnaSeleccionQueEmpiezaEnUnaCeldaNoSaleDeLaTabla) {
  auto d = documentoCon({p("antes"), tabla(2, 2, {"a", "bb", "c", "d"}), p("después")});
  Editor e(d);
  e.colocarCursor(pos(0, 1, 0, 0, 1), false);
  e.colocarCursor(pos(0, 2, 3), true);
  EXPECT_EQ(e.cursor, pos(0, 1, 2, 0, 1));
  EXPECT_EQ(e.textoSeleccionado(), "bb");
  e.colocarCursor(pos(0, 0, 1), true);
  EXPECT_EQ(e.cursor, pos(0, 1, 0, 0, 1));
}

// Undo and redo replace the image's width, 20 against 40, but the node stays in place, so contexto
// must remain 2 with the cursor on node 1.
TEST(EditorHistorial, DeshacerConUnaImagenSeleccionadaLaMantieneSeleccionada) {
  auto d = documentoCon({p("uno"), imagen(), p("dos")});
  Editor e(d);
  e.seleccionarElemento(0, 1);
  e.redimensionarElemento(0, 1, 40, 30);
  e.deshacer();
  EXPECT_EQ(e.contexto, 2);
  EXPECT_EQ(e.cursor, pos(0, 1, 0));
  EXPECT_EQ(std::get<nucleo::NodoImagen>(d.secciones[0].nodos[1]).ancho, 20);
  e.rehacer();
  EXPECT_EQ(e.contexto, 2);
  EXPECT_EQ(std::get<nucleo::NodoImagen>(d.secciones[0].nodos[1]).ancho, 40);
}

// Here undo removes the very node that was selected. Keeping contexto at 2 would leave the editor
// pointing at an element that is gone, so it has to return to the text.
TEST(EditorHistorial, DeshacerUnaImagenInsertadaDevuelveElCursorAlTexto) {
  auto d = documentoCon({p("uno")});
  Editor e(d);
  e.insertarImagen({1, 2, 3, 4}, 1, 1, 10, 10);
  ASSERT_EQ(e.contexto, 2);
  e.deshacer();
  EXPECT_EQ(e.contexto, 0);
  EXPECT_EQ(d.secciones[0].nodos.size(), 1u);
  EXPECT_EQ(e.cursor, pos(0, 0, 0));
}

// Typed letters join the step before them until a space opens a new one, and the letters after
// that space join it in turn. The first undo therefore takes away " mundo" as a whole.
TEST(EditorEscritura, UnaPalabraLetraPorLetraEsUnPasoYElEspacioEmpiezaOtro) {
  nucleo::Documento d;
  Editor e(d);
  escribir(e, "hola");
  EXPECT_EQ(pasos(e), 1u);
  escribir(e, " mundo");
  EXPECT_EQ(pasos(e), 2u);
  EXPECT_EQ(textoNodo(d, 0), "hola mundo");
  e.deshacer();
  EXPECT_EQ(textoNodo(d, 0), "hola");
  e.deshacer();
  EXPECT_EQ(textoNodo(d, 0), "");
  e.rehacer();
  e.rehacer();
  EXPECT_EQ(textoNodo(d, 0), "hola mundo");
}

// After typing "ab", four bytes still join the step and five do not, while a leading space or tab
// starts a new step even for three bytes. The cursor counts bytes: "ñú" is two letters but moves
// it from 2 to 6.
TEST(EditorEscritura, SoloLosTextosCortosSeUnenAlPasoAnterior) {
  struct Caso {
    const char* pegado;
    size_t pasosEsperados;
  } casos[] = {{"cinco", 2}, {"cuat", 1}, {" ab", 2}, {"\tab", 2}, {"ñú", 1}};
  for (const Caso& c : casos) {
    nucleo::Documento d;
    Editor e(d);
    escribir(e, "ab");
    e.insertarTexto(c.pegado);
    EXPECT_EQ(pasos(e), c.pasosEsperados) << c.pegado;
    EXPECT_EQ(e.cursor.offset, int32_t(2 + std::string(c.pegado).size())) << c.pegado;
  }
}

// In the header a paste joins the typing before it whatever its length or first byte.
TEST(EditorEscritura, EnElEncabezadoTodoLoEscritoSeguidoEsUnPaso) {
  auto d = conEncabezadoYCajas();
  Editor e(d);
  e.colocarCursor(pos(0, 0, 6, -1, -1, 1), false);
  escribir(e, "ab");
  // In the body this text would open a second step on both counts, since it begins with a space
  // and is 17 bytes long.
  e.insertarTexto(" y un texto largo");
  EXPECT_EQ(pasos(e), 1u);
  e.deshacer();
  EXPECT_EQ(texto(d.secciones[0].encabezado), "cabeza");
}

// The "c" must not merge into the surviving step of "a", or one undo would remove both letters. It
// takes the place of the undone " b", which keeps the count at 2.
TEST(EditorEscritura, TrasDeshacerLaSiguienteTeclaEmpiezaUnPasoNuevo) {
  nucleo::Documento d;
  Editor e(d);
  escribir(e, "a");
  escribir(e, " b");
  e.deshacer();
  ASSERT_EQ(e.cursor.offset, 1);
  escribir(e, "c");
  EXPECT_EQ(pasos(e), 2u);
  e.deshacer();
  EXPECT_EQ(textoNodo(d, 0), "a");
}

// Overwriting removes a whole codepoint, so one "a" replaces both bytes of ñ. At the end of the
// paragraph nothing is left to replace and the text simply grows. Each undo must also bring back
// what was overwritten.
TEST(EditorEscritura, SobrescribirReemplazaUnCodepointYAlFinalAgrega) {
  auto d = documentoCon({p("ñx")});
  Editor e(d);
  e.sobrescribir = true;
  e.insertarTexto("a");
  EXPECT_EQ(textoNodo(d, 0), "ax");
  e.irFin(false);
  e.insertarTexto("b");
  EXPECT_EQ(textoNodo(d, 0), "axb");
  e.deshacer();
  e.deshacer();
  EXPECT_EQ(textoNodo(d, 0), "ñx");
}

// Toggling bold without a selection changes no text and records no step; the format waits for the
// next keys. In the strings of runs(), bars separate the runs and brackets mark bold. Moving right
// past "b" drops the waiting format, so "z" joins the plain run.
TEST(EditorEscritura, ConFormatoPendienteCadaTeclaEsUnPasoHastaQueElCursorSeMueve) {
  auto d = documentoCon({p("abc")});
  Editor e(d);
  e.colocarCursor(pos(0, 0, 1), false);
  e.alternarNegrita();
  EXPECT_EQ(pasos(e), 0u);
  escribir(e, "xy");
  EXPECT_EQ(pasos(e), 2u);
  EXPECT_EQ(runs(parrafoDe(d, 0)), "a|[xy]|bc");
  e.moverDerecha(false);
  escribir(e, "z");
  EXPECT_EQ(runs(parrafoDe(d, 0)), "a|[xy]|bzc");
}

// A header, a text box and a table cell each hold a single paragraph, so a line break must leave
// the bytes and the history untouched. The added table is node 5, after the five nodes of the
// helper.
TEST(EditorEscritura, EnterSoloActuaEnElCuerpoFueraDeTablas) {
  auto d = conEncabezadoYCajas();
  d.secciones[0].nodos.push_back(tabla(1, 2));
  const auto antes = bytes(d);
  const PosicionTexto lugares[] = {pos(0, 0, 1, -1, -1, 1), pos(0, 1, 2, -1, -1, 3), pos(0, 5, 0, 0, 1)};
  for (const PosicionTexto& lugar : lugares) {
    Editor e(d);
    e.colocarCursor(lugar, false);
    e.insertarParrafo();
    EXPECT_EQ(bytes(d), antes);
    EXPECT_EQ(pasos(e), 0u);
  }
}

// Each line break turns into one space because the header cannot be split. The caret goes from 6
// to 14, past the 8 inserted bytes.
TEST(EditorEscritura, UnPegadoConSaltosEnElEncabezadoLlegaConEspacios) {
  auto d = conEncabezadoYCajas();
  Editor e(d);
  e.colocarCursor(pos(0, 0, 6, -1, -1, 1), false);
  e.insertarTexto("\nuno\ndos");
  EXPECT_EQ(texto(d.secciones[0].encabezado), "cabeza uno dos");
  EXPECT_EQ(e.cursor, pos(0, 0, 14, -1, -1, 1));
}

// The "b" after the caret moves to the end of the last pasted line, giving "ax", "y" and "zzb".
// The caret stops before that "b", at offset 2 of node 2, and the whole paste is one step.
TEST(EditorEscritura, TresLineasPegadasDejanElCursorDosNodosMasAbajo) {
  auto d = documentoCon({p("ab")});
  Editor e(d);
  e.colocarCursor(pos(0, 0, 1), false);
  e.insertarTexto("x\ny\nzz");
  ASSERT_EQ(d.secciones[0].nodos.size(), 3u);
  EXPECT_EQ(textoNodo(d, 0), "ax");
  EXPECT_EQ(textoNodo(d, 2), "zzb");
  EXPECT_EQ(e.cursor, pos(0, 2, 2));
  EXPECT_EQ(pasos(e), 1u);
}

// Covers a paragraph with nothing before it, one after a table, one after an image, and deleting
// forward into a table and into an image. A key that does nothing must record no step, or the next
// undo would appear to fail.
TEST(EditorEscritura, RetrocesoYSuprimirNoUnenConNodosQueNoSonParrafos) {
  auto d = documentoCon({p("uno"), tabla(1, 1), p("dos"), imagen(), p("tres")});
  const auto antes = bytes(d);
  struct Caso {
    PosicionTexto lugar;
    bool retroceso;
  } casos[] = {{pos(0, 0, 0), true}, {pos(0, 2, 0), true}, {pos(0, 4, 0), true}, {pos(0, 0, 3), false},
               {pos(0, 2, 3), false}};
  for (const Caso& c : casos) {
    Editor e(d);
    e.colocarCursor(c.lugar, false);
    c.retroceso ? e.retroceso() : e.suprimir();
    EXPECT_EQ(bytes(d), antes);
    EXPECT_EQ(pasos(e), 0u);
  }
}

// The first backspace removes both bytes of ñ, the second the "d", and the third joins the emptied
// paragraph to "uno" with the caret at the seam. Deleting forward at the end of the last node then
// changes nothing.
TEST(EditorEscritura, RetrocesoUneConElParrafoAnteriorYBorraUnCodepoint) {
  auto d = documentoCon({p("uno"), p("dñ")});
  Editor e(d);
  e.colocarCursor(pos(0, 1, 3), false);
  e.retroceso();
  EXPECT_EQ(textoNodo(d, 1), "d");
  e.retroceso();
  e.retroceso();
  EXPECT_EQ(textoNodo(d, 0), "uno");
  EXPECT_EQ(e.cursor, pos(0, 0, 3));
  e.insertarTexto("s");
  e.suprimir();
  EXPECT_EQ(d.secciones[0].nodos.size(), 1u);
}

// A range across sections is not deleted, and the typed text is dropped with it: inserting "x"
// alone would look like a replacement that lost its deletion. The selection is still cleared.
TEST(EditorEscritura, EscribirSobreUnaSeleccionEntreSeccionesNoInsertaNada) {
  auto d = documentoCon({p("uno")});
  nucleo::Seccion s;
  s.nodos.push_back(p("dos"));
  d.secciones.push_back(s);
  const auto antes = bytes(d);
  Editor e(d);
  e.colocarCursor(pos(0, 0, 1), false);
  e.colocarCursor(pos(1, 0, 1), true);
  e.insertarTexto("x");
  EXPECT_FALSE(e.haySeleccion);
  EXPECT_EQ(bytes(d), antes);
}

// Leaves "ho" and "do" around the new "X" in one paragraph. A single undo restores the second
// paragraph, so deletion and insertion have to share one step.
TEST(EditorEscritura, EscribirSobreUnaSeleccionLaReemplaza) {
  auto d = documentoCon({p("hola"), p("mundo")});
  Editor e(d);
  e.colocarCursor(pos(0, 0, 2), false);
  e.colocarCursor(pos(0, 1, 3), true);
  e.insertarTexto("X");
  EXPECT_EQ(textoNodo(d, 0), "hoXdo");
  EXPECT_EQ(e.cursor, pos(0, 0, 3));
  e.deshacer();
  EXPECT_EQ(textoNodo(d, 1), "mundo");
}

// The replacing text takes the format of the first selected character, wherever the caret stands.
TEST(EditorEscritura, ElTextoQueReemplazaTomaElFormatoDelPrimerCaracterSeleccionado) {
  // In the third case the range starts at offset 2, just after the bold "ab". Its first selected
  // character is the plain "c", so "X" must be plain even though the byte before it is bold.
  struct Caso {
    const char* nombre;
    int ancla, extremo;
    const char* esperado;
  } casos[] = {
      {"hacia adelante", 0, 4, "[X]"},
      {"hacia atrás", 4, 0, "[X]"},
      {"desde el final de la corrida en negrita", 2, 4, "[ab]|X"},
  };
  for (const Caso& c : casos) {
    auto d = documentoCon({parrafo({run("ab", true), run("cd")})});
    Editor e(d);
    e.colocarCursor(pos(0, 0, c.ancla), false);
    e.colocarCursor(pos(0, 0, c.extremo), true);
    e.insertarTexto("X");
    EXPECT_EQ(runs(parrafoDe(d, 0)), c.esperado) << c.nombre;
  }
}

// Ends in two zones or two text boxes hold no range between them: nothing may be deleted.
TEST(EditorEscritura, UnaSeleccionEntreZonasOCajasDistintasNoBorraNada) {
  struct Caso {
    const char* nombre;
    PosicionTexto a, b;
  } casos[] = {
      {"cuerpo y encabezado", pos(0, 0, 2), pos(0, 0, 3, -1, -1, 1)},
      {"encabezado y pie", pos(0, 0, 1, -1, -1, 1), pos(0, 0, 2, -1, -1, 2)},
      {"dos cajas", pos(0, 1, 2, -1, -1, 3), pos(0, 3, 6, -1, -1, 3)},
      {"caja y cuerpo", pos(0, 4, 1), pos(0, 1, 5, -1, -1, 3)},
  };
  for (const Caso& c : casos) {
    auto d = conEncabezadoYCajas();
    const auto antes = bytes(d);
    Editor e(d);
    // The fields are set directly because colocarCursor may pull an extended end back, as it does
    // for a table cell, and then the two ends would no longer lie apart.
    e.ancla = c.a;
    e.extremo = e.cursor = c.b;
    e.haySeleccion = true;
    EXPECT_FALSE(e.eliminarSeleccion()) << c.nombre;
    EXPECT_EQ(bytes(d), antes) << c.nombre;
    EXPECT_FALSE(e.haySeleccion) << c.nombre;
    // eliminarSeleccion has cleared the flag, so the selection is raised again to take the typing
    // path, which must refuse the same ranges.
    e.ancla = c.a;
    e.haySeleccion = true;
    e.insertarTexto("z");
    EXPECT_EQ(texto(d.secciones[0].encabezado), "cabeza") << c.nombre;
    EXPECT_EQ(texto(std::get<nucleo::NodoForma>(d.secciones[0].nodos[1]).cuadro.parrafo), "caja uno") << c.nombre;
    EXPECT_EQ(texto(std::get<nucleo::NodoForma>(d.secciones[0].nodos[3]).cuadro.parrafo), "caja dos") << c.nombre;
    EXPECT_EQ(textoNodo(d, 0), "cuerpo") << c.nombre;
  }
}

// The counterpart of the refused ranges: with both ends in the same box, the five bytes of "caja "
// go and the caret stays in zone 3 at offset 0.
TEST(EditorEscritura, EnUnaCajaSeBorraSoloDentroDeElla) {
  auto d = conEncabezadoYCajas();
  Editor e(d);
  e.colocarCursor(pos(0, 1, 0, -1, -1, 3), false);
  e.colocarCursor(pos(0, 1, 5, -1, -1, 3), true);
  EXPECT_TRUE(e.eliminarSeleccion());
  EXPECT_EQ(texto(std::get<nucleo::NodoForma>(d.secciones[0].nodos[1]).cuadro.parrafo), "uno");
  EXPECT_EQ(e.cursor, pos(0, 1, 0, -1, -1, 3));
}
