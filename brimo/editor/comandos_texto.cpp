/*
 * Types, deletes, splits and joins text through commands that run on a document and can be undone.
 * ejecutar first clears the command's flag and sets it once a usable target is found; deshacer
 * does nothing while it is unset, so undo has to follow the ejecutar it reverses. Typed text is
 * undone by erasing its length, while the other commands put back paragraphs copied before the
 * change. Changed nodes are then reported to the document.
 */
#include "editor/comandos_texto.h"

#include <algorithm>

#include "editor/comandos_util.h"
#include "nucleo/documento.h"

namespace editor {

using nucleo::Parrafo;

void InsertarTexto::ejecutar(nucleo::Documento& doc) {
  aplicado_ = false;
  Parrafo* p = detalle::parrafoEn(doc, pos);
  if (!p) return;
  // Remembered so that undo can leave the paragraph without runs again.
  agregoFragmento_ = p->fragmentos.empty();
  if (agregoFragmento_) p->fragmentos.emplace_back();
  // Kept clamped to the paragraph, as undo and extender must find the text where it went.
  pos.offset = std::clamp(pos.offset, 0, util::longitudParrafo(*p));
  const auto [k, l] = util::fragmentoEnOffset(*p, pos.offset);
  p->fragmentos[size_t(k)].texto.insert(size_t(l), texto);
  aplicado_ = true;
  detalle::marcarParrafoModificado(doc, pos);
}

void InsertarTexto::deshacer(nucleo::Documento& doc) {
  if (!aplicado_) return;
  Parrafo* p = detalle::parrafoEn(doc, pos);
  if (!p || p->fragmentos.empty()) return;
  const auto [k, l] = util::fragmentoEnOffset(*p, pos.offset);
  std::string& t = p->fragmentos[size_t(k)].texto;
  // Erases no further than the end of the run found at pos.offset.
  t.erase(size_t(l), std::min(t.size() - size_t(l), texto.size()));
  if (agregoFragmento_ && p->fragmentos.size() == 1 && t.empty()) p->fragmentos.clear();
  detalle::marcarParrafoModificado(doc, pos);
}

bool InsertarTexto::extender(nucleo::Documento& doc, const PosicionTexto& donde, const std::string& mas) {
  if (donde.seccion != pos.seccion || donde.nodo != pos.nodo || donde.zona != pos.zona || donde.fila != pos.fila ||
      donde.columna != pos.columna)
    return false;
  // Widened to 64 bits so the sum cannot overflow. With pos.offset 5 and texto "ab", only offset 7
  // continues the typing.
  if (int64_t(donde.offset) != int64_t(pos.offset) + int64_t(texto.size())) return false;
  Parrafo* p = detalle::parrafoEn(doc, donde);
  if (!p || p->fragmentos.empty()) return false;
  const auto [k, l] = util::fragmentoEnOffset(*p, donde.offset);
  p->fragmentos[size_t(k)].texto.insert(size_t(l), mas);
  // texto grows along with the document, so one undo removes all that was typed.
  texto += mas;
  detalle::marcarParrafoModificado(doc, donde);
  return true;
}

void EliminarTexto::ejecutar(nucleo::Documento& doc) {
  aplicado_ = false;
  Parrafo* p = detalle::parrafoEn(doc, pos);
  if (!p || p->fragmentos.empty()) return;
  antes_ = *p;
  aplicado_ = true;
  // Running the command again must not append to the text of the earlier run.
  eliminado.clear();

  // The run holding the byte at pos.offset (a run ending there is passed over), then onwards.
  auto& fr = p->fragmentos;
  int64_t resto = longitud;
  int64_t l = std::max(pos.offset, 0);
  size_t k = 0;
  // With runs "abc" and "def", offset 3 gives k 1 and l 0.
  while (k < fr.size() && l >= int64_t(fr[k].texto.size())) {
    l -= int64_t(fr[k].texto.size());
    ++k;
  }
  // Only the first run starts at l; later ones start at 0. Deleting 3 bytes at offset 2 of "abc",
  // "def" takes "c" and "de". A length beyond the paragraph stops at its end.
  for (; resto > 0 && k < fr.size(); ++k, l = 0) {
    std::string& t = fr[k].texto;
    if (l >= int64_t(t.size())) continue;
    const size_t n = size_t(std::min<int64_t>(int64_t(t.size()) - l, resto));
    eliminado.append(t, size_t(l), n);
    t.erase(size_t(l), n);
    resto -= int64_t(n);
  }
  util::fusionarFragmentosIguales(*p);
  detalle::marcarParrafoModificado(doc, pos);
}

void EliminarTexto::deshacer(nucleo::Documento& doc) {
  if (!aplicado_) return;
  Parrafo* p = detalle::parrafoEn(doc, pos);
  if (!p) return;
  // The paragraph as it was: the deleted text keeps its own runs and formats.
  *p = antes_;
  detalle::marcarParrafoModificado(doc, pos);
}

void InsertarParrafo::ejecutar(nucleo::Documento& doc) {
  dividido_ = false;
  if (pos.seccion < 0 || size_t(pos.seccion) >= doc.secciones.size()) return;
  auto& nodos = doc.secciones[size_t(pos.seccion)].nodos;
  if (pos.nodo < 0 || size_t(pos.nodo) >= nodos.size()) return;
  auto* p = std::get_if<Parrafo>(&nodos[size_t(pos.nodo)]);
  if (!p) return;
  // Copied before the empty run is added, so undo restores a run-less paragraph as it was.
  antes = *p;
  if (p->fragmentos.empty()) p->fragmentos.emplace_back();
  const auto [k, l] = util::fragmentoEnOffset(*p, pos.offset);

  Parrafo q = detalle::parrafoSiguiente(*p);
  nucleo::Fragmento& fk = p->fragmentos[size_t(k)];
  q.fragmentos.reserve(p->fragmentos.size() - size_t(k));
  // The tail is copied before the run is shortened: "hello" cut at 2 gives "llo" and leaves "he".
  // At the end of a run the piece is empty but still carries the format.
  q.fragmentos.push_back(nucleo::Fragmento{fk.texto.substr(size_t(l)), fk.formato});
  fk.texto.resize(size_t(l));
  std::move(p->fragmentos.begin() + k + 1, p->fragmentos.end(), std::back_inserter(q.fragmentos));
  p->fragmentos.erase(p->fragmentos.begin() + k + 1, p->fragmentos.end());
  // Insertion can reallocate the nodes, so p and fk must not be used after it.
  nodos.insert(nodos.begin() + pos.nodo + 1, nucleo::Nodo(std::move(q)));
  dividido_ = true;
  doc.marcarModificadoEn(size_t(pos.seccion), size_t(pos.nodo), 1, 2);
}

void InsertarParrafo::deshacer(nucleo::Documento& doc) {
  // Enter on an image, a shape or a table split nothing, so there is nothing to join back.
  if (!dividido_) return;
  if (pos.seccion < 0 || size_t(pos.seccion) >= doc.secciones.size()) return;
  auto& nodos = doc.secciones[size_t(pos.seccion)].nodos;
  // The second half, node pos.nodo + 1, must still be there to be removed.
  if (size_t(pos.nodo) + 1 >= nodos.size()) return;
  nodos.erase(nodos.begin() + pos.nodo + 1);
  if (size_t(pos.nodo) < nodos.size()) nodos[size_t(pos.nodo)] = antes;
  doc.marcarModificadoEn(size_t(pos.seccion), size_t(pos.nodo), 2, 1);
}

void FusionarConAnterior::ejecutar(nucleo::Documento& doc) {
  fusionado_ = false;
  if (seccion < 0 || size_t(seccion) >= doc.secciones.size()) return;
  auto& nodos = doc.secciones[size_t(seccion)].nodos;
  if (nodo < 1 || size_t(nodo) >= nodos.size()) return;
  auto* a = std::get_if<Parrafo>(&nodos[size_t(nodo) - 1]);
  auto* b = std::get_if<Parrafo>(&nodos[size_t(nodo)]);
  if (!a || !b) return;
  // Both are kept because the merge of equal runs can hide where the join was, and the paragraph
  // properties of b are dropped.
  anterior = *a;
  actual = *b;
  a->fragmentos.insert(a->fragmentos.end(), b->fragmentos.begin(), b->fragmentos.end());
  util::fusionarFragmentosIguales(*a);
  nodos.erase(nodos.begin() + nodo);
  fusionado_ = true;
  doc.marcarModificadoEn(size_t(seccion), size_t(nodo) - 1, 2, 1);
}

void FusionarConAnterior::deshacer(nucleo::Documento& doc) {
  if (!fusionado_) return;
  if (seccion < 0 || size_t(seccion) >= doc.secciones.size()) return;
  auto& nodos = doc.secciones[size_t(seccion)].nodos;
  // Node nodo - 1 must exist; nodo itself may equal the size, which appends.
  if (nodos.size() < size_t(nodo)) return;
  nodos[size_t(nodo) - 1] = anterior;
  nodos.insert(nodos.begin() + nodo, nucleo::Nodo(actual));
  doc.marcarModificadoEn(size_t(seccion), size_t(nodo) - 1, 1, 2);
}

}  // namespace editor
