#include <QAudioOutput>
#include <gtest/gtest.h>

#include "interfaz/reproductor_audio.h"
#include "nucleo/presentacion.h"

using interfaz::ReproductorAudio;
using Accion = ReproductorAudio::Accion;

TEST(ReproductorAudio, TablaDeTicks) {
  // A clip from 2.0 s to 5.0 s; each step continues from the state the previous one left.
  const struct {
    const char* caso;
    double t;
    bool reproduciendo, suena, termino;
    Accion accion;
    bool sonandoDespues;
  } pasos[] = {
      {"antes", 1.984, true, false, false, Accion::Nada, false},
      {"entra", 2.000, true, false, false, Accion::BuscarYReproducir, true},
      {"sigue", 2.5, true, true, false, Accion::Nada, true},
      {"espera una tecla", 3.0, false, true, false, Accion::Pausar, true},
      {"reanuda sin buscar", 3.1, true, false, false, Accion::Reproducir, true},
      {"terminó antes de su duración", 4.5, true, false, true, Accion::Nada, true},
      {"sale", 5.0, true, true, false, Accion::Pausar, false},
  };
  ReproductorAudio::ClipPreparado c;
  c.inicio = 2;
  c.duracion = 3;
  for (const auto& p : pasos) {
    EXPECT_EQ(ReproductorAudio::decidir(c, p.t, p.reproduciendo, p.suena, p.termino), p.accion) << p.caso;
    EXPECT_EQ(c.sonando, p.sonandoDespues) << p.caso;
  }
  ReproductorAudio::ClipPreparado d;
  d.inicio = 2;
  d.duracion = 3;
  EXPECT_EQ(ReproductorAudio::decidir(d, 3.5, true, false, false), Accion::BuscarYReproducir)
      << "a first tick inside seeks (to 1500 ms)";
}

TEST(ReproductorAudio, SufijosYVolumenes) {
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
  vacio.datos.clear();
  p.canales[1].clips.push_back(vacio);
  ReproductorAudio audio;
  audio.preparar(p);
  ASSERT_EQ(audio.clips.size(), 2u) << "clips without bytes are left out";
  EXPECT_FLOAT_EQ(audio.clips[0].salida->volume(), 0.25f);
  EXPECT_FLOAT_EQ(audio.clips[1].salida->volume(), 1.0f);
  audio.detener();
  EXPECT_TRUE(audio.clips.empty());
  audio.tick(0.5, true);  // nothing left to play
}
