#include "renderizador/imagenes.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cstring>

#include "nucleo/presentacion.h"

namespace renderizador {

namespace {

// Sizes kept per picture: the canvas, the slide list and one more (the show or an export).
constexpr size_t kAjustadas = 3;

// One filtered pass of `base` to w × h, or null.
cairo_surface_t* escalar(cairo_surface_t* base, int w, int h) {
  cairo_surface_t* r = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(r);
  cairo_scale(cr, double(w) / cairo_image_surface_get_width(base), double(h) / cairo_image_surface_get_height(base));
  cairo_set_source_surface(cr, base, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  const bool bien = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(r);
  if (!bien || cairo_surface_status(r) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(r);
    return nullptr;
  }
  return r;
}

// `base` filtered down to w × h, or null. Each pass shrinks a side by at most half, so that the
// filter stays small whatever the ratio: cairo cannot reduce 1000 pixels to one in a single pass.
cairo_surface_t* reducir(cairo_surface_t* base, int w, int h) {
  if (w < 1 || h < 1) return nullptr;
  cairo_surface_t* actual = cairo_surface_reference(base);
  for (;;) {
    const int bw = cairo_image_surface_get_width(actual);
    const int bh = cairo_image_surface_get_height(actual);
    const int nw = bw >= 2 * w ? bw / 2 : w;
    const int nh = bh >= 2 * h ? bh / 2 : h;
    cairo_surface_t* r = escalar(actual, nw, nh);
    cairo_surface_destroy(actual);
    if (!r || (nw == w && nh == h)) return r;
    actual = r;
  }
}

}  // namespace

bool Renderizador::ImplImagenes::inicializar() { return true; }

cairo_surface_t* Renderizador::ImplImagenes::decodificar(const nucleo::BytesCompartidos& bytes) {
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return nullptr;
  const QByteArray crudo = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QBuffer buffer;
  buffer.setData(crudo);
  if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader::setAllocationLimit(kLimiteDecodificacionMiB);
  QImageReader lector(&buffer);
  lector.setAutoTransform(false);
  QImage imagen;
  if (!lector.read(&imagen) || imagen.isNull()) return nullptr;
  if (imagen.format() != QImage::Format_ARGB32_Premultiplied) {
    imagen = imagen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (imagen.isNull()) return nullptr;
  }
  const int w = imagen.width();
  const int h = imagen.height();
  if (w <= 0 || h <= 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  unsigned char* destino = cairo_image_surface_get_data(s);
  const int paso = cairo_image_surface_get_stride(s);
  // Qt's premultiplied ARGB32 has cairo's byte layout; the strides may differ.
  for (int y = 0; y < h; ++y) {
    std::memcpy(destino + size_t(y) * paso, imagen.constScanLine(y), size_t(w) * 4);
  }
  cairo_surface_mark_dirty(s);
  return s;
}

cairo_surface_t* Renderizador::ImplImagenes::obtener(const nucleo::Elemento& e) {
  const nucleo::ContenidoImagen* img = e.imagen();
  if (!img) return nullptr;
  auto it = entradas.find(e.id);
  if (it != entradas.end()) {
    if (it->second.datos.comparteCon(img->datos)) return it->second.superficie;
    soltar(it->second);
  } else {
    it = entradas.emplace(e.id, Entrada{}).first;
  }
  ++decodificaciones;
  it->second.datos = img->datos;
  it->second.superficie = decodificar(img->datos);
  return it->second.superficie;
}

void Renderizador::ImplImagenes::soltar(Entrada& entrada) {
  if (entrada.superficie) cairo_surface_destroy(entrada.superficie);
  entrada.superficie = nullptr;
  for (cairo_surface_t* r : entrada.reducciones) cairo_surface_destroy(r);
  entrada.reducciones.clear();
  for (cairo_surface_t* a : entrada.ajustadas) cairo_surface_destroy(a);
  entrada.ajustadas.clear();
}

cairo_surface_t* Renderizador::ImplImagenes::obtenerParaEscala(const nucleo::Elemento& e, double escala) {
  cairo_surface_t* s = obtener(e);
  if (!s || !(escala > 0) || escala >= 0.5) return s;
  // k halvings leave a scale between one half and one, which cairo's filter handles cheaply.
  size_t k = 0;
  for (; escala < 0.5 && k < 16; ++k) escala *= 2;
  Entrada& entrada = entradas.find(e.id)->second;
  while (entrada.reducciones.size() < k) {
    cairo_surface_t* base = entrada.reducciones.empty() ? entrada.superficie : entrada.reducciones.back();
    cairo_surface_t* r = reducir(base, cairo_image_surface_get_width(base) / 2, cairo_image_surface_get_height(base) / 2);
    if (!r) break;
    entrada.reducciones.push_back(r);
  }
  if (entrada.reducciones.empty()) return s;
  return entrada.reducciones[std::min(k, entrada.reducciones.size()) - 1];
}

cairo_surface_t* Renderizador::ImplImagenes::obtenerAjustada(const nucleo::Elemento& e, int ancho, int alto) {
  cairo_surface_t* s = obtener(e);
  if (!s) return nullptr;
  const int sw = cairo_image_surface_get_width(s);
  const int sh = cairo_image_surface_get_height(s);
  // A side drawn larger than the picture keeps its pixels; only the other one is reduced.
  ancho = std::min(ancho, sw);
  alto = std::min(alto, sh);
  if (ancho < 1 || alto < 1 || (ancho == sw && alto == sh)) return s;
  Entrada& entrada = entradas.find(e.id)->second;
  auto& lista = entrada.ajustadas;
  for (size_t i = 0; i < lista.size(); ++i) {
    if (cairo_image_surface_get_width(lista[i]) == ancho && cairo_image_surface_get_height(lista[i]) == alto) {
      std::rotate(lista.begin(), lista.begin() + ptrdiff_t(i), lista.begin() + ptrdiff_t(i) + 1);
      return lista.front();
    }
  }
  // From the halving just above the size, so that the filter never spans many pixels.
  cairo_surface_t* base = obtenerParaEscala(e, std::max(double(ancho) / sw, double(alto) / sh));
  cairo_surface_t* r = reducir(base, ancho, alto);
  if (!r) return s;
  if (lista.size() >= kAjustadas) {
    cairo_surface_destroy(lista.back());
    lista.pop_back();
  }
  lista.insert(lista.begin(), r);
  return r;
}

void Renderizador::ImplImagenes::limpiar() {
  for (auto& [id, entrada] : entradas) soltar(entrada);
  entradas.clear();
}

void Renderizador::ImplImagenes::destruir() { limpiar(); }

}  // namespace renderizador
