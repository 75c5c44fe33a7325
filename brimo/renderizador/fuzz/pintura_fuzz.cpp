#include <cstddef>
#include <cstdint>
#include <vector>

#include "nucleo/documento.h"
#include "nucleo/serializador.h"
#include "renderizador/renderizador.h"

// Whatever the reader accepts is laid out, painted, exported and asked about without a crash,
// a hang or a write outside the buffer. The first byte picks the zoom.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  if (tam < 1) return 0;
  std::vector<nucleo::Seccion> secciones;
  if (nucleo::Serializador::desdeBytes(datos + 1, tam - 1, secciones) != 0) return 0;
  nucleo::Documento doc;
  doc.secciones = std::move(secciones);
  static renderizador::Renderizador* r = [] {
    auto* nuevo = new renderizador::Renderizador;
    nuevo->inicializar("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
    return nuevo;
  }();
  r->setZoom(0.25f + float(datos[0] % 16) * 0.25f);
  r->redimensionar(320, 240);
  r->mostrarCursor = true;
  r->haySeleccion = true;
  r->selBloqueFin = 3;
  r->selOffsetFin = 40;
  r->scrollY = (datos[0] >> 4) * 200;
  r->renderizarEnBuffer(doc);
  std::vector<uint32_t> pixeles;
  int ancho = 0, alto = 0;
  r->renderizarPaginaExport(doc, 0, 0.3f, pixeles, ancho, alto);
  int s, b, o, f, c, z, t, i, e;
  bool m;
  r->posicionDesdePixel(doc, 100, 120, s, b, o, f, c, z);
  r->bordeTablaEnPixel(doc, 100, 120, s, b, t, i);
  r->elementoEnPixel(doc, 100, 120, s, b, e);
  r->cuadroEnPixel(doc, 100, 120, s, b, o, m);
  r->infoPaginas(doc, t, i);
  r->asegurarCursorVisible(doc);
  return 0;
}
