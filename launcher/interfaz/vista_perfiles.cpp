/*
 * Lists the profiles stored on this computer and reports the one picked or newly created through
 * perfilElegido. refrescar loads perfiles_ and fills the list from it in the same order, so a row
 * number is also an index into perfiles_. It has to be called to fill the list, as the constructor
 * leaves it empty.
 */
#include "interfaz/vista_perfiles.h"

#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

QIcon puntoDeColor(const QString& color) {
  QPixmap punto(24, 24);
  punto.fill(Qt::transparent);
  QPainter pintor(&punto);
  pintor.setRenderHint(QPainter::Antialiasing);
  pintor.setPen(Qt::NoPen);
  pintor.setBrush(QColor::fromString(color));
  // The circle spans 2 to 22 of the 24 pixels, which leaves its smoothed edge room on each side.
  pintor.drawEllipse(QRectF(2, 2, 20, 20));
  return QIcon(punto);
}

}  // namespace

VistaPerfiles::VistaPerfiles(QWidget* parent) : QWidget(parent), lista_(new QListWidget) {
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(48, 32, 48, 32);
  auto* titulo = new QLabel(tr("¿Quién va a trabajar?"));
  titulo->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
  capa->addWidget(titulo);
  auto* aviso = new QLabel(tr("Sin conexión a Ombrasal — perfiles de esta computadora."));
  aviso->setStyleSheet(QStringLiteral("color: #666;"));
  capa->addWidget(aviso);
  lista_->setIconSize(QSize(24, 24));
  capa->addWidget(lista_, 1);
  auto* crear = new QPushButton(tr("Crear nuevo perfil"));
  capa->addWidget(crear);

  connect(crear, &QPushButton::clicked, this, &VistaPerfiles::crearPerfil);
  // The activated item is not used: its row is what leads to the profile.
  connect(lista_, &QListWidget::itemActivated, this, [this] { elegirFila(lista_->currentRow()); });
}

void VistaPerfiles::refrescar() {
  perfiles_ = PerfilesLocales::listar();
  lista_->clear();
  for (const Perfil& perfil : perfiles_)
    lista_->addItem(new QListWidgetItem(puntoDeColor(perfil.color), perfil.nombre));
}

void VistaPerfiles::elegirFila(int fila) {
  // currentRow() is -1 when no row is current, and a caller may pass any number.
  if (fila < 0 || fila >= perfiles_.size()) return;
  // A copy: the window may refresh this view while handling the signal.
  const Perfil perfil = perfiles_.at(fila);
  emit perfilElegido(perfil);
}

void VistaPerfiles::crearPerfil() {
  bool aceptado = false;
  const QString nombre =
      QInputDialog::getText(this, tr("Nuevo perfil"), tr("Nombre:"), QLineEdit::Normal, QString(), &aceptado);
  // Cancelling and a name made only of spaces both leave the profiles untouched.
  if (!aceptado || nombre.trimmed().isEmpty()) return;
  const Perfil perfil = PerfilesLocales::crear(nombre);
  // Refreshed before the signal, so the list already shows the new profile when the receiver acts.
  // A new profile counts as chosen at once.
  refrescar();
  emit perfilElegido(perfil);
}

}  // namespace velmora
