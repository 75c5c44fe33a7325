// Rows, columns, merges and sorting of the active sheet.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "editor/colacion.h"
#include "editor/editor.h"
#include "motor_formulas/motor.h"

namespace editor {

void desplazarCeldas(nucleo::Hoja& hoja, bool filas, int32_t pos, int32_t n) {
  if (n == 0) return;
  const int64_t limite = filas ? nucleo::kMaxFilas : nucleo::kMaxColumnas;

  // Cells pushed past the grid's edge are dropped.
  hoja.celdas.desplazarLineas(filas, pos, n, int32_t(limite));

  // Merges: both ends on the axis move; what shrinks to one cell or vanishes is dropped.
  std::vector<nucleo::Fusion> fusiones;
  for (nucleo::Fusion f : hoja.fusiones) {
    int32_t& ini = filas ? f.fila1 : f.col1;
    int32_t& fin = filas ? f.fila2 : f.col2;
    int64_t a = ini, b = fin;
    if (n > 0) {
      if (a >= pos) a += n;
      if (b >= pos) b += n;
    } else {
      const int64_t k = -int64_t(n), finBloque = int64_t(pos) + k;
      a = a >= finBloque ? a - k : a >= pos ? pos : a;
      b = b >= finBloque ? b - k : b >= pos ? pos - 1 : b;
    }
    b = std::min<int64_t>(b, limite - 1);  // a range pushed past the grid's edge ends at it
    if (a > b || a >= limite) continue;
    ini = int32_t(a);
    fin = int32_t(b);
    if (f.fila1 == f.fila2 && f.col1 == f.col2) continue;
    fusiones.push_back(f);
  }
  hoja.fusiones = std::move(fusiones);

  // Sizes of the axis.
  auto& tamanos = filas ? hoja.altosFila : hoja.anchosColumna;
  std::unordered_map<int32_t, int32_t> nuevos;
  nuevos.reserve(tamanos.size());
  for (const auto& [linea, tam] : tamanos) {
    const int64_t v = nucleo::lineaDesplazada(linea, pos, n);
    if (v >= 0 && v < limite) nuevos[int32_t(v)] = tam;
  }
  tamanos = std::move(nuevos);

  // Frozen panes: only a count past pos changes; it never leaves the grid.
  int32_t& congelados = filas ? hoja.filasInmovilizadas : hoja.columnasInmovilizadas;
  if (congelados > pos) congelados = int32_t(std::clamp<int64_t>(int64_t(congelados) + n, 0, limite));
}

void Editor::insertarLineas(bool filas, int32_t pos, int32_t n) {
  if (!hojaActiva() || n < 1) return;
  registrarHistorial();
  // Counts past the grid change nothing more than the grid's size.
  const int32_t limite = filas ? nucleo::kMaxFilas : nucleo::kMaxColumnas;
  pos = std::clamp(pos, 0, limite);
  n = std::min(n, limite);
  desplazarCeldas(*hojaActiva(), filas, pos, n);
  motor->reescribirTrasMoverLineas(hojaActiva()->nombre, filas, pos, n);
}

void Editor::eliminarLineas(bool filas, int32_t pos, int32_t n) {
  if (!hojaActiva() || n < 1) return;
  // Only lines inside the grid can go: a block that starts before it loses its outside part.
  const int32_t limite = filas ? nucleo::kMaxFilas : nucleo::kMaxColumnas;
  if (pos < 0) {
    n = int32_t(std::max<int64_t>(int64_t(n) + pos, 0));
    pos = 0;
  }
  n = pos >= limite ? 0 : std::min(n, limite - pos);
  if (n < 1) return;
  registrarHistorial();
  desplazarCeldas(*hojaActiva(), filas, pos, -n);
  motor->reescribirTrasMoverLineas(hojaActiva()->nombre, filas, pos, -n);
  if (filas) ponerSeleccion(pos, colActiva, pos, colActiva);
  else ponerSeleccion(filaActiva, pos, filaActiva, pos);
  normalizarActiva();
}

void Editor::insertarFilas(int32_t pos, int32_t n) { insertarLineas(true, pos, n); }
void Editor::insertarColumnas(int32_t pos, int32_t n) { insertarLineas(false, pos, n); }
void Editor::eliminarFilas(int32_t pos, int32_t n) { eliminarLineas(true, pos, n); }
void Editor::eliminarColumnas(int32_t pos, int32_t n) { eliminarLineas(false, pos, n); }

bool Editor::fusionarSeleccion() {
  nucleo::Hoja* h = hojaActiva();
  if (!h || (filaAncla == filaActiva && colAncla == colActiva)) return false;
  const Rango r = seleccion();
  // The overlap test comes first: a refused merge changes nothing, history and flag included.
  const nucleo::Fusion nueva{r.fila1, r.col1, r.fila2, r.col2};
  for (const nucleo::Fusion& f : h->fusiones)
    if (f.seSolapaCon(nueva)) return false;
  registrarHistorial();
  const int32_t activa = libro->activa;
  for (uint64_t k : clavesEnSeleccion()) {
    const int32_t f = nucleo::filaDeClaveMapa(k), c = nucleo::columnaDeClaveMapa(k);
    if (f == r.fila1 && c == r.col1) continue;
    const nucleo::Celda* celda = hojaActiva()->celda(f, c);
    if (celda && celda->tipo != nucleo::TipoCelda::Vacia) motor->limpiarCelda(activa, f, c);
  }
  hojaActiva()->fusionar(r.fila1, r.col1, r.fila2, r.col2);
  libro->modificado = true;
  ponerSeleccion(r.fila1, r.col1, r.fila1, r.col1);
  normalizarActiva();
  return true;
}

bool filaVaAntes(const nucleo::Celda* a, const nucleo::Celda* b, bool ascendente) {
  return claveVaAntes(claveDeOrden(a), claveDeOrden(b), ascendente);
}

void Editor::ordenarSeleccion(bool ascendente) {
  nucleo::Hoja* h = hojaActiva();
  if (!h || (filaAncla == filaActiva && colAncla == colActiva)) return;
  const Rango r = seleccion();
  const nucleo::Fusion bloque{r.fila1, r.col1, r.fila2, r.col2};
  for (const nucleo::Fusion& f : h->fusiones)
    if (f.seSolapaCon(bloque)) return;
  registrarHistorial();
  h = hojaActiva();

  struct FilaDatos {
    std::map<int32_t, nucleo::Celda> celdas;
    ClaveOrden clave;
  };
  // Only rows that hold cells are materialised; the others are empty rows without a key, and a
  // stable sort puts them after every keyed row in their own order.
  std::vector<std::pair<int32_t, FilaDatos>> llenas;
  h->recorrerRango(r.fila1, r.col1, r.fila2, r.col2, [&](int32_t f, int32_t c, const nucleo::Celda& celda) {
    if (llenas.empty() || llenas.back().first != f) llenas.emplace_back(f, FilaDatos{});
    llenas.back().second.celdas.emplace(c, celda);
  });
  for (auto& [f, datos] : llenas) {
    const auto it = datos.celdas.find(r.col1);
    if (it != datos.celdas.end()) datos.clave = claveDeOrden(&it->second);
  }
  const auto conClave = [](const FilaDatos& d) { return d.clave.clase != ClaveOrden::Clase::Ninguna; };
  std::vector<int32_t> orden;  // source rows of the sorted block, -1 for an empty row
  {
    std::vector<size_t> indices(llenas.size());
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = i;
    std::stable_sort(indices.begin(), indices.end(), [&](size_t x, size_t y) {
      return claveVaAntes(llenas[x].second.clave, llenas[y].second.clave, ascendente);
    });
    // Keyless rows (empty rows included) keep their order after the keyed ones.
    for (size_t i : indices)
      if (conClave(llenas[i].second)) orden.push_back(int32_t(i));
    size_t j = 0;
    for (int32_t f = r.fila1; f <= r.fila2; ++f) {
      while (j < llenas.size() && llenas[j].first < f) ++j;
      const bool llena = j < llenas.size() && llenas[j].first == f;
      if (!llena) orden.push_back(-1);
      else if (!conClave(llenas[j].second)) orden.push_back(int32_t(j));
    }
  }
  // Clear the block, then write the rows back in their new order.
  std::vector<uint64_t> viejas = clavesEnSeleccion();
  for (uint64_t k : viejas) h->celdas.erase(k);
  for (size_t i = 0; i < orden.size(); ++i) {
    if (orden[i] < 0) continue;
    const int32_t destino = r.fila1 + int32_t(i);
    const int32_t origen = llenas[size_t(orden[i])].first;
    for (auto& [c, celda] : llenas[size_t(orden[i])].second.celdas) {
      // A formula moves with its row as a paste would: its relative references follow the row,
      // so a pupil's total keeps adding that pupil's marks.
      if (celda.tipo == nucleo::TipoCelda::Formula && destino != origen)
        celda.entrada =
            "=" + motor_formulas::Motor::ajustarReferencias(celda.entrada.substr(1), destino - origen, 0);
      h->celdas.insert_or_assign(nucleo::claveMapaCelda(destino, c), std::move(celda));
    }
  }
  libro->modificado = true;
  motor->recalcularTodo();
}

}  // namespace editor
