/*
 * Turns changes made in the property controls into commands run through the editor, and moves
 * animation settings between the controls and an element. The handlers for slide properties,
 * geometry, element content and animations return at once while sincronizando is set, so loading
 * the controls is not taken for an edit. They then copy the stored state, change the copy and give
 * the result to a command. Element edits go to what elementoCargado finds on the slide
 * diapositivaCargada, while slide properties and alignment use the editor's current slide and
 * selection. A finished edit ends by emitting documentoCambiado.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>
#include <memory>

#include "editor/comandos.h"
#include "editor/comandos_diapositiva.h"
#include "editor/editor.h"
#include "imagenes/imagenes.h"
#include "interfaz/inspector.h"

namespace interfaz {

void Inspector::aplicarPropiedadesDiapositiva() {
  if (sincronizando) return;
  nucleo::Diapositiva* d = editor->diapositiva();
  if (!d) return;
  // Only what the user changed; the rest keeps the stored values, also bytes out of range.
  const int32_t segundos = sinCambio(duracion) ? d->duracion : duracion->value();
  nucleo::Transicion t = d->transicion;
  // The index is compared with the decoded type, not with the raw byte: when they agree, t keeps
  // the byte as stored.
  if (transicion->currentIndex() != nucleo::tipoTransicion(d->transicion)) t.tipo = uint8_t(transicion->currentIndex());
  if (direccion->currentIndex() != nucleo::direccionTransicion(d->transicion))
    t.direccion = uint8_t(direccion->currentIndex());
  // Equal values run no command, so touching a control without changing anything leaves no undo
  // step.
  if (segundos == d->duracion && t == d->transicion) return;
  editor->ejecutar(
      std::make_unique<editor::CmdPropiedadesDiapositiva>(editor->diapositivaActual, segundos, t, d->fondo));
  sincronizar();
  emit documentoCambiado();
}

void Inspector::aplicarGeometria(QDoubleSpinBox* caja) {
  if (sincronizando || sinCambio(caja)) return;
  const nucleo::Elemento* e = elementoCargado();
  if (!e) return;
  const editor::GeometriaElemento antes{e->id, e->x, e->y, e->ancho, e->alto, e->rotacion};
  editor::GeometriaElemento despues = antes;
  // Rotation is the fallback: a box other than these four writes despues.rotacion, so a new
  // geometry box needs its own branch here.
  double* campo = caja == x ? &despues.x : caja == y ? &despues.y : caja == ancho ? &despues.ancho
                : caja == alto ? &despues.alto : &despues.rotacion;
  *campo = caja->value();
  // This handler does not call sincronizar, so the box's loaded value is brought up to date by
  // hand.
  caja->setProperty("cargado", caja->value());
  editor->ejecutar(std::make_unique<editor::CmdTransformar>(diapositivaCargada, std::vector{antes},
                                                            std::vector{despues}, "Geometría"));
  emit documentoCambiado();
}

void Inspector::aplicarCambioElemento(const std::function<void(nucleo::Elemento&)>& cambio, const QString& nombre) {
  if (sincronizando) return;
  const nucleo::Elemento* e = elementoCargado();
  if (!e) return;
  // The change is made on a copy, so *e still holds the old state when the command takes both
  // versions. A cambio that edits the document directly would spoil that.
  nucleo::Elemento despues = *e;
  cambio(despues);
  editor->ejecutar(
      std::make_unique<editor::CmdReemplazarElemento>(diapositivaCargada, *e, std::move(despues), nombre.toStdString()));
  sincronizar();
  emit documentoCambiado();
}

void Inspector::alinearSeleccion(int modo) {
  if (!editor->diapositiva() || editor->seleccion.empty()) return;
  const nucleo::Dimensiones dims = nucleo::dimensiones(presentacion->aspecto);
  const editor::Rectangulo r = editor->rectSeleccion();
  double dx = 0;
  double dy = 0;
  // Modes 0 to 2 align left, centre and right, 3 to 5 top, middle and bottom. On a slide 1000
  // wide, a selection at x 100 and 200 wide gets dx 300 in mode 1 and 700 in mode 2.
  switch (modo) {
    case 0: dx = -r.x; break;
    case 1: dx = (dims.ancho - r.ancho) / 2 - r.x; break;
    case 2: dx = dims.ancho - r.ancho - r.x; break;
    case 3: dy = -r.y; break;
    case 4: dy = (dims.alto - r.alto) / 2 - r.y; break;
    case 5: dy = dims.alto - r.alto - r.y; break;
    default: return;
  }
  // The box of a rotated element carries rounding noise: a selection already in place stays put
  // instead of recording a step that moves nothing.
  if (std::abs(dx) < 1e-9 && std::abs(dy) < 1e-9) return;
  // A single offset, taken from the rectangle of the whole selection, aligns it as one block and
  // not element by element.
  editor->moverSeleccion(dx, dy);
  sincronizar();
  emit documentoCambiado();
}

void Inspector::reemplazarImagen() {
  const nucleo::Elemento* e = elementoCargado();
  // The pointer serves only this check. The dialog below runs its own event loop, so
  // aplicarCambioElemento looks the element up again afterwards.
  if (!e || !e->imagen()) return;
  const QString ruta = QFileDialog::getOpenFileName(this, "Reemplazar imagen", QString(),
                                                    QString::fromUtf8("Imágenes (*.jpg *.jpeg *.png *.bmp *.gif)"));
  if (ruta.isEmpty()) return;
  nucleo::ContenidoImagen contenido;
  QString error;
  bool ilegible = false;
  if (!imagenes::cargarArchivo(ruta, contenido, error, &ilegible)) {
    QMessageBox::warning(this, "Garuna", ilegible ? QString::fromUtf8("No se pudo leer el archivo de imagen.") : error,
                         QMessageBox::Ok);
    return;
  }
  // Capturing the local by reference works because the change is called before
  // aplicarCambioElemento returns. Only the content is replaced, so geometry and animations stay.
  aplicarCambioElemento([&contenido](nucleo::Elemento& el) { el.contenido = contenido; }, "Reemplazar imagen");
}

void Inspector::mostrarAnimacion(ControlesAnimacion& c, const nucleo::AnimacionEntradaSalida& a) {
  // Out-of-range bytes show as their defaults; the stored byte stays unless its control is used.
  const uint8_t tipo = nucleo::tipoAnimacion(a);
  c.activa->setChecked(a.activa);
  c.tipo->setCurrentIndex(tipo);
  c.direccion->setCurrentIndex(nucleo::direccionAnimacion(a));
  // The anchor indexes the nine buttons directly, so it has to be 0 to 8.
  c.anclas[nucleo::anclaAnimacion(a)]->setChecked(true);
  cargar(c.momento, a.inicio);
  cargar(c.duracion, a.duracion);
  c.tipo->setEnabled(a.activa);
  c.momento->setEnabled(a.activa);
  // Type 0 has no use for a duration, type 2 alone uses the direction and type 3 alone the
  // anchors. An inactive animation leaves just its check box enabled.
  c.duracion->setEnabled(a.activa && tipo != 0);
  c.direccion->setEnabled(a.activa && tipo == 2);
  c.panelAnclas->setEnabled(a.activa && tipo == 3);
}

void Inspector::leerAnimacion(const ControlesAnimacion& c, const QObject* origen,
                              nucleo::AnimacionEntradaSalida& a) const {
  if (origen == c.activa) a.activa = c.activa->isChecked();
  else if (origen == c.tipo) a.tipo = uint8_t(c.tipo->currentIndex());
  else if (origen == c.direccion) a.direccion = uint8_t(c.direccion->currentIndex());
  else if (origen == c.momento) a.inicio = c.momento->value();
  else if (origen == c.duracion) a.duracion = c.duracion->value();
  // An anchor is stored as its button's position in the array: the fifth button writes 4.
  for (uint8_t i = 0; i < 9; ++i)
    if (origen == c.anclas[i]) a.ancla = i;
}

void Inspector::aplicarAnimaciones(bool esEntrada, const QObject* origen) {
  if (sincronizando) return;
  const nucleo::Elemento* e = elementoCargado();
  if (!e) return;
  nucleo::Elemento despues = *e;
  // The flag picks both the control group and the target, which must be the same side, or an exit
  // control would change the entry animation.
  leerAnimacion(esEntrada ? entrada : salida, origen, esEntrada ? despues.entrada : despues.salida);
  editor->ejecutar(std::make_unique<editor::CmdReemplazarElemento>(diapositivaCargada, *e, std::move(despues),
                                                                   "Animación"));
  // The slide grows to hold its animations; outside the step, so undo keeps the length.
  if (diapositivaCargada < presentacion->diapositivas.size()) {
    nucleo::Diapositiva& d = presentacion->diapositivas[diapositivaCargada];
    // A slide of length 5 whose minimum is 8 becomes 8, while one of 10 is left alone. This write
    // bypasses the commands, so modificado is set here.
    if (d.duracion < d.duracionMinima()) {
      d.duracion = d.duracionMinima();
      presentacion->modificado = true;
    }
  }
  sincronizar();
  emit documentoCambiado();
}

}  // namespace interfaz
