#include "exportacion/pdf.h"

#include <cairo.h>
#include <hpdf.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>
#include <zlib.h>

#include <cstdint>
#include <deque>
#include <future>
#include <new>
#include <system_error>
#include <vector>

#include "nucleo/presentacion.h"
#include "renderizador/renderizador.h"
#include "shared/nucleo/escritura_segura.h"

namespace exportacion {

void errorHaru(unsigned long, unsigned long, void*) {}

namespace {

struct Recursos {
  HPDF_Doc documento = nullptr;
  cairo_surface_t* superficie = nullptr;
  cairo_t* cr = nullptr;
  ~Recursos() {
    if (cr) cairo_destroy(cr);
    if (superficie) cairo_surface_destroy(superficie);
    if (documento) HPDF_Free(documento);
  }
};

// The saved document, from libharu's memory stream to the target through a safe save.
bool guardar(HPDF_Doc documento, const std::string& ruta) {
  if (HPDF_SaveToStream(documento) != HPDF_OK) return false;
  if (HPDF_ResetStream(documento) != HPDF_OK) return false;
  zorvani::EscrituraSegura salida(ruta);
  if (!salida.abrir()) return false;
  std::vector<HPDF_BYTE> tramo(1 << 16);
  for (;;) {
    HPDF_UINT32 n = HPDF_UINT32(tramo.size());
    const HPDF_STATUS r = HPDF_ReadFromStream(documento, tramo.data(), &n);
    if (n > 0) salida.escribir(tramo.data(), n);
    if (r == HPDF_STREAM_EOF) break;
    if (r != HPDF_OK) return false;
  }
  return salida.confirmar();
}

// libharu keeps every page's raw picture in memory until the save and only then deflates it: 11 MB
// a 16:9 slide, so 100 slides asked for gigabytes. Each picture is deflated here instead and its
// stream holds the compressed bytes; the dictionary names the filter through its write hook, since
// libharu writes the stream of an unfiltered dictionary as it is.
HPDF_STATUS nombrarFlate(HPDF_Dict, HPDF_Stream salida) { return HPDF_Stream_WriteStr(salida, "/Filter /FlateDecode\012"); }

// The deflated picture in place of the raw one libharu copied into its stream.
bool ponerComprimida(HPDF_Image imagen, const std::vector<Bytef>& comprimido) {
  if (!imagen->stream || imagen->write_fn) return false;
  HPDF_MemStream_FreeData(imagen->stream);
  if (HPDF_Stream_Write(imagen->stream, comprimido.data(), HPDF_UINT(comprimido.size())) != HPDF_OK) return false;
  imagen->filter = HPDF_STREAM_FILTER_NONE;
  imagen->write_fn = nombrarFlate;
  return true;
}

// Deflating a page's picture takes several times as long as drawing it: that many pages are
// deflated at once on threads of their own while the next ones are drawn, and enter the document
// in order, with the same bytes as one after another.
constexpr size_t kPaginasEnVuelo = 4;

struct PaginaPendiente {
  std::vector<HPDF_BYTE> rgb;
  std::vector<Bytef> comprimido;
  // Last, so that it is destroyed first: its destructor waits for the thread that fills the above.
  std::future<bool> deflada;
};

bool deflar(const std::vector<HPDF_BYTE>& rgb, std::vector<Bytef>& comprimido) {
  try {
    uLongf n = compressBound(uLong(rgb.size()));
    comprimido.resize(n);
    if (compress2(comprimido.data(), &n, rgb.data(), uLong(rgb.size()), Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    comprimido.resize(n);
    // The bound is the raw size: kept, it would hold 11 MB per page in flight.
    comprimido.shrink_to_fit();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool exportarPdf(const nucleo::Presentacion& p, renderizador::Renderizador& r, const std::string& ruta,
                 const std::function<bool(size_t, size_t)>& progreso) {
  Recursos x;
  x.documento = HPDF_New(errorHaru, nullptr);
  if (!x.documento) return false;
  HPDF_SetCompressionMode(x.documento, HPDF_COMP_ALL);

  const nucleo::Dimensiones dims = nucleo::dimensiones(p.aspecto);
  const int W2 = dims.ancho * 2;
  const int H2 = dims.alto * 2;
  x.superficie = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W2, H2);
  x.cr = cairo_create(x.superficie);
  if (cairo_status(x.cr) != CAIRO_STATUS_SUCCESS) return false;
  const size_t tamRgb = size_t(W2) * H2 * 3;
  const float anchoPagina = float(dims.ancho) * 72.0f / 96.0f;
  const float altoPagina = float(dims.alto) * 72.0f / 96.0f;

  std::deque<PaginaPendiente> pendientes;
  std::vector<HPDF_BYTE> libre;
  // The oldest page in flight, into the document; its buffer is free again afterwards.
  auto agregarPagina = [&]() -> bool {
    PaginaPendiente& pagina = pendientes.front();
    bool bien = pagina.deflada.get();
    HPDF_Image imagen = bien ? HPDF_LoadRawImageFromMem(x.documento, pagina.rgb.data(), HPDF_UINT(W2), HPDF_UINT(H2),
                                                        HPDF_CS_DEVICE_RGB, 8)
                             : nullptr;
    bien = imagen != nullptr;
    if (bien && imagen->stream && imagen->stream->type == HPDF_STREAM_MEMORY)
      bien = ponerComprimida(imagen, pagina.comprimido);
    HPDF_Page hoja = bien ? HPDF_AddPage(x.documento) : nullptr;
    if (hoja) {
      HPDF_Page_SetWidth(hoja, anchoPagina);
      HPDF_Page_SetHeight(hoja, altoPagina);
      bien = HPDF_Page_DrawImage(hoja, imagen, 0, 0, anchoPagina, altoPagina) == HPDF_OK;
    } else {
      bien = false;
    }
    libre = std::move(pagina.rgb);
    pendientes.pop_front();
    return bien;
  };

  size_t hechas = 0;
  for (const nucleo::Diapositiva& d : p.diapositivas) {
    if (progreso && !progreso(hechas++, p.diapositivas.size())) return false;
    cairo_save(x.cr);
    cairo_set_source_rgb(x.cr, 1, 1, 1);
    cairo_paint(x.cr);
    cairo_scale(x.cr, 2, 2);
    r.dibujarDiapositiva(x.cr, p, d);
    cairo_restore(x.cr);
    cairo_surface_flush(x.superficie);
    // Should drawing ever leave the context in error, the next page starts from a fresh one.
    if (cairo_status(x.cr) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(x.cr);
      x.cr = cairo_create(x.superficie);
    }

    if (pendientes.size() >= kPaginasEnVuelo && !agregarPagina()) return false;
    std::vector<HPDF_BYTE> rgb = std::move(libre);
    try {
      rgb.resize(tamRgb);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const unsigned char* datos = cairo_image_surface_get_data(x.superficie);
    const int paso = cairo_image_surface_get_stride(x.superficie);
    HPDF_BYTE* destino = rgb.data();
    for (int y = 0; y < H2; ++y) {
      const uint32_t* fila = reinterpret_cast<const uint32_t*>(datos + size_t(y) * paso);
      for (int xx = 0; xx < W2; ++xx) {
        const uint32_t px = fila[xx];
        *destino++ = HPDF_BYTE(px >> 16);
        *destino++ = HPDF_BYTE(px >> 8);
        *destino++ = HPDF_BYTE(px);
      }
    }
    PaginaPendiente& pagina = pendientes.emplace_back();
    pagina.rgb = std::move(rgb);
    try {
      pagina.deflada = std::async(std::launch::async, [&pagina] { return deflar(pagina.rgb, pagina.comprimido); });
    } catch (const std::system_error&) {
      pagina.deflada = std::async(std::launch::deferred, [&pagina] { return deflar(pagina.rgb, pagina.comprimido); });
    }
  }
  while (!pendientes.empty())
    if (!agregarPagina()) return false;
  cairo_destroy(x.cr);
  x.cr = nullptr;
  cairo_surface_destroy(x.superficie);
  x.superficie = nullptr;
  return guardar(x.documento, ruta);
}

}  // namespace exportacion
