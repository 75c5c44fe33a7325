#include "nucleo/serializador.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <unistd.h>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "shared/nucleo/binario.h"

namespace nucleo {
namespace {

constexpr uint32_t kMaxEntradasTamano = 1000000;  // widths, heights
constexpr uint32_t kMaxFusiones = 1000000;
constexpr uint32_t kMaxCeldas = 50000000;
constexpr size_t kBytesCabecera = 16;
constexpr size_t kBytesMinimoHoja = 4 + 4 + 4 + 4 + 4 + 4 + 4;
constexpr size_t kBytesMinimoCelda = 34;
// The largest workbook file read or written (1 GiB; the 10^6-cell benchmark's is 49 MB): a bigger
// one is refused before it is read.
constexpr uint64_t kMaxBytesArchivo = uint64_t(1) << 30;

// What the editor can produce; a file cannot bring anything else in.
constexpr int32_t kAnchoMinimo = 20, kAnchoMaximo = 600;
constexpr int32_t kAltoMinimo = 14, kAltoMaximo = 400;

int32_t acotar(int32_t v, int32_t minimo, int32_t maximo) { return std::min(std::max(v, minimo), maximo); }

// Sizes in a stable order: two saves of one workbook give the same bytes.
std::vector<std::pair<int32_t, int32_t>> ordenados(const std::unordered_map<int32_t, int32_t>& mapa) {
  std::vector<std::pair<int32_t, int32_t>> v(mapa.begin(), mapa.end());
  std::sort(v.begin(), v.end());
  return v;
}

// Keeps the merges of a file that the editor could have made: corners ordered, inside the grid,
// more than one cell, none overlapping an earlier one. Overlap tests go through a three-level
// occupancy bitmap (rows, blocks of 64 rows, blocks of 4096 rows), so a hostile file of a million
// merges costs a few thousand word operations per merge, never merges × merges. A block a merge
// covers wholly records its columns as full and is not marked further down, so a merge marks at
// most two blocks of rows, and the bitmap is kept in pages made on first write: the index costs
// what its merges touch, never the whole grid.
class FiltroFusiones {
public:
  bool admitir(Fusion f) {
    if (f.fila1 > f.fila2) std::swap(f.fila1, f.fila2);
    if (f.col1 > f.col2) std::swap(f.col1, f.col2);
    if (!dentroDeLaGrilla(f.fila1, f.col1) || !dentroDeLaGrilla(f.fila2, f.col2)) return false;
    if (f.fila1 == f.fila2 && f.col1 == f.col2) return false;
    if (aceptadas_.size() < kUmbralIndice) {
      for (const Fusion& o : aceptadas_)
        if (o.seSolapaCon(f)) return false;
    } else {
      if (!indexado_) construirIndice();
      if (ocupado(f)) return false;
    }
    aceptadas_.push_back(f);
    if (indexado_) marcar(f);
    return true;
  }
  std::vector<Fusion>& aceptadas() { return aceptadas_; }

private:
  static constexpr size_t kUmbralIndice = 64;
  static constexpr int32_t kPalabras = (kMaxColumnas + 63) / 64;  // 11 words of 64 columns
  static constexpr int32_t kNiveles = 3;
  static constexpr int32_t kDesplazamiento[kNiveles] = {0, 6, 12};  // rows per node: 1, 64, 4096

  // The words of every node of one level, in pages of 64 nodes; a missing page reads as zeros.
  class Bits {
  public:
    uint64_t leer(int32_t nodo, int32_t palabra) const {
      const size_t p = size_t(nodo) >> 6;
      return p < paginas_.size() && paginas_[p] ? paginas_[p][indice(nodo, palabra)] : 0;
    }
    void marcar(int32_t nodo, int32_t palabra, uint64_t m) {
      const size_t p = size_t(nodo) >> 6;
      if (p >= paginas_.size()) paginas_.resize(p + 1);
      if (!paginas_[p]) paginas_[p] = std::make_unique<uint64_t[]>(size_t(64) * kPalabras);
      paginas_[p][indice(nodo, palabra)] |= m;
    }

