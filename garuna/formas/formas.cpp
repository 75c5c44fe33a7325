/*
 * Builds new shape elements and runs the right-click menu that edits or deletes one. Colour,
 * border and width edits end in aplicarCambio, which changes a copy of the element and hands the
 * original and the copy to the editor as one undoable command; elegirColor puts the colour dialog
 * in front of it. Deletion goes through the editor's selection instead. The element is looked up
 * by id when the menu opens and again when an edit is applied, and a missing element or one that
 * is not a shape ends the call without a change.
 */
#include "formas/formas.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QMenu>
#include <memory>

#include "editor/comandos.h"
#include "editor/editor.h"

namespace formas {
namespace {

constexpr double kLado = 189;

// One shape edit as one undoable step; recorded even when the change leaves the content equal.
void aplicarCambio(editor::Editor& editor, uint64_t id, const std::function<void(nucleo::ContenidoForma&)>& cambio,
                   const char* nombre) {
  nucleo::Diapositiva* d = editor.diapositiva();
  const nucleo::Elemento* e = d ? d->buscarElemento(id) : nullptr;
  if (!e || !e->forma()) return;
  // The edit is made on a copy because the command needs both states, the one before and the one
  // after.
  nucleo::Elemento despues = *e;
  cambio(*despues.forma());
  editor.ejecutar(std::make_unique<editor::CmdReemplazarElemento>(editor.diapositivaActual, *e, std::move(despues),
                                                                  nombre));
}

// Packed as 0xAARRGGBB, the layout of `relleno` and `borde`: an opaque #112233 gives 0xFF112233.
uint32_t argb(const QColor& c) { return c.rgba(); }

// Asks for a colour; changes it through `cambio` only when a valid colour differs from `actual`.
void elegirColor(QWidget* padre, editor::Editor& editor, uint64_t id, uint32_t actual, const char* titulo,
                 void (*fijar)(nucleo::ContenidoForma&, uint32_t)) {
  // The dialog is opened without the alpha option, so an accepted colour is opaque; a cancelled
  // dialog returns an invalid one.
  const QColor elegido = QColorDialog::getColor(QColor::fromRgba(actual), padre, QString::fromUtf8(titulo));
  if (!elegido.isValid() || argb(elegido) == actual) return;
  const uint32_t valor = argb(elegido);
  aplicarCambio(editor, id, [&](nucleo::ContenidoForma& f) { fijar(f, valor); }, titulo);
}

}  // namespace

nucleo::Elemento crearElemento(nucleo::TipoForma tipo, const nucleo::Dimensiones& dims) {
  nucleo::Elemento e;
  nucleo::ContenidoForma f;
  f.tipo = tipo;
  f.relleno = 0xFF4A90D9;
  f.borde = 0xFF1A3A5C;
  f.grosor = 1;
  f.sinBorde = false;
  e.contenido = f;
  e.ancho = kLado;
  e.alto = kLado;
  // Centred by halving the free space: on a 1280 × 720 slide, x = (1280 - 189) / 2 = 545.5 and y =
  // 265.5.
  e.x = (dims.ancho - kLado) / 2;
  e.y = (dims.alto - kLado) / 2;
  return e;
}

void insertar(editor::Editor& editor, nucleo::TipoForma tipo, const nucleo::Dimensiones& dims) {
  editor.insertarElemento(crearElemento(tipo, dims));
}

void menuContextual(QWidget* padre, editor::Editor& editor, uint64_t id, const QPoint& posicion,
                    const std::function<void()>& alTerminar) {
  nucleo::Diapositiva* d = editor.diapositiva();
  const nucleo::Elemento* e = d ? d->buscarElemento(id) : nullptr;
  if (!e || !e->forma()) return;
  // Copied so that nothing below uses the element pointer once the menu's own event loop has run.
  const nucleo::ContenidoForma forma = *e->forma();

  QMenu menu(padre);
  QAction* relleno = menu.addAction(QString::fromUtf8("Color de relleno…"));
  menu.addSeparator();
  QAction* borde = menu.addAction(QString::fromUtf8("Color de borde…"));
  borde->setEnabled(!forma.sinBorde);
  QMenu* grosor = menu.addMenu("Grosor de borde");
  grosor->setEnabled(!forma.sinBorde);
  auto* grupo = new QActionGroup(grosor);
  // A stored width other than 0 or 2 is shown as Normal, so one entry is checked whatever the
  // value.
  const int actual = forma.grosor == 0 ? 0 : forma.grosor == 2 ? 2 : 1;
  QAction* grosores[3];
  const char* const nombres[3] = {"Delgado", "Normal", "Grueso"};
  for (int i = 0; i < 3; ++i) {
    grosores[i] = grosor->addAction(nombres[i]);
    grosores[i]->setCheckable(true);
    grosores[i]->setChecked(i == actual);
    // The group is exclusive by default, so checking one width unchecks the others.
    grupo->addAction(grosores[i]);
  }
  QAction* sinBorde = menu.addAction("Sin borde");
  sinBorde->setCheckable(true);
  sinBorde->setChecked(forma.sinBorde);
  menu.addSeparator();
  QAction* eliminar = menu.addAction("Eliminar forma");

  QAction* elegida = menu.exec(posicion);
  // A dismissed menu returns null and leaves before `alTerminar`.
  if (!elegida) return;
  if (elegida == relleno) {
    elegirColor(padre, editor, id, forma.relleno, "Color de relleno",
                [](nucleo::ContenidoForma& f, uint32_t c) { f.relleno = c; });
  } else if (elegida == borde) {
    elegirColor(padre, editor, id, forma.borde, "Color de borde",
                [](nucleo::ContenidoForma& f, uint32_t c) { f.borde = c; });
  } else if (elegida == sinBorde) {
    // Qt has already toggled the checkable entry when it was chosen, so this is the new state, not
    // the old one.
    const bool quitar = sinBorde->isChecked();
    aplicarCambio(editor, id, [quitar](nucleo::ContenidoForma& f) { f.sinBorde = quitar; },
                  quitar ? "Sin borde" : "Con borde");
  } else if (elegida == eliminar) {
    // eliminarSeleccion acts on the selection, so the clicked shape has to be selected first.
    editor.seleccionarIds({id});
    editor.eliminarSeleccion();
  } else {
    // The position in the menu is the value stored in `grosor`: Delgado 0, Normal 1, Grueso 2.
    for (uint8_t i = 0; i < 3; ++i)
      if (elegida == grosores[i])
        aplicarCambio(editor, id, [i](nucleo::ContenidoForma& f) { f.grosor = i; }, "Grosor de borde");
  }
  alTerminar();
}

}  // namespace formas
