/*
 * Applies and undoes edits to the elements and groups of one slide, looked up by index on every
 * run; when the index is out of range, both directions do nothing. Insertion, replacement and
 * transformation carry their data from construction, while deletion, layer changes, grouping and
 * ungrouping record the old state during aplicar and read it back in revertir. So revertir must
 * follow the aplicar it undoes, with the slide as that aplicar left it.
 */
#include "editor/comandos.h"

#include <algorithm>
#include <cmath>

#include "editor/limites.h"

namespace editor {

namespace {

// The pointer goes into the slide vector and holds only until that vector changes size, so callers
// fetch it anew in each call and check it for null.
nucleo::Diapositiva* diapositivaEn(nucleo::Presentacion& p, uint64_t indice) {
  return indice < p.diapositivas.size() ? &p.diapositivas[indice] : nullptr;
}

const nucleo::Diapositiva* diapositivaEn(const nucleo::Presentacion& p, uint64_t indice) {
  return indice < p.diapositivas.size() ? &p.diapositivas[indice] : nullptr;
}

bool contiene(const std::vector<uint64_t>& ids, uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Removes every record with this id but leaves the elements' grupo fields alone; callers must
// reset the members themselves.
void quitarGrupo(nucleo::Diapositiva& d, uint64_t idGrupo) {
  d.grupos.erase(std::remove_if(d.grupos.begin(), d.grupos.end(),
                                [idGrupo](const nucleo::Grupo& g) { return g.id == idGrupo; }),
                 d.grupos.end());
}

}  // namespace

// --- CmdAgregarElemento ---

CmdAgregarElemento::CmdAgregarElemento(uint64_t diapositiva, nucleo::Elemento elemento)
    : diapositiva(diapositiva), elemento(std::move(elemento)) {}

bool CmdAgregarElemento::admisible(const nucleo::Presentacion& p) const {
  (void)p;
  return elementoAdmisible(elemento);
}

// Stores a copy at the end of the list, so elemento stays intact for a redo.
void CmdAgregarElemento::aplicar(nucleo::Presentacion& p) {
  nucleo::Diapositiva* d = diapositivaEn(p, diapositiva);
  if (!d) return;
  d->elementos.push_back(elemento);
}

void CmdAgregarElemento::revertir(nucleo::Presentacion& p) {
  nucleo::Diapositiva* d = diapositivaEn(p, diapositiva);
  if (!d) return;
  // Undo searches by id, so the element's position does not matter, but the id must be unique on
  // the slide because every match is erased.
  const uint64_t id = elemento.id;
  d->elementos.erase(std::remove_if(d->elementos.begin(), d->elementos.end(),
                                    [id](const nucleo::Elemento& e) { return e.id == id; }),
                     d->elementos.end());
}

// --- CmdEliminarElementos ---

CmdEliminarElementos::CmdEliminarElementos(uint64_t diapositiva, std::vector<uint64_t> ids)
    : diapositiva(diapositiva), ids(std::move(ids)) {}

// Splits the list in one pass into removed and remaining elements, both in their original order.
// With [A, B, C, D] and the ids of B and D, eliminados becomes (1, B), (3, D) and the slide keeps
// [A, C]. Ids that match nothing are ignored.
void CmdEliminarElementos::aplicar(nucleo::Presentacion& p) {
  nucleo::Diapositiva* d = diapositivaEn(p, diapositiva);
  if (!d) return;
  eliminados.clear();
  std::vector<nucleo::Elemento> quedan;
  quedan.reserve(d->elementos.size());
  for (size_t i = 0; i < d->elementos.size(); ++i) {
    nucleo::Elemento& e = d->elementos[i];
    // The id is compared before either branch moves the element out; the emptied originals go away
    // when the list is replaced below.
    if (contiene(ids, e.id))
      eliminados.emplace_back(i, std::move(e));
    else
      quedan.push_back(std::move(e));
  }
  d->elementos = std::move(quedan);
}

void CmdEliminarElementos::revertir(nucleo::Presentacion& p) {
  nucleo::Diapositiva* d = diapositivaEn(p, diapositiva);
  if (!d) return;
  // Positions count in the full list and are exact only in ascending order, when everything before
  // them is back: [A, C] takes B at 1, then D at 3.
  for (const auto& [posicion, e] : eliminados) {
    const size_t donde = std::min<uint64_t>(posicion, d->elementos.size());
    d->elementos.insert(d->elementos.begin() + donde, e);
  }
}

// --- CmdReemplazarElemento ---

CmdReemplazarElemento::CmdReemplazarElemento(uint64_t diapositiva, nucleo::Elemento antes,
                                             nucleo::Elemento despues, std::string nombre)
    : diapositiva(diapositiva),
      antes(std::move(antes)),
      despues(std::move(despues)),
      nombreAccion(std::move(nombre)) {}

bool CmdReemplazarElemento::admisible(const nucleo::Presentacion& p) const {
  (void)p;
  // Both directions find their target by the id of the copy they write, so with differing ids undo
  // would miss the element that aplicar changed.
  if (antes.id != despues.id) return false;
  if (!elementoCabeEnArchivo(despues) || !valoresFinitos(despues)) return false;
  // A box the edit leaves as it was may keep a size the file gave it; a new one must be positive.
  const bool mismaCaja = despues.ancho == antes.ancho && despues.alto == antes.alto;
  // A 0 by 40 box from a file may change its other properties, but making it 0 by 50 is refused,
  // as is shrinking a 10 by 40 box to 0 by 40.
  return mismaCaja || (despues.ancho > 0 && despues.alto > 0);
}

// Overwrites the whole element, layer and group included, not just the property that was edited.
// An element no longer on the slide is skipped.
void CmdReemplazarElemento::fijar(nucleo::Presentacion& p, const nucleo::Elemento& e) {
  nucleo::Diapositiva* d = diapositivaEn(p, diapositiva);
  if (!d) return;
  if (nucleo::Elemento* destino = d->buscarElemento(e.id)) *destino = e;
}

// --- CmdTransformar ---

CmdTransformar::CmdTransformar(uint64_t diapositiva, std::vector<GeometriaElemento> antes,
                               std::vector<GeometriaElemento> despues, std::string nombre)
    : diapositiva(diapositiva),
      antes(std::move(antes)),
      despues(std::move(despues)),
      nombreAccion(std::move(nombre)) {}

bool CmdTransformar::admisible(const nucleo::Presentacion& p) const {
  (void)p;
  for (const GeometriaElemento& g : despues) {
    if (geometriaValida(g)) continue;
    // Position and rotation get no exception: a non-finite value fails even if it was there
    // before.
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.rotacion)) return false;
    // A size that is not positive passes only when the step leaves it as it was (a box from a
    // file may be moved); this command never makes one.
    const auto previa = std::find_if(antes.begin(), antes.end(),
                                     [&g](const GeometriaElemento& a) { return a.id == g.id; });
    // An id without an entry in antes has no size to keep and fails too.
    if (previa == antes.end() || previa->ancho != g.ancho || previa->alto != g.alto) return false;
  }
  return true;
}

