#include "nucleo/serializador.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <new>
#include <unistd.h>

#include "nucleo/documento.h"
#include "nucleo/normalizacion.h"
#include "shared/nucleo/binario.h"
#include "shared/nucleo/escritura_segura.h"

namespace nucleo {

namespace {

constexpr uint8_t kFirma[4] = {'B', 'R', 'M', 0};

// Smallest encoded sizes, to hold announced counts against the bytes left.
constexpr size_t kMinSeccion = 30;
constexpr size_t kMinBloque = 9;
constexpr size_t kMinFragmento = 17;
constexpr size_t kMinFlotante = 4;
constexpr size_t kMinCeldaV3 = 34;  // paragraph (29) + background + alignment

// Tables of versions 1 and 2 carry no cells, so a 9-byte record could ask for 32 000 of them;
// the whole file may create this many plus one per 64 bytes it holds. Each such table costs its
// cells plus kCosteTablaVieja (the table itself weighs a few cells), so what one byte of file may
// become stays a few bytes of memory: 4 million one-cell tables no longer take gigabytes.
constexpr uint64_t kCeldasPorDefectoBase = 64000;
constexpr uint64_t kBytesPorCeldaPorDefecto = 64;
constexpr uint64_t kCosteTablaVieja = 2;

// Writer that flushes to the temporary file as it goes, so a document with large photos is not
// held twice in memory; with no file it just collects the bytes.
class Salida {
public:
  explicit Salida(zorvani::EscrituraSegura* archivo) : archivo_(archivo) {}