  private:
    static size_t indice(int32_t nodo, int32_t palabra) { return (size_t(nodo) & 63) * kPalabras + size_t(palabra); }
    std::vector<std::unique_ptr<uint64_t[]>> paginas_;
  };

  void construirIndice() {
    indexado_ = true;
    for (const Fusion& f : aceptadas_) marcar(f);
  }

  static uint64_t mascara(int32_t palabra, int32_t col1, int32_t col2) {
    const int32_t desde = std::max(col1, palabra * 64) - palabra * 64;
    const int32_t hasta = std::min(col2, palabra * 64 + 63) - palabra * 64;
    const uint64_t alto = hasta == 63 ? ~uint64_t(0) : ((uint64_t(1) << (hasta + 1)) - 1);
    return alto & ~((uint64_t(1) << desde) - 1);
  }

  void marcar(const Fusion& f) {
    const int32_t d = kDesplazamiento[kNiveles - 1];
    for (int32_t nodo = f.fila1 >> d; nodo <= f.fila2 >> d; ++nodo) marcarEn(kNiveles - 1, nodo, f);
  }

  void marcarEn(int32_t nivel, int32_t nodo, const Fusion& f) {
    const int32_t d = kDesplazamiento[nivel];
    const int32_t primera = nodo << d, ultima = ((nodo + 1) << d) - 1;
    const bool entero = nivel > 0 && primera >= f.fila1 && ultima <= f.fila2;
    for (int32_t w = f.col1 / 64; w <= f.col2 / 64; ++w) {
      const uint64_t m = mascara(w, f.col1, f.col2);
      tocados_[nivel].marcar(nodo, w, m);
      if (entero) llenos_[nivel].marcar(nodo, w, m);
    }
    if (nivel == 0 || entero) return;
    const int32_t dh = kDesplazamiento[nivel - 1];
    const int32_t desde = std::max(primera, f.fila1) >> dh, hasta = std::min(ultima, f.fila2) >> dh;
    for (int32_t h = desde; h <= hasta; ++h) marcarEn(nivel - 1, h, f);
  }

  // A node wholly inside the row range with a bit in the columns is a real overlap, and so is a
  // node whose columns are full there; other partial nodes (at most two per level) are looked
  // into one level down.
  bool ocupadoEn(int32_t nivel, int32_t nodo, const Fusion& f) const {
    const int32_t d = kDesplazamiento[nivel];
    const int32_t primera = nodo << d, ultima = ((nodo + 1) << d) - 1;
    bool hay = false;
    for (int32_t w = f.col1 / 64; w <= f.col2 / 64 && !hay; ++w)
      hay = (tocados_[nivel].leer(nodo, w) & mascara(w, f.col1, f.col2)) != 0;
    if (!hay) return false;
    if (nivel == 0 || (primera >= f.fila1 && ultima <= f.fila2)) return true;
    for (int32_t w = f.col1 / 64; w <= f.col2 / 64; ++w)
      if (llenos_[nivel].leer(nodo, w) & mascara(w, f.col1, f.col2)) return true;
    const int32_t dh = kDesplazamiento[nivel - 1];
    const int32_t desde = std::max(primera, f.fila1) >> dh, hasta = std::min(ultima, f.fila2) >> dh;
    for (int32_t h = desde; h <= hasta; ++h)
      if (ocupadoEn(nivel - 1, h, f)) return true;
    return false;
  }

  bool ocupado(const Fusion& f) const {
    const int32_t d = kDesplazamiento[kNiveles - 1];
    for (int32_t nodo = f.fila1 >> d; nodo <= f.fila2 >> d; ++nodo)
      if (ocupadoEn(kNiveles - 1, nodo, f)) return true;
    return false;
  }

