/*
 * Lists the files of one folder in a dialog and leaves the user's choice in public fields for the
 * caller to read afterwards. The constructor builds the widgets, connects them and then calls
 * `poblar`, which fills the list or shows the empty notice in its place. Three exits end in
 * `accept()`, so the dialog result alone does not tell them apart: `accion` is 1 for a listed
 * file, 2 for the extra button and 3 for the search button. It stays 0 on cancel, and
 * `rutaElegida` is set only with 1.
 */
#include "shared/interfaz/galeria_archivos.h"

#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace interfaz {

QString GaleriaArchivos::carpetaBiblioteca(const QString& carpeta) {
  const QString ruta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" + carpeta;
  QDir().mkpath(ruta);
  return ruta;
}

GaleriaArchivos::GaleriaArchivos(const QString& carpeta, const QString& filtro, const Textos& textos,
                                 QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(textos.titulo);
  resize(640, 440);

  auto* capa = new QVBoxLayout(this);
  capa->setSpacing(8);

  auto* encabezado = new QLabel(textos.encabezado, this);
  encabezado->setTextFormat(Qt::PlainText);
  QFont fuente = font();
  fuente.setPointSize(13);
  fuente.setWeight(QFont::Weight(700));
  encabezado->setFont(fuente);
  capa->addWidget(encabezado);

  auto* lineaCarpeta = new QLabel(QString("Guardados en: %1").arg(QDir::toNativeSeparators(carpeta)), this);
  lineaCarpeta->setTextFormat(Qt::PlainText);
  capa->addWidget(lineaCarpeta);

  lista = new QListWidget(this);
  lista->setIconSize(QSize(32, 32));
  lista->setSpacing(2);
  capa->addWidget(lista, 1);

  // Shares the list's stretch factor of 1: `poblar` shows one of the two and hides the other, so
  // the visible one takes the free height.
  etiquetaVacia = new QLabel(textos.vacio, this);
  etiquetaVacia->setTextFormat(Qt::PlainText);
  etiquetaVacia->setAlignment(Qt::AlignCenter);
  capa->addWidget(etiquetaVacia, 1);

  auto* botones = new QHBoxLayout();
  auto* btnExtra = new QPushButton(textos.botonExtra, this);
  auto* btnBuscar = new QPushButton(QString::fromUtf8("Buscar en el equipo…"), this);
  btnAbrir = new QPushButton("Abrir", this);
  btnAbrir->setDefault(true);
  auto* btnCancelar = new QPushButton("Cancelar", this);
  botones->addWidget(btnExtra);
  botones->addWidget(btnBuscar);
  botones->addStretch();
  botones->addWidget(btnAbrir);
  botones->addWidget(btnCancelar);
  capa->addLayout(botones);

  connect(btnExtra, &QPushButton::clicked, this, [this] {
    accion = 2;
    accept();
  });
  connect(btnBuscar, &QPushButton::clicked, this, [this] {
    accion = 3;
    accept();
  });
  connect(btnAbrir, &QPushButton::clicked, this, [this] { abrirSeleccionado(); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(lista, &QListWidget::itemDoubleClicked, this, [this] { abrirSeleccionado(); });
  connect(lista, &QListWidget::itemSelectionChanged, this,
          [this] { btnAbrir->setEnabled(!lista->selectedItems().isEmpty()); });

  // Comes last because `poblar` uses the list, the empty notice and the open button.
  poblar(carpeta, filtro);
}

void GaleriaArchivos::poblar(const QString& carpeta, const QString& filtro) {
  lista->clear();
  const QFileInfoList archivos =
      QDir(carpeta).entryInfoList(QStringList{filtro}, QDir::Files, QDir::Time);
  QFileIconProvider iconos;
  for (const QFileInfo& info : archivos) {
    // Only the last suffix is dropped, so "informe.v2.txt" reads "informe.v2". The two-argument
    // `arg` substitutes in one pass, so a "%2" inside a file name stays as it is.
    const QString texto =
        QString::fromUtf8("%1  —  %2").arg(info.completeBaseName(), info.lastModified().toString("dd/MM/yyyy HH:mm"));
    auto* item = new QListWidgetItem(iconos.icon(info), texto, lista);
    // The visible text lacks the suffix and folder, so the full path travels with the item for
    // `abrirSeleccionado`.
    item->setData(Qt::UserRole, info.absoluteFilePath());
  }
  const bool hay = lista->count() > 0;
  lista->setVisible(hay);
  etiquetaVacia->setVisible(!hay);
  // A newly filled list has no selection; the selection signal enables the button later.
  btnAbrir->setEnabled(false);
}

void GaleriaArchivos::abrirSeleccionado() {
  const auto elegidos = lista->selectedItems();
  if (elegidos.isEmpty()) return;
  rutaElegida = elegidos.first()->data(Qt::UserRole).toString();
  accion = 1;
  accept();
}

}  // namespace interfaz
