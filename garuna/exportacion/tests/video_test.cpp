/*
 * Exports presentations to MP4 and reads the files back with FFmpeg to check what a player would
 * get. sondear() demuxes and decodes a whole file into a Sonda, while dosConFundido() builds the
 * presentation shared by the full export and the cancelled ones. Timing is checked through the
 * brightness of one pixel in every frame, so a misplaced slide or fade shows up as a wrong value
 * at a known index. The other tests look at the folder afterwards, since a cancelled or failed
 * export must leave neither a partial target nor a temporary file.
 */
#include "exportacion/video.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "nucleo/presentacion.h"
#include "renderizador/renderizador.h"
#include "wav.h"

namespace {

// What a player sees in the file: the streams, their packets and the first picture's luma.
struct Sonda {
  // Stays false when the file cannot be opened; the other fields then keep their defaults.
  bool abierto = false;
  AVCodecID codecVideo = AV_CODEC_ID_NONE, codecAudio = AV_CODEC_ID_NONE;
  int ancho = 0, alto = 0, muestreo = 0, canales = 0;
  AVRational cadencia{0, 1};
  // Counted while demuxing, so it can differ from both the container's declared count and the
  // number of decoded frames.
  int paquetesVideo = 0;
  int64_t cuadrosDeclarados = 0;  // the video stream's frame count in the container
  std::vector<int> lumas;  // of pixel (10, 10), every frame in display order
};

Sonda sondear(const std::string& ruta) {
  Sonda s;
  AVFormatContext* f = nullptr;
  if (avformat_open_input(&f, ruta.c_str(), nullptr, nullptr) < 0) return s;
  avformat_find_stream_info(f, nullptr);
  s.abierto = true;
  // Stays -1 without a video stream; no decoder is then made and no packet matches.
  int iv = -1;
  for (unsigned i = 0; i < f->nb_streams; ++i) {
    const AVCodecParameters* par = f->streams[i]->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      iv = int(i);
      s.codecVideo = par->codec_id;
      s.ancho = par->width;
      s.alto = par->height;
      s.cadencia = f->streams[i]->r_frame_rate;
      s.cuadrosDeclarados = f->streams[i]->nb_frames;
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      s.codecAudio = par->codec_id;
      s.muestreo = par->sample_rate;
      s.canales = par->ch_layout.nb_channels;
    }
  }
  const AVCodec* dec = iv >= 0 ? avcodec_find_decoder(f->streams[iv]->codecpar->codec_id) : nullptr;
  AVCodecContext* c = dec ? avcodec_alloc_context3(dec) : nullptr;
  if (c) {
    avcodec_parameters_to_context(c, f->streams[iv]->codecpar);
    avcodec_open2(c, dec, nullptr);
  }
  AVPacket* pkt = av_packet_alloc();
  AVFrame* fr = av_frame_alloc();
  // Takes out every frame the decoder has ready. One packet may yield none or several, because
  // frames come out in display order, not in packet order.
  auto recibir = [&] {
    while (c && avcodec_receive_frame(c, fr) >= 0) {
      // Plane 0 is luma in planar YUV. Rows are linesize bytes apart, which may be more than the
      // width, so row 10, column 10 is at linesize * 10 + 10.
      s.lumas.push_back(fr->data[0][fr->linesize[0] * 10 + 10]);
      av_frame_unref(fr);
    }
  };
  while (av_read_frame(f, pkt) >= 0) {
    if (pkt->stream_index == iv) {
      ++s.paquetesVideo;
      if (c && avcodec_send_packet(c, pkt) >= 0) recibir();
    }
    av_packet_unref(pkt);
  }
  if (c) {
    // A null packet flushes the decoder; without it the last frames, held back for reordering,
    // would be missing from lumas.
    avcodec_send_packet(c, nullptr);
    recibir();
  }
  av_frame_free(&fr);
  av_packet_free(&pkt);
  avcodec_free_context(&c);
  avformat_close_input(&f);
  return s;
}