  std::vector<Fusion> aceptadas_;
  Bits tocados_[kNiveles];  // columns some merge takes in the node
  Bits llenos_[kNiveles];   // columns merges take in every row of the node (levels 1 and 2)
  bool indexado_ = false;
};

// Formulas find sheets by name: a file's empty, repeated or unquotable name (one the workbook
// could never have made) gets the first free "Hoja n", counted as a new sheet's name would be.
void sanearNombresDeHoja(std::vector<std::unique_ptr<Hoja>>& hojas) {
  // Views of the names, not copies: a file may carry names of up to 16 MiB each.
  std::unordered_set<std::string_view> todos, vistos;
  for (const auto& h : hojas) todos.insert(h->nombre);
  std::unordered_set<std::string> elegidos;
  std::vector<std::pair<size_t, std::string>> nuevos;
  for (size_t i = 0; i < hojas.size(); ++i) {
    const std::string& nombre = hojas[i]->nombre;
    if (nombreHojaValido(nombre) && vistos.insert(nombre).second) continue;
    uint64_t n = i + 1;
    std::string otro = "Hoja " + std::to_string(n);
    while (todos.count(otro) || elegidos.count(otro)) otro = "Hoja " + std::to_string(++n);
    elegidos.insert(otro);
    nuevos.emplace_back(i, std::move(otro));
  }
  // Only now, while no view is needed any more.
  for (auto& [i, otro] : nuevos) hojas[i]->nombre = std::move(otro);
}

}  // namespace

bool Serializador::escribirString(zorvani::EscritorBinario& salida, const std::string& s) {
  if (s.size() > kMaxLongitudTexto) return false;
  salida.cadena(s);
  return true;
}

bool Serializador::leerString(zorvani::LectorBinario& entrada, std::string& s) {
  s = entrada.cadena(kMaxLongitudTexto);
  return entrada.bien();
}

bool Serializador::escribirCelda(zorvani::EscritorBinario& salida, uint64_t clave, const Celda& c) {
  if (!dentroDeLaGrilla(filaDeClaveMapa(clave), columnaDeClaveMapa(clave))) return false;
  salida.u64(clave);
  salida.u8(uint8_t(c.tipo));
  if (!escribirString(salida, c.entrada)) return false;
  salida.f64(c.numero);
  const Formato& f = c.formato;
  salida.u8(uint8_t(f.formatoNumero));
  salida.u8(f.decimales);
  salida.logico(f.miles);
  salida.u8(uint8_t((f.negrita ? 1 : 0) | (f.cursiva ? 2 : 0) | (f.subrayado ? 4 : 0) | (f.contorno ? 8 : 0)));
  salida.u32(f.colorTexto);
  salida.u32(f.colorFondo);
  salida.u8(uint8_t(f.alineacion));
  return true;
}

bool Serializador::leerCelda(zorvani::LectorBinario& entrada, Hoja& hoja, uint32_t /*version*/) {
  const uint64_t clave = entrada.u64();
  // Only cells inside the grid exist; anything else is a damaged file.
  if (!entrada.bien() || !dentroDeLaGrilla(int64_t(clave >> 32), int64_t(clave & 0xFFFFFFFFu))) return false;
  // Read straight into the map's node. Cells mostly arrive in key order, so the hint makes each
  // insertion constant time; a repeated key starts again from the defaults (the last one wins).
  // After a failure the sheet is thrown away, so a half-read cell does not matter.
  const size_t antes = hoja.celdas.size();
  Celda& c = hoja.celdas.try_emplace(hoja.celdas.end(), clave)->second;
  if (hoja.celdas.size() == antes) c = Celda{};
  const uint8_t tipo = entrada.u8();
  if (!leerString(entrada, c.entrada)) return false;
  c.numero = entrada.f64();
  Formato& f = c.formato;
  f.formatoNumero = FormatoNumero(entrada.u8());  // an unknown format shows as General
  f.decimales = entrada.u8();
  f.miles = entrada.logico();
  const uint8_t estilo = entrada.u8();
  f.negrita = estilo & 1;
  f.cursiva = estilo & 2;
  f.subrayado = estilo & 4;
  f.contorno = estilo & 8;
  f.colorTexto = entrada.u32();
  f.colorFondo = entrada.u32();
  const uint8_t alineacion = entrada.u8();
  if (!entrada.bien()) return false;
  f.alineacion = alineacion <= uint8_t(AlineacionH::Derecha) ? AlineacionH(alineacion) : AlineacionH::Auto;
  if (!std::isfinite(c.numero)) c.numero = 0;
  c.tipo = tipo <= uint8_t(TipoCelda::Formula) ? TipoCelda(tipo) : TipoCelda::Vacia;
  if (c.tipo == TipoCelda::Vacia) c.entrada.clear();
  // A formula is "=" and at least one more byte; anything else would lose its first byte.
  if (c.tipo == TipoCelda::Formula && (c.entrada.size() < 2 || c.entrada[0] != '='))
    c.tipo = c.entrada.empty() ? TipoCelda::Vacia : TipoCelda::Texto;
  return true;
}

bool Serializador::escribirHoja(zorvani::EscritorBinario& salida, const Hoja& hoja) {
  if (!escribirString(salida, hoja.nombre)) return false;
  salida.i32(hoja.filasInmovilizadas);
  salida.i32(hoja.columnasInmovilizadas);
  if (hoja.anchosColumna.size() > kMaxEntradasTamano || hoja.altosFila.size() > kMaxEntradasTamano ||
      hoja.fusiones.size() > kMaxFusiones || hoja.celdas.size() > kMaxCeldas)
    return false;
  for (const auto* mapa : {&hoja.anchosColumna, &hoja.altosFila}) {
    salida.u32(uint32_t(mapa->size()));
    for (const auto& [indice, tam] : ordenados(*mapa)) {
      salida.i32(indice);
      salida.i32(tam);
    }
  }
  salida.u32(uint32_t(hoja.fusiones.size()));
  for (const Fusion& f : hoja.fusiones) {
    salida.i32(f.fila1);
    salida.i32(f.col1);
    salida.i32(f.fila2);
    salida.i32(f.col2);
  }
  salida.u32(uint32_t(hoja.celdas.size()));
  for (const auto& [clave, celda] : hoja.celdas)
    if (!escribirCelda(salida, clave, celda)) return false;
  return true;
}

bool Serializador::leerHoja(zorvani::LectorBinario& entrada, Hoja& hoja, uint32_t version) {
  if (!leerString(entrada, hoja.nombre)) return false;
  // Frozen counts as the editor sets them: 0..65536 rows, 0..702 columns.
  hoja.filasInmovilizadas = acotar(entrada.i32(), 0, kMaxFilas);
  hoja.columnasInmovilizadas = acotar(entrada.i32(), 0, kMaxColumnas);

  struct Tamanos {
    std::unordered_map<int32_t, int32_t>* mapa;
    int32_t limiteIndice, minimo, maximo;
  };
  for (const Tamanos& t : {Tamanos{&hoja.anchosColumna, kMaxColumnas, kAnchoMinimo, kAnchoMaximo},
                           Tamanos{&hoja.altosFila, kMaxFilas, kAltoMinimo, kAltoMaximo}}) {
    const uint32_t n = entrada.u32();
    if (!entrada.bien() || n > kMaxEntradasTamano || !entrada.cuentaCabe(n, 8)) return false;
    t.mapa->reserve(std::min<size_t>(n, size_t(t.limiteIndice)));
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t indice = entrada.i32();
      const int32_t tam = entrada.i32();
      if (indice >= 0 && indice < t.limiteIndice) (*t.mapa)[indice] = acotar(tam, t.minimo, t.maximo);
    }
    if (!entrada.bien()) return false;
  }

