/*
 * Runs random editing scripts to test undo and redo as a whole. For each seed a fresh document
 * gets up to 60 steps from Guion, and cursorValido checks the caret after each one. The test then
 * undoes to the start, redoes to the end and undoes again, comparing serialised bytes at each
 * turning point. A failure message names the seed, which is enough to replay the same script with
 * the same build.
 */
#include <gtest/gtest.h>

#include <random>

#include "editor_ayuda.h"

using editor::Editor;
using editor::PosicionTexto;
using namespace prueba;

namespace {

// Gathers the kinds of content that commands treat differently: mixed runs, an image, a table, a
// shape with a text box, an empty paragraph, a header and footer, and a second section.
nucleo::Documento documentoInicial() {
  nucleo::NodoTabla t = tabla(3, 3, {"1,5", "", "dos", "", "celda", "", "7", "", ""});
  // Cell (0, 0) covers (1, 0), and the covered cell's text is already empty in the list above.
  // Scripts thus meet a merged table from their first step.
  t.celdas[0][0].filasAbarcadas = 2;
  t.celdas[1][0].cubierta = true;
  nucleo::NodoForma forma;
  forma.ancho = 120;
  forma.alto = 60;
  forma.cuadro.activo = true;
  forma.cuadro.parrafo = parrafo({run("caja")});
  auto d = documentoCon({parrafo({run("Hola "), run("mundo", true), run(" ñandú")}), imagen(), p("segundo párrafo"),
                         t, forma, nucleo::Parrafo{}, parrafo({run("fin", true)})});
  d.secciones[0].conEncabezadoPie = true;
  d.secciones[0].encabezado = parrafo({run("cabeza")});
  d.secciones[0].pie = parrafo({run("pie")});
  nucleo::Seccion s;
  s.nodos.push_back(p("otra sección"));
  d.secciones.push_back(s);
  return d;
}

// Where a caret may stand: a paragraph or a free cell at a code point boundary, an image or shape
// node at offset 0, or the node of the selected element.
::testing::AssertionResult cursorValido(const Editor& e, nucleo::Documento& d) {
  const PosicionTexto& c = e.cursor;
  if (c.seccion < 0 || size_t(c.seccion) >= d.secciones.size()) return ::testing::AssertionFailure() << "sección";
  const auto& nodos = d.secciones[size_t(c.seccion)].nodos;
  // Context 2 means an image or shape is selected. The element and the caret must name the same
  // node, and the editor must still find an image or shape there, which fails if the node was
  // removed and the selection kept.
  if (e.contexto == 2) {
    const bool ok = e.elemento.seccion == c.seccion && e.elemento.nodo == c.nodo &&
                    (e.imagenSeleccionada() != nullptr || e.formaSeleccionada() != nullptr);
    return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "elemento";
  }
  // Context and row must agree: 1 exactly when the caret has a row, 0 otherwise.
  if (e.contexto != (c.fila >= 0 ? 1 : 0)) return ::testing::AssertionFailure() << "contexto";
  // A negative node turns into a huge size_t and fails the size test, so such a caret falls
  // through to the paragraph lookup below instead of indexing the vector.
  if (c.zona == 0 && c.fila < 0 && size_t(c.nodo) < nodos.size() &&
      !std::holds_alternative<nucleo::Parrafo>(nodos[size_t(c.nodo)]) &&
      !std::holds_alternative<nucleo::NodoTabla>(nodos[size_t(c.nodo)]))
    return c.offset == 0 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "offset en elemento";
  const nucleo::Parrafo* par = e.parrafoDe(c);
  if (!par) return ::testing::AssertionFailure() << "sin párrafo en " << c.nodo << "/" << c.zona;
  const std::string t = texto(*par);
  if (c.offset < 0 || size_t(c.offset) > t.size()) return ::testing::AssertionFailure() << "offset";
  // UTF-8 continuation bytes have the form 10xxxxxx, which the mask reduces to 0x80. In "ñ" (C3
  // B1) offset 1 points at B1 and is refused. The end of the text has no byte to look at and is
  // allowed.
  if (size_t(c.offset) < t.size() && (uint8_t(t[size_t(c.offset)]) & 0xC0u) == 0x80u)
    return ::testing::AssertionFailure() << "dentro de un codepoint";
  // clampearCursor leaves a valid caret where it is.
  Editor otro(d);
  // A second editor on the same document does the clamping, so the caret and selection of the one
  // under test stay untouched.
  otro.cursor = c;
  otro.clampearCursor();
  if (otro.cursor != c)
    return ::testing::AssertionFailure() << "clampearCursor lo mueve de " << c.nodo << "," << c.offset << "," << c.fila
                                         << "," << c.columna << "," << c.zona << " a " << otro.cursor.nodo << ","
                                         << otro.cursor.offset << "," << otro.cursor.fila << "," << otro.cursor.columna;
  return ::testing::AssertionSuccess();
}

// Source of random editing steps, driven by one seeded generator. Each draw moves the generator
// on, so adding, removing or reordering a draw changes what the existing seeds do from that point.
class Guion {
public:
  explicit Guion(uint32_t semilla) : r_(semilla) {}

