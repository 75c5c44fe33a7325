// The state of an element at a moment: keyframe tracks, then the exit, then the entry.
#include <algorithm>

#include "nucleo/presentacion.h"
#include "renderizador/renderizador.h"

namespace renderizador {

namespace {

// The first test also fails for NaN, which therefore comes out as 0.
double acotar01(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

// The distance from (x, y) to the position outside the slide that a slide animation uses.
void desplazamientoDeslizamiento(uint8_t direccion, const EstadoElemento& s, const nucleo::Dimensiones& dims,
                                 double& dx, double& dy) {
  // A direction outside 0 to 3 keeps this zero distance, so the element stays in place.
  dx = 0;
  dy = 0;
  // With x = 100 and ancho = 200, direction 0 gives -300: the element ends at x = -200, its right
  // edge on the slide's left edge.
  switch (direccion) {
    case 0: dx = -(s.ancho + s.x); break;
    case 1: dx = dims.ancho - s.x; break;
    case 2: dy = -(s.alto + s.y); break;
    case 3: dy = dims.alto - s.y; break;
    default: break;
  }
}

}  // namespace

double Renderizador::aplicarInterpolacion(nucleo::TipoInterpolacion tipo, double p) {
  return nucleo::aplicarInterpolacion(tipo, p);
}

// Holds the first value before the track and the last one after it. In between, the key that opens
// the segment decides the interpolation. The search relies on keys sorted by time.
double Renderizador::resolverValor(const nucleo::CadenaPuntos& pista, double t) {
  const auto& k = pista.puntos;
  if (k.empty()) return 0;
  if (t <= k.front().tiempo) return k.front().valor;
  if (t >= k.back().tiempo || k.size() == 1) return k.back().valor;
  for (size_t i = 0; i + 1 < k.size(); ++i) {
    if (k[i].tiempo <= t && t <= k[i + 1].tiempo) {
      const double d = k[i + 1].tiempo - k[i].tiempo;
      // A segment of zero length would divide by zero below.
      if (d <= 0) return k[i + 1].valor;
      const double p = aplicarInterpolacion(k[i].interpolacion, acotar01((t - k[i].tiempo) / d));
      // Keys of 10 at time 0 and 30 at time 2 give, at 0.5, a raw progress of 0.25; if the
      // interpolation leaves that unchanged, the value is 15.
      return k[i].valor + (k[i + 1].valor - k[i].valor) * p;
    }
  }
  return k.back().valor;
}

EstadoElemento Renderizador::resolverEstado(const nucleo::Elemento& e, double t, const nucleo::Dimensiones& dims) {
  EstadoElemento s;
  s.x = e.x;
  s.y = e.y;
  s.ancho = e.ancho;
  s.alto = e.alto;
  s.rotacion = e.rotacion;
  s.opacidad = acotar01(e.opacidad);
  // A negative time asks for the element at rest: no track or animation is applied.
  if (t < 0) return s;

  // Opacity and scale tracks multiply, while for position and rotation the last track wins. Two
  // opacity tracks at 0.5 on an element of opacity 0.8 give 0.2.
  double productoOpacidad = 1;
  bool hayOpacidad = false;
  for (const nucleo::CadenaPuntos& pista : e.pistas) {
    if (pista.puntos.empty()) continue;
    const double v = resolverValor(pista, t);
    switch (pista.propiedad) {
      case 0: s.x = v; break;
      case 1: s.y = v; break;
      case 2: s.escala *= v; break;
      case 3: s.rotacion = v; break;
      case 4:
        productoOpacidad *= acotar01(v);
        hayOpacidad = true;
        break;
      default: break;
    }
  }
  if (hayOpacidad) s.opacidad *= productoOpacidad;

  const nucleo::AnimacionEntradaSalida& salida = e.salida;
  if (salida.activa) {
    const double ini = salida.inicio;
    const double d = salida.duracion;
    // Type 0 is a cut: the element vanishes at the start time and the duration plays no part.
    if (salida.tipo == 0) {
      if (t >= ini) {
        s.visible = false;
        return s;
      }
    } else {
      // A finished exit returns here, so the entry cannot bring the element back.
      if (t >= ini + d) {
        s.visible = false;
        return s;
      }
      if (t >= ini && d > 0) {
        const double p = acotar01((t - ini) / d);
        switch (salida.tipo) {
          case 1: s.opacidad *= 1 - p; break;
          case 2: {
            double dx, dy;
            desplazamientoDeslizamiento(salida.direccion, s, dims, dx, dy);
            // The cube makes the exit start slowly: at half time only an eighth of the distance is
            // covered.
            s.x += dx * p * p * p;
            s.y += dy * p * p * p;
            break;
          }
          case 3:
            nucleo::fraccionAncla(salida.ancla, s.anclaX, s.anclaY);
            s.escala *= 1 - p * p * (3 - 2 * p);
            break;
          case 4: {
            // b is negative at first, so the element swells before it shrinks: p = 0.3 gives a
            // factor of about 1.08, p = 1 gives 0.
            const double b = 2.70158 * p * p * p - 1.70158 * p * p;
            s.escala *= (1 - b > 0) ? 1 - b : 0;
            break;
          }
          default: break;
        }
      }
    }
  }

  const nucleo::AnimacionEntradaSalida& entrada = e.entrada;
  if (entrada.activa) {
    const double ini = entrada.inicio;
    const double d = entrada.duracion;
    if (t < ini) {
      s.visible = false;
      return s;
    }
    if (entrada.tipo != 0 && t < ini + d && d > 0) {
      const double p = acotar01((t - ini) / d);
      const double q = 1 - p;
      switch (entrada.tipo) {
        case 1: s.opacidad *= p; break;
        case 2: {
          double dx, dy;
          desplazamientoDeslizamiento(entrada.direccion, s, dims, dx, dy);
          // Mirror of the exit: the full distance at the start, an eighth of it left at half time.
          // It adds to any shift the exit has already made.
          s.x += dx * q * q * q;
          s.y += dy * q * q * q;
          break;
        }
        case 3:
          nucleo::fraccionAncla(entrada.ancla, s.anclaX, s.anclaY);
          s.escala *= 1 - q * q * q;
          break;
        case 4: {
          const double r = p - 1;
          // Grows from 0, overshoots to about 1.08 at p = 0.7 and settles at 1.
          const double f = 1 + 2.70158 * r * r * r + 1.70158 * r * r;
          s.escala *= f > 0 ? f : 0;
          break;
        }
        default: break;
      }
    }
  }

  // Tracks alone can also hide an element, by bringing its scale or opacity down to almost
  // nothing.
  s.visible = s.escala > 0.001 && s.opacidad > 0.001;
  return s;
}

}  // namespace renderizador