  const uint32_t nFusiones = entrada.u32();
  if (!entrada.bien() || nFusiones > kMaxFusiones || !entrada.cuentaCabe(nFusiones, 16)) return false;
  FiltroFusiones filtro;
  for (uint32_t i = 0; i < nFusiones; ++i) {
    Fusion f;
    f.fila1 = entrada.i32();
    f.col1 = entrada.i32();
    f.fila2 = entrada.i32();
    f.col2 = entrada.i32();
    if (!entrada.bien()) return false;
    filtro.admitir(f);
  }
  hoja.fusiones = std::move(filtro.aceptadas());

  const uint32_t nCeldas = entrada.u32();
  if (!entrada.bien() || nCeldas > kMaxCeldas || !entrada.cuentaCabe(nCeldas, kBytesMinimoCelda)) return false;
  for (uint32_t i = 0; i < nCeldas; ++i)
    if (!leerCelda(entrada, hoja, version)) return false;
  return true;
}

int Serializador::serializar(const Libro& libro, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (libro.hojas.empty() || libro.hojas.size() > size_t(kMaxHojas)) return 3;
  zorvani::EscritorBinario salida;
  size_t estimado = kBytesCabecera;
  for (const auto& h : libro.hojas) estimado += kBytesMinimoHoja + h->nombre.size() + h->celdas.size() * 64;  // only touched pages cost
  salida.reservar(estimado);
  salida.bytes(kMagia, 4);
  salida.u32(kVersion);
  salida.u32(uint32_t(libro.hojas.size()));
  salida.i32(libro.activa);
  for (const auto& h : libro.hojas)
    if (!escribirHoja(salida, *h)) return 3;
  bytes = std::move(salida.datos());
  return 0;
}

