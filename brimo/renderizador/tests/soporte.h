#pragma once

#include <string>

#include "nucleo/documento.h"
#include "renderizador/renderizador.h"

// The pinned Liberation files of the test data, so that measurements never follow the machine.
inline std::string rutaFuente(const std::string& archivo) { return std::string(VELMORA_DATOS) + "/fuentes/" + archivo; }

// A renderer with Liberation Serif as default face and no other family source.
inline void iniciarConSerif(renderizador::Renderizador& r) {
  renderizador::LocalizadorFuentes loc;
  loc.usarFontconfig = false;
  r.setLocalizador(loc);
  r.inicializar(rutaFuente("LiberationSerif-Regular.ttf"));
}

inline nucleo::Formato formato(float tamano, bool negrita = false, uint8_t posicion = 0) {
  nucleo::Formato f;
  f.tamano = tamano;
  f.negrita = negrita;
  f.posicion = posicion;
  return f;
}

inline nucleo::Parrafo parrafo(const std::string& texto, float tamano = 12.0f) {
  nucleo::Parrafo p;
  p.fragmentos.push_back({texto, formato(tamano)});
  return p;
}

inline nucleo::NodoImagen imagen(float ancho, float alto, nucleo::ModoAjuste modo = nucleo::ModoAjuste::EnLinea) {
  nucleo::NodoImagen img;
  img.ancho = ancho;
  img.alto = alto;
  img.modoAjuste = modo;
  return img;
}

// A document whose one default A4 section holds the given blocks.
inline nucleo::Documento documentoCon(std::vector<nucleo::Nodo> nodos) {
  nucleo::Documento d;
  d.secciones[0].nodos = std::move(nodos);
  return d;
}

// `n` one-line paragraphs; without fonts each line is trunc(1.2 · size) pixels high.
inline std::vector<nucleo::Nodo> parrafosDeUnaLinea(int n, float tamano = 12.0f) {
  std::vector<nucleo::Nodo> v;
  for (int i = 0; i < n; ++i) {
    nucleo::Parrafo p = parrafo("linea", tamano);
    p.interlineado = 1.0f;
    v.emplace_back(std::move(p));
  }
  return v;
}
