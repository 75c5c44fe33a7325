/*
 * Drives the Editor through its work on images, shapes, their text boxes, the header and footer,
 * and the page margins. The Editor works on the very document it is given, so the tests change
 * things through e and read them from d. Many also count undo steps: the Directo calls change the
 * document during a drag without adding one, and the plain call at the end of the drag adds the
 * single step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editor_ayuda.h"

using editor::Editor;
using namespace prueba;

namespace {

nucleo::NodoForma forma(float ancho, float alto) {
  nucleo::NodoForma f;
  f.ancho = ancho;
  f.alto = alto;
  return f;
}

nucleo::NodoForma& formaDe(nucleo::Documento& d, size_t nodo) { return std::get<nucleo::NodoForma>(d.secciones[0].nodos[nodo]); }

}  // namespace

TEST(EditorElementos, UnaImagenNuevaVaTrasLaSeleccionadaYQuedaSeleccionada) {
  auto d = documentoCon({p("uno"), imagen(), p("dos")});
  Editor e(d);
  e.seleccionarElemento(0, 1);
  // 2 × 1 pixels of four bytes need these eight bytes. The image goes in after the selected node
  // 1, so it becomes node 2, and the selection moves on to it.
  e.insertarImagen({9, 9, 9, 9, 8, 8, 8, 8}, 2, 1, 30, 15);
  ASSERT_EQ(d.secciones[0].nodos.size(), 4u);
  EXPECT_EQ(std::get<nucleo::NodoImagen>(d.secciones[0].nodos[2]).anchoPx, 2);
  EXPECT_EQ(e.contexto, 2);
  EXPECT_EQ(e.elemento.nodo, 2);
  EXPECT_NE(e.imagenSeleccionada(), nullptr);
  EXPECT_EQ(e.formaSeleccionada(), nullptr);
}

TEST(EditorElementos, NadaSeInsertaEnUnaCeldaNiConPixelesQueNoCuadran) {
  auto d = documentoCon({p("uno"), tabla(1, 1), p("dos")});
  const auto antes = bytes(d);
  Editor e(d);
  // With the cursor in a cell both inserts must be refused, though their arguments are in order.
  e.colocarCursor(pos(0, 1, 0, 0, 0), false);
  e.insertarImagen({1, 2, 3, 4}, 1, 1, 10, 10);
  e.insertarForma(nucleo::TipoForma::Estrella, 10, 10);
  e.colocarCursor(pos(0, 0, 0), false);
  // From here the cursor is in body text, so the arguments alone are the reason to refuse: three
  // bytes where one pixel needs four, a width that is not a number, and a shape type outside the
  // enum.
  e.insertarImagen({1, 2, 3}, 1, 1, 10, 10);
  e.insertarImagen({1, 2, 3, 4}, 1, 1, NAN, 10);
  e.insertarForma(nucleo::TipoForma(9), 10, 10);
  EXPECT_EQ(bytes(d), antes);
  EXPECT_EQ(pasos(e), 0u);
}

TEST(EditorElementos, BorrarElUnicoNodoDejaUnParrafoVacio) {
  auto d = documentoCon({imagen()});
  Editor e(d);
  e.seleccionarElemento(0, 0);
  e.eliminarElemento();
  ASSERT_EQ(d.secciones[0].nodos.size(), 1u);
  EXPECT_EQ(textoNodo(d, 0), "");
  // The filler paragraph takes over node 0, and the cursor has to land there in text mode, since
  // the selected element no longer exists.
  EXPECT_EQ(e.cursor, pos(0, 0, 0));
  EXPECT_EQ(e.contexto, 0);
}

TEST(EditorElementos, UnColorDeBordeDevuelveElBorde) {
  nucleo::NodoForma f = forma(10, 10);
  f.sinBorde = true;
  auto d = documentoCon({p(""), f, p("")});
  Editor e(d);
  e.seleccionarElemento(0, 1);
  e.aplicarBordeForma(0xFF00FF00u);
  e.aplicarRellenoForma(0xFF0000FFu);
  EXPECT_FALSE(formaDe(d, 1).sinBorde);
  EXPECT_EQ(formaDe(d, 1).borde, 0xFF00FF00u);
  EXPECT_EQ(formaDe(d, 1).relleno, 0xFF0000FFu);
  // The selection now names a paragraph, so the fill has no shape to go to and the count stays at
  // the two steps made above.
  e.seleccionarElemento(0, 0);
  e.aplicarRellenoForma(0xFF123456u);
  EXPECT_EQ(pasos(e), 2u);
}

TEST(EditorElementos, ElCuadroDeTextoSeColocaSobreLaForma) {
  // The expected box takes 80% of the shape's width and 40% of its height, centred: 200 × 100
  // gives 160 × 40 at (20, 30). For 100 × 10 the height would be 4, but 20 is expected, and y is 0
  // because centring would give -5.
  struct Caso {
    float ancho, alto;
    float x, y, w, h;
  } casos[] = {{200, 100, 20, 30, 160, 40}, {100, 10, 10, 0, 80, 20}, {50, 200, 5, 60, 40, 80}};
  for (const Caso& c : casos) {
    auto d = documentoCon({p(""), forma(c.ancho, c.alto), p("")});
    Editor e(d);
    e.seleccionarElemento(0, 1);
    // Cleared here so that the check below shows that insertarCuadroTexto itself marks the
    // document as changed. It does so without adding an undo step.
    d.modificado = false;
    e.insertarCuadroTexto();
    const nucleo::CuadroTexto& q = formaDe(d, 1).cuadro;
    EXPECT_TRUE(q.activo);
    EXPECT_FLOAT_EQ(q.x, c.x);
    EXPECT_FLOAT_EQ(q.y, c.y);
    EXPECT_FLOAT_EQ(q.ancho, c.w);
    EXPECT_FLOAT_EQ(q.alto, c.h);
    EXPECT_EQ(q.parrafo.alineacion, nucleo::AlineacionParrafo::Centro);
    EXPECT_EQ(runs(q.parrafo), "");
    EXPECT_EQ(q.parrafo.fragmentos.size(), 1u);
    EXPECT_EQ(e.cursor, pos(0, 1, 0, -1, -1, 3));
    EXPECT_EQ(e.contexto, 0);
    EXPECT_TRUE(d.modificado);
    EXPECT_EQ(pasos(e), 0u);
    EXPECT_EQ(e.cuadroDe(0, 1), &q);
  }
}

TEST(EditorElementos, UnCuadroYaActivoConservaSuTexto) {
  nucleo::NodoForma f = forma(200, 100);
  f.cuadro.activo = true;
  f.cuadro.parrafo = parrafo({run("texto")});
  auto d = documentoCon({p(""), f, p("")});
  Editor e(d);
  e.seleccionarElemento(0, 1);
  d.modificado = false;
  e.insertarCuadroTexto();
  EXPECT_EQ(runs(formaDe(d, 1).cuadro.parrafo), "texto");
  EXPECT_TRUE(d.modificado);
  EXPECT_EQ(e.cursor.zona, 3);
  // The cursor entered the box at offset 0, so the letter goes before the text that was kept.
  escribir(e, "s");
  EXPECT_EQ(runs(formaDe(d, 1).cuadro.parrafo), "stexto");
  e.salirCuadro();
  EXPECT_EQ(e.cursor, pos(0, 0, 0));
}

TEST(EditorElementos, NumeracionDePaginaEnciendeEncabezadoYPie) {
  auto d = documentoCon({p("")});
  Editor e(d);
  e.setNumeroPagina(true);
  const auto& s = d.secciones[0];
  EXPECT_TRUE(s.conEncabezadoPie);
  EXPECT_EQ(s.pie.fragmentos.size(), 1u);
  // Turning the page number off leaves the header and footer on; only the number goes.
  e.setNumeroPagina(false);
  EXPECT_TRUE(e.encabezadoPieActivo());
  EXPECT_FALSE(e.numeroPaginaActivo());
  e.activarEncabezadoPie();
  // The second call must find the paragraphs already prepared and not add another run to them.
  e.activarEncabezadoPie();
  EXPECT_EQ(s.encabezado.fragmentos.size(), 1u);
  EXPECT_EQ(s.pie.fragmentos.size(), 1u);
  EXPECT_EQ(e.cursor, pos(0, 0, 0, -1, -1, 1));
  e.salirEncabezadoPie();
  EXPECT_EQ(e.cursor, pos(0, 0, 0));
  EXPECT_EQ(pasos(e), 0u);
}

TEST(EditorElementos, ArrastrarElGiroEsUnSoloPaso) {
  auto d = documentoCon({p(""), forma(50, 50), p("")});
  Editor e(d);
  for (float g : {10.0f, 20.0f, 45.0f}) e.aplicarRotacionFormaDirecto(0, 1, g);
  EXPECT_EQ(pasos(e), 0u);
  EXPECT_TRUE(d.modificado);
  // The angle goes back to its starting value before the recorded call, so that the command saves
  // 0 as the state to return to. Without this the undo would lead back to 45.
  e.aplicarRotacionFormaDirecto(0, 1, 0.0f);
  e.aplicarRotacionForma(0, 1, 45.0f);
  EXPECT_EQ(pasos(e), 1u);
  EXPECT_EQ(formaDe(d, 1).rotacion, 45.0f);
  e.deshacer();
  EXPECT_EQ(formaDe(d, 1).rotacion, 0.0f);
  e.aplicarRotacionForma(0, 1, -90.0f);
  // Angles are brought into one turn: -90 + 360 = 270.
  EXPECT_EQ(formaDe(d, 1).rotacion, 270.0f);
}

TEST(EditorElementos, LasOperacionesDeFormaNoTocanImagenes) {
  auto d = documentoCon({p(""), imagen(), p("")});
  const auto antes = bytes(d);
  Editor e(d);
  e.aplicarRotacionForma(0, 1, 30.0f);
  e.aplicarRotacionFormaDirecto(0, 1, 30.0f);
  e.seleccionarElemento(0, 1);
  e.aplicarRellenoForma(0xFF000000u);
  // There is no node 7, and the next call aims at a paragraph, which has no size to change. Both
  // must be ignored without adding a step.
  e.moverCuadro(0, 7, 1, 1);
  e.redimensionarElemento(0, 0, 1, 1);
  EXPECT_EQ(bytes(d), antes);
  EXPECT_EQ(pasos(e), 0u);
}

TEST(EditorElementos, ArrastrarUnElementoYSuCuadroEsUnPasoCadaUno) {
  auto d = documentoCon({p(""), imagen(), p("")});
  Editor e(d);
  e.redimensionarElementoDirecto(0, 1, 60, 70);
  // As with the rotation, the original 20 × 20 is put back before the recorded resize, and the
  // box's (0, 0) before the recorded move, so each undo returns to where its drag began.
  e.redimensionarElementoDirecto(0, 1, 20, 20);
  e.redimensionarElemento(0, 1, 60, 70);
  e.moverCuadroDirecto(0, 1, 5, 6);
  e.moverCuadroDirecto(0, 1, 0, 0);
  e.moverCuadro(0, 1, 5, 6);
  EXPECT_EQ(pasos(e), 2u);
  const auto& img = std::get<nucleo::NodoImagen>(d.secciones[0].nodos[1]);
  EXPECT_EQ(img.cuadro.x, 5);
  e.deshacer();
  e.deshacer();
  EXPECT_EQ(img.ancho, 20);
  EXPECT_EQ(img.cuadro.y, 0);
}

// Margins that meet in the middle of the page leave no column for the text.
TEST(EditorElementos, LosMargenesDejanSiempreUnaColumnaDeTexto) {
  // The page is 595.28 points wide, the width of A4, and the text keeps at least kAnchoTextoMinimo
  // of it. A negative margin becomes 0. With 400 on both sides the left one is kept and the right
  // one gets what remains after the minimum; a huge left margin is itself cut to the page width
  // less that minimum.
  struct Caso {
    float izquierdo, derecho;
    float esperadoIzq, esperadoDer;
  } casos[] = {
      {100, 100, 100, 100},
      {-20, 50, 0, 50},
      {400, 400, 400, 595.28f - 400 - Editor::kAnchoTextoMinimo},
      {1e9f, 0, 595.28f - Editor::kAnchoTextoMinimo, 0},
  };
  for (const Caso& c : casos) {
    auto d = documentoCon({p("")});
    Editor e(d);
    e.aplicarMargenesHoja(c.izquierdo, c.derecho);
    EXPECT_NEAR(d.secciones[0].margenIzquierdo, c.esperadoIzq, 0.01f);
    EXPECT_NEAR(d.secciones[0].margenDerecho, c.esperadoDer, 0.01f);
  }
  auto d = documentoCon({p("")});
  Editor e(d);
  // A margin that is not a number must be rejected, as comparisons with NaN are false and ordinary
  // limits may let it through. The left margin keeps the 70.87 of a new document.
  e.aplicarMargenesHoja(NAN, 10);
  EXPECT_FLOAT_EQ(d.secciones[0].margenIzquierdo, 70.87f);
}
