/*
 * Checks the commands that insert, delete or change whole nodes and the rows and columns of
 * tables. Many tests hand the command to Historial::registrar, which runs it on the document, then
 * undo it and compare the serialized bytes with those taken beforehand. Others call ejecutar
 * directly to look at the command's own fields or to run several commands without a history. The
 * merge tests start from a shared 4 × 4 table and count how often each cell is covered.
 */
#include <gtest/gtest.h>

#include "ayuda.h"

using prueba::parrafo;
using prueba::run;

namespace {

// The reference points into the section's node vector, so it has to be fetched again after a
// command that adds or removes nodes. std::get throws if the node is not a table.
const nucleo::NodoTabla& tabla(const nucleo::Documento& d, size_t i = 0) {
  return std::get<nucleo::NodoTabla>(d.secciones[0].nodos[i]);
}

// Every cell is an anchor or covered by exactly one anchor, every span inside the table.
void esperarCombinacionesCoherentes(const nucleo::NodoTabla& t) {
  // The sizes come first because the loops below index by filas and columnas. A failed ASSERT
  // returns from this helper only; the calling test goes on.
  ASSERT_EQ(t.celdas.size(), size_t(t.filas));
  // One counter per cell, row after row: cell (f, c) sits at f * columnas + c. An anchor adds one
  // to each cell of its span, itself included. For the 2 × 2 merge at (1, 1) in four columns those
  // are counters 5, 6, 9 and 10.
  std::vector<int> cubridores(size_t(t.filas * t.columnas), 0);
  for (int f = 0; f < t.filas; ++f) {
    ASSERT_EQ(t.celdas[size_t(f)].size(), size_t(t.columnas));
    for (int c = 0; c < t.columnas; ++c) {
      const auto& celda = t.celdas[size_t(f)][size_t(c)];
      if (celda.cubierta) continue;
      // The span has to be checked before it is counted, since a span running over the last row
      // would write past the end of cubridores.
      ASSERT_LE(f + celda.filasAbarcadas, t.filas);
      ASSERT_LE(c + celda.columnasAbarcadas, t.columnas);
      for (int r = f; r < f + celda.filasAbarcadas; ++r)
        for (int k = c; k < c + celda.columnasAbarcadas; ++k) ++cubridores[size_t(r * t.columnas + k)];
    }
  }
  for (int f = 0; f < t.filas; ++f)
    for (int c = 0; c < t.columnas; ++c) {
      // A count of 0 is a covered cell that no anchor reaches, and 2 or more means that spans
      // overlap.
      EXPECT_EQ(cubridores[size_t(f * t.columnas + c)], 1) << f << "," << c;
      const bool ancla = !t.celdas[size_t(f)][size_t(c)].cubierta;
      EXPECT_TRUE(ancla || cubridores[size_t(f * t.columnas + c)] == 1);
    }
}

// A 4 × 4 table with a 2 × 2 merge anchored at (1, 1).
nucleo::Documento conCombinacion() {
  nucleo::NodoTabla t = nucleo::tablaNueva(4, 4, 400);
  t.celdas[1][1].filasAbarcadas = 2;
  t.celdas[1][1].columnasAbarcadas = 2;
  t.celdas[1][1].parrafo.fragmentos[0].texto = "ancla";
  // The other three cells of the 2 × 2 block must carry the flag to match the anchor's span. The
  // anchor itself stays uncovered, as an uncovered cell is what the checks take for an anchor.
  t.celdas[1][2].cubierta = t.celdas[2][1].cubierta = t.celdas[2][2].cubierta = true;
  return prueba::documentoCon({t, nucleo::parrafoConFragmento()});
}

}  // namespace

