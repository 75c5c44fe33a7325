/*
 * Holds the window's two looks, a light and a dark one, as complete Qt style sheets stored in
 * constant character arrays, with no code that runs. Each sheet styles the widgets by class and by
 * object name, so a widget takes its look only if its object name matches a selector such as
 * #btn_toolbar exactly. Neither sheet builds on the other: sizes, paddings and radii are written
 * out in both, so a change of layout has to be made twice to keep the themes aligned. The vertical
 * gradients are spliced in at compile time by a macro that ends with this source.
 */
#include "interfaz/estilos.h"

namespace interfaz {

// Expands to plain string literals that the compiler joins with the ones beside them, so a and b
// must be literals themselves, not variables. A macro is not expanded inside a raw string, which
// is why the sheets close theirs with )" before each use and open a new one with R"( after it.
// With x fixed at 0 and y going from 0 to 1 the blend runs straight down: GRADIENTE("#C2521A",
// "#D4570A") is #C2521A at the top edge and #D4570A at the bottom. The commas in an rgba(...)
// colour do not split the arguments, since they sit inside quotes.
#define GRADIENTE(a, b) "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 " a ", stop:1 " b ")"

// Where two rules match equally well the later one wins, so the order of states matters:
// #btn_toolbar lists hover, checked, pressed, disabled, and a checked button under the pointer
// keeps its checked gradient. A tab's hover rule follows the selected one and needs :!selected, or
// hovering would put the pale #F8E2D0 behind the selected tab's white text. More specific
// selectors win wherever they stand: QStatusBar QLabel stays white although plain QLabel comes
// later. The encendido rule reads a dynamic property, so changing it at run time needs the label's
// style polished again. Slider handles stand out by their negative margin: 4 + 4 + 4 = 12px over a
// 4px groove.
const char kEstiloClaro[] = R"(
QMainWindow { background: #F8E2D0; }
QMenuBar { padding: 3px 0px; font-size: 13px; font-weight: 500; background: #C2521A; color: #FFFFFF; border-bottom: 1px solid #A0400A; }
QMenuBar::item { padding: 4px 12px; border-radius: 4px; }
QMenuBar::item:selected { background: #A0400A; }
QMenu { background: #FFF6EE; color: #80381A; border: 1px solid #D8A888; }
QMenu::item { padding: 4px 24px; }
QMenu::item:selected { background: #D4570A; color: #FFFFFF; }
QMenu::item:disabled { color: #C09070; }
QMenu::separator { height: 1px; margin: 3px 8px; background: #D8A888; }
QToolBar { border: none; spacing: 0; padding: 2px 4px; background: #F0D4BC; border-bottom: 1px solid #D8A888; }
QToolBar::separator { width: 4px; background: transparent; margin: 0; }

QToolButton { background: transparent; border: 1px solid transparent; border-radius: 4px; padding: 2px 6px; color: #80381A; min-height: 20px; }
QToolButton:hover { background: rgba(212, 87, 10, 0.15); border-color: #D4570A; }
QToolButton:checked { background: #D4570A; color: #FFFFFF; }

QFrame#g_historial { border-radius: 8px; background: #F8E2D0; }
QFrame#g_memoria { border-radius: 8px; background: #F4DAC4; }
QFrame#g_estilo { border-radius: 8px; background: #FAE6D2; }
QFrame#g_alineacion { border-radius: 8px; background: #F8E2D0; }
QFrame#g_numero { border-radius: 8px; background: #F4DAC4; }
QFrame#g_celdas { border-radius: 8px; background: #FAE6D2; }
QLabel#header_grupo { font-size: 10px; letter-spacing: 1px; padding: 3px 4px 2px 4px; border-top-left-radius: 8px; border-top-right-radius: 8px; color: #FFFFFF; font-weight: 700; }
QFrame#g_historial QLabel#header_grupo { background: #C2521A; }
QFrame#g_memoria QLabel#header_grupo { background: #B04A12; }
QFrame#g_estilo QLabel#header_grupo { background: #CC5C20; }
QFrame#g_alineacion QLabel#header_grupo { background: #C2521A; }
QFrame#g_numero QLabel#header_grupo { background: #B04A12; }
QFrame#g_celdas QLabel#header_grupo { background: #CC5C20; }
QFrame#g_memoria QLabel#header_grupo[encendido="true"] { background: #E86A2B; color: #FFFFFF; }
QLabel#lbl_toolbar { font-size: 11px; background: transparent; color: #80381A; }
QWidget#slot_btn, QWidget#fila_btns { background: transparent; }

QToolButton#btn_toolbar { color: #FFFFFF; border-radius: 6px; font-size: 19px; padding: 4px; min-width: 30px; min-height: 30px; max-width: 30px; max-height: 30px;
  background: )" GRADIENTE("#C2521A", "#D4570A") R"(;
  border-top: 1px solid #E87030; border-left: 1px solid #D86020; border-right: 1px solid #A0400A; border-bottom: 1px solid #903808; }
QToolButton#btn_toolbar::menu-indicator { image: none; }
QToolButton#btn_toolbar:hover { background: )" GRADIENTE("#E86A2B", "#C2521A") R"(; border-top: 1px solid #F08040; border-bottom: 1px solid #A0400A; color: #FFFFFF; }
QToolButton#btn_toolbar:checked { color: #FFFFFF; background: )" GRADIENTE("#803008", "#A0400A") R"(; border-top: 1px solid #602000; border-bottom: 1px solid #D86020; }
QToolButton#btn_toolbar:pressed { padding-top: 2px; background: )" GRADIENTE("#D4570A", "#C2521A") R"(; color: #FFFFFF; }
QToolButton#btn_toolbar:disabled { background: )" GRADIENTE("rgba(194, 82, 26, 0.4)", "rgba(212, 87, 10, 0.4)") R"(; color: rgba(255, 255, 255, 0.4); }

QLineEdit { border: 1px solid #D8A888; border-radius: 4px; padding: 3px 6px; selection-background-color: #D4570A; background: #FFFFFF; color: #2C2C2C; selection-color: #FFFFFF; }
QLineEdit:focus { border: 2px solid #D4570A; }
#barraFormulas { background: #F0D4BC; border-bottom: 1px solid #D8A888; }
#etiquetaFx { font-weight: bold; font-size: 13px; padding: 0 4px; color: #A0400A; }
QScrollArea, QAbstractScrollArea { border: none; background: #F0D4BC; }
#barraPestanas { background: #F0D4BC; border-top: 1px solid #D8A888; }
QTabBar { background: transparent; }
QTabBar::tab { padding: 4px 16px; border: 1px solid #D8A888; border-bottom: none; border-top-left-radius: 6px; border-top-right-radius: 6px; font-size: 12px; font-weight: 600; background: #FFF6EE; color: #80381A; }
QTabBar::tab:selected { background: #D4570A; color: #FFFFFF; border-color: #A0400A; }
QTabBar::tab:hover:!selected { background: #F8E2D0; }
#btnNuevaHoja { font-weight: bold; font-size: 14px; color: #A0400A; }

QPushButton#toggle_modo { border: 2px solid #C2521A; border-radius: 8px; padding: 4px 10px; font-size: 11px; font-weight: 600; background: #FFFFFF; color: #A0400A; }
QPushButton#toggle_modo:hover { color: #FFFFFF; background: #C2521A; }
QStatusBar { font-size: 11px; background: #C2521A; color: #FFFFFF; border-top: 1px solid #A0400A; }
QStatusBar::item { border: none; }
QStatusBar QLabel { font-size: 11px; color: #FFFFFF; background: rgba(255, 255, 255, 0.22); border-radius: 4px; padding: 2px 7px; }
QStatusBar QToolButton { min-width: 22px; min-height: 18px; font-size: 14px; color: #FFFFFF; background: rgba(255, 255, 255, 0.22); border: 1px solid rgba(255, 255, 255, 0.35); border-radius: 4px; padding: 0 6px; }
QStatusBar QToolButton:checked { background: rgba(255, 255, 255, 0.38); }
QStatusBar QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,0.35); border-radius: 2px; margin: 4px 0; }
QStatusBar QSlider::handle:horizontal { background: #FFFFFF; width: 12px; height: 12px; margin: -4px 0; border-radius: 6px; }
QSlider::groove:horizontal { height: 4px; border-radius: 2px; margin: 4px 0; background: #D8A888; }
QSlider::handle:horizontal { background: #D4570A; width: 12px; height: 12px; margin: -4px 0; border-radius: 6px; }
QSlider::handle:horizontal:hover { background: #E86A2B; }
QLabel { font-size: 11px; color: #80381A; }
QPushButton { border: 1px solid #D8A888; border-radius: 4px; padding: 4px 12px; background: #F8E2D0; color: #80381A; }
QPushButton:hover { background: #D4570A; color: #FFFFFF; border-color: #E86A2B; }
QDialog { background: #FFF6EE; color: #80381A; }
QMessageBox { background: #FFF6EE; color: #80381A; }
QMessageBox QLabel { font-size: 12px; color: #80381A; }
QScrollBar:vertical { width: 12px; background: #F0D4BC; }
QScrollBar::handle:vertical { border-radius: 5px; min-height: 24px; background: #D8A888; }
QScrollBar::handle:vertical:hover { background: #D4570A; }
QScrollBar:horizontal { height: 12px; background: #F0D4BC; }
QScrollBar::handle:horizontal { border-radius: 5px; min-width: 24px; background: #D8A888; }
QScrollBar::handle:horizontal:hover { background: #D4570A; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
)";

// Not a plain recolouring of the light sheet. General tool buttons get a minimum of 26 by 24px
// here, which #btn_toolbar, being more specific, overrides with its fixed 30px; that size is the
// content alone, so 4px padding and 1px border on both sides make 40px outside. A disabled
// #btn_toolbar changes only its text colour and keeps the base gradient, while a pressed one turns
// that gradient upside down, #50220C to #904018. Checked is brighter than the base, where the
// light sheet goes darker. Status bar sliders have no rules of their own and take the general
// ones, and only this sheet marks a dialog's default button.
const char kEstiloOscuro[] = R"(
QMainWindow { background: #180C05; }
QMenuBar { padding: 3px 0px; font-size: 13px; font-weight: 500; background: #20100A; color: #FFE2CC; border-bottom: 1px solid #80381A; }
QMenuBar::item { padding: 4px 12px; border-radius: 4px; }
QMenuBar::item:selected { background: #D4570A; }
QMenu { background: #401C0C; color: #FFE2CC; border: 1px solid #80381A; }
QMenu::item { padding: 4px 24px; }
QMenu::item:selected { background: #D4570A; }
QMenu::item:disabled { color: #A87860; }
QMenu::separator { height: 1px; margin: 3px 8px; background: #80381A; }
QToolBar { border: none; spacing: 0; padding: 2px 4px; background: #20100A; border-bottom: 1px solid #80381A; }
QToolBar::separator { width: 4px; background: transparent; margin: 0; }

QToolButton { background: transparent; border: 1px solid transparent; border-radius: 4px; padding: 2px 6px; color: #FFE2CC; min-width: 26px; min-height: 24px; font-size: 12px; font-weight: 500; }
QToolButton:hover { background: rgba(212, 87, 10, 0.3); border-color: #E86A2B; }
QToolButton:checked { background: #D4570A; color: #FFFFFF; border-color: #E86A2B; }
QToolButton:pressed { background: #E86A2B; color: #FFFFFF; }
QToolButton:disabled { color: #604838; }

QFrame#g_historial { border-radius: 8px; background: #38190A; }
QFrame#g_memoria { border-radius: 8px; background: #401D0C; }
QFrame#g_estilo { border-radius: 8px; background: #301508; }
QFrame#g_alineacion { border-radius: 8px; background: #38190A; }
QFrame#g_numero { border-radius: 8px; background: #401D0C; }
QFrame#g_celdas { border-radius: 8px; background: #301508; }
QLabel#header_grupo { font-size: 10px; letter-spacing: 1px; padding: 3px 4px 2px 4px; border-top-left-radius: 8px; border-top-right-radius: 8px; color: #FFE2CC; font-weight: 600; }
QFrame#g_historial QLabel#header_grupo { background: #502408; }
QFrame#g_memoria QLabel#header_grupo { background: #582A10; }
QFrame#g_estilo QLabel#header_grupo { background: #481F08; }
QFrame#g_alineacion QLabel#header_grupo { background: #502408; }
QFrame#g_numero QLabel#header_grupo { background: #582A10; }
QFrame#g_celdas QLabel#header_grupo { background: #481F08; }
QFrame#g_memoria QLabel#header_grupo[encendido="true"] { background: #E86A2B; color: #FFFFFF; }
QLabel#lbl_toolbar { font-size: 11px; background: transparent; color: #F0BE96; }
QWidget#slot_btn, QWidget#fila_btns { background: transparent; }

QToolButton#btn_toolbar { color: #FFFFFF; border-radius: 6px; font-size: 19px; padding: 4px; min-width: 30px; min-height: 30px; max-width: 30px; max-height: 30px;
  background: )" GRADIENTE("#904018", "#50220C") R"(;
  border-top: 1px solid #B05020; border-left: 1px solid #904018; border-right: 1px solid #30140A; border-bottom: 1px solid #200C06; }
QToolButton#btn_toolbar::menu-indicator { image: none; }
QToolButton#btn_toolbar:hover { background: )" GRADIENTE("#E86A2B", "#C2521A") R"(; border-top: 1px solid #F08040; border-bottom: 1px solid #A0400A; color: #FFFFFF; }
QToolButton#btn_toolbar:checked { color: #FFFFFF; background: )" GRADIENTE("#C2521A", "#D4570A") R"(; border-top: 1px solid #A0400A; border-bottom: 1px solid #E87030; }
QToolButton#btn_toolbar:pressed { padding-top: 2px; background: )" GRADIENTE("#50220C", "#904018") R"(; }
QToolButton#btn_toolbar:disabled { color: rgba(255, 255, 255, 0.25); }

QLineEdit { border: 1px solid #80381A; border-radius: 4px; padding: 3px 6px; selection-background-color: #D4570A; background: #2A1408; color: #FFE2CC; }
QLineEdit:focus { border: 2px solid #D4570A; }
#barraFormulas { background: #20100A; border-bottom: 1px solid #80381A; }
#etiquetaFx { font-weight: bold; font-size: 13px; padding: 0 4px; color: #D4570A; }
QScrollArea, QAbstractScrollArea { border: none; background: #33180A; }
#barraPestanas { background: #20100A; border-top: 1px solid #80381A; }
QTabBar { background: transparent; }
QTabBar::tab { padding: 4px 16px; border: 1px solid #80381A; border-bottom: none; border-top-left-radius: 6px; border-top-right-radius: 6px; font-size: 12px; font-weight: 600; background: #401C0C; color: #F0BE96; }
QTabBar::tab:selected { background: #D4570A; color: #FFFFFF; border-color: #E86A2B; }
QTabBar::tab:hover:!selected { background: #50220C; }
#btnNuevaHoja { font-weight: bold; font-size: 14px; color: #D4570A; }

QPushButton#toggle_modo { border: 2px solid #D4570A; border-radius: 8px; padding: 4px 10px; font-size: 11px; font-weight: 600; background: #50220C; color: #FFE2CC; }
QPushButton#toggle_modo:hover { color: #FFFFFF; background: #D4570A; }
QStatusBar { font-size: 11px; background: #20100A; color: #F0BE96; border-top: 1px solid #80381A; }
QStatusBar::item { border: none; }
QStatusBar QLabel { font-size: 11px; color: #F0BE96; }
QStatusBar QToolButton { min-width: 22px; min-height: 18px; font-size: 14px; padding: 0px 4px; }
QSlider::groove:horizontal { height: 4px; border-radius: 2px; margin: 4px 0; background: #80381A; }
QSlider::handle:horizontal { background: #D4570A; width: 12px; height: 12px; margin: -4px 0; border-radius: 6px; }
QSlider::handle:horizontal:hover { background: #E86A2B; }
QLabel { font-size: 11px; color: #F0BE96; }
QPushButton { border: 1px solid #904018; border-radius: 4px; padding: 4px 12px; background: #401C0C; color: #FFE2CC; }
QPushButton:hover { background: #D4570A; color: #FFFFFF; border-color: #E86A2B; }
QPushButton:default { border-color: #D4570A; }
QDialog { background: #401C0C; color: #FFE2CC; }
QMessageBox { background: #401C0C; color: #FFE2CC; }
QMessageBox QLabel { font-size: 12px; color: #FFE2CC; }
QScrollBar:vertical { width: 12px; background: #20100A; }
QScrollBar::handle:vertical { border-radius: 5px; min-height: 24px; background: #80381A; }
QScrollBar::handle:vertical:hover { background: #D4570A; }
QScrollBar:horizontal { height: 12px; background: #20100A; }
QScrollBar::handle:horizontal { border-radius: 5px; min-width: 24px; background: #80381A; }
QScrollBar::handle:horizontal:hover { background: #D4570A; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
)";

#undef GRADIENTE

}  // namespace interfaz
