/*
 * Produces the application's style sheet as one string, made of rules common to both looks, the
 * colours of the chosen look and a fragment from a shared header. The pieces form one cascade: a
 * later rule beats an earlier one of equal specificity, so their order is part of the design. Many
 * selectors use object names such as g_memoria or btn_toolbar, which must match the names set on
 * the widgets, or the rule silently stops applying. The lit header rule depends on a dynamic
 * property; Qt does not restyle a widget by itself when such a property changes, so it must be
 * polished again.
 */
#include "interfaz/estilos.h"

#include "shared/interfaz/grupo_barra.h"

namespace interfaz {

namespace {

// Rules both looks share; each look adds its colours after them.
const char* const kComun = R"(
QMenuBar { padding: 3px 0px; font-size: 13px; font-weight: 500; }
QMenuBar::item { padding: 4px 12px; border-radius: 4px; }
QMenu::item { padding: 4px 24px; }
QMenu::item:selected { background: #7B3FD4; }
QMenu::separator { height: 1px; margin: 3px 8px; }
QToolBar { border: none; spacing: 0px; padding: 2px 4px; }
QToolBar::separator { width: 4px; background: transparent; margin: 0px; }
QToolButton { background: transparent; border: 1px solid transparent; border-radius: 4px; padding: 2px 6px; }
QToolButton:checked { background: #7B3FD4; color: #FFFFFF; }
QComboBox { border-radius: 4px; padding: 1px 6px; min-height: 22px; }
QComboBox QAbstractItemView { selection-background-color: #7B3FD4; selection-color: #FFFFFF; }
QFrame#g_historial, QFrame#g_estilo, QFrame#g_memoria, QFrame#g_color, QFrame#g_fuente, QFrame#g_parrafo { border-radius: 8px; }
QLabel#header_grupo { font-size: 10px; letter-spacing: 1px; padding: 3px 4px 2px 4px; border-top-left-radius: 8px; border-top-right-radius: 8px; }
QFrame#g_memoria QLabel#header_grupo[encendido="true"] { background: #8F52E0; color: #FFFFFF; }
QToolButton#btn_toolbar { color: #FFFFFF; border-radius: 6px; font-size: 19px; padding: 4px; min-width: 30px; max-width: 30px; min-height: 30px; max-height: 30px; }
QToolButton#btn_toolbar::menu-indicator { image: none; }
QToolButton#btn_toolbar:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8F52E0, stop:1 #6A2CC2); border-top: 1px solid #A060F0; border-bottom: 1px solid #5020A0; color: #FFFFFF; }
QToolButton#btn_toolbar:checked { color: #FFFFFF; }
QToolButton#btn_toolbar:pressed { padding-top: 2px; }
QFrame#g_historial QToolButton#btn_toolbar, QFrame#g_memoria QToolButton#btn_toolbar { font-size: 22px; font-weight: 900; font-family: "Segoe UI Black", "Arial Black", "Noto Sans", sans-serif; }
QToolButton#btn_toggle_barra2 { min-width: 88px; border-radius: 6px; padding: 1px 8px; font-size: 11px; font-weight: 600; }
QToolButton#btn_toggle_barra2:checked { background: #7B3FD4; color: #FFFFFF; }
QLabel#lbl_toolbar { font-size: 11px; background: transparent; }
QWidget#fila_btns { background: transparent; }
QWidget#fila_btns2 { background: transparent; }
QScrollBar:vertical { width: 14px; margin: 0px; }
QScrollBar::handle:vertical { border-radius: 5px; min-height: 40px; margin: 2px; }
QScrollBar::handle:vertical:hover { background: #7B3FD4; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
QScrollBar:horizontal { height: 12px; margin: 0px; }
QScrollBar::handle:horizontal { border-radius: 4px; min-width: 40px; margin: 2px; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px; }
QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }
QMenu#menu_paleta, QMenu#menu_grilla { border: 1px solid #7B3FD4; }
QPushButton#toggle_modo { border-radius: 8px; padding: 4px 10px; font-size: 11px; font-weight: 600; }
QPushButton#toggle_modo:hover { color: #FFFFFF; }
QStatusBar { font-size: 11px; }
QStatusBar::item { border: none; }
QStatusBar QLabel { font-size: 11px; }
QStatusBar QToolButton { min-width: 22px; min-height: 18px; font-size: 14px; }
QSlider::groove:horizontal { height: 4px; border-radius: 2px; margin: 4px 0px; }
QSlider::handle:horizontal { background: #7B3FD4; width: 12px; height: 12px; margin: -4px 0px; border-radius: 6px; }
QSlider::handle:horizontal:hover { background: #8F52E0; }
QLabel { font-size: 11px; }
QPushButton { border-radius: 4px; padding: 4px 12px; }
QPushButton:hover { background: #7B3FD4; border: 1px solid #8F52E0; color: #FFFFFF; }
QMessageBox QLabel { font-size: 12px; }
)";

// Dark colours, laid over the shared rules. State rules for btn_toolbar have equal specificity, so
// their order decides: checked comes after hover, so a checked button under the pointer keeps the
// checked gradient, and pressed comes after both. The general tool button minimum of 26 by 24 does
// not shrink or stretch the btn_toolbar buttons, because the shared rule with their object name is
// more specific and holds them at 30 by 30. Selected menu items have no rule here and take their
// purple background from the shared text. The disabled btn_toolbar rule changes just the text
// colour, so the normal gradient stays.
const char* const kOscuro = R"(
QMainWindow { background: #0A0518; }
QMenuBar { background: #0F0820; color: #E8D0FF; border-bottom: 1px solid #3A1880; }
QMenuBar::item:selected { background: #7B3FD4; }
QMenu { background: #1E0C40; color: #E8D0FF; border: 1px solid #3A1880; }
QMenu::item:disabled { color: #8060A8; }
QMenu::separator { background: #3A1880; }
QToolBar { background: #0F0820; border-bottom: 1px solid #3A1880; }
QToolButton { color: #E8D0FF; min-width: 26px; min-height: 24px; font-size: 12px; font-weight: 500; }
QToolButton:hover { background: rgba(123, 63, 212, 0.3); border: 1px solid #8F52E0; }
QToolButton:checked { border: 1px solid #8F52E0; }
QToolButton:pressed { background: #8F52E0; color: #FFFFFF; }
QToolButton:disabled { color: #504060; }
QComboBox { background: #1E0C40; color: #E8D0FF; border: 1px solid #4A2090; selection-background-color: #7B3FD4; }
QComboBox:hover { border: 1px solid #8F52E0; }
QComboBox:disabled { color: #504060; border: 1px solid #2A1050; }
QComboBox::drop-down { border: none; width: 14px; }
QComboBox QAbstractItemView { background: #1E0C40; color: #E8D0FF; border: 1px solid #7B3FD4; }
QFrame#g_historial, QFrame#g_estilo { background: #1A0A38; }
QFrame#g_memoria, QFrame#g_color { background: #1E0C40; }
QFrame#g_fuente, QFrame#g_parrafo { background: #160830; }
QLabel#header_grupo { color: #E8D0FF; font-weight: 600; }
QFrame#g_historial QLabel#header_grupo, QFrame#g_estilo QLabel#header_grupo { background: #2A1050; }
QFrame#g_memoria QLabel#header_grupo, QFrame#g_color QLabel#header_grupo { background: #301258; }
QFrame#g_fuente QLabel#header_grupo, QFrame#g_parrafo QLabel#header_grupo { background: #240E48; }
QFrame#g_memoria QLabel#header_grupo[encendido="true"] { background: #8F52E0; color: #FFFFFF; }
QToolButton#btn_toolbar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4A2090, stop:1 #2A1050); border-top: 1px solid #6030B0; border-left: 1px solid #4A2090; border-right: 1px solid #1A0830; border-bottom: 1px solid #100620; }
QToolButton#btn_toolbar:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8F52E0, stop:1 #6A2CC2); border-top: 1px solid #A060F0; border-bottom: 1px solid #5020A0; color: #FFFFFF; }
QToolButton#btn_toolbar:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6A2CC2, stop:1 #7B3FD4); border-top: 1px solid #5020A0; border-bottom: 1px solid #9050E0; }
QToolButton#btn_toolbar:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2A1050, stop:1 #4A2090); }
QToolButton#btn_toolbar:disabled { color: rgba(255, 255, 255, 0.25); }
QToolButton#btn_toggle_barra2 { background: #1E0C40; color: #D0A8F8; border: 1px solid #4A2090; }
QToolButton#btn_toggle_barra2:hover { background: #2A1050; border: 1px solid #8F52E0; }
QToolButton#btn_toggle_barra2:checked { background: #7B3FD4; color: #FFFFFF; border: 1px solid #8F52E0; }
QLabel#lbl_toolbar { color: #D0A8F8; }
QWidget#sep_barra2 { background: rgba(255, 255, 255, 0.1); }
QScrollArea, QWidget#area_documento { background: #1A0A38; }
QScrollBar:vertical, QScrollBar:horizontal { background: #1A0A38; }
QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background: #5B3A9A; }
QScrollBar::handle:vertical:hover, QScrollBar::handle:horizontal:hover { background: #7B3FD4; }
QMenu#menu_paleta, QMenu#menu_grilla { background: #1E0C40; }
QPushButton#toggle_modo { background: #2A1050; color: #E8D0FF; border: 2px solid #7B3FD4; }
QPushButton#toggle_modo:hover { background: #7B3FD4; color: #FFFFFF; }
QStatusBar { background: #0F0820; color: #D0A8F8; border-top: 1px solid #3A1880; }
QStatusBar QLabel { color: #D0A8F8; }
QStatusBar QToolButton { padding: 0px 4px; }
QSlider::groove:horizontal { background: #3A1880; }
QLabel { color: #D0A8F8; }
QPushButton { background: #1E0C40; color: #E8D0FF; border: 1px solid #4A2090; }
QPushButton:hover { background: #7B3FD4; border: 1px solid #8F52E0; color: #FFFFFF; }
QPushButton:default { border: 1px solid #7B3FD4; }
QDialog { background: #1E0C40; color: #E8D0FF; }
QCheckBox, QRadioButton, QGroupBox, QGroupBox::title { color: #E8D0FF; }
QMessageBox { background: #1E0C40; color: #E8D0FF; }
QMessageBox QLabel { color: #E8D0FF; }
)";

// Light colours, laid over the same shared rules. Menu bar, status bar and group headers stay
// purple here, so they need white text set explicitly; without the status bar's own label rule,
// its text would take the dark purple of the general label rule and be hard to read. For the same
// reason the slider in the status bar gets a white handle and a translucent white groove. A
// checked tool button there turns translucent white and not solid purple, since the selector
// naming the status bar is more specific than the general checked rule. Unlike the dark set, the
// disabled btn_toolbar rule also fades the background.
const char* const kClaro = R"(
QMainWindow { background: #E8D8F8; }
QMenuBar { background: #6A2CC2; color: #FFFFFF; border-bottom: 1px solid #5020A0; }
QMenuBar::item:selected { background: #5020A0; }
QMenu { background: #F5F0FF; color: #3A1880; border: 1px solid #B090D8; }
QMenu::item:selected { background: #7B3FD4; color: #FFFFFF; }
QMenu::item:disabled { color: #9070C0; }
QMenu::separator { background: #B090D8; }
QToolBar { background: #DDD0F0; border-bottom: 1px solid #B090D8; }
QToolButton { color: #3A1880; min-height: 20px; }
QToolButton:hover { background: rgba(123, 63, 212, 0.15); border: 1px solid #7B3FD4; }
QToolButton:checked { background: #7B3FD4; color: #FFFFFF; }
QComboBox { background: #FFFFFF; color: #3A1880; border: 1px solid #B090D8; }
QComboBox:hover { border: 1px solid #7B3FD4; }
QComboBox:disabled { color: #9070C0; border: 1px solid #D8C8F0; }
QComboBox QAbstractItemView { background: #FFFFFF; color: #3A1880; }
QFrame#g_historial, QFrame#g_estilo { background: #E8D8F8; }
QFrame#g_memoria, QFrame#g_color { background: #E0D0F4; }
QFrame#g_fuente, QFrame#g_parrafo { background: #EAD8FA; }
QLabel#header_grupo { color: #FFFFFF; font-weight: 700; }
QFrame#g_historial QLabel#header_grupo, QFrame#g_estilo QLabel#header_grupo { background: #6A2CC2; }
QFrame#g_memoria QLabel#header_grupo, QFrame#g_color QLabel#header_grupo { background: #5E2AA8; }
QFrame#g_fuente QLabel#header_grupo, QFrame#g_parrafo QLabel#header_grupo { background: #7230CC; }
QFrame#g_memoria QLabel#header_grupo[encendido="true"] { background: #8F52E0; color: #FFFFFF; }
QToolButton#btn_toolbar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6A2CC2, stop:1 #7B3FD4); border-top: 1px solid #8A4CE0; border-left: 1px solid #7A3CD0; border-right: 1px solid #5A1CA0; border-bottom: 1px solid #4A1090; }
QToolButton#btn_toolbar:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8F52E0, stop:1 #6A2CC2); border-top: 1px solid #A060F0; border-bottom: 1px solid #5020A0; color: #FFFFFF; }
QToolButton#btn_toolbar:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3A0A80, stop:1 #5A1CA0); border-top: 1px solid #2A0060; border-bottom: 1px solid #7A3CD0; }
QToolButton#btn_toolbar:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #7B3FD4, stop:1 #6A2CC2); color: #FFFFFF; }
QToolButton#btn_toolbar:disabled { color: rgba(255, 255, 255, 0.4); background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(106, 44, 194, 0.4), stop:1 rgba(123, 63, 212, 0.4)); }
QToolButton#btn_toggle_barra2 { background: #FFFFFF; color: #5020A0; border: 1px solid #B090D8; }
QToolButton#btn_toggle_barra2:hover { background: #EAD8FA; border: 1px solid #7B3FD4; }
QToolButton#btn_toggle_barra2:checked { background: #7B3FD4; color: #FFFFFF; border: 1px solid #6A2CC2; }
QLabel#lbl_toolbar { color: #3A1880; }
QWidget#sep_barra2 { background: rgba(106, 44, 194, 0.2); }
QScrollArea, QWidget#area_documento { background: #D8C8F0; }
QScrollBar:vertical, QScrollBar:horizontal { background: #D8C8F0; }
QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background: #9C7FD6; }
QScrollBar::handle:vertical:hover, QScrollBar::handle:horizontal:hover { background: #7B3FD4; }
QMenu#menu_paleta, QMenu#menu_grilla { background: #F5F0FF; }
QPushButton#toggle_modo { background: #FFFFFF; color: #5020A0; border: 2px solid #6A2CC2; }
QPushButton#toggle_modo:hover { background: #6A2CC2; color: #FFFFFF; }
QStatusBar { background: #6A2CC2; color: #FFFFFF; border-top: 1px solid #5020A0; }
QStatusBar QLabel { color: #FFFFFF; background: rgba(255, 255, 255, 0.22); border-radius: 4px; padding: 2px 7px; }
QStatusBar QToolButton { padding: 0px 6px; color: #FFFFFF; background: rgba(255, 255, 255, 0.22); border: 1px solid rgba(255, 255, 255, 0.35); border-radius: 4px; }
QStatusBar QToolButton:checked { background: rgba(255, 255, 255, 0.38); }
QStatusBar QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,0.35); border-radius: 2px; margin: 4px 0px; }
QStatusBar QSlider::handle:horizontal { background: #FFFFFF; width: 12px; height: 12px; margin: -4px 0px; border-radius: 6px; }
QSlider::groove:horizontal { background: #B090D8; }
QLabel { color: #3A1880; }
QPushButton { background: #E8D8F8; color: #3A1880; border: 1px solid #B090D8; }
QPushButton:hover { background: #7B3FD4; border: 1px solid #8F52E0; color: #FFFFFF; }
QDialog { background: #F5F0FF; color: #3A1880; }
QMessageBox { background: #F5F0FF; color: #3A1880; }
QMessageBox QLabel { color: #3A1880; }
)";

}  // namespace

// Builds a fresh string at each call and applies nothing itself, so changing the look means
// calling it again with the other flag and setting the result on the application or widget. That
// result is complete and should replace the previous sheet: appended to the old one, it would
// leave behind rules of the former look that have no counterpart in the new one, such as the dark
// set's colours for check boxes and radio buttons.
QString hojaDeEstilo(bool oscuro) {
  // The shared rules must come first so that the look can override or extend them. For example,
  // the shared checked rule for tool buttons gives a purple background and white text, and the
  // dark set then adds a border to the same state without repeating them. The fragment from the
  // shared header comes last, so it wins ties against both. The two local texts begin and end with
  // a line break, so joining them cannot run one rule into the next, but an unclosed brace in one
  // piece would still affect the pieces after it.
  return QString::fromUtf8(kComun) + QString::fromUtf8(oscuro ? kOscuro : kClaro) +
         QString::fromUtf8(zorvani::kEstiloBarraDesplazable);
}

}  // namespace interfaz