// An image put after the last paragraph brings an empty paragraph with it, so one node becomes
// three. The undo has to take out both added nodes.
TEST(InsertarNodo, TrasElUltimoParrafoAgregaUnRelleno) {
  auto d = prueba::documentoCon({parrafo({run("a")})});
  const auto antes = prueba::bytes(d);
  editor::Historial h;
  h.registrar(std::make_unique<editor::InsertarNodo>(0, 0, prueba::imagen()), d);
  ASSERT_EQ(d.secciones[0].nodos.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<nucleo::NodoImagen>(d.secciones[0].nodos[1]));
  EXPECT_EQ(std::get<nucleo::Parrafo>(d.secciones[0].nodos[2]), nucleo::parrafoConFragmento());
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);

  // With a paragraph already after the insertion point no filler is added: two nodes become three
  // by the shape alone, and cuenta must read 2.
  auto e = prueba::documentoCon({parrafo({run("a")}), parrafo({run("b")})});
  editor::InsertarNodo entre(0, 0, nucleo::NodoForma{});
  entre.ejecutar(e);
  EXPECT_EQ(e.secciones[0].nodos.size(), 3u);
  EXPECT_EQ(entre.cuenta, 2);
}

TEST(InsertarTabla, SinFilasDaUnaFilaYReparteElAncho) {
  auto d = prueba::documentoCon({parrafo({run("a")})});
  editor::InsertarTabla c(0, 0, 0, 3, 453.54f);
  c.ejecutar(d);
  const auto& t = tabla(d, 1);
  EXPECT_EQ(t.filas, 1);
  EXPECT_EQ(t.columnas, 3);
  // The total width is shared out evenly: 453.54 / 3 = 151.18.
  EXPECT_NEAR(t.anchos[0], 151.18f, 0.001f);
  EXPECT_EQ(t.altos, std::vector<float>(1, 0.0f));
  EXPECT_EQ(t.celdas[0][2].parrafo, nucleo::parrafoConFragmento());
  // More than the file can hold is cut to its limits.
  editor::InsertarTabla grande(0, 0, 9999, 9999, 453.54f);
  grande.ejecutar(d);
  // The big table also goes in right after node 0 and pushes the first one to node 2, so index 1
  // now means the new table. The reference t from above is not used any more.
  EXPECT_EQ(tabla(d, 1).filas, nucleo::kMaxFilasTabla);
  EXPECT_EQ(tabla(d, 1).columnas, nucleo::kMaxColumnasTabla);
}

// The section may not end up without nodes: deleting its only one puts an empty paragraph in its
// place, so the size stays 1. The undo must swap that filler for the image instead of adding the
// image beside it.
TEST(EliminarNodo, ElUnicoNodoDejaUnRellenoYDeshacerLoDevuelve) {
  auto d = prueba::documentoCon({prueba::imagen()});
  const auto antes = prueba::bytes(d);
  editor::Historial h;
  h.registrar(std::make_unique<editor::EliminarNodo>(0, 0), d);
  ASSERT_EQ(d.secciones[0].nodos.size(), 1u);
  EXPECT_EQ(std::get<nucleo::Parrafo>(d.secciones[0].nodos[0]), nucleo::parrafoConFragmento());
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}

TEST(ModificarNodo, SoloSobreSuTipoDeNodo) {
  auto d = prueba::documentoCon({prueba::imagen(), nucleo::NodoForma{}});
  editor::Historial h;
  // Only the second of these three commands meets the type it asks for. The first aims an image
  // change at the shape and the third a table change at the image, and both must pass without
  // calling their function or throwing.
  h.registrar(std::make_unique<editor::ModificarImagen>(0, 1, [](nucleo::NodoImagen& i) { i.ancho = 1; }), d);
  h.registrar(std::make_unique<editor::ModificarForma>(0, 1, [](nucleo::NodoForma& f) { f.rotacion = 90; }), d);
  h.registrar(std::make_unique<editor::ModificarTabla>(0, 0, [](nucleo::NodoTabla& t) { t.filas = 3; }), d);
  EXPECT_EQ(std::get<nucleo::NodoImagen>(d.secciones[0].nodos[0]).ancho, 20.0f);
  EXPECT_EQ(std::get<nucleo::NodoForma>(d.secciones[0].nodos[1]).rotacion, 90.0f);
}

