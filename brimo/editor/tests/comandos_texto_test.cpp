/*
 * Checks edits made at one text position: typing, deleting, splitting a paragraph and joining it
 * with the one before, along with the run helpers they rest on. Most start from abcDEF, whose
 * format border at offset 3 shows which run an edit belongs to. The usual course is to register a
 * command, compare the runs, undo, and compare the bytes of the whole document, so that a lost
 * format or a leftover run is noticed too. A PosicionTexto is written as section, node, offset,
 * row, column, zone.
 */
#include <gtest/gtest.h>

#include "ayuda.h"

using editor::PosicionTexto;
using prueba::parrafo;
using prueba::run;
using prueba::runs;

namespace {

// abc in normal weight, then DEF in bold.
nucleo::Documento abcDEF() { return prueba::documentoCon({parrafo({run("abc"), run("DEF", true)})}); }

}  // namespace

TEST(Utilidades, UnOffsetEnLaFronteraEsDelFragmentoAnterior) {
  const nucleo::Parrafo p = parrafo({run("abc"), run("DEF", true)});
  // The result is the run's index and the offset within it. 3 gives the end of run 0 rather than
  // the start of run 1, and 99 is held to the end of the last run.
  EXPECT_EQ(editor::util::fragmentoEnOffset(p, 3), std::make_pair(0, 3));
  EXPECT_EQ(editor::util::fragmentoEnOffset(p, 4), std::make_pair(1, 1));
  EXPECT_EQ(editor::util::fragmentoEnOffset(p, 99), std::make_pair(1, 3));
  EXPECT_EQ(editor::util::fragmentoEnOffset(nucleo::Parrafo{}, 5), std::make_pair(0, 0));
  nucleo::Parrafo q = p;
  // The result is the index of the run that starts at the offset. 3 is already a border, so
  // nothing is cut; 6 is the end and gives 2, one past the last run; 1 cuts "abc" into "a" and
  // "bc".
  EXPECT_EQ(editor::util::asegurarCorteEn(q, 3), 1);
  EXPECT_EQ(editor::util::asegurarCorteEn(q, 6), 2);
  EXPECT_EQ(editor::util::asegurarCorteEn(q, 1), 1);
  EXPECT_EQ(runs(q), "a|bc|[DEF]");
}

TEST(Utilidades, FusionarJuntaVecinosIgualesYQuitaVacios) {
  struct Caso {
    std::vector<nucleo::Fragmento> entrada;
    std::string salida;
  };
  // An empty run whose size sets it apart from both neighbours. It has to be dropped before
  // neighbours are compared, or "a" and "b" would remain separate.
  nucleo::Fragmento grande = run("");
  grande.formato.tamano = 14;
  const Caso casos[] = {
      {{run("a"), grande, run("b")}, "ab"},  // equal neighbours merge once the empty run is gone
      {{run("a"), run("b", true), run("c", true), run("d")}, "a|[bc]|d"},
      {{run(""), run("", true)}, "[]"},
      {{}, ""},
      {{run("x")}, "x"},
  };
  for (const Caso& c : casos) {
    nucleo::Parrafo p = parrafo(c.entrada);
    editor::util::fusionarFragmentosIguales(p);
    EXPECT_EQ(runs(p), c.salida);
    // Even an empty list must come out with one run. Where all runs are empty one of them stays,
    // the bold one in the third case, so the paragraph still has a format.
    EXPECT_FALSE(p.fragmentos.empty());
  }
}

TEST(InsertarTexto, EnLaFronteraTomaElFormatoDelFragmentoAnterior) {
  auto d = abcDEF();
  const auto antes = prueba::bytes(d);
  editor::Historial h;
  h.registrar(std::make_unique<editor::InsertarTexto>(PosicionTexto{0, 0, 3}, "x"), d);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "abcx|[DEF]");
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}

TEST(InsertarTexto, ExtenderSoloSigueDondeTerminaElTexto) {
  auto d = abcDEF();
  const auto antes = prueba::bytes(d);
  editor::InsertarTexto c(PosicionTexto{0, 0, 1}, "x");
  c.ejecutar(d);
  // After "x" at offset 1 the inserted text ends at 2, so 3 is refused. The next call has the
  // right offset but names the header, and is refused too.
  EXPECT_FALSE(c.extender(d, PosicionTexto{0, 0, 3}, "y"));
  EXPECT_FALSE(c.extender(d, PosicionTexto{0, 0, 2, -1, -1, 1}, "y"));
  EXPECT_TRUE(c.extender(d, PosicionTexto{0, 0, 2}, "yz"));
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "axyzbc|[DEF]");
  // A single undo takes out "xyz": the text added by extender belongs to the same command.
  c.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}