  // Both ends are included, and a must not exceed b.
  int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(r_); }

  // The place need not exist. The node may be one past the last, the offset may lie beyond the
  // text, and rows and columns reach 3 while the starting table ends at 2. One draw in seven
  // leaves the body for another zone, and one in three names a cell.
  PosicionTexto lugar(const nucleo::Documento& d) {
    const int s = entre(0, int(d.secciones.size()) - 1);
    const int n = entre(0, int(d.secciones[size_t(s)].nodos.size()));
    const int zona = entre(0, 6) == 0 ? entre(1, 3) : 0;
    const int fila = entre(0, 2) == 0 ? entre(0, 3) : -1;
    return PosicionTexto{s, n, entre(0, 16), fila, fila >= 0 ? entre(0, 3) : -1, zona};
  }

  void paso(Editor& e) {
    nucleo::Documento& d = e.documento;
    const char* textos[] = {"a", "ñ", " ", "xy", "hola mundo", "a\nb", "\n\n", "úñ"};
    // The kind is kept times 100 so that movements can add their own number: 604 is a word move to
    // the left. Kinds that share two case labels come up twice as often.
    ultimo = entre(0, 21) * 100;
    switch (ultimo / 100) {
      case 0:
      case 1: e.insertarTexto(textos[entre(0, 7)]); break;
      case 2: e.insertarParrafo(); break;
      case 3: e.retroceso(); break;
      case 4: e.suprimir(); break;
      case 5: e.colocarCursor(lugar(d), entre(0, 2) == 0); break;
      case 6:
        ultimo += entre(0, 9);
        switch (ultimo % 100) {
          case 0: e.moverIzquierda(entre(0, 1)); break;
          case 1: e.moverDerecha(entre(0, 1)); break;
          case 2: e.moverArriba(entre(0, 1)); break;
          case 3: e.moverAbajo(entre(0, 1)); break;
          case 4: e.moverPalabraIzquierda(entre(0, 1)); break;
          case 5: e.moverPalabraDerecha(entre(0, 1)); break;
          case 6: e.irInicio(entre(0, 1)); break;
          case 7: e.irFin(entre(0, 1)); break;
          case 8: e.irInicioDoc(); break;
          default: e.irFinDoc(); break;
        }
        break;
      case 7:
        switch (entre(0, 4)) {
          case 0: e.alternarNegrita(); break;
          case 1: e.alternarCursiva(); break;
          // Sizes 2 and 3 lie below the smallest size that the formatting tests see accepted, so
          // refused commands are part of the scripts too.
          case 2: e.aplicarTamano(float(entre(2, 30))); break;
          case 3: e.aplicarColor(0xFF00AA00u); break;
          default: e.alternarSuperindice(); break;
        }
        break;
      case 8: e.convertirCaso(editor::CasoTexto(entre(0, 3))); break;
      case 9:
        switch (entre(0, 3)) {
          case 0: e.aplicarAlineacion(nucleo::AlineacionParrafo(entre(0, 3))); break;
          case 1: e.aplicarSangrias(float(entre(-20, 600)), float(entre(0, 600)), float(entre(0, 600))); break;
          case 2: e.aplicarSangriaPrimera(float(entre(-50, 900))); break;
          // Gives factors from 0.3 to 6.0, past both ends of the 0.5 to 5.0 that the formatting
          // tests see accepted.
          default: e.aplicarInterlineado(float(entre(3, 60)) / 10.0f); break;
        }
        break;
      case 10: e.insertarTabla(entre(0, 3), entre(1, 3)); break;
      case 11:
      case 12:
        // These are sent wherever the caret happens to be, so table commands also run with no
        // table around them.
        switch (entre(0, 11)) {
          case 0: e.insertarFilaTabla(entre(0, 1)); break;
          case 1: e.insertarColumnaTabla(entre(0, 1)); break;
          case 2: e.eliminarFilaTabla(); break;
          case 3: e.eliminarColumnaTabla(); break;
          case 4: e.celdaSiguiente(); break;
          case 5: e.celdaAnterior(); break;
          case 6: e.fusionarCeldas(); break;
          case 7: e.dividirCelda(); break;
          case 8: e.operarCeldas(Editor::OperacionTabla(entre(0, 3))); break;
          case 9: e.aplicarColorCelda(0xFFFFEE00u); break;
          case 10: e.redimensionarFilas(e.cursor.seccion, e.cursor.nodo, {float(entre(0, 40))}); break;
          default: e.eliminarTabla(); break;
        }
        break;
      case 13:
        if (entre(0, 1)) e.insertarImagen({1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, 40, 20);
        else e.insertarForma(nucleo::TipoForma(entre(0, 6)), float(entre(10, 200)), float(entre(10, 200)));
        break;
      case 14:
      case 15: {
        const PosicionTexto l = lugar(d);
        // Only section and node of the drawn place are used, and they may name a paragraph or
        // nothing. The commands below therefore take their target from e.elemento, as the editor
        // holds it after this call.
        e.reSeleccionarElemento(true, editor::PosicionElemento{l.seccion, l.nodo});
        switch (entre(0, 7)) {
          case 0: e.redimensionarElemento(e.elemento.seccion, e.elemento.nodo, 30, 40); break;
          // Covers more than a full turn in both directions.
          case 1: e.aplicarRotacionForma(e.elemento.seccion, e.elemento.nodo, float(entre(-400, 400))); break;
          case 2: e.moverCuadro(e.elemento.seccion, e.elemento.nodo, 3, 4); break;
          case 3: e.aplicarRellenoForma(0xFF112233u); break;
          case 4: e.aplicarBordeForma(0xFF445566u); break;
          case 5: e.aplicarModoAjusteElemento(nucleo::ModoAjuste(entre(0, 3))); break;
          case 6: e.eliminarElemento(); break;
          default: e.deseleccionarElemento(); break;
        }
        break;
      }
      case 16: e.seleccionarTodo(); break;
      case 17: e.seleccionarPalabraEn(lugar(d)); break;
      case 18: e.seleccionarParrafoEn(lugar(d)); break;
      case 19: e.eliminarSeleccion(); break;
      // The mode stays on for later steps, so the same insertions run both with and without
      // overwriting.
      case 20: e.sobrescribir = !e.sobrescribir; break;
      default: {
        // A cell selection inside the caret's table, for merges and arithmetic.
        if (nucleo::NodoTabla* t = e.tablaEn(e.cursor.seccion, e.cursor.nodo)) {
          // The first call sets the anchor cell and the second extends to another, which may be
          // the same one or a covered one. The pointer t is used across both, which relies on
          // placing the caret leaving the node list as it is.
          e.colocarCursor(PosicionTexto{e.cursor.seccion, e.cursor.nodo, 0, entre(0, t->filas - 1),
                                        entre(0, t->columnas - 1), 0},
                          false);
          e.colocarCursor(PosicionTexto{e.cursor.seccion, e.cursor.nodo, 0, entre(0, t->filas - 1),
                                        entre(0, t->columnas - 1), 0},
                          true);
        }
        break;
      }
    }
  }

  int ultimo = -1;  // the last kind of step, for failure messages

private:
  std::mt19937 r_;
};

}  // namespace

