#pragma once

#include <string>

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
