#pragma once

// The recalculation engine over one workbook: classifies typed entries, keeps the dependency graph
// in step with the formulas, recalculates dependents in dependency order, and rewrites references
// after pastes, structural edits and sheet renames.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "motor_formulas/parser.h"
#include "motor_formulas/tabla_formas.h"
#include "motor_formulas/tabla_ids.h"
#include "nucleo/tipos.h"

namespace nucleo {
class Libro;
struct Celda;
}  // namespace nucleo

namespace motor_formulas {

class IndiceColumnas;

// Besides the workbook's graph the engine keeps state of its own: parsed trees, the rectangles of
// large ranges and the formulas left unevaluated by a cycle. recalcularTodo rebuilds all of it, so
// whatever changes the workbook behind the engine's back (loads, undo, sorting, sheet deletion)
// ends with recalcularTodo, as it must for the graph anyway.
class Motor {
public:
  // Ranges up to this many cells go into the workbook's graph cell by cell; larger ones (and any
  // range once a formula has kMaxIdsPorFormula ids) are recorded as rectangles, so every edit
  // inside them still recalculates the formula.
  static constexpr uint64_t kCeldasExpandidas = 256;
  static constexpr uint64_t kMaxIdsPorFormula = 4096;

  // A rectangle a formula reads: sheet index and inclusive, normalised corners.
  struct Rectangulo {
    int32_t hoja = 0;
    int32_t fila1 = 0;
    int32_t col1 = 0;
    int32_t fila2 = 0;
    int32_t col2 = 0;

    bool contiene(int32_t h, int32_t f, int32_t c) const {
      return h == hoja && f >= fila1 && f <= fila2 && c >= col1 && c <= col2;
    }
    bool operator==(const Rectangulo& o) const {
      return hoja == o.hoja && fila1 == o.fila1 && col1 == o.col1 && fila2 == o.fila2 &&
             col2 == o.col2;
    }
  };

  explicit Motor(nucleo::Libro* libro) : libro_(libro) {}
  Motor(const Motor&) = delete;
  Motor& operator=(const Motor&) = delete;

  void establecerCelda(int32_t hoja, int32_t fila, int32_t col, const std::string& texto);
  void limpiarCelda(int32_t hoja, int32_t fila, int32_t col);
  // Parses and evaluates the entry (with its "=") once; "#¡VALOR!" when it does not parse.
  nucleo::Valor evaluarFormula(int32_t hoja, const std::string& entrada);
  // The cell ids the formula reads through the workbook's graph, ascending, without repeats.
  // Ranges recorded as rectangles are not among them (see extraerRangos).
  std::vector<uint64_t> extraerPrecedentes(int32_t hoja, const std::string& entrada);
  std::vector<Rectangulo> extraerRangos(int32_t hoja, const std::string& entrada);
  void actualizarDependencias(int32_t hoja, int32_t fila, int32_t col);
  void recalcularCascada(uint64_t id);
  void recalcularTodo();

  static std::string ajustarReferencias(const std::string& texto, int32_t dFila, int32_t dCol);
  static std::string ajustarPorEstructura(const std::string& texto, const std::string& hojaEditada,
                                          const std::string& hojaFormula, bool esFila,
                                          int32_t pos, int32_t delta);
  // ajustarPorEstructura appending to `salida`. `mismasCeldas`, when given, turns false when some
  // reference may no longer name what it named once the cells are moved as the edit moves them: a
  // reference lost, a range on the edited sheet that gains, loses or is cut lines.
  static void ajustarPorEstructuraEn(std::string_view texto, const std::string& hojaEditada,
                                     const std::string& hojaFormula, bool esFila, int32_t pos, int32_t delta,
                                     std::string& salida, bool* mismasCeldas = nullptr);
  void reescribirTrasEstructura(const std::string& hojaEditada, bool esFila, int32_t pos,
                                int32_t delta);
  // The same once the cells of the edited sheet have been moved as the edit moves them (lines
  // from pos on shifted by delta, a deleted block dropped): the graph follows the cells, and only
  // the formulas whose references came to name other cells are evaluated again, with what reads
  // them (all of it, while a cycle leaves formulas unevaluated).
  void reescribirTrasMoverLineas(const std::string& hojaEditada, bool esFila, int32_t pos,
                                 int32_t delta);
  void renombrarHoja(int32_t indice, const std::string& nuevo);

  // A recalculation keeps the edges it walks while they fit in this many entries; past it they are
  // asked again from the graph when needed, so a sheet whose ranges read thousands of formulas
  // each stays within memory. Tests lower it to run that path.
  static constexpr size_t kMaxAristas = size_t(1) << 23;
  void limitarAristas(size_t maximo) { maxAristas_ = maximo; }

  // The rectangles recorded for a formula cell, and the formulas whose rectangles hold a cell (for
  // tests of the graph; both directions mirror each other).
  const std::vector<Rectangulo>* rangosDe(uint64_t formula) const;
  std::vector<uint64_t> formulasQueLeenRango(uint64_t celda) const;
  // Distinct parsed shapes kept for the workbook's formulas (for tests: it must stay bounded).
  size_t formasEnUso() const { return formas_.size(); }

private:
  struct Precedentes {
    std::vector<uint64_t> ids;
    std::vector<Rectangulo> rangos;
    bool volatil = false;  // it calls HOY or AHORA
  };
  // A formula's shape, and what tells whether its entry is still the one the shape was found for:
  // the entry's length and 64-bit hash rather than a copy of its text. A tree's references are
  // relative to its cell, so the entry belongs to the cell, not to the formula: a formula moved
  // to another cell finds there the tree of that cell's last text, which fits when the texts are
  // the same (a column filled down, moved along itself) and is looked up again otherwise.
  struct EntradaArbol {
    UsoForma forma;       // null: empty entry, or none found yet
    const NodoExpr* arbol = nullptr;  // the shape's tree, kept here to spare a cascade one read
    uint64_t huella = 0;
    uint32_t largo = 0;
    uint32_t pasada = 0;  // the last full recalculation that found this formula
  };
  struct EntradaColumna {
    uint64_t formula;
    int32_t fila1;
    int32_t fila2;
  };

