/*
 * Exercises the audio mixer and the clip decoder with sound built in memory by wav(), plus a few
 * encoded files read from disk. clip() turns bytes into a clip with a start time; mezclarAudio
 * places clips on one timeline, while decodificarClip is called directly where a single clip's
 * output matters. Both give interleaved stereo floats, so index 2 * i is the left sample of frame
 * i and size() / 2 is the frame count. The last part drives the seek and read callbacks over a
 * memory buffer, whose shared position makes the order of those calls matter.
 */
#include "exportacion/mezcla_audio.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <cmath>
#include <cstdio>
#include <string>

#include "nucleo/presentacion.h"
#include "shared/tests/soporte/hijo_limitado.h"
#include "wav.h"

namespace {

using exportacion::mezclarAudio;

nucleo::ClipAudio clip(std::vector<uint8_t> bytes, double inicio) {
  nucleo::ClipAudio c;
  // The name stays the same whatever the bytes are: MP3, Ogg, FLAC and M4A data also travel under
  // it and must still decode.
  c.nombre = "tono.wav";
  c.datos = std::move(bytes);
  c.inicio = inicio;
  return c;
}

TEST(MezclaAudio, SinClipsEsSilencioDeTodoElLargo) {
  nucleo::Presentacion p;
  std::vector<float> m;
  std::string error;
  ASSERT_TRUE(mezclarAudio(p, 10.7, m, error));
  // 10.7 s * 44100 = 471870 frames, with two floats each.
  EXPECT_EQ(m.size(), 471870u * 2);
  for (float v : m) ASSERT_EQ(v, 0.0f);
}

TEST(MezclaAudio, UnClipCercaDelFinalAportaSoloLoQueCabe) {
  nucleo::Presentacion p;
  p.canales.resize(1);
  // A one-second clip starting 0.01 s before the end: 60 * 44100 - 59.99 * 44100 leaves room for
  // 441 of its 44100 frames.
  p.canales[0].clips.push_back(clip(wav(44100, 2, 44100, 0.5), 59.99));
  std::vector<float> m;
  std::string error;
  ASSERT_TRUE(mezclarAudio(p, 60, m, error));
  size_t conSonido = 0;
  for (size_t i = 0; i < m.size() / 2; ++i) conSonido += m[2 * i] != 0;
  EXPECT_EQ(conSonido, 441u);
  // The last float is the right sample of the last frame, so the clip must reach the very end of
  // the mix.
  EXPECT_NEAR(m.back(), 0.5, 1e-3);
}

TEST(MezclaAudio, VolumenSumaYRecorte) {
  nucleo::Presentacion p;
  p.canales.resize(2);
  p.canales[0].clips.push_back(clip(wav(44100, 2, 4410, 0.8), 0));
  p.canales[0].clips.push_back(clip(wav(44100, 2, 4410, 0.8), 0));  // overlaps: 1.6 clipped to 1
  p.canales[1].volumen = 0.5;
  // Starts at frame 22050, long after the first channel's clips end at frame 4410, so only this
  // channel's volume shapes it: 0.6 * 0.5 = 0.3.
  p.canales[1].clips.push_back(clip(wav(44100, 2, 4410, 0.6), 0.5));
  std::vector<float> m;
  std::string error;
  ASSERT_TRUE(mezclarAudio(p, 1, m, error));
  // Index 200 is the left sample of frame 100, where both 0.8 clips sound.
  EXPECT_EQ(m[200], 1.0f);
  EXPECT_NEAR(m[2 * 22100], 0.3, 1e-3);
  EXPECT_NEAR(m[2 * 22100 + 1], 0.3, 1e-3);
}

TEST(MezclaAudio, MonoA22050SaleEstereoA44100) {
  nucleo::ClipAudio c = clip(wav(22050, 1, 22050, 0.5, 441), 0);
  std::vector<float> s;
  ASSERT_TRUE(exportacion::decodificarClip(c, s));
  EXPECT_NEAR(double(s.size() / 2), 44100.0, 64);
  // Sum of squares of the left channel. A 0.5 sine has an RMS of 0.354, and -3 dB brings it to
  // 0.25.
  double energia = 0;
  // Both ends are left out to avoid the resampler's edges. At 44100 Hz a 441 Hz period lasts 100
  // frames, so these 39000 frames hold 390 whole periods.
  for (size_t i = 1000; i < 40000; ++i) {
    ASSERT_EQ(s[2 * i], s[2 * i + 1]);
    energia += s[2 * i] * s[2 * i];
  }
  // The resampler's own mono-to-stereo matrix puts the centre at -3 dB on each side.
  EXPECT_NEAR(std::sqrt(energia / 39000), 0.5 / std::sqrt(2.0) * std::sqrt(0.5), 0.01);
  // The stored duration plays no part, and decoding stops at what the caller needs.
  std::vector<float> corto;
  // The limit counts frames, not floats: 1000 frames give 2000 values.
  ASSERT_TRUE(exportacion::decodificarClip(c, corto, 1000));
  EXPECT_EQ(corto.size(), 2000u);
}

TEST(MezclaAudio, BytesQueNoSonAudioNoSeMezclan) {
  const std::string listas[] = {
      "ffconcat version 1.0\nfile '/etc/passwd'\n",  // a demuxer that opens other files
      "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nfile:///etc/passwd\n#EXT-X-ENDLIST\n",
      "",
      "RIFF\x10\0\0\0WAVEfmt ",
  };
  for (const std::string& bytes : listas) {
    std::vector<float> s;
    EXPECT_FALSE(exportacion::decodificarClip(clip(std::vector<uint8_t>(bytes.begin(), bytes.end()), 0), s)) << bytes;
    EXPECT_TRUE(s.empty());
  }
  // A header claiming a rate no recording has: refused before the resampler spends many seconds
  // building a filter for it. Run apart under an alarm.
  for (const int muestreo : {768001, 536892962}) {
    // The lambda returns 0 when the clip is refused, so a clean finish with code 0 is the pass; a
    // hang ends as a signal instead.
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [muestreo] {
          std::vector<float> s;
          return exportacion::decodificarClip(clip(wav(muestreo, 1, 64, 0.5), 0), s) ? 1 : 0;
        },
        0, 5);
    EXPECT_TRUE(fin.termino()) << muestreo << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, 0) << muestreo;
  }
  std::vector<uint8_t> cortado = wav(44100, 2, 4000, 0.5);
  // The header still announces 16000 data bytes, but only 8022 bytes of the whole file remain.
  // What is there must decode rather than fail.
  cortado.resize(cortado.size() / 2);
  std::vector<float> s;
  EXPECT_TRUE(exportacion::decodificarClip(clip(cortado, 0), s));
}

