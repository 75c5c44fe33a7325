#pragma once

#include <QList>
#include <QColor>
#include <QMainWindow>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "corrector/corrector.h"
#include "corrector/revision.h"
#include "diccionario/diccionario.h"
#include "editor/editor.h"
#include "nucleo/documento.h"
#include "renderizador/renderizador.h"
#include "shared/interfaz/reserva_autosave.h"
#include "shared/interfaz/vigia_archivo.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QMenu;
class QPoint;
class QPushButton;
class QSlider;
class QTimer;
class QToolBar;
class QToolButton;

namespace interfaz {

class Regla;
class VentanaDiccionario;
class WidgetDocumento;

// One zoom range for the slider, its buttons, both preset menus and the slot.
inline constexpr int kZoomMinimo = 25;
inline constexpr int kZoomMaximo = 200;

// The word processor's one window: owns the document, its renderer, editor, checker and
// dictionary, and runs the file commands, the status bar, printing and export, and proofing.
class VentanaPrincipal : public QMainWindow {
  Q_OBJECT
public:
  VentanaPrincipal();
  ~VentanaPrincipal() override;

  // Model and engines, in the order they are built.
  nucleo::Documento documento;
  renderizador::Renderizador renderizador;
  // What the renderer was started with, for the export's own renderers.
  renderizador::LocalizadorFuentes localizadorFuentes;
  std::string rutaFuente;
  editor::Editor editor{documento};
  corrector::Corrector corrector;
  corrector::Revision revision;  // keeps the marks between analyses: a pass looks at what changed
  diccionario::Diccionario diccionario;
  VentanaDiccionario* ventanaDiccionario = nullptr;
  WidgetDocumento* vista = nullptr;
  QToolBar* barra1 = nullptr;
  Regla* regla = nullptr;

  // Barra 1.
  QComboBox* comboFuente = nullptr;
  QComboBox* comboTamano = nullptr;
  QToolButton* btnDeshacer = nullptr;
  QToolButton* btnRehacer = nullptr;
  QToolButton* btnPegar = nullptr;
  QToolButton* btnNegrita = nullptr;
  QToolButton* btnCursiva = nullptr;
  QToolButton* btnSubrayado = nullptr;
  QToolButton* btnTachado = nullptr;
  QToolButton* btnSubindice = nullptr;
  QToolButton* btnSuperindice = nullptr;
  QComboBox* comboCaso = nullptr;
  QComboBox* comboSangria = nullptr;
  QComboBox* comboHistorial = nullptr;
  QComboBox* comboInterlineado = nullptr;
  QLabel* headerMemoria = nullptr;
  QList<QToolButton*> botonesAlineacion;
  QToolButton* btnSangria = nullptr;
  QWidget* slotSangria = nullptr;
  QList<QToolButton*> botonesTabla;
  QList<QToolButton*> botonesAlineacionV;
  QToolButton* btnBarra2 = nullptr;
  QAction* accionBarra2 = nullptr;
  void poblarCombos();
  void actualizarMemoria();
  void mostrarBarra2(bool on);
  void menuContextoBarra(const QPoint& donde);
  void actualizarBarraFormato();
  void aplicarTamanoDelCampo();
  void pasoDeTamano(bool agrandar);
  QMenu* crearMenuPaleta(const QString& titulo, const std::function<void(QColor)>& alElegir);

  // Status bar.
  QSlider* sliderZoom = nullptr;
  QToolButton* btnZoom = nullptr;
  QLabel* etiquetaPagina = nullptr;
  QLabel* etiquetaEstado = nullptr;
  QPushButton* btnModo = nullptr;
  QLabel* etiquetaMarcas = nullptr;
  QToolButton* btnMarcaAnterior = nullptr;
  QToolButton* btnMarcaSiguiente = nullptr;
  QAction* accionBorrador = nullptr;
  QAction* accionModoOscuro = nullptr;
  QAction* accionRegla = nullptr;

  QTimer* timerAnalisis = nullptr;
  QTimer* timerAutosave = nullptr;
  std::vector<corrector::Marca> marcas;
  int indiceMarca = -1;
  bool modoOscuro = true;
  bool modoBorrador = false;
  int zoomPorcentaje = 100;
  bool paginaPendiente = false;