TEST(ComandoRangoNodos, LasCopiasCompartenLosPixelesEnVezDeDuplicarlos) {
  nucleo::NodoImagen img = prueba::imagen();
  // 1000 × 1000 pixels of four bytes make 4,000,000 bytes, which would be copied for the undo
  // state of a mere width change if the buffer were not shared.
  img.pixeles = std::vector<uint8_t>(4 * 1000 * 1000, 9);
  img.anchoPx = img.altoPx = 1000;
  auto d = prueba::documentoCon({img, nucleo::parrafoConFragmento()});
  editor::ModificarImagen c(0, 0, [](nucleo::NodoImagen& i) { i.ancho = 300; });
  c.ejecutar(d);
  const auto& actual = std::get<nucleo::NodoImagen>(d.secciones[0].nodos[0]).pixeles;
  EXPECT_TRUE(std::get<nucleo::NodoImagen>(c.copia[0]).pixeles.comparteCon(actual));
  // Changing the pixels of one value leaves the other alone.
  nucleo::NodoImagen otra = std::get<nucleo::NodoImagen>(d.secciones[0].nodos[0]);
  // otra is a copy of the node in the document, so editar() has to give it a buffer of its own
  // before the write; otherwise the 9 in the document would turn into 1 as well.
  otra.pixeles.editar()[0] = 1;
  EXPECT_EQ(actual[0], 9);
  EXPECT_FALSE(otra.pixeles.comparteCon(actual));
}

TEST(FilasYColumnas, IndicesFueraDeRangoSeAjustan) {
  auto d = prueba::documentoCon({nucleo::tablaNueva(3, 3, 300)});
  std::get<nucleo::NodoTabla>(d.secciones[0].nodos[0]).anchos = {100, 200, 300};
  std::get<nucleo::NodoTabla>(d.secciones[0].nodos[0]).celdas[0][0].parrafo.fragmentos[0].texto = "primera";
  editor::Historial h;
  // Row 10 of a three-row table is taken as the end, so the new row is appended, and altos must
  // grow along with it.
  h.registrar(std::make_unique<editor::InsertarFilaTabla>(0, 0, 10), d);
  EXPECT_EQ(tabla(d).filas, 4);
  EXPECT_EQ(tabla(d).altos.size(), 4u);
  // -5 is pulled up to row 0. That row held "primera", so the empty text at (0, 0) afterwards
  // shows which row went.
  h.registrar(std::make_unique<editor::EliminarFilaTabla>(0, 0, -5), d);
  EXPECT_EQ(tabla(d).filas, 3);
  EXPECT_EQ(tabla(d).celdas[0][0].parrafo.fragmentos[0].texto, "");
  h.registrar(std::make_unique<editor::InsertarColumnaTabla>(0, 0, 1), d);
  // The new column takes the width of the column that stood at its index: 200 at index 1, not the
  // 100 to its left.
  EXPECT_EQ(tabla(d).anchos, (std::vector<float>{100, 200, 200, 300}));
  auto e = prueba::documentoCon({nucleo::tablaNueva(1, 1, 100)});
  std::get<nucleo::NodoTabla>(e.secciones[0].nodos[0]).anchos.clear();
  editor::InsertarColumnaTabla sinAnchos(0, 0, 0);
  sinAnchos.ejecutar(e);
  // With no widths to copy from, the new column gets 60, and the list holds that one entry.
  EXPECT_EQ(tabla(e).anchos, std::vector<float>{60});
  const auto antes = prueba::bytes(e);
  editor::EliminarColumnaTabla quitar(0, 0, 0), otra(0, 0, 0);
  quitar.ejecutar(e);
  otra.ejecutar(e);  // one column left: nothing happens
  EXPECT_EQ(tabla(e).columnas, 1);
  // Undo runs in the reverse order of execution. otra changed nothing, so its undo must change
  // nothing either; then quitar brings back the second column.
  otra.deshacer(e);
  quitar.deshacer(e);
  EXPECT_EQ(prueba::bytes(e), antes);
}