TEST(MezclaAudio, LecturaEnMemoriaNoSaleDelBuffer) {
  const uint8_t datos[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  exportacion::LecturaMem l{datos, 10, 0};
  uint8_t buf[16];
  // Each of these three would land at -1 or before the start; a refused seek must leave the
  // position where it was.
  EXPECT_EQ(exportacion::buscarMem(&l, -1, SEEK_SET), -1);
  EXPECT_EQ(exportacion::buscarMem(&l, -11, SEEK_END), -1);
  EXPECT_EQ(exportacion::buscarMem(&l, -1, SEEK_CUR), -1);
  EXPECT_EQ(l.pos, 0);
  // Adding the size to this offset would overflow a signed 64-bit integer.
  EXPECT_EQ(exportacion::buscarMem(&l, INT64_MAX, SEEK_END), -1);
  // AVSEEK_SIZE asks for the total size and is not a move.
  EXPECT_EQ(exportacion::buscarMem(&l, 0, AVSEEK_SIZE), 10);
  EXPECT_EQ(exportacion::buscarMem(&l, 0, 7), -1);
  // 10 - 3 = 7, so the next read finds three bytes and returns a short count; the one after it
  // reports the end.
  EXPECT_EQ(exportacion::buscarMem(&l, -3, SEEK_END), 7);
  EXPECT_EQ(exportacion::leerMem(&l, buf, 16), 3);
  EXPECT_EQ(buf[0], 7);
  EXPECT_EQ(exportacion::leerMem(&l, buf, 16), AVERROR_EOF);
  // Seeking past the end is allowed; it is the read there that reports the end.
  EXPECT_EQ(exportacion::buscarMem(&l, 50, SEEK_SET), 50);
  EXPECT_EQ(exportacion::leerMem(&l, buf, 16), AVERROR_EOF);
  l.pos = -4;  // never reachable through buscarMem, refused all the same
  EXPECT_EQ(exportacion::leerMem(&l, buf, 16), AVERROR_EOF);
}

TEST(MezclaAudio, UnaPresentacionDemasiadoLargaFallaConMensaje) {
  nucleo::Presentacion p;
  std::vector<float> m;
  std::string error;
  // 8,640,000 s would need about 3 TB of floats, so it must be refused with the buffer still
  // empty.
  EXPECT_FALSE(mezclarAudio(p, 100 * 86400.0, m, error));
  EXPECT_EQ(error, exportacion::kMensajeDemasiadoLarga);
  EXPECT_TRUE(m.empty());
}

}  // namespace

namespace {

// Files made by ffmpeg from a 440 Hz tone.
TEST(MezclaAudio, ContenedoresDeAudioHabituales) {
  for (const char* nombre : {"tono.mp3", "tono.ogg", "tono.flac", "tono.m4a"}) {
    FILE* f = std::fopen((std::string(VELMORA_DATOS) + "/" + nombre).c_str(), "rb");
    ASSERT_NE(f, nullptr) << nombre;
    std::vector<uint8_t> bytes(1 << 16);
    // Shrinks the buffer to the bytes really read, so the decoder sees no zero padding; at most 64
    // KiB of each file is used.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    std::vector<float> s;
    EXPECT_TRUE(exportacion::decodificarClip(clip(bytes, 0), s)) << nombre;
    EXPECT_GT(s.size() / 2, 8000u) << nombre;
  }
}

}  // namespace
