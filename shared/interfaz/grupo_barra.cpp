/*
 * Builds the pieces of a toolbar and the row that holds them. `crearGrupo` stacks a header and
 * rows of controls, which may be the captioned slots made by `ranuraBoton` and `ranuraCombo`.
 * `BarraDesplazable` takes finished groups through `agregar` and `separar`, and `terminar` closes
 * the row. From then on, layout requests from the content and range changes of the scroll bar lead
 * to `ajustar`, which keeps the width and height in step with the groups.
 */
#include "shared/interfaz/grupo_barra.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdlib>

namespace zorvani {

namespace {

// The row starts without a parent, and adding it to a layout gives it one. The controls become
// children of the row in the same way, so they are destroyed with it.
QWidget* fila(const char* nombre, const QList<QWidget*>& controles, int arriba, int abajo) {
  auto* w = new QWidget;
  w->setObjectName(QString::fromLatin1(nombre));
  w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(3, arriba, 3, abajo);
  h->setSpacing(1);
  for (QWidget* c : controles) h->addWidget(c);
  return w;
}

QLabel* etiquetaBarra(const QString& texto, Qt::Alignment alineacion) {
  auto* l = new QLabel(texto);
  l->setObjectName(QStringLiteral("lbl_toolbar"));
  l->setAlignment(alineacion);
  return l;
}

}  // namespace

QFrame* crearGrupo(const QString& titulo, const QString& nombreObjeto, const QList<QWidget*>& fila1,
                   const QList<QWidget*>& fila2, int abajoFila1) {
  auto* marco = new QFrame;
  marco->setObjectName(nombreObjeto);
  marco->setFrameShape(QFrame::NoFrame);
  // Fixed width keeps a group at its size hint; spare width goes to the stretch that `terminar`
  // adds.
  marco->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  marco->setAttribute(Qt::WA_StyledBackground);
  auto* columna = new QVBoxLayout(marco);
  columna->setContentsMargins(0, 0, 0, 0);
  columna->setSpacing(0);
  auto* cabecera = new QLabel(titulo.toUpper());
  cabecera->setObjectName(QStringLiteral("header_grupo"));
  cabecera->setAlignment(Qt::AlignHCenter);
  cabecera->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  columna->addWidget(cabecera);
  columna->addWidget(fila("fila_btns", fila1, 4, abajoFila1));
  // Spare height gathers here, which keeps the header and first row at the top.
  columna->addStretch(1);
  if (!fila2.isEmpty()) {
    auto* linea = new QWidget;
    linea->setObjectName(QStringLiteral("sep_barra2"));
    linea->setFixedHeight(1);
    linea->setAttribute(Qt::WA_StyledBackground);
    // The line and the second row start hidden and no pointer to them is returned; their object
    // names identify them inside the frame.
    linea->hide();
    columna->addWidget(linea);
    QWidget* segunda = fila("fila_btns2", fila2, 1, 4);
    // Replaces the fixed vertical policy set by `fila`, so this row may take a height other than
    // its hint.
    segunda->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    segunda->hide();
    columna->addWidget(segunda);
  }
  return marco;
}

QWidget* ranuraBoton(QToolButton* boton, const QString& etiqueta, int anchoEtiqueta) {
  auto* ranura = new QWidget;
  ranura->setObjectName(QStringLiteral("slot_btn"));
  auto* v = new QVBoxLayout(ranura);
  v->setContentsMargins(2, 1, 2, 1);
  v->setSpacing(2);
  v->setAlignment(Qt::AlignHCenter);
  QLabel* texto = etiquetaBarra(etiqueta, Qt::AlignHCenter);
  // A minimum, not a fixed width: a longer caption still widens the slot.
  texto->setMinimumWidth(anchoEtiqueta);
  v->addWidget(boton, 0, Qt::AlignHCenter);
  v->addWidget(texto, 0, Qt::AlignHCenter);
  return ranura;
}

QWidget* ranuraCombo(QComboBox* combo, const QString& etiqueta) {
  auto* ranura = new QWidget;
  ranura->setObjectName(QStringLiteral("slot_btn"));
  auto* v = new QVBoxLayout(ranura);
  v->setContentsMargins(2, 1, 2, 1);
  v->setSpacing(2);
  v->addWidget(etiquetaBarra(etiqueta, Qt::AlignLeft | Qt::AlignVCenter));
  v->addWidget(combo);
  return ranura;
}

// A namespace-scope constant would be local to this file; the `extern` declaration in the included
// header gives it external linkage. The leading line break lets the text be appended to another
// sheet.
const char* const kEstiloBarraDesplazable =
    "\nQScrollArea#barra_desplazable, QScrollArea#barra_desplazable > QWidget, QWidget#contenido_barra "
    "{ background: transparent; }\n";

BarraDesplazable::BarraDesplazable(int espacio, QWidget* padre) : QScrollArea(padre) {
  setObjectName(QStringLiteral("barra_desplazable"));
  contenido_ = new QWidget;
  contenido_->setObjectName(QStringLiteral("contenido_barra"));
  fila_ = new QHBoxLayout(contenido_);
  fila_->setContentsMargins(0, 0, 0, 0);
  fila_->setSpacing(espacio);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content follows the viewport's width but never shrinks below its own minimum, which
  // `ajustar` sets. That minimum is what makes the row overflow and scroll in a narrow window.
  setWidgetResizable(true);
  setWidget(contenido_);
  viewport()->setAutoFillBackground(false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  contenido_->installEventFilter(this);
  viewport()->installEventFilter(this);
  // The bar appearing or vanishing changes the height needed, even when the groups stay the same.
  connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ajustar(); });
}

