/*
 * Declares commands that edit nodes desde to hasta of one section. The constructors only store the
 * request; the work happens in mutar, which reads the public fields when it runs. inicio counts
 * bytes in node desde and fin, exclusive, in node hasta, and mutar clamps them to the text. None
 * of these classes stores the previous state itself.
 */
#pragma once

#include <functional>

#include "editor/comandos_base.h"

namespace editor {

// Ninguno makes TransformarCaso return before it touches a run.
enum class CasoTexto : int32_t { Ninguno = 0, Mayusculas = 1, Minusculas = 2, PrimeraMayuscula = 3 };

// Character format change over bytes inicio (node desde) .. fin (node hasta); fila >= 0: one cell.
class CambiarFormato : public ComandoRangoNodos {
public:
  CambiarFormato(int32_t seccion, int32_t desde, int32_t hasta, int32_t inicio, int32_t fin,
                 std::function<void(nucleo::Formato&)> aplicar, int32_t fila = -1, int32_t columna = -1)
      : ComandoRangoNodos(seccion, desde, hasta), inicio(inicio), fin(fin), aplicar(std::move(aplicar)),
        fila(fila), columna(columna) {}

  int32_t inicio;
  int32_t fin;
  // Called once for each run in range; if empty, mutar does nothing.
  std::function<void(nucleo::Formato&)> aplicar;
  // Negative means body paragraphs. A cell is honoured only when desde equals hasta.
  int32_t fila;
  int32_t columna;

  void mutar(std::vector<nucleo::Nodo>& nodos) override;
};

// Applies a change to whole paragraphs, so it takes no byte offsets. With a cell given, only node
// desde is used.
class CambiarFormatoParrafo : public ComandoRangoNodos {
public:
  CambiarFormatoParrafo(int32_t seccion, int32_t desde, int32_t hasta, std::function<void(nucleo::Parrafo&)> aplicar,
                        int32_t fila = -1, int32_t columna = -1)
      : ComandoRangoNodos(seccion, desde, hasta), aplicar(std::move(aplicar)), fila(fila), columna(columna) {}

  std::function<void(nucleo::Parrafo&)> aplicar;
  int32_t fila;
  int32_t columna;

  void mutar(std::vector<nucleo::Nodo>& nodos) override;
};

class TransformarCaso : public ComandoRangoNodos {
public:
  TransformarCaso(int32_t seccion, int32_t desde, int32_t hasta, int32_t inicio, int32_t fin, CasoTexto caso,
                  int32_t fila = -1, int32_t columna = -1)
      : ComandoRangoNodos(seccion, desde, hasta), inicio(inicio), fin(fin), caso(caso), fila(fila),
        columna(columna) {}

  int32_t inicio;
  int32_t fin;
  CasoTexto caso;
  int32_t fila;
  int32_t columna;

  void mutar(std::vector<nucleo::Nodo>& nodos) override;
};

// Deletes a selection and joins its ends.
class BorrarFragmento : public ComandoRangoNodos {
public:
  BorrarFragmento(int32_t seccion, int32_t desde, int32_t hasta, int32_t inicio, int32_t fin, int32_t fila = -1,
                  int32_t columna = -1)
      : ComandoRangoNodos(seccion, desde, hasta), inicio(inicio), fin(fin), fila(fila), columna(columna) {}

  int32_t inicio;
  int32_t fin;
  int32_t fila;
  int32_t columna;

  void mutar(std::vector<nucleo::Nodo>& nodos) override;
};

// Inserts text in one format at `offset` of node desde; each line feed starts a new paragraph.
class InsertarFragmento : public ComandoRangoNodos {
public:
  // nodo serves the base as both desde and hasta.
  InsertarFragmento(int32_t seccion, int32_t nodo, int32_t offset, nucleo::Fragmento fragmento, int32_t fila = -1,
                    int32_t columna = -1)
      : ComandoRangoNodos(seccion, nodo, nodo), offset(offset), fragmento(std::move(fragmento)), fila(fila),
        columna(columna) {}

  int32_t offset;
  // In a cell, mutar replaces the line feeds of this text by spaces.
  nucleo::Fragmento fragmento;
  int32_t fila;
  int32_t columna;

  void mutar(std::vector<nucleo::Nodo>& nodos) override;
};

}  // namespace editor
