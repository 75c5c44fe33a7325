#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nucleo/hoja.h"
#include "nucleo/mapa_ids.h"

namespace nucleo {

// A sheet name the model accepts: not empty, at most kMaxLongitudTexto bytes and without "'",
// which formulas cannot write inside a quoted sheet name. Uniqueness is the workbook's test.
bool nombreHojaValido(const std::string& nombre);

// The workbook: sheets in tab order (never empty), active sheet, path, modified flag and the
// formula dependency graph, whose ids are claveCelda(hoja, fila, col).
class Libro {
public:
  std::vector<std::unique_ptr<Hoja>> hojas;
  int32_t activa = 0;
  std::string ruta;
  bool modificado = false;
  MapaDependientes dependientes;
  MapaPrecedentes precedentes;

  Libro();
  // Deep copies: each sheet is copied into a heap object of its own, the graph's arrays with it.
  Libro(const Libro& otro);
  Libro& operator=(const Libro& otro);
  Libro(Libro&&) noexcept = default;
  Libro& operator=(Libro&&) noexcept = default;
  ~Libro() = default;

  // One default sheet "Hoja 1", graph empty, activa 0, untitled, not modified.
  void reiniciar();

  int32_t numHojas() const { return int32_t(hojas.size()); }
  Hoja& hoja(int32_t indice) { return *hojas[size_t(indice)]; }
  const Hoja& hoja(int32_t indice) const { return *hojas[size_t(indice)]; }
  Hoja& hojaActiva() { return *hojas[size_t(activa)]; }
  const Hoja& hojaActiva() const { return *hojas[size_t(activa)]; }

  // Index of the sheet named exactly so, else -1.
  int32_t indiceHoja(const std::string& nombre) const;
  // Appends "Hoja n" (first free n from the count plus 1) and sets modificado; activa unchanged.
  // Null, and nothing changes, when the workbook already has kMaxHojas sheets.
  Hoja* agregarHoja();
  bool puedeAgregarHoja() const { return hojas.size() < size_t(kMaxHojas); }
  // False with fewer than 2 sheets or an index out of range. The graph is left to the caller.
  bool eliminarHoja(int32_t indice);
  // False for an index out of range, a name refused by nombreHojaValido or one another sheet has.
  bool renombrarHoja(int32_t indice, const std::string& nombre);

  void quitarDependencias(uint64_t id);
  // `lista` ascending and without repeats; empty, the formula reads nothing. The same list as now
  // changes nothing.
  void establecerPrecedentes(uint64_t id, const std::vector<uint64_t>& lista);
  void limpiarGrafo();

  // Tells workbooks apart: a fresh value for every workbook made (also by copy) and after every
  // reiniciar; a move carries it along. So a load (which moves a fresh workbook in) changes it, and
  // a history of snapshots can see that its workbook was replaced.
  uint64_t identidad() const { return identidad_; }

private:
  static uint64_t nuevaIdentidad();
  uint64_t identidad_ = nuevaIdentidad();
};

}  // namespace nucleo
