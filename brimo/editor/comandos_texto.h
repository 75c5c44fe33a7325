#pragma once

#include <string>

#include "editor/comandos_base.h"
#include "editor/posicion.h"

namespace editor {

class InsertarTexto : public ComandoEdicion {
public:
  InsertarTexto(const PosicionTexto& pos, std::string texto) : pos(pos), texto(std::move(texto)) {}

  PosicionTexto pos;
  std::string texto;

  void ejecutar(nucleo::Documento& doc) override;
  void deshacer(nucleo::Documento& doc) override;
  // Continues the typing of this command at `donde`, when it is exactly where its text ends.
  bool extender(nucleo::Documento& doc, const PosicionTexto& donde, const std::string& mas);

private:
  bool aplicado_ = false;
  bool agregoFragmento_ = false;  // a run-less paragraph was given a run
};

// Deletes `longitud` bytes; undo brings back the removed text with its own formats (the
// paragraph as it was), not in the format of the neighbouring run.
class EliminarTexto : public ComandoEdicion {
public:
  EliminarTexto(const PosicionTexto& pos, int32_t longitud) : pos(pos), longitud(longitud) {}

  PosicionTexto pos;
  int32_t longitud;
  std::string eliminado;

  void ejecutar(nucleo::Documento& doc) override;
  void deshacer(nucleo::Documento& doc) override;

private:
  bool aplicado_ = false;
  nucleo::Parrafo antes_;
};

// Splits body paragraph pos.nodo at pos.offset.
class InsertarParrafo : public ComandoEdicion {
public:
  explicit InsertarParrafo(const PosicionTexto& pos) : pos(pos) {}

  PosicionTexto pos;
  nucleo::Parrafo antes;

  void ejecutar(nucleo::Documento& doc) override;
  void deshacer(nucleo::Documento& doc) override;

private:
  bool dividido_ = false;
};

// Joins body paragraph `nodo` to the paragraph before it.
class FusionarConAnterior : public ComandoEdicion {
public:
  FusionarConAnterior(int32_t seccion, int32_t nodo) : seccion(seccion), nodo(nodo) {}

  int32_t seccion;
  int32_t nodo;
  nucleo::Parrafo anterior;
  nucleo::Parrafo actual;

  void ejecutar(nucleo::Documento& doc) override;
  void deshacer(nucleo::Documento& doc) override;

private:
  bool fusionado_ = false;
};

}  // namespace editor
