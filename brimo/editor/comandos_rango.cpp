/*
 * Changes a range of consecutive nodes in one section: character format, paragraph format, letter
 * case, deletion and insertion of text. The mutar methods receive the node vector and edit it in
 * place. Offsets are bytes counted over the joined runs of a paragraph; a partial range is first
 * cut into whole runs, the runs between the cuts are changed, and equal neighbours are merged
 * again. Node indices are used unchecked, so desde and hasta must lie inside the vector, whereas
 * text offsets are clamped.
 */
#include "editor/comandos_rango.h"

#include <algorithm>

#include "editor/comandos_util.h"

namespace editor {

using nucleo::Parrafo;

namespace {

// The paragraph of node i for the commands that visit a range; null skips the node. `parar` is
// set when a cell was asked of a node that is not a table.
Parrafo* parrafoDelRango(std::vector<nucleo::Nodo>& nodos, int32_t i, int32_t desde, int32_t hasta, int32_t fila,
                         int32_t columna, bool& parar) {
  nucleo::Nodo& n = nodos[size_t(i)];
  // A cell is looked up only when the range is a single node. In a longer range fila is ignored
  // and tables are skipped like images, because get_if finds no paragraph in them.
  if (fila >= 0 && i == desde && i == hasta) {
    if (!std::holds_alternative<nucleo::NodoTabla>(n)) {
      parar = true;
      return nullptr;
    }
    return detalle::parrafoDeNodo(n, fila, columna);
  }
  return std::get_if<Parrafo>(&n);
}

// Converts the letter at s[i]; returns the bytes it takes.
int32_t convertirLetra(std::string& s, size_t i, bool mayuscula) {
  const uint8_t c = uint8_t(s[i]);
  if (c >= 'a' && c <= 'z') {
    if (mayuscula) s[i] = char(c - 32);
    return 1;
  }
  if (c >= 'A' && c <= 'Z') {
    if (!mayuscula) s[i] = char(c + 32);
    return 1;
  }
  // C3 leads the two-byte UTF-8 characters from À to ÿ, whose cases differ by 32 in the second
  // byte: ñ is C3 B1 and Ñ is C3 91. The signs × (97) and ÷ (B7) lie among them and are left
  // alone, as are ß (9F) and ÿ (BF).
  if (c == 0xC3 && i + 1 < s.size()) {
    const uint8_t d = uint8_t(s[i + 1]);
    if (mayuscula && d >= 0xA0 && d <= 0xBE && d != 0xB7) s[i + 1] = char(d - 32);
    else if (!mayuscula && d >= 0x80 && d <= 0x9E && d != 0x97) s[i + 1] = char(d + 32);
    return 2;
  }
  return 1;
}

// Tells TransformarCaso where words begin and end. A C3 that closes the string does not count, so
// a step of two bytes cannot pass the end.
bool esLetra(const std::string& t, size_t j) {
  const uint8_t c = uint8_t(t[j]);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c == 0xC3 && j + 1 < t.size());
}

}  // namespace

void CambiarFormato::mutar(std::vector<nucleo::Nodo>& nodos) {
  if (!aplicar) return;
  for (int32_t i = desde; i <= hasta; ++i) {
    bool parar = false;
    Parrafo* p = parrafoDelRango(nodos, i, desde, hasta, fila, columna, parar);
    if (parar) return;
    if (!p) continue;
    const int32_t len = util::longitudParrafo(*p);
    if (p->fragmentos.empty() || len == 0) {
      // An empty paragraph in the range takes the format for what is typed into it.
      if (p->fragmentos.empty()) util::asegurarCorteEn(*p, 0);
      for (nucleo::Fragmento& f : p->fragmentos) aplicar(f.formato);
      util::fusionarFragmentosIguales(*p);
      continue;
    }
    // Only the end nodes have partial bounds. With desde 2, hasta 4, inicio 3 and fin 5, node 2
    // changes from byte 3 on, node 3 entirely and node 4 up to byte 5.
    const int32_t a = i == desde ? std::clamp(inicio, 0, len) : 0;
    const int32_t b = i == hasta ? std::clamp(fin, 0, len) : len;
    if (b <= a) continue;
    // The lower cut comes first: a cut further on leaves i0 valid, while the reverse order could
    // shift i1. One run "abcdef" with a 2 and b 4 becomes "ab", "cd", "ef", and only index 1 is
    // changed.
    const int32_t i0 = util::asegurarCorteEn(*p, a);
    const int32_t i1 = util::asegurarCorteEn(*p, b);
    for (int32_t k = i0; k < i1; ++k) aplicar(p->fragmentos[size_t(k)].formato);
    util::fusionarFragmentosIguales(*p);
  }
}