// Both directions write through here and differ only in the list, so antes must cover the same
// elements as despues for undo to be complete.
void CmdTransformar::fijar(nucleo::Presentacion& p, const std::vector<GeometriaElemento>& lista) {
  if (nucleo::Diapositiva* d = diapositivaEn(p, diapositiva)) escribirGeometria(*d, lista);
}

// --- CmdCambiarCapas ---

CmdCambiarCapas::CmdCambiarCapas(uint64_t diapositiva,
                                 std::vector<std::pair<uint64_t, int32_t>> capas,
                                 std::string nombre)
    : diapositiva(diapositiva), capas(std::move(capas)), nombreAccion(std::move(nombre)) {}

void CmdCambiarCapas::aplicar(nucleo::Presentacion& p) {
  nucleo::Diapositiva* d = diapositivaEn(p, diapositiva);
  if (!d) return;
  // Without this, a redo would add to the records of the earlier run.
  anteriores.clear();
  for (const auto& [id, capa] : capas) {
    nucleo::Elemento* e = d->buscarElemento(id);
    if (!e) continue;
    // Read before the overwrite below. Ids not found get no record, so undo touches only what was
    // changed.
    anteriores.emplace_back(id, e->capa);
    e->capa = capa;
  }
}

void CmdCambiarCapas::revertir(nucleo::Presentacion& p) {
  nucleo::Diapositiva* d = diapositivaEn(p, diapositiva);
  if (!d) return;
  // Backwards, so that an id listed twice ends at its first recorded layer.
  for (auto it = anteriores.rbegin(); it != anteriores.rend(); ++it)
    if (nucleo::Elemento* e = d->buscarElemento(it->first)) e->capa = it->second;
}

