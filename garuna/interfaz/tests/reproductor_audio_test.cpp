/*
 * Tests the audio player at two levels: the decision taken at each tick, as a plain table without
 * media, and real players fed with a silent WAV. A clip carries a `sonando` mark from one tick to
 * the next, which tells entering the clip, where a seek is needed, from resuming it. `preparar`
 * builds one entry per clip with bytes, `tick` drives them from the timeline, and `detener`
 * empties the list. The test with real playback is skipped where no media backend works.
 */
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTest>
#include <gtest/gtest.h>

#include "interfaz/reproductor_audio.h"
#include "nucleo/presentacion.h"
#include "wav.h"

using interfaz::ReproductorAudio;
using Accion = ReproductorAudio::Accion;

TEST(ReproductorAudio, TablaDeTicks) {
  // A clip from 2.0 s to 5.0 s; each step continues from the state the previous one left.
  const struct {
    const char* caso;
    double t;
    bool reproduciendo, suena, termino, cargado;
    Accion accion;
    bool sonandoDespues;
  } pasos[] = {
      {"antes", 1.984, true, false, false, true, Accion::Nada, false},
      {"entra mientras carga: espera", 2.000, true, false, false, false, Accion::Nada, false},
      {"cargado: entra donde va el playhead", 2.016, true, false, false, true, Accion::BuscarYReproducir, true},
      {"sigue", 2.5, true, true, false, true, Accion::Nada, true},
      {"espera una tecla", 3.0, false, true, false, true, Accion::Pausar, true},
      {"reanuda sin buscar", 3.1, true, false, false, true, Accion::Reproducir, true},
      {"terminó antes de su duración", 4.5, true, false, true, true, Accion::Nada, true},
      {"sale", 5.0, true, true, false, true, Accion::Pausar, false},
  };
  // One clip goes through the whole table, because `decidir` updates its `sonando` mark and the
  // next step depends on it.
  ReproductorAudio::ClipPreparado c;
  c.inicio = 2;
  // The clip covers 2.0 s up to but not including 5.0 s: the step at 5.0 already leaves it.
  c.duracion = 3;
  for (const auto& p : pasos) {
    // At 2.000 the file is still loading, so nothing happens and the mark stays false. At 2.016
    // the clip therefore still counts as being entered and gets a seek. After the pause at 3.0 the
    // mark stays true, so 3.1 plays on without one.
    EXPECT_EQ(ReproductorAudio::decidir(c, p.t, p.reproduciendo, p.suena, p.termino, p.cargado), p.accion) << p.caso;
    EXPECT_EQ(c.sonando, p.sonandoDespues) << p.caso;
  }
  ReproductorAudio::ClipPreparado d;
  d.inicio = 2;
  d.duracion = 3;
  EXPECT_EQ(ReproductorAudio::decidir(d, 3.5, true, false, false, true), Accion::BuscarYReproducir)
      << "a first tick inside seeks (to 1500 ms)";
}

TEST(ReproductorAudio, SufijosYVolumenes) {
  // The last extension is taken in lower case, and a name without a known one falls back to wav:
  // "tema.final.mp3" gives mp3, "x.exe" gives wav.
  const struct {
    const char* nombre;
    const char* sufijo;
  } casos[] = {{"voz", "wav"}, {"tema.final.mp3", "mp3"}, {"CANCION.OGG", "ogg"}, {"x.exe", "wav"}, {"a/../b", "wav"}};
  for (const auto& c : casos) EXPECT_EQ(ReproductorAudio::sufijo(c.nombre).toStdString(), c.sufijo) << c.nombre;
  nucleo::Presentacion p;
  p.canales[0].volumen = 0.25;
  nucleo::ClipAudio clip;
  clip.nombre = "a.wav";
  clip.datos = nucleo::BytesCompartidos(std::vector<uint8_t>{1, 2, 3});
  clip.duracion = 1;
  p.canales[0].clips.push_back(clip);
  p.canales[1].clips.push_back(clip);
  nucleo::ClipAudio vacio = clip;
  // Same clip with its bytes removed, so its missing data is the only reason to leave it out.
  vacio.datos.clear();
  p.canales[1].clips.push_back(vacio);
  ReproductorAudio audio;
  audio.preparar(p);
  ASSERT_EQ(audio.clips.size(), 2u) << "clips without bytes are left out";
  EXPECT_FLOAT_EQ(audio.clips[0].salida->volume(), 0.25f);
  // The second channel's volume was not touched, so it plays at full volume.
  EXPECT_FLOAT_EQ(audio.clips[1].salida->volume(), 1.0f);
  audio.detener();
  EXPECT_TRUE(audio.clips.empty());
  audio.tick(0.5, true);  // nothing left to play
}

TEST(ReproductorAudio, UnPrimerTickDentroDelClipBuscaSuMomento) {
  // A clip from 2 s to 5 s of a real 3 s file; the first tick comes at 3.5 s, in the middle.
  nucleo::Presentacion p;
  nucleo::ClipAudio clip;
  clip.nombre = "voz.wav";
  const QByteArray bytes = wavSilencioso(3);
  clip.datos = nucleo::BytesCompartidos(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  clip.inicio = 2;
  clip.duracion = 3;
  p.canales[0].clips.push_back(clip);
  ReproductorAudio audio;
  audio.preparar(p);
  ASSERT_EQ(audio.clips.size(), 1u);
  QMediaPlayer* jugador = audio.clips[0].reproductor;
  // A tick during loading would start nothing, so the file has to be ready before the single tick
  // this test gives.
  QTest::qWaitFor([&] { return jugador->mediaStatus() != QMediaPlayer::LoadingMedia; }, 3000);
  if (!jugador->isAvailable() || jugador->mediaStatus() == QMediaPlayer::InvalidMedia)
    GTEST_SKIP() << "no media backend in this session";
  audio.tick(3.5, true);
  EXPECT_TRUE(audio.clips[0].sonando);
  // 3.5 s on the timeline is 1.5 s into a clip that starts at 2 s. The upper limit leaves 300 ms
  // for playback that has already moved on.
  EXPECT_GE(jugador->position(), 1500);
  EXPECT_LT(jugador->position(), 1800);
  EXPECT_EQ(jugador->playbackState(), QMediaPlayer::PlayingState);
  // Paused by the show waiting for a key, it keeps its place; `detener` releases everything.
  audio.tick(3.6, false);
  EXPECT_EQ(jugador->playbackState(), QMediaPlayer::PausedState);
  EXPECT_GE(jugador->position(), 1500);
  audio.detener();
  EXPECT_TRUE(audio.clips.empty());
  audio.tick(3.7, true);
}
