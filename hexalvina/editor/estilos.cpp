// Cell styles of the selection and the cell context menu.
#include <algorithm>
#include <utility>

#include "editor/editor.h"
#include "motor_formulas/motor.h"

namespace editor {
namespace {

// A count below two drops the number and uses the singular: 1 gives "Insertar fila arriba", 3
// gives "Insertar 3 filas arriba".
std::string etiquetaCuenta(const char* verbo, int32_t n, const char* singular, const char* plural) {
  if (n < 2) return std::string(verbo) + " " + singular;
  return std::string(verbo) + " " + std::to_string(n) + " " + plural;
}

}  // namespace

// The common path of the style commands: one snapshot, then `f` on each chosen cell. It does not
// compare before and after, so applying a style that is already there still adds an undo step.
void Editor::aplicarEstiloSeleccion(const std::function<void(nucleo::Celda&)>& f) {
  nucleo::Hoja* h = hojaActiva();
  if (!h) return;
  registrarHistorial();
  h = hojaActiva();
  const Rango r = seleccion();
  const uint64_t area = uint64_t(r.filas()) * uint64_t(r.cols());
  // A selection of 1000 by 100 is 100000 positions and is filled whole; 2000 by 100 is 200000 and
  // takes the other branch.
  if (area <= kMaxPosicionesEstilo) {
    // celdaMut gives a cell for every position, so empty ones keep the style too.
    for (int32_t fila = r.fila1; fila <= r.fila2; ++fila)
      for (int32_t col = r.col1; col <= r.col2; ++col) f(h->celdaMut(fila, col));
  } else {
    // Every stored cell of the selection takes the style, and so does every position of the
    // used area when that part is small; the rest are empty positions, which look the same.
    int32_t ultimaFila = -1, ultimaCol = -1;
    // Read through the constant map: a mutable walk would copy every band the snapshot just
    // taken shares.
    for (const auto& [clave, celda] : std::as_const(h->celdas)) {
      // Both limits start at -1, so a sheet without cells fails the test below and nothing is
      // filled.
      ultimaFila = std::max(ultimaFila, nucleo::filaDeClaveMapa(clave));
      ultimaCol = std::max(ultimaCol, nucleo::columnaDeClaveMapa(clave));
    }
    // If 2000 by 100 is selected from the top-left and the last used row and column are 99 and 9,
    // only 100 by 10 positions are filled.
    const int32_t f2 = std::min(r.fila2, ultimaFila), c2 = std::min(r.col2, ultimaCol);
    // The order tests must come before the product: two negative spans would multiply into a small
    // positive area and pass the limit.
    if (f2 >= r.fila1 && c2 >= r.col1 &&
        uint64_t(f2 - r.fila1 + 1) * uint64_t(c2 - r.col1 + 1) <= kMaxPosicionesEstilo) {
      for (int32_t fila = r.fila1; fila <= f2; ++fila)
        for (int32_t col = r.col1; col <= c2; ++col) f(h->celdaMut(fila, col));
    } else {
      // Visits stored cells only, so a large used area gains no new ones.
      h->recorrerRangoMut(r.fila1, r.col1, r.fila2, r.col2, [&](int32_t, int32_t, nucleo::Celda& c) { f(c); });
    }
  }
  libro->modificado = true;
}

void Editor::alternar(LeerMarca leer, PonerMarca poner) {
  const nucleo::Hoja* h = hojaActiva();
  const nucleo::Celda* c = h ? h->celda(filaActiva, colActiva) : nullptr;
  // The active cell decides for the whole selection, so a mixed one ends up uniform; a missing
  // cell counts as unmarked and turns the mark on. The value is fixed before the walk, which
  // changes the active cell too.
  const bool valor = c ? !leer(c->formato) : true;
  aplicarEstiloSeleccion([&](nucleo::Celda& celda) { poner(celda.formato, valor); });
}

void Editor::alternarNegrita() {
  alternar([](const nucleo::Formato& f) { return bool(f.negrita); }, [](nucleo::Formato& f, bool v) { f.negrita = v; });
}
void Editor::alternarCursiva() {
  alternar([](const nucleo::Formato& f) { return bool(f.cursiva); }, [](nucleo::Formato& f, bool v) { f.cursiva = v; });
}
void Editor::alternarSubrayado() {
  alternar([](const nucleo::Formato& f) { return bool(f.subrayado); },
           [](nucleo::Formato& f, bool v) { f.subrayado = v; });
}

void Editor::aplicarAlineacion(nucleo::AlineacionH a) {
  aplicarEstiloSeleccion([a](nucleo::Celda& c) { c.formato.alineacion = a; });
}

void Editor::aplicarFormato(nucleo::FormatoNumero f) {
  aplicarEstiloSeleccion([f](nucleo::Celda& c) {
    c.formato.formatoNumero = f;
    // Choosing currency also turns on `miles`; changing to another format later does not turn it
    // off.
    if (f == nucleo::FormatoNumero::Moneda) c.formato.miles = true;
  });
}

void Editor::cambiarDecimales(int32_t delta) {
  aplicarEstiloSeleccion([delta](nucleo::Celda& c) {
    // A cell in the general format becomes a plain number format first, even when the decimals
    // themselves end up unchanged.
    if (c.formato.formatoNumero == nucleo::FormatoNumero::General) c.formato.formatoNumero = nucleo::FormatoNumero::Numero;
    // Added in 64 bits and clamped before narrowing, so the byte cannot wrap: 9 plus 3 gives 10, 1
    // minus 4 gives 0. Each cell starts from its own count, so a mixed selection keeps its
    // differences until a bound is met.
    c.formato.decimales = uint8_t(std::clamp(int64_t(c.formato.decimales) + delta, int64_t(0), int64_t(10)));
  });
}

void Editor::aplicarColorTexto(uint32_t color) {
  aplicarEstiloSeleccion([color](nucleo::Celda& c) { c.formato.colorTexto = color; });
}

void Editor::aplicarColorFondo(uint32_t color) {
  aplicarEstiloSeleccion([color](nucleo::Celda& c) { c.formato.colorFondo = color; });
}

std::vector<AccionMenu> Editor::menuContextualCeldas() const {
  // Compares the two ends, so a merge selected by a click counts as one cell: merging and sorting
  // are disabled for it and separating is enabled.
  const bool varias = filaAncla != filaActiva || colAncla != colActiva;
  const nucleo::Hoja* h = hojaActiva();
  // Only the active cell is tested. A merge elsewhere in the range leaves "fusionar" enabled, and
  // fusionarSeleccion then refuses the overlap.
  const bool enFusion = h && h->fusionEn(filaActiva, colActiva);
  const Rango r = seleccion();
  const int32_t R = r.filas(), C = r.cols();
  return {
      {"cortar", "Cortar", true, false},
      {"copiar", "Copiar", true, false},
      {"pegar", "Pegar", true, false},
      {"borrar", "Borrar contenido", true, true},
      {"fusionar", "Fusionar celdas", varias && !enFusion, true},
      {"separar", "Separar celdas", enFusion, false},
      {"insertar_fila_arriba", etiquetaCuenta("Insertar", R, "fila arriba", "filas arriba"), true, true},
      {"insertar_fila_abajo", etiquetaCuenta("Insertar", R, "fila abajo", "filas abajo"), true, false},
      {"insertar_col_izq", etiquetaCuenta("Insertar", C, "columna a la izquierda", "columnas a la izquierda"), true, false},
      {"insertar_col_der", etiquetaCuenta("Insertar", C, "columna a la derecha", "columnas a la derecha"), true, false},
      {"eliminar_filas", etiquetaCuenta("Eliminar", R, "fila", "filas"), true, true},
      {"eliminar_cols", etiquetaCuenta("Eliminar", C, "columna", "columnas"), true, false},
      {"ordenar_asc", "Ordenar ascendente", varias, true},
      {"ordenar_desc", "Ordenar descendente", varias, false},
  };
}

bool Editor::ejecutarAccionMenu(const std::string& id) {
  // Lines are inserted or deleted in the number selected: with rows 2 to 4, "arriba" inserts three
  // at 2 and "abajo" three at 5.
  const Rango r = seleccion();
  if (id == "borrar") borrarSeleccion();
  else if (id == "fusionar") fusionarSeleccion();
  else if (id == "separar") separarFusion();
  else if (id == "insertar_fila_arriba") insertarFilas(r.fila1, r.filas());
  else if (id == "insertar_fila_abajo") insertarFilas(r.fila2 + 1, r.filas());
  else if (id == "insertar_col_izq") insertarColumnas(r.col1, r.cols());
  else if (id == "insertar_col_der") insertarColumnas(r.col2 + 1, r.cols());
  else if (id == "eliminar_filas") eliminarFilas(r.fila1, r.filas());
  else if (id == "eliminar_cols") eliminarColumnas(r.col1, r.cols());
  else if (id == "ordenar_asc") ordenarSeleccion(true);
  else if (id == "ordenar_desc") ordenarSeleccion(false);
  else return false;
  // True means that the id was recognised, not that anything changed: a refused merge returns true
  // as well. The menu's "cortar", "copiar" and "pegar" are not handled here and give false.
  return true;
}

}  // namespace editor
