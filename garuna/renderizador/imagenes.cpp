#include "renderizador/imagenes.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string_view>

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

// The size the picture decodes to: a GIF's logical screen, which its reader does not report (it
// gives the first frame's), else what the reader says (`leido`, when the caller has it).
QSize tamanoDecodificado(const nucleo::BytesCompartidos& b, QSize leido) {
  if (b.size() >= 10 && std::memcmp(b.data(), "GIF8", 4) == 0) return QSize(b[6] | (b[7] << 8), b[8] | (b[9] << 8));
  if (leido.isValid() || b.size() > size_t(INT_MAX)) return leido;
  QBuffer buffer;
  buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
  buffer.open(QIODevice::ReadOnly);
  QImageReader lector(&buffer);
  lector.setAutoTransform(false);
  return lector.size();
}

}  // namespace

bool Renderizador::ImplImagenes::inicializar() { return true; }

cairo_surface_t* Renderizador::ImplImagenes::decodificar(const nucleo::BytesCompartidos& bytes) {
  Decodificacion resultado;
  return decodificar(bytes, resultado);
}

cairo_surface_t* Renderizador::ImplImagenes::decodificar(const nucleo::BytesCompartidos& bytes,
                                                       Decodificacion& resultado, QSize tamano) {
  resultado = Decodificacion::Invalida;
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return nullptr;
  const QByteArray crudo = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QBuffer buffer;
  buffer.setData(crudo);
  if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader::setAllocationLimit(kLimiteDecodificacionMiB);
  QImageReader lector(&buffer);
  lector.setAutoTransform(false);
  const QSize tam = lector.size();
  if (tam.isValid() && uint64_t(tam.width()) * uint64_t(tam.height()) > kLimitePixeles) {
    resultado = Decodificacion::SinMemoria;
    return nullptr;
  }
  if (tamano.isValid()) lector.setScaledSize(tamano);
  QImage imagen;
  if (!lector.read(&imagen) || imagen.isNull()) {
    // A picture within the limit whose pixels cannot be allocated failed for want of memory, not
    // of data.
    const QSize declarado = tamanoDecodificado(bytes, tam);
    if (!declarado.isEmpty() && uint64_t(declarado.width()) * uint64_t(declarado.height()) <= kLimitePixeles &&
        QImage(declarado, QImage::Format_ARGB32_Premultiplied).isNull())
      resultado = Decodificacion::SinMemoria;
    return nullptr;
  }
  // In place where the depth allows (RGB32, ARGB32), so a large picture is never held twice.
  imagen.convertTo(QImage::Format_ARGB32_Premultiplied);
  const int w = imagen.width();
  const int h = imagen.height();
  if (imagen.isNull() || imagen.format() != QImage::Format_ARGB32_Premultiplied || w <= 0 || h <= 0) {
    resultado = Decodificacion::SinMemoria;
    return nullptr;
  }
  resultado = Decodificacion::SinMemoria;
  // Qt's premultiplied ARGB32 has cairo's byte layout: the surface takes the decoded pixels over
  // when the row strides agree, and is copied row by row otherwise.
  if (imagen.bytesPerLine() == cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w)) {
    auto* propia = new QImage(std::move(imagen));
    cairo_surface_t* s = cairo_image_surface_create_for_data(propia->bits(), CAIRO_FORMAT_ARGB32, w, h,
                                                             int(propia->bytesPerLine()));
    static cairo_user_data_key_t clave;
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &clave, propia, [](void* q) { delete static_cast<QImage*>(q); }) !=
            CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      delete propia;
      return nullptr;
    }
    resultado = Decodificacion::Bien;
    return s;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  unsigned char* destino = cairo_image_surface_get_data(s);
  const int paso = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    std::memcpy(destino + size_t(y) * paso, imagen.constScanLine(y), size_t(w) * 4);
  }
  cairo_surface_mark_dirty(s);
  resultado = Decodificacion::Bien;
  return s;
}