  zorvani::EscritorBinario& e() { return buf_; }
  void grandes(const uint8_t* p, size_t n) {
    if (!archivo_) {
      buf_.bytes(p, n);
      return;
    }
    vaciar();
    escritos_ += n;
    archivo_->escribir(p, n);
  }
  void quizaVaciar() {
    if (archivo_ && buf_.datos().size() >= (size_t(1) << 18)) vaciar();
  }
  void vaciar() {
    if (!archivo_ || buf_.datos().empty()) return;
    escritos_ += buf_.datos().size();
    archivo_->escribir(buf_.datos().data(), buf_.datos().size());
    buf_.datos().clear();
  }
  uint64_t total() const { return escritos_ + buf_.datos().size(); }

private:
  uint64_t escritos_ = 0;
  zorvani::EscrituraSegura* archivo_;
  zorvani::EscritorBinario buf_;
};

void escribirString(Salida& s, const std::string& t) { s.e().cadena(t); }

void escribirFragmento(Salida& s, const Fragmento& f) {
  escribirString(s, f.texto);
  escribirString(s, f.formato.fuente);
  s.e().f32(f.formato.tamano);
  s.e().u8(uint8_t((f.formato.negrita ? 1 : 0) | (f.formato.cursiva ? 2 : 0) | (f.formato.subrayado ? 4 : 0) |
                   (f.formato.tachado ? 8 : 0)));
  s.e().u8(f.formato.posicion);
  s.e().u32(f.formato.color);
  s.e().u32(f.formato.resaltado);
}

void escribirParrafo(Salida& s, const Parrafo& p) {
  auto& e = s.e();
  e.u8(uint8_t(p.alineacion));
  e.f32(p.espacioAntes);
  e.f32(p.espacioDespues);
  e.f32(p.interlineado);
  e.f32(p.sangriaPrimera);
  e.f32(p.sangriaIzquierda);
  e.f32(p.sangriaDerecha);
  e.u32(uint32_t(p.fragmentos.size()));
  for (const Fragmento& f : p.fragmentos) escribirFragmento(s, f);
  s.quizaVaciar();
}

void escribirCuadro(Salida& s, const CuadroTexto& c) {
  auto& e = s.e();
  e.logico(c.activo);
  e.f32(c.x);
  e.f32(c.y);
  e.f32(c.ancho);
  e.f32(c.alto);
  escribirParrafo(s, c.parrafo);
}

void escribirImagen(Salida& s, const NodoImagen& img) {
  auto& e = s.e();
  e.f32(img.ancho);
  e.f32(img.alto);
  // Pixels that do not match their size would make the whole file unreadable: such a picture
  // is written empty instead.
  const uint64_t esperado = uint64_t(uint32_t(std::max(img.anchoPx, 0))) * uint32_t(std::max(img.altoPx, 0)) * 4u;
  const bool coherente = img.anchoPx >= 0 && img.altoPx >= 0 && esperado == img.pixeles.size() &&
                         esperado <= UINT32_MAX;
  e.i32(coherente ? img.anchoPx : 0);
  e.i32(coherente ? img.altoPx : 0);
  e.u8(uint8_t(img.modoAjuste));
  e.u32(coherente ? uint32_t(esperado) : 0u);
  if (coherente) s.grandes(img.pixeles.data(), img.pixeles.size());
  escribirCuadro(s, img.cuadro);
}

void escribirForma(Salida& s, const NodoForma& f) {
  auto& e = s.e();
  e.u32(uint32_t(f.tipo));
  e.f32(f.ancho);
  e.f32(f.alto);
  e.u32(f.relleno);
  e.u32(f.borde);
  e.i32(f.grosorBorde);
  e.logico(f.sinBorde);
  e.f32(f.rotacion);
  e.u8(uint8_t(f.modoAjuste));
  escribirCuadro(s, f.cuadro);
}

void escribirTabla(Salida& s, const NodoTabla& t) {
  auto& e = s.e();
  // Sizes the reader refuses are never written: they would lose the whole document.
  const int32_t filas = std::clamp(t.filas, 1, kMaxFilasTabla);
  const int32_t columnas = std::clamp(t.columnas, 1, kMaxColumnasTabla);
  e.u32(uint32_t(filas));
  e.u32(uint32_t(columnas));
  e.f32(t.altoMinimo);
  e.u32(uint32_t(t.anchos.size()));
  for (float a : t.anchos) e.f32(a);
  const bool conAltos = t.altos.size() == size_t(filas);
  e.u32(conAltos ? uint32_t(filas) : 0u);
  if (conAltos)
    for (float a : t.altos) e.f32(a);
  // Exactly filas × columnas cells: the reader reads that many whatever `celdas` holds.
  static const CeldaTabla kVacia;
  for (int32_t f = 0; f < filas; ++f) {
    for (int32_t c = 0; c < columnas; ++c) {
      const CeldaTabla& celda = (size_t(f) < t.celdas.size() && size_t(c) < t.celdas[size_t(f)].size())
                                    ? t.celdas[size_t(f)][size_t(c)]
                                    : kVacia;
      escribirParrafo(s, celda.parrafo);
      s.e().u32(celda.fondo);
      s.e().u8(uint8_t(celda.alineacionV));
      s.e().i32(celda.filasAbarcadas);
      s.e().i32(celda.columnasAbarcadas);
      s.e().logico(celda.cubierta);
    }
  }
}

void escribirSeccion(Salida& s, const Seccion& sec) {
  auto& e = s.e();
  e.u8(uint8_t(sec.reservado1));
  e.u8(uint8_t(sec.reservado2));
  e.f32(sec.ancho);
  e.f32(sec.alto);
  e.f32(sec.margenSuperior);
  e.f32(sec.margenInferior);
  e.f32(sec.margenIzquierdo);
  e.f32(sec.margenDerecho);
  e.u32(uint32_t(sec.nodos.size()));
  for (const Nodo& n : sec.nodos) {
    s.e().u8(uint8_t(n.index()));
    switch (n.index()) {
      case 0: escribirParrafo(s, std::get<Parrafo>(n)); break;
      case 1: escribirImagen(s, std::get<NodoImagen>(n)); break;
      case 2: escribirForma(s, std::get<NodoForma>(n)); break;
      default: escribirTabla(s, std::get<NodoTabla>(n)); break;
    }
    s.quizaVaciar();
  }
  s.e().u8(uint8_t((sec.conEncabezadoPie ? 1 : 0) | (sec.numeroPagina ? 2 : 0)));
  escribirParrafo(s, sec.encabezado);
  escribirParrafo(s, sec.pie);
}

void escribirDocumento(Salida& s, const Documento& doc) {
  s.e().bytes(kFirma, 4);
  s.e().u32(Serializador::kVersion);
  // The reader refuses a file without sections, so an empty list is written as one new section.
  static const Seccion kVacia;
  s.e().u32(uint32_t(std::max<size_t>(doc.secciones.size(), 1)));
  for (const Seccion& sec : doc.secciones) escribirSeccion(s, sec);
  if (doc.secciones.empty()) escribirSeccion(s, kVacia);
  s.vaciar();
}

// ---- Reading ----

struct Lector {
  zorvani::LectorBinario& in;
  uint32_t version;
  uint64_t presupuestoCeldas;
};

bool leerString(Lector& l, std::string& destino) {
  std::string t = l.in.cadena(0xFFFFFFFFu);
  if (!l.in.bien()) return false;
  if (!t.empty()) destino = std::move(t);  // empty keeps the field's default
  return true;
}

bool leerFragmento(Lector& l, Fragmento& f) {
  if (!leerString(l, f.texto) || !leerString(l, f.formato.fuente)) return false;
  f.formato.tamano = l.in.f32();
  const uint8_t estilo = l.in.u8();
  f.formato.negrita = estilo & 1;
  f.formato.cursiva = estilo & 2;
  f.formato.subrayado = estilo & 4;
  f.formato.tachado = estilo & 8;
  if (l.version >= 2) f.formato.posicion = l.in.u8();
  f.formato.color = l.in.u32();
  if (l.version >= 2) f.formato.resaltado = l.in.u32();
  return l.in.bien();
}

bool leerParrafo(Lector& l, Parrafo& p) {
  p.alineacion = AlineacionParrafo(l.in.u8());
  p.espacioAntes = l.in.f32();
  p.espacioDespues = l.in.f32();
  p.interlineado = l.in.f32();
  if (l.version >= 2) {
    p.sangriaPrimera = l.in.f32();
    p.sangriaIzquierda = l.in.f32();
    p.sangriaDerecha = l.in.f32();
  }
  const uint32_t n = l.in.u32();
  if (!l.in.cuentaCabe(n, kMinFragmento)) return false;
  p.fragmentos.resize(n);
  for (Fragmento& f : p.fragmentos)
    if (!leerFragmento(l, f)) return false;
  return true;
}

bool leerCuadro(Lector& l, CuadroTexto& c) {
  c.activo = l.in.logico();
  c.x = l.in.f32();
  c.y = l.in.f32();
  c.ancho = l.in.f32();
  c.alto = l.in.f32();
  return l.in.bien() && leerParrafo(l, c.parrafo);
}

bool leerImagen(Lector& l, NodoImagen& img) {
  img.ancho = l.in.f32();
  img.alto = l.in.f32();
  if (l.version >= 6) {
    img.anchoPx = l.in.i32();
    img.altoPx = l.in.i32();
    img.modoAjuste = ModoAjuste(l.in.u8());
  }
  const uint32_t n = l.in.u32();
  if (!l.in.cuentaCabe(n, 1)) return false;
  if (l.version >= 6) {
    // The bytes must be exactly the picture the pixel size announces.
    if (img.anchoPx < 0 || img.altoPx < 0 || uint64_t(img.anchoPx) * uint64_t(img.altoPx) * 4u != n) return false;
    std::vector<uint8_t> bytes(n);
    if (!l.in.bytes(bytes.data(), n)) return false;
    img.pixeles = std::move(bytes);
  } else if (!l.in.saltar(n)) {
    // Without a pixel size the bytes cannot be drawn: such images come back empty.
    return false;
  }
  if (l.version >= 8 && !leerCuadro(l, img.cuadro)) return false;
  return l.in.bien();
}

bool leerForma(Lector& l, NodoForma& f) {
  f.tipo = TipoForma(l.in.u32());
  f.ancho = l.in.f32();
  f.alto = l.in.f32();
  f.relleno = l.in.u32();
  if (l.version >= 6) {
    f.borde = l.in.u32();
    f.grosorBorde = l.in.i32();
    f.sinBorde = l.in.logico();
    f.rotacion = l.in.f32();
    f.modoAjuste = ModoAjuste(l.in.u8());
  }
  if (l.version >= 8 && !leerCuadro(l, f.cuadro)) return false;
  return l.in.bien();
}

bool leerFlotantes(Lector& l, std::vector<float>& v) {
  const uint32_t n = l.in.u32();
  if (!l.in.cuentaCabe(n, kMinFlotante)) return false;
  v.resize(n);
  for (float& x : v) x = l.in.f32();
  return l.in.bien();
}

bool leerTabla(Lector& l, NodoTabla& t) {
  const int32_t filas = int32_t(l.in.u32());
  const int32_t columnas = int32_t(l.in.u32());
  if (!l.in.bien()) return false;
  if (l.version < 3) {
    if (filas > kMaxFilasTabla || columnas > kMaxColumnasTabla) return false;
    const int32_t f = filas < 1 ? 1 : filas;
    const int32_t c = columnas < 1 ? 1 : columnas;
    const uint64_t celdas = uint64_t(f) * uint64_t(c) + kCosteTablaVieja;
    if (celdas > l.presupuestoCeldas) return false;
    l.presupuestoCeldas -= celdas;
    t = tablaNueva(f, c, 453.54f);
    return true;
  }
  if (filas < 1 || filas > kMaxFilasTabla || columnas < 1 || columnas > kMaxColumnasTabla) return false;
  t.filas = filas;
  t.columnas = columnas;
  t.altoMinimo = l.in.f32();
  if (!leerFlotantes(l, t.anchos)) return false;
  if (l.version >= 5) {
    if (!leerFlotantes(l, t.altos)) return false;
    if (t.altos.size() > size_t(kMaxFilasTabla)) return false;
  }
  if (t.altos.size() != size_t(filas)) t.altos.assign(size_t(filas), 0.0f);
  if (!l.in.cuentaCabe(uint64_t(filas) * uint64_t(columnas), kMinCeldaV3)) return false;
  t.celdas.assign(size_t(filas), std::vector<CeldaTabla>(size_t(columnas)));
  for (auto& fila : t.celdas) {
    for (CeldaTabla& celda : fila) {
      if (!leerParrafo(l, celda.parrafo)) return false;
      celda.fondo = l.in.u32();
      celda.alineacionV = AlineacionCeldaV(l.in.u8());
      if (l.version >= 4) {
        celda.filasAbarcadas = l.in.i32();
        celda.columnasAbarcadas = l.in.i32();
        celda.cubierta = l.in.logico();
        if (celda.filasAbarcadas < 1) celda.filasAbarcadas = 1;
        if (celda.columnasAbarcadas < 1) celda.columnasAbarcadas = 1;
      }
      if (!l.in.bien()) return false;
    }
  }
  return true;
}

bool leerSeccion(Lector& l, Seccion& s) {
  s.reservado1 = l.in.u8();
  s.reservado2 = l.in.u8();
  s.ancho = l.in.f32();
  s.alto = l.in.f32();
  s.margenSuperior = l.in.f32();
  s.margenInferior = l.in.f32();
  s.margenIzquierdo = l.in.f32();
  s.margenDerecho = l.in.f32();
  const uint32_t n = l.in.u32();
  if (!l.in.cuentaCabe(n, kMinBloque)) return false;
  s.nodos.resize(n);
  for (Nodo& nodo : s.nodos) {
    const uint8_t etiqueta = l.in.u8();
    if (!l.in.bien()) return false;
    bool ok = false;
    switch (etiqueta) {
      case 0: ok = leerParrafo(l, nodo.emplace<Parrafo>()); break;
      case 1: ok = leerImagen(l, nodo.emplace<NodoImagen>()); break;
      case 2: ok = leerForma(l, nodo.emplace<NodoForma>()); break;
      case 3: ok = leerTabla(l, nodo.emplace<NodoTabla>()); break;
      default: return false;
    }
    if (!ok) return false;
  }
  if (l.version >= 7) {
    const uint8_t banderas = l.in.u8();
    s.conEncabezadoPie = banderas & 1;
    s.numeroPagina = banderas & 2;
    if (!leerParrafo(l, s.encabezado) || !leerParrafo(l, s.pie)) return false;
  }
  return l.in.bien();
}

}  // namespace

std::vector<uint8_t> Serializador::aBytes(const Documento& doc) {
  Salida s(nullptr);
  escribirDocumento(s, doc);
  return std::move(s.e().datos());
}

int Serializador::guardar(const Documento& doc, const std::string& ruta) {
  zorvani::EscrituraSegura archivo(ruta);
  if (!archivo.abrir()) return kArchivoEscritura;
  Salida s(&archivo);
  escribirDocumento(s, doc);
  s.vaciar();
  // Never a file the reader would refuse: the previous one stays.
  if (s.total() > kMaxBytesDocumento) return kArchivoEscritura;
  if (archivo.fallo() || !archivo.confirmar()) return kArchivoEscritura;
  return kArchivoBien;
}

int Serializador::desdeBytes(const uint8_t* datos, size_t tam, std::vector<Seccion>& secciones) {
  if (tam > kMaxBytesDocumento) return kArchivoMalformado;
  zorvani::LectorBinario in(datos, tam);
  return leer(in, tam, secciones);
}

int Serializador::leer(zorvani::LectorBinario& in, uint64_t tam, std::vector<Seccion>& secciones) {
  // Out of memory while reading: a file this machine cannot open, reported as damaged, the open
  // document kept.
  try {
    uint8_t firma[4];
    if (!in.bytes(firma, 4) || std::memcmp(firma, kFirma, 4) != 0) return kArchivoFirma;
    const uint32_t version = in.u32();
    if (!in.bien() || version < 1 || version > kVersion) return kArchivoFirma;
    const uint32_t n = in.u32();
    if (!in.bien() || n == 0 || !in.cuentaCabe(n, kMinSeccion)) return kArchivoMalformado;

    Lector l{in, version, kCeldasPorDefectoBase + tam / kBytesPorCeldaPorDefecto};
    std::vector<Seccion> nuevas(n);
    for (Seccion& s : nuevas)
      if (!leerSeccion(l, s)) return kArchivoMalformado;
    // Bytes the format does not account for (a valid start, then anything) are damage, not padding.
    if (in.restante() != 0) return kArchivoMalformado;
    for (Seccion& s : nuevas) normalizarSeccion(s);
    secciones.swap(nuevas);
    return kArchivoBien;
  } catch (const std::bad_alloc&) {
    return kArchivoMalformado;
  }
}

int Serializador::cargar(const std::string& ruta, Documento& doc) {
  uint64_t tam = 0;
  bool noAbre = false;
  // Read as the format asks, never whole: a file past the format's limit is refused unread, and a
  // huge one that is mostly not a document costs no memory.
  const int fd = zorvani::abrirParaLeer(ruta, tam, noAbre, kMaxBytesDocumento);
  if (fd < 0) return noAbre ? kArchivoNoAbre : kArchivoMalformado;
  std::vector<Seccion> nuevas;
  int codigo = kArchivoMalformado;
  {
    zorvani::LectorBinario in(fd, tam);
    codigo = leer(in, tam, nuevas);
  }
  close(fd);
  if (codigo != kArchivoBien) return codigo;
  doc.secciones.swap(nuevas);
  return kArchivoBien;
}

}  // namespace nucleo