TEST(EditorPropiedad, DeshacerTodoVuelveAlPrincipioYRehacerTodoAlFinal) {
  for (uint32_t semilla = 1; semilla <= 2000; ++semilla) {
    nucleo::Documento d = documentoInicial();
    const auto inicio = bytes(d);
    Editor e(d);
    Guion g(semilla);
    // Stops short of kMaximo, because getting back to the starting bytes needs each command to be
    // still in the history.
    for (int i = 0; i < 60 && e.historial.comandos.size() < editor::Historial::kMaximo - 1; ++i) {
      g.paso(e);
      ASSERT_TRUE(cursorValido(e, d)) << "semilla " << semilla << " paso " << i << " tipo " << g.ultimo;
    }
    const auto fin = bytes(d);
    // The caret is checked after each single undo, since a restored document may no longer have
    // the place where it stood.
    while (e.historial.puedeDeshacer()) {
      e.deshacer();
      ASSERT_TRUE(cursorValido(e, d)) << "semilla " << semilla;
    }
    ASSERT_EQ(bytes(d), inicio) << "semilla " << semilla;
    while (e.historial.puedeRehacer()) {
      e.rehacer();
      ASSERT_TRUE(cursorValido(e, d)) << "semilla " << semilla;
    }
    ASSERT_EQ(bytes(d), fin) << "semilla " << semilla;
    while (e.historial.puedeDeshacer()) e.deshacer();
    // The second full undo shows that redo left commands that can be undone again, not just the
    // right document.
    ASSERT_EQ(bytes(d), inicio) << "semilla " << semilla;
  }
}