Renderizador::ImplImagenes::Entrada* Renderizador::ImplImagenes::buscar(const nucleo::Elemento& e) {
  const nucleo::ContenidoImagen* img = e.imagen();
  if (!img || img->datos.empty()) return nullptr;
  Entrada* entrada = nullptr;
  auto v = porBuffer.find(img->datos.data());
  if (v != porBuffer.end() && v->second.datos.comparteCon(img->datos)) {
    entrada = v->second.entrada;
  } else {
    const uint64_t clave = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(img->datos.data()), img->datos.size()));
    auto rango = entradas.equal_range(clave);
    for (auto it = rango.first; it != rango.second && !entrada; ++it)
      if (it->second.datos == img->datos) entrada = &it->second;
    if (!entrada) {
      entrada = &entradas.emplace(clave, Entrada{})->second;
      entrada->datos = img->datos;
    }
    porBuffer[img->datos.data()] = Vinculo{img->datos, entrada};
  }
  entrada->uso = ++reloj;
  return entrada;
}

bool Renderizador::ImplImagenes::asegurarSuperficie(Entrada& entrada) {
  if (entrada.superficie) return true;
  if (entrada.decodificada && entrada.estado != Decodificacion::Bien) return false;
  // Room first, so that the budget holds while the picture is decoded too.
  const size_t estimado = bytesEstimados(entrada);
  liberarHasta(entrada, presupuesto - std::min(estimado, presupuesto));
  ++decodificaciones;
  Decodificacion resultado;
  cairo_surface_t* s = decodificar(entrada.datos, resultado);
  if (!s && resultado == Decodificacion::SinMemoria && bytesEnUso > 0) {
    // The memory may be ours: every other picture gives its surfaces back, and one more try.
    for (auto& [clave, otra] : entradas)
      if (&otra != &entrada) soltarSuperficies(otra, true);
    s = decodificar(entrada.datos, resultado);
  }
  entrada.decodificada = true;
  entrada.estado = s ? Decodificacion::Bien : resultado;
  if (!s) {
    if (resultado == Decodificacion::SinMemoria && !avisado) {
      avisado = true;
      if (alFaltarMemoria) alFaltarMemoria();
    }
    return false;
  }
  entrada.superficie = s;
  entrada.ancho = cairo_image_surface_get_width(s);
  entrada.alto = cairo_image_surface_get_height(s);
  recontar(entrada);
  return true;
}

size_t Renderizador::ImplImagenes::bytesEstimados(const Entrada& entrada) {
  const QSize tam = entrada.decodificada ? QSize(entrada.ancho, entrada.alto) : tamanoDecodificado(entrada.datos, QSize());
  if (tam.isEmpty()) return 0;
  return size_t(std::min<uint64_t>(uint64_t(tam.width()) * uint64_t(tam.height()), kLimitePixeles)) * 4;
}

bool Renderizador::ImplImagenes::conocer(Entrada& entrada) {
  if (entrada.decodificada) return entrada.estado == Decodificacion::Bien;
  if (entrada.datos.size() <= size_t(INT_MAX)) {
    QBuffer buffer;
    buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(entrada.datos.data()), qsizetype(entrada.datos.size())));
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    lector.setAutoTransform(false);
    const QSize tam = lector.size();
    if (lector.format() == "jpeg" && tam.isValid() && !tam.isEmpty() &&
        uint64_t(tam.width()) * uint64_t(tam.height()) <= kLimitePixeles) {
      // Drawn smaller than itself (the usual case) it never needs decoding whole.
      entrada.decodificada = true;
      entrada.escalable = true;
      entrada.estado = Decodificacion::Bien;
      entrada.ancho = tam.width();
      entrada.alto = tam.height();
      return true;
    }
  }
  return asegurarSuperficie(entrada);
}

