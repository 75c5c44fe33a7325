#pragma once

#include <functional>

#include "editor/comandos_base.h"

namespace editor {

// Inserts `nuevo` after node desde, followed by a filler paragraph unless one is already there.
class InsertarNodo : public ComandoRangoNodos {
public:
  InsertarNodo(int32_t seccion, int32_t nodo, nucleo::Nodo nuevo)
      : ComandoRangoNodos(seccion, nodo, nodo), nuevo(std::move(nuevo)) {}

  nucleo::Nodo nuevo;

  void mutar(std::vector<nucleo::Nodo>& nodos) override;
};

class EliminarNodo : public ComandoRangoNodos {
public:
  EliminarNodo(int32_t seccion, int32_t nodo) : ComandoRangoNodos(seccion, nodo, nodo) {}
  void mutar(std::vector<nucleo::Nodo>& nodos) override;
};

class InsertarTabla : public ComandoRangoNodos {
public:
  InsertarTabla(int32_t seccion, int32_t nodo, int32_t filas, int32_t columnas, float anchoTotal)
      : ComandoRangoNodos(seccion, nodo, nodo), filas(filas), columnas(columnas), anchoTotal(anchoTotal) {}

  int32_t filas;
  int32_t columnas;
  float anchoTotal;

  void mutar(std::vector<nucleo::Nodo>& nodos) override;
};

class EliminarTabla : public ComandoRangoNodos {
public:
  EliminarTabla(int32_t seccion, int32_t nodo) : ComandoRangoNodos(seccion, nodo, nodo) {}
  void mutar(std::vector<nucleo::Nodo>& nodos) override;
};

class ModificarImagen : public ComandoRangoNodos {
public:
  ModificarImagen(int32_t seccion, int32_t nodo, std::function<void(nucleo::NodoImagen&)> modificar)
      : ComandoRangoNodos(seccion, nodo, nodo), modificar(std::move(modificar)) {}

  std::function<void(nucleo::NodoImagen&)> modificar;

  void mutar(std::vector<nucleo::Nodo>& nodos) override;
};

class ModificarForma : public ComandoRangoNodos {
public:
  ModificarForma(int32_t seccion, int32_t nodo, std::function<void(nucleo::NodoForma&)> modificar)
      : ComandoRangoNodos(seccion, nodo, nodo), modificar(std::move(modificar)) {}

  std::function<void(nucleo::NodoForma&)> modificar;

  void mutar(std::vector<nucleo::Nodo>& nodos) override;
};

// After the change the table's spans are made consistent again (every cell covered by exactly
// one anchor), whatever the change did to them.
class ModificarTabla : public ComandoRangoNodos {
public:
  ModificarTabla(int32_t seccion, int32_t nodo, std::function<void(nucleo::NodoTabla&)> modificar)
      : ComandoRangoNodos(seccion, nodo, nodo), modificar(std::move(modificar)) {}

  std::function<void(nucleo::NodoTabla&)> modificar;

  void mutar(std::vector<nucleo::Nodo>& nodos) override;
};

// Row and column changes that keep merged cells whole: a span across the place of a new row or
// column grows over it, and removing a row or column shrinks the spans through it.
class InsertarFilaTabla : public ModificarTabla {
public:
  InsertarFilaTabla(int32_t seccion, int32_t nodo, int32_t indice);
};

class EliminarFilaTabla : public ModificarTabla {
public:
  EliminarFilaTabla(int32_t seccion, int32_t nodo, int32_t indice);
};

class InsertarColumnaTabla : public ModificarTabla {
public:
  InsertarColumnaTabla(int32_t seccion, int32_t nodo, int32_t indice);
};

class EliminarColumnaTabla : public ModificarTabla {
public:
  EliminarColumnaTabla(int32_t seccion, int32_t nodo, int32_t indice);
};

}  // namespace editor
