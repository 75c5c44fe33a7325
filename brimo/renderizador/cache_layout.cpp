#include "renderizador/cache_layout.h"

#include <cstring>

namespace renderizador {
namespace {

constexpr size_t kMaxEntradas = 60000;

// FNV-1a over the content the layout depends on.
struct Hash {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* datos, size_t n) {
    const auto* b = static_cast<const unsigned char*>(datos);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  template <typename T>
  void valor(const T& v) {
    bytes(&v, sizeof(v));
  }
};

uint64_t hashDe(const nucleo::Parrafo& p, const Renderizador::CacheLayout::Clave& c) {
  Hash h;
  h.valor(c.ancho);
  h.valor(c.zoomBits);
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

// Points every token's format at the run of `destino` that holds it; runs of both paragraphs are
// equal, so the run is found by the token's offset.
void reapuntar(Renderizador::LayoutP& l, const nucleo::Parrafo& destino) {
  const auto& frs = destino.fragmentos;
  auto arreglar = [&](std::vector<TokenL>& tokens) {
    size_t k = 0, inicio = 0;
    for (TokenL& t : tokens) {
      // Tokens run forward within a line; restart when a line's second list begins earlier.
      if (size_t(t.offset) < inicio) {
        k = 0;
        inicio = 0;
      }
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

}  // namespace

bool Renderizador::CacheLayout::buscar(const nucleo::Parrafo& p, const Clave& clave, LayoutP& salida) {
  const uint64_t h = hashDe(p, clave);
  auto [ini, fin] = entradas.equal_range(h);
  for (auto it = ini; it != fin; ++it) {
    if (it->second.clave == clave && it->second.parrafo == p) {
      salida = it->second.layout;
      reapuntar(salida, p);
      ++aciertos;
      return true;
    }
  }
  ++fallos;
  return false;
}

void Renderizador::CacheLayout::guardar(const nucleo::Parrafo& p, const Clave& clave, const LayoutP& layout) {
  if (entradas.size() >= kMaxEntradas) entradas.clear();
  Entrada e{clave, p, layout};
  reapuntar(e.layout, e.parrafo);
  const uint64_t h = hashDe(p, clave);
  entradas.emplace(h, std::move(e));
}

void Renderizador::CacheLayout::vaciar() { entradas.clear(); }

}  // namespace renderizador