TEST(InsertarTexto, EnUnParrafoSinFragmentosSeDeshaceSinDejarRastro) {
  auto d = prueba::documentoCon({nucleo::Parrafo{}});
  const auto antes = prueba::bytes(d);
  editor::Historial h;
  // The paragraph has no run to write into, so the command has to create one, and its undo must
  // remove that run and not just the letters.
  h.registrar(std::make_unique<editor::InsertarTexto>(PosicionTexto{0, 0, 0}, "hola"), d);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "hola");
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}

TEST(InsertarTexto, EnEncabezadoPieYCuadroDeTexto) {
  // A new document already has a paragraph at node 0, so the shape added below becomes node 1.
  nucleo::Documento d;
  nucleo::NodoForma f;
  f.cuadro.parrafo = nucleo::parrafoConFragmento();
  d.secciones[0].nodos.emplace_back(f);
  editor::Historial h;
  h.registrar(std::make_unique<editor::InsertarTexto>(PosicionTexto{0, 0, 0, -1, -1, 1}, "cabeza"), d);
  // There is no node 9: in the header and the footer the node is not used to find the paragraph.
  h.registrar(std::make_unique<editor::InsertarTexto>(PosicionTexto{0, 9, 0, -1, -1, 2}, "pie"), d);
  h.registrar(std::make_unique<editor::InsertarTexto>(PosicionTexto{0, 1, 0, -1, -1, 3}, "caja"), d);
  // Node 0 is a paragraph and has no text box, so this insert must be dropped without touching the
  // paragraph's own text.
  h.registrar(std::make_unique<editor::InsertarTexto>(PosicionTexto{0, 0, 0, -1, -1, 3}, "nada"), d);
  EXPECT_EQ(runs(d.secciones[0].encabezado), "cabeza");
  EXPECT_EQ(runs(d.secciones[0].pie), "pie");
  EXPECT_EQ(runs(std::get<nucleo::NodoForma>(d.secciones[0].nodos[1]).cuadro.parrafo), "caja");
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "");
}

TEST(EliminarTexto, BorraAtravesDeFragmentosYDeshacerDevuelveSusFormatos) {
  struct Caso {
    int offset, longitud;
    std::string despues, eliminado;
  };
  // The second case removes letters on both sides of the format border. In the third, 99 is cut to
  // the two letters that remain. Deleting everything leaves an empty bold run, and deleting at the
  // end removes nothing, which undo and redo must cope with as well.
  const Caso casos[] = {
      {3, 1, "abc|[EF]", "D"},
      {1, 4, "a|[F]", "bcDE"},
      {4, 99, "abc|[D]", "EF"},
      {0, 6, "[]", "abcDEF"},
      {6, 3, "abc|[DEF]", ""},
  };
  for (const Caso& c : casos) {
    auto d = abcDEF();
    const auto antes = prueba::bytes(d);
    editor::Historial h;
    h.registrar(std::make_unique<editor::EliminarTexto>(PosicionTexto{0, 0, c.offset}, c.longitud), d);
    EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), c.despues);
    EXPECT_EQ(static_cast<editor::EliminarTexto*>(h.comandos[0].get())->eliminado, c.eliminado);
    h.deshacer(d);
    // The D comes back bold, not in the format of the run before it.
    EXPECT_EQ(prueba::bytes(d), antes) << c.offset << "+" << c.longitud;
    // Redo runs on the document that undo restored and must reach the same result as the first
    // run.
    h.rehacer(d);
    EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), c.despues);
  }
}

