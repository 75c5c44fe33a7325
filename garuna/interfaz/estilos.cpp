/*
 * Produces the application's two style sheets from one template, so that selectors, sizes and
 * spacing stay identical and only the marked values differ. A request for a theme passes its table
 * to rellenar on the first call and gets the stored result on later ones. Rules with a # selector
 * apply by object name, so renaming a widget such as btn_toolbar or header_grupo silently drops
 * its styling. Some colours, among them the accent #1A6BAF, are written straight into the template
 * and shared by both themes; changing those in a table has no effect.
 */
#include "interfaz/estilos.h"

#include <utility>
#include <vector>

namespace interfaz {
namespace {

// One sheet; "@name@" marks a colour that each theme fills from its own table.
const char kPlantilla[] = R"(
* { font-size: 13px; }
QMainWindow { background: @ventana@; }
QWidget { color: @texto@; }
QMenuBar { font-size: 13px; font-weight: 500; background: @barras@; border-bottom: 1px solid @linea@; }
QMenuBar::item { padding: 4px 12px; border-radius: 4px; background: transparent; }
QMenuBar::item:selected { background: #1A6BAF; @menuSelTexto@ }
QMenu { background: @menu@; color: @texto@; border: 1px solid @linea@; }
QMenu::item { padding: 4px 24px; }
QMenu::item:selected { background: #1A6BAF; @menuSelTexto@ }
QMenu::item:disabled { color: @menuDeshabilitado@; }
QMenu::separator { height: 1px; margin: 3px 8px; background: @linea@; }
QToolBar { background: @barras@; border: none; border-bottom: 1px solid @linea@; padding: 2px 4px; spacing: 0px; }
QToolBar::separator { width: 4px; background: transparent; }
QStatusBar { background: @barras@; border-top: 1px solid @linea@; font-size: 11px; color: @etiqueta@; }
QStatusBar QLabel { font-size: 11px; color: @etiqueta@; }
QStatusBar QToolButton { min-width: 22px; min-height: 18px; font-size: 14px; padding: 0px 4px; }
QSplitter::handle { background: @linea@; }

QToolButton { min-width: 26px; min-height: 24px; font-size: 12px; border-radius: 4px; border: 1px solid transparent; background: transparent; color: @texto@; }
QToolButton:hover { background: @tbHover@; border-color: #2E7FC2; }
QToolButton:checked { background: #1A6BAF; border-color: @tbMarcado@; color: #FFFFFF; }
QToolButton:pressed { background: #2E7FC2; color: #FFFFFF; }
QToolButton:disabled { color: @tbDeshabilitado@; }

QFrame#g_historial, QFrame#g_orden { border-radius: 8px; background: @grupoA@; }
QFrame#g_diapositiva, QFrame#g_reproducir { border-radius: 8px; background: @grupoB@; }
QFrame#g_insertar, QFrame#g_exportar { border-radius: 8px; background: @grupoC@; }
QLabel#header_grupo { font-size: 10px; font-weight: 600; letter-spacing: 1px; padding: 3px 4px 2px 4px; border-top-left-radius: 8px; border-top-right-radius: 8px; color: @texto@; }
QFrame#g_historial QLabel#header_grupo, QFrame#g_orden QLabel#header_grupo { background: @cabeceraA@; }
QFrame#g_diapositiva QLabel#header_grupo, QFrame#g_reproducir QLabel#header_grupo { background: @cabeceraB@; }
QFrame#g_insertar QLabel#header_grupo, QFrame#g_exportar QLabel#header_grupo { background: @cabeceraC@; }

QToolButton#btn_toolbar { min-width: 30px; max-width: 30px; min-height: 30px; max-height: 30px; font-size: 19px; padding: 4px; border-radius: 6px; color: #FFFFFF;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @btn1@, stop:1 @btn2@);
  border: 1px solid; border-top-color: @btnArriba@; border-left-color: @btnIzquierda@; border-right-color: @btnDerecha@; border-bottom-color: @btnAbajo@; }
QToolButton#btn_toolbar::menu-indicator { image: none; width: 0px; }
QToolButton#btn_toolbar:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @btnSobre1@, stop:1 @btnSobre2@); border-top-color: @btnSobreArriba@; border-bottom-color: #15588F; }
QToolButton#btn_toolbar:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @btnMarcado1@, stop:1 @btnMarcado2@); border-top-color: @btnMarcadoArriba@; border-bottom-color: #3E8FD0; }
QToolButton#btn_toolbar:pressed { padding-top: 2px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @btnPulsado1@, stop:1 #1E5586); }
QToolButton#btn_toolbar:disabled { color: @btnDeshabilitado@; }
QFrame#g_historial QToolButton#btn_toolbar { font-size: 22px; font-weight: 900; font-family: "Segoe UI Black", "Arial Black", "Noto Sans", sans-serif; }
QLabel#lbl_toolbar { font-size: 11px; background: transparent; color: @etiqueta@; }
QWidget#fila_btns, QWidget#slot_btn { background: transparent; }

QLabel { font-size: 11px; color: @etiqueta@; }
QComboBox { min-height: 22px; padding: 1px 6px; border-radius: 4px; background: @campo@; color: @texto@; border: 1px solid @campoBorde@; }
QComboBox::drop-down { width: 16px; border: none; }
QComboBox QAbstractItemView { background: @campo@; color: @texto@; border: 1px solid #1A6BAF; selection-background-color: #1A6BAF; selection-color: #FFFFFF; }
QComboBox:disabled { color: @tbDeshabilitado@; border-color: @comboDeshabilitadoBorde@; }
QLineEdit, QSpinBox, QDoubleSpinBox, QTextEdit { min-height: 22px; padding: 1px 6px; border-radius: 4px; background: @campo@; color: @texto@; border: 1px solid @campoBorde@; selection-background-color: #1A6BAF; }
QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QTextEdit:focus { border-color: #1A6BAF; }
QSpinBox, QDoubleSpinBox { padding-right: 18px; }
QSpinBox::up-button, QDoubleSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 16px; border: none; border-left: 1px solid @campoBorde@; border-top-right-radius: 4px; }
QSpinBox::down-button, QDoubleSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 16px; border: none; border-left: 1px solid @campoBorde@; border-bottom-right-radius: 4px; }
QSpinBox::up-button:hover, QDoubleSpinBox::up-button:hover, QSpinBox::down-button:hover, QDoubleSpinBox::down-button:hover { background: @tbHover@; }
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { width: 9px; height: 5px; image: url(:/flecha_arriba_@tema@.png); }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QComboBox::down-arrow { width: 9px; height: 5px; image: url(:/flecha_abajo_@tema@.png); }
QProgressBar { min-height: 18px; border: 1px solid @campoBorde@; border-radius: 4px; background: @campo@; color: @texto@; text-align: center; }
QProgressBar::chunk { border-radius: 3px; background: @progreso@; }
QPushButton { padding: 4px 12px; border-radius: 4px; background: @campo@; color: @texto@; border: 1px solid @campoBorde@; }
QPushButton:hover { background: #1A6BAF; border-color: @botonSobreBorde@; color: #FFFFFF; }
QPushButton:pressed { background: #15588F; color: #FFFFFF; }
QPushButton:default { border-color: #1A6BAF; }
QPushButton:disabled { background: @botonDeshabilitado@; color: @menuDeshabilitado2@; }
QDialog, QMessageBox { background: @menu@; color: @texto@; }
QMessageBox QLabel { font-size: 12px; color: @texto@; }
QAbstractItemView { background: @campo@; color: @texto@; selection-background-color: #1A6BAF; selection-color: #FFFFFF; }
QHeaderView::section { background: @barras@; color: @etiqueta@; border: none; border-right: 1px solid @linea@; padding: 2px 6px; }
QListWidget, QTreeWidget, QTableWidget { background: @barras@; border: 1px solid @linea@; border-radius: 4px; @listaFondo@ }
QListWidget::item { padding: 4px; }
QListWidget::item:selected { background: #1A6BAF; color: #FFFFFF; }
QTabWidget::pane { background: @panel@; border: 1px solid @linea@; }
QTabBar::tab { padding: 6px 14px; border-bottom: none; background: @pestana@; color: @etiqueta@; }
QTabBar::tab:selected { background: @menu@; color: @pestanaElegida@; }
QGroupBox { margin-top: 12px; font-size: 12px; border: 1px solid @linea@; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; color: @grupoTitulo@; }
QCheckBox { font-size: 12px; }
QCheckBox::indicator { width: 14px; height: 14px; border-radius: 3px; border: 1px solid @campoBorde@; background: @campo@; }
QCheckBox::indicator:checked { background: #1A6BAF; }
QSlider::groove:horizontal { height: 4px; background: @linea@; }
QSlider::handle:horizontal { width: 12px; height: 12px; margin: -4px 0px; border-radius: 6px; background: #1A6BAF; }
QSlider::handle:horizontal:hover { background: #2E7FC2; }
QScrollArea > QWidget > QWidget { background: @panel@; }
QScrollBar:vertical { width: 10px; background: @pista@; }
QScrollBar:horizontal { height: 10px; background: @pista@; }
QScrollBar::handle:vertical { min-height: 24px; background: @linea@; }
QScrollBar::handle:horizontal { min-width: 24px; background: @linea@; }
QScrollBar::handle:vertical:hover { background: @campoBorde@; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QPushButton#toggle_modo { border: 2px solid #1A6BAF; border-radius: 8px; padding: 4px 10px; font-size: 11px; font-weight: 600; background: @modo@; color: @modoTexto@; }
QPushButton#toggle_modo:hover { background: #1A6BAF; color: #FFFFFF; }
)";

using Paleta = std::vector<std::pair<const char*, const char*>>;

// Values for the dark theme, as pairs of mark name and replacement text. Every mark in the
// template needs an entry here and in kClara, so a new mark means editing both tables. The toolbar
// button colours work as a set: a light top edge (#2A6AA6) over a dark bottom edge (#081A2A) looks
// raised, and the checked state turns this round with #15588F on top and the template's fixed
// #3E8FD0 below. Pressing reverses the gradient, from btn1 to btn2 into btnPulsado1 (#133050) to
// the fixed #1E5586. The tema entry completes the arrow image names, as in
// flecha_arriba_oscuro.png.
const Paleta kOscura = {
    {"ventana", "#081420"}, {"texto", "#D8E1EA"}, {"barras", "#0B1723"}, {"linea", "#1E3A52"},
    {"menuSelTexto", ""}, {"menu", "#122436"}, {"menuDeshabilitado", "#607A94"},
    {"tbHover", "rgba(26, 107, 175, 0.3)"}, {"tbMarcado", "#2E7FC2"}, {"tbDeshabilitado", "#405468"},
    {"campo", "#122436"}, {"campoBorde", "#24527E"}, {"comboDeshabilitadoBorde", "#16304A"},
    {"grupoA", "#12283E"}, {"grupoB", "#142E48"}, {"grupoC", "#102234"},
    {"cabeceraA", "#1E3A52"}, {"cabeceraB", "#22415E"}, {"cabeceraC", "#1A344C"},
    {"btn1", "#1E5586"}, {"btn2", "#133050"}, {"btnArriba", "#2A6AA6"}, {"btnIzquierda", "#1E5586"},
    {"btnDerecha", "#0D2438"}, {"btnAbajo", "#081A2A"}, {"btnSobre1", "#2E7FC2"}, {"btnSobre2", "#1A6BAF"},
    {"btnSobreArriba", "#4A99D6"}, {"btnMarcado1", "#1A6BAF"}, {"btnMarcado2", "#2478BC"},
    {"btnMarcadoArriba", "#15588F"}, {"btnPulsado1", "#133050"}, {"btnDeshabilitado", "rgba(255, 255, 255, 0.25)"},
    {"etiqueta", "#9FC2E0"}, {"botonSobreBorde", "#2E7FC2"}, {"botonDeshabilitado", "#16283A"},
    {"menuDeshabilitado2", "#607A94"}, {"listaFondo", ""}, {"panel", "#0F1E2E"}, {"pestana", "#0B1723"},
    {"pestanaElegida", "#FFFFFF"}, {"grupoTitulo", "#7FB3E0"}, {"pista", "#0B1723"},
    {"modo", "#16304A"}, {"modoTexto", "#D8E1EA"}, {"progreso", "#1A6BAF"}, {"tema", "oscuro"},
};

// Values for the light theme, under the same names as kOscura. Two entries are whole declarations,
// not colours, and so bring their own property name and semicolon. menuSelTexto turns the text of
// a selected menu item white, because the normal dark text (#1A2E42) would be hard to read on the
// blue selection. listaFondo follows the background taken from barras inside the same rule, and
// the later declaration wins, so lists are #FFFFFF and not #EBF2FA. The tema value selects the
// arrow images whose names end in _claro.png, which must exist in the resources under exactly that
// name.
const Paleta kClara = {
    {"ventana", "#D5E3F0"}, {"texto", "#1A2E42"}, {"barras", "#EBF2FA"}, {"linea", "#B8CCE0"},
    {"menuSelTexto", "color: #FFFFFF;"}, {"menu", "#F4F8FC"}, {"menuDeshabilitado", "#8CA4BC"},
    {"tbHover", "rgba(26, 107, 175, 0.18)"}, {"tbMarcado", "#15588F"}, {"tbDeshabilitado", "#A4B8CC"},
    {"campo", "#FFFFFF"}, {"campoBorde", "#A8C0D8"}, {"comboDeshabilitadoBorde", "#C8D8E8"},
    {"grupoA", "#DEEAF6"}, {"grupoB", "#E4EEF8"}, {"grupoC", "#D8E6F4"},
    {"cabeceraA", "#C4D8EC"}, {"cabeceraB", "#CBDDEE"}, {"cabeceraC", "#BED2E8"},
    {"btn1", "#3E8FD0"}, {"btn2", "#1A6BAF"}, {"btnArriba", "#5FA5DC"}, {"btnIzquierda", "#3E8FD0"},
    {"btnDerecha", "#15588F"}, {"btnAbajo", "#124A78"}, {"btnSobre1", "#5FA5DC"}, {"btnSobre2", "#2E7FC2"},
    {"btnSobreArriba", "#85BDE8"}, {"btnMarcado1", "#15588F"}, {"btnMarcado2", "#1A6BAF"},
    {"btnMarcadoArriba", "#124A78"}, {"btnPulsado1", "#15588F"}, {"btnDeshabilitado", "rgba(255, 255, 255, 0.45)"},
    {"etiqueta", "#33567A"}, {"botonSobreBorde", "#15588F"}, {"botonDeshabilitado", "#E4EEF8"},
    {"menuDeshabilitado2", "#A4B8CC"}, {"listaFondo", "background: #FFFFFF;"}, {"panel", "#EBF2FA"},
    {"pestana", "#DEEAF6"}, {"pestanaElegida", "#1A2E42"}, {"grupoTitulo", "#15588F"}, {"pista", "#E4EEF8"},
    {"modo", "#FFFFFF"}, {"modoTexto", "#15588F"}, {"progreso", "#85BDE8"}, {"tema", "claro"},
};

// Replaces every occurrence of each mark with the table's text. For example, "1px solid @linea@"
// becomes "1px solid #1E3A52" with the dark table and "1px solid #B8CCE0" with the light one. The
// search includes both @ signs, so the name menu cannot match inside @menuSelTexto@. Since no
// replacement text contains an @, the order of the entries does not affect the result. Nothing
// reports a mark without an entry: it stays in the sheet and reaches Qt as invalid syntax, while
// an entry without a mark is simply ignored.
QString rellenar(const Paleta& paleta) {
  // A fresh copy for each call, because replace works in place and the template has to stay intact
  // for the other theme.
  QString hoja = QString::fromUtf8(kPlantilla);
  // Names and values are read as Latin-1, one byte per character, so the tables must keep to
  // ASCII; a UTF-8 accent would turn into two wrong characters.
  for (const auto& [nombre, color] : paleta)
    hoja.replace(QLatin1Char('@') + QLatin1String(nombre) + QLatin1Char('@'), QLatin1String(color));
  return hoja;
}

}  // namespace

// Returns the dark sheet, built on the first call and kept until the program ends, so callers may
// hold the reference. The local static is initialised once even if several threads ask at the same
// time. The tables are themselves filled during static initialisation, so the call belongs in code
// that runs after startup, not in the initialiser of another global object.
const QString& QSS_OSCURO() {
  static const QString hoja = rellenar(kOscura);
  return hoja;
}

// The light counterpart, with a static of its own: a program that never asks for this theme never
// builds it, and switching back and forth reuses both finished sheets without another round of
// replacements.
const QString& QSS_CLARO() {
  static const QString hoja = rellenar(kClara);
  return hoja;
}

}  // namespace interfaz
