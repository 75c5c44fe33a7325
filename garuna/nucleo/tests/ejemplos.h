/*
 * Builds the fixtures the tests share: a path inside the temporary folder, a run of predictable
 * bytes, and one filled-in presentation with fixed ids. Everything is computed the same way on
 * each call, so a test can build the presentation twice and compare the two by content.
 */
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "nucleo/presentacion.h"

namespace prueba {

// An unset or empty TMPDIR falls back to /tmp. An empty `nombre` gives the folder itself with a
// trailing slash, which the tests use to list it.
inline std::string rutaTemporal(const std::string& nombre) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + nombre;
}

// Values wrap modulo 256. Since 7 is odd, the sequence repeats only after 256 bytes, and two
// different seeds differ at each position.
inline std::vector<uint8_t> bytesDePrueba(size_t n, uint8_t semilla) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(semilla + i * 7);
  return v;
}

// A presentation that uses every kind of record: groups, the three contents, tracks, clips.
inline nucleo::Presentacion presentacionCompleta() {
  nucleo::Presentacion p;
  p.aspecto = 1;
  p.duracionTransicion = 1.25;
  nucleo::Diapositiva& d0 = p.diapositivas[0];
  d0.duracion = 7;
  d0.transicion = {2, 3};
  d0.fondo = 0xFF102030;
  d0.grupos.push_back({10, "Grupo 1"});

  nucleo::Elemento texto;
  texto.id = 11;
  texto.grupo = 10;
  texto.x = 12.5;
  texto.y = -3;
  texto.ancho = 300;
  texto.alto = 80;
  texto.rotacion = 15;
  texto.capa = 2;
  texto.opacidad = 0.75;
  texto.entrada = {true, 2, 3, 0, 0.2, 0.5};
  texto.salida = {true, 4, 1, 8, 4.1, 0.5};
  nucleo::CadenaPuntos pista;
  pista.propiedad = 2;
  pista.puntos = {{0, 1, nucleo::TipoInterpolacion::Suave}, {2.5, 1.5, nucleo::TipoInterpolacion::CubicaSalida}};
  texto.pistas.push_back(pista);
  nucleo::ContenidoTexto t;
  t.rol = nucleo::RolTexto::Titulo2;
  t.alineacion = 3;
  t.sangria = 12.5f;
  nucleo::Fragmento f1;
  f1.texto = "Hola\nmundo ñandú";
  f1.negrita = true;
  f1.subrayado = true;
  nucleo::Fragmento f2;
  f2.texto = "otro";
  f2.fuente = "Georgia";
  f2.tamano = 32.5f;
  f2.cursiva = true;
  f2.color = 0x80FF0000;
  t.fragmentos = {f1, f2};
  texto.contenido = t;
  d0.elementos.push_back(texto);

  nucleo::Elemento imagen;
  imagen.id = 12;
  imagen.grupo = 10;
  imagen.ancho = 64;
  imagen.alto = 48;
  nucleo::ContenidoImagen im;
  im.datos = bytesDePrueba(5000, 3);
  im.formato = "png";
  im.ancho = 640;
  im.alto = 480;
  imagen.contenido = im;
  d0.elementos.push_back(imagen);

  nucleo::Diapositiva& d1 = p.agregarDiapositiva();
  d1.transicion = {1, 0};
  nucleo::Elemento forma;
  forma.id = 13;
  forma.ancho = forma.alto = 100;
  nucleo::ContenidoForma fo;
  fo.tipo = nucleo::TipoForma::Estrella;
  fo.grosor = 2;
  fo.sinBorde = true;
  forma.contenido = fo;
  d1.elementos.push_back(forma);

  nucleo::ClipAudio clip;
  clip.nombre = "tema.ogg";
  clip.datos = bytesDePrueba(3000, 9);
  clip.inicio = 1.5;
  clip.duracion = 9.25;
  p.canales[0].clips.push_back(clip);
  p.canales[1].volumen = 0.5;
  p.agregarCanal();
  // One above the highest id used here, 13. `modificado` is cleared last because adding the
  // channel sets it.
  p.siguienteId = 14;
  p.modificado = false;
  return p;
}

}  // namespace prueba
