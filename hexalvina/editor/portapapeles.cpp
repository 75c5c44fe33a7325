// The editor's clipboard: the internal copy with formats and merges, and the tab-separated text.
#include <algorithm>
#include <new>
#include <string_view>

#include "editor/editor.h"
#include "motor_formulas/motor.h"
#include "nucleo/serializador.h"
#include "shared/nucleo/binario.h"

namespace editor {
namespace {

bool seCopia(const nucleo::Celda& c) { return c.tipo != nucleo::TipoCelda::Vacia || !c.formato.esPorDefecto(); }

// The text a cell shows, as the painter writes it.
std::string textoMostrado(const nucleo::Celda& c) {
  switch (c.tipo) {
    case nucleo::TipoCelda::Texto: return nucleo::textoVisible(nucleo::Valor::deTexto(c.entrada), c.formato);
    case nucleo::TipoCelda::Numero: return nucleo::textoVisible(nucleo::Valor::deNumero(c.numero), c.formato);
    case nucleo::TipoCelda::Formula: return nucleo::textoVisible(c.valor, c.formato);
    default: return std::string();
  }
}

}  // namespace

void Editor::copiar() {
  const nucleo::Hoja* h = hojaActiva();
  if (!h) return;
  const Rango r = seleccion();
  Portapapeles p;
  p.filas = r.filas();
  p.cols = r.cols();
  p.filaOrigen = r.fila1;
  p.colOrigen = r.col1;
  h->recorrerRango(r.fila1, r.col1, r.fila2, r.col2, [&](int32_t f, int32_t c, const nucleo::Celda& celda) {
    if (seCopia(celda)) p.celdas.push_back({f - r.fila1, c - r.col1, celda.entrada, celda.formato});
  });
  for (const nucleo::Fusion& f : h->fusiones)
    if (f.fila1 >= r.fila1 && f.fila2 <= r.fila2 && f.col1 >= r.col1 && f.col2 <= r.col2)
      p.fusiones.push_back({f.fila1 - r.fila1, f.col1 - r.col1, f.fila2 - r.fila1, f.col2 - r.col1});
  portapapeles = std::move(p);
}

std::string Editor::copiarTSV() const {
  std::string texto;
  const nucleo::Hoja* h = hojaActiva();
  if (!h) return texto;
  const Rango r = seleccion();
  // Walks the stored cells only; the empty fields in between are just their separators.
  int32_t fila = r.fila1, col = r.col1;
  const auto avanzarHasta = [&](int32_t f, int32_t c) {
    for (; fila < f; ++fila, col = r.col1) {
      texto.append(size_t(r.col2 - col), '\t');
      texto += '\n';
    }
    texto.append(size_t(c - col), '\t');
    col = c;
  };
  h->recorrerRango(r.fila1, r.col1, r.fila2, r.col2, [&](int32_t f, int32_t c, const nucleo::Celda& celda) {
    avanzarHasta(f, c);
    texto += textoMostrado(celda);
  });
  avanzarHasta(r.fila2, r.col2);
  return texto;
}

void Editor::cortar() {
  copiar();
  borrarSeleccion();
}

void Editor::pegar() { pegarCeldas(portapapeles); }

void Editor::pegarCeldas(const Portapapeles& copia) {
  if (!hojaActiva() || copia.celdas.empty()) return;
  registrarHistorial();
  const Rango r = seleccion();
  const int32_t dr = r.fila1, dc = r.col1;
  const int32_t df = dr - copia.filaOrigen, dcol = dc - copia.colOrigen;
  const int32_t activa = libro->activa;
  for (const CeldaCopiada& c : copia.celdas) {
    const int64_t fila = int64_t(dr) + c.dFila, col = int64_t(dc) + c.dCol;
    if (fila > nucleo::kMaxFilas - 1 || col > nucleo::kMaxColumnas - 1) continue;
    hojaActiva()->celdaMut(int32_t(fila), int32_t(col)).formato = c.formato;
    std::string texto = c.entrada;
    if (!texto.empty() && texto[0] == '=')
      texto = "=" + motor_formulas::Motor::ajustarReferencias(texto.substr(1), df, dcol);
    motor->establecerCelda(activa, int32_t(fila), int32_t(col), texto);
    // The engine gives a General cell the format it detects in the entry ("12%"): the copy keeps
    // the format it had.
    if (nucleo::Celda* pegada = hojaActiva()->celda(int32_t(fila), int32_t(col))) pegada->formato = c.formato;
  }
  for (const nucleo::Fusion& f : copia.fusiones) {
    if (int64_t(dr) + f.fila2 > nucleo::kMaxFilas - 1 || int64_t(dc) + f.col2 > nucleo::kMaxColumnas - 1) continue;
    const nucleo::Fusion destino{dr + f.fila1, dc + f.col1, dr + f.fila2, dc + f.col2};
    const nucleo::Hoja& h = *hojaActiva();
    // A range overlapping an existing one is refused by the sheet, silently.
    if (std::any_of(h.fusiones.begin(), h.fusiones.end(), [&](const nucleo::Fusion& o) { return o.seSolapaCon(destino); }))
      continue;
    // The merge removes the cells it covers; their contents go through the engine first, so that
    // the formulas reading them see them empty instead of keeping stale values.
    std::vector<std::pair<int32_t, int32_t>> llenas;
    h.recorrerRango(destino.fila1, destino.col1, destino.fila2, destino.col2,
                    [&](int32_t fila, int32_t col, const nucleo::Celda& celda) {
                      if ((fila != destino.fila1 || col != destino.col1) && celda.tipo != nucleo::TipoCelda::Vacia)
                        llenas.emplace_back(fila, col);
                    });
    for (const auto& [fila, col] : llenas) motor->limpiarCelda(activa, fila, col);
    hojaActiva()->fusionar(destino.fila1, destino.col1, destino.fila2, destino.col2);
  }
  ponerSeleccion(std::min(dr + copia.filas - 1, nucleo::kMaxFilas - 1),
                 std::min(dc + copia.cols - 1, nucleo::kMaxColumnas - 1), dr, dc);
  libro->modificado = true;
}

Editor::Pegado Editor::pegarTSV(const std::string& texto) {
  if (!hojaActiva()) return Pegado::Nada;
  const Rango r = seleccion();
  // Counted before anything is copied or stored: the non-empty fields that land inside the grid.
  size_t celdas = 0;
  {
    int64_t fila = r.fila1, col = r.col1;
    bool campoLleno = false;
    for (char c : texto) {
      if (c == '\r') continue;
      if (c == '\t' || c == '\n') {
        if (campoLleno && fila < nucleo::kMaxFilas && col < nucleo::kMaxColumnas) ++celdas;
        campoLleno = false;
        if (c == '\t') ++col;
        else col = r.col1, ++fila;
      } else {
        campoLleno = true;
      }
    }
    if (campoLleno && fila < nucleo::kMaxFilas && col < nucleo::kMaxColumnas) ++celdas;
  }
  if (celdas > kMaxCeldasPegadas) return Pegado::Demasiadas;
  std::string limpio;
  try {
    limpio.reserve(texto.size());
  } catch (const std::bad_alloc&) {
    return Pegado::SinMemoria;
  }
  for (char c : texto)
    if (c != '\r') limpio += c;
  while (!limpio.empty() && limpio.back() == '\n') limpio.pop_back();
  // Only line ends: there is nothing to paste, so no snapshot either.
  if (limpio.empty()) return Pegado::Nada;
  registrarHistorial();
  const int32_t activa = libro->activa;
  try {
    int32_t fila = r.fila1;
    size_t inicio = 0;
    while (inicio <= limpio.size()) {
      if (fila > nucleo::kMaxFilas - 1) break;
      size_t fin = limpio.find('\n', inicio);
      if (fin == std::string::npos) fin = limpio.size();
      // TABs are looked for inside the line only: a search running on into the following lines
      // made a long single-column paste quadratic.
      const std::string_view linea(limpio.data() + inicio, fin - inicio);
      int32_t col = r.col1;
      size_t campo = 0;
      while (col < nucleo::kMaxColumnas) {
        size_t tab = linea.find('\t', campo);
        if (tab == std::string_view::npos) tab = linea.size();
        const size_t largo = tab - campo;
        if (largo <= nucleo::kMaxLongitudTexto)
          motor->establecerCelda(activa, fila, col, std::string(linea.substr(campo, largo)));
        ++col;
        if (tab == linea.size()) break;
        campo = tab + 1;
      }
      ++fila;
      inicio = fin + 1;
    }
  } catch (const std::bad_alloc&) {
    // The half-pasted sheet goes back to its snapshot; nothing of the attempt is kept.
    std::string().swap(limpio);
    deshacer();
    pilaRehacer.clear();
    return Pegado::SinMemoria;
  }
  libro->modificado = true;
  return Pegado::Hecho;
}

namespace {

constexpr char kMagiaPortapapeles[4] = {'H', 'X', 'P', 'P'};
constexpr uint32_t kVersionPortapapeles = 1;

}  // namespace

std::vector<uint8_t> serializarPortapapeles(const Portapapeles& p) {
  // The block's cells at their offsets, its merges and its size in one sheet of a workbook.
  nucleo::Libro libro;
  nucleo::Hoja& hoja = libro.hoja(0);
  for (const CeldaCopiada& c : p.celdas) {
    nucleo::Celda& celda = hoja.celdaMut(c.dFila, c.dCol);
    celda.entrada = c.entrada;
    celda.tipo = c.entrada.empty() ? nucleo::TipoCelda::Vacia : nucleo::TipoCelda::Texto;
    celda.formato = c.formato;
  }
  hoja.fusiones = p.fusiones;
  std::vector<uint8_t> cuerpo;
  if (nucleo::Serializador::serializar(libro, cuerpo) != 0) return {};
  zorvani::EscritorBinario salida;
  salida.reservar(cuerpo.size() + 24);
  salida.bytes(kMagiaPortapapeles, 4);
  salida.u32(kVersionPortapapeles);
  salida.i32(p.filas);
  salida.i32(p.cols);
  salida.i32(p.filaOrigen);
  salida.i32(p.colOrigen);
  salida.bytes(cuerpo.data(), cuerpo.size());
  return std::move(salida.datos());
}

bool leerPortapapeles(const uint8_t* datos, size_t tam, Portapapeles& p) {
  zorvani::LectorBinario entrada(datos, tam);
  char magia[4] = {};
  entrada.bytes(magia, 4);
  const uint32_t version = entrada.u32();
  Portapapeles leido;
  leido.filas = entrada.i32();
  leido.cols = entrada.i32();
  leido.filaOrigen = entrada.i32();
  leido.colOrigen = entrada.i32();
  if (!entrada.bien() || std::char_traits<char>::compare(magia, kMagiaPortapapeles, 4) != 0 ||
      version != kVersionPortapapeles || leido.filas < 1 || leido.filas > nucleo::kMaxFilas || leido.cols < 1 ||
      leido.cols > nucleo::kMaxColumnas || !nucleo::dentroDeLaGrilla(leido.filaOrigen, leido.colOrigen))
    return false;
  nucleo::Libro libro;
  try {
    if (nucleo::Serializador::deserializar(entrada.posicion(), entrada.restante(), libro) != 0 ||
        libro.numHojas() != 1)
      return false;
    const nucleo::Hoja& hoja = libro.hoja(0);
    bool dentro = true;
    hoja.recorrerRango(0, 0, nucleo::kMaxFilas - 1, nucleo::kMaxColumnas - 1,
                       [&](int32_t f, int32_t c, const nucleo::Celda& celda) {
                         dentro = dentro && f < leido.filas && c < leido.cols;
                         // What a copy holds: an entry, a format or both (the kind is the engine's).
                         if (dentro && (!celda.entrada.empty() || !celda.formato.esPorDefecto()))
                           leido.celdas.push_back({f, c, celda.entrada, celda.formato});
                       });
    for (const nucleo::Fusion& f : hoja.fusiones) dentro = dentro && f.fila2 < leido.filas && f.col2 < leido.cols;
    if (!dentro) return false;
    leido.fusiones = hoja.fusiones;
  } catch (const std::bad_alloc&) {
    return false;
  }
  p = std::move(leido);
  return true;
}

}  // namespace editor
