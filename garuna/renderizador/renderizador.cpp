#include "renderizador/renderizador.h"

#include <cairo.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include "nucleo/presentacion.h"
#include "renderizador/color.h"
#include "renderizador/fuentes.h"
#include "renderizador/imagenes.h"

namespace renderizador {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A transform cairo can work with: finite, not collapsed, and not so large or so small that its
// inverse overflows. Past these bounds cairo puts the context in error (blanking every later
// element) or fails an internal assertion; nothing drawn there could be seen anyway.
bool matrizUtilizable(const cairo_matrix_t& m) {
  constexpr double kLado = 1e7;
  constexpr double kTraslado = 1e9;
  if (!(std::fabs(m.xx) < kLado && std::fabs(m.yx) < kLado && std::fabs(m.xy) < kLado && std::fabs(m.yy) < kLado &&
        std::fabs(m.x0) < kTraslado && std::fabs(m.y0) < kTraslado))
    return false;  // NaN fails here too
  return std::fabs(m.xx * m.yy - m.xy * m.yx) > 1e-12;
}

// Whether scaling the current transform by (sx, sy) keeps it usable.
bool escalaUtilizable(cairo_t* cr, double sx, double sy) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_matrix_scale(&m, sx, sy);
  return matrizUtilizable(m);
}

// How far outside its box an element's content may paint, in its own pixels.
double margenContenido(const nucleo::Elemento& e) {
  if (const nucleo::ContenidoForma* f = e.forma()) return f->sinBorde ? 1.0 : nucleo::grosorPixeles(nucleo::grosor(*f)) / 2 + 1;
  return 1.0;
}

// Clips to the device-space box, whole pixels, around the element's box: an opacity group then
// covers the element instead of the whole target, with the same pixels.
void recortarAlElemento(cairo_t* cr, double w, double h, double margen) {
  double xs[4] = {-margen, w + margen, w + margen, -margen};
  double ys[4] = {-margen, -margen, h + margen, h + margen};
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &xs[i], &ys[i]);
    x0 = std::min(x0, xs[i]);
    y0 = std::min(y0, ys[i]);
    x1 = std::max(x1, xs[i]);
    y1 = std::max(y1, ys[i]);
  }
  // Beyond cairo's fixed-point range there is nothing to gain.
  constexpr double kLimite = 1 << 22;
  if (!(x0 > -kLimite && y0 > -kLimite && x1 < kLimite && y1 < kLimite)) return;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  x0 = std::floor(x0) - 2;
  y0 = std::floor(y0) - 2;
  cairo_rectangle(cr, x0, y0, std::ceil(x1) + 2 - x0, std::ceil(y1) + 2 - y0);
  cairo_clip(cr);
  cairo_set_matrix(cr, &m);
}

}  // namespace

// Both ends of a fade stay still while it runs (the slide left in its final state, the slide
// entered at 0): each is drawn once on a clear surface of the target's size, and every frame
// composites the two. Copies of the slides tell a later fade, or an edit, from this one.
struct Renderizador::CacheFundido {
  nucleo::Diapositiva desde;
  nucleo::Diapositiva hacia;
  uint8_t aspecto = 0;
  cairo_matrix_t matriz{};
  int ancho = 0;
  int alto = 0;
  cairo_surface_t* saliente = nullptr;
  cairo_surface_t* entrante = nullptr;

  CacheFundido() = default;
  CacheFundido(const CacheFundido&) = delete;
  CacheFundido& operator=(const CacheFundido&) = delete;
  ~CacheFundido() {
    if (saliente) cairo_surface_destroy(saliente);
    if (entrante) cairo_surface_destroy(entrante);
  }

  bool sirve(const nucleo::Presentacion& p, const nucleo::Diapositiva& d, const nucleo::Diapositiva& h,
             const cairo_matrix_t& m, int w, int alt) const {
    return ancho == w && alto == alt && aspecto == p.aspecto && matriz.xx == m.xx && matriz.yx == m.yx &&
           matriz.xy == m.xy && matriz.yy == m.yy && matriz.x0 == m.x0 && matriz.y0 == m.y0 && desde == d &&
           hacia == h;
  }
};

Renderizador::Renderizador() = default;

Renderizador::~Renderizador() { destruir(); }

