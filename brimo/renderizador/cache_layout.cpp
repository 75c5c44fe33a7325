/*
 * Keeps laid-out paragraphs for two generations, the current pass and the one before. A lookup
 * hashes the paragraph and its key, confirms the match by full comparison, and brings an older
 * entry into the current generation, while nuevaPasada drops what was not asked for. Layouts hold
 * pointers to run formats, so they are re-pointed whenever they are copied in or out.
 */
#include "renderizador/cache_layout.h"

#include <cstring>
#include <string_view>

namespace renderizador {
namespace {

constexpr size_t kMaxEntradas = 60000;

// Mixes the content the layout depends on; texts go through the library's string hash, which
// reads them a word at a time.
struct Hash {
  uint64_t h = 1469598103934665603ull;
  void mezclar(uint64_t v) { h = (h ^ v) * 1099511628211ull + 0x9E3779B97F4A7C15ull; }
  void bytes(const void* datos, size_t n) {
    mezclar(std::hash<std::string_view>()(std::string_view(static_cast<const char*>(datos), n)));
  }
  template <typename T>
  void valor(const T& v) {
    // Starts at zero so that the bytes a smaller type does not fill are the same each time.
    uint64_t x = 0;
    static_assert(sizeof(T) <= sizeof(x));
    std::memcpy(&x, &v, sizeof(v));
    mezclar(x);
  }
};

// Leaves out fields such as italics and highlight. That only makes two paragraphs share a bucket:
// buscar compares key and paragraph in full before it accepts an entry.
uint64_t hashDe(const nucleo::Parrafo& p, const Renderizador::CacheLayout::Clave& c) {
  Hash h;
  h.valor(c.ancho);
  h.valor(c.flotanteAncho);
  h.valor(c.flotanteAlto);
  h.valor(c.flotanteModo);
  h.valor(p.alineacion);
  h.valor(p.interlineado);
  h.valor(p.sangriaPrimera);
  h.valor(p.sangriaIzquierda);
  h.valor(p.sangriaDerecha);
  for (const auto& f : p.fragmentos) {
    const size_t n = f.texto.size();
    h.valor(n);
    h.bytes(f.texto.data(), n);
    h.bytes(f.formato.fuente.data(), f.formato.fuente.size());
    h.valor(f.formato.tamano);
    h.valor(f.formato.negrita);
    h.valor(f.formato.posicion);
  }
  return h.h;
}

}  // namespace

void Renderizador::CacheLayout::reapuntar(LayoutP& l, const nucleo::Parrafo& destino) {
  const auto& frs = destino.fragmentos;
  auto arreglar = [&](std::vector<TokenL>& tokens) {
    size_t k = 0, inicio = 0;
    for (TokenL& t : tokens) {
      // Tokens run forward within a line; restart when a line's second list begins earlier.
      if (size_t(t.offset) < inicio) {
        k = 0;
        inicio = 0;
      }
      // Finds the run holding the token's offset. With runs of 5 and 6 bytes, offset 5 is not
      // below 0 + 5, so it belongs to the second, which starts at 5. Empty runs hold no token and
      // are passed over.
      while (k < frs.size() && (frs[k].texto.empty() || size_t(t.offset) >= inicio + frs[k].texto.size())) {
        inicio += frs[k].texto.size();
        ++k;
      }
      if (k < frs.size()) t.formato = &frs[k].formato;
    }
  };
  for (LineaL& linea : l.lineas) {
    arreglar(linea.tokens);
    arreglar(linea.espaciosFinales);
  }
}

bool Renderizador::CacheLayout::buscar(const nucleo::Parrafo& p, const Clave& clave, LayoutP& salida) {
  const uint64_t h = hashDe(p, clave);
  auto hallar = [&](Mapa& mapa) {
    auto [ini, fin] = mapa.equal_range(h);
    for (auto it = ini; it != fin; ++it) {
      if (it->second.clave == clave && it->second.parrafo == p) return it;
    }
    return mapa.end();
  };
  auto it = hallar(entradas);
  if (it == entradas.end()) {
    auto viejo = hallar(anteriores);
    if (viejo == anteriores.end()) {
      ++fallos;
      return false;
    }
    // Moving the node keeps the entry where it is: its layout still points into its paragraph.
    it = entradas.insert(anteriores.extract(viejo));
  }
  salida = it->second.layout;
  // The copy still points into the entry's paragraph, which a later pass may drop. From here `p`
  // has to outlive `salida`.
  reapuntar(salida, p);
  ++aciertos;
  return true;
}

void Renderizador::CacheLayout::nuevaPasada() {
  anteriores = std::move(entradas);
  entradas = Mapa();
}

void Renderizador::CacheLayout::guardar(const nucleo::Parrafo& p, const Clave& clave, const LayoutP& layout) {
  // The limit counts both generations, and reaching it empties both.
  if (entradas.size() + anteriores.size() >= kMaxEntradas) {
    entradas.clear();
    anteriores.clear();
  }
  Entrada e{clave, p, layout};
  // The copied layout still points into the caller's paragraph, which may change or go away.
  reapuntar(e.layout, e.parrafo);
  const uint64_t h = hashDe(p, clave);
  entradas.emplace(h, std::move(e));
}

void Renderizador::CacheLayout::vaciar() {
  entradas.clear();
  anteriores.clear();
  // The memo holds layouts of its own and would go on answering with them.
  memo = Memo{};
}

}  // namespace renderizador
