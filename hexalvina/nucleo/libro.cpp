/*
 * Manages a workbook's ordered sheets and the graph of links between cell ids. Each sheet is held
 * through its own pointer, so a Hoja keeps its address while the list grows. The graph is stored
 * in both directions: dependientes mirrors precedentes, so a change to one must be matched in the
 * other.
 */
#include "nucleo/libro.h"

#include <algorithm>

namespace nucleo {

// In a reference an empty sheet name means the formula's own sheet and apostrophes delimit a
// quoted name, so neither is accepted here.
bool nombreHojaValido(const std::string& nombre) {
  return !nombre.empty() && nombre.size() <= kMaxLongitudTexto && nombre.find('\'') == std::string::npos;
}

uint64_t Libro::nuevaIdentidad() {
  static uint64_t siguiente = 0;
  return ++siguiente;
}

Libro::Libro() { reiniciar(); }

Libro::Libro(const Libro& otro)
    : activa(otro.activa),
      ruta(otro.ruta),
      modificado(otro.modificado),
      dependientes(otro.dependientes),
      precedentes(otro.precedentes) {
  hojas.reserve(otro.hojas.size());
  for (const auto& h : otro.hojas) hojas.push_back(std::make_unique<Hoja>(*h));
}

Libro& Libro::operator=(const Libro& otro) {
  if (this != &otro) {
    // The copy is finished first, so if it throws this workbook is unchanged.
    Libro copia(otro);
    *this = std::move(copia);
  }
  return *this;
}

void Libro::reiniciar() {
  hojas.clear();
  limpiarGrafo();
  hojas.push_back(std::make_unique<Hoja>());
  activa = 0;
  ruta.clear();
  modificado = false;
  identidad_ = nuevaIdentidad();
}

int32_t Libro::indiceHoja(const std::string& nombre) const {
  for (size_t i = 0; i < hojas.size(); ++i)
    if (hojas[i]->nombre == nombre) return int32_t(i);
  return -1;
}

Hoja* Libro::agregarHoja() {
  if (!puedeAgregarHoja()) return nullptr;
  // With sheets "Hoja 1" and "Hoja 3" the search starts at 3, finds it taken and settles on 4.
  int64_t n = int64_t(hojas.size()) + 1;
  while (indiceHoja("Hoja " + std::to_string(n)) >= 0) ++n;
  auto nueva = std::make_unique<Hoja>();
  nueva->nombre = "Hoja " + std::to_string(n);
  hojas.push_back(std::move(nueva));
  modificado = true;
  return hojas.back().get();
}

bool Libro::eliminarHoja(int32_t indice) {
  if (hojas.size() < 2 || indice < 0 || size_t(indice) >= hojas.size()) return false;
  hojas.erase(hojas.begin() + indice);
  // With three sheets and activa 2, removing the last leaves activa 1.
  if (activa >= int32_t(hojas.size())) activa = int32_t(hojas.size()) - 1;
  modificado = true;
  return true;
}

bool Libro::renombrarHoja(int32_t indice, const std::string& nombre) {
  if (indice < 0 || size_t(indice) >= hojas.size() || !nombreHojaValido(nombre)) return false;
  const int32_t otra = indiceHoja(nombre);
  if (otra >= 0 && otra != indice) return false;
  hojas[size_t(indice)]->nombre = nombre;
  modificado = true;
  return true;
}

void Libro::quitarDependencias(uint64_t id) {
  const VistaIds lista = precedentes.de(id);
  if (lista.empty()) return;
  // Only links from id to its precedents go; ids that depend on it keep theirs. The loop needs the
  // list, so precedentes drops it afterwards.
  for (uint64_t p : lista) dependientes.quitar(p, id);
  precedentes.quitar(id);
}

void Libro::establecerPrecedentes(uint64_t id, const std::vector<uint64_t>& lista) {
  precedentes.reemplazar(
      id, lista, [&](uint64_t p) { dependientes.quitar(p, id); }, [&](uint64_t p) { dependientes.agregar(p, id); });
}

void Libro::limpiarGrafo() {
  dependientes.clear();
  precedentes.clear();
}

}  // namespace nucleo
