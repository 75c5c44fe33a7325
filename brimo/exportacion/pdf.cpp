#include "exportacion/pdf.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace exportacion {
namespace {

// Page sizes in the file do not follow the process locale.
std::string numero(double v) {
  char tmp[32];
  const auto r = std::to_chars(tmp, tmp + sizeof tmp, std::round(v * 100.0) / 100.0, std::chars_format::fixed, 2);
  std::string s(tmp, r.ptr);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s.empty() ? std::string("0") : s;
}

// Level 3 is the last of zlib's fast levels: a sixth smaller than level 1 on pages of text at
// almost its speed; level 4 costs half as much time again for another sixth.
constexpr int kNivel = 3;

bool desinflar(const uint8_t* datos, size_t n, std::vector<uint8_t>& salida) {
  z_stream z{};
  if (deflateInit(&z, kNivel) != Z_OK) return false;
  // Scratch kept by each thread: a page is megabytes, and fresh memory costs more than zlib.
  thread_local std::vector<uint8_t> tramo;
  tramo.resize(std::max<size_t>(tramo.size(), deflateBound(&z, uLong(n))));
  z.next_in = const_cast<Bytef*>(datos);
  z.avail_in = uInt(n);
  z.next_out = tramo.data();
  z.avail_out = uInt(tramo.size());
  const int r = deflate(&z, Z_FINISH);
  salida.assign(tramo.begin(), tramo.begin() + std::ptrdiff_t(z.total_out));
  deflateEnd(&z);
  return r == Z_STREAM_END;
}

// Distinct RGB colours of a page, up to a cap, each with its palette index.
class Colores {
public:
  static constexpr int kTope = 256;
  void vaciar() {
    std::fill(std::begin(claves_), std::end(claves_), kVacio);
    lista.clear();
    desbordado = false;
  }
  // The colour's index, added when new; -1 once more than kTope colours were seen.
  int indice(uint32_t rgb) {
    size_t i = (rgb * 2654435761u) >> (32 - kBitsTabla);
    for (;;) {
      if (claves_[i] == rgb) return valores_[i];
      if (claves_[i] == kVacio) break;
      i = (i + 1) & (kTabla - 1);
    }
    if (int(lista.size()) >= kTope) {
      desbordado = true;
      return -1;
    }
    claves_[i] = rgb;
    valores_[i] = uint16_t(lista.size());
    lista.push_back(rgb);
    return valores_[i];
  }
  std::vector<uint32_t> lista;
  bool desbordado = false;

private:
  static constexpr int kBitsTabla = 10;  // a quarter full at most
  static constexpr size_t kTabla = size_t(1) << kBitsTabla;
  static constexpr uint32_t kVacio = 0xFFFFFFFFu;  // never a 24-bit colour
  uint32_t claves_[kTabla];
  uint16_t valores_[kTabla];
};

// Never 1 bit: tools such as pdfimages take any 1-bit image for black and white, whatever its palette.
int bitsPara(size_t colores) { return colores <= 4 ? 2 : colores <= 16 ? 4 : 8; }

bool esGris(uint32_t v) { return (((v >> 16) ^ v) & 0xFFu) == 0 && (((v >> 8) ^ v) & 0xFFu) == 0; }

// Packs one index a pixel into rows of `bits`-bit samples, high bits first, each row whole bytes.
void empaquetar(const std::vector<uint8_t>& indices, int ancho, int alto, int bits, std::vector<uint8_t>& salida) {
  if (bits == 8) {
    salida = indices;
    return;
  }
  const size_t fila = (size_t(ancho) * size_t(bits) + 7) / 8;
  salida.assign(fila * size_t(alto), 0);
  const int porByte = 8 / bits;
  for (int y = 0; y < alto; ++y) {
    const uint8_t* o = indices.data() + size_t(y) * size_t(ancho);
    uint8_t* d = salida.data() + size_t(y) * fila;
    for (int x = 0; x < ancho; ++x)
      d[x / porByte] |= uint8_t(o[x] << (8 - bits * (x % porByte + 1)));
  }
}

std::vector<uint8_t> paletaDe(const std::vector<uint32_t>& colores) {
  std::vector<uint8_t> p;
  p.reserve(colores.size() * 3);
  for (uint32_t c : colores) p.insert(p.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  return p;
}

bool comprimirIndices(ImagenPdf& im, const std::vector<uint8_t>& indices, int ancho, int alto) {
  thread_local std::vector<uint8_t> empaquetados;
  empaquetar(indices, ancho, alto, im.bits, empaquetados);
  return desinflar(empaquetados.data(), empaquetados.size(), im.datos);
}

}  // namespace

PaginaPdf comprimirPagina(const uint32_t* argb, int ancho, int alto) {
  PaginaPdf p;
  if (!argb || ancho < 1 || alto < 1) return p;
  p.ancho = ancho;
  p.alto = alto;
  const size_t n = size_t(ancho) * size_t(alto);
  // One pass: the grey samples (white under a colour), which greys the page uses, and its
  // other colours while they fit a palette, each pixel's as 1 + its index (0 for grey).
  thread_local std::vector<uint8_t> muestras, indices;
  thread_local Colores colores;
  muestras.resize(n);
  indices.resize(n);
  colores.vaciar();
  bool grises[256] = {};
  uint32_t ultimo = 0xFFFFFFFFu;  // runs of one colour skip the table
  uint8_t indiceUltimo = 0;
  bool conColor = false;
  uint8_t* const gris = muestras.data();  // thread_local vectors are looked up on every use
  uint8_t* const indice = indices.data();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = argb[i] & 0xFFFFFFu;
    if (esGris(v)) {
      gris[i] = uint8_t(v);
      grises[v & 0xFFu] = true;
      indice[i] = 0;
      continue;
    }
    conColor = true;
    if (v != ultimo) {
      const int k = colores.indice(v);
      if (k < 0) break;  // a photograph: none of this is used
      ultimo = v;
      indiceUltimo = uint8_t(1 + k);
    }
    gris[i] = 0xFF;
    indice[i] = indiceUltimo;
  }
  if (!conColor) {
    if (!desinflar(muestras.data(), n, p.fondo.datos)) p.fondo.datos.clear();
    return p;
  }
  const size_t usados = size_t(std::count(std::begin(grises), std::end(grises), true));
  if (!colores.desbordado && usados + colores.lista.size() <= size_t(Colores::kTope)) {
    // Few colours in all: one palette image, the other colours first, then the greys.
    std::vector<uint32_t> todos = colores.lista;
    uint8_t indiceGris[256] = {};
    for (int g = 0; g < 256; ++g)
      if (grises[g]) {
        indiceGris[g] = uint8_t(todos.size());
        todos.push_back(uint32_t(g) * 0x010101u);
      }
    for (size_t i = 0; i < n; ++i) indices[i] = indices[i] ? uint8_t(indices[i] - 1) : indiceGris[muestras[i]];
    p.fondo.espacio = ImagenPdf::Indexada;
    p.fondo.bits = bitsPara(todos.size());
    p.fondo.paleta = paletaDe(todos);
    if (!comprimirIndices(p.fondo, indices, ancho, alto)) p.fondo.datos.clear();
    return p;
  }
  if (!colores.desbordado && colores.lista.size() < size_t(Colores::kTope)) {
    // Grey text with a few coloured words: the grey image, its coloured pixels left white, and
    // those pixels over it from a palette whose index 0 lets the grey show.
    std::vector<uint32_t> todos{0xFFFFFFu};
    todos.insert(todos.end(), colores.lista.begin(), colores.lista.end());
    p.conEncima = true;
    p.encima.espacio = ImagenPdf::Indexada;
    p.encima.bits = bitsPara(todos.size());
    p.encima.paleta = paletaDe(todos);
    p.encima.clave = 0;
    if (!desinflar(muestras.data(), n, p.fondo.datos) || !comprimirIndices(p.encima, indices, ancho, alto)) {
      p.fondo.datos.clear();
      p.encima.datos.clear();
    }
    return p;
  }
  // Too many colours for a palette (a photograph): three bytes a pixel.
  p.fondo.espacio = ImagenPdf::Rgb;
  muestras.resize(n * 3);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = argb[i];
    muestras[3 * i] = uint8_t(v >> 16);
    muestras[3 * i + 1] = uint8_t(v >> 8);
    muestras[3 * i + 2] = uint8_t(v);
  }
  if (!desinflar(muestras.data(), muestras.size(), p.fondo.datos)) p.fondo.datos.clear();
  return p;
}