TEST(EliminarTexto, SobrescribirConservaElFormatoDeLoReemplazado) {
  auto d = abcDEF();
  const auto antes = prueba::bytes(d);
  editor::Historial h;
  auto c = std::make_unique<editor::ComandoCompuesto>();
  // The order matters: "D" has to go before "z" comes in at the same offset, or the deletion would
  // hit "z". "z" joins the plain run before the border, and the undo takes the two steps back in
  // reverse, so "D" returns in bold.
  c->comandos.push_back(std::make_unique<editor::EliminarTexto>(PosicionTexto{0, 0, 3}, 1));
  c->comandos.push_back(std::make_unique<editor::InsertarTexto>(PosicionTexto{0, 0, 3}, "z"));
  h.registrar(std::move(c), d);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "abcz|[EF]");
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}

TEST(InsertarParrafo, PartirAlFinalDejaUnFragmentoVacioConElFormatoDelUltimo) {
  auto d = abcDEF();
  auto& p = prueba::parrafoDe(d, 0);
  p.espacioAntes = 5;
  p.espacioDespues = 6;
  p.alineacion = nucleo::AlineacionParrafo::Centro;
  const auto antes = prueba::bytes(d);
  editor::Historial h;
  h.registrar(std::make_unique<editor::InsertarParrafo>(PosicionTexto{0, 0, 6}), d);
  ASSERT_EQ(d.secciones[0].nodos.size(), 2u);
  // q refers to the new second node, which the undo below removes, so it must not be read after
  // that point.
  const auto& q = prueba::parrafoDe(d, 1);
  EXPECT_EQ(runs(q), "[]");
  // The space before and after the paragraph does not pass to the new one, while its alignment
  // does.
  EXPECT_EQ(q.espacioAntes, 0.0f);
  EXPECT_EQ(q.espacioDespues, 0.0f);
  EXPECT_EQ(q.alineacion, nucleo::AlineacionParrafo::Centro);
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
  // This split starts from the paragraph the undo restored. Offset 4 falls inside the bold run,
  // which is cut into "D" and "EF".
  h.registrar(std::make_unique<editor::InsertarParrafo>(PosicionTexto{0, 0, 4}), d);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "abc|[D]");
  EXPECT_EQ(runs(prueba::parrafoDe(d, 1)), "[EF]");
}

TEST(InsertarParrafo, EnterSobreUnaImagenYDeshacerDejaElDocumentoIgual) {
  auto d = prueba::documentoCon({parrafo({run("uno")}), prueba::imagen(), parrafo({run("dos")})});
  const auto antes = prueba::bytes(d);
  editor::Historial h;
  // Node 1 is an image and cannot be split. The command changes nothing, and its undo, also after
  // a redo, must not remove or join neighbouring nodes as if a paragraph had been added.
  h.registrar(std::make_unique<editor::InsertarParrafo>(PosicionTexto{0, 1, 0}), d);
  EXPECT_EQ(prueba::bytes(d), antes);
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
  h.rehacer(d);
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}

TEST(FusionarConAnterior, UneYDeshaceExacto) {
  auto d = prueba::documentoCon({parrafo({run("ab")}), parrafo({run("cd"), run("E", true)})});
  prueba::parrafoDe(d, 1).alineacion = nucleo::AlineacionParrafo::Derecha;
  const auto antes = prueba::bytes(d);
  editor::Historial h;
  // "ab" and "cd" share a format and become one run, while the bold "E" stays apart. The second
  // paragraph's right alignment is lost in the join, so the command has to keep it for the undo.
  h.registrar(std::make_unique<editor::FusionarConAnterior>(0, 1), d);
  ASSERT_EQ(d.secciones[0].nodos.size(), 1u);
  EXPECT_EQ(runs(prueba::parrafoDe(d, 0)), "abcd|[E]");
  EXPECT_EQ(prueba::parrafoDe(d, 0).alineacion, nucleo::AlineacionParrafo::Izquierda);
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}

TEST(FusionarConAnterior, ConNadaOConUnaTablaDelanteNoHaceNadaNiAlDeshacer) {
  auto d = prueba::documentoCon({nucleo::tablaNueva(1, 1, 100), parrafo({run("x")})});
  const auto antes = prueba::bytes(d);
  editor::Historial h;
  // A table cannot take in the text of the paragraph after it, and node 0 has nothing before it.
  // Both undos then run and must not split a paragraph that was never joined.
  h.registrar(std::make_unique<editor::FusionarConAnterior>(0, 1), d);
  h.registrar(std::make_unique<editor::FusionarConAnterior>(0, 0), d);
  EXPECT_EQ(prueba::bytes(d), antes);
  h.deshacer(d);
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}