// --- CmdAgrupar ---

CmdAgrupar::CmdAgrupar(uint64_t diapositiva, std::vector<uint64_t> ids, uint64_t idGrupo,
                       std::string nombreGrupo)
    : diapositiva(diapositiva),
      ids(std::move(ids)),
      idGrupo(idGrupo),
      nombreGrupo(std::move(nombreGrupo)) {}

void CmdAgrupar::aplicar(nucleo::Presentacion& p) {
  nucleo::Diapositiva* d = diapositivaEn(p, diapositiva);
  if (!d) return;
  gruposAnteriores.clear();
  for (uint64_t id : ids) {
    nucleo::Elemento* e = d->buscarElemento(id);
    if (!e) continue;
    // An id listed twice is recorded twice: with old group 2 and new group 9 the entries hold 2,
    // then 9, and the backward walk in revertir writes 9, then 2.
    gruposAnteriores.emplace_back(id, e->grupo);
    e->grupo = idGrupo;
  }
  // The record is added even when none of the ids was found.
  d->grupos.push_back(nucleo::Grupo{idGrupo, nombreGrupo});
}

void CmdAgrupar::revertir(nucleo::Presentacion& p) {
  nucleo::Diapositiva* d = diapositivaEn(p, diapositiva);
  if (!d) return;
  for (auto it = gruposAnteriores.rbegin(); it != gruposAnteriores.rend(); ++it)
    if (nucleo::Elemento* e = d->buscarElemento(it->first)) e->grupo = it->second;
  // Erases by id, so idGrupo must not be the id of a group that was on the slide before.
  quitarGrupo(*d, idGrupo);
}

// --- CmdDesagrupar ---

CmdDesagrupar::CmdDesagrupar(uint64_t diapositiva, uint64_t idGrupo)
    : diapositiva(diapositiva), idGrupo(idGrupo) {}

// Members are found by scanning the slide, so elements that joined the group after it was made are
// released as well.
void CmdDesagrupar::aplicar(nucleo::Presentacion& p) {
  nucleo::Diapositiva* d = diapositivaEn(p, diapositiva);
  if (!d) return;
  miembros.clear();
  for (nucleo::Elemento& e : d->elementos) {
    if (e.grupo != idGrupo) continue;
    miembros.push_back(e.id);
    e.grupo = 0;
  }
  if (const nucleo::Grupo* g = d->buscarGrupo(idGrupo)) nombreGrupo = g->nombre;
  // Places are taken before the removal, because revertir needs them as they were in the full
  // list: ungrouping 7 in [3, 7, 8] records position 1.
  registros.clear();
  for (size_t i = 0; i < d->grupos.size(); ++i)
    if (d->grupos[i].id == idGrupo) registros.emplace_back(i, d->grupos[i]);
  quitarGrupo(*d, idGrupo);
}

void CmdDesagrupar::revertir(nucleo::Presentacion& p) {
  nucleo::Diapositiva* d = diapositivaEn(p, diapositiva);
  if (!d) return;
  for (uint64_t id : miembros)
    if (nucleo::Elemento* e = d->buscarElemento(id)) e->grupo = idGrupo;
  // The record returns to its old place (not the end), and only when there was one.
  for (const auto& [posicion, g] : registros) {
    const size_t donde = std::min<uint64_t>(posicion, d->grupos.size());
    d->grupos.insert(d->grupos.begin() + donde, g);
  }
}

}  // namespace editor