nucleo::Presentacion dosConFundido() {
  nucleo::Presentacion p;
  p.diapositivas.resize(2);
  p.diapositivas[0].transicion.tipo = 1;
  p.diapositivas[1].transicion.tipo = 1;  // the last slide's transition never plays
  // A transparent background: every frame must still start from opaque white.
  p.diapositivas[0].fondo = 0x00000000;
  // With the default 5 s slides the total is 5 + 0.7 + 5 = 10.7 s.
  p.duracionTransicion = 0.7;
  nucleo::Elemento caja;
  caja.ancho = 200;
  caja.alto = 200;
  // The box covers pixel (10, 10), so its entrance from 1 s to 2 s shows as a fall in luma there.
  caja.entrada.activa = true;
  caja.entrada.inicio = 1;
  caja.entrada.duracion = 1;
  nucleo::ContenidoForma negro;
  negro.relleno = 0xFF000000;
  negro.sinBorde = true;
  caja.contenido = negro;
  p.diapositivas[0].elementos.push_back(caja);
  p.canales.resize(1);
  nucleo::ClipAudio c;
  // Three seconds of mono at 22050 Hz, so the export has to resample it and widen it to stereo.
  c.datos = wav(22050, 1, 22050 * 3, 0.4, 440);
  c.inicio = 1;
  p.canales[0].clips.push_back(c);
  return p;
}

void escribir(const QString& ruta, const QByteArray& bytes) {
  QFile f(ruta);
  // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not
  // the calling test.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray leer(const QString& ruta) {
  QFile f(ruta);
  // A file that cannot be opened reads as empty, so a missing file never equals the non-empty text
  // the tests expect.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Video, DosDiapositivasDeCincoSegundosConFundido) {
  QTemporaryDir dir;
  const QString ruta = dir.filePath("clase.mp4");
  escribir(ruta, "video anterior");
  // Takes the exporter's first choice of temporary name, so it has to move on to the numbered one,
  // clase.mp4.1.tmp.mp4.
  escribir(ruta + ".tmp.mp4", "archivo del usuario");
  const nucleo::Presentacion p = dosConFundido();
  renderizador::Renderizador r;
  ASSERT_TRUE(r.inicializar());
  std::vector<double> avances;
  bool viejoHastaElFinal = true;
  std::string error;
  const bool bien = exportacion::exportarVideo(p, r, ruta.toStdString(), 30, [&](double v) {
    // The value 1.0 is sent only after the rename, so at every earlier call the target must still
    // hold the old bytes.
    if (v < 1.0) viejoHastaElFinal = viejoHastaElFinal && leer(ruta) == "video anterior";
    avances.push_back(v);
    return true;
  }, error);
  ASSERT_TRUE(bien) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(viejoHastaElFinal);
  ASSERT_GE(avances.size(), 3u);
  EXPECT_EQ(avances[0], 0.0);
  // 0.0 comes before the audio is mixed and 0.05 right after it; frame progress then grows from
  // 0.05 and is capped at 0.999.
  EXPECT_EQ(avances[1], 0.05);
  EXPECT_EQ(avances.back(), 1.0);
  // Equal neighbours are fine: the calls made for audio frames repeat the value of the video frame
  // they precede.
  for (size_t i = 1; i < avances.size(); ++i) ASSERT_LE(avances[i - 1], avances[i]);
  EXPECT_LT(avances[avances.size() - 2], 1.0);

  const Sonda s = sondear(ruta.toStdString());
  ASSERT_TRUE(s.abierto);
  EXPECT_EQ(s.codecVideo, AV_CODEC_ID_H264);
  EXPECT_EQ(s.ancho, 1280);
  EXPECT_EQ(s.alto, 720);
  EXPECT_EQ(s.cadencia.num, 30);
  EXPECT_EQ(s.cadencia.den, 1);
  // 10.7 s * 30 = 321. Still stretches are drawn once but encoded for each frame, so they count in
  // full.
  EXPECT_EQ(s.paquetesVideo, 321);
  EXPECT_EQ(s.codecAudio, AV_CODEC_ID_AAC);
  EXPECT_EQ(s.muestreo, 44100);
  EXPECT_EQ(s.canales, 2);
  ASSERT_EQ(s.lumas.size(), 321u);
  // Frame by frame at (10, 10): white before the black box fades in over 1..2 s (never the black
  // of an uncleared surface), black until the fade to slide 1 (frames 150 to 170), white after.
  struct Tramo {
    int desde, hasta, minimo, maximo;
  };
  // In limited-range video white is 235 and black 16; the margins allow for compression. At 30
  // fps, frame 30 is 1 s, frame 60 is 2 s and frame 150 is 5 s; the fade lasts 21 frames, up to
  // 170.
  for (const Tramo& t : {Tramo{0, 29, 230, 240}, Tramo{60, 149, 12, 22}, Tramo{172, 320, 230, 240}}) {
    for (int i = t.desde; i <= t.hasta; ++i) {
      ASSERT_GE(s.lumas[size_t(i)], t.minimo) << i;
      ASSERT_LE(s.lumas[size_t(i)], t.maximo) << i;
    }
  }
  // Inside the fades only the direction is checked: the box darkens the pixel between 1.33 s and
  // 1.67 s, and slide 1 lightens it between 5.17 s and 5.5 s.
  EXPECT_GT(s.lumas[40], s.lumas[50]);
  EXPECT_LT(s.lumas[155], s.lumas[165]);
  // Only what the export made is gone: the user's file of the temporary name is untouched.
  EXPECT_EQ(leer(ruta + ".tmp.mp4"), "archivo del usuario");
  // The finished video and the user's file; the numbered temporary has been renamed to the target.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(Video, CancelarNoDejaNiDestinoNiTemporal) {
  const nucleo::Presentacion p = dosConFundido();
  renderizador::Renderizador r;
  struct Caso {
    int cancelarEn;
    bool habiaArchivo;
  };
  // 0 stops at the first call and 1 after the mix, both before a temporary file exists. 40 and 400
  // stop inside the frame loop, with the threads running and the file open.
  for (const Caso& c : {Caso{0, false}, Caso{1, false}, Caso{40, true}, Caso{400, true}}) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("clase.mp4");
    if (c.habiaArchivo) escribir(ruta, "video anterior");
    int llamadas = 0;
    // Filled beforehand so that an empty string afterwards proves the export cleared it: a cancel
    // returns false without a message, which sets it apart from a failure.
    std::string error = "algo";
    EXPECT_FALSE(exportacion::exportarVideo(p, r, ruta.toStdString(), 30, [&](double) {
      return llamadas++ < c.cancelarEn;
    }, error));
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              c.habiaArchivo ? QStringList{"clase.mp4"} : QStringList{}) << c.cancelarEn;
    if (c.habiaArchivo) EXPECT_EQ(leer(ruta), "video anterior");
  }
}

