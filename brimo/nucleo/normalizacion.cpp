/*
 * Brings a section's values into the ranges the editor works with, changing them in place.
 * normalizarSeccion settles the page size, then the margins that depend on it, then the nodes by
 * kind, and last the header and footer. Paragraphs in cells and text boxes go through the same
 * normalizarParrafo as those of the body. Non-finite numbers are replaced before clamping, because
 * std::clamp does not repair a NaN.
 */
#include "nucleo/normalizacion.h"

#include <algorithm>
#include <cmath>

namespace nucleo {

namespace {

// Largest length kept from a file: 5 m of paper, far beyond any page the editor shows.
constexpr float kLongitudMaxima = 14400.0f;
// The smallest page side kept (half an inch): below it margins scaled into a subnormal page never
// settled, and each load shrank them again.
constexpr float kPaginaMinima = 36.0f;

float finitoO(float v, float porDefecto) { return std::isfinite(v) ? v : porDefecto; }

// An infinite value takes the default, not the maximum. Finite ones are clamped: -5 becomes 0 and
// 20000 becomes 14400.
float longitud(float v, float porDefecto) {
  v = finitoO(v, porDefecto);
  return std::clamp(v, 0.0f, kLongitudMaxima);
}

// Keeps the sign, unlike longitud, since offsets and indents may be negative: -20000 becomes
// -14400.
float desplazamiento(float v) { return std::clamp(finitoO(v, 0.0f), -kLongitudMaxima, kLongitudMaxima); }

ModoAjuste ajusteValido(ModoAjuste m) { return uint8_t(m) <= 3 ? m : ModoAjuste::EnLinea; }

void normalizarFormato(Formato& f) {
  // The editor applies sizes of 4 to 200 points only.
  f.tamano = std::isfinite(f.tamano) ? std::clamp(f.tamano, 4.0f, 200.0f) : 12.0f;
  if (f.posicion > 2) f.posicion = 0;
}

void normalizarCuadro(CuadroTexto& c) {
  c.x = desplazamiento(c.x);
  c.y = desplazamiento(c.y);
  c.ancho = longitud(c.ancho, 0.0f);
  c.alto = longitud(c.alto, 0.0f);
  normalizarParrafo(c.parrafo);
}

void normalizarImagen(NodoImagen& img) {
  img.ancho = longitud(img.ancho, 0.0f);
  img.alto = longitud(img.alto, 0.0f);
  // The sign tests come first, as a negative side would convert to a huge unsigned number. The
  // product is taken in 64 bits: 50000 × 50000 × 4 is 10,000,000,000, too large for 32.
  const bool coherente = img.anchoPx >= 0 && img.altoPx >= 0 &&
                         uint64_t(img.anchoPx) * uint64_t(img.altoPx) * 4u == img.pixeles.size();
  // The node keeps its place, its size on the page and its text box; only the pixels go. Zero
  // sides match the empty buffer, so the next pass finds it coherent.
  if (!coherente) {
    img.pixeles.clear();
    img.anchoPx = img.altoPx = 0;
  }
  img.modoAjuste = ajusteValido(img.modoAjuste);
  normalizarCuadro(img.cuadro);
}

void normalizarForma(NodoForma& f) {
  if (int32_t(f.tipo) < 0 || int32_t(f.tipo) > 6) f.tipo = TipoForma::Circulo;
  f.ancho = longitud(f.ancho, 0.0f);
  f.alto = longitud(f.alto, 0.0f);
  f.grosorBorde = std::clamp(f.grosorBorde, 0, 1000);
  float r = finitoO(f.rotacion, 0.0f);
  // Angles from 0 to 360 stay as they are, so 360 does not turn into 0. Outside that, 725 becomes
  // 5, and -90 stays -90 after fmod, then becomes 270.
  if (r < 0.0f || r > 360.0f) {
    r = std::fmod(r, 360.0f);
    if (r < 0.0f) r += 360.0f;
  }
  f.rotacion = r;
  f.modoAjuste = ajusteValido(f.modoAjuste);
  normalizarCuadro(f.cuadro);
}

void normalizarTabla(NodoTabla& t) {
  t.altoMinimo = longitud(t.altoMinimo, 22.0f);
  for (float& a : t.anchos) a = longitud(a, 0.0f);
  for (float& a : t.altos) a = longitud(a, 0.0f);
  // Must come before the loop: it gives celdas its final size, so cells added here are normalised
  // too.
  repararCombinaciones(t);
  for (auto& fila : t.celdas) {
    for (CeldaTabla& c : fila) {
      if (uint8_t(c.alineacionV) > 2) c.alineacionV = AlineacionCeldaV::Arriba;
      normalizarParrafo(c.parrafo);
    }
  }
}

// Two margins that leave no room for text are scaled back to half of the page.
void margenesDentro(float& a, float& b, float pagina) {
  if (a + b < pagina) return;
  // Keeps the proportion of the margins. On a page of 600 with margins 400 and 800, the factor is
  // 300 / 1200 = 0.25, giving 100 and 200. The sum is not zero here, because the page is at least
  // kPaginaMinima.
  const float f = (pagina * 0.5f) / (a + b);
  a *= f;
  b *= f;
}

}  // namespace

void normalizarParrafo(Parrafo& p) {
  // The enum has a fixed underlying type and can hold any int32_t, so its range is tested as a
  // number.
  if (int32_t(p.alineacion) < 0 || int32_t(p.alineacion) > 3) p.alineacion = AlineacionParrafo::Izquierda;
  p.espacioAntes = longitud(p.espacioAntes, 0.0f);
  p.espacioDespues = longitud(p.espacioDespues, 0.0f);
  p.interlineado = std::isfinite(p.interlineado) ? std::clamp(p.interlineado, 0.5f, 5.0f) : 1.15f;
  p.sangriaPrimera = desplazamiento(p.sangriaPrimera);
  p.sangriaIzquierda = desplazamiento(p.sangriaIzquierda);
  p.sangriaDerecha = desplazamiento(p.sangriaDerecha);
  for (Fragmento& f : p.fragmentos) normalizarFormato(f.formato);
}

void normalizarSeccion(Seccion& s) {
  const Seccion def;
  s.ancho = finitoO(s.ancho, def.ancho);
  s.alto = finitoO(s.alto, def.alto);
  // Zero and negative sides take the default size; clamping alone would make them 36 points. A
  // small positive side such as 10 is raised to 36.
  if (s.ancho <= 0.0f) s.ancho = def.ancho;
  if (s.alto <= 0.0f) s.alto = def.alto;
  s.ancho = std::clamp(s.ancho, kPaginaMinima, kLongitudMaxima);
  s.alto = std::clamp(s.alto, kPaginaMinima, kLongitudMaxima);
  s.margenSuperior = longitud(s.margenSuperior, def.margenSuperior);
  s.margenInferior = longitud(s.margenInferior, def.margenInferior);
  s.margenIzquierdo = longitud(s.margenIzquierdo, def.margenIzquierdo);
  s.margenDerecho = longitud(s.margenDerecho, def.margenDerecho);
  // Needs finite margins and the final page size, so it follows both.
  margenesDentro(s.margenIzquierdo, s.margenDerecho, s.ancho);
  margenesDentro(s.margenSuperior, s.margenInferior, s.alto);
  for (Nodo& n : s.nodos) {
    if (auto* p = std::get_if<Parrafo>(&n)) normalizarParrafo(*p);
    else if (auto* i = std::get_if<NodoImagen>(&n)) normalizarImagen(*i);
    else if (auto* f = std::get_if<NodoForma>(&n)) normalizarForma(*f);
    else normalizarTabla(std::get<NodoTabla>(n));
  }
  // A section without blocks gives the caret nowhere to stand.
  if (s.nodos.empty()) s.nodos.emplace_back(parrafoConFragmento());
  // Done whatever conEncabezadoPie says, as the two paragraphs are stored and compared even when
  // it is off.
  normalizarParrafo(s.encabezado);
  normalizarParrafo(s.pie);
}

// Rebuilds cubierta from the spans and ignores its stored value. Afterwards a cell is either an
// anchor or covered by exactly one anchor's rectangle.
void repararCombinaciones(NodoTabla& t) {
  t.filas = std::clamp(t.filas, 1, kMaxFilasTabla);
  t.columnas = std::clamp(t.columnas, 1, kMaxColumnasTabla);
  const size_t nf = size_t(t.filas), nc = size_t(t.columnas);
  t.celdas.resize(nf);
  for (auto& fila : t.celdas) fila.resize(nc);
  if (t.altos.size() != nf) t.altos.resize(nf, 0.0f);

  // Claim cells anchor by anchor in reading order; a span that would take a claimed cell is cut
  // to the largest rectangle that does not.
  std::vector<uint8_t> tomada(nf * nc, 0);
  for (size_t f = 0; f < nf; ++f) {
    for (size_t c = 0; c < nc; ++c) {
      CeldaTabla& celda = t.celdas[f][c];
      // An earlier anchor owns this cell. Its paragraph is kept, but its span goes back to 1 × 1
      // so that it claims nothing.
      if (tomada[f * nc + c]) {
        celda.cubierta = true;
        celda.filasAbarcadas = celda.columnasAbarcadas = 1;
        continue;
      }
      celda.cubierta = false;
      // Cuts the span at the table's edge: in column 2 of 4, counted from 0, a span of 5 becomes
      // 2. Zero and negative spans become 1.
      size_t ancho = size_t(std::clamp<int64_t>(celda.columnasAbarcadas, 1, int64_t(nc - c)));
      size_t alto = size_t(std::clamp<int64_t>(celda.filasAbarcadas, 1, int64_t(nf - f)));
      // Width is settled on the anchor's own row before height is tried. If cell (0,1) spans two
      // rows, it has claimed (1,1); cell (1,0) asking for 2 × 2 in a table of 3 rows then gets
      // width 1 and keeps height 2.
      for (size_t k = 1; k < ancho; ++k)
        if (tomada[f * nc + c + k]) {
          ancho = k;
          break;
        }
      for (size_t r = 1; r < alto; ++r) {
        bool libre = true;
        for (size_t k = 0; k < ancho && libre; ++k) libre = !tomada[(f + r) * nc + c + k];
        if (!libre) {
          alto = r;
          break;
        }
      }
      celda.filasAbarcadas = int32_t(alto);
      celda.columnasAbarcadas = int32_t(ancho);
      // Marks the rectangle once both sizes are final. The loop meets the marked cells later in
      // reading order and turns them into covered ones.
      for (size_t r = 0; r < alto; ++r)
        for (size_t k = 0; k < ancho; ++k) tomada[(f + r) * nc + c + k] = 1;
    }
  }
}

}  // namespace nucleo
