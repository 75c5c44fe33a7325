#pragma once

#include <QPoint>
#include <cstdint>
#include <functional>

#include "nucleo/presentacion.h"

class QWidget;

namespace editor {
class Editor;
}

namespace formas {

// The new shape of a kind: 189 × 189, centred, blue fill with a normal dark border.
nucleo::Elemento crearElemento(nucleo::TipoForma tipo, const nucleo::Dimensiones& dims);
void insertar(editor::Editor& editor, nucleo::TipoForma tipo, const nucleo::Dimensiones& dims);

// The right-click menu of shape `id` on the current slide: fill and border colour, border width,
// border on or off, delete. `alTerminar` runs after any chosen entry.
void menuContextual(QWidget* padre, editor::Editor& editor, uint64_t id, const QPoint& posicion,
                    const std::function<void()>& alTerminar);

}  // namespace formas
