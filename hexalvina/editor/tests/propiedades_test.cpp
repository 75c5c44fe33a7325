// Any sequence of edits undone as many times restores the workbook exactly; redo replays it.
#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "motor_formulas/funciones.h"
#include "nucleo/serializador.h"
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

// Rows and columns inserted and deleted through the editor, which moves the engine's state with
// the cells, give the texts and the saved bytes of the plain rewrite of the same workbook, and the
// values of that workbook loaded afresh and recalculated whole.
TEST(Propiedades, InsertarYEliminarLineasEsComoReescribirYCargarDeNuevo) {
  for (uint32_t semilla = 1; semilla <= 40; ++semilla) {
    std::mt19937 azar(semilla);
    auto en = [&](uint32_t n) { return int32_t(azar() % n); };
    auto ref = [&]() {
      std::string r;
      if (en(5) == 0) r = en(2) ? "'Hoja 2'!" : "'Hoja 1'!";
      const std::string fila = (en(3) == 0 ? "$" : "") + std::to_string(1 + en(10));
      return r + (en(3) == 0 ? "$" : "") + nucleo::nombreColumna(en(6)) + fila;
    };
    auto formula = [&]() {
      switch (en(13)) {
        // Positions inside a range: a line inserted or deleted inside it changes what they read.
        case 8: return "=INDICE(" + ref() + ":" + ref() + ";" + std::to_string(1 + en(4)) + ")";
        case 9: return "=COINCIDIR(" + std::to_string(en(20)) + ";" + ref() + ":" + ref() + ";0)";
        case 10: return "=HOY()+" + ref();
        // A third corner after a range: what it spans is not known from the range alone.
        case 12: return "=SUMA(" + ref() + ":" + ref() + ":" + ref() + ")";
        case 11: return "=CONTARA(" + ref() + ":" + ref() + ")";
        case 0: return "=" + ref() + "*2";
        case 1: return "=SUMA(" + ref() + ":" + ref() + ")";
        case 2: return "=CONTARA(A1:" + ref() + ")+" + ref();
        case 3: return std::string("=SUMA(A1:F500)");  // large enough to be kept as a rectangle
        case 4: return "=SI.ERROR(" + ref() + ";-1)&\"x\"";
        case 5: return "=" + ref() + "+" + ref() + "+" + ref();
        case 6: return std::string("=$A$1+1");
        default: return "=" + ref();
      }
    };
    Banco b;
    b.libro.agregarHoja();
    // A day passes between steps: every edit of the structure finds HOY changed.
    std::time_t ahora = 1710469845;
    motor_formulas::establecerReloj([&ahora] { return ahora; });
    for (int paso = 0; paso < 120; ++paso) {
      ahora += 86400;
      const int32_t hoja = en(2);
      b.libro.activa = hoja;
      const bool filas = en(2) == 0, insertar = en(2) == 0;
      const int32_t pos = en(11), n = 1 + en(3);
      if (en(12) == 0) {
        // Undo recalculates whole; the engine's state moved with the cells must not mislead it.
        b.ed.deshacer();
        continue;
      }
      if (en(3) != 0) {
        const std::string texto = en(4) == 0 ? std::to_string(en(20)) : formula();
        b.motor.establecerCelda(hoja, en(10), en(6), texto);
        continue;
      }
      // The plain path on a copy: the cells moved, every text rewritten, all recalculated.
      nucleo::Libro viejo = copiaIndependiente(b.libro);
      motor_formulas::Motor motorViejo(&viejo);
      motorViejo.recalcularTodo();
      editor::desplazarCeldas(viejo.hoja(hoja), filas, pos, insertar ? n : -n);
      motorViejo.reescribirTrasEstructura(viejo.hoja(hoja).nombre, filas, pos, insertar ? n : -n);
      if (insertar) filas ? b.ed.insertarFilas(pos, n) : b.ed.insertarColumnas(pos, n);
      else filas ? b.ed.eliminarFilas(pos, n) : b.ed.eliminarColumnas(pos, n);

      std::vector<uint8_t> bytes, bytesViejos;
      ASSERT_EQ(nucleo::Serializador::serializar(b.libro, bytes), 0);
      ASSERT_EQ(nucleo::Serializador::serializar(viejo, bytesViejos), 0);
      ASSERT_EQ(bytes, bytesViejos) << "semilla " << semilla << " paso " << paso;
      nucleo::Libro cargado;
      ASSERT_EQ(nucleo::Serializador::deserializar(bytes.data(), bytes.size(), cargado), 0);
      motor_formulas::Motor fresco(&cargado);
      fresco.recalcularTodo();
      for (int32_t h = 0; h < b.libro.numHojas(); ++h) {
        ASSERT_EQ(b.libro.hoja(h).celdas.size(), cargado.hoja(h).celdas.size());
        for (const auto& [clave, celda] : b.libro.hoja(h).celdas) {
          const nucleo::Celda* otra = cargado.hoja(h).celda(nucleo::filaDeClaveMapa(clave),
                                                           nucleo::columnaDeClaveMapa(clave));
          ASSERT_NE(otra, nullptr);
          ASSERT_EQ(celda.entrada, otra->entrada);
          ASSERT_EQ(celda.valor, otra->valor)
              << "semilla " << semilla << " paso " << paso << " hoja " << h << " "
              << nucleo::nombreRef(nucleo::filaDeClaveMapa(clave), nucleo::columnaDeClaveMapa(clave))
              << " " << celda.entrada;
        }
      }
      ASSERT_EQ(b.libro.precedentes, cargado.precedentes) << "semilla " << semilla << " paso " << paso;
      ASSERT_EQ(b.libro.dependientes, cargado.dependientes) << "semilla " << semilla << " paso " << paso;
    }
    motor_formulas::establecerReloj({});
  }
}

