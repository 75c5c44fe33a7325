/*
 * Checks the editing commands on elements, layers, groups and slides, mainly that undo restores
 * exactly what was there. Some tests hand commands to a bare Historial together with the
 * presentation; others go through Editor, which also handles the selection, fresh ids and layers.
 * Where a whole state must come back, bytesDe takes a snapshot before the command and compares it
 * after the undo, so a change in any saved field shows up. Refused edits must leave neither a
 * change nor a step.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "editor/comandos.h"
#include "editor/comandos_diapositiva.h"
#include "editor/editor.h"
#include "editor/tests/ayuda.h"

using editor::Editor;
using prueba::bytesDe;
using prueba::caja;
using prueba::poner;

namespace {

// Ids in list order, the order in which elements are stored, whatever their layers.
std::vector<uint64_t> idsDe(const nucleo::Diapositiva& d) {
  std::vector<uint64_t> ids;
  for (const nucleo::Elemento& e : d.elementos) ids.push_back(e.id);
  return ids;
}

// Ids in the order given by the layers, which can differ from the list order.
std::vector<uint64_t> ordenDeDibujo(const nucleo::Diapositiva& d) {
  std::vector<uint64_t> ids;
  for (const nucleo::Elemento* e : d.elementosOrdenados()) ids.push_back(e->id);
  return ids;
}

// The bytes are one repeated value rather than a real picture; the tests using it depend on the
// amount of data, not on decoding it.
nucleo::Elemento imagen(size_t bytes) {
  nucleo::Elemento e = caja(0, 0, 100, 100);
  nucleo::ContenidoImagen img;
  img.datos = std::vector<uint8_t>(bytes, 0x5A);
  img.formato = "png";
  e.contenido = std::move(img);
  return e;
}

}  // namespace

TEST(ComandosElemento, EliminarDosDeCincoYDeshacerDevuelveTodoEnSuLugar) {
  nucleo::Presentacion p;
  std::vector<uint64_t> ids;
  for (int i = 0; i < 5; ++i) {
    // Group, opacity and layer vary between elements, so that an undo that rebuilt them only in
    // part would change the snapshot.
    nucleo::Elemento e = caja(10 * i, 0, 20, 20);
    e.grupo = i == 3 ? 50 : 0;
    e.opacidad = 0.1 * i;
    ids.push_back(poner(p, e, i));
  }
  p.diapositivas[0].grupos.push_back({50, "Grupo 1"});
  const auto inicial = bytesDe(p);
  editor::Historial h;
  // The ids are passed against the list order on purpose: undo has to put each element back at its
  // old index however the command received them.
  h.ejecutar(std::make_unique<editor::CmdEliminarElementos>(0, std::vector<uint64_t>{ids[3], ids[1]}), p);
  EXPECT_EQ(idsDe(p.diapositivas[0]), (std::vector<uint64_t>{ids[0], ids[2], ids[4]}));
  EXPECT_EQ(p.diapositivas[0].grupos.size(), 1u);  // the group record stays
  h.deshacer(p);
  EXPECT_EQ(bytesDe(p), inicial);
  EXPECT_EQ(p.diapositivas[0].elementos[3].grupo, 50u);
  h.rehacer(p);
  EXPECT_EQ(idsDe(p.diapositivas[0]), (std::vector<uint64_t>{ids[0], ids[2], ids[4]}));
}

TEST(ComandosElemento, InsertarYDeshacerQuitaSoloEseElemento) {
  nucleo::Presentacion p;
  // The layers in use are 0, 3 and -2, so a new element goes to the highest plus one, 4.
  const uint64_t a = poner(p, caja(0, 0, 5, 5), 0), b = poner(p, caja(1, 1, 5, 5), 3);
  poner(p, caja(2, 2, 5, 5), -2);
  Editor ed(&p);
  const uint64_t nuevo = ed.insertarElemento(caja(9, 9, 5, 5));
  EXPECT_EQ(p.diapositivas[0].buscarElemento(nuevo)->capa, 4);
  EXPECT_EQ(ed.seleccion, (std::set<uint64_t>{nuevo}));
  ASSERT_TRUE(ed.deshacer());
  // Undo empties the selection, which held the removed element, and redo brings the element back
  // without selecting it again.
  EXPECT_TRUE(ed.seleccion.empty());
  EXPECT_EQ(p.diapositivas[0].buscarElemento(nuevo), nullptr);
  EXPECT_EQ(p.diapositivas[0].elementos[0].id, a);
  EXPECT_EQ(p.diapositivas[0].elementos[1].id, b);
  ASSERT_TRUE(ed.rehacer());
  EXPECT_TRUE(ed.seleccion.empty());
  ASSERT_NE(p.diapositivas[0].buscarElemento(nuevo), nullptr);
  EXPECT_EQ(p.diapositivas[0].buscarElemento(nuevo)->capa, 4);
}

TEST(ComandosElemento, IdsNuevosEmpiezanEnUnoYCapaCeroEnDiapositivaVacia) {
  nucleo::Presentacion p;
  Editor ed(&p);
  // Ids begin at 1, which leaves 0 free as the value insertarElemento returns when it refuses an
  // element.
  EXPECT_EQ(ed.insertarElemento(nucleo::Elemento{}), 1u);
  EXPECT_EQ(p.diapositivas[0].elementos[0].capa, 0);
  EXPECT_EQ(ed.insertarElemento(nucleo::Elemento{}), 2u);
  EXPECT_EQ(p.diapositivas[0].elementos[1].capa, 1);
}

// A pasted copy keeps its id only while no element or group of the presentation carries it.
TEST(ComandosElemento, InsertarNoRepiteIds) {
  nucleo::Presentacion p;
  p.agregarDiapositiva();
  const uint64_t a = poner(p, caja(0, 0, 5, 5), 0, 1);  // on the other slide
  // Elements and groups draw ids from the same counter, so a clash with a group's id matters as
  // much as one with an element's.
  p.diapositivas[1].grupos.push_back({p.tomarId(), "Grupo 1"});
  const uint64_t idGrupo = p.diapositivas[1].grupos[0].id;
  Editor ed(&p);
  // The copy still carries the id of its source on the other slide, so looking for clashes on the
  // current slide alone would miss it.
  nucleo::Elemento copia = p.diapositivas[1].elementos[0];
  const uint64_t c1 = ed.insertarElemento(copia);
  EXPECT_NE(c1, a);
  copia.id = idGrupo;
  const uint64_t c2 = ed.insertarElemento(copia);
  EXPECT_NE(c2, idGrupo);
  EXPECT_NE(c2, c1);
  // A counter lagging behind the ids in use (an import, an old file) still gives a free one.
  p.siguienteId = 1;
  // The new box has id 0 and needs a number from the counter, which now points at ids already
  // taken; these have to be skipped.
  const uint64_t c3 = ed.insertarElemento(caja(0, 0, 1, 1));
  EXPECT_FALSE(c3 == a || c3 == idGrupo || c3 == c1 || c3 == c2);
  // A free id is kept and the counter moves past it, so it is never handed out again.
  copia.id = 1000;
  EXPECT_EQ(ed.insertarElemento(copia), 1000u);
  EXPECT_GT(p.siguienteId, 1000u);
}

TEST(ComandosElemento, MediosMasAllaDelLimiteDelArchivoSeRechazan) {
  nucleo::Presentacion p;
  Editor ed(&p);
  const size_t limite = nucleo::kLimiteArchivo;
  // One byte over the limit is enough to be refused. Building it really allocates that much
  // memory.
  nucleo::Elemento grande = imagen(limite + 1);
  EXPECT_EQ(ed.insertarElemento(grande), 0u);
  EXPECT_TRUE(p.diapositivas[0].elementos.empty());
  EXPECT_EQ(ed.historial.cantidad(), 0u);
  EXPECT_FALSE(p.modificado);

  const uint64_t id = ed.insertarElemento(imagen(16));
  ASSERT_NE(id, 0u);
  // Inserting selects the new element, which is why elementoUnico can return it here.
  nucleo::Elemento antes = *ed.elementoUnico();
  // A replacement must keep the element's id, so with the id matching, the size of the data is the
  // only reason left to refuse.
  grande.id = id;
  EXPECT_FALSE(ed.ejecutar(std::make_unique<editor::CmdReemplazarElemento>(0, antes, grande, "Cambiar imagen")));
  EXPECT_EQ(ed.elementoUnico()->imagen()->datos.size(), 16u);
  EXPECT_EQ(ed.historial.cantidad(), 1u);
}

TEST(ComandosElemento, EdicionesConNumerosNoFinitosOTamanoNuloSeRechazan) {
  nucleo::Presentacion p;
  Editor ed(&p);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each attempt below carries a single bad value and starts from a good copy, so each check is
  // tested on its own.
  nucleo::Elemento malo = caja(0, 0, 10, 10);
  malo.opacidad = nan;
  EXPECT_EQ(ed.insertarElemento(malo), 0u);
  malo = caja(0, 0, -5, 10);
  EXPECT_EQ(ed.insertarElemento(malo), 0u);

  const uint64_t id = ed.insertarElemento(caja(0, 0, 10, 10));
  const nucleo::Elemento antes = *ed.elementoUnico();
  nucleo::Elemento despues = antes;
  despues.ancho = 0;
  EXPECT_FALSE(ed.ejecutar(std::make_unique<editor::CmdReemplazarElemento>(0, antes, despues, "Tamaño")));
  despues = antes;
  // The animation times are checked too, not just the box.
  despues.entrada.duracion = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(ed.ejecutar(std::make_unique<editor::CmdReemplazarElemento>(0, antes, despues, "Animación")));
  despues = antes;
  // Replacing may not change the identity of the element, even when all its other fields are
  // valid.
  despues.id = id + 1;
  EXPECT_FALSE(ed.ejecutar(std::make_unique<editor::CmdReemplazarElemento>(0, antes, despues, "Otro")));

  const std::vector<editor::GeometriaElemento> g0 = ed.geometriaSeleccion();
  // Only the geometry after the edit is spoiled; the one before it stays valid.
  std::vector<editor::GeometriaElemento> g1 = g0;
  g1[0].alto = -1;
  EXPECT_FALSE(ed.ejecutar(std::make_unique<editor::CmdTransformar>(0, g0, g1, "Tamaño")));
  g1 = g0;
  g1[0].x = nan;
  EXPECT_FALSE(ed.ejecutar(std::make_unique<editor::CmdTransformar>(0, g0, g1, "Mover")));
  // The one step is the valid insertion; the refused commands added nothing.
  EXPECT_EQ(ed.historial.cantidad(), 1u);
  EXPECT_EQ(*ed.elementoUnico(), antes);
}

// A box of size 0 from a file can still be moved: the step leaves its size as it was.
TEST(ComandosElemento, UnaCajaSinTamanoDeUnArchivoSePuedeMover) {
  nucleo::Presentacion p;
  // poner writes to the slide without the editor's checks, so the box can have a size that an edit
  // could not give it.
  const uint64_t id = poner(p, caja(5, 5, 0, 0));
  Editor ed(&p);
  ed.seleccionarIds({id});
  ed.moverSeleccion(10, 0);
  EXPECT_EQ(p.diapositivas[0].elementos[0].x, 15);
  EXPECT_EQ(ed.historial.nombreDeshacer(), "Mover");
}

// Unlike a drag that ends where it began, an explicit replacement by an equal element is recorded
// and marks the presentation as modified.
TEST(ComandosElemento, ReemplazarIgualIgualEntraYMarcaModificado) {
  nucleo::Presentacion p;
  const uint64_t id = poner(p, caja(0, 0, 10, 10));
  Editor ed(&p);
  const nucleo::Elemento e = *p.diapositivas[0].buscarElemento(id);
  EXPECT_TRUE(ed.ejecutar(std::make_unique<editor::CmdReemplazarElemento>(0, e, e, "Texto")));
  EXPECT_EQ(ed.historial.nombreDeshacer(), "Texto");
  EXPECT_TRUE(p.modificado);
}

TEST(ComandosElemento, TransformarSaltaLosElementosQueYaNoEstan) {
  nucleo::Presentacion p;
  const uint64_t a = poner(p, caja(0, 0, 10, 10)), b = poner(p, caja(20, 0, 10, 10));
  editor::Historial h;
  h.ejecutar(std::make_unique<editor::CmdEliminarElementos>(0, std::vector<uint64_t>{b}), p);
  // The second element was deleted by the previous command. Its entry is skipped, the first still
  // gets its new geometry, and the deleted one is not brought back.
  h.ejecutar(std::make_unique<editor::CmdTransformar>(
                 0, std::vector<editor::GeometriaElemento>{{a, 0, 0, 10, 10, 0}, {b, 20, 0, 10, 10, 0}},
                 std::vector<editor::GeometriaElemento>{{a, 1, 2, 3, 4, 5}, {b, 9, 9, 9, 9, 9}}, "Mover"),
             p);
  ASSERT_EQ(p.diapositivas[0].elementos.size(), 1u);
  EXPECT_EQ(p.diapositivas[0].elementos[0].alto, 4);
}

TEST(ComandosElemento, OperacionesDeCapas) {
  struct Caso {
    void (Editor::*op)();
    const char* nombre;
    std::vector<int> orden;  // drawing order after, as indexes of A, B, C, D
  };
  // B and C are selected and move as a block, keeping their own order: forward they pass D and
  // give A, D, B, C; backward they pass A and give B, C, A, D. With one element on each side, a
  // single level and the whole way end alike.
  const Caso casos[] = {
      {&Editor::adelanteUnNivel, "Adelante un nivel", {0, 3, 1, 2}},
      {&Editor::atrasUnNivel, "Atrás un nivel", {1, 2, 0, 3}},
      {&Editor::traerAlFrente, "Traer al frente", {0, 3, 1, 2}},
      {&Editor::enviarAlFondo, "Enviar al fondo", {1, 2, 0, 3}},
  };
  for (const Caso& c : casos) {
    nucleo::Presentacion p;
    // List order D, C, B, A; the layers give the drawing order A, B, C, D.
    std::vector<uint64_t> id(4);
    // The layers are -7, 3, 13 and 23: gaps and a negative value show that the order counts, not
    // the numbers.
    for (int i = 3; i >= 0; --i) id[i] = poner(p, caja(i, 0, 5, 5), 10 * i - 7);
    const std::vector<uint64_t> lista = idsDe(p.diapositivas[0]);
    Editor ed(&p);
    ed.seleccionarIds({id[1], id[2]});
    (ed.*c.op)();
    std::vector<uint64_t> esperado;
    for (int i : c.orden) esperado.push_back(id[i]);
    EXPECT_EQ(ordenDeDibujo(p.diapositivas[0]), esperado) << c.nombre;
    // The operation renumbers the whole slide from 0 without gaps, including elements that were
    // not selected.
    for (int capa = 0; capa < 4; ++capa)
      EXPECT_EQ(p.diapositivas[0].buscarElemento(esperado[capa])->capa, capa) << c.nombre;
    EXPECT_EQ(idsDe(p.diapositivas[0]), lista) << c.nombre;  // the list itself is never reordered
    EXPECT_EQ(ed.historial.nombreDeshacer(), c.nombre);
    ASSERT_TRUE(ed.deshacer());
    // Undo brings back the original uneven layers, not just the relative order.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.diapositivas[0].buscarElemento(id[i])->capa, 10 * i - 7);
  }
}

TEST(ComandosElemento, TraerAlFrenteAlQueYaEstaArribaTambienEsUnPaso) {
  nucleo::Presentacion p;
  poner(p, caja(0, 0, 5, 5), 0);
  const uint64_t arriba = poner(p, caja(0, 0, 5, 5), 1);
  Editor ed(&p);
  ed.seleccionarIds({arriba});
  // The order cannot change here, but the step is recorded all the same.
  ed.traerAlFrente();
  EXPECT_EQ(ed.historial.nombreDeshacer(), "Traer al frente");
  Editor vacio(&p);
  vacio.traerAlFrente();  // empty selection: nothing
  EXPECT_EQ(vacio.historial.cantidad(), 0u);
}

TEST(ComandosElemento, AgruparYDesagrupar) {
  setlocale(LC_ALL, "es_AR.UTF-8");  // group names carry a number: no locale may touch it
  nucleo::Presentacion p;
  nucleo::Elemento enOtro = caja(0, 0, 5, 5);
  enOtro.grupo = 77;
  const uint64_t a = poner(p, caja(0, 0, 5, 5)), b = poner(p, enOtro), c = poner(p, caja(9, 9, 5, 5));
  p.diapositivas[0].grupos.push_back({77, "Grupo 1"});
  Editor ed(&p);

  ed.seleccionarIds({a});
  // Kept to show that a refused grouping does not use up an id; the group made later must get this
  // very number.
  const uint64_t contador = p.siguienteId;
  ed.agruparSeleccion();  // one element: nothing
  EXPECT_EQ(p.siguienteId, contador);
  EXPECT_EQ(ed.historial.cantidad(), 0u);

  // Assigned directly because seleccionarIds would widen the selection to whole groups, as it does
  // further down when one id selects three elements.
  ed.seleccion = {a, b, c};  // B's old group left partly selected on purpose
  ed.agruparSeleccion();
  ASSERT_EQ(p.diapositivas[0].grupos.size(), 2u);
  const nucleo::Grupo nuevo = p.diapositivas[0].grupos[1];
  // The number follows the group already on the slide, "Grupo 1".
  EXPECT_EQ(nuevo.nombre, "Grupo 2");
  EXPECT_EQ(nuevo.id, contador);
  EXPECT_EQ(ed.grupoSeleccionado(), nuevo.id);
  EXPECT_EQ(ed.historial.nombreDeshacer(), "Agrupar");
  ASSERT_TRUE(ed.deshacer());
  // Each element returns to the group it had, so undo needs the old value per element rather than
  // a common one.
  EXPECT_EQ(p.diapositivas[0].buscarElemento(b)->grupo, 77u);
  EXPECT_EQ(p.diapositivas[0].buscarElemento(a)->grupo, 0u);
  ASSERT_EQ(p.diapositivas[0].grupos.size(), 1u);
  EXPECT_EQ(p.diapositivas[0].grupos[0].id, 77u);

  ASSERT_TRUE(ed.rehacer());
  ed.seleccionarIds({a});
  EXPECT_EQ(ed.seleccion.size(), 3u);
  ed.desagruparSeleccion();
  EXPECT_EQ(ed.historial.nombreDeshacer(), "Desagrupar");
  for (uint64_t id : {a, b, c}) EXPECT_EQ(p.diapositivas[0].buscarElemento(id)->grupo, 0u);
  // Only the dissolved group's record goes; the record of group 77 stays although no element
  // belongs to it any more.
  EXPECT_EQ(p.diapositivas[0].grupos.size(), 1u);
  ASSERT_TRUE(ed.deshacer());
  for (uint64_t id : {a, b, c}) EXPECT_EQ(p.diapositivas[0].buscarElemento(id)->grupo, nuevo.id);
  ASSERT_EQ(p.diapositivas[0].grupos.size(), 2u);
  EXPECT_EQ(p.diapositivas[0].grupos[1], nuevo);
}

// Undo puts the dissolved group's record back where it was, not at the end.
TEST(ComandosElemento, DeshacerDesagruparDevuelveElRegistroASuLugar) {
  nucleo::Presentacion p;
  nucleo::Elemento e = caja(0, 0, 5, 5);
  e.grupo = 10;
  poner(p, e);
  poner(p, e);
  auto& grupos = p.diapositivas[0].grupos;
  // The dissolved group is first of two, so a record appended at the end on undo would change the
  // bytes.
  grupos = {{10, "Grupo 1"}, {20, "Grupo 2"}};
  const auto inicial = bytesDe(p);
  editor::Historial h;
  h.ejecutar(std::make_unique<editor::CmdDesagrupar>(0, 10), p);
  h.deshacer(p);
  EXPECT_EQ(bytesDe(p), inicial);
  // A group without a record gets none on undo.
  h.ejecutar(std::make_unique<editor::CmdDesagrupar>(0, 30), p);
  h.deshacer(p);
  EXPECT_EQ(bytesDe(p), inicial);
}

TEST(ComandosDiapositiva, MoverDiapositivas) {
  struct Caso {
    uint64_t desde, hasta;
    std::vector<int> orden;
  };
  // The target is the index the slide has afterwards: moving 0 to 2 gives 1, 2, 0, 3. An index of
  // 4, on either side, is out of range for four slides and leaves the order alone.
  const Caso casos[] = {{0, 2, {1, 2, 0, 3}}, {3, 0, {3, 0, 1, 2}}, {1, 1, {0, 1, 2, 3}},
                        {4, 0, {0, 1, 2, 3}}, {0, 4, {0, 1, 2, 3}}};
  for (const Caso& c : casos) {
    nucleo::Presentacion p;
    for (int i = 1; i < 4; ++i) p.agregarDiapositiva();
    // Durations 10 to 13 serve as labels to tell the slides apart after the move.
    for (int i = 0; i < 4; ++i) p.diapositivas[i].duracion = 10 + i;
    editor::Historial h;
    h.ejecutar(std::make_unique<editor::CmdMoverDiapositiva>(c.desde, c.hasta), p);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.diapositivas[i].duracion, 10 + c.orden[i]) << c.desde << c.hasta;
    h.deshacer(p);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.diapositivas[i].duracion, 10 + i);
  }
}

TEST(ComandosDiapositiva, EliminarYDeshacerDevuelveLaDiapositivaEntera) {
  // Covers a slide in the middle and the last one, where undo has to insert at the end of the
  // list.
  for (uint64_t indice : {1u, 2u}) {
    nucleo::Presentacion p;
    p.agregarDiapositiva();
    p.agregarDiapositiva();
    // This reference is for filling the slide before the command runs; removing or inserting
    // slides can leave it dangling.
    nucleo::Diapositiva& d = p.diapositivas[indice];
    d.duracion = 9;
    d.transicion = {2, 3};
    d.fondo = 0xFF102030;
    d.grupos.push_back({p.tomarId(), "Grupo 1"});
    poner(p, imagen(1000), 0, indice);
    const auto inicial = bytesDe(p);
    editor::Historial h;
    h.ejecutar(std::make_unique<editor::CmdEliminarDiapositiva>(indice), p);
    EXPECT_EQ(p.diapositivas.size(), 2u);
    h.deshacer(p);
    EXPECT_EQ(bytesDe(p), inicial);
    // A second round of redo and undo shows that the first undo did not use up the content the
    // command needs to restore the slide.
    h.rehacer(p);
    EXPECT_EQ(p.diapositivas.size(), 2u);
    h.deshacer(p);
    EXPECT_EQ(bytesDe(p), inicial);
  }
}

TEST(ComandosDiapositiva, EliminarFueraDeRangoNoInventaUnaDiapositivaAlDeshacer) {
  nucleo::Presentacion p;
  p.agregarDiapositiva();
  const auto inicial = bytesDe(p);
  editor::Historial h;
  // There are two slides, so index 5 removes nothing, and undo must remember that instead of
  // inserting a blank slide.
  h.ejecutar(std::make_unique<editor::CmdEliminarDiapositiva>(5), p);
  h.deshacer(p);
  EXPECT_EQ(bytesDe(p), inicial);
}

TEST(ComandosDiapositiva, InsertarYDeshacer) {
  nucleo::Presentacion p;
  p.agregarDiapositiva();
  p.diapositivas[1].duracion = 7;
  editor::Historial h;
  h.ejecutar(std::make_unique<editor::CmdAgregarDiapositiva>(1), p);
  ASSERT_EQ(p.diapositivas.size(), 3u);
  // The slide that was at index 1 has been pushed to 2; its duration of 7 identifies it.
  EXPECT_EQ(p.diapositivas[2].duracion, 7);
  poner(p, caja(0, 0, 5, 5), 0, 1);  // filled after the command, as a duplicate is
  h.deshacer(p);
  ASSERT_EQ(p.diapositivas.size(), 2u);
  EXPECT_EQ(p.diapositivas[1].duracion, 7);
  h.rehacer(p);
  EXPECT_TRUE(p.diapositivas[1].elementos.empty());  // redo brings a blank slide
  // Past the end the slide is appended, and undo takes that one away again.
  const auto antes = bytesDe(p);
  h.ejecutar(std::make_unique<editor::CmdAgregarDiapositiva>(99), p);
  EXPECT_EQ(p.diapositivas.size(), 4u);
  h.deshacer(p);
  EXPECT_EQ(bytesDe(p), antes);
}

TEST(ComandosDiapositiva, LaDuracionNoBajaDelMinimoDeLasAnimaciones) {
  nucleo::Presentacion p;
  nucleo::Elemento e = caja(0, 0, 5, 5);
  e.salida.activa = true;
  e.salida.inicio = 2.9;
  e.salida.duracion = 0.5;  // ends at 3.4 s
  poner(p, e);
  // Written directly, so it can lie below the minimum that the command enforces.
  p.diapositivas[0].duracion = 2;
  struct Caso {
    int32_t pedida, esperada;
  };
  // The exit animation ends at 2.9 + 0.5 = 3.4 s, which rounds up to a minimum of 4 whole seconds.
  // Requests for 2 and -5 therefore give 4, while 10 is kept.
  for (const Caso& c : {Caso{2, 4}, Caso{10, 10}, Caso{-5, 4}}) {
    editor::Historial h;
    h.ejecutar(std::make_unique<editor::CmdPropiedadesDiapositiva>(0, c.pedida, nucleo::Transicion{1, 0},
                                                                   0xFF00FF00),
               p);
    EXPECT_EQ(p.diapositivas[0].duracion, c.esperada);
    EXPECT_EQ(p.diapositivas[0].transicion, (nucleo::Transicion{1, 0}));
    EXPECT_EQ(p.diapositivas[0].fondo, 0xFF00FF00u);
    h.deshacer(p);
    EXPECT_EQ(p.diapositivas[0].duracion, 2);  // restored below today's minimum
    EXPECT_EQ(p.diapositivas[0].transicion, nucleo::Transicion{});
    EXPECT_EQ(p.diapositivas[0].fondo, 0xFFFFFFFFu);
  }
}
