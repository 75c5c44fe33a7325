/*
 * Checks undo and redo with random command sequences instead of chosen cases. For each seed it
 * starts from the same document, applies up to a full history of commands, and after each one
 * verifies that the serialized bytes survive a read and a second write. Undoing everything must
 * then give back the initial bytes, and redoing everything the final ones. Commands with
 * impossible positions are generated on purpose, since they too must undo exactly.
 */
#include <gtest/gtest.h>

#include <random>

#include "ayuda.h"

using editor::PosicionTexto;
using prueba::parrafo;
using prueba::run;

namespace {

// Brings together the shapes that commands treat differently: runs of mixed format, multi-byte
// text, an image, a table with a merged cell, a shape with a text box, an empty paragraph and a
// second section.
nucleo::Documento documentoInicial() {
  nucleo::NodoTabla t = nucleo::tablaNueva(3, 3, 300);
  t.celdas[0][0].columnasAbarcadas = 2;
  t.celdas[0][1].cubierta = true;
  t.celdas[1][2].parrafo.fragmentos[0].texto = "celda";
  nucleo::NodoForma forma;
  forma.cuadro.activo = true;
  forma.cuadro.parrafo = parrafo({run("caja")});
  auto d = prueba::documentoCon({parrafo({run("Hola "), run("mundo", true), run(" ñandú")}), prueba::imagen(),
                                 parrafo({run("segundo párrafo")}), t, forma, nucleo::Parrafo{},
                                 parrafo({run("fin", true)})});
  d.secciones[0].encabezado = parrafo({run("cabeza")});
  nucleo::Seccion s;
  s.nodos.emplace_back(parrafo({run("otra sección")}));
  d.secciones.push_back(s);
  return d;
}

// Draws every choice from one engine, so a seed repeats its sequence with the same standard
// library. Adding, removing or reordering a draw changes what each seed produces.
class Generador {
public:
  explicit Generador(uint32_t semilla) : r_(semilla) {}

  int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(r_); }

