// The menu bar: the Archivo entries, the zoom levels, the theme switch and the dictionary.
#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QMenuBar>
#include <QMessageBox>
#include <QUrl>
#include <cstring>
#include <QWidgetAction>

#include "interfaz/paleta_colores.h"
#include "interfaz/regla.h"
#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"
#include "shared/nucleo/binario.h"

namespace interfaz {

// Builds the menu bar and ties its entries to the window's methods and the editor's operations.
// Entries that change the document share one path: the editor does the work, refrescarDocumento
// shows it and onDocumentoModificado records it, after which most hand the focus back to the view.
// Table entries first check that the caret is in a cell. Inserting a picture from a file ends in
// the same steps, after decoding it and fitting it to the text width. Choices that do nothing yet
// are disabled or answer with a notice.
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
  // Disabled and without a handler, so it shows in the menu but cannot be chosen.
  archivo->addAction(QStringLiteral("Importar documento LibreOffice (.odt)..."))->setEnabled(false);
  archivo->addSeparator();
  archivo->addAction(QStringLiteral("Guardar"), this, [this] { guardarDocumento(); })
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  archivo->addAction(QStringLiteral("Guardar como..."), this, [this] { guardarDocumentoComo(); });
  archivo->addSeparator();

  // Page choices only move their check marks.
  auto grupoMarcado = [this](QMenu* menu, const QStringList& textos, int marcado) {
    // A QActionGroup is exclusive by default, so checking one entry unchecks the others. marcado
    // is the index of the entry that starts checked; the group belongs to the window and outlives
    // this lambda.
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
  hoja->addAction(QStringLiteral("Personalizar..."), this,
                  [this] { noImplementado(QStringLiteral("Tamaño de hoja personalizado")); });
  QMenu* orientacion = archivo->addMenu(QStringLiteral("Orientación"));
  grupoMarcado(orientacion, {"Vertical", "Apaisado"}, 0);
  QMenu* margenes = archivo->addMenu(QStringLiteral("Márgenes"));
  // Index 1 starts with "Normal" checked.
  grupoMarcado(margenes, {"Estrecho", "Normal", "Ancho"}, 1);
  margenes->addSeparator();
  margenes->addAction(QStringLiteral("Personalizar..."), this,
                      [this] { noImplementado(QStringLiteral("Márgenes personalizados")); });
  archivo->addSeparator();
  QMenu* exportar = archivo->addMenu(QStringLiteral("Exportar"));
  // The lambda drops the bool that exportarPDF returns; the export tells the user about its result
  // itself.
  exportar->addAction(QStringLiteral("Exportar como PDF"), this, [this] { exportarPDF(); });
  exportar->addAction(QStringLiteral("Exportar como Word (.docx)"), this, &VentanaPrincipal::exportarDocx);
  exportar->addAction(QStringLiteral("Guardar como plantilla (.brp)"), this, &VentanaPrincipal::guardarComoPlantilla);
  archivo->addSeparator();
  archivo->addAction(QStringLiteral("Imprimir..."), this, &VentanaPrincipal::imprimir)
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));

  QMenu* editar = menuBar()->addMenu(QStringLiteral("Editar"));
  // Wraps an operation with the steps that must follow an edit. The returned closure keeps its own
  // copy of the operation, so it stays valid after this method ends; the operations passed in
  // capture only the window.
  auto conRefresco = [this](auto operacion) {
    return [this, operacion] {
      // The operation runs first, so that the refresh draws its result.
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
  accionRegla = ver->addAction(QStringLiteral("Mostrar regla"));
  accionRegla->setCheckable(true);
  // Checked before the connection below is made, so this initial change does not call the handler.
  accionRegla->setChecked(true);
  connect(accionRegla, &QAction::toggled, this, [this](bool on) {
    // The null test lets the entry be toggled while there is no ruler.
    if (regla) regla->setVisible(on);
  });
  // Starts unchecked; each toggle passes the new state straight to mostrarBarra2.
  accionBarra2 = ver->addAction(QStringLiteral("Mostrar barra 2"));
  accionBarra2->setCheckable(true);
  connect(accionBarra2, &QAction::toggled, this, &VentanaPrincipal::mostrarBarra2);
  ver->addSeparator();
  QMenu* zoom = ver->addMenu(QStringLiteral("Zoom"));
  // Each entry captures its own value. In the label %1 is replaced and the second percent sign
  // stays, so 50 reads "50%".
  for (int valor : {50, 75, 100, 125, 150, 200})
    zoom->addAction(QStringLiteral("%1%").arg(valor), this, [this, valor] { onZoomSlider(valor); });

  // The same closing steps as conRefresco, for handlers that need arguments of their own. It holds
  // only the window pointer, so copying it into each lambda is cheap and stays valid.
  auto completo = [this] {
    refrescarDocumento();
    onDocumentoModificado();
    vista->setFocus(Qt::OtherFocusReason);
  };
  QMenu* insertar = menuBar()->addMenu(QStringLiteral("Insertar"));
  insertar->addAction(QStringLiteral("Imagen..."), this, &VentanaPrincipal::insertarImagenDesdeArchivo);
  QMenu* forma = insertar->addMenu(QStringLiteral("Forma"));
  // The position in this list is cast to nucleo::TipoForma, so the order must follow that
  // enumeration: "Rectángulo" at index 2 inserts TipoForma(2). A new name also needs the loop's
  // bound of 7 raised.
  const char* const kFormas[] = {"Círculo", "Cuadrado", "Rectángulo", "Triángulo", "Trapecio", "Estrella", "Flecha"};
  for (int i = 0; i < 7; ++i)
    forma->addAction(QString::fromUtf8(kFormas[i]), this, [this, i, completo] {
      // The editor takes points here: 5 / 2.54 * 72 = 141.73.
      editor.insertarForma(nucleo::TipoForma(i), 141.73228f, 141.73228f);  // 5 cm square
      completo();
    });
  QMenu* nuevaTabla = insertar->addMenu(QStringLiteral("Tabla"));
  nuevaTabla->setObjectName(QStringLiteral("menu_grilla"));
  auto* grilla = new GrillaTabla(nuevaTabla);
  auto* accionGrilla = new QWidgetAction(nuevaTabla);
  // The action takes ownership of the grid and shows it inside the menu in place of a text entry.
  accionGrilla->setDefaultWidget(grilla);
  nuevaTabla->addAction(accionGrilla);
  // A click inside the embedded grid does not trigger a menu action, so the menu is closed by
  // hand, before the table goes in.
  connect(grilla, &GrillaTabla::tablaElegida, this, [this, insertar, completo](int filas, int columnas) {
    insertar->close();
    editor.insertarTabla(filas, columnas);
    completo();
  });
  QMenu* listas = insertar->addMenu(QStringLiteral("Listas"));
  // The nine styles share one handler, which answers with the same notice whichever is picked.
  for (const char* estilo : {"Punto •", "Números 1.", "Letras mayúsculas A.", "Letras minúsculas a.", "Rombo ◆",
                             "Cuadrado ■", "Triángulo ▶", "Asterisco ✱", "Guión —"})
    listas->addAction(QString::fromUtf8(estilo), this, [this] { noImplementado(QStringLiteral("Listas")); });
  insertar->addSeparator();
  insertar->addAction(QStringLiteral("Encabezado y pie de página"), this, [this, completo] {
    editor.activarEncabezadoPie();
    completo();
  });
  insertar->addAction(QStringLiteral("Numeración de páginas"), this, [this, completo] {
    // The new state is the opposite of what the editor reports at the click, so the menu keeps no
    // copy that could fall out of step.
    editor.setNumeroPagina(!editor.numeroPaginaActivo());
    completo();
  });
  insertar->addAction(QStringLiteral("Salto de sección"))->setEnabled(false);

  QMenu* tabla = menuBar()->addMenu(QStringLiteral("Tabla"));
  // Table commands run only with the caret in a cell; elsewhere nothing happens at all.
  auto entradaTabla = [this, tabla](const QString& texto, std::function<void()> operacion) {
    tabla->addAction(texto, this, [this, operacion] {
      // A negative row means the caret is outside a table. Returning before the last two steps
      // keeps a command that did nothing from marking the document as modified.
      if (editor.cursor.fila < 0) return;
      operacion();
      refrescarDocumento();
      onDocumentoModificado();
    });
  };
  // The flag chooses the side: false inserts above the caret's row, true below it.
  entradaTabla(QStringLiteral("Insertar fila arriba"), [this] { editor.insertarFilaTabla(false); });
  entradaTabla(QStringLiteral("Insertar fila abajo"), [this] { editor.insertarFilaTabla(true); });
  // As with rows, false inserts before the caret's column and true after it.
  entradaTabla(QStringLiteral("Insertar columna a la izquierda"), [this] { editor.insertarColumnaTabla(false); });
  entradaTabla(QStringLiteral("Insertar columna a la derecha"), [this] { editor.insertarColumnaTabla(true); });
  tabla->addSeparator();
  entradaTabla(QStringLiteral("Eliminar fila"), [this] { editor.eliminarFilaTabla(); });
  entradaTabla(QStringLiteral("Eliminar columna"), [this] { editor.eliminarColumnaTabla(); });
  entradaTabla(QStringLiteral("Eliminar tabla"), [this] { editor.eliminarTabla(); });
  tabla->addSeparator();
  entradaTabla(QStringLiteral("Fusionar celdas"), [this] { editor.fusionarCeldas(); });
  entradaTabla(QStringLiteral("Dividir celda"), [this] { editor.dividirCelda(); });
  tabla->addSeparator();
  // Connected directly, so the caret check of entradaTabla does not apply to this entry.
  tabla->addAction(QStringLiteral("Propiedades de tabla..."), this, &VentanaPrincipal::propiedadesTabla);

  QMenu* herramientas = menuBar()->addMenu(QStringLiteral("Herramientas"));
  herramientas->addAction(QStringLiteral("Diccionario"), this, &VentanaPrincipal::abrirDiccionario)
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
  herramientas->addAction(QStringLiteral("Idioma..."), this, [this] { noImplementado(QStringLiteral("Idioma")); });
  herramientas->addSeparator();
  QMenu* opciones = herramientas->addMenu(QStringLiteral("Opciones"));
  opciones->addAction(QStringLiteral("Fuente predeterminada..."), this,
                      [this] { noImplementado(QStringLiteral("Fuente predeterminada")); });
  opciones->addAction(QStringLiteral("Zoom predeterminado..."), this,
                      [this] { noImplementado(QStringLiteral("Zoom predeterminado")); });
  accionModoOscuro = opciones->addAction(QStringLiteral("Modo oscuro"));
  accionModoOscuro->setCheckable(true);
  // Set before the connection, so building the menu does not switch the theme. Later toggles pass
  // true for dark and false for light.
  accionModoOscuro->setChecked(true);
  connect(accionModoOscuro, &QAction::toggled, this, [this](bool oscuro) { cambiarTema(oscuro); });

  QMenu* ayuda = menuBar()->addMenu(QStringLiteral("Ayuda"));
  ayuda->addAction(QStringLiteral("Acerca de Brimo..."), this, &VentanaPrincipal::mostrarAcercaDe);
  ayuda->addAction(QStringLiteral("Reportar un problema..."), this, [] {
    // No support address is built in: the mail client opens with the subject only.
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:?subject=Reporte%20Brimo"), QUrl::TolerantMode));
  });
}

// The shared answer of entries without a function. nombre fills the quoted gap, so "Listas" reads
// «Listas» estará disponible en una próxima versión.
void VentanaPrincipal::noImplementado(const QString& nombre) {
  QMessageBox::information(this, QStringLiteral("Brimo"),
                           QStringLiteral("«%1» estará disponible en una próxima versión.").arg(nombre));
}

void VentanaPrincipal::mostrarAcercaDe() {
  // The text carries HTML tags, which the message box detects and shows as formatting.
  QMessageBox::about(this, QStringLiteral("Acerca de Brimo"),
                     QStringLiteral("<b>Brimo v1</b><br>Procesador de texto WYSIWYG<br><br>"
                                    "Parte de la suite <b>Velmora</b> — Zorvani<br>Hecho para las escuelas<br><br>"
                                    "Diccionario offline: datos GNU FDL<br>Sinónimos del tesauro en español de Debian"));
}

// Only chooses the path; insertarImagenDe does the rest. The second filter admits other
// extensions, since decoding decides whether the file is a picture.
void VentanaPrincipal::insertarImagenDesdeArchivo() {
  const QString ruta = QFileDialog::getOpenFileName(
      this, QStringLiteral("Insertar imagen"), QString(),
      QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.bmp *.gif);;Todos los archivos (*.*)"));
  if (ruta.isEmpty()) return;
  insertarImagenDe(ruta);
}

// Inserts the picture at the caret and returns true, or warns and returns false before the
// document has been touched. The bytes are read, decoded, converted to RGBA, packed without gaps
// and given a size on the page, in that order.
bool VentanaPrincipal::insertarImagenDe(const QString& ruta) {
  // The file's bytes first, from a regular file only (a FIFO would block the window in open()):
  // a file past this is no picture that can be decoded within the limit below.
  constexpr uint64_t kMaxBytesImagen = uint64_t(256) << 20;
  std::vector<uint8_t> archivo;
  bool noAbre = false;
  QImage imagen;
  // encodeName turns the path into the bytes the file system expects. If the read fails, imagen
  // stays null and the shared warning below handles it.
  if (zorvani::leerArchivo(QFile::encodeName(ruta).toStdString(), archivo, noAbre, kMaxBytesImagen)) {
    QBuffer buffer;
    // fromRawData does not copy, so archivo must stay unchanged while the buffer and reader exist.
    // The inner block ends their life before archivo is emptied.
    buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(archivo.data()), qsizetype(archivo.size())));
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    // A picture that announces a huge size is refused before any pixel is allocated.
    lector.setAllocationLimit(256);
    // The limit is in megabytes: at four bytes a pixel, 8192 by 8192 takes exactly 256. Beyond it,
    // or with data it cannot decode, read() returns a null image.
    imagen = lector.read();
  }
  // Swapping with an empty temporary gives the memory back at once, where clear() would keep the
  // capacity while the pixels are being converted.
  std::vector<uint8_t>().swap(archivo);
  // A null image stands for each earlier failure, whether reading, decoding or size. Past this
  // point both sides lie between 1 and 20000.
  if (imagen.isNull() || imagen.width() > 20000 || imagen.height() > 20000) {
    QMessageBox::warning(this, QStringLiteral("Brimo"), QStringLiteral("No se pudo abrir la imagen."));
    return false;
  }
  // In place where the depth allows, so a large picture is not held three times over.
  imagen.convertTo(QImage::Format_RGBA8888);
  const int w = imagen.width(), h = imagen.height();
  // Four bytes a pixel with no padding between rows: a picture of 3 by 2 takes 24 bytes.
  std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
  // Copying by scan line respects whatever row length QImage uses, and the const access does not
  // make it duplicate the pixels.
  for (int y = 0; y < h; ++y)
    std::memcpy(bytes.data() + size_t(y) * size_t(w) * 4, imagen.constScanLine(y), size_t(w) * 4);
  // Frees the decoded image before the editor takes the packed bytes; w and h were saved above
  // because they can no longer be asked for.
  imagen = QImage();
  // Pixels become points at 96 pixels per inch, 72 / 96 = 0.75: a picture of 800 by 400 starts at
  // 600 by 300 points.
  float ancho = float(w) * 0.75f, alto = float(h) * 0.75f;
  const int s = editor.cursor.seccion;
  // If the caret's section index is out of range, the picture keeps its natural size.
  if (s >= 0 && size_t(s) < documento.secciones.size()) {
    const nucleo::Seccion& sec = documento.secciones[size_t(s)];
    const float texto = sec.ancho - sec.margenIzquierdo - sec.margenDerecho;
    // Shrinks a picture wider than the text area and never enlarges one. With 450 points of text,
    // 600 by 300 becomes 450 by 225; alto is scaled first because the ratio needs the old ancho.
    // Margins that leave no text width skip the step, which would otherwise give a zero or
    // negative size.
    if (texto > 0.0f && ancho > texto) {
      alto *= texto / ancho;
      ancho = texto;
    }
  }
  // w and h count the stored pixels, ancho and alto are the size on the page in points, so fitting
  // to the text loses no resolution. The bytes are moved and must not be used afterwards.
  editor.insertarImagen(std::move(bytes), w, h, ancho, alto);
  refrescarDocumento();
  onDocumentoModificado();
  vista->setFocus(Qt::OtherFocusReason);
  return true;
}

}  // namespace interfaz
