#pragma once

#include <QIcon>
#include <QMainWindow>
#include <string>

#include "editor/editor.h"
#include "motor_formulas/motor.h"
#include "nucleo/libro.h"
#include "shared/interfaz/reserva_autosave.h"
#include "shared/interfaz/vigia_archivo.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabBar;
class QToolBar;
class QToolButton;

namespace interfaz {

class WidgetHoja;

// The spreadsheet's one window: owns the workbook, its engine and the editor, and runs every file
// operation, the menus and toolbar, the formula bar, the sheet tabs and the status bar.
class VentanaPrincipal : public QMainWindow {
  Q_OBJECT
public:
  VentanaPrincipal();

  bool abrirArchivo(const QString& ruta);
  // The file named on the command line, opened after the recovery question.
  void abrirDesdeLineaDeComandos(const QString& ruta);
  bool guardarLibro();
  bool guardarLibroComo();
  void nuevoLibro();
  void abrirLibro();
  bool abrirDesdeDialogo();
  bool confirmarDescarte();
  void ofrecerRecuperacion();
  void actualizarTitulo();
  void aplicarTema();
  // Takes the autosave copy of the workbook's path; with `ofrecer`, the newest one that crashed
  // work left (recovery is offered next), otherwise one that holds no work.
  void actualizarRutaAutosave(bool ofrecer = false);
  QIcon crearIconoApp() const;

  // Formula bar, tabs, status bar.
  void saltarAReferencia();
  void actualizarBarraFormulas();
  void actualizarPestanas();
  void cambiarHoja(int i);
  void agregarHoja();
  void renombrarHoja(int i);
  void eliminarHoja(int i);
  void inmovilizarFilas();
  void inmovilizarColumnas();
  void liberarPaneles();
  void actualizarResumen();
  void actualizarEstadoDatos();
  void refrescarTodo();

  // Menus and toolbar.
  void establecerZoom(int porcentaje);
  void noImplementado(const QString& que, const QString& cuando);
  void actualizarEstadoBotones();
  void actualizarMemoria();
  void mostrarAcercaDe();
  void reportarProblema();

  nucleo::Libro libro;
  motor_formulas::Motor motor;
  editor::Editor editor;
  WidgetHoja* hoja = nullptr;
  QLineEdit* cuadroNombre = nullptr;
  QLineEdit* entradaFormula = nullptr;
  QTabBar* pestanas = nullptr;
  QToolBar* barra = nullptr;
  QLabel* etiquetaResumen = nullptr;
  QLabel* etiquetaEstado = nullptr;
  QLabel* etiquetaZoom = nullptr;
  QSlider* sliderZoom = nullptr;
  QPushButton* botonModo = nullptr;
  QAction* accionModoOscuro = nullptr;
  QAction* accionOrdenarAsc = nullptr;
  QAction* accionOrdenarDesc = nullptr;
  QAction* accionFiltrar = nullptr;
  QToolButton* btnNegrita = nullptr;
  QToolButton* btnCursiva = nullptr;
  QToolButton* btnSubrayado = nullptr;
  QToolButton* btnDeshacer = nullptr;
  QToolButton* btnRehacer = nullptr;
  QToolButton* btnPegar = nullptr;
  QLabel* headerMemoria = nullptr;
  bool oscuro = true;
  bool sincronizando = false;
  // The copy this instance holds for the open workbook, and its path (empty: nothing is autosaved).
  zorvani::ReservaAutosave reserva;
  std::string rutaAutosave;
  // The workbook file as this window last loaded or saved it.
  zorvani::VigiaArchivo vigia;

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void configurarUI();
  void configurarMenus();
  void configurarBarra();
  QWidget* crearBarraFormulas();
  QWidget* crearBarraPestanas();
  bool guardarEn(const std::string& ruta);
  void confirmarFormula();
  void menuPestana(const QPoint& p);
  // Replaces the open workbook by one loaded elsewhere; the history and selection start afresh.
  // False when the new workbook cannot be recalculated within memory: the open one stays.
  bool adoptarLibro(nucleo::Libro&& nuevo);
  int preguntarGuardar();
  // The recovery question names the work and when it was last autosaved; it is asked over the
  // window, shown first when need be.
  QString preguntaRecuperacion() const;
  void mostrarAntesDePreguntar();
  // Stores what the in-cell editor holds before the sheet or the workbook changes under it.
  void terminarEdicionPendiente();
};

}  // namespace interfaz
