#include "interfaz/reproductor_audio.h"

#include <QAudioOutput>
#include <QDir>
#include <QMediaPlayer>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "nucleo/presentacion.h"

namespace interfaz {

ReproductorAudio::~ReproductorAudio() { detener(); }

QString ReproductorAudio::sufijo(const QString& nombre) {
  const int punto = nombre.lastIndexOf('.');
  const QString s = punto < 0 ? QString() : nombre.mid(punto + 1).toLower();
  // Only known audio suffixes reach a file name: the rest of a clip's name is document text.
  for (const char* permitido : {"wav", "mp3", "ogg", "m4a", "flac", "aac"})
    if (s == permitido) return s;
  return "wav";
}

void ReproductorAudio::preparar(const nucleo::Presentacion& p) {
  detener();
  for (const nucleo::CanalAudio& canal : p.canales) {
    for (const nucleo::ClipAudio& clip : canal.clips) {
      if (clip.datos.empty()) continue;
      auto* archivo = new QTemporaryFile(
          QDir::tempPath() + "/garuna_audio_XXXXXX." + sufijo(QString::fromStdString(clip.nombre)), this);
      if (!archivo->open() ||
          archivo->write(reinterpret_cast<const char*>(clip.datos.data()), qint64(clip.datos.size())) !=
              qint64(clip.datos.size()) ||
          !archivo->flush()) {
        delete archivo;
        continue;
      }
      auto* salida = new QAudioOutput(this);
      salida->setVolume(float(canal.volumen));
      auto* reproductor = new QMediaPlayer(this);
      reproductor->setAudioOutput(salida);
      reproductor->setSource(QUrl::fromLocalFile(archivo->fileName()));
      clips.push_back({clip.inicio, clip.duracion, canal.volumen, archivo, reproductor, salida, false});
    }
  }
}

bool ReproductorAudio::medioCargado(int estadoMedio) {
  switch (QMediaPlayer::MediaStatus(estadoMedio)) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia: return true;
    default: return false;
  }
}

ReproductorAudio::Accion ReproductorAudio::decidir(ClipPreparado& c, double t, bool reproduciendo, bool suena,
                                                   bool termino, bool cargado) {
  const bool dentro = c.inicio <= t && t < c.inicio + c.duracion;
  if (!dentro) {
    const bool pausar = c.sonando && suena;
    c.sonando = false;
    return pausar ? Accion::Pausar : Accion::Nada;
  }
  if (!reproduciendo) return c.sonando && suena ? Accion::Pausar : Accion::Nada;
  if (!c.sonando) {
    // A player still loading drops a seek and starts late from 0: wait for the load, then start at
    // wherever the playhead is by that tick.
    if (!cargado) return Accion::Nada;
    c.sonando = true;
    return Accion::BuscarYReproducir;
  }
  // A clip whose media ended before its stored length is not started over.
  return !suena && !termino ? Accion::Reproducir : Accion::Nada;
}

void ReproductorAudio::alinear(ClipPreparado& c, double t) {
  // The output answers a start some milliseconds late; once the position has settled after a start,
  // a clip more than a tick away from the playhead is sought again, ahead by the lag it showed, and
  // the lag is kept for the clips that start later.
  if (t - c.desde < kAsentarS) return;
  const double esperadoMs = (t - c.inicio) * 1000;
  const qint64 duracionMs = c.reproductor->duration();
  if (duracionMs > 0 && esperadoMs + kToleranciaMs >= double(duracionMs)) return;
  const double errorMs = double(c.reproductor->position()) - esperadoMs;
  if (std::abs(errorMs) <= kToleranciaMs) return;
  adelantoMs = std::clamp(adelantoMs - errorMs, 0.0, kAdelantoMaxMs);
  c.reproductor->setPosition(qint64(esperadoMs + adelantoMs));
  c.desde = t;
}

void ReproductorAudio::tick(double t, bool reproduciendo) {
  for (ClipPreparado& c : clips) {
    if (!c.reproductor) continue;
    const bool suena = c.sonando && c.reproductor->playbackState() == QMediaPlayer::PlayingState;
    const QMediaPlayer::MediaStatus medio = c.reproductor->mediaStatus();
    const bool termino = c.sonando && medio == QMediaPlayer::EndOfMedia;
    switch (decidir(c, t, reproduciendo, suena, termino, medioCargado(medio))) {
      case Accion::BuscarYReproducir:
        c.reproductor->setPosition(qint64((t - c.inicio) * 1000 + adelantoMs));
        c.reproductor->play();
        c.desde = t;
        break;
      case Accion::Reproducir:
        c.reproductor->play();
        c.desde = t;
        break;
      case Accion::Pausar: c.reproductor->pause(); break;
      case Accion::Nada:
        if (suena && reproduciendo && !termino) alinear(c, t);
        break;
    }
  }
}

void ReproductorAudio::detener() {
  for (ClipPreparado& c : clips) {
    if (c.reproductor) {
      c.reproductor->stop();
      c.reproductor->deleteLater();
    }
    if (c.salida) c.salida->deleteLater();
    if (c.archivo) c.archivo->deleteLater();
  }
  clips.clear();
}

}  // namespace interfaz