int Serializador::deserializar(const uint8_t* datos, size_t tam, Libro& libro) {
  zorvani::LectorBinario entrada(datos, tam);
  return deserializar(entrada, libro);
}

int Serializador::deserializar(zorvani::LectorBinario& entrada, Libro& libro) {
  char magia[4] = {};
  entrada.bytes(magia, 4);
  const uint32_t version = entrada.u32();
  const uint32_t nHojas = entrada.u32();
  const int32_t activa = entrada.i32();
  if (!entrada.bien() || std::char_traits<char>::compare(magia, kMagia, 4) != 0 || version != kVersion ||
      nHojas < 1 || nHojas > uint32_t(kMaxHojas) || !entrada.cuentaCabe(nHojas, kBytesMinimoHoja))
    return 2;
  // The open workbook is replaced only once the whole file has been read.
  Libro nuevo;
  nuevo.hojas.clear();
  nuevo.hojas.reserve(nHojas);
  for (uint32_t i = 0; i < nHojas; ++i) {
    auto hoja = std::make_unique<Hoja>();
    if (!leerHoja(entrada, *hoja, version)) return 2;
    nuevo.hojas.push_back(std::move(hoja));
  }
  // Bytes the format does not account for (a valid start, then anything) are damage, not padding.
  if (entrada.restante() != 0) return 2;
  sanearNombresDeHoja(nuevo.hojas);
  nuevo.activa = activa >= 0 && uint32_t(activa) < nHojas ? activa : 0;
  nuevo.modificado = false;
  libro = std::move(nuevo);
  return 0;
}

int Serializador::guardar(const Libro& libro, const std::string& ruta) {
  std::vector<uint8_t> bytes;
  try {
    if (serializar(libro, bytes) != 0) return 3;
  } catch (const std::bad_alloc&) {
    return 3;
  }
  if (bytes.size() > kMaxBytesArchivo) return 3;  // never a file the reader would refuse
  return zorvani::guardarBytes(ruta, bytes);
}

int Serializador::cargar(const std::string& ruta, Libro& libro) {
  // Only regular files (a FIFO would block), one past the limit refused unread, and read as the
  // format asks, never whole: a huge file that is mostly not a workbook costs no memory.
  uint64_t tam = 0;
  bool noAbre = false;
  const int fd = zorvani::abrirParaLeer(ruta, tam, noAbre, kMaxBytesArchivo);
  if (fd < 0) return noAbre ? 1 : 2;
  int r = 2;
  try {
    zorvani::LectorBinario entrada(fd, tam);
    Libro nuevo;
    r = deserializar(entrada, nuevo);
    if (r == 0) {
      nuevo.ruta = ruta;
      libro = std::move(nuevo);
    }
  } catch (const std::bad_alloc&) {
    r = 2;  // out of memory while reading: a file this machine cannot open, the open one kept
  }
  close(fd);
  return r;
}

}  // namespace nucleo
