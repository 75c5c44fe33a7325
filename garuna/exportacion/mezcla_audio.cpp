/*
 * Decodes embedded audio clips with FFmpeg straight from memory and sums them into one interleaved
 * stereo track. The mixer sizes the track from the duration, asks the decoder for no more of each
 * clip than fits after its start, and adds the result at that offset. The decoder demuxes, decodes
 * and resamples in a loop until the limit is reached or the stream is drained. Its input goes
 * through a read and a seek callback that share one cursor over the clip's bytes.
 */
#include "exportacion/mezcla_audio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "nucleo/presentacion.h"

namespace exportacion {

namespace {

constexpr int kBufferIo = 16384;

// Clip bytes come from shared files: only audio containers may read them, and no demuxer may open
// another file or a URL on their behalf.
// Far above any real recording's rate. Past it the resampler's filter grows with the ratio to our
// rate: a header claiming 536 MHz kept it building its filter for longer than a fuzzer waits.
constexpr int kMaxMuestreoEntrada = 768000;
constexpr char kFormatosAudio[] = "mp3,wav,ogg,flac,aac,mov,aiff,w64,matroska";

// FFmpeg calls this when a demuxer wants to open a further resource. The clip itself does not pass
// through here, because its reader is already set on the format context.
int negarApertura(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Owns the FFmpeg objects, so each early return of the decoder frees what exists so far; the free
// functions accept null pointers. The format is closed before its reader, which the demuxer may
// still use while closing.
struct Decodificacion {
  AVIOContext* io = nullptr;
  AVFormatContext* formato = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* paquete = nullptr;
  AVFrame* cuadro = nullptr;
  ~Decodificacion() {
    av_frame_free(&cuadro);
    av_packet_free(&paquete);
    swr_free(&swr);
    avcodec_free_context(&codec);
    avformat_close_input(&formato);
    // FFmpeg may have replaced the buffer it was given, so the current one is freed, and
    // separately, since freeing the reader does not release it.
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }
};

}  // namespace

int leerMem(void* opaque, uint8_t* buf, int size) {
  LecturaMem* l = static_cast<LecturaMem*>(opaque);
  const int64_t restante = l->tamano - l->pos;
  // A seek may leave the cursor past the end, making the remainder negative; that reads as end of
  // file. Asked for 16384 bytes of a 10000-byte clip, the first call returns 10000 and the next
  // one end of file.
  if (l->pos < 0 || restante < 1 || size <= 0) return AVERROR_EOF;
  const int n = int(std::min<int64_t>(size, restante));
  std::copy(l->datos + l->pos, l->datos + l->pos + n, buf);
  l->pos += n;
  return n;
}

int64_t buscarMem(void* opaque, int64_t offset, int whence) {
  LecturaMem* l = static_cast<LecturaMem*>(opaque);
  int64_t base;
  // AVSEEK_FORCE is a flag combined with the mode, so it is masked off before comparing.
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = l->pos; break;
    case SEEK_END: base = l->tamano; break;
    // A question about the total size, which must not move the cursor.
    case AVSEEK_SIZE: return l->tamano;
    default: return -1;
  }
  // Nothing lies before the start; past the end, reads give end of file.
  if (offset < -base || (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset)) return -1;
  // The check above compares before adding, as a signed overflow would be undefined. In a 100-byte
  // clip, -100 from the end gives 0 and -101 is refused.
  l->pos = base + offset;
  return l->pos;
}

bool decodificarClip(const nucleo::ClipAudio& clip, std::vector<float>& salida, size_t limite) {
  if (clip.datos.empty()) return false;
  // Declared before the FFmpeg objects, hence destroyed after them: the reader keeps a pointer to
  // it.
  LecturaMem lectura{clip.datos.data(), int64_t(clip.datos.size()), 0};
  Decodificacion d;
  uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kBufferIo));
  if (!buffer) return false;
  d.io = avio_alloc_context(buffer, kBufferIo, 0, &lectura, leerMem, nullptr, buscarMem);
  if (!d.io) {
    av_free(buffer);
    return false;
  }
  d.formato = avformat_alloc_context();
  if (!d.formato) return false;
  d.formato->pb = d.io;
  d.formato->flags |= AVFMT_FLAG_CUSTOM_IO;
  d.formato->io_open = negarApertura;
  AVDictionary* opciones = nullptr;
  av_dict_set(&opciones, "format_whitelist", kFormatosAudio, 0);
  av_dict_set(&opciones, "protocol_whitelist", "none", 0);
  const int abierto = avformat_open_input(&d.formato, "", nullptr, &opciones);
  // Holds the options FFmpeg did not consume, on success and on failure alike, so it is freed
  // before the result is looked at.
  av_dict_free(&opciones);
  if (abierto < 0) return false;  // avformat_open_input frees the context on failure
  if (avformat_find_stream_info(d.formato, nullptr) < 0) return false;
  const int flujo = av_find_best_stream(d.formato, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (flujo < 0) return false;
  const AVCodecParameters* par = d.formato->streams[flujo]->codecpar;
  const AVCodec* decodificador = avcodec_find_decoder(par->codec_id);
  if (!decodificador) return false;
  d.codec = avcodec_alloc_context3(decodificador);
  if (!d.codec || avcodec_parameters_to_context(d.codec, par) < 0 || avcodec_open2(d.codec, decodificador, nullptr) < 0)
    return false;
  if (d.codec->sample_rate <= 0 || d.codec->sample_rate > kMaxMuestreoEntrada) return false;

  AVChannelLayout salidaEstereo = AV_CHANNEL_LAYOUT_STEREO;
  AVChannelLayout entrada;
  if (d.codec->ch_layout.nb_channels > 0) {
    if (av_channel_layout_copy(&entrada, &d.codec->ch_layout) < 0) return false;
  } else {
    av_channel_layout_default(&entrada, 2);
  }
  const int r = swr_alloc_set_opts2(&d.swr, &salidaEstereo, AV_SAMPLE_FMT_FLT, kMuestreo, &entrada,
                                    d.codec->sample_fmt, d.codec->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&entrada);
  if (r < 0 || !d.swr || swr_init(d.swr) < 0) return false;
  d.paquete = av_packet_alloc();
  d.cuadro = av_frame_alloc();
  if (!d.paquete || !d.cuadro) return false;

  // The output may already hold samples; the limit and the result count only what this call
  // appends.
  const size_t inicial = salida.size();
  std::vector<float> tramo;
  bool lleno = false;
  auto convertir = [&](const AVFrame* f) {
    if (lleno) return;
    // The delay is asked for in input samples, so that the frame's own count can be added. A
    // 1024-sample frame at 48000 Hz with no delay needs 941 output frames, plus 64 to spare: room
    // for 1005, or 2010 floats.
    int64_t retraso = swr_get_delay(d.swr, d.codec->sample_rate);
    if (f) retraso += f->nb_samples;
    const int64_t capacidad =
        av_rescale_rnd(retraso, kMuestreo, std::max(d.codec->sample_rate, 1), AV_ROUND_UP) + 64;
    if (capacidad <= 0 || capacidad > (int64_t(1) << 24)) return;
    tramo.resize(size_t(capacidad) * 2);
    uint8_t* destino = reinterpret_cast<uint8_t*>(tramo.data());
    const int n = swr_convert(d.swr, &destino, int(capacidad), f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                              f ? f->nb_samples : 0);
    if (n <= 0) return;
    const size_t hechos = (salida.size() - inicial) / 2;
    // Counts are in sample frames, two floats each. With a limit of 1000 and 900 done, a block of
    // 941 adds only 100 and sets the flag that ends every loop.
    const size_t tomar = std::min<size_t>(size_t(n), limite - hechos);
    salida.insert(salida.end(), tramo.begin(), tramo.begin() + ptrdiff_t(tomar * 2));
    if (hechos + tomar >= limite) lleno = true;
  };
  auto recibir = [&] {
    // One packet can yield several frames; a negative result means the decoder wants more input or
    // has ended.
    while (!lleno && avcodec_receive_frame(d.codec, d.cuadro) >= 0) {
      convertir(d.cuadro);
      av_frame_unref(d.cuadro);
    }
  };
  try {
    while (!lleno && av_read_frame(d.formato, d.paquete) >= 0) {
      if (d.paquete->stream_index == flujo && avcodec_send_packet(d.codec, d.paquete) >= 0) recibir();
      av_packet_unref(d.paquete);
    }
    if (!lleno) {
      // The null packet makes the decoder release the frames it held back. They must be converted
      // before the final null conversion, which empties the resampler's own tail.
      avcodec_send_packet(d.codec, nullptr);
      recibir();
      convertir(nullptr);
    }
  } catch (const std::bad_alloc&) {
    // A clip too long for memory is left out like one that cannot be decoded.
    salida.resize(inicial);
    return false;
  }
  return salida.size() > inicial;
}

