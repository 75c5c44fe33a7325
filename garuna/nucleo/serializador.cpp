#include "nucleo/serializador.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <functional>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "shared/nucleo/binario.h"
#include "shared/nucleo/escritura_segura.h"

namespace nucleo {
namespace {

constexpr char kFirma[4] = {'G', 'R', 'N', '1'};
// Fields gather in memory up to this size before they go to the file.
constexpr size_t kTamVolcado = 1 << 16;

// Smallest size on disk of each record: an announced count must fit in what remains.
constexpr size_t kMinDiapositiva = 4 + 1 + 1 + 4 + 4 + 4;
constexpr size_t kMinGrupo = 8 + 4;
constexpr size_t kMinElemento = 8 + 8 + 5 * 8 + 4 + 8 + 20 + 20 + 4 + 1 + 10;
constexpr size_t kMinPista = 1 + 4;
constexpr size_t kMinPunto = 17;
constexpr size_t kMinFragmento = 4 + 4 + 4 + 1 + 4;
constexpr size_t kMinCanal = 4 + 8 + 4;
constexpr size_t kMinClip = 4 + 4 + 8 + 8;

// What the editor can produce; anything outside comes from a damaged or hostile file.
constexpr double kCoordenadaMaxima = 1e6;
constexpr double kLadoMinimo = 8;  // the smallest side a drag leaves
constexpr double kTiempoMaximo = 86400;
constexpr double kTransicionMaxima = 60;
constexpr float kTamanoMinimo = 1;
constexpr float kTamanoMaximo = 1000;
constexpr float kSangriaMaxima = 1000;

bool cuentaValida(zorvani::LectorBinario& l, uint32_t n, size_t minimo) {
  if (n > kLimiteArchivo) {
    l.fallar();
    return false;
  }
  return l.cuentaCabe(n, minimo);
}

bool escribirCuenta(SalidaPresentacion& s, size_t n) {
  if (!cabeEnArchivo(n)) return false;
  s.campos().u32(uint32_t(n));
  return true;
}

}  // namespace

// --- SalidaPresentacion ---

void SalidaPresentacion::volcar(bool forzar) {
  auto& buf = campos_.datos();
  if (buf.empty() || (!forzar && buf.size() < kTamVolcado)) return;
  if (archivo_) archivo_->escribir(buf.data(), buf.size());
  else if (memoria_) memoria_->insert(memoria_->end(), buf.begin(), buf.end());
  buf.clear();
}

void SalidaPresentacion::bloque(const uint8_t* datos, size_t n) {
  if (n == 0) return;
  volcar(true);
  if (archivo_) archivo_->escribir(datos, n);
  else if (memoria_) memoria_->insert(memoria_->end(), datos, datos + n);
}

bool SalidaPresentacion::fallo() const { return archivo_ ? archivo_->fallo() : memoria_ == nullptr; }

// --- Writers ---

bool Serializador::escribirString(SalidaPresentacion& s, const std::string& cadena) {
  if (!escribirCuenta(s, cadena.size())) return false;
  s.campos().bytes(cadena.data(), cadena.size());
  return true;
}

bool Serializador::escribirBlob(SalidaPresentacion& s, const BytesCompartidos& datos) {
  if (!escribirCuenta(s, datos.size())) return false;
  s.bloque(datos.data(), datos.size());
  return !s.fallo();
}

bool Serializador::escribirAnimacion(SalidaPresentacion& s, const AnimacionEntradaSalida& a) {
  auto& w = s.campos();
  w.logico(a.activa);
  w.u8(a.tipo);
  w.u8(a.direccion);
  w.u8(a.ancla);
  w.f64(a.inicio);
  w.f64(a.duracion);
  return true;
}

bool Serializador::escribirElemento(SalidaPresentacion& s, const Elemento& e) {
  auto& w = s.campos();
  w.u64(e.id);
  w.u64(e.grupo);
  w.f64(e.x);
  w.f64(e.y);
  w.f64(e.ancho);
  w.f64(e.alto);
  w.f64(e.rotacion);
  w.i32(e.capa);
  w.f64(e.opacidad);
  escribirAnimacion(s, e.entrada);
  escribirAnimacion(s, e.salida);
  if (!escribirCuenta(s, e.pistas.size())) return false;
  for (const CadenaPuntos& c : e.pistas) {
    w.u8(c.propiedad);
    if (!escribirCuenta(s, c.puntos.size())) return false;
    for (const PuntoAnimacion& p : c.puntos) {
      w.f64(p.tiempo);
      w.f64(p.valor);
      w.u8(uint8_t(p.interpolacion));
    }
    s.volcar();
  }
  w.u8(uint8_t(e.contenido.index()));
  if (const ContenidoTexto* t = e.texto()) {
    // On disk alignment and indent come before the runs.
    w.u8(uint8_t(t->rol));
    w.u8(t->alineacion);
    w.f32(t->sangria);
    if (!escribirCuenta(s, t->fragmentos.size())) return false;
    for (const Fragmento& f : t->fragmentos) {
      if (!escribirString(s, f.texto) || !escribirString(s, f.fuente)) return false;
      w.f32(f.tamano);
      w.u8(uint8_t((f.negrita ? 1 : 0) | (f.cursiva ? 2 : 0) | (f.subrayado ? 4 : 0)));
      w.u32(f.color);
      s.volcar();
    }
  } else if (const ContenidoImagen* im = e.imagen()) {
    if (!escribirString(s, im->formato)) return false;
    w.u32(im->ancho);
    w.u32(im->alto);
    if (!escribirBlob(s, im->datos)) return false;
  } else if (const ContenidoForma* f = e.forma()) {
    w.u8(uint8_t(f->tipo));
    w.u32(f->relleno);
    w.u32(f->borde);
    w.u8(f->grosor);
    w.logico(f->sinBorde);
  }
  s.volcar();
  return !s.fallo();
}

bool Serializador::escribirDiapositiva(SalidaPresentacion& s, const Diapositiva& d) {
  auto& w = s.campos();
  w.i32(d.duracion);
  w.u8(d.transicion.tipo);
  w.u8(d.transicion.direccion);
  w.u32(d.fondo);
  if (!escribirCuenta(s, d.grupos.size())) return false;
  for (const Grupo& g : d.grupos) {
    w.u64(g.id);
    if (!escribirString(s, g.nombre)) return false;
  }
  if (!escribirCuenta(s, d.elementos.size())) return false;
  for (const Elemento& e : d.elementos)
    if (!escribirElemento(s, e)) return false;
  return !s.fallo();
}

bool Serializador::escribirCanal(SalidaPresentacion& s, const CanalAudio& c) {
  auto& w = s.campos();
  if (!escribirString(s, c.nombre)) return false;
  w.f64(c.volumen);
  if (!escribirCuenta(s, c.clips.size())) return false;
  for (const ClipAudio& clip : c.clips) {
    if (!escribirString(s, clip.nombre) || !escribirBlob(s, clip.datos)) return false;
    w.f64(clip.inicio);
    w.f64(clip.duracion);
  }
  s.volcar();
  return !s.fallo();
}

namespace {

bool escribirPresentacion(SalidaPresentacion& s, const Presentacion& p) {
  auto& w = s.campos();
  w.bytes(kFirma, 4);
  w.u32(Serializador::kVersion);
  w.u64(p.siguienteId);
  w.u8(p.aspecto);
  w.f64(p.duracionTransicion);
  if (!escribirCuenta(s, p.diapositivas.size())) return false;
  for (const Diapositiva& d : p.diapositivas)
    if (!Serializador::escribirDiapositiva(s, d)) return false;
  if (!escribirCuenta(s, p.canales.size())) return false;
  for (const CanalAudio& c : p.canales)
    if (!Serializador::escribirCanal(s, c)) return false;
  s.volcar(true);
  return !s.fallo();
}

}  // namespace

int Serializador::guardar(const Presentacion& presentacion, const std::string& ruta) {
  if (ruta.empty()) return 5;
  // A temporary file beside the target, renamed over it in one step: the old file stays until the
  // new one is complete on disk, and stays on any failure.
  try {
    zorvani::EscrituraSegura archivo(ruta);
    if (!archivo.abrir()) return 3;
    SalidaPresentacion salida(&archivo);
    if (!escribirPresentacion(salida, presentacion)) return 3;  // the destructor removes the temporary
    salida.volcar(true);
    // Never a file the reader would refuse.
    if (archivo.escritos() > kMaxBytesPresentacion) return 3;
    return archivo.confirmar() ? 0 : 3;
  } catch (const std::bad_alloc&) {
    return 3;
  }
}

bool Serializador::serializar(const Presentacion& presentacion, std::vector<uint8_t>& bytes) {
  bytes.clear();
  SalidaPresentacion salida(&bytes);
  if (escribirPresentacion(salida, presentacion)) return true;
  bytes.clear();
  return false;
}

// --- Readers ---

bool Serializador::leerString(Entrada& e, std::string& cadena) {
  cadena = e.lector.cadena(kLimiteArchivo);
  return e.lector.bien();
}

bool Serializador::leerBlob(Entrada& e, BytesCompartidos& datos) {
  zorvani::LectorBinario& l = e.lector;
  const uint32_t n = l.u32();
  if (!l.bien() || n > kLimiteArchivo || n > l.restante()) {
    l.fallar();
    return false;
  }
  if (l.deArchivo()) {
    // Read from the file straight into the medium's own bytes.
    std::vector<uint8_t> propios(n);
    if (!l.bytes(propios.data(), n)) return false;
    datos = BytesCompartidos(std::move(propios));
    return true;
  }
  // A view into the bytes in memory: loading copies no media.
  datos = BytesCompartidos(e.duenio, l.posicion(), n);
  return l.saltar(n);
}

bool Serializador::leerAnimacion(Entrada& e, AnimacionEntradaSalida& a, uint32_t) {
  zorvani::LectorBinario& l = e.lector;
  a.activa = l.logico();
  a.tipo = l.u8();
  a.direccion = l.u8();
  a.ancla = l.u8();
  a.inicio = l.f64();
  a.duracion = l.f64();
  return l.bien();
}

bool Serializador::leerElemento(Entrada& e, Elemento& el, uint32_t version) {
  zorvani::LectorBinario& l = e.lector;
  el.id = l.u64();
  el.grupo = l.u64();
  el.x = l.f64();
  el.y = l.f64();
  el.ancho = l.f64();
  el.alto = l.f64();
  el.rotacion = l.f64();
  el.capa = l.i32();
  el.opacidad = l.f64();
  if (!leerAnimacion(e, el.entrada, version) || !leerAnimacion(e, el.salida, version)) return false;

  const uint32_t pistas = l.u32();
  if (!cuentaValida(l, pistas, kMinPista)) return false;
  el.pistas.reserve(pistas);
  for (uint32_t i = 0; i < pistas; ++i) {
    CadenaPuntos& c = el.pistas.emplace_back();
    c.propiedad = l.u8();
    const uint32_t puntos = l.u32();
    if (!cuentaValida(l, puntos, kMinPunto)) return false;
    c.puntos.reserve(puntos);
    for (uint32_t j = 0; j < puntos; ++j) {
      PuntoAnimacion& p = c.puntos.emplace_back();
      p.tiempo = l.f64();
      p.valor = l.f64();
      p.interpolacion = TipoInterpolacion(l.u8());
    }
    if (!l.bien()) return false;
  }

  switch (l.u8()) {
    case 0: {
      ContenidoTexto& t = el.contenido.emplace<ContenidoTexto>();
      t.rol = RolTexto(l.u8());
      t.alineacion = l.u8();
      t.sangria = l.f32();
      const uint32_t n = l.u32();
      if (!cuentaValida(l, n, kMinFragmento)) return false;
      t.fragmentos.reserve(n);
      for (uint32_t i = 0; i < n; ++i) {
        Fragmento& f = t.fragmentos.emplace_back();
        if (!leerString(e, f.texto) || !leerString(e, f.fuente)) return false;
        f.tamano = l.f32();
        const uint8_t estilo = l.u8();
        f.negrita = estilo & 1;
        f.cursiva = estilo & 2;
        f.subrayado = estilo & 4;
        f.color = l.u32();
      }
      break;
    }
    case 1: {
      ContenidoImagen& im = el.contenido.emplace<ContenidoImagen>();
      if (!leerString(e, im.formato)) return false;
      im.ancho = l.u32();
      im.alto = l.u32();
      if (!leerBlob(e, im.datos)) return false;
      break;
    }
    case 2: {
      ContenidoForma& f = el.contenido.emplace<ContenidoForma>();
      f.tipo = TipoForma(l.u8());
      f.relleno = l.u32();
      f.borde = l.u32();
      f.grosor = l.u8();
      f.sinBorde = l.logico();
      break;
    }
    default:
      l.fallar();
      return false;
  }
  return l.bien();
}

bool Serializador::leerDiapositiva(Entrada& e, Diapositiva& d, uint32_t version) {
  zorvani::LectorBinario& l = e.lector;
  d.duracion = l.i32();
  d.transicion.tipo = l.u8();
  d.transicion.direccion = l.u8();
  d.fondo = l.u32();
  const uint32_t grupos = l.u32();
  if (!cuentaValida(l, grupos, kMinGrupo)) return false;
  d.grupos.reserve(grupos);
  for (uint32_t i = 0; i < grupos; ++i) {
    Grupo& g = d.grupos.emplace_back();
    g.id = l.u64();
    if (!leerString(e, g.nombre)) return false;
  }
  const uint32_t elementos = l.u32();
  if (!cuentaValida(l, elementos, kMinElemento)) return false;
  d.elementos.reserve(elementos);
  for (uint32_t i = 0; i < elementos; ++i)
    if (!leerElemento(e, d.elementos.emplace_back(), version)) return false;
  return l.bien();
}

bool Serializador::leerCanal(Entrada& e, CanalAudio& c, uint32_t) {
  zorvani::LectorBinario& l = e.lector;
  if (!leerString(e, c.nombre)) return false;
  c.volumen = l.f64();
  const uint32_t clips = l.u32();
  if (!cuentaValida(l, clips, kMinClip)) return false;
  c.clips.reserve(clips);
  for (uint32_t i = 0; i < clips; ++i) {
    ClipAudio& clip = c.clips.emplace_back();
    if (!leerString(e, clip.nombre) || !leerBlob(e, clip.datos)) return false;
    clip.inicio = l.f64();
    clip.duracion = l.f64();
  }
  return l.bien();
}

namespace {

// Media with the same bytes (copies of one photo on many slides) come to share one buffer, so that
// they also share one decoded picture. Media that are views into the file keep the whole file
// alive; when the distinct media are a small part of it (copies, or a file padded with junk), each
// distinct one gets its own copy and the file's block is let go.
void compartirMedios(Presentacion& p, size_t tamArchivo) {
  std::vector<BytesCompartidos*> medios;
  for (Diapositiva& d : p.diapositivas)
    for (Elemento& e : d.elementos)
      if (ContenidoImagen* im = e.imagen()) medios.push_back(&im->datos);
  for (CanalAudio& c : p.canales)
    for (ClipAudio& clip : c.clips) medios.push_back(&clip.datos);
  // Only media whose size repeats can be copies: the others are never hashed.
  std::unordered_map<size_t, size_t> porTamano;
  for (const BytesCompartidos* b : medios) ++porTamano[b->size()];
  std::unordered_multimap<uint64_t, const BytesCompartidos*> vistos;
  size_t distintos = 0;
  for (BytesCompartidos* b : medios) {
    if (b->empty()) continue;
    if (porTamano[b->size()] < 2) {
      distintos += b->size();
      continue;
    }
    const uint64_t clave = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(b->data()), b->size()));
    const BytesCompartidos* igual = nullptr;
    for (auto [it, fin] = vistos.equal_range(clave); it != fin && !igual; ++it)
      if (*it->second == *b) igual = it->second;
    if (igual) {
      *b = *igual;
    } else {
      vistos.emplace(clave, b);
      distintos += b->size();
    }
  }
  if (distintos >= tamArchivo / 2) return;
  std::unordered_map<const uint8_t*, BytesCompartidos> copias;
  for (BytesCompartidos* b : medios) {
    if (b->empty()) continue;
    auto [it, nueva] = copias.try_emplace(b->data());
    if (nueva) it->second = BytesCompartidos(b->data(), b->size());
    *b = it->second;
  }
}

