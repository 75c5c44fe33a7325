#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/comandos_rango.h"
#include "editor/historial.h"
#include "editor/posicion.h"
#include "nucleo/modelo.h"

namespace nucleo {
class Documento;
}

namespace editor {

// The one entry through which the user interface changes the document: caret, selection,
// selected element, overwrite mode, pending typing format and the undo history.
class Editor {
public:
  enum class OperacionTabla : int32_t { Suma = 0, Resta = 1, Promedio = 2, Contar = 3 };

  // Narrowest text column that margins and indents may leave, in points (1 cm).
  static constexpr float kAnchoTextoMinimo = 28.346457f;

  explicit Editor(nucleo::Documento& doc);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  nucleo::Documento& documento;
  int32_t contexto = 0;  // 0 text, 1 table cell, 2 image or shape selected
  PosicionTexto cursor;
  PosicionElemento elemento;
  bool haySeleccion = false;
  PosicionTexto ancla;
  PosicionTexto extremo;
  Historial historial;
  bool sobrescribir = false;
  std::optional<nucleo::Formato> formatoPendiente;

  // Positions and their text.
  nucleo::Parrafo* parrafoDe(const PosicionTexto& pos) const;
  nucleo::Parrafo* parrafoActual() const { return parrafoDe(cursor); }
  int32_t longitudDe(const PosicionTexto& pos) const;
  std::string textoPlanoDe(const PosicionTexto& pos) const;
  int32_t avanzarCodepoint(const PosicionTexto& pos) const;
  int32_t retrocederCodepoint(const PosicionTexto& pos) const;
  int32_t numNodosSeccionActual() const;
  nucleo::NodoTabla* tablaActual() const;
  nucleo::CeldaTabla* celdaActual() const;
  void rangoOrdenado(PosicionTexto& inicio, PosicionTexto& fin) const;
  std::string textoSeleccionado() const;

  // Caret and selection.
  void colocarCursor(const PosicionTexto& pos, bool extender);
  void seleccionarPalabraEn(const PosicionTexto& pos);
  void seleccionarParrafoEn(const PosicionTexto& pos);
  void seleccionarTodo();
  void limpiarSeleccion() { haySeleccion = false; }
  void extenderHasta(const PosicionTexto& pos);
  void actualizarContexto() { contexto = cursor.fila >= 0 ? 1 : 0; }
  void moverConShift(bool extender, const PosicionTexto& anterior);
  void clampearCursor();
  bool irACelda(int fila, int columna, bool alFinal);
  void salirDeTablaAtras();
  void salirDeTablaAdelante();
  void deshacer();
  void rehacer();

  // Typing and deleting.
  void insertarTexto(const std::string& texto);
  void insertarCaracter(unsigned char c) { insertarTexto(std::string(1, char(c))); }
  void insertarParrafo();
  void retroceso();
  void suprimir();
  bool eliminarSeleccion();

  // Character and paragraph formats.
  nucleo::Formato formatoActual() const;
  void aplicarFormato(const std::function<void(nucleo::Formato&)>& f);
  void alternarNegrita();
  void alternarCursiva();
  void alternarSubrayado();
  void alternarTachado();
  void alternarSubindice();
  void alternarSuperindice();
  void aplicarColor(uint32_t argb);
  void aplicarResaltado(uint32_t argb);
  void aplicarFuente(const std::string& nombre);
  void aplicarTamano(float pt);
  void convertirCaso(CasoTexto caso);
  void aplicarParrafo(const std::function<void(nucleo::Parrafo&)>& f);
  void aplicarAlineacion(nucleo::AlineacionParrafo a);
  void aplicarSangriaPrimera(float pt);
  void aplicarInterlineado(float f);
  void aplicarSangrias(float primera, float izquierda, float derecha);
  void aplicarSangriasDirecto(float primera, float izquierda, float derecha);