size_t muestrasMezcla(double duracion) {
  // Written as a negation so that NaN gives 0 as well. Otherwise a partial frame counts whole:
  // 0.00001 s is 0.441 frames, so 1.
  if (!(duracion > 0)) return 0;
  return size_t(std::ceil(duracion * kMuestreo));
}

bool mezclarAudio(const nucleo::Presentacion& p, double duracion, std::vector<float>& mezcla, std::string& error) {
  if (!(duracion <= kDuracionMaximaVideo)) {
    error = kMensajeDemasiadoLarga;
    return false;
  }
  const size_t n = muestrasMezcla(duracion);
  try {
    mezcla.assign(n * 2, 0.0f);
  } catch (const std::bad_alloc&) {
    error = "Sin memoria (audio).";
    return false;
  }
  std::vector<float> clip;
  for (const nucleo::CanalAudio& canal : p.canales) {
    const float ganancia = float(canal.volumen);
    for (const nucleo::ClipAudio& c : canal.clips) {
      if (c.datos.empty()) continue;
      const double inicio = std::trunc(c.inicio * kMuestreo);
      // Tested while still a double, because converting NaN, a negative or a huge value to size_t
      // is undefined. A start of 1.5 s gives frame 66150, float index 132300.
      if (!(inicio >= 0) || inicio >= double(n)) continue;
      const size_t desplazamiento = size_t(inicio);
      // The buffer is reused and the decoder appends, so the previous clip has to go first.
      clip.clear();
      // Only what fits before the end of the presentation is decoded.
      if (!decodificarClip(c, clip, n - desplazamiento)) continue;
      const size_t cuadros = std::min(clip.size() / 2, n - desplazamiento);
      float* destino = mezcla.data() + desplazamiento * 2;
      for (size_t j = 0; j < cuadros * 2; ++j) destino[j] += ganancia * clip[j];
    }
  }
  // Clamped once, after all clips are added: 0.8 + 0.7 - 0.6 gives 0.9, while clamping after each
  // sum would give 0.4.
  for (float& m : mezcla) m = m == m ? std::clamp(m, -1.0f, 1.0f) : 0.0f;  // a decoder's NaN is silence
  return true;
}

}  // namespace exportacion
