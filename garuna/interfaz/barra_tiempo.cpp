/*
 * Builds the timeline strip and edits the presentation's audio channels in place. The rows are a
 * throwaway picture of presentacion->canales: structural changes alter the model, rebuild the rows
 * through refrescar and emit documentoCambiado, while name and volume edits write to the model and
 * emit only canalEditado. Row handlers keep a channel index, not a pointer, and check it against
 * the current list before use. A new clip appears at once with a provisional length, which a media
 * player started on a temporary copy corrects later; generacion ties that late answer to the
 * document it was started for.
 */
#include "interfaz/barra_tiempo.h"

#include <QAudioOutput>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryFile>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "interfaz/reproductor_audio.h"
#include "interfaz/vista_tiempo.h"
#include "nucleo/presentacion.h"
#include "shared/nucleo/binario.h"
#include "temporal/motor_tiempo.h"

namespace interfaz {
namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

}  // namespace

// The row container and its layout must exist before the closing reconstruirCanales, which fills
// them. The checked state given to the buttons matches the initial modoArchivoCompleto.
BarraTiempo::BarraTiempo(nucleo::Presentacion* presentacion, editor::Editor* editor, temporal::MotorTiempo* motor,
                         QWidget* padre)
    : QWidget(padre), presentacion(presentacion), editor(editor), motor(motor) {
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(6, 4, 6, 4);
  capa->setSpacing(4);
  auto* fila = new QHBoxLayout;
  btnArchivo = new QToolButton(this);
  btnArchivo->setText("Archivo completo");
  btnArchivo->setCheckable(true);
  btnArchivo->setChecked(true);
  btnDiapositiva = new QToolButton(this);
  btnDiapositiva->setText("Diapositiva");
  btnDiapositiva->setCheckable(true);
  btnReproducir = new QPushButton(u("▶ Reproducir"), this);
  btnReproducir->setToolTip("Reproduce la diapositiva actual (sin pantalla completa)");
  btnPresentar = new QPushButton(u("Presentación"), this);
  btnPresentar->setToolTip(u("Modo presentación en pantalla completa (F5)"));
  etiqueta = new QLabel("0,0 s", this);
  etiqueta->setMinimumWidth(70);
  // The timeline takes no focus: a box being edited elsewhere keeps it until it is committed.
  for (QWidget* w : std::initializer_list<QWidget*>{btnArchivo, btnDiapositiva, btnReproducir, btnPresentar})
    w->setFocusPolicy(Qt::NoFocus);
  fila->addWidget(btnArchivo);
  fila->addWidget(btnDiapositiva);
  fila->addSpacing(16);
  fila->addWidget(btnReproducir);
  fila->addWidget(btnPresentar);
  fila->addStretch();
  fila->addWidget(etiqueta);
  capa->addLayout(fila);
  vista = new VistaTiempo(presentacion, editor, motor, this);
  capa->addWidget(vista);
  auto* desplazable = new QScrollArea(this);
  desplazable->setFrameShape(QFrame::NoFrame);
  desplazable->setWidgetResizable(true);
  desplazable->setMaximumHeight(86);
  // Created without a parent because setWidget below hands it to the scroll area, which then owns
  // it.
  contenedorCanales = new QWidget;
  capaCanales = new QVBoxLayout(contenedorCanales);
  capaCanales->setContentsMargins(0, 0, 0, 0);
  capaCanales->setSpacing(2);
  desplazable->setWidget(contenedorCanales);
  capa->addWidget(desplazable);

  // Both buttons are checkable on their own, so clicking the active one would switch it off;
  // setting both states here keeps exactly one checked. setChecked does not emit clicked, so this
  // does not call itself again.
  auto modo = [this](bool archivo) {
    modoArchivoCompleto = archivo;
    btnArchivo->setChecked(archivo);
    btnDiapositiva->setChecked(!archivo);
    refrescar();
  };
  connect(btnArchivo, &QToolButton::clicked, this, [modo] { modo(true); });
  connect(btnDiapositiva, &QToolButton::clicked, this, [modo] { modo(false); });
  connect(btnReproducir, &QPushButton::clicked, this, [this] { emit reproducirLocal(); });
  connect(btnPresentar, &QPushButton::clicked, this, [this] { emit presentar(); });
  reconstruirCanales();
}

// For changes to the channels, mode or theme. When only the time moves, repintar is enough and
// leaves the row widgets, with any edit in progress, alone.
void BarraTiempo::refrescar() {
  reconstruirCanales();
  repintar();
}

void BarraTiempo::repintar() {
  actualizarEtiqueta();
  vista->update();
}