void EscritorPdf::texto(const std::string& s) { salida_.escribir(s.data(), s.size()); }

void EscritorPdf::objeto(int n) {
  if (posiciones_.size() < size_t(n)) posiciones_.resize(size_t(n), 0);
  posiciones_[size_t(n) - 1] = salida_.escritos();
  texto(std::to_string(n) + " 0 obj\n");
}

bool EscritorPdf::abrir() {
  posiciones_.clear();
  paginas_.clear();
  if (!salida_.abrir()) return false;
  // The binary comment tells transfer programs the file is not text.
  texto("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // Objects 1 and 2 (catalog and page tree) are written last, when every page is known.
  posiciones_.resize(2, 0);
  return !salida_.fallo();
}

void EscritorPdf::imagen(int n, int ancho, int alto, const ImagenPdf& im) {
  objeto(n);
  std::string espacio = "/DeviceGray";
  if (im.espacio == ImagenPdf::Rgb) {
    espacio = "/DeviceRGB";
  } else if (im.espacio == ImagenPdf::Indexada) {
    static const char kHex[] = "0123456789ABCDEF";
    espacio = "[/Indexed /DeviceRGB " + std::to_string(im.paleta.size() / 3 - 1) + " <";
    for (uint8_t b : im.paleta) espacio += {kHex[b >> 4], kHex[b & 15]};
    espacio += ">]";
  }
  const std::string mascara =
      im.clave >= 0 ? " /Mask [" + std::to_string(im.clave) + " " + std::to_string(im.clave) + "]" : "";
  texto("<< /Type /XObject /Subtype /Image /Width " + std::to_string(ancho) + " /Height " + std::to_string(alto) +
        " /ColorSpace " + espacio + " /BitsPerComponent " + std::to_string(im.bits) + mascara +
        " /Filter /FlateDecode /Length " + std::to_string(im.datos.size()) + " >>\nstream\n");
  salida_.escribir(im.datos.data(), im.datos.size());
  texto("\nendstream\nendobj\n");
}

void EscritorPdf::agregar(const PaginaPdf& p) {
  const int fondo = int(posiciones_.size()) + 1, encima = p.conEncima ? fondo + 1 : 0;
  const int contenido = std::max(fondo, encima) + 1, pagina = contenido + 1;
  imagen(fondo, p.ancho, p.alto, p.fondo);
  if (p.conEncima) imagen(encima, p.ancho, p.alto, p.encima);
  const std::string dibujo = "q " + numero(p.anchoPt) + " 0 0 " + numero(p.altoPt) + " 0 0 cm /Im0 Do" +
                             (p.conEncima ? " /Im1 Do" : "") + " Q\n";
  objeto(contenido);
  texto("<< /Length " + std::to_string(dibujo.size()) + " >>\nstream\n" + dibujo + "endstream\nendobj\n");
  objeto(pagina);
  texto("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + numero(p.anchoPt) + " " + numero(p.altoPt) +
        "] /Resources << /XObject << /Im0 " + std::to_string(fondo) + " 0 R" +
        (p.conEncima ? " /Im1 " + std::to_string(encima) + " 0 R" : "") + " >> >> /Contents " +
        std::to_string(contenido) + " 0 R >>\nendobj\n");
  paginas_.push_back(pagina);
}

bool EscritorPdf::terminar() {
  if (paginas_.empty() || salida_.fallo()) {
    salida_.descartar();
    return false;
  }
  objeto(1);
  texto("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  objeto(2);
  std::string hijos;
  for (int p : paginas_) hijos += std::to_string(p) + " 0 R ";
  texto("<< /Type /Pages /Count " + std::to_string(paginas_.size()) + " /Kids [ " + hijos + "] >>\nendobj\n");
  const uint64_t xref = salida_.escritos();
  texto("xref\n0 " + std::to_string(posiciones_.size() + 1) + "\n0000000000 65535 f \n");
  for (uint64_t pos : posiciones_) {
    char linea[24];
    std::snprintf(linea, sizeof linea, "%010llu 00000 n \n", static_cast<unsigned long long>(pos));
    texto(linea);
  }
  texto("trailer\n<< /Size " + std::to_string(posiciones_.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n");
  return salida_.confirmar();
}

}  // namespace exportacion