void CambiarFormatoParrafo::mutar(std::vector<nucleo::Nodo>& nodos) {
  if (!aplicar) return;
  if (fila < 0) {
    for (int32_t i = desde; i <= hasta; ++i)
      if (auto* p = std::get_if<Parrafo>(&nodos[size_t(i)])) aplicar(*p);
    return;
  }
  if (Parrafo* p = detalle::parrafoDeNodo(nodos[size_t(desde)], fila, columna)) aplicar(*p);
}

void TransformarCaso::mutar(std::vector<nucleo::Nodo>& nodos) {
  if (caso == CasoTexto::Ninguno) return;
  for (int32_t i = desde; i <= hasta; ++i) {
    bool parar = false;
    Parrafo* p = parrafoDelRango(nodos, i, desde, hasta, fila, columna, parar);
    if (parar) return;
    if (!p) continue;
    if (i == hasta && fin < 0) continue;
    const int32_t len = util::longitudParrafo(*p);
    const int32_t a = i == desde ? std::clamp(inicio, 0, len) : 0;
    const int32_t b = i == hasta ? std::clamp(fin, 0, len) : len;
    if (b <= a) continue;
    const int32_t i0 = util::asegurarCorteEn(*p, a);
    const int32_t i1 = util::asegurarCorteEn(*p, b);
    // Kept across runs, so a word with mixed formats gets one capital: "ho" and "LA" become "Ho"
    // and "la". It restarts at each paragraph.
    bool enPalabra = false;
    for (int32_t k = i0; k < i1; ++k) {
      std::string& t = p->fragmentos[size_t(k)].texto;
      size_t j = 0;
      while (j < t.size()) {
        if (!esLetra(t, j)) {
          enPalabra = false;
          ++j;
          continue;
        }
        int32_t paso = 1;
        switch (caso) {
          case CasoTexto::Mayusculas: paso = convertirLetra(t, j, true); break;
          case CasoTexto::Minusculas: paso = convertirLetra(t, j, false); break;
          // Letters after the first are lowered too, so "hOLA" becomes "Hola".
          case CasoTexto::PrimeraMayuscula: paso = convertirLetra(t, j, !enPalabra); break;
          default: paso = uint8_t(t[j]) == 0xC3 ? 2 : 1; break;
        }
        enPalabra = true;
        j += size_t(paso);
      }
    }
    util::fusionarFragmentosIguales(*p);
  }
}

void BorrarFragmento::mutar(std::vector<nucleo::Nodo>& nodos) {
  Parrafo* p = nullptr;
  if (fila < 0) p = std::get_if<Parrafo>(&nodos[size_t(desde)]);
  else p = detalle::parrafoDeNodo(nodos[size_t(desde)], fila, columna);

  if (desde == hasta) {
    if (!p || p->fragmentos.empty()) return;
    const int32_t len = util::longitudParrafo(*p);
    const int32_t a = std::clamp(inicio, 0, len);
    const int32_t b = std::min(fin, len);
    // Past this test 0 <= a < b holds. Comparing with fin also rejects a negative fin, which min
    // lets through.
    if (a > fin || a == b) return;
    const int32_t i0 = util::asegurarCorteEn(*p, a);
    const int32_t i1 = util::asegurarCorteEn(*p, b);
    p->fragmentos.erase(p->fragmentos.begin() + i0, p->fragmentos.begin() + i1);
    util::fusionarFragmentosIguales(*p);
    return;
  }

  Parrafo* ultimo = std::get_if<Parrafo>(&nodos[size_t(hasta)]);
  std::vector<nucleo::Fragmento> cola;
  int32_t corte = 0;
  if (ultimo) {
    // The text after the selection is copied out first, because the node holding ultimo may be
    // removed below.
    corte = util::asegurarCorteEn(*ultimo, std::clamp(fin, 0, util::longitudParrafo(*ultimo)));
    cola.assign(ultimo->fragmentos.begin() + corte, ultimo->fragmentos.end());
  }
  if (p) {
    const int32_t i0 = util::asegurarCorteEn(*p, std::clamp(inicio, 0, util::longitudParrafo(*p)));
    p->fragmentos.erase(p->fragmentos.begin() + i0, p->fragmentos.end());
    p->fragmentos.insert(p->fragmentos.end(), std::make_move_iterator(cola.begin()),
                         std::make_move_iterator(cola.end()));
    util::fusionarFragmentosIguales(*p);
    // The joined paragraph keeps the properties of node desde. With desde 2 and hasta 5, nodes 3,
    // 4 and 5 go.
    nodos.erase(nodos.begin() + desde + 1, nodos.begin() + hasta + 1);
    return;
  }
  // No paragraph at the start (an image, shape or table): the text after the end of the
  // selection was not selected, so it stays as the paragraph that follows node desde.
  if (ultimo) {
    // Trimmed before the node erase, which shifts node hasta and would leave ultimo invalid. Node
    // hasta survives here: with desde 2 and hasta 5 only nodes 3 and 4 go.
    ultimo->fragmentos.erase(ultimo->fragmentos.begin(), ultimo->fragmentos.begin() + corte);
    util::fusionarFragmentosIguales(*ultimo);
    nodos.erase(nodos.begin() + desde + 1, nodos.begin() + hasta);
    return;
  }
  nodos.erase(nodos.begin() + desde + 1, nodos.begin() + hasta + 1);
}

