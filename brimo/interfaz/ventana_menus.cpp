// The menu bar: the Archivo entries, the zoom levels, the theme switch and the dictionary.
#include <QAction>
#include <QActionGroup>
#include <QMenuBar>
#include <QWidgetAction>

#include "interfaz/paleta_colores.h"
#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"

namespace interfaz {

void VentanaPrincipal::configurarMenus() {
  QMenu* archivo = menuBar()->addMenu(QStringLiteral("Archivo"));
  QAction* nuevo = archivo->addAction(QStringLiteral("Nuevo documento en blanco"), this,
                                      &VentanaPrincipal::nuevoDocumento);
  nuevo->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
  archivo->addAction(QStringLiteral("Nuevo desde plantilla..."), this, &VentanaPrincipal::nuevoDesdePlantilla);
  archivo->addSeparator();
  archivo->addAction(QStringLiteral("Abrir..."), this, [this] { abrirDocumento(); })
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  archivo->addAction(QStringLiteral("Importar documento Word (.docx)..."), this, &VentanaPrincipal::importarDocx);
  archivo->addAction(QStringLiteral("Importar documento LibreOffice (.odt)..."))->setEnabled(false);
  archivo->addSeparator();
  archivo->addAction(QStringLiteral("Guardar"), this, [this] { guardarDocumento(); })
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  archivo->addAction(QStringLiteral("Guardar como..."), this, [this] { guardarDocumentoComo(); });
  archivo->addSeparator();

  // Page choices only move their check marks.
  auto grupoMarcado = [this](QMenu* menu, const QStringList& textos, int marcado) {
    auto* grupo = new QActionGroup(this);
    for (int i = 0; i < textos.size(); ++i) {
      QAction* a = menu->addAction(textos[i]);
      a->setCheckable(true);
      a->setChecked(i == marcado);
      grupo->addAction(a);
    }
  };
  QMenu* hoja = archivo->addMenu(QStringLiteral("Tamaño de hoja"));
  grupoMarcado(hoja, {"A4", "Carta", "Oficio", "Legal"}, 0);
  hoja->addSeparator();
  hoja->addAction(QStringLiteral("Personalizar..."));
  QMenu* orientacion = archivo->addMenu(QStringLiteral("Orientación"));
  grupoMarcado(orientacion, {"Vertical", "Apaisado"}, 0);
  QMenu* margenes = archivo->addMenu(QStringLiteral("Márgenes"));
  grupoMarcado(margenes, {"Estrecho", "Normal", "Ancho"}, 1);
  margenes->addSeparator();
  margenes->addAction(QStringLiteral("Personalizar..."));
  archivo->addSeparator();
  QMenu* exportar = archivo->addMenu(QStringLiteral("Exportar"));
  exportar->addAction(QStringLiteral("Exportar como PDF"), this, [this] { exportarPDF(); });
  exportar->addAction(QStringLiteral("Exportar como Word (.docx)"), this, &VentanaPrincipal::exportarDocx);
  exportar->addAction(QStringLiteral("Guardar como plantilla (.brp)"), this, &VentanaPrincipal::guardarComoPlantilla);
  archivo->addSeparator();
  archivo->addAction(QStringLiteral("Imprimir..."), this, &VentanaPrincipal::imprimir)
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));

  QMenu* editar = menuBar()->addMenu(QStringLiteral("Editar"));
  auto conRefresco = [this](auto operacion) {
    return [this, operacion] {
      operacion();
      refrescarDocumento();
      onDocumentoModificado();
      vista->setFocus(Qt::OtherFocusReason);
    };
  };
  editar->addAction(QStringLiteral("Deshacer"), this, conRefresco([this] { editor.deshacer(); }))
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
  editar->addAction(QStringLiteral("Rehacer"), this, conRefresco([this] { editor.rehacer(); }))
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
  editar->addSeparator();
  editar->addAction(QStringLiteral("Cortar"), this, &VentanaPrincipal::cortar)
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
  editar->addAction(QStringLiteral("Copiar"), this, &VentanaPrincipal::copiar)
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
  editar->addAction(QStringLiteral("Pegar"), this, &VentanaPrincipal::pegar)
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
  editar->addAction(QStringLiteral("Pegar con formato"), this, &VentanaPrincipal::pegar)
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+V")));
  editar->addSeparator();
  editar->addAction(QStringLiteral("Seleccionar todo"), this, conRefresco([this] { editor.seleccionarTodo(); }))
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
  editar->addSeparator();
  editar->addAction(QStringLiteral("Buscar y reemplazar..."), this, &VentanaPrincipal::abrirBuscar)
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));

  QMenu* ver = menuBar()->addMenu(QStringLiteral("Ver"));
  QMenu* zoom = ver->addMenu(QStringLiteral("Zoom"));
  for (int valor : {50, 75, 100, 125, 150, 200})
    zoom->addAction(QStringLiteral("%1%").arg(valor), this, [this, valor] { onZoomSlider(valor); });
  ver->addSeparator();
  accionModoOscuro = ver->addAction(QStringLiteral("Modo oscuro"));
  accionModoOscuro->setCheckable(true);
  accionModoOscuro->setChecked(true);
  connect(accionModoOscuro, &QAction::toggled, this, [this](bool oscuro) { cambiarTema(oscuro); });

  QMenu* insertar = menuBar()->addMenu(QStringLiteral("Insertar"));
  QMenu* nuevaTabla = insertar->addMenu(QStringLiteral("Tabla"));
  nuevaTabla->setObjectName(QStringLiteral("menu_grilla"));
  auto* grilla = new GrillaTabla(nuevaTabla);
  auto* accionGrilla = new QWidgetAction(nuevaTabla);
  accionGrilla->setDefaultWidget(grilla);
  nuevaTabla->addAction(accionGrilla);
  connect(grilla, &GrillaTabla::tablaElegida, this, [this, insertar](int filas, int columnas) {
    insertar->close();
    editor.insertarTabla(filas, columnas);
    refrescarDocumento();
    onDocumentoModificado();
    vista->setFocus(Qt::OtherFocusReason);
  });

  QMenu* tabla = menuBar()->addMenu(QStringLiteral("Tabla"));
  tabla->addAction(QStringLiteral("Propiedades de tabla..."), this, &VentanaPrincipal::propiedadesTabla);

  QMenu* herramientas = menuBar()->addMenu(QStringLiteral("Herramientas"));
  herramientas->addAction(QStringLiteral("Diccionario"), this, &VentanaPrincipal::abrirDiccionario)
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
}

}  // namespace interfaz
