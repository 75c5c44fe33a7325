#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <future>
#include <memory>
#include <string>

#include "almacen/almacen_local.h"
#include "editor/editor.h"
#include "renderizador/renderizador.h"
#include "interfaz/reproductor_audio.h"
#include "nucleo/presentacion.h"
#include "shared/interfaz/reserva_autosave.h"
#include "shared/interfaz/vigia_archivo.h"
#include "temporal/motor_tiempo.h"

class QAction;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;

namespace interfaz {

class BarraTiempo;
class GarunaWidget;
class Inspector;
class PanelDiapositivas;

// The presentation editor's one window: owns the presentation, its editor and the renderer, and
// runs the file commands, autosave and recovery, the menus, the toolbar and the theme.
class VentanaPrincipal : public QMainWindow {
  Q_OBJECT
public:
  VentanaPrincipal();

  // Refreshes.
  void alCambiarDocumento();
  void alCambiarSeleccion();
  void alElegirDiapositiva(size_t indice);
  void actualizarTitulo();
  void actualizarBotonesHistorial();
  void aplicarTema();

  // File commands (ventana_archivos.cpp).
  void nuevo();
  bool abrir();
  bool abrirDesdeDialogo();
  bool cargarArchivo(const QString& ruta);
  bool guardar();
  bool guardarComo();
  bool confirmarDescarte();
  void ofrecerRecuperacion();
  // Takes the autosave copy of the document's path; with `ofrecer`, the newest one that crashed
  // work left (recovery is offered next), otherwise one that holds no work.
  void actualizarRutaAutosave(bool ofrecer = false);
  void reiniciarPresentacion();
  // Argument 1 onwards: "--demo" anywhere fills the demo slide, else the first other argument is
  // opened; one that is missing or cannot be opened is said so, and the empty document stays.
  void abrirLineaDeComandos(const QStringList& argumentos);
  void cargarDemo();
  // Writes the autosave copy when the document is modified: what the 30 s timer runs. The copy is
  // written on a thread of its own from a snapshot of the document (media bytes are shared, so the
  // snapshot is cheap), so a presentation of hundreds of MB does not stall the window; a tick that
  // finds the previous copy still being written leaves this one to the next tick.
  void autoguardar();
  // Waits for a copy being written. Whatever deletes, reads or moves the copy calls it first, so a
  // late write never brings back a copy that was just discarded.
  void esperarAutoguardado();

  // Insertions (ventana_insertar.cpp): one "Insertar elemento" step each.
  void insertarTexto(nucleo::RolTexto rol);
  void insertarForma(nucleo::TipoForma tipo);
  void insertarImagen();

  // Exports and import (ventana_exportar.cpp).
  void exportarPdf();
  void exportarVideo();
  void importarPowerPoint();

  // Edit commands shared by menus and toolbar.
  void deshacer();
  void rehacer();
  // Preview and show (ventana_reproducir.cpp).
  void alternarPlayLocal();
  void detenerPlayLocal(bool vistaEdicion = true);
  void tickPreview();
  void alBuscarTiempo();
  void presentar(bool desdeElInicio);

  nucleo::Presentacion presentacion;
  editor::Editor editor;
  renderizador::Renderizador renderizador;
  temporal::MotorTiempo motor;
  ReproductorAudio audio;
  std::unique_ptr<almacen::AlmacenLocal> almacen;
  GarunaWidget* vistaDiapositiva = nullptr;
  PanelDiapositivas* panelDiapositivas = nullptr;
  Inspector* inspector = nullptr;
  BarraTiempo* barraTiempo = nullptr;
  QToolBar* barra = nullptr;
  QToolButton* btnDeshacer = nullptr;
  QToolButton* btnRehacer = nullptr;
  bool modoOscuro = true;
  QPushButton* btnModo = nullptr;
  QAction* accionModoOscuro = nullptr;
  QTimer* timerPlay = nullptr;
  QElapsedTimer relojPlay;
  int64_t ultimoTickMs = 0;
  // The copy this instance holds for the open document, and its path (empty: nothing is autosaved).
  zorvani::ReservaAutosave reserva;
  std::string rutaAutosave;
  // The presentation file as this window last loaded or saved it.
  zorvani::VigiaArchivo vigia;
  // After the reservation: destroyed first, the write in progress ends while the copy is still held.
  std::future<int> escrituraAutosave;

protected:
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;

private:
  void conectar();
  void construirMenus();
  void configurarBarra1();
  // The common tail of new, open, recovery and import: the window takes the presentation whole.
  void instalarPresentacion(nucleo::Presentacion&& nueva);
  bool guardarEn(const std::string& ruta);
  int preguntarDescarte();
  // After an undo or redo: a step that changed the slide list rebuilds the list and keeps the
  // current slide in range.
  void trasDeshacerORehacer(bool hecho, size_t diapositivasAntes, const std::string& nombre);
};

}  // namespace interfaz
