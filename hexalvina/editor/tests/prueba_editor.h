#pragma once

// A workbook, its engine and an editor, as the main window holds them.
#include <string>

#include "editor/editor.h"
#include "motor_formulas/motor.h"
#include "nucleo/libro.h"

struct Banco {
  nucleo::Libro libro;
  motor_formulas::Motor motor{&libro};
  editor::Editor ed{&libro, &motor};

  nucleo::Hoja& hoja() { return libro.hojaActiva(); }
  // Cell by its A1 name, e.g. "B3".
  static std::pair<int32_t, int32_t> pos(const std::string& ref) {
    size_t i = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) ++i;
    return {std::stoi(ref.substr(i)) - 1, nucleo::columnaDesdeNombre(ref.substr(0, i))};
  }
  void poner(const std::string& ref, const std::string& texto) {
    const auto [f, c] = pos(ref);
    motor.establecerCelda(libro.activa, f, c, texto);
  }
  const nucleo::Celda* celda(const std::string& ref) {
    const auto [f, c] = pos(ref);
    return hoja().celda(f, c);
  }
  std::string entrada(const std::string& ref) {
    const nucleo::Celda* c = celda(ref);
    return c ? c->entrada : std::string();
  }
  void elegir(const std::string& desde, const std::string& hasta) {
    const auto [f1, c1] = pos(desde);
    const auto [f2, c2] = pos(hasta);
    ed.seleccionar(f1, c1);
    ed.extender(f2, c2);
  }
};

// The whole content of two workbooks, cached values included.
inline bool mismosLibros(const nucleo::Libro& a, const nucleo::Libro& b) {
  if (a.numHojas() != b.numHojas() || a.activa != b.activa) return false;
  for (int32_t i = 0; i < a.numHojas(); ++i)
    if (!(a.hoja(i) == b.hoja(i))) return false;
  return true;
}