  bool hojaValida(int32_t hoja) const;
  const nucleo::Celda* celdaFormula(uint64_t id) const;
  nucleo::Celda* celdaFormulaPropia(uint64_t id);
  // The tree of formula `id`, its references relative to the formula's cell: evaluated and
  // walked for precedents against that cell.
  const NodoExpr* arbolDe(uint64_t id, const std::string& entrada);
  nucleo::Valor evaluarArbol(uint64_t id, const NodoExpr& arbol, IndiceColumnas* indice);
  nucleo::Valor evaluarArbol(int32_t hoja, int32_t fila, int32_t col, const NodoExpr& arbol,
                             IndiceColumnas* indice);
  Precedentes precedentesDe(int32_t hoja, int32_t fila, int32_t col, const NodoExpr* arbol);
  // True when the formula reads cells one by one (it has an entry in the workbook's graph).
  bool fijarDependencias(uint64_t id, Precedentes p);
  void quitarRangos(uint64_t id);
  void dependientesDe(uint64_t id, std::vector<uint64_t>& salida) const;
  // The same, or with `soloGrafo` only those in the workbook's graph (not the rectangles' readers).
  void dependientesPorId(uint64_t id, std::vector<uint64_t>& salida, bool soloGrafo) const;
  // Appends the formulas whose rectangles hold the cell (unsorted, maybe repeated).
  void leenPorRango(uint64_t celda, std::vector<uint64_t>& salida) const;
  // What a full recalculation already knows of each origin, saving the look-ups.
  struct Conocida {
    nucleo::Celda* celda;
    const NodoExpr* arbol;
  };
  // With `todas` the origins are every formula of the workbook: no search for more is needed, and
  // the rectangles' readers wait on the formulas inside them by column (see EsperaRangos) instead
  // of taking one edge from each, which for running totals over formulas are n²/2.
  void recalcular(const std::vector<uint64_t>& origenes,
                  const std::vector<Conocida>* conocidas = nullptr, bool todas = false);
  struct EsperaRangos;
  void reescribirTextos(const std::string& hojaEditada, bool esFila, int32_t pos, int32_t delta,
                        TablaIds<char>* cambiadas);
  // reescribirTrasMoverLineas with no formula left unevaluated by a cycle: the graph and the
  // rectangles follow the cells to their new ids instead of being rebuilt from the texts.
  void trasladarTrasMoverLineas(int32_t hoja, const std::string& hojaEditada, bool esFila, int32_t pos,
                                int32_t delta);
  // Its graph, rectangles and formulas that call HOY or AHORA, given the new id of every id
  // (mover(id, nuevo), false for a cell gone).
  template <class Mover>
  void moverEstado(int32_t hoja, bool esFila, int32_t pos, int32_t delta, const Mover& mover);
  // During a structural edit: the formulas whose references came to name other cells.
  TablaIds<char> cambiadas_;

  nucleo::Libro* libro_;
  // Trees by shape, and each formula cell's shape, found again only when the entry changes. The
  // shapes outlive the cells' uses of them.
  TablaFormas formas_;
  TablaIds<EntradaArbol> arboles_;
  uint32_t pasada_ = 0;
  // Rectangle dependencies: per formula, and for the look-up of an edited cell per (sheet, column)
  // when at most kColumnasPorCubeta wide and within the formula's kMaxEntradasPorFormula, else in
  // one list per sheet (a whole-sheet range would otherwise cost 702 entries).
  static constexpr int32_t kColumnasPorCubeta = 64;
  static constexpr size_t kMaxEntradasPorFormula = 4096;
  static bool porColumnas(const Rectangulo& r, size_t& usadas);
  static uint64_t claveColumna(int32_t hoja, int32_t col) {
    return (uint64_t(uint32_t(hoja)) << 32) | uint64_t(uint32_t(col));
  }
  // Files a formula's rectangles (as rangos_ holds them) in porColumna_ and anchos_.
  void archivarRangos(uint64_t id, const std::vector<Rectangulo>& rangos);
  struct EntradaAncha {
    uint64_t formula;
    Rectangulo rect;
  };
  std::unordered_map<uint64_t, std::vector<Rectangulo>> rangos_;
  std::unordered_map<uint64_t, std::vector<EntradaColumna>> porColumna_;
  std::unordered_map<int32_t, std::vector<EntradaAncha>> anchos_;
  // Formulas left unevaluated by the last recalculation that reached them: they lie on a cycle or
  // depend on one, and so do their dependents until the cycle is broken.
  std::unordered_set<uint64_t> enCiclo_;
  // Formulas that call HOY or AHORA, as fijarDependencias last found them.
  std::unordered_set<uint64_t> volatiles_;
  std::vector<const NodoExpr*> pila_;  // scratch of the tree walks
  size_t maxAristas_ = kMaxAristas;
};

}  // namespace motor_formulas
