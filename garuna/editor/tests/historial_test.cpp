/*
 * Checks the undo history itself: its capacity, the loss of redoable steps, the step names and the
 * modified flag. Commands enter through ejecutar, which applies them to the presentation; deshacer
 * and rehacer then move an index over the stored steps. Up to fifteen are kept, and a further one
 * drops the oldest, whose effect can no longer be undone. The last test drives the same history
 * through Editor to cover the names its operations give.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/comandos.h"
#include "editor/comandos_diapositiva.h"
#include "editor/historial.h"
#include "editor/tests/ayuda.h"

using editor::CmdPropiedadesDiapositiva;
using editor::Historial;

namespace {

// Builds a command that changes only the duration of the first slide, so the number read back
// tells which step the presentation is at.
std::unique_ptr<editor::Comando> duracion(int32_t s) {
  return std::make_unique<CmdPropiedadesDiapositiva>(0, s, nucleo::Transicion{}, 0xFFFFFFFF);
}

}  // namespace

TEST(Historial, VacioNoDeshaceNiRehaceNiMarcaModificado) {
  nucleo::Presentacion p;
  Historial h;
  EXPECT_FALSE(h.deshacer(p));
  EXPECT_FALSE(h.rehacer(p));
  EXPECT_EQ(h.nombreDeshacer(), "");
  EXPECT_EQ(h.nombreRehacer(), "");
  EXPECT_FALSE(h.puedeDeshacer());
  EXPECT_FALSE(h.puedeRehacer());
  EXPECT_FALSE(p.modificado);
}

TEST(Historial, ElDecimosextoComandoBorraElMasViejo) {
  nucleo::Presentacion p;
  Historial h;
  // The durations run from 11 to 26, one per command.
  for (int i = 1; i <= 16; ++i) h.ejecutar(duracion(10 + i), p);
  EXPECT_EQ(h.cantidad(), 15u);
  EXPECT_EQ(p.diapositivas[0].duracion, 26);
  int deshechos = 0;
  while (h.deshacer(p)) ++deshechos;
  // Fifteen undos and no more: the command that set 11 has left the history, so its effect stays
  // for good.
  EXPECT_EQ(deshechos, 15);
  // The state right after the dropped first command, not the initial one.
  EXPECT_EQ(p.diapositivas[0].duracion, 11);
  EXPECT_EQ(h.nombreDeshacer(), "");
  EXPECT_EQ(h.nombreRehacer(), "Propiedades de diapositiva");
}

TEST(Historial, UnComandoNuevoBorraLoQueSePodiaRehacer) {
  nucleo::Presentacion p;
  Historial h;
  for (int i = 1; i <= 5; ++i) h.ejecutar(duracion(10 + i), p);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.deshacer(p));
  // Two steps remain applied after the undos, and the new one takes the third place; the three
  // undone ones are discarded.
  h.ejecutar(std::make_unique<editor::CmdAgregarDiapositiva>(1), p);
  EXPECT_EQ(h.cantidad(), 3u);
  EXPECT_EQ(h.indice(), 3u);
  EXPECT_FALSE(h.rehacer(p));
  EXPECT_EQ(h.nombreDeshacer(), "Nueva diapositiva");
}

TEST(Historial, DeshacerTrasGuardarVuelveAMarcarModificado) {
  nucleo::Presentacion p;
  Historial h;
  h.ejecutar(duracion(9), p);
  p.modificado = false;  // as the window does after a save
  ASSERT_TRUE(h.deshacer(p));
  EXPECT_TRUE(p.modificado);
  // Cleared again to check redo separately. Both directions set the flag, since either one moves
  // the presentation away from what was saved.
  p.modificado = false;
  ASSERT_TRUE(h.rehacer(p));
  EXPECT_TRUE(p.modificado);
}

TEST(Historial, ComandoSobreDiapositivaInexistenteEntraYMarcaModificado) {
  nucleo::Presentacion p;
  const auto antes = prueba::bytesDe(p);
  Historial h;
  // Slide 7 does not exist. The command is still accepted and counted, but running, undoing and
  // redoing it must leave the content untouched.
  h.ejecutar(std::make_unique<CmdPropiedadesDiapositiva>(7, 9, nucleo::Transicion{}, 0), p);
  EXPECT_TRUE(p.modificado);
  EXPECT_EQ(h.cantidad(), 1u);
  ASSERT_TRUE(h.deshacer(p));
  ASSERT_TRUE(h.rehacer(p));
  EXPECT_EQ(prueba::bytesDe(p), antes);
}

TEST(Historial, LimpiarBorraAplicadosYDeshechos) {
  nucleo::Presentacion p;
  Historial h;
  for (int i = 1; i <= 4; ++i) h.ejecutar(duracion(10 + i), p);
  // Leaves three applied steps and one undone, so limpiar has both kinds to clear.
  h.deshacer(p);
  h.limpiar();
  EXPECT_FALSE(h.puedeDeshacer());
  EXPECT_FALSE(h.puedeRehacer());
  EXPECT_EQ(h.cantidad(), 0u);
}

TEST(Historial, UnComandoNuloOInadmisibleNoEntra) {
  nucleo::Presentacion p;
  Historial h;
  // A null command is refused with false rather than dereferenced.
  EXPECT_FALSE(h.ejecutar(nullptr, p));
  // Deleting the only slide would leave a presentation without slides.
  EXPECT_FALSE(h.ejecutar(std::make_unique<editor::CmdEliminarDiapositiva>(0), p));
  EXPECT_EQ(h.cantidad(), 0u);
  EXPECT_EQ(p.diapositivas.size(), 1u);
  EXPECT_FALSE(p.modificado);
}

// Sixteen edits through the session, each with its own Spanish name: fifteen come back.
TEST(Historial, QuinceDeshacerConSusNombresEnCastellano) {
  nucleo::Presentacion p;
  editor::Editor ed(&p);
  std::vector<std::string> esperados;
  // A failed ASSERT inside the lambda leaves only the lambda, and the name is then not stored; the
  // count of sixteen checked further down stops the test in that case.
  auto paso = [&](const std::string& nombre) {
    ASSERT_EQ(ed.historial.nombreDeshacer(), nombre);
    esperados.push_back(nombre);
  };
  ed.insertarElemento(prueba::caja(0, 0, 100, 100));
  paso("Insertar elemento");
  ed.insertarElemento(prueba::caja(200, 0, 100, 100));
  paso("Insertar elemento");
  ed.seleccionarTodo();
  ed.moverSeleccion(5, 5);
  paso("Mover");
  // Both elements are selected, so their relative order does not change, yet each layer operation
  // still counts as a step.
  ed.traerAlFrente();
  paso("Traer al frente");
  ed.enviarAlFondo();
  paso("Enviar al fondo");
  ed.adelanteUnNivel();
  paso("Adelante un nivel");
  ed.atrasUnNivel();
  paso("Atrás un nivel");
  ed.agruparSeleccion();
  paso("Agrupar");
  ed.desagruparSeleccion();
  paso("Desagrupar");
  // Possible only after ungrouping, because selecting a member of a group selects the whole group.
  // The single selection also serves elementoUnico below.
  ed.seleccionarIds({1});
  ed.iniciarArrastre(editor::Manejador::Mover, 50, 50);
  ed.actualizarArrastre(60, 60);
  ed.confirmarArrastre();
  paso("Mover");
  // After the two moves, by 5 and by 10, the box spans (15, 15) to (115, 115), so the press is on
  // its lower right corner.
  ed.iniciarArrastre(editor::Manejador::InferiorDerecho, 115, 115);
  ed.actualizarArrastre(130, 130);
  ed.confirmarArrastre();
  paso("Redimensionar");
  ed.iniciarArrastre(editor::Manejador::Rotar, 200, 0);
  // About the centre (72.5, 72.5) the pointer turns roughly 149 degrees, too far from 135 to snap.
  ed.actualizarArrastre(0, 200);
  ed.confirmarArrastre();
  paso("Rotar");
  nucleo::Elemento antes = *ed.elementoUnico(), despues = antes;
  despues.opacidad = 0.5;
  ed.ejecutar(std::make_unique<editor::CmdReemplazarElemento>(0, antes, despues, "Opacidad"));
  paso("Opacidad");
  ed.ejecutar(std::make_unique<editor::CmdAgregarDiapositiva>(1));
  paso("Nueva diapositiva");
  ed.ejecutar(std::make_unique<editor::CmdMoverDiapositiva>(0, 1));
  paso("Mover diapositiva");
  // The move has just put the new blank slide at index 0, so these properties go to it and not to
  // the slide with the elements.
  ed.ejecutar(std::make_unique<CmdPropiedadesDiapositiva>(0, 8, nucleo::Transicion{1, 2}, 0xFF000000));
  paso("Propiedades de diapositiva");
  ASSERT_EQ(esperados.size(), 16u);

  // Runs from index 15 down to 1. Index 0, the first insertion, is left out because the sixteenth
  // step pushed it from the history.
  for (size_t i = esperados.size(); i-- > 1;) {
    EXPECT_EQ(ed.historial.nombreDeshacer(), esperados[i]) << i;
    ASSERT_TRUE(ed.deshacer());
  }
  EXPECT_FALSE(ed.deshacer());
  // With all fifteen undone, the next to redo is the oldest one kept, the second insertion.
  EXPECT_EQ(ed.historial.nombreRehacer(), esperados[1]);
  // Only the first insertion, which fell off the history, is left.
  ASSERT_EQ(p.diapositivas.size(), 1u);
  ASSERT_EQ(p.diapositivas[0].elementos.size(), 1u);
  EXPECT_EQ(p.diapositivas[0].elementos[0].id, 1u);
}