  // Document files.
  void nuevoDocumento();
  bool abrirDocumento();
  bool abrirDesdeDialogo();
  bool abrirArchivo(const QString& ruta);
  // The file named on the command line: asks first when recovered work would be replaced.
  bool abrirDesdeLineaDeComandos(const QString& ruta);
  bool guardarDocumento();
  bool guardarDocumentoComo();
  bool confirmarDescarte();
  void ofrecerRecuperacion();
  void autoguardar();

  // Templates, Word, printing and PDF.
  void nuevoDesdePlantilla();
  void guardarComoPlantilla();
  void importarDocx();
  void exportarDocx();
  // The Word export to a name already chosen (Save As with a ".docx" name): the notice, then the
  // file; the window's own document, path and modified flag stay as they were.
  bool exportarDocxEn(const QString& ruta);
  void imprimir();
  bool exportarPDF();
  bool exportarPDFEn(const QString& ruta);
  // The work of the commands without their dialogs: pages written (0 on failure, -1 when `avance`
  // stopped it; it gets the pages written and the pages announced, on this thread, between
  // pages); the import's notice of what was left out.
  int escribirPDF(const QString& ruta, const std::function<bool(int hechas, int total)>& avance = {});
  bool cargarDocx(const QString& ruta, std::string& aviso);
  static QStringList fuentesFaltantes(const nucleo::Documento& plantilla);

  // Find and replace.
  QWidget* panelBuscar = nullptr;
  QLineEdit* campoBuscar = nullptr;
  QLineEdit* campoReemplazar = nullptr;
  QCheckBox* cajaMayusculas = nullptr;
  QLabel* etiquetaBuscar = nullptr;
  QWidget* crearPanelBuscar();
  void abrirBuscar();
  void cerrarBuscar();
  void actualizarContadorBuscar();
  void buscarSiguiente();
  void reemplazar();
  void reemplazarTodo();

  // Menu commands.
  void noImplementado(const QString& nombre);
  void mostrarAcercaDe();
  void insertarImagenDesdeArchivo();
  bool insertarImagenDe(const QString& ruta);

  // Clipboard and table properties.
  void copiar();
  void cortar();
  void pegar();
  void propiedadesTabla();

  // Refresh.
  void refrescarDocumento();
  void actualizarEstadoBotones();
  void actualizarTitulo();
  void actualizarBarraInferior();
  void actualizarRegla();
  void aplicarTema();
  void cambiarTema(bool oscuro);

  // Proofing.
  void cargarDiccionario();
  void cargarCorrector();
  void analizarDocumento();
  void publicarMarcas();
  void irAMarca(int paso);
  void abrirDiccionario();
  void seleccionarRango(int seccion, int nodo, int fila, int columna, int inicio, int fin);

  const std::string& rutaAutosave() const { return reserva.ruta(); }
  // At the end of the program, when the window is left undestroyed: another instance may take
  // this document's autosave copy.
  void soltarReserva() { reserva.soltar(); }

public slots:
  void onDocumentoModificado();
  void onZoomSlider(int valor);

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void configurarUI();
  void configurarMenus();
  void configurarBarra1();
  void configurarBarraInferior();
  void iniciarRenderizador();
  // After new, open, recovery, template or import: empty history, caret at the start, refresh.
  void contenidoReemplazado();
  // With `ofrecer`, the newest copy crashed work left for the document's path (recovery is
  // offered next); otherwise one that holds no work.
  void tomarCopiaAutosave(bool ofrecer = false);
  bool guardarEn(const std::string& ruta);
  bool escribirDocx(const QString& ruta);

  // An indent drag on the ruler is one undo step: the nodes as they were at its first move.
  void sangriasArrastradas(float primeraCm, float izquierdaCm, float derechaCm);
  void terminarArrastreRegla();
  std::optional<std::vector<nucleo::Nodo>> nodosAntesDeArrastre;
  int seccionArrastre = 0;

  zorvani::ReservaAutosave reserva;
  // The document file as this window last loaded or saved it.
  zorvani::VigiaArchivo vigia;
};

}  // namespace interfaz
