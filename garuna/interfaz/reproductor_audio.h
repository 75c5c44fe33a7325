#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

class QAudioOutput;
class QMediaPlayer;
class QTemporaryFile;

namespace nucleo {
class Presentacion;
}

namespace interfaz {

// Plays a presentation's audio clips while a slide or the show plays: each clip through a temporary
// file and a media player, brought in line with the absolute time on every tick.
class ReproductorAudio : public QObject {
  Q_OBJECT
public:
  struct ClipPreparado {
    double inicio = 0;
    double duracion = 0;
    double volumen = 1;
    QTemporaryFile* archivo = nullptr;
    QMediaPlayer* reproductor = nullptr;
    QAudioOutput* salida = nullptr;
    bool sonando = false;
    double desde = 0;  // timeline time of the last start, seek or resume
  };
  enum class Accion { Nada, BuscarYReproducir, Reproducir, Pausar };

  explicit ReproductorAudio(QObject* padre = nullptr) : QObject(padre) {}
  ~ReproductorAudio() override;

  void preparar(const nucleo::Presentacion& p);
  void tick(double t, bool reproduciendo);
  void detener();

  // What one entry does at time t; `suena` is whether its player plays now, `termino` whether its
  // media has ended (it then stays silent until the time leaves its interval), `cargado` whether its
  // media is loaded. Updates `sonando`.
  static Accion decidir(ClipPreparado& c, double t, bool reproduciendo, bool suena, bool termino, bool cargado);
  // Whether a player in this state takes a seek and a play at once.
  static bool medioCargado(int estadoMedio);
  // The temporary file's suffix: the clip name's extension when it is a known audio one, else "wav".
  static QString sufijo(const QString& nombre);

  std::vector<ClipPreparado> clips;
  // How far ahead of the playhead a clip is sought so that what is heard matches it: the output's lag.
  double adelantoMs = 0;

private:
  static constexpr double kAsentarS = 0.1;
  static constexpr double kToleranciaMs = 16;
  static constexpr double kAdelantoMaxMs = 300;
  void alinear(ClipPreparado& c, double t);
};

}  // namespace interfaz
