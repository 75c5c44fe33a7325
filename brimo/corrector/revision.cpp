/*
 * Keeps a list of marks in step with a document by hashing the text of each block and analysing
 * again just the run between the first and last changed block of each section. The hashes of the
 * previous call, with the style flag and the two word lists, decide between that and a whole
 * analysis. Marks have to stay sorted by section and block, because the ones to replace are found
 * by binary search. A second list can follow along with the same edits, as long as both hold the
 * same mark at each index.
 */
#include "corrector/revision.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "corrector/analisis.h"
#include "nucleo/documento.h"

namespace corrector {
namespace {

// What the analysis of a block reads: the texts of its paragraphs and, for a table, which cells
// count. Formats play no part.
struct Huella {
  uint64_t h = 1469598103934665603ull;
  void mezclar(uint64_t v) { h = (h ^ v) * 1099511628211ull + 0x9E3779B97F4A7C15ull; }
  // The fragment count and each length go in beside the text, so "ab" + "c" and "a" + "bc" differ.
  // Splitting a fragment therefore costs a new analysis of the block even when the text reads the
  // same.
  void parrafo(const nucleo::Parrafo& p) {
    mezclar(p.fragmentos.size());
    for (const auto& f : p.fragmentos) {
      mezclar(f.texto.size());
      mezclar(std::hash<std::string_view>()(f.texto));
    }
  }
};

uint64_t huellaDe(const nucleo::Nodo& nodo) {
  Huella h;
  // A block that is neither paragraph nor table hashes to its kind alone, so two of the same kind
  // compare equal.
  h.mezclar(nodo.index());
  if (const auto* p = std::get_if<nucleo::Parrafo>(&nodo)) {
    h.parrafo(*p);
  } else if (const auto* t = std::get_if<nucleo::NodoTabla>(&nodo)) {
    // The inner casts keep the column count out of the upper half: 2 rows by 3 columns give
    // 0x0000000200000003.
    h.mezclar(uint64_t(uint32_t(t->filas)) << 32 | uint32_t(t->columnas));
    for (const auto& fila : t->celdas) {
      h.mezclar(fila.size());
      for (const auto& c : fila) {
        h.mezclar(c.cubierta);
        h.parrafo(c.parrafo);
      }
    }
  }
  return h.h;
}

// The first mark of `marcas` at or after block `bloque` of section `seccion` (marks run in
// document order).
std::vector<Marca>::iterator desdeBloque(std::vector<Marca>& marcas, int32_t seccion, size_t bloque) {
  return std::partition_point(marcas.begin(), marcas.end(), [&](const Marca& m) {
    return m.seccion < seccion || (m.seccion == seccion && size_t(m.bloque) < bloque);
  });
}

}  // namespace

void Revision::actualizar(const Corrector& corrector, const nucleo::Documento& documento, bool estilo,
                          std::vector<Marca>& marcas, std::vector<Marca>* copia) {
  // The edits below use one index for both lists, so the copy has to match in size, and its buffer
  // has to be the one the last call left.
  const bool copiaAlDia = copia && valida_ && copia->size() == marcas.size() && copia->size() == tamanoCopia_ &&
                          copia->data() == datosCopia_;
  std::vector<std::vector<uint64_t>> huellas(documento.secciones.size());
  for (size_t s = 0; s < documento.secciones.size(); ++s) {
    const auto& nodos = documento.secciones[s].nodos;
    huellas[s].reserve(nodos.size());
    for (const auto& n : nodos) huellas[s].push_back(huellaDe(n));
  }
  std::vector<std::string> lista;
  // Misspellings analysed now whose suggestions are still being found in the background.
  auto anotarPendientes = [&](const std::vector<Marca>& nuevas) {
    for (const Marca& m : nuevas) {
      if (m.tipo == 0 && m.sugerencias.empty() && !corrector.sugerenciasHechas(m.palabra, lista))
        pendientes_.insert(m.palabra);
    }
  };
  // Old and new hashes are compared by section number, so another number of sections leaves
  // nothing to pair up.
  const bool todo = !valida_ || estilo != estilo_ || huellas.size() != huellas_.size() ||
                    corrector.personal() != personal_ || corrector.ignoradas() != ignoradas_;
  // Whether the copy is to get the same edits, or to be assigned whole at the end.
  const bool enPaso = copiaAlDia && !todo;
  if (todo) {
    marcas = corrector.analizar(documento, estilo);
    pendientes_.clear();
    anotarPendientes(marcas);
  } else {
    for (size_t s = 0; s < huellas.size(); ++s) {
      const auto& viejas = huellas_[s];
      const auto& nuevas = huellas[s];
      // Old A B C and new A X B C give prefix 1 and suffix 2: no old block goes (1 to 1), new
      // block 1 is analysed (1 to 2), and the later marks move by +1.
      const size_t n = std::min(viejas.size(), nuevas.size());
      size_t prefijo = 0;
      while (prefijo < n && viejas[prefijo] == nuevas[prefijo]) ++prefijo;
      if (prefijo == n && viejas.size() == nuevas.size()) continue;
      size_t sufijo = 0;
      // The bound keeps the suffix from counting a block already in the prefix, as when A A
      // becomes A A A.
      while (sufijo < n - prefijo && viejas[viejas.size() - 1 - sufijo] == nuevas[nuevas.size() - 1 - sufijo])
        ++sufijo;
      const size_t finViejo = viejas.size() - sufijo, finNuevo = nuevas.size() - sufijo;
      const auto ini = desdeBloque(marcas, int32_t(s), prefijo);
      const auto fin = desdeBloque(marcas, int32_t(s), finViejo);
      std::vector<Marca> propias;
      corrector.analizarBloques(documento, s, prefijo, finNuevo, estilo, propias);
      // The blocks after the change keep their marks, under their new numbers.
      const int32_t corrimiento = int32_t(finNuevo) - int32_t(finViejo);
      // Offsets, since they serve the copy as well and outlive the erase.
      const size_t a = size_t(ini - marcas.begin()), b = size_t(fin - marcas.begin());
      // Runs before the erase, while `b` still points at the first mark after the change. Block
      // numbers restart in each section, so it stops at the section's end.
      for (size_t k = b; k < marcas.size() && marcas[k].seccion == int32_t(s); ++k) {
        marcas[k].bloque += corrimiento;
        if (enPaso) (*copia)[k].bloque += corrimiento;
      }
      anotarPendientes(propias);
      // The copy takes the new marks first; the insert into `marcas` moves their strings away.
      if (enPaso) {
        copia->erase(copia->begin() + std::ptrdiff_t(a), copia->begin() + std::ptrdiff_t(b));
        copia->insert(copia->begin() + std::ptrdiff_t(a), propias.begin(), propias.end());
      }
      marcas.erase(marcas.begin() + std::ptrdiff_t(a), marcas.begin() + std::ptrdiff_t(b));
      marcas.insert(marcas.begin() + std::ptrdiff_t(a), std::make_move_iterator(propias.begin()),
                    std::make_move_iterator(propias.end()));
    }
  }
  // Misspellings whose suggestions came in from the background since take them now.
  std::unordered_map<std::string, std::vector<std::string>> llegadas;
  for (auto it = pendientes_.begin(); it != pendientes_.end();) {
    if (corrector.sugerenciasHechas(*it, lista)) {
      llegadas.emplace(*it, lista);
      it = pendientes_.erase(it);
    } else {
      ++it;
    }
  }
  // Goes over the whole list, because a waiting word can sit in blocks that did not change.
  if (!llegadas.empty()) {
    for (size_t k = 0; k < marcas.size(); ++k) {
      Marca& m = marcas[k];
      if (m.tipo != 0 || !m.sugerencias.empty()) continue;
      auto it = llegadas.find(m.palabra);
      if (it == llegadas.end()) continue;
      m.sugerencias = it->second;
      m.mensaje = mensajeOrtografia(m.sugerencias);
      if (enPaso) {
        (*copia)[k].sugerencias = m.sugerencias;
        (*copia)[k].mensaje = m.mensaje;
      }
    }
  }
  if (copia) {
    if (!enPaso) *copia = marcas;
    // Read after the last edit, as an insert can move the buffer.
    datosCopia_ = copia->data();
    tamanoCopia_ = copia->size();
  }
  huellas_ = std::move(huellas);
  estilo_ = estilo;
  personal_ = corrector.personal();
  ignoradas_ = corrector.ignoradas();
  valida_ = true;
}

}  // namespace corrector
