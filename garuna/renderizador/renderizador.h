#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace nucleo {
class Presentacion;
struct CadenaPuntos;
struct ContenidoForma;
struct ContenidoTexto;
struct Diapositiva;
struct Dimensiones;
struct Elemento;
struct Transicion;
enum class TipoInterpolacion : uint8_t;
}  // namespace nucleo

namespace renderizador {

// The most a picture's decoding may allocate, in MiB: a hostile header may announce a huge picture,
// and the reader refuses it past this. Whoever stores pictures refuses what would exceed it.
inline constexpr int kLimiteDecodificacionMiB = 256;
// The same limit in 32-bit pixels: a picture past it is never decoded.
inline constexpr uint64_t kLimitePixeles = (uint64_t(kLimiteDecodificacionMiB) << 20) / 4;

// Where an element stands and how it looks at one moment of its slide.
struct EstadoElemento {
  bool visible = true;
  double x = 0;
  double y = 0;
  double ancho = 0;
  double alto = 0;
  double rotacion = 0;
  double opacidad = 1;
  double escala = 1;
  double anclaX = 0.5;
  double anclaY = 0.5;

  bool operator==(const EstadoElemento& o) const {
    return visible == o.visible && x == o.x && y == o.y && ancho == o.ancho && alto == o.alto &&
           rotacion == o.rotacion && opacidad == o.opacidad && escala == o.escala && anclaX == o.anclaX &&
           anclaY == o.anclaY;
  }
  bool operator!=(const EstadoElemento& o) const { return !(*this == o); }
};

// Where font files are looked for: each folder in order (the program's assets/fuentes/ by default),
// then, when `fontconfig` is set, the installed family with the same metrics.
struct OrigenFuentes {
  std::vector<std::string> carpetas;
  bool fontconfig = true;
};

// Draws slides with cairo in pixels of the logical slide; the caller owns the context and scales it.
class Renderizador {
public:
  struct ImplFuentes;
  struct ImplImagenes;
  struct CacheFundido;

  std::unique_ptr<ImplFuentes> fuentes;
  std::unique_ptr<ImplImagenes> imagenes;
  // The two still ends of the last fade drawn, so that its later frames only blend them.
  std::unique_ptr<CacheFundido> fundido;

  Renderizador();
  ~Renderizador();
  Renderizador(const Renderizador&) = delete;
  Renderizador& operator=(const Renderizador&) = delete;

  // Fonts from the program's assets/fuentes/ beside the executable, then fontconfig.
  bool inicializar();
  bool inicializar(const OrigenFuentes& origen);
  void destruir();
  void limpiarCacheImagenes();

  void dibujarFrame(cairo_t* cr, const nucleo::Presentacion& p, const nucleo::Diapositiva& d, double t);
  void dibujarDiapositiva(cairo_t* cr, const nucleo::Presentacion& p, const nucleo::Diapositiva& d);
  void dibujarTransicion(cairo_t* cr, const nucleo::Presentacion& p, const nucleo::Diapositiva& desde,
                         const nucleo::Diapositiva& hacia, const nucleo::Transicion& transicion, double progreso);
  void dibujarFondo(cairo_t* cr, const nucleo::Diapositiva& d, const nucleo::Dimensiones& dims);
  void dibujarElemento(cairo_t* cr, const nucleo::Elemento& e, const EstadoElemento& estado);
  void dibujarContenido(cairo_t* cr, const nucleo::Elemento& e, double ancho, double alto);
  void dibujarTexto(cairo_t* cr, const nucleo::ContenidoTexto& texto, double ancho, double alto);
  void dibujarImagen(cairo_t* cr, const nucleo::Elemento& e, double ancho, double alto);
  // The outline of a picture's box, drawn where the picture itself could not be decoded for want
  // of memory.
  void dibujarMarcoImagen(cairo_t* cr, double ancho, double alto);
  void dibujarForma(cairo_t* cr, const nucleo::ContenidoForma& forma, double ancho, double alto);

  // A fade at alpha `alfa` of the entered slide: from the cached ends when the target allows it,
  // with the same pixels as drawing both slides every frame.
  void dibujarFundido(cairo_t* cr, const nucleo::Presentacion& p, const nucleo::Diapositiva& desde,
                      const nucleo::Diapositiva& hacia, double alfa);

  static EstadoElemento resolverEstado(const nucleo::Elemento& e, double t, const nucleo::Dimensiones& dims);
  static double aplicarInterpolacion(nucleo::TipoInterpolacion tipo, double p);
  static double resolverValor(const nucleo::CadenaPuntos& pista, double t);
};

}  // namespace renderizador
