#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>

#include "nucleo/presentacion.h"
#include "renderizador/renderizador.h"

class QWidget;

namespace editor {
class Editor;
}

namespace imagenes {

// The pixels the slide renderer agrees to decode (its reader's allocation limit, in 32-bit
// pixels): a bigger picture would be stored and never drawn.
inline constexpr uint64_t kMaximoPixeles = renderizador::kLimitePixeles;

// The one picture loader of the program (insertion, the picture menu, the inspector): the file's
// bytes as they are, the format from its suffix ("jpeg" stored as "jpg") and the pixel size from its
// header. False with a Spanish reason in `error` for an unreadable file, a file past the
// presentation file's limit (checked before reading), or a size that is not positive or too large.
// `ilegible`, when given, tells an unreadable file from the other refusals, so a caller can word
// that case its own way.
bool cargarArchivo(const QString& ruta, nucleo::ContenidoImagen& salida, QString& error, bool* ilegible = nullptr);

// The picture fitted into the slide, never enlarged, centred.
nucleo::Elemento crearElemento(nucleo::ContenidoImagen contenido, const nucleo::Dimensiones& dims);

// The file dialog, the load and the insertion; true when an element was inserted.
bool insertar(QWidget* padre, editor::Editor& editor, const nucleo::Dimensiones& dims);

// The right-click menu of picture `id`: replace the picture, delete it. `alTerminar` runs after any
// chosen entry.
void menuContextual(QWidget* padre, editor::Editor& editor, uint64_t id, const QPoint& posicion,
                    const std::function<void()>& alTerminar);

}  // namespace imagenes
