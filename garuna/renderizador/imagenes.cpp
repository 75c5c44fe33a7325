#include "renderizador/imagenes.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <climits>
#include <cstring>

#include "nucleo/presentacion.h"

namespace renderizador {

namespace {

// A hostile header may announce a huge picture: Qt refuses to allocate more than this.
constexpr int kLimiteMiB = 256;

}  // namespace

bool Renderizador::ImplImagenes::inicializar() { return true; }

cairo_surface_t* Renderizador::ImplImagenes::decodificar(const nucleo::BytesCompartidos& bytes) {
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return nullptr;
  const QByteArray crudo = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QBuffer buffer;
  buffer.setData(crudo);
  if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader::setAllocationLimit(kLimiteMiB);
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
    if (it->second.superficie) cairo_surface_destroy(it->second.superficie);
    it->second.superficie = nullptr;
  } else {
    it = entradas.emplace(e.id, Entrada{}).first;
  }
  ++decodificaciones;
  it->second.datos = img->datos;
  it->second.superficie = decodificar(img->datos);
  return it->second.superficie;
}

void Renderizador::ImplImagenes::limpiar() {
  for (auto& [id, entrada] : entradas) {
    if (entrada.superficie) cairo_surface_destroy(entrada.superficie);
  }
  entradas.clear();
}

void Renderizador::ImplImagenes::destruir() { limpiar(); }

}  // namespace renderizador
