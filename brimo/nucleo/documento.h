#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nucleo/modelo.h"

namespace nucleo {

// File result codes shared with the serializer and the autosave helpers.
enum CodigoArchivo : int {
  kArchivoBien = 0,
  kArchivoNoAbre = 1,
  kArchivoFirma = 2,
  kArchivoEscritura = 3,
  kArchivoMalformado = 4,
  kArchivoSinRuta = 6,
};

// The one document of the program: sections, paths, modified flag and change observers.
class Documento {
public:
  Documento();

  std::vector<Seccion> secciones;
  std::string ruta;
  std::string rutaAutosave;
  bool modificado = false;
  std::vector<std::function<void()>> observadores;

  void nuevo();
  int abrir(const std::string& ruta);
  int guardar(const std::string& ruta);
  int guardar();
  int guardarAutomatico();
  bool hayRecuperacionPendiente() const;
  int recuperarAutomatico();
  void descartarAutomatico();
  void marcarModificado();
  void notificarObservadores();
  void registrarObservador(std::function<void()> observador);
  bool estaVacio() const;
  void construirRutaAutosave();

  // Moves on every change of the content: marcarModificado and notificarObservadores move it,
  // and a writer of `secciones` that calls neither calls registrarCambio. No two contents of one
  // run share a value, so whatever was computed from the document at one revision still holds
  // while it has not moved, without comparing the content.
  uint64_t revision() const { return revision_; }
  void registrarCambio();

  // The last change, when its writer said where it was: from revision `antes` to the current
  // one, blocks [desde, desde + quitados) of section `seccion` became the `puestos` blocks now
  // there, and nothing else changed. Who was at `antes` compares only those blocks.
  struct Cambio {
    bool conocido = false;
    uint64_t antes = 0;
    size_t seccion = 0, desde = 0, quitados = 0, puestos = 0;
  };
  const Cambio& ultimoCambio() const { return ultimo_; }
  // marcarModificado for a change confined to the blocks it names, as above.
  void marcarModificadoEn(size_t seccion, size_t desde, size_t quitados, size_t puestos);

private:
  void llamarObservadores();
  uint64_t revision_ = 0;
  Cambio ultimo_;
};

}  // namespace nucleo
