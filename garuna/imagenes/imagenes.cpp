/*
 * Loads picture files, turns them into slide elements and runs the picture's right-click menu.
 * Insertion and replacement share cargarArchivo, which reads the whole file, decodes it once to
 * prove it can be drawn, and keeps the original bytes rather than the decoded pixels. Insertion
 * then fits the picture to the slide, while replacement puts the new content into a copy of the
 * existing element. Load failures come back as text, and the callers that own a window show it.
 */
#include "imagenes/imagenes.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <algorithm>
#include <memory>
#include <vector>

#include "editor/comandos.h"
#include "editor/editor.h"
#include "renderizador/imagenes.h"
#include "shared/nucleo/binario.h"

namespace imagenes {
namespace {

// This only narrows what the dialog lists; whether a file is a picture is decided by decoding it.
const char kFiltro[] = "Imágenes (*.jpg *.jpeg *.png *.bmp *.gif)";

void avisar(QWidget* padre, const QString& texto) { QMessageBox::warning(padre, "Garuna", texto, QMessageBox::Ok); }

}  // namespace

bool cargarArchivo(const QString& ruta, nucleo::ContenidoImagen& salida, QString& error, bool* ilegible) {
  // Cleared first, so it ends true only when the file could not be read; the size and decoding
  // refusals leave it false.
  if (ilegible) *ilegible = false;
  std::vector<uint8_t> bytes;
  bool noAbre = false;
  // Regular files only, opened without blocking (a FIFO would hang the window), and one past the
  // presentation file's limit is refused before anything is read.
  if (!zorvani::leerArchivo(QFile::encodeName(ruta).toStdString(), bytes, noAbre, nucleo::kLimiteArchivo)) {
    // The reader fails both for an unreadable file and for one past the limit, so the size is
    // asked for afterwards to choose the message. A file that did not open is never reported as
    // too large.
    if (!noAbre && QFileInfo(ruta).size() > qint64(nucleo::kLimiteArchivo)) {
      error = QString::fromUtf8("La imagen es demasiado grande para una presentación.");
      return false;
    }
    error = QString::fromUtf8("No se pudo leer el archivo.");
    if (ilegible) *ilegible = true;
    return false;
  }
  // Decoded once here, as the renderer will: what it cannot draw is never stored.
  nucleo::BytesCompartidos datos(std::move(bytes));
  renderizador::Decodificacion resultado;
  cairo_surface_t* superficie = renderizador::Renderizador::ImplImagenes::decodificar(datos, resultado);
  if (!superficie) {
    error = resultado == renderizador::Decodificacion::SinMemoria
                ? QString::fromUtf8("La imagen es demasiado grande para una presentación.")
                : QString::fromUtf8("El archivo no es una imagen válida.");
    return false;
  }
  // The size must be taken before the surface is destroyed, and it is the decoded one, so it
  // matches what will be drawn.
  const int ancho = cairo_image_surface_get_width(superficie);
  const int alto = cairo_image_surface_get_height(superficie);
  cairo_surface_destroy(superficie);
  // The format comes from the name, not the bytes: "foto.JPEG" is stored as "jpg".
  QString formato = QFileInfo(ruta).suffix().toLower();
  if (formato == "jpeg") formato = "jpg";
  // `salida` is written only from here on, so a refused file leaves the caller's content
  // untouched.
  salida.datos = std::move(datos);
  salida.formato = formato.toStdString();
  salida.ancho = uint32_t(ancho);
  salida.alto = uint32_t(alto);
  return true;
}

nucleo::Elemento crearElemento(nucleo::ContenidoImagen contenido, const nucleo::Dimensiones& dims) {
  const double w = contenido.ancho;
  const double h = contenido.alto;
  // The 1.0 stops enlargement, and the smaller ratio keeps the whole picture inside. For 4000 ×
  // 3000 on 1280 × 720 the ratios are 0.32 and 0.24, so it becomes 960 × 720 at x = 160, y = 0.
  const double s = std::min({1.0, dims.ancho / w, dims.alto / h});
  nucleo::Elemento e;
  e.ancho = w * s;
  e.alto = h * s;
  e.x = (dims.ancho - e.ancho) / 2;
  e.y = (dims.alto - e.alto) / 2;
  e.contenido = std::move(contenido);
  return e;
}

bool insertar(QWidget* padre, editor::Editor& editor, const nucleo::Dimensiones& dims) {
  const QString ruta =
      QFileDialog::getOpenFileName(padre, "Insertar imagen", QString(), QString::fromUtf8(kFiltro));
  // An empty path means the dialog was cancelled, which is not a failure and shows no message.
  if (ruta.isEmpty()) return false;
  nucleo::ContenidoImagen contenido;
  QString error;
  if (!cargarArchivo(ruta, contenido, error)) {
    avisar(padre, error);
    return false;
  }
  // An id of 0 means that the editor inserted nothing.
  if (editor.insertarElemento(crearElemento(std::move(contenido), dims)) == 0) {
    avisar(padre, QString::fromUtf8("No se pudo insertar la imagen."));
    return false;
  }
  return true;
}

void menuContextual(QWidget* padre, editor::Editor& editor, uint64_t id, const QPoint& posicion,
                    const std::function<void()>& alTerminar) {
  QMenu menu(padre);
  QAction* reemplazar = menu.addAction(QString::fromUtf8("Reemplazar imagen…"));
  menu.addSeparator();
  QAction* eliminar = menu.addAction("Eliminar imagen");
  QAction* elegida = menu.exec(posicion);
  if (!elegida) return;
  if (elegida == eliminar) {
    editor.seleccionarIds({id});
    editor.eliminarSeleccion();
  } else if (elegida == reemplazar) {
    nucleo::Diapositiva* d = editor.diapositiva();
    const nucleo::Elemento* e = d ? d->buscarElemento(id) : nullptr;
    if (e && e->imagen()) {
      const QString ruta =
          QFileDialog::getOpenFileName(padre, "Reemplazar imagen", QString(), QString::fromUtf8(kFiltro));
      nucleo::ContenidoImagen contenido;
      QString error;
      if (!ruta.isEmpty()) {
        if (!cargarArchivo(ruta, contenido, error)) {
          avisar(padre, error);
        } else {
          // The element may have gone while the dialog was open.
          d = editor.diapositiva();
          e = d ? d->buscarElemento(id) : nullptr;
          if (e && e->imagen()) {
            // Only the content is swapped, so position and size stay: a 40 × 30 picture put into a
            // 160 × 90 box fills that box's dimensions.
            nucleo::Elemento despues = *e;
            despues.contenido = std::move(contenido);
            editor.ejecutar(std::make_unique<editor::CmdReemplazarElemento>(editor.diapositivaActual, *e,
                                                                            std::move(despues), "Reemplazar imagen"));
          }
        }
      }
    }
  }
  // Reached after a cancelled file dialog or a failed load as well; only a dismissed menu skips
  // it.
  alTerminar();
}

}  // namespace imagenes
