/*
 * Applies random edits to a workbook and checks after each one that the values kept up edit by
 * edit are those of a full recalculation. Generador writes the entries; two engines, one keeping
 * its graph and one limited to no edges, take the same edits, and a copy with its graph cleared is
 * recalculated as the reference. The values, the edges in both directions and the recorded
 * rectangles must then agree, so an edge left behind fails at the step that left it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "motor_formulas/motor.h"
#include "nucleo/libro.h"

using motor_formulas::Motor;

namespace {

// Random entries over a small corner of two sheets, with ranges both small (kept cell by cell)
// and large (kept as rectangles), sheet prefixes, errors, cycles and lazy forms.
class Generador {
public:
  explicit Generador(uint32_t semilla) : azar_(semilla) {}

  int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar_); }

  // Cells run from A1 to E6. The missing sheet Nada replaces any prefix already chosen, about once
  // in 21 references, so reference errors keep turning up.
  std::string ref() {
    std::string r;
    if (entre(0, 5) == 0) r = entre(0, 1) ? "'Hoja 2'!" : "'Hoja 1'!";
    if (entre(0, 20) == 0) r = "Nada!";
    return r + nucleo::nombreRef(entre(0, 5), entre(0, 4));
  }
  std::string rango() {
    switch (entre(0, 3)) {
      case 0: return "A1:ZZ65536";
      // From 301 to 2 001 rows and one to five columns, so 301 to 10 005 cells.
      case 1: return "A1:" + nucleo::nombreRef(entre(300, 2000), entre(0, 4));
      // The second corner is drawn on its own, so a range may run backwards, as in D5:B2.
      default: return ref() + ":" + nucleo::nombreRef(entre(0, 5), entre(0, 4));
    }
  }
  std::string expresion(int profundidad) {
    // Depths 0 to 2 may branch and depth 3 has to be a cell or a digit, which ends the recursion.
    if (profundidad > 2) return entre(0, 1) ? ref() : std::to_string(entre(0, 9));
    switch (entre(0, 9)) {
      case 0: return std::to_string(entre(0, 9));
      case 1: return ref();
      case 2: return "SUMA(" + rango() + ")";
      case 3: return "CONTARA(" + rango() + ")";
      case 4: return "SI.ERROR(" + expresion(profundidad + 1) + ";-1)";
      case 5: return "SI(" + ref() + ">2;" + expresion(profundidad + 1) + ";" + expresion(profundidad + 1) + ")";
      case 6: return "(" + expresion(profundidad + 1) + ")/" + ref();
      case 7: return expresion(profundidad + 1) + "&\"x\"";
      default: return expresion(profundidad + 1) + "+" + expresion(profundidad + 1);
    }
  }
  std::string entrada() {
    switch (entre(0, 9)) {
      case 0: return "";
      case 1: return "texto";
      case 2: case 3: return std::to_string(entre(-5, 20));
      default: return "=" + expresion(0);
    }
  }

private:
  std::mt19937 azar_;
};

// A failed ASSERT leaves only this function, so the caller carries on to its own checks. Lists
// must be sorted and without duplicates, which the binary search in the second loop relies on.
void comprobarGrafoEspejado(const nucleo::Libro& libro) {
  for (const auto& [k, lista] : libro.precedentes) {
    ASSERT_FALSE(lista.empty());
    ASSERT_TRUE(std::is_sorted(lista.begin(), lista.end()));
    ASSERT_TRUE(std::adjacent_find(lista.begin(), lista.end()) == lista.end());
    ASSERT_EQ(size_t(std::distance(lista.begin(), lista.end())), lista.size());
    for (uint64_t p : lista) ASSERT_TRUE(libro.dependientes.de(p).count(k));
  }
  for (const auto& [p, conjunto] : libro.dependientes) {
    ASSERT_FALSE(conjunto.empty());
    const std::vector<uint64_t> orden = conjunto.ordenados();
    ASSERT_EQ(orden.size(), conjunto.size());
    ASSERT_TRUE(std::adjacent_find(orden.begin(), orden.end()) == orden.end());
    for (uint64_t k : conjunto) {
      const nucleo::VistaIds lista = libro.precedentes.de(k);
      ASSERT_FALSE(lista.empty());
      ASSERT_TRUE(std::binary_search(lista.begin(), lista.end(), p));
    }
  }
}

}  // namespace

TEST(Propiedades, TrasEdicionesAlAzarTodoValorEsElDeUnRecalculoCompleto) {
  for (uint32_t semilla = 1; semilla <= 12; ++semilla) {
    nucleo::Libro libro;
    libro.agregarHoja();
    Motor motor(&libro);
    // The same edits through an engine that keeps no edges: it must reach the same values.
    nucleo::Libro libroSinAristas(libro);
    Motor sinAristas(&libroSinAristas);
    sinAristas.limitarAristas(0);
    Generador g(semilla);
    for (int paso = 0; paso < 150; ++paso) {
      const int hoja = g.entre(0, 1);
      const int fila = g.entre(0, 5), col = g.entre(0, 4);
      const bool limpiar = g.entre(0, 6) == 0;
      const std::string texto = limpiar ? "" : g.entrada();
      // Everything random is drawn before the inner loop, since a draw inside it would give the
      // two engines different edits. Each of the operations 0 to 3 comes up once in 61 steps on
      // average, about 30 times in the 1 800 steps.
      const int operacion = g.entre(0, 60);
      const int a = g.entre(0, 1), b = g.entre(0, 1), pos = g.entre(0, 4), delta = g.entre(-2, 2);
      for (auto [l, m] : {std::make_pair(&libro, &motor), std::make_pair(&libroSinAristas, &sinAristas)}) {
        if (limpiar) m->limpiarCelda(hoja, fila, col);
        else m->establecerCelda(hoja, fila, col, texto);
        switch (operacion) {
          case 0: m->recalcularTodo(); break;
          case 1:  // the graph goes stale with the sheet indices until the full recalculation
            // The old sheet 1 becomes sheet 0, and a new sheet takes index 1 because later steps
            // still draw 0 or 1.
            if (l->eliminarHoja(0)) l->agregarHoja();
            m->recalcularTodo();
            break;
          // A name the other sheet holds is refused, while the generator goes on writing 'Hoja 1'
          // and 'Hoja 2', so references can lose their sheet.
          case 2: m->renombrarHoja(a, b ? "Hoja 2" : "Otra"); break;
          case 3: m->reescribirTrasEstructura("Hoja 1", a, pos, delta); break;
          default: break;
        }
      }
      for (int h = 0; h < libro.numHojas(); ++h)
        for (const auto& [clave, celda] : libro.hoja(h).celdas)
          ASSERT_EQ(celda.valor, libroSinAristas.hoja(h).celdas.at(clave).valor) << celda.entrada;

      // The copy's graph is built from nothing, so that it also shows edges the edits left behind.
      nucleo::Libro copia(libro);
      copia.limpiarGrafo();
      Motor fresco(&copia);
      fresco.recalcularTodo();
      for (int h = 0; h < libro.numHojas(); ++h) {
        for (const auto& [clave, celda] : libro.hoja(h).celdas) {
          const nucleo::Celda* otra = copia.hoja(h).celda(nucleo::filaDeClaveMapa(clave),
                                                         nucleo::columnaDeClaveMapa(clave));
          ASSERT_NE(otra, nullptr);
          ASSERT_EQ(celda.valor, otra->valor)
              << "semilla " << semilla << " paso " << paso << " hoja " << h << " "
              << nucleo::nombreRef(nucleo::filaDeClaveMapa(clave), nucleo::columnaDeClaveMapa(clave))
              << " " << celda.entrada;
        }
      }
      ASSERT_EQ(libro.precedentes, copia.precedentes) << "semilla " << semilla << " paso " << paso;
      ASSERT_EQ(libro.dependientes, copia.dependientes) << "semilla " << semilla << " paso " << paso;
      comprobarGrafoEspejado(libro);
      // The rectangles mirror too: every formula whose rectangles hold a cell, and only those.
      for (int h = 0; h < 2; ++h) {
        // One row and one column more than the edits reach, so ranges are also checked on cells
        // outside the edited corner.
        for (int f = 0; f < 7; ++f) {
          for (int c = 0; c < 6; ++c) {
            const uint64_t id = nucleo::claveCelda(h, f, c);
            std::vector<uint64_t> esperado;
            for (int h2 = 0; h2 < 2; ++h2) {
              for (const auto& [clave, celda] : libro.hoja(h2).celdas) {
                const uint64_t k = nucleo::claveCelda(h2, nucleo::filaDeClaveMapa(clave),
                                                      nucleo::columnaDeClaveMapa(clave));
                const auto* rs = motor.rangosDe(k);
                const auto* frescos = fresco.rangosDe(k);
                ASSERT_EQ(rs == nullptr, frescos == nullptr);
                if (!rs) continue;
                ASSERT_EQ(*rs, *frescos);
                for (const auto& r : *rs) {
                  if (r.contiene(h, f, c)) {
                    // One rectangle is enough: a formula with two over the same cell, such as
                    // A1:ZZ65536 and A1:B900, is listed once.
                    esperado.push_back(k);
                    break;
                  }
                }
              }
            }
            // The ids were gathered sheet by sheet in the map's order, whereas
            // formulasQueLeenRango has to give them in ascending order.
            std::sort(esperado.begin(), esperado.end());
            ASSERT_EQ(motor.formulasQueLeenRango(id), esperado);
          }
        }
      }
    }
  }
}