// A workbook large enough for the rewrite to run on several threads: each formula's text after
// an edit of rows or columns is its own rewrite, wherever its cell went; the values are those of
// the workbook loaded afresh; the undo snapshot the cells were shared with is left as it was.
TEST(Propiedades, UnLibroGrandeSeReescribeComoFormulaPorFormula) {
  Banco b;
  b.libro.agregarHoja();
  const std::string hoja1 = b.libro.hoja(0).nombre, hoja2 = b.libro.hoja(1).nombre;
  for (int32_t f = 0; f < 6000; ++f) {
    const std::string fila = std::to_string(f + 1), siguiente = std::to_string(f + 2);
    auto poner = [&](int32_t h, int32_t c, const std::string& texto) {
      nucleo::Celda& celda = b.libro.hoja(h).celdaMut(f, c);
      celda.entrada = texto;
      celda.tipo = texto[0] == '=' ? nucleo::TipoCelda::Formula : nucleo::TipoCelda::Numero;
      if (celda.tipo == nucleo::TipoCelda::Numero) celda.numero = std::stod(texto);
    };
    poner(0, 0, std::to_string(f % 97));
    poner(0, 1, "=A" + fila + "*2+SUMA($A$1:A3)");
    poner(0, 2, "=SUMA(A" + fila + ":B" + siguiente + ")");
    poner(0, 3, "='" + hoja2 + "'!A" + fila + "+C" + fila);
    poner(1, 0, std::to_string(f % 13));
    poner(1, 1, "='" + hoja1 + "'!B" + fila + "-A" + siguiente);
    if (f % 7 == 0) poner(1, 2, "=SUMA('" + hoja1 + "'!A" + fila + ":A" + siguiente + ")&\"A1\"");
  }
  b.motor.recalcularTodo();
  const struct {
    int32_t hoja;
    bool filas, insertar;
    int32_t pos, n;
  } pasos[] = {
      {0, true, true, 1500, 1}, {0, true, false, 2999, 4}, {1, true, true, 10, 2},
      {0, false, true, 1, 1},   {0, false, false, 0, 1},   {1, true, false, 5990, 20},
  };
  for (const auto& p : pasos) {
    b.libro.activa = p.hoja;
    const nucleo::Libro antes = copiaIndependiente(b.libro);
    const std::string editada = antes.hoja(p.hoja).nombre;
    const int32_t delta = p.insertar ? p.n : -p.n;
    if (p.insertar) p.filas ? b.ed.insertarFilas(p.pos, p.n) : b.ed.insertarColumnas(p.pos, p.n);
    else p.filas ? b.ed.eliminarFilas(p.pos, p.n) : b.ed.eliminarColumnas(p.pos, p.n);
    const std::string donde = editada + (p.filas ? " filas " : " columnas ") + std::to_string(p.pos);

    for (int32_t h = 0; h < antes.numHojas(); ++h) {
      for (const auto& [clave, celda] : antes.hoja(h).celdas) {
        if (celda.tipo != nucleo::TipoCelda::Formula) continue;
        int64_t f = nucleo::filaDeClaveMapa(clave), c = nucleo::columnaDeClaveMapa(clave);
        if (h == p.hoja) {
          int64_t& eje = p.filas ? f : c;
          if (eje >= p.pos) {
            if (!p.insertar && eje < p.pos + p.n) continue;  // deleted with its line
            eje += delta;
          }
          if (!nucleo::dentroDeLaGrilla(f, c)) continue;
        }
        const nucleo::Celda* movida = b.libro.hoja(h).celda(int32_t(f), int32_t(c));
        ASSERT_NE(movida, nullptr) << donde;
        ASSERT_EQ(movida->entrada, "=" + motor_formulas::Motor::ajustarPorEstructura(
                                             celda.entrada.substr(1), editada, antes.hoja(h).nombre, p.filas,
                                             p.pos, delta))
            << donde << " " << celda.entrada;
      }
    }
    nucleo::Libro cargado = copiaIndependiente(b.libro);
    cargado.limpiarGrafo();
    motor_formulas::Motor fresco(&cargado);
    fresco.recalcularTodo();
    for (int32_t h = 0; h < b.libro.numHojas(); ++h)
      for (const auto& [clave, celda] : b.libro.hoja(h).celdas)
        ASSERT_EQ(celda.valor, cargado.hoja(h).celdas.at(clave).valor) << donde << " " << celda.entrada;
    // The graph moved with the cells is the one their texts give.
    ASSERT_EQ(b.libro.precedentes, cargado.precedentes) << donde;
    ASSERT_EQ(b.libro.dependientes, cargado.dependientes) << donde;

    // Undo gives back exactly the workbook before the edit, then the edit is made again.
    b.ed.deshacer();
    ASSERT_TRUE(mismosLibros(b.libro, antes)) << donde;
    b.ed.rehacer();
  }
}
