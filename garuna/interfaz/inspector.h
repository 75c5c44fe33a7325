#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "nucleo/presentacion.h"

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace editor {
class Editor;
}

namespace interfaz {

// The property panel: the current slide, the one selected element, layers and alignment of the
// selection ("Propiedades"), and the element's entry and exit animations ("Animación"). Every edit
// writes only what the user changed, as one named undoable step.
class Inspector : public QWidget {
  Q_OBJECT
public:
  struct ControlesAnimacion {
    QGroupBox* grupo = nullptr;
    QCheckBox* activa = nullptr;
    QComboBox* tipo = nullptr;
    QComboBox* direccion = nullptr;
    QWidget* panelAnclas = nullptr;
    std::array<QToolButton*, 9> anclas{};
    QDoubleSpinBox* momento = nullptr;
    QDoubleSpinBox* duracion = nullptr;
  };

  Inspector(nucleo::Presentacion* presentacion, editor::Editor* editor, QWidget* padre = nullptr);
  ~Inspector() override;

  void sincronizar();
  void sincronizarDiapositiva();
  void sincronizarElemento(const nucleo::Elemento& e);
  void sincronizarAnimacion(const nucleo::Elemento* e);
  static void pintarBotonColor(QPushButton* boton, uint32_t argb);
  uint32_t elegirColor(uint32_t actual);

  // Edits (inspector_ediciones.cpp).
  void aplicarPropiedadesDiapositiva();
  void aplicarGeometria(QDoubleSpinBox* caja);
  void aplicarCambioElemento(const std::function<void(nucleo::Elemento&)>& cambio, const QString& nombre);
  void alinearSeleccion(int modo);
  void reemplazarImagen();
  void mostrarAnimacion(ControlesAnimacion& c, const nucleo::AnimacionEntradaSalida& a);
  // Writes into `a` only the one field that control `origen` of group `c` edits.
  void leerAnimacion(const ControlesAnimacion& c, const QObject* origen, nucleo::AnimacionEntradaSalida& a) const;
  void aplicarAnimaciones(bool entrada, const QObject* origen);

  nucleo::Presentacion* presentacion;
  editor::Editor* editor;
  bool sincronizando = false;
  QTabWidget* pestanas = nullptr;

  QGroupBox* grupoDiapositiva = nullptr;
  QSpinBox* duracion = nullptr;
  QLabel* minimo = nullptr;
  QComboBox* transicion = nullptr;
  QComboBox* direccion = nullptr;
  QPushButton* fondo = nullptr;
  QDoubleSpinBox* transiciones = nullptr;

  QGroupBox* grupoTexto = nullptr;
  QLabel* rol = nullptr;
  QComboBox* fuente = nullptr;
  QDoubleSpinBox* tamano = nullptr;
  QToolButton* negrita = nullptr;
  QToolButton* cursiva = nullptr;
  QToolButton* subrayado = nullptr;
  QPushButton* colorTexto = nullptr;
  QComboBox* alineacion = nullptr;
  QDoubleSpinBox* sangria = nullptr;

  QGroupBox* grupoForma = nullptr;
  QPushButton* relleno = nullptr;
  QPushButton* borde = nullptr;
  QComboBox* grosor = nullptr;
  QCheckBox* sinBorde = nullptr;

  QGroupBox* grupoImagen = nullptr;
  QLabel* infoImagen = nullptr;
  QPushButton* reemplazar = nullptr;

  QGroupBox* grupoGeometria = nullptr;
  QDoubleSpinBox* x = nullptr;
  QDoubleSpinBox* y = nullptr;
  QDoubleSpinBox* ancho = nullptr;
  QDoubleSpinBox* alto = nullptr;
  QDoubleSpinBox* rotacion = nullptr;
  QSpinBox* opacidad = nullptr;

  QGroupBox* grupoCapas = nullptr;
  QSpinBox* capa = nullptr;
  QGroupBox* grupoAlinear = nullptr;

  ControlesAnimacion entrada;
  ControlesAnimacion salida;
  QLabel* pista = nullptr;

  // The element and slide the controls were loaded from: edits go to them, also when the
  // selection changes while a box is being left.
  uint64_t idCargado = 0;
  uint64_t diapositivaCargada = 0;

signals:
  void documentoCambiado();

private:
  QWidget* construirPropiedades();
  QWidget* construirAnimacion();
  ControlesAnimacion construirGrupoAnimacion(const QString& titulo, bool entrada);
  // The element the controls show, looked up again; null when it is gone.
  nucleo::Elemento* elementoCargado();
  // A box left with the value it was loaded with changes nothing.
  static bool sinCambio(const QAbstractSpinBox* caja);
  static void cargar(QSpinBox* caja, int valor);
  static void cargar(QDoubleSpinBox* caja, double valor);
};

}  // namespace interfaz