// Reads the whole presentation into `p`, which starts as a fresh object; `duenio` holds the bytes
// under a reader in memory. Bytes after the last channel are a damaged file.
bool leerPresentacion(zorvani::LectorBinario& l, std::shared_ptr<const void> duenio, Presentacion& p) {
  Serializador::Entrada e{l, std::move(duenio)};
  char firma[4];
  if (!l.bytes(firma, 4) || !std::equal(firma, firma + 4, kFirma)) return false;
  const uint32_t version = l.u32();
  if (!l.bien() || version != Serializador::kVersion) return false;

  p.diapositivas.clear();
  p.canales.clear();
  p.siguienteId = l.u64();
  p.aspecto = l.u8();
  p.duracionTransicion = l.f64();

  const uint32_t diapositivas = l.u32();
  if (!cuentaValida(l, diapositivas, kMinDiapositiva)) return false;
  p.diapositivas.reserve(diapositivas);
  for (uint32_t i = 0; i < diapositivas; ++i)
    if (!Serializador::leerDiapositiva(e, p.diapositivas.emplace_back(), version)) return false;

  const uint32_t canales = l.u32();
  if (!cuentaValida(l, canales, kMinCanal)) return false;
  p.canales.reserve(canales);
  for (uint32_t i = 0; i < canales; ++i)
    if (!Serializador::leerCanal(e, p.canales.emplace_back(), version)) return false;

  if (!l.bien() || p.diapositivas.empty() || l.restante() != 0) return false;
  Serializador::normalizar(p);
  return true;
}

}  // namespace