cairo_surface_t* Renderizador::ImplImagenes::decodificarReducida(Entrada& entrada, int ancho, int alto) {
  // libjpeg scales by 1/2, 1/4 and 1/8 while it decodes: the largest that stays above the size.
  int k = 0;
  while (k < 3 && (entrada.ancho >> (k + 1)) >= ancho && (entrada.alto >> (k + 1)) >= alto) ++k;
  if (!entrada.escalable || k == 0) return nullptr;
  const int paso = 1 << k;
  const QSize tam((entrada.ancho + paso - 1) / paso, (entrada.alto + paso - 1) / paso);
  ++decodificaciones;
  Decodificacion resultado;
  cairo_surface_t* s = decodificar(entrada.datos, resultado, tam);
  if (!s) {
    if (resultado == Decodificacion::Invalida) entrada.estado = Decodificacion::Invalida;
    return nullptr;
  }
  if (cairo_image_surface_get_width(s) == ancho && cairo_image_surface_get_height(s) == alto) return s;
  cairo_surface_t* r = reducir(s, ancho, alto);
  cairo_surface_destroy(s);
  return r;
}

void Renderizador::ImplImagenes::recontar(Entrada& entrada) {
  auto medir = [](cairo_surface_t* s) { return s ? size_t(cairo_image_surface_get_stride(s)) * size_t(cairo_image_surface_get_height(s)) : 0; };
  size_t total = medir(entrada.superficie);
  for (cairo_surface_t* r : entrada.reducciones) total += medir(r);
  for (cairo_surface_t* a : entrada.ajustadas) total += medir(a);
  bytesEnUso = bytesEnUso - entrada.bytes + total;
  entrada.bytes = total;
}

void Renderizador::ImplImagenes::liberarHasta(Entrada& actual, size_t limite) {
  while (bytesEnUso > limite) {
    Entrada* victima = nullptr;
    for (auto& [clave, otra] : entradas)
      if (&otra != &actual && otra.bytes > 0 && (!victima || otra.uso < victima->uso)) victima = &otra;
    if (!victima) break;
    soltarSuperficies(*victima, true);
  }
}

void Renderizador::ImplImagenes::ajustarPresupuesto(Entrada& actual, cairo_surface_t* enUso) {
  liberarHasta(actual, presupuesto);
  if (bytesEnUso <= presupuesto || enUso == actual.superficie) return;
  if (std::find(actual.reducciones.begin(), actual.reducciones.end(), enUso) != actual.reducciones.end()) return;
  // Alone past the budget: what is drawn stays, the full decode comes back when another size is asked.
  if (actual.superficie) cairo_surface_destroy(actual.superficie);
  actual.superficie = nullptr;
  for (cairo_surface_t* r : actual.reducciones) cairo_surface_destroy(r);
  actual.reducciones.clear();
  recontar(actual);
}

void Renderizador::ImplImagenes::soltarSuperficies(Entrada& entrada, bool tambienAjustadas) {
  if (entrada.superficie) cairo_surface_destroy(entrada.superficie);
  entrada.superficie = nullptr;
  for (cairo_surface_t* r : entrada.reducciones) cairo_surface_destroy(r);
  entrada.reducciones.clear();
  if (tambienAjustadas) {
    for (cairo_surface_t* a : entrada.ajustadas) cairo_surface_destroy(a);
    entrada.ajustadas.clear();
  }
  recontar(entrada);
}

const Renderizador::ImplImagenes::Entrada* Renderizador::ImplImagenes::describir(const nucleo::Elemento& e) {
  Entrada* entrada = buscar(e);
  if (!entrada) return nullptr;
  if (!entrada->decodificada && conocer(*entrada)) ajustarPresupuesto(*entrada, entrada->superficie);
  return entrada;
}

cairo_surface_t* Renderizador::ImplImagenes::obtener(const nucleo::Elemento& e) {
  Entrada* entrada = buscar(e);
  if (!entrada || !asegurarSuperficie(*entrada)) return nullptr;
  ajustarPresupuesto(*entrada, entrada->superficie);
  return entrada->superficie;
}

