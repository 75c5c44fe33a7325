// The text-editing overlay of the canvas: a plain-text field over a text element, committed as one
// "Editar texto" step.
#include <QKeyEvent>
#include <QTextEdit>
#include <cmath>
#include <memory>

#include "editor/comandos.h"
#include "interfaz/garuna_widget.h"

namespace interfaz {
namespace {

std::string textoUnido(const nucleo::ContenidoTexto& t) {
  std::string unido;
  for (const nucleo::Fragmento& f : t.fragmentos) unido += f.texto;
  return unido;
}

nucleo::Fragmento formatoBase(const nucleo::ContenidoTexto& t) {
  nucleo::Fragmento f = t.fragmentos.empty() ? nucleo::Fragmento() : t.fragmentos.front();
  f.texto.clear();
  return f;
}

}  // namespace

void GarunaWidget::abrirEdicionTexto(nucleo::Elemento* elemento) {
  confirmarEdicionTexto();
  if (!elemento || !elemento->texto()) return;
  const nucleo::ContenidoTexto& t = *elemento->texto();
  idEditado = elemento->id;
  editorTexto = new QTextEdit(this);
  editorTexto->setAcceptRichText(false);
  editorTexto->setPlainText(QString::fromStdString(textoUnido(t)));
  const nucleo::Fragmento base = formatoBase(t);
  QFont fuente(QString::fromStdString(base.fuente));
  fuente.setPointSizeF(std::max(4.0, double(base.tamano) * escala));
  fuente.setWeight(base.negrita ? QFont::Bold : QFont::Normal);
  fuente.setItalic(base.cursiva);
  fuente.setUnderline(base.subrayado);
  editorTexto->setFont(fuente);
  editorTexto->setGeometry(int(std::lround(escala * elemento->x + desplazamiento.x())),
                           int(std::lround(escala * elemento->y + desplazamiento.y())),
                           int(escala * elemento->ancho) + 8, int(escala * elemento->alto) + 8);
  // The application's style sheet sets every widget's font size, which outranks setFont: the size
  // goes into the overlay's own sheet as well.
  editorTexto->setStyleSheet(
      QString(modoOscuro ? "QTextEdit { background: rgba(11,23,35,230); border: 1px solid #1A6BAF; font-size: %1pt; }"
                         : "QTextEdit { background: rgba(255,255,255,235); border: 1px solid #1A6BAF; font-size: %1pt; }")
          .arg(fuente.pointSizeF(), 0, 'f', 3));
  editorTexto->installEventFilter(this);
  editorTexto->show();
  editorTexto->setFocus();
}

bool GarunaWidget::eventFilter(QObject* objeto, QEvent* evento) {
  // Escape closes the overlay, keeping what was typed (there is no cancel) and the selection.
  if (objeto == editorTexto && evento->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
    confirmarEdicionTexto();
    setFocus();
    return true;
  }
  return QWidget::eventFilter(objeto, evento);
}

void GarunaWidget::confirmarEdicionTexto() {
  if (!editorTexto) return;
  const QString escrito = editorTexto->toPlainText();
  editorTexto->removeEventFilter(this);
  editorTexto->deleteLater();
  editorTexto = nullptr;
  const uint64_t id = idEditado;
  idEditado = 0;
  if (!presentacion) return;
  // Ids are unique in the presentation: the text goes to the slide that holds the element, also
  // when another slide has become current meanwhile.
  for (size_t i = 0; i < presentacion->diapositivas.size(); ++i) {
    const nucleo::Elemento* e = presentacion->diapositivas[i].buscarElemento(id);
    if (!e) continue;
    if (!e->texto()) return;
    const std::string texto = escrito.toStdString();
    if (texto == textoUnido(*e->texto())) return;
    nucleo::Elemento despues = *e;
    nucleo::Fragmento unico = formatoBase(*e->texto());
    unico.texto = texto;
    despues.texto()->fragmentos = {unico};
    editor->ejecutar(std::make_unique<editor::CmdReemplazarElemento>(i, *e, std::move(despues), "Editar texto"));
    emit documentoCambiado();
    update();
    return;
  }
}

}  // namespace interfaz