int Serializador::cargarMemoria(std::shared_ptr<const std::vector<uint8_t>> bytes, Presentacion& destino) {
  if (!bytes) return 2;
  try {
    Presentacion fresca;
    zorvani::LectorBinario l(*bytes);
    if (!leerPresentacion(l, bytes, fresca)) return 2;
    compartirMedios(fresca, bytes->size());
    fresca.ruta.clear();
    fresca.modificado = false;
    destino = std::move(fresca);
    return 0;
  } catch (const std::bad_alloc&) {
    return 2;  // memory for a believable count was not there; the target is untouched
  }
}

int Serializador::cargarMemoria(const uint8_t* datos, size_t tam, Presentacion& destino) {
  return cargarMemoria(std::make_shared<const std::vector<uint8_t>>(datos, datos + tam), destino);
}

int Serializador::cargar(const std::string& ruta, Presentacion& destino) {
  uint64_t tam = 0;
  bool noAbre = false;
  // Past the format's limit the file is refused before anything is read; below it, it is read as
  // the format asks, never whole, so a huge file that is mostly not a presentation costs no memory.
  const int fd = zorvani::abrirParaLeer(ruta, tam, noAbre, kMaxBytesPresentacion);
  if (fd < 0) return noAbre ? 1 : 2;
  int r = 2;
  try {
    zorvani::LectorBinario l(fd, tam);
    Presentacion fresca;
    if (leerPresentacion(l, nullptr, fresca)) {
      compartirMedios(fresca, 0);  // read from the file, every medium already has its own buffer
      fresca.ruta = ruta;
      fresca.modificado = false;
      destino = std::move(fresca);
      r = 0;
    }
  } catch (const std::bad_alloc&) {
    r = 2;  // memory for a believable count was not there; the target is untouched
  }
  close(fd);
  return r;
}

