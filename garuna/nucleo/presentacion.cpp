/*
 * Implements the presentation model: equality, slide and element lookup, timing, id allocation and
 * readings of stored enumerations. Times add up from slide durations plus one common transition
 * length. Elements and groups draw their ids from a single sequence. Enumeration values are stored
 * raw and pass through bounded readers when used, so an unknown value acts as a fixed default. The
 * label functions use the same defaults, so the text shown agrees with the behaviour.
 */
#include "nucleo/presentacion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nucleo {

Dimensiones dimensiones(uint8_t aspecto) {
  switch (aspecto) {
    case 1: return {1024, 768};
    case 2: return {720, 1280};
    // Any other value, 0 included, means the wide 1280 x 720 slide.
    default: return {1280, 720};
  }
}

// --- Equality, field by field (the file round-trip is checked with it) ---

bool AnimacionEntradaSalida::operator==(const AnimacionEntradaSalida& o) const {
  return activa == o.activa && tipo == o.tipo && direccion == o.direccion && ancla == o.ancla &&
         inicio == o.inicio && duracion == o.duracion;
}

bool PuntoAnimacion::operator==(const PuntoAnimacion& o) const {
  return tiempo == o.tiempo && valor == o.valor && interpolacion == o.interpolacion;
}

bool Fragmento::operator==(const Fragmento& o) const {
  return texto == o.texto && fuente == o.fuente && tamano == o.tamano && negrita == o.negrita &&
         cursiva == o.cursiva && subrayado == o.subrayado && color == o.color;
}

bool ContenidoTexto::operator==(const ContenidoTexto& o) const {
  return rol == o.rol && fragmentos == o.fragmentos && alineacion == o.alineacion && sangria == o.sangria;
}

bool ContenidoImagen::operator==(const ContenidoImagen& o) const {
  return formato == o.formato && ancho == o.ancho && alto == o.alto && datos == o.datos;
}

bool ContenidoForma::operator==(const ContenidoForma& o) const {
  return tipo == o.tipo && relleno == o.relleno && borde == o.borde && grosor == o.grosor &&
         sinBorde == o.sinBorde;
}

// The id and group count too, so a duplicate given a new id differs from its source.
bool Elemento::operator==(const Elemento& o) const {
  return id == o.id && grupo == o.grupo && x == o.x && y == o.y && ancho == o.ancho && alto == o.alto &&
         rotacion == o.rotacion && capa == o.capa && opacidad == o.opacidad && entrada == o.entrada &&
         salida == o.salida && pistas == o.pistas && contenido == o.contenido;
}

bool Diapositiva::operator==(const Diapositiva& o) const {
  return duracion == o.duracion && transicion == o.transicion && fondo == o.fondo &&
         elementos == o.elementos && grupos == o.grupos;
}

bool ClipAudio::operator==(const ClipAudio& o) const {
  return nombre == o.nombre && inicio == o.inicio && duracion == o.duracion && datos == o.datos;
}

bool CanalAudio::operator==(const CanalAudio& o) const {
  return nombre == o.nombre && volumen == o.volumen && clips == o.clips;
}

// Tests every count and length one by one with the size overload; a single one that does not fit
// rejects the element. Shapes add no variable-length data, so for them the tracks decide.
bool cabeEnArchivo(const Elemento& e) {
  if (!cabeEnArchivo(e.pistas.size())) return false;
  for (const CadenaPuntos& c : e.pistas)
    if (!cabeEnArchivo(c.puntos.size())) return false;
  if (const ContenidoTexto* t = e.texto()) {
    if (!cabeEnArchivo(t->fragmentos.size())) return false;
    for (const Fragmento& f : t->fragmentos)
      if (!cabeEnArchivo(f.texto.size()) || !cabeEnArchivo(f.fuente.size())) return false;
  } else if (const ContenidoImagen* im = e.imagen()) {
    return cabeEnArchivo(im->datos.size()) && cabeEnArchivo(im->formato.size());
  }
  return true;
}

bool cabeEnArchivo(const ClipAudio& c) {
  return cabeEnArchivo(c.nombre.size()) && cabeEnArchivo(c.datos.size());
}

