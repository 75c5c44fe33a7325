// Any sequence of edits undone as many times restores the workbook exactly; redo replays it.
#include <gtest/gtest.h>

#include <random>

#include "prueba_editor.h"

namespace {

void editarAlAzar(Banco& b, std::mt19937& azar) {
  auto en = [&](uint32_t n) { return int32_t(azar() % n); };
  const int32_t f = en(12), c = en(6);
  b.ed.seleccionar(f, c);
  if (azar() % 3 == 0) b.ed.extender(en(12), en(6));
  switch (azar() % 14) {
    case 0: b.ed.establecerContenido(f, c, std::to_string(en(100))); break;
    case 1: b.ed.establecerContenido(f, c, "=A1+" + nucleo::nombreRef(en(12), en(6))); break;
    case 2: b.ed.establecerContenido(f, c, "texto " + std::to_string(en(5))); break;
    case 3: b.ed.borrarSeleccion(); break;
    case 4: b.ed.insertarFilas(en(12), 1 + en(3)); break;
    case 5: b.ed.eliminarColumnas(en(6), 1 + en(2)); break;
    case 6: b.ed.fusionarSeleccion(); break;
    case 7: b.ed.ordenarSeleccion(azar() % 2 == 0); break;
    case 8: b.ed.alternarNegrita(); break;
    case 9: b.ed.cambiarDecimales(azar() % 2 ? 1 : -1); break;
    case 10: b.ed.copiar(); b.ed.seleccionar(en(12), en(6)); b.ed.pegar(); break;
    case 11: b.ed.pegarTSV("1\t=B1*2\n\tx\r\n"); break;
    case 12: b.ed.separarFusion(); break;
    case 13: b.ed.ejecutarAccionMenu(azar() % 2 ? "eliminar_filas" : "insertar_col_der"); break;
  }
}

// A copy that shares no cells with the workbook (a copied sheet shares them until written), so
// that a write that reached a shared snapshot would show as a difference.
nucleo::Libro copiaIndependiente(const nucleo::Libro& libro) {
  nucleo::Libro copia = libro;
  for (auto& h : copia.hojas) {
    nucleo::MapaCeldas propias;
    for (const auto& [clave, celda] : static_cast<const nucleo::Hoja&>(*h).celdas) propias[clave] = celda;
    h->celdas = std::move(propias);
  }
  return copia;
}

}  // namespace

TEST(Propiedades, DeshacerTodoRestauraElLibroYRehacerLoRepite) {
  std::mt19937 azar(2024);
  for (int ronda = 0; ronda < 60; ++ronda) {
    Banco b;
    for (int i = 0; i < 8; ++i) b.poner(nucleo::nombreRef(int32_t(azar() % 10), int32_t(azar() % 5)), std::to_string(i));
    b.motor.recalcularTodo();
    const nucleo::Libro inicial = copiaIndependiente(b.libro);
    std::vector<nucleo::Libro> pasos;  // the workbook after each recorded edit
    for (int i = 0; i < 15; ++i) {
      const size_t antes = b.ed.pilaDeshacer.size();
      editarAlAzar(b, azar);
      if (b.ed.pilaDeshacer.size() != antes) pasos.push_back(copiaIndependiente(b.libro));
    }
    const size_t n = b.ed.pilaDeshacer.size();
    ASSERT_EQ(n, pasos.size());
    for (size_t i = 0; i < n; ++i) {
      b.ed.deshacer();
      const nucleo::Libro& esperado = i + 1 < n ? pasos[n - 2 - i] : inicial;
      ASSERT_TRUE(mismosLibros(b.libro, esperado)) << "ronda " << ronda << " undo " << i + 1;
    }
    for (size_t i = 0; i < n; ++i) {
      b.ed.rehacer();
      ASSERT_TRUE(mismosLibros(b.libro, pasos[i])) << "ronda " << ronda << " redo " << i + 1;
    }
  }
}
