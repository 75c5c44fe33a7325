#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nucleo {
class Presentacion;
}
namespace editor {
class Editor;
}
namespace temporal {
struct MotorTiempo;
}

namespace interfaz {

class VistaTiempo;

// The timeline strip: mode buttons, play and present, the time label, the time view and, for the
// whole file, one row per audio channel with its name, volume, clips and "+" at the playhead.
class BarraTiempo : public QWidget {
  Q_OBJECT
public:
  BarraTiempo(nucleo::Presentacion* presentacion, editor::Editor* editor, temporal::MotorTiempo* motor,
              QWidget* padre = nullptr);

  void refrescar();
  void repintar();
  void actualizarEtiqueta();
  void fijarModoOscuro(bool oscuro);
  void reconstruirCanales();
  void agregarClipACanal(unsigned long long canal);
  // The window replaced the document: a duration probe still running belongs to the old one.
  void documentoReemplazado() { ++generacion; }

  nucleo::Presentacion* presentacion;
  editor::Editor* editor;
  temporal::MotorTiempo* motor;
  bool modoArchivoCompleto = true;
  bool modoOscuro = true;
  QToolButton* btnArchivo = nullptr;
  QToolButton* btnDiapositiva = nullptr;
  QPushButton* btnReproducir = nullptr;
  QPushButton* btnPresentar = nullptr;
  QLabel* etiqueta = nullptr;
  VistaTiempo* vista = nullptr;
  QWidget* contenedorCanales = nullptr;
  QVBoxLayout* capaCanales = nullptr;
  uint64_t generacion = 0;

signals:
  void tiempoBuscado();
  void reproducirLocal();
  void presentar();
  void documentoCambiado();
  // A channel's name or volume changed: only the title follows.
  void canalEditado();
};

}  // namespace interfaz