// Shows the position in the whole file or within the slide, following the mode, with one decimal:
// 12.34 becomes "12,3 s".
void BarraTiempo::actualizarEtiqueta() {
  const double t = modoArchivoCompleto ? motor->tiempoAbsoluto() : motor->tiempo;
  // QString::number ignores the locale: the comma is put in by hand.
  etiqueta->setText(QString::number(t, 'f', 1).replace('.', ',') + " s");
}

// The clip strips carry their background in a sheet of their own, chosen when the row is built, so
// a theme change needs new rows.
void BarraTiempo::fijarModoOscuro(bool oscuro) {
  modoOscuro = oscuro;
  refrescar();
}

// Discards the old rows and builds new ones from the model. It can run inside a click on one of
// the widgets it removes, as with "+ Canal", so they go through deleteLater and live until control
// returns to the event loop. takeAt gives up only the layout item, which is deleted separately.
void BarraTiempo::reconstruirCanales() {
  while (QLayoutItem* item = capaCanales->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  if (!modoArchivoCompleto) return;
  // The lower bound keeps the divisions below defined when the presentation lasts zero seconds.
  const double total = std::max(presentacion->duracionTotal(), 0.001);
  for (size_t i = 0; i < presentacion->canales.size(); ++i) {
    const nucleo::CanalAudio& canal = presentacion->canales[i];
    auto* fila = new QWidget(contenedorCanales);
    auto* capa = new QHBoxLayout(fila);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(4);
    auto* nombre = new QLineEdit(QString::fromStdString(canal.nombre), fila);
    nombre->setFixedSize(90, 22);
    // editingFinished also fires when the field merely loses focus; comparing first keeps an
    // unchanged name from marking the document as modified.
    connect(nombre, &QLineEdit::editingFinished, this, [this, i, nombre] {
      if (i >= presentacion->canales.size() || presentacion->canales[i].nombre == nombre->text().toStdString()) return;
      presentacion->canales[i].nombre = nombre->text().toStdString();
      presentacion->modificado = true;
      emit canalEditado();
    });
    auto* volumen = new QSlider(Qt::Horizontal, fila);
    volumen->setRange(0, 100);
    volumen->setFixedWidth(70);
    volumen->setToolTip("Volumen del canal");
    // Set before connecting: loading the row must not write a rounded volume back.
    volumen->setValue(int(canal.volumen * 100 + 0.5));
    volumen->setFocusPolicy(Qt::NoFocus);
    // Writes each step of a drag to the model without refrescar, which would replace the slider
    // while it is being moved.
    connect(volumen, &QSlider::valueChanged, this, [this, i](int v) {
      if (i >= presentacion->canales.size()) return;
      presentacion->canales[i].volumen = v / 100.0;
      presentacion->modificado = true;
      emit canalEditado();
    });
    auto* tira = new QWidget(fila);
    tira->setFixedHeight(22);
    tira->setStyleSheet(modoOscuro ? "background: #0E1C2A; border-radius: 3px;"
                                   : "background: #D8E6F4; border-radius: 3px;");
    auto* capaTira = new QHBoxLayout(tira);
    capaTira->setContentsMargins(0, 2, 0, 2);
    capaTira->setSpacing(0);
    // End of the previous clip in seconds. The loop counts on clips ordered by start, the order
    // agregarClipACanal leaves.
    double pos = 0;
    for (const nucleo::ClipAudio& clip : canal.clips) {
      // Stretch factors are thousandths of the total. With 20 s in all and one clip from 5 s
      // lasting 4 s, the gap gets 250, the clip 200 and the tail 550. A clip starting before the
      // previous one ends gives a negative gap and is drawn directly after it.
      const int hueco = int((clip.inicio - pos) / total * 1000);
      if (hueco > 0) capaTira->addStretch(hueco);
      auto* etiquetaClip = new QLabel(QString::fromStdString(clip.nombre), tira);
      // A clip's name is a file name.
      etiquetaClip->setTextFormat(Qt::PlainText);
      etiquetaClip->setStyleSheet(
          "background: #2E7D4F; color: white; border-radius: 2px;padding: 0 4px; font-size: 10px;");
      // At least 1, so that a clip shorter than a thousandth of the total still has a share of the
      // width.
      capaTira->addWidget(etiquetaClip, std::max(1, int(clip.duracion / total * 1000)));
      pos = clip.inicio + clip.duracion;
    }
    // The minimum also covers a last clip that ends at or beyond the total, where the remainder is
    // zero or negative.
    capaTira->addStretch(std::max(1, int((total - pos) / total * 1000)));
    auto* agregar = new QToolButton(fila);
    agregar->setText("+");
    agregar->setToolTip(u("Agregar clip de audio en la posición del playhead"));
    agregar->setFocusPolicy(Qt::NoFocus);
    connect(agregar, &QToolButton::clicked, this, [this, i] { agregarClipACanal(i); });
    capa->addWidget(nombre);
    capa->addWidget(volumen);
    capa->addWidget(tira, 1);
    capa->addWidget(agregar);
    capaCanales->addWidget(fila);
  }
  auto* canalNuevo = new QPushButton("+ Canal", contenedorCanales);
  canalNuevo->setFixedWidth(90);
  canalNuevo->setProperty("secundario", true);
  canalNuevo->setFocusPolicy(Qt::NoFocus);
  connect(canalNuevo, &QPushButton::clicked, this, [this] {
    presentacion->agregarCanal();
    refrescar();
    emit documentoCambiado();
  });
  capaCanales->addWidget(canalNuevo);
}

// Adds the chosen file at the playhead, then measures its length asynchronously. The clip is
// already in the model and on screen before the measurement arrives, and keeps its provisional
// length if none does.
void BarraTiempo::agregarClipACanal(unsigned long long i) {
  if (i >= presentacion->canales.size()) return;
  const QString ruta =
      QFileDialog::getOpenFileName(this, "Agregar clip de audio", QString(), "Audio (*.wav *.mp3 *.ogg *.m4a)");
  if (ruta.isEmpty()) return;
  std::vector<uint8_t> bytes;
  bool noAbre = false;
  // Regular files only, opened without blocking (a FIFO would hang the window); one past the
  // file's limit would make the presentation unreadable, and is refused before it is read.
  if (!zorvani::leerArchivo(QFile::encodeName(ruta).toStdString(), bytes, noAbre, nucleo::kLimiteArchivo)) {
    // The reader reports only whether opening failed, so the size is looked up again to choose the
    // message.
    if (!noAbre && QFileInfo(ruta).size() > qint64(nucleo::kLimiteArchivo)) {
      QMessageBox::warning(this, "Garuna", u("El archivo de audio es demasiado grande para una presentación."),
                           QMessageBox::Ok);
    } else {
      QMessageBox::warning(this, "Garuna", "No se pudo leer el archivo de audio.", QMessageBox::Ok);
    }
    return;
  }
  nucleo::ClipAudio clip;
  clip.nombre = QFileInfo(ruta).fileName().toStdString();
  clip.datos = nucleo::BytesCompartidos(std::move(bytes));
  clip.inicio = motor->tiempoAbsoluto();
  // Provisional length; the probe below also uses exactly 1.0 to recognise a clip not yet
  // measured.
  clip.duracion = 1.0;
  // Taken before clip is moved into the list: the temporary copy is written from it and the probe
  // later finds the clip by it, since sorting can change its position.
  const nucleo::BytesCompartidos datos = clip.datos;
  std::vector<nucleo::ClipAudio>& clips = presentacion->canales[i].clips;
  clips.push_back(std::move(clip));
  std::sort(clips.begin(), clips.end(),
            [](const nucleo::ClipAudio& a, const nucleo::ClipAudio& b) { return a.inicio < b.inicio; });
  presentacion->modificado = true;

  auto* temporal = new QTemporaryFile(QDir::tempPath() + "/garuna_probe_XXXXXX." + ReproductorAudio::sufijo(QFileInfo(ruta).fileName()), this);
  // The player opens the copy by name, so every byte must have left this object's buffer first.
  if (temporal->open() && temporal->write(reinterpret_cast<const char*>(datos.data()), qint64(datos.size())) == qint64(datos.size()) && temporal->flush()) {
    auto* sonda = new QMediaPlayer(this);
    sonda->setAudioOutput(new QAudioOutput(sonda));
    // documentoReemplazado raises the counter, so a probe from an earlier document no longer
    // matches and changes nothing.
    const uint64_t generacionSonda = generacion;
    connect(sonda, &QMediaPlayer::durationChanged, this, [this, i, datos, sonda, temporal, generacionSonda](qint64 ms) {
      // The clip that was added, found by its bytes, and only in the document it was added to.
      if (ms > 0 && generacionSonda == generacion && i < presentacion->canales.size()) {
        for (nucleo::ClipAudio& c : presentacion->canales[i].clips) {
          if (!c.datos.comparteCon(datos) || c.duracion != 1.0) continue;
          c.duracion = ms / 1000.0;
          refrescar();
          emit documentoCambiado();
          break;
        }
      }
      // The first report ends the probe whatever it says. Disconnecting stops a second run, and
      // deletion is deferred because the player is still emitting this signal.
      sonda->disconnect(this);
      sonda->deleteLater();
      temporal->deleteLater();
    });
    sonda->setSource(QUrl::fromLocalFile(temporal->fileName()));
  } else {
    temporal->deleteLater();
  }
  refrescar();
  emit documentoCambiado();
}

}  // namespace interfaz
