#pragma once

#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "nucleo/presentacion.h"

class QListWidget;

namespace editor {
class Editor;
}
namespace renderizador {
class Renderizador;
}

namespace interfaz {

// The column of numbered slide thumbnails, and the slide edits: add, duplicate, move, delete.
class PanelDiapositivas : public QWidget {
  Q_OBJECT
public:
  PanelDiapositivas(nucleo::Presentacion* presentacion, editor::Editor* editor, renderizador::Renderizador* renderizador,
                    QWidget* padre = nullptr);
  ~PanelDiapositivas() override;

  void refrescar();
  void refrescarActual();
  void sincronizarSeleccion();
  QIcon miniatura(uint64_t indice) const;
  void agregarDespuesDeActual();
  void duplicarActual();
  void eliminarActual();
  void moverActual(int delta);

  nucleo::Presentacion* presentacion;
  editor::Editor* editor;
  renderizador::Renderizador* renderizador;
  QListWidget* lista = nullptr;

signals:
  void diapositivaElegida(uint64_t indice);
  void documentoCambiado();
  // Right before a slide edit: the window commits an open text overlay into its slide.
  void edicionPorEmpezar();

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  // The thumbnails of the last rebuild with the slides they show: a rebuild draws only the slides
  // that changed, so adding one slide to a long deck costs one thumbnail.
  struct Miniatura {
    nucleo::Diapositiva copia;
    uint8_t aspecto = 0;
    QIcon icono;
  };
  QIcon miniaturaGuardada(uint64_t indice, const std::vector<Miniatura>& anteriores);
  void terminarEdicion(uint64_t actual);
  // Shrinks the pictures, never past their drawn size, so that a row with its number fits the list.
  void ajustarMiniaturas();
  std::vector<Miniatura> miniaturas;
};

}  // namespace interfaz
