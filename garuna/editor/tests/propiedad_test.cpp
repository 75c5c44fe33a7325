/*
 * Drives an editor session with seeded random edits and checks that undo and redo reproduce the
 * serialized presentation byte for byte. One function makes a random selection and then one random
 * operation; the test stores a snapshot after each step that marked the presentation modified, so
 * snapshots and history entries stay paired. Some steps are undone and redone at once, and at the
 * end the whole history is unwound and replayed. Each run draws from one generator, and the seed
 * is printed when a byte comparison fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "editor/comandos.h"
#include "editor/comandos_diapositiva.h"
#include "editor/editor.h"
#include "editor/tests/ayuda.h"

using editor::Editor;
using editor::Manejador;
using prueba::bytesDe;

namespace {

// One random edit through the session, the way the canvas, inspector and slide list make them.
void editarAlAzar(Editor& ed, std::mt19937& azar, const nucleo::BytesCompartidos& foto) {
  nucleo::Presentacion& p = *ed.presentacion;
  std::uniform_real_distribution<double> coord(-100, 1400), paso(-300, 300);
  // Gives 0..n-1, and 0 for n = 0 to avoid a modulo by zero. Callers pass the slide count plus one
  // or two on purpose: with 3 slides, alAzar(n + 1) can give 3, an index past the last slide.
  auto alAzar = [&](uint64_t n) { return n ? azar() % n : 0; };

  switch (azar() % 4) {  // first some selection, as clicks do
    case 0: ed.seleccionarTodo(); break;
    case 1: ed.seleccionarEnPunto(coord(azar), coord(azar), azar() % 2); break;
    case 2: ed.seleccionarRectangulo(coord(azar), coord(azar), coord(azar), coord(azar)); break;
    default: break;
  }
  const uint64_t n = p.diapositivas.size();
  uint32_t op = azar() % 22;
  // Values 17 to 21 join 0 and 1, so 7 draws of 22 insert; 16 is the one value left for the
  // default branch, the slide change.
  if (op >= 17) op = 0;  // insertions more often, so slides fill up
  switch (op) {
    case 0:
    case 1: {
      nucleo::Elemento e = prueba::caja(coord(azar), coord(azar), 10 + azar() % 400, 10 + azar() % 300,
                                        paso(azar));
      // A third of the insertions are images, a third text, and the rest keep the content the
      // helper gave them.
      if (azar() % 3 == 0) {
        nucleo::ContenidoImagen img;
        img.datos = foto;
        img.formato = "png";
        e.contenido = img;
      } else if (azar() % 2) {
        nucleo::ContenidoTexto t;
        t.fragmentos.push_back({"Hola\nmundo", "Arial", 24, true, false, false, 0xFF112233});
        e.contenido = t;
      }
      ed.insertarElemento(e);
      break;
    }
    case 2: ed.eliminarSeleccion(); break;
    case 3: ed.moverSeleccion(paso(azar), paso(azar)); break;
    case 4: {
      ed.iniciarArrastre(static_cast<Manejador>(1 + azar() % 10), coord(azar), coord(azar));
      for (int i = 0; i < 3; ++i) ed.actualizarArrastre(coord(azar), coord(azar));
      if (azar() % 5) ed.confirmarArrastre(); else ed.cancelarArrastre();
      break;
    }
    case 5: ed.traerAlFrente(); break;
    case 6: ed.enviarAlFondo(); break;
    case 7: ed.adelanteUnNivel(); break;
    case 8: ed.atrasUnNivel(); break;
    case 9: ed.agruparSeleccion(); break;
    case 10: ed.desagruparSeleccion(); break;
    case 11:
      // Edits a copy, because the command needs both the old and the new element.
      if (nucleo::Elemento* e = ed.elementoUnico()) {
        nucleo::Elemento despues = *e;
        despues.opacidad = (azar() % 101) / 100.0;
        despues.entrada.activa = azar() % 2;
        ed.ejecutar(std::make_unique<editor::CmdReemplazarElemento>(ed.diapositivaActual, *e, despues,
                                                                    "Opacidad"));
      }
      break;
    case 12: ed.ejecutar(std::make_unique<editor::CmdAgregarDiapositiva>(alAzar(n + 2))); break;
    case 13:
      if (n >= 2) ed.ejecutar(std::make_unique<editor::CmdEliminarDiapositiva>(alAzar(n + 1)));
      break;
    case 14: ed.ejecutar(std::make_unique<editor::CmdMoverDiapositiva>(alAzar(n + 1), alAzar(n + 1))); break;
    case 15:
      // The cast comes before the subtraction, so the value runs from -2 to 9 instead of wrapping
      // around as unsigned.
      ed.ejecutar(std::make_unique<editor::CmdPropiedadesDiapositiva>(
          alAzar(n + 1), static_cast<int32_t>(azar() % 12) - 2,
          nucleo::Transicion{static_cast<uint8_t>(azar() % 3), static_cast<uint8_t>(azar() % 4)},
          static_cast<uint32_t>(azar())));
      break;
    default: ed.irADiapositiva(alAzar(n + 1)); break;
  }
}

}  // namespace

// Random edits; every step undoes to the bytes before it and redoes to the bytes after it, and
// undoing everything the history holds, then redoing it all, lands on the right states.
TEST(Propiedad, DeshacerTodoRestauraYRehacerTodoVuelveAlFinal) {
  const nucleo::BytesCompartidos foto(std::vector<uint8_t>(3000, 0xAB));
  for (uint32_t semilla = 1; semilla <= 150; ++semilla) {
    std::mt19937 azar(semilla);
    nucleo::Presentacion p;
    Editor ed(&p);
    // Entry 0 is the untouched presentation, so entry k is the state after the k-th recorded edit.
    std::vector<std::vector<uint8_t>> estados{bytesDe(p)};
    const int pasos = 5 + static_cast<int>(azar() % 80);
    for (int i = 0; i < pasos; ++i) {
      // Cleared before each step; otherwise a flag left by an earlier edit would record a state
      // with no history entry behind it.
      p.modificado = false;
      editarAlAzar(ed, azar, foto);
      if (!p.modificado) continue;  // no command ran
      estados.push_back(bytesDe(p));
      if (azar() % 3 == 0) {
        ASSERT_TRUE(ed.deshacer());
        ASSERT_EQ(bytesDe(p), estados[estados.size() - 2]) << "semilla " << semilla << " paso " << i;
        ASSERT_TRUE(ed.rehacer());
        ASSERT_EQ(bytesDe(p), estados.back()) << "semilla " << semilla << " paso " << i;
      }
    }
    const size_t hechos = estados.size() - 1;
    // The history is capped, so a full unwind may stop short of entry 0: with a cap of 50 and 70
    // edits it would end at entry 20.
    const size_t guardados = std::min<size_t>(hechos, editor::Historial::kMaximoPasos);
    ASSERT_EQ(ed.historial.cantidad(), guardados);
    for (size_t i = 0; i < guardados; ++i) ASSERT_TRUE(ed.deshacer());
    EXPECT_FALSE(ed.deshacer());
    ASSERT_EQ(bytesDe(p), estados[hechos - guardados]) << "semilla " << semilla;
    for (size_t i = 0; i < guardados; ++i) ASSERT_TRUE(ed.rehacer());
    EXPECT_FALSE(ed.rehacer());
    ASSERT_EQ(bytesDe(p), estados.back()) << "semilla " << semilla;
    // Ids stay unique across the presentation.
    std::set<uint64_t> ids;
    for (const nucleo::Diapositiva& d : p.diapositivas)
      for (const nucleo::Elemento& e : d.elementos) ASSERT_TRUE(ids.insert(e.id).second);
  }
}