  std::unique_ptr<editor::ComandoEdicion> comando(const nucleo::Documento& d) {
    // The document has sections 0 and 1, so about one command in ten aims at a section that does
    // not exist.
    const int seccion = entre(0, 9) == 0 ? 2 : entre(0, 1);
    const int nodos = seccion < 2 ? int(d.secciones[size_t(seccion)].nodos.size()) : 1;
    // The upper bound is included: index nodos is a valid place to insert at the end but out of
    // range for commands that need an existing node. hasta is drawn from nodo upwards, so the
    // range is not reversed.
    const int nodo = entre(0, nodos);
    const int hasta = entre(nodo, nodos);
    // The two offsets are independent, so fin may come before offset, and either may pass the end
    // of the text or fall inside a two-byte letter.
    const int offset = entre(0, 20), fin = entre(0, 20);
    // Three times in four there is no cell. Otherwise row and column reach 3, one past the initial
    // 3×3 table.
    const int fila = entre(0, 3) == 0 ? entre(0, 3) : -1;
    const int columna = fila >= 0 ? entre(0, 3) : -1;
    PosicionTexto pos{seccion, nodo, offset, fila, columna, entre(0, 5) == 0 ? entre(1, 3) : 0};
    const std::string textos[] = {"x", "ñú", "dos palabras", "a\nb", "\n", ""};
    const std::string texto = textos[entre(0, 5)];
    switch (entre(0, 19)) {
      case 0: return std::make_unique<editor::InsertarTexto>(pos, texto);
      // Lengths include -1 and 0 as well as more bytes than the text may have.
      case 1: return std::make_unique<editor::EliminarTexto>(pos, entre(-1, 12));
      case 2: return std::make_unique<editor::InsertarParrafo>(pos);
      case 3: return std::make_unique<editor::FusionarConAnterior>(seccion, nodo);
      case 4:
        return std::make_unique<editor::CambiarFormato>(
            seccion, nodo, hasta, offset, fin, [](nucleo::Formato& f) { f.negrita = !f.negrita; }, fila, columna);
      case 5:
        return std::make_unique<editor::CambiarFormato>(
            seccion, nodo, hasta, offset, fin, [](nucleo::Formato& f) { f.tamano = 18; }, fila, columna);
      case 6:
        return std::make_unique<editor::CambiarFormatoParrafo>(
            seccion, nodo, hasta, [](nucleo::Parrafo& p) { p.alineacion = nucleo::AlineacionParrafo::Derecha; },
            fila, columna);
      case 7:
        return std::make_unique<editor::TransformarCaso>(seccion, nodo, hasta, offset, fin,
                                                         editor::CasoTexto(entre(0, 4)), fila, columna);
      case 8: return std::make_unique<editor::BorrarFragmento>(seccion, nodo, hasta, offset, fin, fila, columna);
      case 9: return std::make_unique<editor::InsertarFragmento>(seccion, nodo, offset, run(texto, entre(0, 1)), fila, columna);
      case 10: return std::make_unique<editor::InsertarNodo>(seccion, nodo, prueba::imagen());
      case 11: return std::make_unique<editor::EliminarNodo>(seccion, nodo);
      case 12: return std::make_unique<editor::InsertarTabla>(seccion, nodo, entre(0, 3), entre(0, 3), 400);
      case 13:
        return std::make_unique<editor::ModificarImagen>(seccion, nodo, [](nucleo::NodoImagen& i) { i.ancho += 5; });
      case 14:
        return std::make_unique<editor::ModificarTabla>(seccion, nodo, [](nucleo::NodoTabla& t) {
          t.celdas[0][0].filasAbarcadas = t.filas;  // a merge down the first column
        });
      case 15: return std::make_unique<editor::InsertarFilaTabla>(seccion, nodo, entre(-1, 4));
      case 16: return std::make_unique<editor::EliminarFilaTabla>(seccion, nodo, entre(-1, 4));
      case 17: return std::make_unique<editor::InsertarColumnaTabla>(seccion, nodo, entre(-1, 4));
      case 18: return std::make_unique<editor::EliminarColumnaTabla>(seccion, nodo, entre(-1, 4));
      // Reached only by 19. Deletes a range and then inserts at its start as one command, the way
      // typing over a selection works, so undo has to reverse both parts in order.
      default: {
        auto c = std::make_unique<editor::ComandoCompuesto>();
        c->comandos.push_back(std::make_unique<editor::BorrarFragmento>(seccion, nodo, hasta, offset, fin));
        c->comandos.push_back(std::make_unique<editor::InsertarFragmento>(seccion, nodo, offset, run(texto)));
        return c;
      }
    }
  }

private:
  std::mt19937 r_;
};

}  // namespace

TEST(Propiedad, DeshacerTodoDevuelveLosBytesInicialesYRehacerTodoLosFinales) {
  for (uint32_t semilla = 1; semilla <= 2000; ++semilla) {
    // A failure names its seed, which is enough to run that sequence again.
    SCOPED_TRACE("semilla " + std::to_string(semilla));
    Generador g(semilla);
    nucleo::Documento d = documentoInicial();
    const std::vector<uint8_t> inicial = prueba::bytes(d);
    editor::Historial h;
    // Stays within the history's capacity. One command more would push out the oldest, and undoing
    // everything could no longer reach the initial bytes.
    const int pasos = g.entre(1, int(editor::Historial::kMaximo));
    for (int i = 0; i < pasos; ++i) {
      h.registrar(g.comando(d), d);
      // Whatever a command makes, the reader takes back unchanged.
      const std::vector<uint8_t> b = prueba::bytes(d);
      std::vector<nucleo::Seccion> leidas;
      // A result of 0 means the bytes were accepted; writing the sections again then shows that
      // nothing was lost or altered in reading.
      ASSERT_EQ(nucleo::Serializador::desdeBytes(b.data(), b.size(), leidas), 0) << "paso " << i;
      nucleo::Documento copia;
      copia.secciones = std::move(leidas);
      ASSERT_EQ(prueba::bytes(copia), b) << "paso " << i;
    }
    const std::vector<uint8_t> final = prueba::bytes(d);
    while (h.puedeDeshacer()) h.deshacer(d);
    ASSERT_EQ(prueba::bytes(d), inicial);
    while (h.puedeRehacer()) h.rehacer(d);
    ASSERT_EQ(prueba::bytes(d), final);
  }
}