// --- Normalisation after a load ---

namespace {

double finito(double v, double defecto, double minimo, double maximo) {
  if (!std::isfinite(v)) return defecto;
  return std::clamp(v, minimo, maximo);
}

float finito(float v, float defecto, float minimo, float maximo) {
  if (!std::isfinite(v)) return defecto;
  return std::clamp(v, minimo, maximo);
}

void normalizarAnimacion(AnimacionEntradaSalida& a) {
  a.inicio = finito(a.inicio, 0.0, 0.0, kTiempoMaximo);
  a.duracion = finito(a.duracion, 0.5, 0.0, kTiempoMaximo);
}

void normalizarElemento(Elemento& e) {
  e.x = finito(e.x, 0.0, -kCoordenadaMaxima, kCoordenadaMaxima);
  e.y = finito(e.y, 0.0, -kCoordenadaMaxima, kCoordenadaMaxima);
  // A negative side comes from no edit; 0 stays, since a default element (and so a saved one) has it.
  if (!(e.ancho >= 0) || !std::isfinite(e.ancho)) e.ancho = kLadoMinimo;
  if (!(e.alto >= 0) || !std::isfinite(e.alto)) e.alto = kLadoMinimo;
  e.ancho = std::min(e.ancho, kCoordenadaMaxima);
  e.alto = std::min(e.alto, kCoordenadaMaxima);
  if (!std::isfinite(e.rotacion)) e.rotacion = 0;
  else if (std::fabs(e.rotacion) > kCoordenadaMaxima) e.rotacion = std::fmod(e.rotacion, 360.0);
  e.opacidad = finito(e.opacidad, 1.0, 0.0, 1.0);
  normalizarAnimacion(e.entrada);
  normalizarAnimacion(e.salida);
  for (CadenaPuntos& c : e.pistas) {
    for (PuntoAnimacion& p : c.puntos) {
      p.tiempo = finito(p.tiempo, 0.0, 0.0, kTiempoMaximo);
      p.valor = finito(p.valor, 0.0, -kCoordenadaMaxima, kCoordenadaMaxima);
    }
  }
  if (ContenidoTexto* t = e.texto()) {
    t->sangria = finito(t->sangria, 0.0f, -kSangriaMaxima, kSangriaMaxima);
    for (Fragmento& f : t->fragmentos) {
      if (!(f.tamano > 0)) f.tamano = 18;
      f.tamano = finito(f.tamano, 18.0f, kTamanoMinimo, kTamanoMaximo);
    }
  }
}

}  // namespace

