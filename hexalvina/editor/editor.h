#pragma once

// The spreadsheet's sheet editor: the selection on the active sheet, every change of the workbook
// made by the user (cell entries go through the recalculation engine), and the undo history of
// whole-workbook snapshots. Plain C++ over nucleo::Libro and motor_formulas::Motor.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "nucleo/libro.h"

namespace motor_formulas {
class Motor;
}

namespace editor {

// One copied cell, relative to the copied block's top-left.
struct CeldaCopiada {
  int32_t dFila = 0;
  int32_t dCol = 0;
  std::string entrada;
  nucleo::Formato formato;
};

// The internal clipboard: replaced as a whole by every copiar.
struct Portapapeles {
  std::vector<CeldaCopiada> celdas;
  std::vector<nucleo::Fusion> fusiones;  // relative to the block's top-left
  int32_t filas = 0;
  int32_t cols = 0;
  int32_t filaOrigen = 0;
  int32_t colOrigen = 0;

  bool tieneCeldas() const { return !celdas.empty(); }
};

// The clipboard as bytes for the system clipboard, beside its plain text, so that another window
// (or another running Hexalvina) pastes the same entries and formats instead of reading the shown
// texts again: "$ 2.000" typed back is 2, not 2000. The cells travel as a one-sheet workbook.
std::vector<uint8_t> serializarPortapapeles(const Portapapeles& p);
// False (and `p` untouched) for anything that is not such bytes, however damaged or hostile.
bool leerPortapapeles(const uint8_t* datos, size_t tam, Portapapeles& p);

// One entry of the cell context menu.
struct AccionMenu {
  std::string id;
  std::string etiqueta;
  bool habilitado = false;
  bool separador = false;
};

// The selection as inclusive, ordered corners.
struct Rango {
  int32_t fila1 = 0;
  int32_t col1 = 0;
  int32_t fila2 = 0;
  int32_t col2 = 0;

  int32_t filas() const { return fila2 - fila1 + 1; }
  int32_t cols() const { return col2 - col1 + 1; }
};

class Editor {
public:
  // One undo step: every sheet by value, the active sheet and the selection.
  struct Estado {
    std::vector<nucleo::Hoja> hojas;
    int32_t hojaActiva = 0;
    int32_t filaAncla = 0;
    int32_t colAncla = 0;
    int32_t filaActiva = 0;
    int32_t colActiva = 0;
  };

  static constexpr size_t kMaxHistorial = 15;
  // Column widths and row heights are kept within these.
  static constexpr int32_t kAnchoMinimo = 20, kAnchoMaximo = 600, kAltoMinimo = 14, kAltoMaximo = 400;
  // A style stores a cell for every position of the selection up to this many positions. Past
  // it, only the cells that exist (and the used area, when that is small enough) get one: the
  // other positions are empty and unstyled cells look the same, and a whole-sheet selection
  // would otherwise store 46 million cells in the workbook and in each snapshot.
  static constexpr uint64_t kMaxPosicionesEstilo = 131072;

  int32_t filaAncla = 0;
  int32_t colAncla = 0;
  int32_t filaActiva = 0;
  int32_t colActiva = 0;
  nucleo::Libro* libro;
  motor_formulas::Motor* motor;
  Portapapeles portapapeles;
  std::deque<Estado> pilaDeshacer;
  std::deque<Estado> pilaRehacer;

  Editor(nucleo::Libro* libro, motor_formulas::Motor* motor);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // The active sheet, or null when `activa` names none.
  nucleo::Hoja* hojaActiva();
  const nucleo::Hoja* hojaActiva() const;
  Rango seleccion() const;
  bool puedeDeshacer() const;
  bool puedeRehacer() const;