TEST(Video, FallosConMensaje) {
  renderizador::Renderizador r;
  QTemporaryDir dir;
  std::string error;
  auto seguir = [](double) { return true; };
  nucleo::Presentacion vacia;
  vacia.diapositivas.clear();
  EXPECT_FALSE(exportacion::exportarVideo(vacia, r, dir.filePath("a.mp4").toStdString(), 30, seguir, error));
  EXPECT_EQ(error, "La presentación no tiene duración.");
  nucleo::Presentacion larga;
  larga.diapositivas.resize(100);
  // 100 days in all. The message comes from mezclarAudio, and exportarVideo passes it on, so the
  // refusal happens before any file is created.
  for (auto& d : larga.diapositivas) d.duracion = 86400;
  EXPECT_FALSE(exportacion::exportarVideo(larga, r, dir.filePath("a.mp4").toStdString(), 30, seguir, error));
  EXPECT_EQ(error, "La presentación dura más de dos horas y no se puede exportar como video.");
  nucleo::Presentacion corta;
  corta.diapositivas.resize(1);
  corta.diapositivas[0].duracion = 1;
  // Opening the temporary file fails for a reason other than the name being taken, so no numbered
  // names are tried.
  EXPECT_FALSE(exportacion::exportarVideo(corta, r, dir.filePath("no/existe.mp4").toStdString(), 30, seguir, error));
  EXPECT_EQ(error, "No se pudo crear el archivo de salida.");
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace

TEST(Video, ElContenedorDeclaraLosCuadrosQueDaElDecodificador) {
  // Three 1 s slides with 0.2 s fades: the durations add up to 3.4000000000000004 s, a hair above
  // frame 102's start. Such a frame would start at the very end, outside the edit list: declared,
  // and dropped by players.
  nucleo::Presentacion p;
  p.diapositivas.resize(3);
  for (nucleo::Diapositiva& d : p.diapositivas) {
    d.duracion = 1;
    d.transicion.tipo = 1;
  }
  // Only two of the three fades play, since the last slide has no successor: 3 * 1 + 2 * 0.2 = 3.4
  // s.
  p.duracionTransicion = 0.2;
  QTemporaryDir dir;
  const std::string ruta = dir.filePath("corto.mp4").toStdString();
  renderizador::Renderizador r;
  ASSERT_TRUE(r.inicializar());
  std::string error;
  ASSERT_TRUE(exportacion::exportarVideo(p, r, ruta, 30, [](double) { return true; }, error)) << error;
  const Sonda s = sondear(ruta);
  ASSERT_TRUE(s.abierto);
  // 3.4 * 30 = 102. Rounding the tiny excess up would give 103, so the exporter takes the nearest
  // whole number when it is within 1e-6.
  EXPECT_EQ(s.cuadrosDeclarados, 102);
  EXPECT_EQ(int64_t(s.lumas.size()), s.cuadrosDeclarados);
}
