/*
 * Exercises the commands that work on a stretch of a section: run and paragraph formatting, letter
 * case, deleting, and inserting text with line breaks. Their arguments name the section, the first
 * and last node, and then, where text is cut, the start and end offsets, so both nodes come before
 * both offsets. An optional row and column at the end direct the command to a table cell. Results
 * are read as run strings, and undo is checked by comparing serialized bytes.
 */
#include <gtest/gtest.h>

#include "ayuda.h"

using prueba::parrafo;
using prueba::run;
using prueba::runs;

namespace {

void negrita(nucleo::Formato& f) { f.negrita = true; }

std::string textoCaso(const std::string& t, editor::CasoTexto caso) {
  auto d = prueba::documentoCon({parrafo({run(t)})});
  // t.size() counts bytes, so the end offset reaches the end of the text even where a letter such
  // as "ñ" takes two of them.
  editor::TransformarCaso c(0, 0, 0, 0, int32_t(t.size()), caso);
  c.ejecutar(d);
  return prueba::parrafoDe(d, 0).fragmentos[0].texto;
}

}  // namespace

TEST(CambiarFormato, CubreDelInicioAlFinSaltandoTablas) {
  auto d = prueba::documentoCon({parrafo({run("abcdef")}), nucleo::tablaNueva(1, 1, 100), parrafo({run("ghij")}),
                                 parrafo({run("klmnop")})});
  const auto antes = prueba::bytes(d);
  editor::Historial h;
  // Nodes 0 to 3, from offset 2 in the first to offset 3 in the last. The first paragraph changes
  // from "c" on, the one at node 2 changes whole, the last changes up to "m", and the table at
  // node 1 keeps its format although it lies inside the range.
  h.registrar(std::make_unique<editor::CambiarFormato>(0, 0, 3, 2, 3, negrita), d);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "ab|[cdef]");
  EXPECT_EQ(runs(prueba::parrafoDe(d, 2)), "[ghij]");
  EXPECT_EQ(runs(prueba::parrafoDe(d, 3)), "[klm]|nop");
  EXPECT_FALSE(std::get<nucleo::NodoTabla>(d.secciones[0].nodos[1]).celdas[0][0].parrafo.fragmentos[0].formato.negrita);
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}

TEST(CambiarFormato, UnaSeleccionVaciaSoloAlcanzaParrafosVacios) {
  auto d = prueba::documentoCon({parrafo({run("abc")}), nucleo::Parrafo{}});
  // Start and end are both 1, so there is no text to format, and "abc" must not be left split in
  // two at that point either.
  editor::CambiarFormato c1(0, 0, 0, 1, 1, negrita);
  c1.ejecutar(d);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "abc");
  // A paragraph without runs has nowhere to keep a format, so the command gives it one empty run
  // that carries the bold.
  editor::CambiarFormato c2(0, 1, 1, 0, 0, negrita);
  c2.ejecutar(d);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 1)), "[]");
}

TEST(CambiarFormato, ElFormatoDelVecinoVuelveAUnirLosFragmentos) {
  auto d = prueba::documentoCon({parrafo({run("ab"), run("cd", true), run("ef")})});
  // Clearing the bold of "cd" makes all three runs equal, and they have to end up as one;
  // otherwise formatting back and forth would leave more and more pieces.
  editor::CambiarFormato c(0, 0, 0, 2, 4, [](nucleo::Formato& f) { f.negrita = false; });
  c.ejecutar(d);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "abcdef");
}

TEST(CambiarFormato, EnUnaCeldaSoloTocaEsaCelda) {
  nucleo::NodoTabla t = nucleo::tablaNueva(2, 2, 100);
  t.celdas[1][0].parrafo.fragmentos[0].texto = "celda";
  auto d = prueba::documentoCon({t});
  // The last two arguments are row 1 and column 0, and the offsets 1 and 3 count inside that
  // cell's text: "c", "el", "da".
  editor::CambiarFormato c(0, 0, 0, 1, 3, negrita, 1, 0);
  c.ejecutar(d);
  const auto& tt = std::get<nucleo::NodoTabla>(d.secciones[0].nodos[0]);
  EXPECT_EQ(runs(tt.celdas[1][0].parrafo), "c|[el]|da");
  // A cell asked of a paragraph stops the whole change.
  auto e = prueba::documentoCon({parrafo({run("abc")})});
  editor::CambiarFormato c2(0, 0, 0, 0, 3, negrita, 0, 0);
  c2.ejecutar(e);
  EXPECT_EQ(runs(prueba::parrafoDe(e, 0)), "abc");
}

