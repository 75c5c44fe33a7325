// Caret geometry inside lines: offsets to x and back, visual line bounds, vertical moves.
#include <climits>

#include "nucleo/documento.h"
#include "renderizador/renderizador.h"
#include "renderizador/renderizador_interno.h"

namespace renderizador {

namespace interno {

// Converts between a byte offset in a paragraph and an x position on a laid-out line, and builds
// visual line limits and vertical caret moves on that. xDeOffsetEnLinea and offsetEnLinea walk the
// tokens with the same pen rules: start at linea.x, jump to xSegmento at token indiceSegmento,
// widen spaces by extraEspacio. Change those rules in both, or a click and its caret drift apart.
// The document-level methods find the paragraph, get its lines from layoutDe and pick one with
// lineaDeOffset. seleccionDeNodo stands apart and cuts the stored selection down to one node.
int xDeOffsetEnLinea(const LineaL& linea, int offset, const Medidor& medir) {
  float x = float(linea.x);
  auto paso = [&](const TokenL& tk, bool conExtra, int& resultado) {
    // An offset that falls in a gap between two tokens snaps to the start of the later one.
    if (offset <= tk.offset) {
      resultado = static_cast<int>(x);
      return true;
    }
    if (int64_t(offset) < int64_t(tk.offset) + int64_t(tk.texto.size())) {
      resultado = static_cast<int>(x) + medir(tk.texto.substr(0, size_t(offset - tk.offset)), *tk.formato);
      return true;
    }
    // The pen stays a float because extraEspacio may be fractional; truncating at each token would
    // add up an error along the line.
    x += float(tk.ancho);
    if (conExtra && tk.esEspacio) x += linea.extraEspacio;
    return false;
  };
  int resultado = 0;
  for (size_t i = 0; i < linea.tokens.size(); ++i) {
    if (linea.indiceSegmento >= 0 && int(i) == linea.indiceSegmento) x = float(linea.xSegmento);
    if (paso(linea.tokens[i], true, resultado)) return resultado;
  }
  // The jump may sit just past the last token; then the trailing spaces alone start at xSegmento.
  if (linea.indiceSegmento >= 0 && size_t(linea.indiceSegmento) == linea.tokens.size()) x = float(linea.xSegmento);
  for (const TokenL& tk : linea.espaciosFinales) {
    // Passing false keeps trailing spaces at their natural width, since extraEspacio applies to
    // the spaces among the tokens.
    if (paso(tk, false, resultado)) return resultado;
  }
  return static_cast<int>(x);
}

}  // namespace interno

int Renderizador::offsetEnLinea(const LineaL& linea, int x) {
  if (linea.tokens.empty()) return linea.hasta;
  // When the jump is at token 0 the text begins at xSegmento, not at linea.x, so this shortcut
  // must not be taken.
  if (x <= linea.x && linea.indiceSegmento != 0) return linea.desde;
  float s = float(linea.x);
  for (size_t i = 0; i < linea.tokens.size(); ++i) {
    const TokenL& tk = linea.tokens[i];
    if (linea.indiceSegmento >= 0 && int(i) == linea.indiceSegmento) s = float(linea.xSegmento);
    const float w = float(tk.ancho) + (tk.esEspacio ? linea.extraEspacio : 0.0f);
    if (s + w > float(x)) {
      // Here x lies in the empty stretch before a segment jump, so the token after the gap wins.
      if (s >= float(x)) return tk.offset;
      if (tk.esEspacio) return float(x) - s >= w / 2.0f ? tk.offset + 1 : tk.offset;
      // One shaping gives every prefix width, so a click in a huge word stays linear.
      const std::vector<int> prefijos = medirPrefijos(tk.texto, *tk.formato);
      int p = 0;
      size_t q = 0, k = 0;
      for (size_t c = 0; c < prefijos.size(); ++c) {
        k += interno::largoCodigo(tk.texto, k);
        const int m = prefijos[c];
        // The caret goes to the nearer side of each code point. With prefix widths 10 and 18 and a
        // click 13 into the token, the midpoint 5 is passed and 14 is not, so the result is the
        // boundary after the first code point.
        if (float(p + m) / 2.0f > float(x) - s) return tk.offset + int(q);
        p = m;
        q = k;
      }
      return tk.offset + int(tk.texto.size());
    }
    s += w;
  }
  // A click beyond the last token lands before the trailing spaces, which this walk does not
  // visit.
  const TokenL& ultimo = linea.tokens.back();
  return ultimo.offset + int(ultimo.texto.size());
}

namespace {

// The body paragraph at (seccion, bloque), or null.
const nucleo::Parrafo* parrafoDe(const nucleo::Documento& doc, int seccion, int bloque) {
  if (seccion < 0 || size_t(seccion) >= doc.secciones.size()) return nullptr;
  const auto& nodos = doc.secciones[size_t(seccion)].nodos;
  if (bloque < 0 || size_t(bloque) >= nodos.size()) return nullptr;
  return std::get_if<nucleo::Parrafo>(&nodos[size_t(bloque)]);
}

size_t lineaDeOffset(const Renderizador::LayoutP& l, int offset) {
  for (size_t i = 0; i < l.lineas.size(); ++i) {
    if (l.lineas[i].desde <= offset && offset < l.lineas[i].hasta) return i;
  }
  return l.lineas.size() - 1;
}

}  // namespace

// A body paragraph's lines as the pagination laid them out, beside any float.
Renderizador::LayoutP Renderizador::layoutDe(const nucleo::Documento& doc, int seccion, int bloque,
                                             const nucleo::Parrafo& p) {
  const LayoutDocumento& ld = layoutVigente(doc);
  if (size_t(seccion) < ld.parrafos.size() && size_t(bloque) < ld.parrafos[size_t(seccion)].size() &&
      !ld.parrafos[size_t(seccion)][size_t(bloque)].lineas.empty()) {
    return ld.parrafos[size_t(seccion)][size_t(bloque)];
  }
  // Without paginated lines the paragraph is laid out on its own at the section's content width.
  // The section index is used unchecked here, so callers validate it first through parrafoDe or
  // their own walk.
  return layoutEnVista(p, interno::geometria(doc.secciones[size_t(seccion)], interno::kRef).anchoContenido);
}

bool Renderizador::limitesLineaVisual(const nucleo::Documento& doc, int seccion, int bloque, int offset, int& desde,
                                      int& hasta) {
  const nucleo::Parrafo* p = parrafoDe(doc, seccion, bloque);
  if (!p) return false;
  const LayoutP l = layoutDe(doc, seccion, bloque, *p);
  const size_t i = lineaDeOffset(l, offset);
  const LineaL& linea = l.lineas[i];
  desde = linea.desde;
  // On a line that wraps, hasta already counts as the next line for lineaDeOffset, so the limit is
  // the end of the last token, before trailing spaces. The last line has no such clash and keeps
  // its full end.
  if (i + 1 == l.lineas.size() || linea.tokens.empty()) {
    hasta = linea.hasta;
  } else {
    hasta = linea.tokens.back().offset + int(linea.tokens.back().texto.size());
  }
  return true;
}

// Moves one visual line up (-1) or down (1). A negative xDeseada means the x is computed from
// offset; nuevaX returns the x used, so a caller can pass it back and keep its column across short
// lines. The outputs are left untouched when it returns false.
bool Renderizador::moverLineaVertical(const nucleo::Documento& doc, int seccion, int bloque, int offset, int direccion,
                                      int xDeseada, int& nuevaSeccion, int& nuevoBloque, int& nuevoOffset,
                                      int& nuevaX) {
  const nucleo::Parrafo* p = parrafoDe(doc, seccion, bloque);
  if (!p || (direccion != 1 && direccion != -1)) return false;
  const auto medir = [this](const std::string& t, const nucleo::Formato& f) { return medirTexto(t, f); };
  const LayoutP l = layoutDe(doc, seccion, bloque, *p);
  const size_t k = lineaDeOffset(l, offset);
  const int x = xDeseada >= 0 ? xDeseada : interno::xDeOffsetEnLinea(l.lineas[k], offset, medir);
  const int64_t destino = int64_t(k) + direccion;
  if (destino >= 0 && destino < int64_t(l.lineas.size())) {
    nuevaSeccion = seccion;
    nuevoBloque = bloque;
    nuevoOffset = offsetEnLinea(l.lineas[size_t(destino)], x);
    nuevaX = x;
    return true;
  }
  int s = seccion;
  int b = bloque + direccion;
  for (;;) {
    const auto& nodos = doc.secciones[size_t(s)].nodos;
    if (b < 0 || size_t(b) >= nodos.size()) {
      s += direccion;
      if (s < 0 || size_t(s) >= doc.secciones.size()) return false;
      // Entering an empty section upwards gives b = -1, which the range check on the next turn
      // catches, so empty sections are stepped over.
      b = direccion > 0 ? 0 : int(doc.secciones[size_t(s)].nodos.size()) - 1;
      continue;
    }
    if (const auto* q = std::get_if<nucleo::Parrafo>(&nodos[size_t(b)])) {
      const LayoutP lq = layoutDe(doc, s, b, *q);
      const LineaL& linea = direccion > 0 ? lq.lineas.front() : lq.lineas.back();
      nuevaSeccion = s;
      nuevoBloque = b;
      nuevoOffset = offsetEnLinea(linea, x);
      nuevaX = x;
      return true;
    }
    // Nodes that are not paragraphs are skipped, so the caret jumps across them.
    b += direccion;
  }
}

// Expects the start of the selection not to come after its end in document order. For a selection
// from block 2, offset 5, to block 4, offset 3, block 2 gets 5 to INT32_MAX, block 3 gets 0 to
// INT32_MAX and block 4 gets 0 to 3. A node outside gets -1 in both, which dibujarLinea reads as
// no selection.
void Renderizador::seleccionDeNodo(int seccion, int bloque, int& desde, int& hasta) const {
  desde = -1;
  hasta = -1;
  if (!haySeleccion) return;
  if (std::make_pair(seccion, bloque) < std::make_pair(selSeccionIni, selBloqueIni)) return;
  if (std::make_pair(selSeccionFin, selBloqueFin) < std::make_pair(seccion, bloque)) return;
  desde = (seccion == selSeccionIni && bloque == selBloqueIni) ? selOffsetIni : 0;
  hasta = (seccion == selSeccionFin && bloque == selBloqueFin) ? selOffsetFin : INT32_MAX;
}

}  // namespace renderizador
