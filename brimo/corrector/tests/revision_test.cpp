/*
 * Puts one Revision through a chain of edits and, after each, compares its marks and the copy with
 * a whole analysis by the same checker. The edits build on one another, so their order fixes which
 * block each index means.
 */
#include <gtest/gtest.h>

#include <functional>

#include "corrector/corrector.h"
#include "corrector/revision.h"
#include "nucleo/documento.h"

namespace {

using corrector::Corrector;
using corrector::Marca;

nucleo::Parrafo parrafo(const std::string& texto) {
  nucleo::Parrafo p;
  p.fragmentos.push_back({texto, {}});
  return p;
}

// Everything a mark says, for comparing two lists.
std::vector<std::string> describir(const std::vector<Marca>& marcas) {
  std::vector<std::string> v;
  for (const Marca& m : marcas) {
    std::string s = std::to_string(m.seccion) + "/" + std::to_string(m.bloque) + "/" + std::to_string(m.fila) + "/" +
                    std::to_string(m.columna) + " " + std::to_string(m.inicio) + "-" + std::to_string(m.fin) + " " +
                    std::to_string(m.tipo) + " " + m.palabra + " | " + m.mensaje;
    for (const auto& w : m.sugerencias) s += " " + w;
    v.push_back(s);
  }
  return v;
}

}  // namespace

TEST(Revision, TrasCadaCambioDaLasMismasMarcasQueUnAnalisisEntero) {
  Corrector c;
  ASSERT_TRUE(c.cargar(std::string(VELMORA_HUNSPELL_ES) + "/es_ES.aff", std::string(VELMORA_HUNSPELL_ES) + "/es_ES.dic"));
  nucleo::Documento d;
  // Good until a section is added, which can move the sections in memory; the edit after that one
  // goes through `d.secciones[0]` again.
  auto& nodos = d.secciones[0].nodos;
  nodos.clear();
  for (int i = 0; i < 12; ++i)
    nodos.emplace_back(parrafo("La plamta crece y crece, y tambien el arbol " + std::to_string(i) + " pero pero."));
  nucleo::NodoTabla t = nucleo::tablaNueva(2, 2, 300);
  t.celdas[1][1].parrafo = parrafo("celda con herror");
  // Makes 13 blocks with the table at 5. The later insert at 1 moves it to 6, and erasing blocks 7
  // and 8 leaves it there, where `std::get<NodoTabla>` expects it.
  nodos.insert(nodos.begin() + 5, t);
  corrector::Revision revision;
  std::vector<Marca> marcas, copia;
  bool estilo = true;
  const std::function<void()> cambios[] = {
      [] {},
      [&] { std::get<nucleo::Parrafo>(nodos[2]).fragmentos[0].texto += " otrra"; },
      [&] { nodos.insert(nodos.begin() + 1, parrafo("nuevo parrafo con faltaz")); },
      [&] { nodos.erase(nodos.begin() + 7, nodos.begin() + 9); },
      [&] { std::get<nucleo::NodoTabla>(nodos[6]).celdas[0][0].parrafo = parrafo("mas herrores aqui"); },
      [&] { std::get<nucleo::Parrafo>(nodos.back()).fragmentos[0].texto = "fin sin faltas"; },
      [&] { d.secciones.push_back(d.secciones[0]); },
      [&] { std::get<nucleo::Parrafo>(d.secciones[0].nodos[0]).fragmentos[0].texto = "cambio en la primera"; },
      [&] { c.agregarAlPersonal("plamta"); },
      [&] { c.ignorar("pero"); },
      [&] { estilo = false; },
      [&] { copia = {Marca{}}; },  // a copy someone else changed is assigned whole
  };
  // Round 0 changes nothing and covers the first call, which has no earlier hashes to compare.
  for (size_t i = 0; i < std::size(cambios); ++i) {
    cambios[i]();
    revision.actualizar(c, d, estilo, marcas, &copia);
    // Background suggestions are not turned on, so both sides have them at once.
    const auto esperado = describir(c.analizar(d, estilo));
    EXPECT_EQ(describir(marcas), esperado) << i;
    EXPECT_EQ(describir(copia), esperado) << i;
  }
}
