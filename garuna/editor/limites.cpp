/*
 * Decides whether an element may enter the model by walking its tracks, text and image;
 * Editor::insertarElemento calls elementoAdmisible and returns 0 when it fails.
 */
#include "editor/limites.h"

#include <cmath>

#include "nucleo/presentacion.h"

namespace editor {

namespace {

bool finita(const nucleo::AnimacionEntradaSalida& a) {
  return std::isfinite(a.inicio) && std::isfinite(a.duracion);
}

}  // namespace

// Each count and length is tested against the limit on its own, not their sum. An element with
// neither text nor image has only its tracks checked.
bool elementoCabeEnArchivo(const nucleo::Elemento& e) {
  if (!nucleo::cabeEnArchivo(e.pistas.size())) return false;
  for (const nucleo::CadenaPuntos& c : e.pistas)
    if (!nucleo::cabeEnArchivo(c.puntos.size())) return false;
  if (const nucleo::ContenidoTexto* t = e.texto()) {
    if (!nucleo::cabeEnArchivo(t->fragmentos.size())) return false;
    for (const nucleo::Fragmento& f : t->fragmentos)
      if (!nucleo::cabeEnArchivo(f.texto.size()) || !nucleo::cabeEnArchivo(f.fuente.size()))
        return false;
  }
  if (const nucleo::ContenidoImagen* i = e.imagen())
    return nucleo::cabeEnArchivo(i->datos.size()) && nucleo::cabeEnArchivo(i->formato.size());
  return true;
}

bool valoresFinitos(const nucleo::Elemento& e) {
  if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.ancho) ||
      !std::isfinite(e.alto) || !std::isfinite(e.rotacion) || !std::isfinite(e.opacidad))
    return false;
  if (!finita(e.entrada) || !finita(e.salida)) return false;
  for (const nucleo::CadenaPuntos& c : e.pistas)
    for (const nucleo::PuntoAnimacion& p : c.puntos)
      if (!std::isfinite(p.tiempo) || !std::isfinite(p.valor)) return false;
  if (const nucleo::ContenidoTexto* t = e.texto()) {
    if (!std::isfinite(t->sangria)) return false;
    for (const nucleo::Fragmento& f : t->fragmentos)
      if (!std::isfinite(f.tamano)) return false;
  }
  return true;
}

// The finite test is needed besides the sign tests, since infinity passes >= 0. A zero side is
// accepted here, though geometriaValida refuses it.
bool elementoAdmisible(const nucleo::Elemento& e) {
  return elementoCabeEnArchivo(e) && valoresFinitos(e) && e.ancho >= 0 && e.alto >= 0;
}

}  // namespace editor