TEST(CambiarFormatoParrafo, AplicaALosParrafosDelRangoOAUnaCelda) {
  auto d = prueba::documentoCon({parrafo({run("a")}), nucleo::tablaNueva(1, 2, 100), parrafo({run("b")})});
  auto centrar = [](nucleo::Parrafo& p) { p.alineacion = nucleo::AlineacionParrafo::Centro; };
  // Without a cell the range covers nodes 0 to 2, but only the paragraphs among them; the cells of
  // the table in between stay left-aligned.
  editor::CambiarFormatoParrafo c(0, 0, 2, centrar);
  c.ejecutar(d);
  EXPECT_EQ(prueba::parrafoDe(d, 0).alineacion, nucleo::AlineacionParrafo::Centro);
  EXPECT_EQ(prueba::parrafoDe(d, 2).alineacion, nucleo::AlineacionParrafo::Centro);
  const auto& t = std::get<nucleo::NodoTabla>(d.secciones[0].nodos[1]);
  EXPECT_EQ(t.celdas[0][1].parrafo.alineacion, nucleo::AlineacionParrafo::Izquierda);
  // With row 0 and column 1 given, the first node names the table and only that cell changes. t
  // refers into the document and is read again afterwards, so the command must leave the node in
  // its place.
  editor::CambiarFormatoParrafo celda(0, 1, 2, centrar, 0, 1);
  celda.ejecutar(d);
  EXPECT_EQ(t.celdas[0][1].parrafo.alineacion, nucleo::AlineacionParrafo::Centro);
  EXPECT_EQ(t.celdas[0][0].parrafo.alineacion, nucleo::AlineacionParrafo::Izquierda);
}

TEST(TransformarCaso, LetrasAsciiYLatin1) {
  using editor::CasoTexto;
  struct Caso {
    const char* entrada;
    CasoTexto caso;
    const char* salida;
  };
  // The second row holds the exceptions for capitals: the capital of "ÿ" lies outside Latin-1, "ß"
  // has no capital there, and "×" is a sign standing among the letters, as "÷" is among the small
  // ones. "œ" and "Œ" are not in Latin-1 and stay as they are. A hyphen starts a new word, as
  // "Árbol-Verde" shows.
  const Caso casos[] = {
      {"ñandú y Ñu", CasoTexto::Mayusculas, "ÑANDÚ Y ÑU"},
      {"ÿ ß ×", CasoTexto::Mayusculas, "ÿ ß ×"},
      {"el ÁRBOL-verde", CasoTexto::PrimeraMayuscula, "El Árbol-Verde"},
      {"ÀÉÎ œ Œ ÷", CasoTexto::Minusculas, "àéî œ Œ ÷"},
      {"Sin Cambio", CasoTexto::Ninguno, "Sin Cambio"},
  };
  for (const Caso& c : casos) EXPECT_EQ(textoCaso(c.entrada, c.caso), c.salida) << c.entrada;
}

TEST(TransformarCaso, LaPalabraSigueAtravesDeFragmentos) {
  auto d = prueba::documentoCon({parrafo({run("Pa", true), run("LABRA")})});
  // The end offset 7 covers both runs, 2 + 5 letters. "Pa" ends in the middle of a word, so the
  // "L" that opens the next run is lowered; starting afresh at each run would give "PaLabra".
  editor::TransformarCaso c(0, 0, 0, 0, 7, editor::CasoTexto::PrimeraMayuscula);
  c.ejecutar(d);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "[Pa]|labra");
}

TEST(BorrarFragmento, EntreDosParrafosDejaUnoConLasPropiedadesDelPrimero) {
  auto d = prueba::documentoCon({parrafo({run("Hola mundo")}), prueba::imagen(), parrafo({run("Adiós")})});
  prueba::parrafoDe(d, 0).sangriaIzquierda = 7;
  prueba::parrafoDe(d, 2).alineacion = nucleo::AlineacionParrafo::Derecha;
  const auto antes = prueba::bytes(d);
  editor::Historial h;
  // Keeps "Hol", the first 3 of node 0, and "iós", what follows offset 2 in node 2. The image
  // between them goes, and the joined paragraph has the indent 7 of the first and not the right
  // alignment of the last.
  h.registrar(std::make_unique<editor::BorrarFragmento>(0, 0, 2, 3, 2), d);
  ASSERT_EQ(d.secciones[0].nodos.size(), 1u);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "Holiós");
  EXPECT_EQ(prueba::parrafoDe(d, 0).sangriaIzquierda, 7.0f);
  EXPECT_EQ(prueba::parrafoDe(d, 0).alineacion, nucleo::AlineacionParrafo::Izquierda);
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}