bool Renderizador::inicializar() {
  OrigenFuentes origen;
  if (QCoreApplication::instance()) {
    origen.carpetas.push_back(QCoreApplication::applicationDirPath().toStdString() + "/assets/fuentes/");
  }
  return inicializar(origen);
}

bool Renderizador::inicializar(const OrigenFuentes& origen) {
  destruir();
  fuentes = std::make_unique<ImplFuentes>();
  fuentes->origen = origen;
  imagenes = std::make_unique<ImplImagenes>();
  if (!fuentes->inicializar() || !imagenes->inicializar()) {
    destruir();
    return false;
  }
  return true;
}

void Renderizador::destruir() {
  if (fuentes) fuentes->destruir();
  if (imagenes) imagenes->destruir();
  fuentes.reset();
  imagenes.reset();
  fundido.reset();
}

void Renderizador::limpiarCacheImagenes() {
  if (imagenes) imagenes->limpiar();
  fundido.reset();
}

void Renderizador::dibujarFrame(cairo_t* cr, const nucleo::Presentacion& p, const nucleo::Diapositiva& d, double t) {
  const nucleo::Dimensiones dims = nucleo::dimensiones(p.aspecto);
  dibujarFondo(cr, d, dims);
  for (const nucleo::Elemento* e : d.elementosOrdenados()) {
    const EstadoElemento estado = resolverEstado(*e, t, dims);
    if (estado.visible) dibujarElemento(cr, *e, estado);
  }
}

void Renderizador::dibujarDiapositiva(cairo_t* cr, const nucleo::Presentacion& p, const nucleo::Diapositiva& d) {
  dibujarFrame(cr, p, d, -1.0);
}

void Renderizador::dibujarTransicion(cairo_t* cr, const nucleo::Presentacion& p, const nucleo::Diapositiva& desde,
                                     const nucleo::Diapositiva& hacia, const nucleo::Transicion& transicion,
                                     double progreso) {
  double q = progreso > 0 ? progreso : 0;
  if (q > 1) q = 1;
  const nucleo::Dimensiones dims = nucleo::dimensiones(p.aspecto);
  const double e = q * q * (3 - 2 * q);
  switch (transicion.tipo) {
    case 0: dibujarFrame(cr, p, hacia, 0); break;
    case 1: dibujarFundido(cr, p, desde, hacia, e); break;
    case 2: {
      double dx = 0, dy = 0;
      switch (transicion.direccion) {
        case 0: dx = -dims.ancho; break;
        case 1: dx = dims.ancho; break;
        case 2: dy = -dims.alto; break;
        case 3: dy = dims.alto; break;
        default: break;
      }
      cairo_save(cr);
      cairo_translate(cr, e * dx, e * dy);
      dibujarFrame(cr, p, desde, desde.duracion);
      cairo_restore(cr);
      cairo_save(cr);
      cairo_translate(cr, e * dx - dx, e * dy - dy);
      dibujarFrame(cr, p, hacia, 0);
      cairo_restore(cr);
      break;
    }
    default: break;
  }
}

