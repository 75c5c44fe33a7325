/*
 * Checks the in-memory workbook: its list of sheets, the cells and merges inside a sheet, the
 * packed keys that address cells, and the graph that links a formula to the cells it reads. Each
 * test builds its own objects, changes them through their methods and compares the state left
 * behind, often clearing the modified flag first so that a refused call can be seen to leave it
 * alone. Graph nodes use a key that includes the sheet, while cells inside a sheet use another key
 * whose order is row-major. The later tests compare range walks with a plain filter over the
 * stored cells, and check that copies and moves keep contents and identity apart.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <tuple>
#include <vector>

#include "nucleo/libro.h"

using namespace nucleo;

TEST(Libro, UnLibroNuevoTieneUnaHojaSinTitulo) {
  Libro libro;
  ASSERT_EQ(libro.numHojas(), 1);
  EXPECT_EQ(libro.hoja(0).nombre, "Hoja 1");
  EXPECT_EQ(libro.activa, 0);
  EXPECT_TRUE(libro.ruta.empty());
  EXPECT_FALSE(libro.modificado);
  EXPECT_TRUE(libro.dependientes.empty() && libro.precedentes.empty());
}

// The expected numbers fit a search that starts at the sheet count plus one, not at the lowest
// unused number. With "Hoja 1" and "Hoja 4" present the count is 2, so the next name is "Hoja 3"
// although "Hoja 2" is free again; with three sheets the search starts at 4, finds it taken and
// gives 5.
TEST(Libro, AgregarHojaEligeElPrimerNumeroLibre) {
  Libro libro;
  ASSERT_NE(libro.agregarHoja(), nullptr);
  libro.hoja(1).nombre = "Hoja 4";
  libro.agregarHoja();
  EXPECT_EQ(libro.hoja(2).nombre, "Hoja 3");
  Hoja* nueva = libro.agregarHoja();
  EXPECT_EQ(nueva->nombre, "Hoja 5") << "Hoja 4 exists, so 4 is skipped";
  EXPECT_TRUE(libro.modificado);
  EXPECT_EQ(libro.activa, 0);

  Libro otro;
  // "Hoja 1" is free after this rename, yet the new sheet becomes "Hoja 2", because one sheet
  // already exists and numbering goes on from the count.
  otro.hoja(0).nombre = "Ventas";
  otro.agregarHoja();
  EXPECT_EQ(otro.hoja(1).nombre, "Hoja 2");
}

TEST(Libro, NoPasaDelMaximoDeHojasQueUnArchivoAdmite) {
  Libro libro;
  while (libro.numHojas() < kMaxHojas) ASSERT_NE(libro.agregarHoja(), nullptr);
  // The flag is cleared after filling the workbook, so the check below proves that the refused
  // addition itself does not mark it as modified.
  libro.modificado = false;
  EXPECT_FALSE(libro.puedeAgregarHoja());
  EXPECT_EQ(libro.agregarHoja(), nullptr);
  EXPECT_EQ(libro.numHojas(), kMaxHojas);
  EXPECT_FALSE(libro.modificado);
}

TEST(Libro, EliminarHoja) {
  Libro solo;
  // A workbook keeps at least one sheet, so deleting the only one is refused and leaves the
  // modified flag alone.
  EXPECT_FALSE(solo.eliminarHoja(0));
  EXPECT_FALSE(solo.modificado);

  Libro libro;
  libro.agregarHoja();
  libro.agregarHoja();
  libro.modificado = false;
  EXPECT_FALSE(libro.eliminarHoja(3));
  EXPECT_FALSE(libro.eliminarHoja(-1));
  EXPECT_FALSE(libro.modificado);
  // The active index is 2 of three sheets. Once that sheet goes, the indices end at 1, so the
  // active index has to drop with them.
  libro.activa = 2;
  ASSERT_TRUE(libro.eliminarHoja(2));
  EXPECT_EQ(libro.activa, 1) << "deleting the active last sheet activates the new last one";
  EXPECT_TRUE(libro.modificado);
  libro.agregarHoja();  // Hoja 3 again
  // Deleting a sheet before the active one does not shift the active index. The sheets are "Hoja
  // 1", "Hoja 2" and "Hoja 3" with index 1 active; without the first, index 1 stays valid but now
  // means "Hoja 3" instead of "Hoja 2".
  libro.activa = 1;
  ASSERT_TRUE(libro.eliminarHoja(0));
  EXPECT_EQ(libro.activa, 1);
  EXPECT_EQ(libro.hoja(1).nombre, "Hoja 3") << "the same index now names the next sheet";
}

TEST(Libro, RenombrarHoja) {
  Libro libro;
  libro.agregarHoja();
  libro.modificado = false;
  struct Caso {
    int indice;
    std::string nombre;
    bool bien;
  };
  // The cases run in order on one workbook of two sheets, so each accepted name is in place for
  // the cases after it: sheet 0 is already "hoja 2" when sheet 1 is given its own name "Hoja 2"
  // again. Index 2 is the first one out of range.
  const Caso casos[] = {
      {0, "", false},
      {0, "Hoja 2", false},
      {2, "Otra", false},
      {-1, "Otra", false},
      {0, "Pepe's", false},  // a formula could never name it
      {0, "'", false},
      {0, std::string(kMaxLongitudTexto + 1, 'x'), false},
      {0, "hoja 2", true},  // names compare byte for byte
      {1, "Hoja 2", true},  // its own name
      {1, "Año 2024!", true},
  };
  for (const Caso& c : casos) {
    libro.modificado = false;
    EXPECT_EQ(libro.renombrarHoja(c.indice, c.nombre), c.bien) << c.nombre.substr(0, 20);
    // The flag follows the result exactly: a refusal leaves it false, and an accepted rename sets
    // it even when the name was already the sheet's own.
    EXPECT_EQ(libro.modificado, c.bien);
  }
  EXPECT_EQ(libro.hoja(0).nombre, "hoja 2");
  EXPECT_EQ(libro.indiceHoja("Año 2024!"), 1);
  EXPECT_EQ(libro.indiceHoja("año 2024!"), -1);
  EXPECT_FALSE(nombreHojaValido("a'b"));
  EXPECT_TRUE(nombreHojaValido("a!b"));
}

TEST(Libro, LasCopiasSonProfundas) {
  Libro libro;
  libro.hoja(0).celdaMut(1, 1).entrada = "x";
  Libro copia = libro;
  copia.hoja(0).celdaMut(1, 1).entrada = "y";
  copia.agregarHoja();
  EXPECT_EQ(libro.hoja(0).celda(1, 1)->entrada, "x");
  EXPECT_EQ(libro.numHojas(), 1);
  // Assignment must copy the sheets too, not just their pointers. The addresses differ while the
  // contents compare equal, so a later edit of one workbook cannot reach the other.
  libro = copia;
  EXPECT_EQ(libro.numHojas(), 2);
  EXPECT_NE(&libro.hoja(0), &copia.hoja(0));
  EXPECT_TRUE(libro.hoja(0) == copia.hoja(0));
}

TEST(Libro, ReiniciarDejaUnaHojaYBorraElGrafo) {
  Libro libro;
  libro.agregarHoja();
  libro.activa = 1;
  libro.ruta = "/x.hxv";
  // Gives both graph maps an entry before the reset; without it the final check that they are
  // empty would prove nothing.
  libro.establecerPrecedentes(5, {1, 2});
  libro.reiniciar();
  EXPECT_EQ(libro.numHojas(), 1);
  EXPECT_EQ(libro.activa, 0);
  EXPECT_TRUE(libro.ruta.empty());
  EXPECT_FALSE(libro.modificado);
  EXPECT_TRUE(libro.dependientes.empty() && libro.precedentes.empty());
}

TEST(Libro, GrafoDeDependencias) {
  Libro libro;
  const uint64_t a = claveCelda(0, 0, 0), b = claveCelda(0, 1, 0), f = claveCelda(0, 5, 5), g = claveCelda(1, 0, 0);
  // Setting a formula's precedents also updates the reverse map: f reads a and b, so f appears
  // among the dependents of both. Since g lies on sheet 1 and the sheet takes the highest bits of
  // the key, f sorts before g.
  libro.establecerPrecedentes(f, {a, b});
  libro.establecerPrecedentes(g, {a, g});  // a formula that references itself
  EXPECT_EQ(libro.dependientes.de(a).ordenados(), (std::vector<uint64_t>{f, g}));
  EXPECT_EQ(libro.dependientes.de(g).ordenados(), std::vector<uint64_t>{g});
  // A new list replaces the old one, so f has to leave the dependents of a while staying in those
  // of b.
  libro.establecerPrecedentes(f, {b});
  EXPECT_EQ(libro.dependientes.de(a).ordenados(), std::vector<uint64_t>{g});
  libro.establecerPrecedentes(g, {});
  EXPECT_EQ(libro.precedentes.count(g), 0u);
  EXPECT_EQ(libro.dependientes.count(a), 0u) << "sets that become empty are erased";
  EXPECT_EQ(libro.dependientes.count(g), 0u);
  libro.quitarDependencias(f);
  libro.quitarDependencias(f);  // no entry: nothing happens
  EXPECT_TRUE(libro.dependientes.empty() && libro.precedentes.empty());
}

TEST(Claves, LasDosClavesDeCeldaSonEmpaquetadosDistintos) {
  const uint64_t id = claveCelda(1, 2, 3);
  // The graph key holds the sheet from bit 48, the row from bit 16 and the column in the lowest
  // bits, so ids sort by sheet, then row, then column.
  EXPECT_EQ(id, (uint64_t(1) << 48) | (uint64_t(2) << 16) | 3u);
  EXPECT_EQ(hojaDeClaveCelda(id), 1);
  EXPECT_EQ(filaDeClaveCelda(id), 2);
  EXPECT_EQ(columnaDeClaveCelda(id), 3);
  const uint64_t ultima = claveCelda(65535, 65535, 701);
  EXPECT_EQ(ultima & 0x000000FF00000000ull, 0u) << "bits 40..47 stay zero";
  EXPECT_EQ(filaDeClaveCelda(ultima), 65535);

  // The key inside a sheet has no sheet part and puts the row at bit 32. Both keys are plain
  // 64-bit integers, so the type system will not catch one used in place of the other; for row 2,
  // column 3 they already differ.
  const uint64_t k = claveMapaCelda(2, 3);
  EXPECT_EQ(k, (uint64_t(2) << 32) | 3u);
  EXPECT_EQ(filaDeClaveMapa(k), 2);
  EXPECT_EQ(columnaDeClaveMapa(k), 3);
  EXPECT_NE(k, claveCelda(0, 2, 3));
  EXPECT_LT(claveMapaCelda(0, 701), claveMapaCelda(1, 0)) << "map keys sort row-major";
}

TEST(Hoja, CeldasYValoresPorDefecto) {
  Hoja h;
  EXPECT_EQ(h.celda(0, 0), nullptr);
  // Reading an absent cell gives null and creates nothing, whereas celdaMut inserts a default cell
  // and returns that same cell on later calls.
  Celda& c = h.celdaMut(3, 4);
  EXPECT_EQ(c.tipo, TipoCelda::Vacia);
  EXPECT_TRUE(c.formato.esPorDefecto());
  EXPECT_EQ(c.formato.decimales, 2);
  EXPECT_EQ(c.valor.tipo, TipoValor::Vacio);
  EXPECT_EQ(&h.celdaMut(3, 4), &c);
  EXPECT_EQ(h.celda(3, 4), &c);
  h.quitarCelda(3, 4);
  h.quitarCelda(3, 4);
  EXPECT_TRUE(h.celdas.empty());
  EXPECT_EQ(h.anchoColumna(7), 88);
  EXPECT_EQ(h.altoFila(7), 24);
  h.anchosColumna[7] = 120;
  EXPECT_EQ(h.anchoColumna(7), 120);
  const Valor e = Valor::deError(ErrorCelda::Ref);
  EXPECT_EQ(e.numero, 0);
  EXPECT_TRUE(e.texto.empty());
  EXPECT_FALSE(e.logico);
  Formato f;
  f.contorno = true;
  EXPECT_FALSE(f.esPorDefecto());
}

TEST(Hoja, Fusiones) {
  Hoja h;
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 4; ++c) h.celdaMut(f, c).entrada = "x";
  // The bold format on a cell about to be covered shows that a merge discards covered cells whole,
  // not just their text.
  h.celdaMut(1, 1).formato.negrita = true;
  EXPECT_FALSE(h.fusionar(2, 2, 2, 2)) << "one cell";
  // The corners are reordered to {0,0,1,2}. Of the twelve cells, the merge keeps its top-left one
  // and erases the other five it covers; row 2 and column 3 lie outside and survive.
  ASSERT_TRUE(h.fusionar(1, 2, 0, 0)) << "corners bottom-right first";
  EXPECT_EQ(h.fusiones.back(), (Fusion{0, 0, 1, 2}));
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(h.celda(f, c) != nullptr, (f == 0 && c == 0) || f == 2 || c == 3) << f << "," << c;
  EXPECT_FALSE(h.fusionar(1, 2, 2, 3)) << "shares C2";
  EXPECT_TRUE(h.fusionar(0, 3, 1, 3)) << "right beside is fine";
  EXPECT_EQ(h.fusionEn(1, 1), &h.fusiones[0]);
  EXPECT_EQ(h.fusionEn(1, 3), &h.fusiones[1]);
  EXPECT_EQ(h.fusionEn(2, 0), nullptr);
  EXPECT_FALSE(h.separar(2, 0));
  // Any cell inside a merge can name it, not just its top-left corner. Removing it moves the
  // second merge to position 0, so pointers obtained from fusionEn should not be kept across such
  // a change.
  EXPECT_TRUE(h.separar(1, 1));
  ASSERT_EQ(h.fusiones.size(), 1u);
  EXPECT_EQ(h.fusiones[0], (Fusion{0, 3, 1, 3}));
}

TEST(Hoja, UltimaFilaYColumnaUsadas) {
  Hoja h;
  EXPECT_EQ(h.ultimaFilaUsada(), -1);
  h.celdaMut(50, 60).formato.negrita = true;
  EXPECT_EQ(h.ultimaFilaUsada(), -1) << "format-only cells do not count";
  EXPECT_EQ(h.ultimaColUsada(), -1);
  // A merge counts as used area up to its bottom-right corner, even though no cell there holds
  // content.
  h.fusionar(0, 0, 9, 1);
  EXPECT_EQ(h.ultimaFilaUsada(), 9);
  EXPECT_EQ(h.ultimaColUsada(), 1);
  h.celdaMut(20, 0).tipo = TipoCelda::Texto;
  h.celdaMut(3, 40).tipo = TipoCelda::Numero;
  EXPECT_EQ(h.ultimaFilaUsada(), 20);
  EXPECT_EQ(h.ultimaColUsada(), 40);
}

TEST(Hoja, RecorrerRangoVisitaSoloLasCeldasDelRectanguloEnOrdenDeFilas) {
  std::mt19937 azar(7);
  for (int ronda = 0; ronda < 40; ++ronda) {
    Hoja h;
    const int filas = 1 + int(azar() % 300), cols = 1 + int(azar() % 50);
    for (int i = 0; i < 400; ++i) h.celdaMut(int(azar() % filas), int(azar() % cols));
    // One cell in the far corner of the grid lies outside the random rectangles, so a walk that
    // runs past its limits would pick it up; the first query of each round stretches to that
    // corner and must include it.
    h.celdaMut(kMaxFilas - 1, kMaxColumnas - 1);
    for (int q = 0; q < 20; ++q) {
      int f1 = int(azar() % filas), f2 = int(azar() % filas), c1 = int(azar() % cols), c2 = int(azar() % cols);
      if (f1 > f2) std::swap(f1, f2);
      if (c1 > c2) std::swap(c1, c2);
      if (q == 0) f2 = kMaxFilas - 1, c2 = kMaxColumnas - 1;
      std::vector<std::pair<int, int>> esperado, visto;
      // The expected list comes from filtering every stored cell in map order, which is row-major,
      // so the comparison checks the order of the visits as well as their set.
      for (const auto& [k, c] : h.celdas) {
        const int f = filaDeClaveMapa(k), col = columnaDeClaveMapa(k);
        if (f >= f1 && f <= f2 && col >= c1 && col <= c2) esperado.emplace_back(f, col);
      }
      h.recorrerRango(f1, c1, f2, c2, [&](int32_t f, int32_t c, const Celda& celda) {
        EXPECT_EQ(&celda, h.celda(f, c));
        visto.emplace_back(f, c);
      });
      ASSERT_EQ(visto, esperado);
      EXPECT_EQ(h.contarCeldasEnRango(f1, c1, f2, c2), esperado.size());
    }
  }
}

TEST(Hoja, RecorrerRangoSeDetieneCuandoLaFuncionDevuelveFalso) {
  Hoja h;
  for (int f = 0; f < 10; ++f) h.celdaMut(f, 0).numero = f;
  int vistas = 0;
  // The callback may return nothing, as in the test above, or a bool that stops the walk. Values
  // 0, 1 and 2 continue and 3 stops, and the cell that stops it has been visited too, hence four.
  h.recorrerRango(0, 0, 9, 0, [&](int32_t, int32_t, const Celda& c) {
    ++vistas;
    return c.numero < 3;
  });
  EXPECT_EQ(vistas, 4);
  h.recorrerRangoMut(0, 0, 9, 0, [](int32_t, int32_t, Celda& c) { c.numero *= 2; });
  EXPECT_EQ(h.celda(9, 0)->numero, 18);
  vistas = 0;
  h.recorrerRango(5, 0, 2, 0, [&](int32_t, int32_t, const Celda&) { ++vistas; });
  EXPECT_EQ(vistas, 0) << "an inverted rectangle is empty";
}

TEST(Libro, LaIdentidadCambiaAlReemplazarOReiniciarElLibro) {
  Libro libro;
  const uint64_t id = libro.identidad();
  libro.agregarHoja();
  libro.hoja(0).celdaMut(0, 0).entrada = "x";
  EXPECT_EQ(libro.identidad(), id) << "edits keep it";
  Libro copia = libro;
  EXPECT_NE(copia.identidad(), id);
  // The copy got an identity of its own; moving carries that identity along, first into a new
  // workbook and then over an existing one, whose old identity is replaced.
  Libro movido = std::move(copia);
  const uint64_t idMovido = movido.identidad();
  libro = std::move(movido);
  EXPECT_EQ(libro.identidad(), idMovido) << "a workbook moved in brings its own";
  EXPECT_NE(libro.identidad(), id);
  libro.reiniciar();
  EXPECT_NE(libro.identidad(), idMovido);
}

namespace {

// A copied sheet shares its cells until one side writes: every way of writing leaves the other
// copy exactly as it was, and both still iterate in row-major order across the bands.
TEST(MapaCeldas, UnaCopiaNoVeLoQueSeEscribeEnLaOtra) {
  nucleo::Hoja original;
  for (int32_t f = 0; f < 100; f += 3)
    for (int32_t c = 0; c < 5; ++c) {
      nucleo::Celda& celda = original.celdaMut(f, c);
      celda.tipo = nucleo::TipoCelda::Numero;
      celda.numero = f * 10 + c;
    }
  // This snapshot is a copy as well. If a write leaked into shared cells, the written copy would
  // still equal the original, which the first check in the loop rejects; the snapshot then guards
  // the original's own contents.
  const nucleo::Hoja antes = original;
  struct Escritura {
    const char* nombre;
    void (*escribir)(nucleo::Hoja&);
  } escrituras[] = {
      {"celdaMut", [](nucleo::Hoja& h) { h.celdaMut(3, 1).numero = -1; }},
      {"celda", [](nucleo::Hoja& h) { h.celda(6, 2)->numero = -1; }},
      {"operator[]", [](nucleo::Hoja& h) { h.celdas[nucleo::claveMapaCelda(50, 50)].numero = 7; }},
      {"quitarCelda", [](nucleo::Hoja& h) { h.quitarCelda(9, 0); }},
      {"recorrerRangoMut", [](nucleo::Hoja& h) {
         h.recorrerRangoMut(0, 0, 99, 4, [](int32_t, int32_t, nucleo::Celda& c) { c.numero += 1; });
       }},
      {"iterar", [](nucleo::Hoja& h) {
         for (auto& [clave, c] : h.celdas) c.numero = double(clave);
       }},
      {"extraer e insertar", [](nucleo::Hoja& h) {
         // Row 200 lies past the last stored row, 99, so end() is the right hint for the
         // re-inserted node. Changing the key on the extracted node moves the cell without
         // building a new one.
         auto nodo = h.celdas.extract(h.celdas.find(nucleo::claveMapaCelda(12, 3)));
         nodo.key() = nucleo::claveMapaCelda(200, 3);
         h.celdas.insert(h.celdas.end(), std::move(nodo));
       }},
      {"insert_or_assign", [](nucleo::Hoja& h) { h.celdas.insert_or_assign(nucleo::claveMapaCelda(0, 0), nucleo::Celda{}); }},
  };
  for (const Escritura& e : escrituras) {
    nucleo::Hoja copia = original;
    EXPECT_TRUE(copia == original);
    e.escribir(copia);
    EXPECT_FALSE(copia == original) << e.nombre;
    EXPECT_TRUE(original == antes) << e.nombre;
    // Row-major order, forwards and backwards, over what the copy now holds.
    std::vector<uint64_t> claves, alReves;
    // The const view reads the cells without asking for write access, while the backward walk
    // below uses the mutable map; both must give the same keys.
    for (const auto& [clave, c] : static_cast<const nucleo::Hoja&>(copia).celdas) claves.push_back(clave);
    for (auto it = copia.celdas.rbegin(); it != copia.celdas.rend(); ++it) alReves.insert(alReves.begin(), it->first);
    EXPECT_TRUE(std::is_sorted(claves.begin(), claves.end())) << e.nombre;
    EXPECT_EQ(claves, alReves) << e.nombre;
    EXPECT_EQ(claves.size(), copia.celdas.size()) << e.nombre;
  }
}

}  // namespace