void BarraDesplazable::agregar(QWidget* grupo) { fila_->addWidget(grupo); }

void BarraDesplazable::separar(int pixeles) { fila_->addSpacing(pixeles); }

void BarraDesplazable::terminar() {
  // Groups added after this stretch would be pushed to the right end, so this call must follow the
  // last `agregar`.
  fila_->addStretch(1);
  ajustar();
}

bool BarraDesplazable::eventFilter(QObject* objeto, QEvent* evento) {
  // A group's second row shown or hidden changes what the row needs.
  if (objeto == contenido_ && evento->type() == QEvent::LayoutRequest) ajustar();
  // The row scrolls only sideways: the ordinary (vertical) mouse wheel over it moves it too.
  if (objeto == viewport() && evento->type() == QEvent::Wheel && horizontalScrollBar()->maximum() > 0) {
    // A turn of (0, 120) is handed to the horizontal bar; (120, 0) is already sideways and takes
    // the normal path.
    const QPoint giro = static_cast<QWheelEvent*>(evento)->angleDelta();
    if (std::abs(giro.y()) > std::abs(giro.x())) return QCoreApplication::sendEvent(horizontalScrollBar(), evento);
  }
  // The base class must still see these events: it updates the scroll bars when the content is
  // resized.
  return QScrollArea::eventFilter(objeto, evento);
}

void BarraDesplazable::ajustar() {
  const QSize necesita = contenido_->sizeHint();
  // Width goes first because it can change the bar's range, which the height below reads. Values
  // already right are not set again, so the layout events these setters cause die out instead of
  // repeating.
  if (contenido_->minimumWidth() != necesita.width()) contenido_->setMinimumWidth(necesita.width());
  const QScrollBar* lateral = horizontalScrollBar();
  // With a hint 90 high and a bar 14 high, the result is 104 while there is something to scroll
  // and 90 otherwise.
  const int alto = necesita.height() + (lateral->maximum() > 0 ? lateral->sizeHint().height() : 0);
  if (height() != alto || minimumHeight() != alto) setFixedHeight(alto);
}

}  // namespace zorvani
