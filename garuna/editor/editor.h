#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "editor/comando.h"
#include "editor/geometria.h"
#include "editor/historial.h"

namespace nucleo {
class Presentacion;
struct Diapositiva;
struct Elemento;
}  // namespace nucleo

namespace editor {

// The handle a drag starts on; the canvas picks its cursor by it.
enum class Manejador : int32_t {
  Ninguno = 0,
  SuperiorIzquierdo = 1,
  SuperiorDerecho = 2,
  InferiorDerecho = 3,
  InferiorIzquierdo = 4,
  Superior = 5,
  Derecho = 6,
  Inferior = 7,
  Izquierdo = 8,
  Rotar = 9,
  Mover = 10,
};

// A handle from a plain number; values outside 0..10 give Ninguno.
Manejador manejadorDesdeEntero(int32_t valor);

// The editing session over one presentation: current slide, selection, drags and the history.
// It does not own the presentation. Every query tolerates a missing presentation, an
// out-of-range slide and selected ids that no longer exist.
class Editor {
public:
  Editor() = default;
  explicit Editor(nucleo::Presentacion* p) { fijarPresentacion(p); }

  // --- Session and slide ---
  void fijarPresentacion(nucleo::Presentacion* p);
  void irADiapositiva(uint64_t indice);
  nucleo::Diapositiva* diapositiva();
  const nucleo::Diapositiva* diapositiva() const;

  // --- Selection ---
  bool seleccionarEnPunto(double x, double y, bool aditivo);
  void seleccionarRectangulo(double x1, double y1, double x2, double y2);
  void seleccionarTodo();
  void deseleccionar() { seleccion.clear(); }
  void seleccionarIds(const std::vector<uint64_t>& ids);
  nucleo::Elemento* elementoUnico();
  uint64_t grupoSeleccionado() const;

  // --- Geometry queries ---
  nucleo::Elemento* elementoEnPunto(double x, double y);
  Rectangulo rectSeleccion() const;
  Manejador manejadorEnPunto(double x, double y, double tolerancia) const;
  std::vector<GeometriaElemento> geometriaSeleccion() const;
  // Writes geometry straight into the current slide, without a command (live drags).
  void aplicarGeometria(const std::vector<GeometriaElemento>& geometria);

  // --- Drags ---
  void iniciarArrastre(Manejador h, double x, double y);
  void actualizarArrastre(double x, double y);
  void confirmarArrastre();
  void cancelarArrastre();

  // --- Commands ---
  // False when the command was refused (no presentation, or not admissible): it was destroyed
  // unrun and the caller can tell the user.
  bool ejecutar(std::unique_ptr<Comando> comando);
  bool deshacer();
  bool rehacer();

  // --- Edits ---
  // The element's id (a fresh one when it is 0 or already used in the presentation), or 0 when
  // refused: no presentation, media beyond the file's limit, or non-finite values.
  uint64_t insertarElemento(nucleo::Elemento e);
  void eliminarSeleccion();
  void moverSeleccion(double dx, double dy);
  void traerAlFrente();
  void enviarAlFondo();
  void adelanteUnNivel();
  void atrasUnNivel();
  void agruparSeleccion();
  void desagruparSeleccion();

  nucleo::Presentacion* presentacion = nullptr;
  uint64_t diapositivaActual = 0;
  std::set<uint64_t> seleccion;
  Historial historial;
  bool arrastrando = false;
  Manejador manejadorArrastre = Manejador::Ninguno;
  double inicioX = 0;
  double inicioY = 0;
  std::vector<GeometriaElemento> geometriaInicial;
  Rectangulo rectInicial;
  double anguloInicial = 0;  // radians

private:
  void expandirSeleccionAGrupos();
  void reordenarCapas(int modo, const char* nombre);
  void redimensionarUno(const GeometriaElemento& g, double x, double y);
  void redimensionarVarios(double dx, double dy);
};

}  // namespace editor
