/*
 * Checks the editor's character, paragraph and letter-case formatting. Each test builds a small
 * document in memory and opens an Editor on it, with the caret or selection placed where the
 * command needs it. The Editor works on the caller's document, so results are read straight from
 * d, while pasos gives the number of undo steps left behind. Comparing bytes before and after
 * shows that a refused command changed nothing in the serialised form.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editor_ayuda.h"

using editor::CasoTexto;
using editor::Editor;
using namespace prueba;

// With no selection the toggle goes into formatoPendiente, so the document's bytes stay equal.
// Toggling twice leaves a pending format that equals the default one, not an empty optional, and
// moving the caret drops it.
TEST(EditorFormato, NegritaSinSeleccionSoloCambiaLoQueSeEscribe) {
  auto d = documentoCon({p("hola")});
  const auto antes = bytes(d);
  Editor e(d);
  e.colocarCursor(pos(0, 0, 2), false);
  e.alternarNegrita();
  EXPECT_EQ(bytes(d), antes);
  EXPECT_TRUE(e.formatoActual().negrita);
  e.alternarNegrita();
  ASSERT_TRUE(e.formatoPendiente.has_value());
  EXPECT_EQ(*e.formatoPendiente, nucleo::Formato{});
  escribir(e, "ab");
  EXPECT_EQ(pasos(e), 2u);
  e.moverIzquierda(false);
  EXPECT_FALSE(e.formatoPendiente.has_value());
}

// The first selected character decides for the whole selection. Offsets 2 to 5 hold "cde" and "c"
// is bold, so the first toggle clears bold and the equal neighbours join into one run. Now "c" is
// plain, so the second toggle makes all three bold.
TEST(EditorFormato, ElInterruptorDecidePorElPrimerCaracterSeleccionado) {
  auto d = documentoCon({parrafo({run("ab"), run("cd", true), run("ef")})});
  Editor e(d);
  e.colocarCursor(pos(0, 0, 2), false);
  e.colocarCursor(pos(0, 0, 5), true);
  EXPECT_TRUE(e.formatoActual().negrita);
  e.alternarNegrita();
  EXPECT_EQ(runs(parrafoDe(d, 0)), "abcdef");
  EXPECT_TRUE(e.haySeleccion);
  e.alternarNegrita();
  EXPECT_EQ(runs(parrafoDe(d, 0)), "ab|[cde]|f");
}

TEST(EditorFormato, TamanoEInterlineadoFueraDeRangoNoCambianNada) {
  // Sizes 4 and 200 are accepted, 3.5 and 250 are not. NaN has its own row because ordered
  // comparisons with it are false, so a check that only looks for values too low or too high would
  // let it through.
  struct Caso {
    float tamano;
    bool aplica;
  } tamanos[] = {{3.5f, false}, {4.0f, true}, {200.0f, true}, {250.0f, false}, {NAN, false}};
  for (const Caso& c : tamanos) {
    auto d = documentoCon({p("hola")});
    Editor e(d);
    e.seleccionarTodo();
    e.aplicarTamano(c.tamano);
    EXPECT_EQ(pasos(e), c.aplica ? 1u : 0u) << c.tamano;
  }
  struct CasoI {
    float f;
    bool aplica;
  } interlineados[] = {{0.4f, false}, {0.5f, true}, {5.0f, true}, {5.1f, false}};
  for (const CasoI& c : interlineados) {
    auto d = documentoCon({p("hola")});
    Editor e(d);
    // Line spacing belongs to the paragraph, so the caret alone is enough and nothing is selected.
    // A refused factor leaves the 1.15 the paragraph began with.
    e.aplicarInterlineado(c.f);
    EXPECT_EQ(parrafoDe(d, 0).interlineado, c.aplica ? c.f : 1.15f) << c.f;
  }
}

TEST(EditorFormato, SubindiceYSuperindiceSeAlternan) {
  nucleo::Fragmento sup = run("x");
  // One field holds both states: 0 is normal, 1 subscript and 2 superscript. The value goes from 2
  // to 0, back to 2 and then straight to 1, because turning one on replaces the other.
  sup.formato.posicion = 2;
  auto d = documentoCon({parrafo({sup})});
  Editor e(d);
  e.seleccionarTodo();
  e.alternarSuperindice();
  EXPECT_EQ(parrafoDe(d, 0).fragmentos[0].formato.posicion, 0);
  e.alternarSuperindice();
  e.alternarSubindice();
  EXPECT_EQ(parrafoDe(d, 0).fragmentos[0].formato.posicion, 1);
}

// In UTF-8 "ñ" and "ú" take two bytes each, so converting byte by byte would miss them.
// PrimeraMayuscula raises the first letter of each word, even the lone "y".
TEST(EditorFormato, ConversionDeCasoConLetrasAcentuadas) {
  struct Caso {
    CasoTexto caso;
    const char* esperado;
  } casos[] = {{CasoTexto::Ninguno, "ñandú y Ñu"},
               {CasoTexto::Mayusculas, "ÑANDÚ Y ÑU"},
               {CasoTexto::Minusculas, "ñandú y ñu"},
               {CasoTexto::PrimeraMayuscula, "Ñandú Y Ñu"}};
  for (const Caso& c : casos) {
    auto d = documentoCon({p("ñandú y Ñu")});
    Editor e(d);
    e.seleccionarTodo();
    e.convertirCaso(c.caso);
    EXPECT_EQ(textoNodo(d, 0), c.esperado) << int(c.caso);
    EXPECT_TRUE(e.haySeleccion);
  }
}

TEST(EditorFormato, FueraDelCuerpoNoHayFormatoDeCaracterNiDeCaso) {
  auto d = documentoCon({p("cuerpo")});
  d.secciones[0].conEncabezadoPie = true;
  d.secciones[0].encabezado = parrafo({run("ñandú")});
  const auto antes = bytes(d);
  Editor e(d);
  // The last argument of pos is the zone, and 1 is the header. Offsets count bytes, so 0 to 4
  // selects "ñan".
  e.colocarCursor(pos(0, 0, 0, -1, -1, 1), false);
  e.colocarCursor(pos(0, 0, 4, -1, -1, 1), true);
  e.convertirCaso(CasoTexto::Mayusculas);
  e.alternarNegrita();
  e.aplicarAlineacion(nucleo::AlineacionParrafo::Centro);
  e.aplicarSangriasDirecto(10, 10, 10);
  EXPECT_EQ(bytes(d), antes);
  EXPECT_FALSE(e.formatoPendiente.has_value());
}

TEST(EditorFormato, SangriasDelRegloEnUnaCeldaSinPasoDeDeshacer) {
  auto d = documentoCon({p("uno"), tabla(2, 2, {"a", "b", "c", "d"}), p("dos")});
  Editor e(d);
  e.colocarCursor(pos(0, 1, 0, 1, 0), false);
  // Cleared first, so the later check passes only if the direct call itself marks the document as
  // modified. That call does so without leaving an undo step.
  d.modificado = false;
  e.aplicarSangriasDirecto(5, 10, 15);
  EXPECT_TRUE(d.modificado);
  EXPECT_EQ(pasos(e), 0u);
  const auto& t = tablaDe(d, 1);
  EXPECT_EQ(t.celdas[1][0].parrafo.sangriaIzquierda, 10);
  EXPECT_EQ(t.celdas[0][0].parrafo.sangriaIzquierda, 0);
  EXPECT_EQ(parrafoDe(d, 0).sangriaIzquierda, 0);
}

// The image at node 1 has no alignment to set and is passed over; the three paragraphs around it
// change together in one undo step.
TEST(EditorFormato, AlineacionSobreTresParrafosYUnaImagenEsUnPaso) {
  auto d = documentoCon({p("uno"), imagen(), p("dos"), p("tres")});
  Editor e(d);
  e.seleccionarTodo();
  e.aplicarAlineacion(nucleo::AlineacionParrafo::Derecha);
  EXPECT_EQ(pasos(e), 1u);
  for (size_t n : {0u, 2u, 3u}) EXPECT_EQ(parrafoDe(d, n).alineacion, nucleo::AlineacionParrafo::Derecha);
}

// Indents that eat the whole text column would leave the layout nothing to break lines in.
TEST(EditorFormato, LasSangriasDejanSiempreAnchoParaElTexto) {
  auto d = documentoCon({p("hola")});
  const auto& s = d.secciones[0];
  const float ancho = s.ancho - s.margenIzquierdo - s.margenDerecho;
  struct Caso {
    float primera, izquierda, derecha;
  } casos[] = {{0, 10000, 0}, {0, 200, 400}, {500, 0, 0}, {0, 0, 1e30f}, {-50, 100, 100}};
  for (const Caso& c : casos) {
    for (bool directo : {false, true}) {
      Editor e(d);
      directo ? e.aplicarSangriasDirecto(c.primera, c.izquierda, c.derecha)
              : e.aplicarSangrias(c.primera, c.izquierda, c.derecha);
      const auto& q = parrafoDe(d, 0);
      // Both sums are needed. With a positive first-line indent the first line is the narrowest,
      // while with -50 the other lines are. The 0.01 allows for float rounding.
      EXPECT_GE(ancho - q.sangriaIzquierda - q.sangriaDerecha, Editor::kAnchoTextoMinimo - 0.01f);
      EXPECT_GE(ancho - q.sangriaIzquierda - q.sangriaDerecha - q.sangriaPrimera, Editor::kAnchoTextoMinimo - 0.01f);
    }
  }
  Editor e(d);
  // Zero side indents leave the first line the full column, so the clamped value must be exactly
  // the column width less the minimum text width.
  e.aplicarSangrias(0, 0, 0);
  e.aplicarSangriaPrimera(1e6f);
  EXPECT_NEAR(parrafoDe(d, 0).sangriaPrimera, ancho - Editor::kAnchoTextoMinimo, 0.01f);
  const size_t antes = pasos(e);
  e.aplicarSangrias(NAN, 0, 0);
  EXPECT_EQ(pasos(e), antes);
}