void Renderizador::dibujarFundido(cairo_t* cr, const nucleo::Presentacion& p, const nucleo::Diapositiva& desde,
                                  const nucleo::Diapositiva& hacia, double alfa) {
  // The ends are composited in device pixels: only a whole image target, drawn outside any group,
  // with no device offset or scale, gives the same pixels that way.
  cairo_surface_t* destino = cairo_get_target(cr);
  double ox = 0, oy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(destino, &ox, &oy);
  cairo_surface_get_device_scale(destino, &sx, &sy);
  const bool directo = cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_get_group_target(cr) == destino &&
                       cairo_surface_get_type(destino) == CAIRO_SURFACE_TYPE_IMAGE &&
                       cairo_image_surface_get_format(destino) == CAIRO_FORMAT_ARGB32 && ox == 0 && oy == 0 &&
                       sx == 1 && sy == 1;
  // Both slides every frame, the entered one through an opacity group.
  auto porGrupo = [&] {
    dibujarFrame(cr, p, desde, desde.duracion);
    cairo_push_group(cr);
    dibujarFrame(cr, p, hacia, 0);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alfa);
  };
  if (!directo) {
    porGrupo();
    return;
  }
  const int w = cairo_image_surface_get_width(destino);
  const int h = cairo_image_surface_get_height(destino);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (!fundido || !fundido->sirve(p, desde, hacia, m, w, h)) {
    fundido.reset();
    auto cache = std::make_unique<CacheFundido>();
    cache->desde = desde;
    cache->hacia = hacia;
    cache->aspecto = p.aspecto;
    cache->matriz = m;
    cache->ancho = w;
    cache->alto = h;
    auto extremo = [&](const nucleo::Diapositiva& d, double t) -> cairo_surface_t* {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      cairo_t* c = cairo_create(s);
      cairo_set_matrix(c, &m);
      dibujarFrame(c, p, d, t);
      const bool bien = cairo_status(c) == CAIRO_STATUS_SUCCESS && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
      cairo_destroy(c);
      cairo_surface_flush(s);
      if (bien) return s;
      cairo_surface_destroy(s);
      return nullptr;
    };
    cache->saliente = extremo(desde, desde.duracion);
    cache->entrante = cache->saliente ? extremo(hacia, 0) : nullptr;
    if (!cache->entrante) {
      // No room for the ends: draw this frame the long way and try again on the next.
      porGrupo();
      return;
    }
    fundido = std::move(cache);
  }
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, fundido->saliente, 0, 0);
  cairo_paint(cr);
  cairo_set_source_surface(cr, fundido->entrante, 0, 0);
  cairo_paint_with_alpha(cr, alfa);
  cairo_restore(cr);
}

void Renderizador::dibujarFondo(cairo_t* cr, const nucleo::Diapositiva& d, const nucleo::Dimensiones& dims) {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, dims.ancho, dims.alto);
  fijarColor(cr, d.fondo);
  cairo_fill(cr);
  cairo_restore(cr);
}

void Renderizador::dibujarElemento(cairo_t* cr, const nucleo::Elemento& e, const EstadoElemento& s) {
  const double w = s.ancho;
  const double h = s.alto;
  // A box of no size, or a transform that is not finite, would put the context into an error
  // state that blanks everything drawn after it: such an element draws nothing.
  if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h) && std::isfinite(s.escala) && s.escala > 0)) return;
  cairo_matrix_t local;
  cairo_matrix_init_translate(&local, s.x + 0.5 * w, s.y + 0.5 * h);
  if (s.rotacion != 0) cairo_matrix_rotate(&local, s.rotacion * kPi / 180);
  cairo_matrix_translate(&local, -0.5 * w, -0.5 * h);
  if (s.escala != 1) {
    cairo_matrix_translate(&local, s.anclaX * w, s.anclaY * h);
    cairo_matrix_scale(&local, s.escala, s.escala);
    cairo_matrix_translate(&local, -s.anclaX * w, -s.anclaY * h);
  }
  cairo_matrix_t actual, total;
  cairo_get_matrix(cr, &actual);
  cairo_matrix_multiply(&total, &local, &actual);
  if (!matrizUtilizable(total)) return;

  cairo_save(cr);
  cairo_set_matrix(cr, &total);
  if (s.opacidad < 0.999) {
    recortarAlElemento(cr, w, h, margenContenido(e));
    cairo_push_group(cr);
    dibujarContenido(cr, e, w, h);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, s.opacidad);
  } else {
    dibujarContenido(cr, e, w, h);
  }
  cairo_restore(cr);
}

void Renderizador::dibujarContenido(cairo_t* cr, const nucleo::Elemento& e, double w, double h) {
  if (const nucleo::ContenidoTexto* t = e.texto()) {
    dibujarTexto(cr, *t, w, h);
  } else if (e.imagen()) {
    dibujarImagen(cr, e, w, h);
  } else if (const nucleo::ContenidoForma* f = e.forma()) {
    dibujarForma(cr, *f, w, h);
  }
}

void Renderizador::dibujarTexto(cairo_t* cr, const nucleo::ContenidoTexto& texto, double w, double h) {
  if (fuentes) fuentes->dibujarTexto(cr, texto, w, h);
}