cairo_surface_t* Renderizador::ImplImagenes::paraEscala(Entrada& entrada, double escala) {
  cairo_surface_t* s = entrada.superficie;
  if (!s || !(escala > 0) || escala >= 0.5) return s;
  // k halvings leave a scale between one half and one, which cairo's filter handles cheaply.
  size_t k = 0;
  for (; escala < 0.5 && k < 16; ++k) escala *= 2;
  const size_t antes = entrada.reducciones.size();
  while (entrada.reducciones.size() < k) {
    cairo_surface_t* base = entrada.reducciones.empty() ? entrada.superficie : entrada.reducciones.back();
    cairo_surface_t* r = reducir(base, cairo_image_surface_get_width(base) / 2, cairo_image_surface_get_height(base) / 2);
    if (!r) break;
    entrada.reducciones.push_back(r);
  }
  if (entrada.reducciones.size() != antes) recontar(entrada);
  if (entrada.reducciones.empty()) return s;
  return entrada.reducciones[std::min(k, entrada.reducciones.size()) - 1];
}

cairo_surface_t* Renderizador::ImplImagenes::obtenerParaEscala(const nucleo::Elemento& e, double escala) {
  Entrada* entrada = buscar(e);
  if (!entrada || !asegurarSuperficie(*entrada)) return nullptr;
  cairo_surface_t* s = paraEscala(*entrada, escala);
  ajustarPresupuesto(*entrada, s);
  return s;
}

cairo_surface_t* Renderizador::ImplImagenes::obtenerAjustada(const nucleo::Elemento& e, int ancho, int alto) {
  Entrada* entrada = buscar(e);
  if (!entrada) return nullptr;
  if (!entrada->decodificada) conocer(*entrada);
  if (entrada->estado != Decodificacion::Bien) return nullptr;
  const int sw = entrada->ancho;
  const int sh = entrada->alto;
  // A side drawn larger than the picture keeps its pixels; only the other one is reduced.
  ancho = std::min(ancho, sw);
  alto = std::min(alto, sh);
  if (ancho < 1 || alto < 1 || (ancho == sw && alto == sh)) {
    if (!asegurarSuperficie(*entrada)) return nullptr;
    ajustarPresupuesto(*entrada, entrada->superficie);
    return entrada->superficie;
  }
  auto& lista = entrada->ajustadas;
  for (size_t i = 0; i < lista.size(); ++i) {
    if (cairo_image_surface_get_width(lista[i]) == ancho && cairo_image_surface_get_height(lista[i]) == alto) {
      std::rotate(lista.begin(), lista.begin() + ptrdiff_t(i), lista.begin() + ptrdiff_t(i) + 1);
      return lista.front();
    }
  }
  // Not kept at this size: a JPEG without its full decode is decoded straight at a fraction of it,
  // anything else decoded again whole if its full surface was dropped.
  cairo_surface_t* r = entrada->superficie ? nullptr : decodificarReducida(*entrada, ancho, alto);
  if (!r && entrada->estado != Decodificacion::Bien) return nullptr;
  if (!r) {
    if (!asegurarSuperficie(*entrada)) return nullptr;
    // From the halving just above the size, so that the filter never spans many pixels.
    r = reducir(paraEscala(*entrada, std::max(double(ancho) / sw, double(alto) / sh)), ancho, alto);
  }
  if (!r) {
    ajustarPresupuesto(*entrada, entrada->superficie);
    return entrada->superficie;
  }
  if (lista.size() >= kAjustadas) {
    cairo_surface_destroy(lista.back());
    lista.pop_back();
  }
  lista.insert(lista.begin(), r);
  recontar(*entrada);
  ajustarPresupuesto(*entrada, r);
  return r;
}

void Renderizador::ImplImagenes::limpiar() {
  for (auto& [clave, entrada] : entradas) soltarSuperficies(entrada, true);
  entradas.clear();
  porBuffer.clear();
  bytesEnUso = 0;
}

void Renderizador::ImplImagenes::destruir() { limpiar(); }

}  // namespace renderizador
