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

private:
  uint64_t revision_ = 0;
};

}  // namespace nucleo
