/*
 * Builds small documents in memory and gives two ways to read a result back: a paragraph's runs as
 * a compact string, and the serialized bytes of the whole document, which the tests compare before
 * a command and after its undo. Building replaces the nodes of section 0, so a default Documento
 * must already have that section.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/comandos.h"
#include "editor/historial.h"
#include "nucleo/documento.h"
#include "nucleo/serializador.h"

namespace prueba {

inline nucleo::Fragmento run(const std::string& texto, bool negrita = false) {
  nucleo::Fragmento f;
  f.texto = texto;
  f.formato.negrita = negrita;
  return f;
}

inline nucleo::Parrafo parrafo(std::vector<nucleo::Fragmento> runs) {
  nucleo::Parrafo p;
  p.fragmentos = std::move(runs);
  return p;
}

// A document whose one section holds exactly these nodes.
inline nucleo::Documento documentoCon(std::vector<nucleo::Nodo> nodos) {
  nucleo::Documento d;
  d.secciones[0].nodos = std::move(nodos);
  return d;
}

inline nucleo::Parrafo& parrafoDe(nucleo::Documento& d, size_t nodo) {
  return std::get<nucleo::Parrafo>(d.secciones[0].nodos[nodo]);
}

// The texts of a paragraph's runs, "|" between them, bold runs in brackets.
inline std::string runs(const nucleo::Parrafo& p) {
  // Plain "abc" followed by bold "DEF" reads "abc|[DEF]". A paragraph without runs and one with a
  // single empty plain run both read "", so telling them apart takes a look at fragmentos or the
  // bytes.
  std::string s;
  for (size_t i = 0; i < p.fragmentos.size(); ++i) {
    if (i) s += "|";
    const auto& f = p.fragmentos[i];
    s += f.formato.negrita ? "[" + f.texto + "]" : f.texto;
  }
  return s;
}

inline std::vector<uint8_t> bytes(const nucleo::Documento& d) { return nucleo::Serializador::aBytes(d); }

inline nucleo::NodoImagen imagen() {
  // One pixel of four bytes shown at 20 × 20, so the length of pixeles agrees with anchoPx and
  // altoPx.
  nucleo::NodoImagen img;
  img.anchoPx = img.altoPx = 1;
  img.pixeles = std::vector<uint8_t>{1, 2, 3, 4};
  img.ancho = img.alto = 20;
  return img;
}

}  // namespace prueba