  // ---- Selection (no snapshot) ----
  void seleccionar(int32_t fila, int32_t col);
  void extender(int32_t fila, int32_t col);
  void seleccionarFila(int32_t fila);
  void seleccionarColumna(int32_t col);
  void seleccionarTodo();
  void normalizarActiva();
  void moverActiva(int32_t dFila, int32_t dCol, bool extender);
  // Keys (claveMapaCelda) of the stored cells in the selection, in row-major order; the cost is
  // that of the cells found, not of the selection's area.
  std::vector<uint64_t> clavesEnSeleccion() const;

  // ---- History ----
  Estado capturar() const;
  void restaurar(const Estado& estado);
  void registrarHistorial();
  void deshacer();
  void rehacer();
  // Both lists emptied; the window calls it when it puts another workbook in place. The editor
  // also notices a replaced workbook by itself (nucleo::Libro::identidad) and empties them.
  void vaciarHistorial();

  // ---- Cells ----
  void establecerContenido(int32_t fila, int32_t col, const std::string& texto);
  void borrarSeleccion();
  bool separarFusion();
  void redimensionarColumna(int32_t col, int32_t ancho);
  void redimensionarFila(int32_t fila, int32_t alto);

  // ---- Clipboard ----
  void copiar();
  std::string copiarTSV() const;
  void cortar();
  void pegar();
  // Pastes a clipboard read from the system clipboard as `pegar` pastes the internal one.
  void pegarCeldas(const Portapapeles& copia);
  // Pasted text stores at most kMaxCeldasPegadas cells: a whole-grid paste of the system clipboard
  // would take gigabytes. Past it, or when memory runs out, nothing changes (the sheet comes back
  // from its snapshot) and the caller says why.
  enum class Pegado { Hecho, Nada, Demasiadas, SinMemoria };
  static constexpr size_t kMaxCeldasPegadas = 1000000;
  Pegado pegarTSV(const std::string& texto);

  // ---- Rows, columns, merge, sort ----
  void insertarFilas(int32_t pos, int32_t n);
  void insertarColumnas(int32_t pos, int32_t n);
  void eliminarFilas(int32_t pos, int32_t n);
  void eliminarColumnas(int32_t pos, int32_t n);
  bool fusionarSeleccion();
  void ordenarSeleccion(bool ascendente);

  // ---- Styles and context menu ----
  void aplicarEstiloSeleccion(const std::function<void(nucleo::Celda&)>& f);
  void alternarNegrita();
  void alternarCursiva();
  void alternarSubrayado();
  void aplicarAlineacion(nucleo::AlineacionH a);
  void aplicarFormato(nucleo::FormatoNumero f);
  void cambiarDecimales(int32_t delta);
  void aplicarColorTexto(uint32_t color);
  void aplicarColorFondo(uint32_t color);
  std::vector<AccionMenu> menuContextualCeldas() const;
  bool ejecutarAccionMenu(const std::string& id);

private:
  void vigilarLibro();
  void ponerSeleccion(int32_t filaA, int32_t colA, int32_t filaB, int32_t colB);
  void insertarLineas(bool filas, int32_t pos, int32_t n);
  void eliminarLineas(bool filas, int32_t pos, int32_t n);
  // The flags of Formato are bit-fields: read and written through these rather than by address.
  using LeerMarca = bool (*)(const nucleo::Formato&);
  using PonerMarca = void (*)(nucleo::Formato&, bool);
  void alternar(LeerMarca leer, PonerMarca poner);

  uint64_t identidadLibro_ = 0;
};

// The sort order of ordenarSeleccion, by the left cell of each row (null: missing or empty):
// numbers before texts (Spanish collation, editor/colacion.h) before rows without a key; a formula
// by its cached value.
bool filaVaAntes(const nucleo::Celda* a, const nucleo::Celda* b, bool ascendente);

// Moves cells, merges, sizes and frozen panes of a sheet along one axis: n > 0 inserts n lines
// before pos, n < 0 deletes |n| lines from pos. No snapshot, no formula rewriting.
void desplazarCeldas(nucleo::Hoja& hoja, bool filas, int32_t pos, int32_t n);

}  // namespace editor