void Renderizador::dibujarImagen(cairo_t* cr, const nucleo::Elemento& e, double w, double h) {
  if (!imagenes || !e.imagen()) return;
  const ImplImagenes::Entrada* imagen = imagenes->describir(e);
  if (!imagen) return;
  // A picture there was no memory for shows where it stands, never as nothing.
  auto marco = [&] {
    if (imagen->estado == Decodificacion::SinMemoria) dibujarMarcoImagen(cr, w, h);
  };
  if (imagen->estado != Decodificacion::Bien) return marco();
  // The box's size on the target; a picture drawn smaller than it is comes reduced to that size.
  double ax = w, ay = 0, bx = 0, by = h;
  cairo_user_to_device_distance(cr, &ax, &ay);
  cairo_user_to_device_distance(cr, &bx, &by);
  const double ancho = std::hypot(ax, ay);
  const double alto = std::hypot(bx, by);
  // Thinner than half a pixel it shows nothing, and cairo cannot filter a picture down that far.
  if (!(ancho >= 0.5 && alto >= 0.5)) return;
  cairo_surface_t* s = nullptr;
  if (ancho < imagen->ancho || alto < imagen->alto) {
    s = imagenes->obtenerAjustada(e, int(std::min(std::lround(ancho), 1L << 20)), int(std::min(std::lround(alto), 1L << 20)));
  } else {
    s = imagenes->obtener(e);
  }
  if (!s) return marco();
  const int sw = cairo_image_surface_get_width(s);
  const int sh = cairo_image_surface_get_height(s);
  if (sw <= 0 || sh <= 0 || !escalaUtilizable(cr, w / sw, h / sh)) return;
  cairo_save(cr);
  cairo_scale(cr, w / sw, h / sh);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

void Renderizador::dibujarMarcoImagen(cairo_t* cr, double w, double h) {
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.12);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  // One device pixel wide whatever the zoom.
  double grosor = 1, cero = 0;
  cairo_device_to_user_distance(cr, &grosor, &cero);
  cairo_set_line_width(cr, std::max(std::hypot(grosor, cero), 1e-6));
  cairo_stroke(cr);
  cairo_restore(cr);
}

void Renderizador::dibujarForma(cairo_t* cr, const nucleo::ContenidoForma& forma, double w, double h) {
  cairo_save(cr);
  cairo_new_path(cr);
  switch (uint8_t(forma.tipo)) {
    case 0:
      if (!escalaUtilizable(cr, 0.5 * w, 0.5 * h)) break;
      cairo_save(cr);
      cairo_translate(cr, 0.5 * w, 0.5 * h);
      cairo_scale(cr, 0.5 * w, 0.5 * h);
      cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
      cairo_restore(cr);
      cairo_close_path(cr);
      break;
    case 1:
    case 2: cairo_rectangle(cr, 0, 0, w, h); break;
    case 3:
      cairo_move_to(cr, 0.5 * w, 0);
      cairo_line_to(cr, w, h);
      cairo_line_to(cr, 0, h);
      cairo_close_path(cr);
      break;
    case 4:
      cairo_move_to(cr, 0.25 * w, 0);
      cairo_line_to(cr, 0.75 * w, 0);
      cairo_line_to(cr, w, h);
      cairo_line_to(cr, 0, h);
      cairo_close_path(cr);
      break;
    case 5:
      for (int i = 0; i < 10; ++i) {
        const double a = i * kPi / 5 - kPi / 2;
        const double r = i % 2 == 0 ? 0.5 : 0.19;
        const double px = (0.5 + r * std::cos(a)) * w;
        const double py = (0.5 + r * std::sin(a)) * h;
        if (i == 0) cairo_move_to(cr, px, py);
        else cairo_line_to(cr, px, py);
      }
      cairo_close_path(cr);
      break;
    case 6:
      cairo_move_to(cr, 0, 0.3 * h);
      cairo_line_to(cr, 0.6 * w, 0.3 * h);
      cairo_line_to(cr, 0.6 * w, 0);
      cairo_line_to(cr, w, 0.5 * h);
      cairo_line_to(cr, 0.6 * w, h);
      cairo_line_to(cr, 0.6 * w, 0.7 * h);
      cairo_line_to(cr, 0, 0.7 * h);
      cairo_close_path(cr);
      break;
    default: break;
  }
  fijarColor(cr, forma.relleno);
  if (forma.sinBorde) {
    cairo_fill(cr);
  } else {
    cairo_fill_preserve(cr);
    fijarColor(cr, forma.borde);
    cairo_set_line_width(cr, nucleo::grosorPixeles(forma.grosor));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace renderizador
