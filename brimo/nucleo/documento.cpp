/*
 * Carries the document through creation, opening, saving, autosaving and recovery, and tells
 * observers when its content changes. File operations touch the path and the modified flag only
 * after the serializer or the autosave helper reports success. Content changes pass through
 * registrarCambio, which takes a fresh revision before any observer runs, so an observer never
 * sees new content under an old number.
 */
#include "nucleo/documento.h"

#include <atomic>

#include "nucleo/autosave.h"
#include "nucleo/serializador.h"

namespace nucleo {

Documento::Documento() { nuevo(); }

void Documento::nuevo() {
  secciones.clear();
  ruta.clear();
  modificado = false;
  Seccion s;
  s.nodos.emplace_back(parrafoConFragmento());
  secciones.push_back(std::move(s));
  construirRutaAutosave();
  notificarObservadores();
}

int Documento::abrir(const std::string& r) {
  const std::string nueva = r;  // `r` may alias `ruta`
  const int codigo = Serializador::cargar(nueva, *this);
  if (codigo != kArchivoBien) return codigo;
  ruta = nueva;
  modificado = false;
  construirRutaAutosave();
  notificarObservadores();
  return kArchivoBien;
}

int Documento::guardar(const std::string& r) {
  const std::string nueva = r;
  const int codigo = Serializador::guardar(*this, nueva);
  if (codigo != kArchivoBien) return codigo;
  // Must run before construirRutaAutosave below: until then rutaAutosave still names the autosave
  // made under the old path. Observers are not called, as saving leaves the content as it was.
  Autosave::descartar(rutaAutosave);
  ruta = nueva;
  modificado = false;
  construirRutaAutosave();
  return kArchivoBien;
}

int Documento::guardar() {
  if (ruta.empty()) return kArchivoSinRuta;
  return guardar(ruta);
}

int Documento::guardarAutomatico() {
  if (rutaAutosave.empty()) construirRutaAutosave();
  return Autosave::guardar(*this, rutaAutosave);
}

bool Documento::hayRecuperacionPendiente() const { return Autosave::hayPendiente(rutaAutosave); }

int Documento::recuperarAutomatico() {
  const int codigo = Autosave::cargar(rutaAutosave, *this);
  if (codigo != kArchivoBien) return codigo;
  // Recovered content has not been saved to `ruta`, so it counts as modified, unlike content just
  // opened.
  modificado = true;
  notificarObservadores();
  return kArchivoBien;
}

void Documento::descartarAutomatico() { Autosave::descartar(rutaAutosave); }

void Documento::marcarModificado() {
  modificado = true;
  notificarObservadores();
}

void Documento::registrarCambio() {
  // One counter for all documents; a copy starts at its original's revision, as it has its content.
  static std::atomic<uint64_t> contador{0};
  // fetch_add returns the old value, so the first call gives 0 + 1 = 1. Relaxed order is enough,
  // as only the uniqueness of the number matters.
  revision_ = contador.fetch_add(1, std::memory_order_relaxed) + 1;
  // Resets the detail, so a change reported without its place reads as conocido = false.
  ultimo_ = Cambio{};
}

void Documento::marcarModificadoEn(size_t seccion, size_t desde, size_t quitados, size_t puestos) {
  // Read before registrarCambio moves it. The counter is shared by all documents, so this need not
  // be the new revision minus one.
  const uint64_t antes = revision_;
  modificado = true;
  registrarCambio();
  // Known before the observers run: they may ask for the pages at once.
  ultimo_ = Cambio{true, antes, seccion, desde, quitados, puestos};
  llamarObservadores();
}

void Documento::notificarObservadores() {
  registrarCambio();
  llamarObservadores();
}

void Documento::llamarObservadores() {
  // By index: the list must not grow while it is walked, and this keeps a misuse from crashing.
  const size_t n = observadores.size();
  for (size_t i = 0; i < n && i < observadores.size(); ++i) observadores[i]();
}

void Documento::registrarObservador(std::function<void()> observador) {
  // Calling an empty std::function throws, so one is never stored.
  if (observador) observadores.push_back(std::move(observador));
}

bool Documento::estaVacio() const {
  // Empty is the shape nuevo() builds: one section with one paragraph and no text in its runs. A
  // lone picture or a second blank paragraph already counts as content.
  if (secciones.size() != 1 || secciones[0].nodos.size() != 1) return false;
  const auto* p = std::get_if<Parrafo>(&secciones[0].nodos[0]);
  if (!p) return false;
  for (const Fragmento& f : p->fragmentos)
    if (!f.texto.empty()) return false;
  return true;
}

void Documento::construirRutaAutosave() { rutaAutosave = Autosave::generarRuta(ruta); }

}  // namespace nucleo