TEST(BorrarFragmento, DesdeUnaImagenConservaElTextoTrasElFin) {
  auto d = prueba::documentoCon({prueba::imagen(), parrafo({run("borrado")}), parrafo({run("medio"), run("queda", true)})});
  const auto antes = prueba::bytes(d);
  editor::Historial h;
  // Node 0 is an image and has no text to join with, so it stays, and what is left of the last
  // paragraph remains a paragraph of its own. Offset 3 takes "med" off "medio", and the bold run
  // after it survives with its format.
  h.registrar(std::make_unique<editor::BorrarFragmento>(0, 0, 2, 0, 3), d);
  ASSERT_EQ(d.secciones[0].nodos.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<nucleo::NodoImagen>(d.secciones[0].nodos[0]));
  EXPECT_EQ(runs(prueba::parrafoDe(d, 1)), "io|[queda]");
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}

TEST(BorrarFragmento, EnUnSoloParrafoYEnUnaCelda) {
  auto d = prueba::documentoCon({parrafo({run("abc"), run("DEF", true)})});
  // Offsets 2 to 4 cross the border between the runs: "c" goes from the plain one and "D" from the
  // bold one.
  editor::BorrarFragmento c(0, 0, 0, 2, 4);
  c.ejecutar(d);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "ab|[EF]");
  editor::BorrarFragmento nada(0, 0, 0, 3, 3);
  nada.ejecutar(d);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "ab|[EF]");

  nucleo::NodoTabla t = nucleo::tablaNueva(1, 1, 100);
  t.celdas[0][0].parrafo.fragmentos[0].texto = "celda";
  auto e = prueba::documentoCon({t, parrafo({run("resto")})});
  // The row and column belong to the start of the range. The cell keeps "ce", the paragraph loses
  // "re", and its "sto" moves into the cell, which leaves the table as the only node.
  editor::BorrarFragmento varios(0, 0, 1, 2, 2, 0, 0);
  varios.ejecutar(e);
  ASSERT_EQ(e.secciones[0].nodos.size(), 1u);
  EXPECT_EQ(runs(std::get<nucleo::NodoTabla>(e.secciones[0].nodos[0]).celdas[0][0].parrafo), "cesto");
}

TEST(InsertarFragmento, LasLineasNuevasSonParrafosYLaColaVaAlFinal) {
  auto d = prueba::documentoCon({parrafo({run("abcd")})});
  auto& p = prueba::parrafoDe(d, 0);
  p.alineacion = nucleo::AlineacionParrafo::Justificado;
  p.espacioDespues = 9;
  const auto antes = prueba::bytes(d);
  nucleo::Fragmento f = run("uno\ndos\n", true);
  editor::Historial h;
  // The text splits into "uno", "dos" and an empty last piece, because it ends in a line break.
  // The first piece joins "ab", the middle one becomes a paragraph, and "cd", cut off at offset 2,
  // follows the empty piece and so stands alone.
  h.registrar(std::make_unique<editor::InsertarFragmento>(0, 0, 2, f), d);
  ASSERT_EQ(d.secciones[0].nodos.size(), 3u);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "ab|[uno]");
  EXPECT_EQ(runs(prueba::parrafoDe(d, 1)), "[dos]");
  EXPECT_EQ(runs(prueba::parrafoDe(d, 2)), "cd");
  EXPECT_EQ(prueba::parrafoDe(d, 2).alineacion, nucleo::AlineacionParrafo::Justificado);
  // The tail takes over the alignment of the paragraph it was cut from, but not its space after,
  // which was 9.
  EXPECT_EQ(prueba::parrafoDe(d, 2).espacioDespues, 0.0f);
  // One paragraph was replaced by three, and cuenta must say so. The cast relies on the first
  // entry of the history being the command registered above.
  EXPECT_EQ(static_cast<editor::ComandoRangoNodos*>(h.comandos[0].get())->cuenta, 3);
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}

TEST(InsertarFragmento, EnUnaCeldaLosSaltosSonEspacios) {
  auto d = prueba::documentoCon({nucleo::tablaNueva(1, 1, 100)});
  // A cell holds a single paragraph, so a line break cannot open another one there and turns into
  // a space.
  editor::InsertarFragmento c(0, 0, 0, run("a\nb"), 0, 0);
  c.ejecutar(d);
  EXPECT_EQ(d.secciones[0].nodos.size(), 1u);
  EXPECT_EQ(runs(std::get<nucleo::NodoTabla>(d.secciones[0].nodos[0]).celdas[0][0].parrafo), "a b");
}