// --- Diapositiva ---

int32_t Diapositiva::duracionMinima() const {
  // Finds the latest end among active animations and tracks, rounded up to whole seconds: an
  // entrance at 1.5 lasting 0.7 ends at 2.2 and needs 3. A slide with no animation needs 1.
  double m = 0;
  for (const Elemento& e : elementos) {
    if (e.entrada.activa) m = std::max(m, e.entrada.inicio + e.entrada.duracion);
    if (e.salida.activa) m = std::max(m, e.salida.inicio + e.salida.duracion);
    // Only the last point is read, so the points of a track must be in time order.
    for (const CadenaPuntos& c : e.pistas)
      if (!c.puntos.empty()) m = std::max(m, c.puntos.back().tiempo);
  }
  // NaN fails every comparison and stays out of m; the cap keeps the conversion defined.
  const double techo = std::ceil(m);
  if (!(techo >= 1)) return 1;
  if (techo >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return int32_t(techo);
}

// Linear search; the first match wins and null means not found. The pointer refers into elementos,
// so adding or removing elements can invalidate it.
Elemento* Diapositiva::buscarElemento(uint64_t id) {
  for (Elemento& e : elementos)
    if (e.id == id) return &e;
  return nullptr;
}

const Elemento* Diapositiva::buscarElemento(uint64_t id) const {
  // The cast is harmless because the non-const version only reads; it lets both share one search.
  return const_cast<Diapositiva*>(this)->buscarElemento(id);
}

Grupo* Diapositiva::buscarGrupo(uint64_t id) {
  for (Grupo& g : grupos)
    if (g.id == id) return &g;
  return nullptr;
}

const Grupo* Diapositiva::buscarGrupo(uint64_t id) const {
  return const_cast<Diapositiva*>(this)->buscarGrupo(id);
}

// Orders by capa without touching elementos. The stable sort keeps list order among equals: layers
// 2, 0, 2 give the second element, then the first, then the third. The pointers are valid only
// while elementos is unchanged.
std::vector<const Elemento*> Diapositiva::elementosOrdenados() const {
  std::vector<const Elemento*> orden;
  orden.reserve(elementos.size());
  for (const Elemento& e : elementos) orden.push_back(&e);
  std::stable_sort(orden.begin(), orden.end(),
                   [](const Elemento* a, const Elemento* b) { return a->capa < b->capa; });
  return orden;
}

// --- Presentacion ---

namespace {

CanalAudio canalNuevo(std::string nombre) {
  CanalAudio c;
  c.nombre = std::move(nombre);
  return c;
}

}  // namespace

// A new presentation already has one slide and two audio channels. eliminarDiapositiva refuses to
// remove the last slide, so callers can rely on having one.
Presentacion::Presentacion() : diapositivas(1) {
  canales.push_back(canalNuevo("Música"));
  canales.push_back(canalNuevo("Voz"));
}

// The reference returned here can dangle once slides are added or removed again.
Diapositiva& Presentacion::agregarDiapositiva() {
  diapositivas.emplace_back();
  modificado = true;
  return diapositivas.back();
}

Diapositiva& Presentacion::insertarDiapositiva(uint64_t indice) {
  // An index past the end appends: with 3 slides, 9 becomes 3.
  const size_t pos = size_t(std::min<uint64_t>(indice, diapositivas.size()));
  modificado = true;
  return *diapositivas.emplace(diapositivas.begin() + std::ptrdiff_t(pos));
}

void Presentacion::eliminarDiapositiva(uint64_t indice) {
  if (indice >= diapositivas.size() || diapositivas.size() <= 1) return;
  diapositivas.erase(diapositivas.begin() + std::ptrdiff_t(indice));
  modificado = true;
}

CanalAudio& Presentacion::agregarCanal() {
  // The number comes from the current channel count, so the first channel added to a new
  // presentation is "Pista 3".
  canales.push_back(canalNuevo("Pista " + std::to_string(canales.size() + 1)));
  modificado = true;
  return canales.back();
}

// Each slide's transition follows it, except after the last one. Slides of 5 and 3 s with a 1 s
// transition after the first total 9 s.
double Presentacion::duracionTotal() const {
  double total = 0;
  for (size_t i = 0; i < diapositivas.size(); ++i) {
    total += diapositivas[i].duracion;
    if (i + 1 < diapositivas.size() && diapositivas[i].transicion.tipo != 0) total += duracionTransicion;
  }
  return total;
}

// Sums the slides before indice with their transitions; in the example of 5 and 3 s, slide 1
// starts at 6. An index past the end is cut to the slide count, and then the last slide's
// transition is counted as well, unlike in duracionTotal.
double Presentacion::inicioDiapositiva(uint64_t indice) const {
  const size_t fin = size_t(std::min<uint64_t>(indice, diapositivas.size()));
  double t = 0;
  for (size_t j = 0; j < fin; ++j) {
    t += diapositivas[j].duracion;
    if (diapositivas[j].transicion.tipo != 0) t += duracionTransicion;
  }
  return t;
}

bool Presentacion::existeId(uint64_t id) const {
  // 0 stands for no id and is never reported as taken.
  if (id == 0) return false;
  for (const Diapositiva& d : diapositivas) {
    if (d.buscarElemento(id) || d.buscarGrupo(id)) return true;
  }
  return false;
}

// Covers groups as well as elements; 0 means there are no ids at all.
uint64_t Presentacion::idMaximo() const {
  uint64_t m = 0;
  for (const Diapositiva& d : diapositivas) {
    for (const Elemento& e : d.elementos) m = std::max(m, e.id);
    for (const Grupo& g : d.grupos) m = std::max(m, g.id);
  }
  return m;
}

// Skips ids already present, whatever the counter says: with the counter at 7 and ids 7 and 8 in
// use, it returns 9 and leaves 10. The search walks every slide for each candidate.
uint64_t Presentacion::tomarId() {
  if (siguienteId == 0) siguienteId = 1;
  while (existeId(siguienteId)) ++siguienteId;
  return siguienteId++;
}

// Leaves out modificado, which is about saving and not content, but includes the id counter.
bool Presentacion::mismoContenido(const Presentacion& o) const {
  return aspecto == o.aspecto && diapositivas == o.diapositivas && canales == o.canales &&
         duracionTransicion == o.duracionTransicion && siguienteId == o.siguienteId;
}

// --- Checked enumerations ---

uint8_t tipoTransicion(const Transicion& t) { return enumAcotado(t.tipo, kTiposTransicion, 0); }
// An unknown transition direction reads as 1, while an animation direction falls back to 0.
// nombreDireccion and the entrance and exit labels below follow the same split.
uint8_t direccionTransicion(const Transicion& t) { return enumAcotado(t.direccion, kDirecciones, 1); }
uint8_t tipoAnimacion(const AnimacionEntradaSalida& a) { return enumAcotado(a.tipo, kTiposAnimacion, 1); }
uint8_t direccionAnimacion(const AnimacionEntradaSalida& a) { return enumAcotado(a.direccion, kDirecciones, 0); }
uint8_t anclaAnimacion(const AnimacionEntradaSalida& a) { return enumAcotado(a.ancla, kAnclas, 4); }

// Anchors number a 3 x 3 grid row by row from the top left. Anchor 5 gives column 2 and row 1, so
// (1, 0.5), the middle of the right edge; unknown values use 4, the centre.
void fraccionAncla(uint8_t ancla, double& fx, double& fy) {
  const uint8_t a = enumAcotado(ancla, kAnclas, 4);
  fx = (a % 3) * 0.5;
  fy = (a / 3) * 0.5;
}

uint8_t propiedadPista(const CadenaPuntos& c) { return enumAcotado(c.propiedad, kPropiedades, 0); }
// propiedadPista hides an unknown property behind 0, so this is the way to tell a real 0 from a
// bad value.
bool pistaValida(const CadenaPuntos& c) { return c.propiedad < kPropiedades; }

TipoInterpolacion interpolacion(const PuntoAnimacion& p) {
  return TipoInterpolacion(enumAcotado(uint8_t(p.interpolacion), kInterpolaciones, 0));
}

// Maps progress to eased progress; every curve keeps 0 at 0 and 1 at 1. At u = 0.25, Lineal gives
// 0.25, CubicaEntrada about 0.016, CubicaSalida about 0.578 and Suave about 0.156.
double aplicarInterpolacion(TipoInterpolacion t, double u) {
  if (!(u > 0)) u = 0;  // NaN también
  if (u > 1) u = 1;
  switch (TipoInterpolacion(enumAcotado(uint8_t(t), kInterpolaciones, 0))) {
    case TipoInterpolacion::CubicaEntrada: return u * u * u;
    case TipoInterpolacion::CubicaSalida: {
      const double v = 1 - u;
      return 1 - v * v * v;
    }
    case TipoInterpolacion::Suave: return u * u * (3 - 2 * u);
    case TipoInterpolacion::Lineal: break;
  }
  return u;
}

RolTexto rol(const ContenidoTexto& t) { return RolTexto(enumAcotado(uint8_t(t.rol), kRoles, 4)); }
uint8_t alineacion(const ContenidoTexto& t) { return enumAcotado(t.alineacion, kAlineaciones, 0); }
TipoForma tipoForma(const ContenidoForma& f) { return TipoForma(enumAcotado(uint8_t(f.tipo), kTiposForma, 2)); }
uint8_t grosor(const ContenidoForma& f) { return enumAcotado(f.grosor, kGrosores, 1); }

double grosorPixeles(uint8_t g) {
  static constexpr double kPixeles[kGrosores] = {1.5, 3.0, 6.0};
  // The bounded index keeps the read inside the table; an unknown thickness draws as 3 px.
  return kPixeles[enumAcotado(g, kGrosores, 1)];
}

namespace {

// N comes from the table itself, so the bound follows its length. defecto is not checked and must
// be a valid index.
template <size_t N>
const char* etiqueta(const char* const (&tabla)[N], uint8_t v, uint8_t defecto) {
  return tabla[v < N ? v : defecto];
}

}  // namespace

// Like the other label functions, returns a pointer to a string literal: it stays valid for the
// whole run and must not be freed. The table order must match the enumeration.
const char* nombreRol(RolTexto r) {
  static const char* const k[] = {"Título 1", "Título 2", "Título 3", "Título 4", "Párrafo"};
  return etiqueta(k, uint8_t(r), 4);
}

const char* nombreAlineacion(uint8_t a) {
  static const char* const k[] = {"Izquierda", "Centro", "Derecha", "Justificado"};
  return etiqueta(k, a, 0);
}

const char* nombreTipoForma(TipoForma t) {
  static const char* const k[] = {"Círculo", "Cuadrado", "Rectángulo", "Triángulo",
                                  "Trapecio", "Estrella", "Flecha"};
  return etiqueta(k, uint8_t(t), 2);
}

const char* nombreGrosor(uint8_t g) {
  static const char* const k[] = {"Delgado", "Normal", "Grueso"};
  return etiqueta(k, g, 1);
}

const char* nombreTransicion(uint8_t tipo) {
  static const char* const k[] = {"Corte", "Fundido", "Deslizamiento"};
  return etiqueta(k, tipo, 0);
}

const char* nombreDireccion(uint8_t d) {
  static const char* const k[] = {"Izquierda", "Derecha", "Arriba", "Abajo"};
  return etiqueta(k, d, 1);
}

const char* nombreAnimacion(uint8_t tipo) {
  static const char* const k[] = {"Corte", "Fundido", "Deslizamiento", "Crecer", "Rebote"};
  return etiqueta(k, tipo, 1);
}

// Same codes as nombreDireccion, worded for an entrance; the exit version says where the element
// goes instead.
const char* nombreDireccionEntrada(uint8_t d) {
  static const char* const k[] = {"Desde la izquierda", "Desde la derecha", "Desde arriba", "Desde abajo"};
  return etiqueta(k, d, 0);
}

const char* nombreDireccionSalida(uint8_t d) {
  static const char* const k[] = {"Hacia la izquierda", "Hacia la derecha", "Hacia arriba", "Hacia abajo"};
  return etiqueta(k, d, 0);
}

}  // namespace nucleo