  // Tables.
  void insertarTabla(int filas, int columnas);
  void aplicarTabla(const std::function<void(nucleo::NodoTabla&)>& f);
  void insertarFilaTabla(bool debajo);
  void insertarColumnaTabla(bool derecha);
  void eliminarTabla();
  void eliminarFilaTabla();
  void eliminarColumnaTabla();
  void celdaSiguiente();
  void celdaAnterior();
  void aplicarColorCelda(uint32_t argb);
  void aplicarAlineacionCelda(nucleo::AlineacionCeldaV v);
  bool seleccionDeCeldas(int& filaIni, int& colIni, int& filaFin, int& colFin) const;
  bool puedeFusionar() const;
  bool puedeDividir() const;
  void fusionarCeldas();
  void dividirCelda();
  void aplicarAnchosColumna(const std::vector<float>& anchos);
  void aplicarAltoMinFila(float alto);
  void redimensionarColumnasDirecto(int seccion, int nodo, const std::vector<float>& anchos);
  void redimensionarColumnas(int seccion, int nodo, const std::vector<float>& anchos);
  void redimensionarFilasDirecto(int seccion, int nodo, const std::vector<float>& altos);
  void redimensionarFilas(int seccion, int nodo, const std::vector<float>& altos);
  bool operarCeldas(OperacionTabla op);
  nucleo::NodoTabla* tablaEn(int seccion, int nodo) const;

  // Images, shapes, text boxes, header, footer and page.
  void insertarImagen(std::vector<uint8_t> pixeles, int anchoPx, int altoPx, float ancho, float alto);
  void insertarForma(nucleo::TipoForma tipo, float ancho, float alto);
  void seleccionarElemento(int seccion, int nodo);
  void deseleccionarElemento();
  bool reSeleccionarElemento(bool seleccionar, PosicionElemento pos);
  nucleo::NodoImagen* imagenSeleccionada() const;
  nucleo::NodoForma* formaSeleccionada() const;
  void eliminarElemento();
  void redimensionarElementoDirecto(int seccion, int nodo, float ancho, float alto);
  void redimensionarElemento(int seccion, int nodo, float ancho, float alto);
  void aplicarRotacionFormaDirecto(int seccion, int nodo, float grados);
  void aplicarRotacionForma(int seccion, int nodo, float grados);
  void moverCuadroDirecto(int seccion, int nodo, float x, float y);
  void moverCuadro(int seccion, int nodo, float x, float y);
  void aplicarModoAjusteElemento(nucleo::ModoAjuste modo);
  void aplicarRellenoForma(uint32_t argb);
  void aplicarBordeForma(uint32_t argb);
  nucleo::CuadroTexto* cuadroDe(int seccion, int nodo) const;
  void insertarCuadroTexto();
  void salirCuadro();
  void activarEncabezadoPie();
  void salirEncabezadoPie();
  bool encabezadoPieActivo() const;
  bool numeroPaginaActivo() const;
  void setNumeroPagina(bool activo);
  void aplicarMargenesHoja(float izquierdo, float derecho);

  // Caret moves.
  void moverIzquierda(bool extender);
  void moverDerecha(bool extender);
  void moverArriba(bool extender);
  void moverAbajo(bool extender);
  void moverPalabraIzquierda(bool extender);
  void moverPalabraDerecha(bool extender);
  void irInicio(bool extender);
  void irFin(bool extender);
  void irInicioDoc();
  void irFinDoc();

private:
  void registrar(std::unique_ptr<ComandoEdicion> comando);
  void recorrerHistorial(bool adelante);
  nucleo::Nodo* nodoEn(int seccion, int nodo) const;
  // Both ends in one section and one zone (one text box in zone 3): a range commands can act on.
  static bool mismoTexto(const PosicionTexto& a, const PosicionTexto& b);
  void fijarEnCeldaDelAncla();
  void seleccionarTextoDeCelda();
  // Text width of the caret's section between its margins, 0 without a section.
  float anchoTextoSeccion() const;
  void moverTrasCeldas(int fila, int columna);
  PosicionTexto empezarMovimiento();
  // The caret's offset within its paragraph and on the first byte of a character.
  void acotarOffset();
};

// Row heights of a table from `altos`: `altos` first becomes one zero per row when it does not hold
// exactly one entry per row; then each given height of 0 or more replaces its row's entry.
void setAltos(nucleo::NodoTabla& t, const std::vector<float>& altos);
// Column widths: each given width above 0 replaces its column's entry; `anchos` keeps its size.
void setAnchos(nucleo::NodoTabla& t, const std::vector<float>& anchos);

}  // namespace editor