void Serializador::normalizar(Presentacion& p) {
  p.duracionTransicion = finito(p.duracionTransicion, 0.7, 0.0, kTransicionMaxima);
  for (Diapositiva& d : p.diapositivas) {
    d.duracion = std::clamp<int32_t>(d.duracion, 1, int32_t(kTiempoMaximo));
    for (Elemento& e : d.elementos) normalizarElemento(e);
  }
  for (CanalAudio& c : p.canales) {
    c.volumen = finito(c.volumen, 1.0, 0.0, 1.0);
    for (ClipAudio& clip : c.clips) {
      clip.inicio = finito(clip.inicio, 0.0, 0.0, kTiempoMaximo);
      clip.duracion = finito(clip.duracion, 0.0, 0.0, kTiempoMaximo);
    }
  }

  // Ids: the counter ends above every id in use, and an element whose id is 0 or already taken
  // gets a fresh one, so that commands addressing elements by id find exactly one.
  std::unordered_set<uint64_t> usados;
  uint64_t maximo = 0;
  for (const Diapositiva& d : p.diapositivas) {
    for (const Grupo& g : d.grupos) {
      usados.insert(g.id);
      maximo = std::max(maximo, g.id);
    }
  }
  std::vector<Elemento*> sinId;
  for (Diapositiva& d : p.diapositivas) {
    for (Elemento& e : d.elementos) {
      if (e.id == 0 || !usados.insert(e.id).second) sinId.push_back(&e);
      maximo = std::max(maximo, e.id);
    }
  }
  if (maximo == std::numeric_limits<uint64_t>::max()) maximo = 0;  // no room above: search from 1
  p.siguienteId = std::max({p.siguienteId, maximo + 1, uint64_t(1)});
  for (Elemento* e : sinId) {
    while (p.siguienteId == 0 || usados.count(p.siguienteId)) ++p.siguienteId;
    e->id = p.siguienteId++;
    usados.insert(e->id);
  }
  // The counter wraps only in hostile files; it must still name a free id.
  while (p.siguienteId == 0 || usados.count(p.siguienteId)) ++p.siguienteId;
}

}  // namespace nucleo
