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

// Level 1: on pages of text it gives within a sixth of the best level's size at a fifth of the time.
constexpr int kNivel = 1;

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

}  // namespace

PaginaPdf comprimirPagina(const uint32_t* argb, int ancho, int alto) {
  PaginaPdf p;
  if (!argb || ancho < 1 || alto < 1) return p;
  p.ancho = ancho;
  p.alto = alto;
  const size_t n = size_t(ancho) * size_t(alto);
  // One pass for the grey samples and whether any pixel has colour.
  thread_local std::vector<uint8_t> muestras;
  muestras.resize(n);
  uint32_t color = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = argb[i];
    color |= ((v >> 16) ^ v) | ((v >> 8) ^ v);
    muestras[i] = uint8_t(v);
  }
  if (color & 0xFFu) {
    p.gris = false;
    muestras.resize(n * 3);
    for (size_t i = 0; i < n; ++i) {
      const uint32_t v = argb[i];
      muestras[3 * i] = uint8_t(v >> 16);
      muestras[3 * i + 1] = uint8_t(v >> 8);
      muestras[3 * i + 2] = uint8_t(v);
    }
  }
  if (!desinflar(muestras.data(), muestras.size(), p.datos)) p.datos.clear();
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

void EscritorPdf::agregar(const PaginaPdf& p) {
  const int imagen = int(posiciones_.size()) + 1, contenido = imagen + 1, pagina = imagen + 2;
  objeto(imagen);
  texto("<< /Type /XObject /Subtype /Image /Width " + std::to_string(p.ancho) + " /Height " +
        std::to_string(p.alto) + (p.gris ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB") +
        " /BitsPerComponent 8 /Filter /FlateDecode /Length " + std::to_string(p.datos.size()) + " >>\nstream\n");
  salida_.escribir(p.datos.data(), p.datos.size());
  texto("\nendstream\nendobj\n");
  const std::string dibujo = "q " + numero(p.anchoPt) + " 0 0 " + numero(p.altoPt) + " 0 0 cm /Im0 Do Q\n";
  objeto(contenido);
  texto("<< /Length " + std::to_string(dibujo.size()) + " >>\nstream\n" + dibujo + "endstream\nendobj\n");
  objeto(pagina);
  texto("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + numero(p.anchoPt) + " " + numero(p.altoPt) +
        "] /Resources << /XObject << /Im0 " + std::to_string(imagen) + " 0 R >> >> /Contents " +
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