TEST(FilasYColumnas, NoRompenLasCeldasCombinadas) {
  struct Caso {
    const char* nombre;
    // A lambda without captures converts to this plain function pointer. Making the command anew
    // for each case keeps undo state from leaking from one case into the next.
    std::unique_ptr<editor::ComandoEdicion> (*crear)();
    int filasAncla, columnasAncla;  // span of the merged cell afterwards, -1: gone
  };
  // The merge covers rows 1 and 2 and columns 1 and 2. A row inserted at 2 falls between them and
  // stretches the span to 3 × 2; one inserted at 1 lands above the anchor and just moves the block
  // down. Removing either merged row leaves 1 × 2, and when it is the anchor's row, the anchor's
  // role and text pass to the row that remains. Columns behave the same way.
  const Caso casos[] = {
      {"fila dentro del tramo", [] { return std::unique_ptr<editor::ComandoEdicion>(new editor::InsertarFilaTabla(0, 0, 2)); }, 3, 2},
      {"fila antes del ancla", [] { return std::unique_ptr<editor::ComandoEdicion>(new editor::InsertarFilaTabla(0, 0, 1)); }, 2, 2},
      {"quitar la fila del ancla", [] { return std::unique_ptr<editor::ComandoEdicion>(new editor::EliminarFilaTabla(0, 0, 1)); }, 1, 2},
      {"quitar la fila cubierta", [] { return std::unique_ptr<editor::ComandoEdicion>(new editor::EliminarFilaTabla(0, 0, 2)); }, 1, 2},
      {"columna dentro del tramo", [] { return std::unique_ptr<editor::ComandoEdicion>(new editor::InsertarColumnaTabla(0, 0, 2)); }, 2, 3},
      {"quitar la columna del ancla", [] { return std::unique_ptr<editor::ComandoEdicion>(new editor::EliminarColumnaTabla(0, 0, 1)); }, 2, 1},
      {"quitar la columna cubierta", [] { return std::unique_ptr<editor::ComandoEdicion>(new editor::EliminarColumnaTabla(0, 0, 2)); }, 2, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto d = conCombinacion();
    const auto antes = prueba::bytes(d);
    editor::Historial h;
    h.registrar(c.crear(), d);
    esperarCombinacionesCoherentes(tabla(d));
    // The merged cell keeps its text wherever its anchor now stands.
    bool hallada = false;
    for (const auto& fila : tabla(d).celdas)
      for (const auto& celda : fila)
        if (!celda.cubierta && !celda.parrafo.fragmentos.empty() && celda.parrafo.fragmentos[0].texto == "ancla") {
          hallada = true;
          EXPECT_EQ(celda.filasAbarcadas, c.filasAncla);
          EXPECT_EQ(celda.columnasAbarcadas, c.columnasAncla);
        }
    // Without this the search could match no cell and the span checks above would be skipped
    // unnoticed.
    EXPECT_TRUE(hallada);
    h.deshacer(d);
    EXPECT_EQ(prueba::bytes(d), antes);
  }
}

TEST(FilasYColumnas, NoPasanLosLimitesQueElLectorAcepta) {
  auto d = prueba::documentoCon({nucleo::tablaNueva(nucleo::kMaxFilasTabla, nucleo::kMaxColumnasTabla, 400)});
  editor::InsertarFilaTabla fila(0, 0, 0);
  editor::InsertarColumnaTabla columna(0, 0, 0);
  // The table is already at both limits, so neither command may add anything. One row or column
  // more would give bytes that the reader turns down; the last line reads them back and expects 0.
  fila.ejecutar(d);
  columna.ejecutar(d);
  EXPECT_EQ(tabla(d).filas, nucleo::kMaxFilasTabla);
  EXPECT_EQ(tabla(d).columnas, nucleo::kMaxColumnasTabla);
  nucleo::Documento leido;
  std::vector<nucleo::Seccion> s;
  const auto b = prueba::bytes(d);
  EXPECT_EQ(nucleo::Serializador::desdeBytes(b.data(), b.size(), s), 0);
}