void InsertarFragmento::mutar(std::vector<nucleo::Nodo>& nodos) {
  Parrafo* p = nullptr;
  if (fila < 0) {
    p = std::get_if<Parrafo>(&nodos[size_t(desde)]);
  } else {
    p = detalle::parrafoDeNodo(nodos[size_t(desde)], fila, columna);
    // A cell holds a single paragraph, so line feeds become spaces. This rewrites the command's
    // own text, byte for byte.
    if (p) std::replace(fragmento.texto.begin(), fragmento.texto.end(), '\n', ' ');
  }
  if (!p) return;

  // Ends up with at least one entry: "a\n\nb" gives "a", "", "b", and empty text gives one empty
  // line.
  std::vector<std::string> lineas;
  size_t inicioLinea = 0;
  for (;;) {
    const size_t lf = fragmento.texto.find('\n', inicioLinea);
    if (lf == std::string::npos) {
      lineas.push_back(fragmento.texto.substr(inicioLinea));
      break;
    }
    lineas.push_back(fragmento.texto.substr(inicioLinea, lf - inicioLinea));
    inicioLinea = lf + 1;
  }
  const int32_t o = std::clamp(offset, 0, util::longitudParrafo(*p));

  if (lineas.size() == 1) {
    if (lineas[0].empty()) return;
    const int32_t i = util::asegurarCorteEn(*p, o);
    p->fragmentos.insert(p->fragmentos.begin() + i, nucleo::Fragmento{lineas[0], fragmento.formato});
    util::fusionarFragmentosIguales(*p);
    return;
  }

  const int32_t i = util::asegurarCorteEn(*p, o);
  // The runs after the insertion point wait here for the last new paragraph. Inserting "x\ny" at
  // byte 2 of "abcd" yields "abx" and "ycd".
  std::vector<nucleo::Fragmento> cola(std::make_move_iterator(p->fragmentos.begin() + i),
                                      std::make_move_iterator(p->fragmentos.end()));
  p->fragmentos.erase(p->fragmentos.begin() + i, p->fragmentos.end());
  if (!lineas[0].empty()) p->fragmentos.push_back(nucleo::Fragmento{lineas[0], fragmento.formato});
  util::fusionarFragmentosIguales(*p);

  // Built apart from nodos because inserting there can reallocate and leave p dangling, and p is
  // read for each new paragraph.
  std::vector<nucleo::Nodo> nuevos;
  nuevos.reserve(lineas.size() - 1);
  for (size_t k = 1; k < lineas.size(); ++k) {
    Parrafo q = detalle::parrafoSiguiente(*p);
    if (!lineas[k].empty()) q.fragmentos.push_back(nucleo::Fragmento{lineas[k], fragmento.formato});
    if (k + 1 == lineas.size())
      q.fragmentos.insert(q.fragmentos.end(), std::make_move_iterator(cola.begin()),
                          std::make_move_iterator(cola.end()));
    // A blank line gets an empty run so that it still carries the inserted format.
    if (q.fragmentos.empty()) q.fragmentos.push_back(nucleo::Fragmento{std::string(), fragmento.formato});
    util::fusionarFragmentosIguales(q);
    nuevos.emplace_back(std::move(q));
  }
  nodos.insert(nodos.begin() + desde + 1, std::make_move_iterator(nuevos.begin()),
               std::make_move_iterator(nuevos.end()));
}

}  // namespace editor
