#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <string>

#include "interfaz/renderizador.h"

class QLineEdit;

namespace editor {
class Editor;
}
namespace nucleo {
class Libro;
}

namespace interfaz {

// The grid the user works in: paints the active sheet, turns mouse and keys into editor
// operations, edits a cell in place and joins the editor to the system clipboard.
class WidgetHoja : public QAbstractScrollArea {
  Q_OBJECT
public:
  WidgetHoja(nucleo::Libro& libro, editor::Editor& editor, QWidget* parent = nullptr);

  // The system clipboard's format for copied cells (editor::serializarPortapapeles).
  static constexpr const char* kTipoCeldas = "application/x-hexalvina-celdas";
  // What a typed entry like "1.500" was read as and how to type a thousand; empty for any other.
  static QString avisoDePunto(const std::string& entrada);

  renderizador::SeleccionVista seleccionVista() const;
  void refrescar();
  void establecerTema(const renderizador::Tema& tema);
  void establecerZoom(int porciento);
  int zoom() const { return zoomPorciento; }
  void asegurarVisible();
  // Scrolls back to the top-left: a new sheet or workbook is shown from A1 (frozen panes stay).
  void mostrarDesdeElInicio();
  void actualizarScrollbars();
  void copiar();
  void cortar();
  void pegar();
  void comenzarEdicion(const QString& texto, bool reemplazar);
  void confirmarEdicion(int dFila, int dCol);
  void cancelarEdicion();
  void sincronizarTextoEdicion(const QString& texto);
  void aplicarEstiloEditorCelda();
  void posicionarEditorCelda();
  bool editando() const;
  QLineEdit* editorDeCelda() const { return editorCelda; }
  const renderizador::Renderizador& pintor();

signals:
  void seleccionCambiada();
  void libroModificado();
  void textoEdicionCambiado(const QString& texto);
  void edicionTerminada();
  // A confirmed entry the user may have meant otherwise (avisoDePunto), for the status bar.
  void avisoEntrada(const QString& aviso);

protected:
  bool eventFilter(QObject* obj, QEvent* ev) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  // Tab and Shift+Tab move between cells: they never take the focus out of the grid.
  bool focusNextPrevChild(bool) override { return false; }

private:
  void sincronizarPintor();
  void moverYAvisar(int dFila, int dCol, bool extender);
  QString entradaActiva() const;

  nucleo::Libro& libro;
  editor::Editor& editor;
  renderizador::Renderizador renderizador;
  renderizador::Tema tema;
  int zoomPorciento = 100;
  QLineEdit* editorCelda = nullptr;
  QString textoCopiado;
  bool arrastrando = false;
  int colRedimension = -1;
  int filaRedimension = -1;
  int posInicialRedimension = 0;
  int tamInicialRedimension = 0;
  bool redimensionRegistrada = false;  // the current drag has recorded its undo step
};

}  // namespace interfaz
