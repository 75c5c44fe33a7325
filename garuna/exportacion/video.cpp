#include "exportacion/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "exportacion/mezcla_audio.h"
#include "nucleo/presentacion.h"
#include "renderizador/renderizador.h"

namespace exportacion {

namespace {

struct Segmento {
  bool transicion;
  size_t diapositiva;
  double duracion;
};

// Pictures in flight between drawing, conversion and encoding.
constexpr int kRanuras = 4;

// Everything one export holds, released in one place whatever the way out.
struct Recursos {
  AVFormatContext* salida = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVFrame* cuadrosVideo[kRanuras] = {};  // converted pictures waiting for, or in, the encoder
  AVFrame* cuadroAudio = nullptr;
  AVPacket* paquete = nullptr;
  SwsContext* conversores[2] = {};  // one per converting thread
  // The pictures being drawn and converted: while one is converted and encoded the next is drawn.
  struct Lienzo {
    cairo_surface_t* superficie = nullptr;
    cairo_t* cr = nullptr;
    AVFrame* origen = nullptr;  // the surface's pixels, not owned
  };
  Lienzo lienzos[kRanuras];
  bool abierto = false;
  ~Recursos() {
    for (Lienzo& l : lienzos) {
      if (l.cr) cairo_destroy(l.cr);
      if (l.superficie) cairo_surface_destroy(l.superficie);
      if (l.origen) l.origen->data[0] = nullptr;
      av_frame_free(&l.origen);
    }
    for (SwsContext* c : conversores) sws_freeContext(c);
    av_packet_free(&paquete);
    for (AVFrame*& c : cuadrosVideo) av_frame_free(&c);
    av_frame_free(&cuadroAudio);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (salida && abierto) avio_closep(&salida->pb);
    avformat_free_context(salida);
  }
};

bool escribirFrame(AVFormatContext* fmt, AVCodecContext* codec, AVStream* flujo, AVFrame* cuadro, AVPacket* pkt) {
  if (avcodec_send_frame(codec, cuadro) < 0) return false;
  for (;;) {
    const int r = avcodec_receive_packet(codec, pkt);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    av_packet_rescale_ts(pkt, codec->time_base, flujo->time_base);
    pkt->stream_index = flujo->index;
    if (av_interleaved_write_frame(fmt, pkt) < 0) return false;
  }
}

// The temporary file beside the target, created here and only here, so that a failure removes
// nothing of the user's: the usual name when it is free, else a numbered one.
std::string crearTemporal(const std::string& ruta) {
  for (int i = 0; i < 100; ++i) {
    std::string t = ruta + (i == 0 ? std::string() : "." + std::to_string(i)) + ".tmp.mp4";
    const int fd = ::open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return t;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

// BGRA to YUV 4:2:0, bilinear, in slices on a few threads: converting a 1280×720 frame takes longer
// than x264 takes to encode it, so two of these convert alternate frames.
SwsContext* crearConversor(int W, int H) {
  SwsContext* c = sws_alloc_context();
  if (!c) return nullptr;
  const unsigned nucleos = std::thread::hardware_concurrency() / 2;
  av_opt_set_int(c, "srcw", W, 0);
  av_opt_set_int(c, "srch", H, 0);
  av_opt_set_int(c, "src_format", AV_PIX_FMT_BGRA, 0);
  av_opt_set_int(c, "dstw", W, 0);
  av_opt_set_int(c, "dsth", H, 0);
  av_opt_set_int(c, "dst_format", AV_PIX_FMT_YUV420P, 0);
  av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0);
  av_opt_set_int(c, "threads", std::clamp<unsigned>(nucleos, 1, 2), 0);
  if (sws_init_context(c, nullptr, nullptr) < 0) {
    sws_freeContext(c);
    return nullptr;
  }
  return c;
}

bool fallar(std::string& error, const char* mensaje) {
  error = mensaje;
  return false;
}

}  // namespace

bool exportarVideo(const nucleo::Presentacion& p, renderizador::Renderizador& r, const std::string& ruta, int fps,
                   const std::function<bool(double)>& progreso, std::string& error) {
  error.clear();
  // The encoders' progress lines would fill the terminal of every export; errors still reach it.
  av_log_set_level(AV_LOG_ERROR);
  const size_t nd = p.diapositivas.size();
  std::vector<Segmento> segmentos;
  for (size_t i = 0; i < nd; ++i) {
    segmentos.push_back({false, i, double(p.diapositivas[i].duracion)});
    if (i + 1 < nd && p.diapositivas[i].transicion.tipo != 0) segmentos.push_back({true, i, p.duracionTransicion});
  }
  double total = 0;
  for (const Segmento& s : segmentos) total += s.duracion;
  if (segmentos.empty() || !(total > 0)) return fallar(error, "La presentación no tiene duración.");
  if (fps <= 0) fps = 30;
  if (!progreso(0.0)) return false;

  std::vector<float> mezcla;
  if (!mezclarAudio(p, total, mezcla, error)) return false;
  const int64_t largoMezcla = int64_t(mezcla.size() / 2);
  if (!progreso(0.05)) return false;

  const nucleo::Dimensiones dims = nucleo::dimensiones(p.aspecto);
  const int W = dims.ancho;
  const int H = dims.alto;

  std::string temporal;
  // Whatever the way out, the temporary file goes (after the file is closed) unless it became the target.
  struct Limpieza {
    std::string* ruta;
    bool conservar = false;
    ~Limpieza() {
      if (!conservar && !ruta->empty()) std::remove(ruta->c_str());
    }
  } limpieza{&temporal};
  Recursos x;

  if (avformat_alloc_output_context2(&x.salida, nullptr, "mp4", (ruta + ".tmp.mp4").c_str()) < 0 || !x.salida)
    return fallar(error, "No se pudo crear el contenedor MP4.");
  const bool cabeceraGlobal = x.salida->oformat->flags & AVFMT_GLOBALHEADER;

  const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!h264) return fallar(error, "No hay codificador H.264 disponible.");
  AVStream* flujoVideo = avformat_new_stream(x.salida, nullptr);
  x.video = avcodec_alloc_context3(h264);
  if (!flujoVideo || !x.video) return fallar(error, "No se pudo abrir el codificador H.264.");
  x.video->codec_id = AV_CODEC_ID_H264;
  x.video->width = W;
  x.video->height = H;
  x.video->pix_fmt = AV_PIX_FMT_YUV420P;
  x.video->time_base = AVRational{1, fps};
  x.video->framerate = AVRational{fps, 1};
  x.video->gop_size = 2 * fps;
  av_opt_set(x.video->priv_data, "preset", "veryfast", 0);
  av_opt_set(x.video->priv_data, "crf", "21", 0);
  if (cabeceraGlobal) x.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(x.video, h264, nullptr) < 0 || avcodec_parameters_from_context(flujoVideo->codecpar, x.video) < 0)
    return fallar(error, "No se pudo abrir el codificador H.264.");
  flujoVideo->time_base = x.video->time_base;

  const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!aac) return fallar(error, "No hay codificador AAC disponible.");
  AVStream* flujoAudio = avformat_new_stream(x.salida, nullptr);
  x.audio = avcodec_alloc_context3(aac);
  if (!flujoAudio || !x.audio) return fallar(error, "No se pudo abrir el codificador AAC.");
  x.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
  x.audio->sample_rate = kMuestreo;
  av_channel_layout_default(&x.audio->ch_layout, 2);
  x.audio->bit_rate = 128000;
  x.audio->time_base = AVRational{1, kMuestreo};
  if (cabeceraGlobal) x.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(x.audio, aac, nullptr) < 0 || avcodec_parameters_from_context(flujoAudio->codecpar, x.audio) < 0)
    return fallar(error, "No se pudo abrir el codificador AAC.");
  flujoAudio->time_base = x.audio->time_base;
  const int A = x.audio->frame_size > 0 ? x.audio->frame_size : 1024;

  temporal = crearTemporal(ruta);
  if (temporal.empty() || avio_open(&x.salida->pb, temporal.c_str(), AVIO_FLAG_WRITE) < 0)
    return fallar(error, "No se pudo crear el archivo de salida.");
  x.abierto = true;
  if (avformat_write_header(x.salida, nullptr) < 0) return fallar(error, "No se pudo escribir el encabezado MP4.");

  for (AVFrame*& c : x.cuadrosVideo) {
    c = av_frame_alloc();
    if (!c) return fallar(error, "Sin memoria (video).");
    c->format = AV_PIX_FMT_YUV420P;
    c->width = W;
    c->height = H;
    if (av_frame_get_buffer(c, 0) < 0) return fallar(error, "Sin memoria (video).");
  }
  x.cuadroAudio = av_frame_alloc();
  if (!x.cuadroAudio) return fallar(error, "Sin memoria (audio).");
  x.cuadroAudio->format = AV_SAMPLE_FMT_FLTP;
  x.cuadroAudio->sample_rate = kMuestreo;
  av_channel_layout_default(&x.cuadroAudio->ch_layout, 2);
  x.cuadroAudio->nb_samples = A;
  if (av_frame_get_buffer(x.cuadroAudio, 0) < 0) return fallar(error, "Sin memoria (audio).");
  x.paquete = av_packet_alloc();
  if (!x.paquete) return fallar(error, "Sin memoria (video).");

  for (Recursos::Lienzo& l : x.lienzos) {
    l.superficie = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    l.cr = cairo_create(l.superficie);
    if (cairo_status(l.cr) != CAIRO_STATUS_SUCCESS) return fallar(error, "Sin memoria (video).");
    l.origen = av_frame_alloc();
    if (!l.origen) return fallar(error, "Sin memoria (video).");
    l.origen->format = AV_PIX_FMT_BGRA;
    l.origen->width = W;
    l.origen->height = H;
    l.origen->data[0] = cairo_image_surface_get_data(l.superficie);
    l.origen->linesize[0] = cairo_image_surface_get_stride(l.superficie);
  }
  for (SwsContext*& c : x.conversores) {
    c = crearConversor(W, H);
    if (!c) return fallar(error, "No se pudo crear el conversor de color.");
  }

  // The frames whose start lies before the end. The sum of the durations may land a hair above a
  // whole frame (102.80000000000001 s): that frame would start at the very end, outside the
  // file's edit list, and players would drop it.
  const double cuadrosExactos = total * fps;
  int64_t F = std::llround(cuadrosExactos);
  if (std::abs(cuadrosExactos - double(F)) > 1e-6) F = int64_t(std::ceil(cuadrosExactos));
  int64_t a = 0;

  // A still stretch of a slide gives the same picture frame after frame: it is drawn and converted
  // once, and the encoder gets the same frame again.
  std::vector<renderizador::EstadoElemento> estados, estadosPrevios;
  size_t segmentoPrevio = SIZE_MAX;
  auto mismoCuadro = [&](size_t k, const nucleo::Diapositiva& d, double local) {
    estados.clear();
    for (const nucleo::Elemento* e : d.elementosOrdenados())
      estados.push_back(renderizador::Renderizador::resolverEstado(*e, local, dims));
    const bool igual = k == segmentoPrevio && estados == estadosPrevios;
    segmentoPrevio = k;
    std::swap(estados, estadosPrevios);
    return igual;
  };

  // Draws frame `cuadro` into `l` unless it repeats the previous picture; tells which.
  auto dibujar = [&](int64_t cuadro, Recursos::Lienzo& l) {
    // Integer frame times: frame f starts at f / fps exactly, with no rounding drift.
    const double t = double(cuadro) / fps;
    size_t k = 0;
    double inicio = 0;
    for (; k < segmentos.size(); ++k) {
      if (inicio + segmentos[k].duracion > t) break;
      inicio += segmentos[k].duracion;
    }
    if (k == segmentos.size()) {
      k = segmentos.size() - 1;
      inicio -= segmentos[k].duracion;
    }
    const Segmento& s = segmentos[k];
    const double local = std::max(0.0, t - inicio);
    const nucleo::Diapositiva& d = p.diapositivas[s.diapositiva];
    bool repetido = false;
    if (s.transicion) segmentoPrevio = SIZE_MAX;
    else repetido = mismoCuadro(k, d, local);
    if (repetido) return true;
    // A background that is not opaque must not let the previous frame show through.
    cairo_save(l.cr);
    cairo_set_source_rgb(l.cr, 1, 1, 1);
    cairo_paint(l.cr);
    cairo_restore(l.cr);
    if (s.transicion) {
      r.dibujarTransicion(l.cr, p, d, p.diapositivas[s.diapositiva + 1], d.transicion, local / std::max(s.duracion, 0.01));
    } else {
      r.dibujarFrame(l.cr, p, d, local);
    }
    cairo_surface_flush(l.superficie);
    // Should drawing ever leave the context in error, the next frame starts from a fresh one.
    if (cairo_status(l.cr) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(l.cr);
      l.cr = cairo_create(l.superficie);
      segmentoPrevio = SIZE_MAX;
    }
    return false;
  };
  auto escribirAudio = [&] {
    if (av_frame_make_writable(x.cuadroAudio) < 0) return false;
    float* izq = reinterpret_cast<float*>(x.cuadroAudio->data[0]);
    float* der = reinterpret_cast<float*>(x.cuadroAudio->data[1]);
    for (int k = 0; k < A; ++k) {
      const int64_t i = a + k;
      izq[k] = i < largoMezcla ? mezcla[size_t(i) * 2] : 0.0f;
      der[k] = i < largoMezcla ? mezcla[size_t(i) * 2 + 1] : 0.0f;
    }
    x.cuadroAudio->pts = a;
    a += A;
    return escribirFrame(x.salida, x.audio, flujoAudio, x.cuadroAudio, x.paquete);
  };

  // The stages on threads of their own, in the order one thread would do them, so the file is the
  // same: this thread draws (the renderer and the progress callback, which runs the window's
  // events, stay here), two threads convert the colours of alternate pictures, and one encodes
  // each frame after the audio that comes before it. Pictures are numbered as drawn; picture c
  // lives in lienzo c mod 4 until converted and in converted frame c mod 4 until the encoder has
  // moved past it.
  struct Pedido {
    int64_t cuadro;
    int64_t imagen;  // the picture it shows
    bool nueva;      // false: the previous picture again
  };
  constexpr int64_t kLienzos = kRanuras;
  constexpr int64_t kConvertidos = kRanuras;
  struct Cola {
    std::mutex m;
    std::condition_variable cambio;
    std::deque<int64_t> aConvertir;  // new pictures
    std::deque<Pedido> aCodificar;   // every frame
    int64_t hecha[kRanuras];  // the picture each converted frame holds
    int64_t enCodificador = -1;  // the picture the encoder is at
    bool dibujoTerminado = false, parar = false, fallo = false;
  } cola;
  std::fill(std::begin(cola.hecha), std::end(cola.hecha), int64_t(-1));
  auto fallar_ = [&] {
    std::lock_guard<std::mutex> bloqueo(cola.m);
    cola.fallo = true;
    cola.cambio.notify_all();
  };
  auto convertir = [&](SwsContext* conversor) {
    for (;;) {
      int64_t c = 0;
      {
        std::unique_lock<std::mutex> bloqueo(cola.m);
        cola.cambio.wait(bloqueo, [&] { return cola.parar || cola.fallo || cola.dibujoTerminado || !cola.aConvertir.empty(); });
        if (cola.parar || cola.fallo || cola.aConvertir.empty()) return;
        c = cola.aConvertir.front();
        cola.aConvertir.pop_front();
        // Its frame must not be the one the encoder still sends.
        cola.cambio.wait(bloqueo, [&] { return cola.parar || cola.fallo || c < cola.enCodificador + kConvertidos; });
        if (cola.parar || cola.fallo) return;
      }
      AVFrame* destino = x.cuadrosVideo[c % kConvertidos];
      if (av_frame_make_writable(destino) < 0 || sws_scale_frame(conversor, destino, x.lienzos[c % kLienzos].origen) < 0)
        return fallar_();
      std::lock_guard<std::mutex> bloqueo(cola.m);
      cola.hecha[c % kConvertidos] = c;
      cola.cambio.notify_all();
    }
  };
  auto codificar = [&] {
    for (;;) {
      Pedido pedido{};
      {
        std::unique_lock<std::mutex> bloqueo(cola.m);
        cola.cambio.wait(bloqueo, [&] {
          return cola.parar || cola.fallo || (cola.dibujoTerminado && cola.aCodificar.empty()) ||
                 (!cola.aCodificar.empty() &&
                  cola.hecha[cola.aCodificar.front().imagen % kConvertidos] == cola.aCodificar.front().imagen);
        });
        if (cola.parar || cola.fallo || cola.aCodificar.empty()) return;
        pedido = cola.aCodificar.front();
        cola.aCodificar.pop_front();
        cola.enCodificador = pedido.imagen;
        cola.cambio.notify_all();
      }
      // Audio first, until it reaches this frame's time: a / 44100 < f / fps, in integers.
      while (a * fps < pedido.cuadro * kMuestreo && a < largoMezcla)
        if (!escribirAudio()) return fallar_();
      AVFrame* cuadro = x.cuadrosVideo[pedido.imagen % kConvertidos];
      cuadro->pts = pedido.cuadro;
      if (!escribirFrame(x.salida, x.video, flujoVideo, cuadro, x.paquete)) return fallar_();
    }
  };
  // Whatever the way out, the threads end before the resources they use.
  struct Hilos {
    Cola& cola;
    std::thread conversores[2], codificador;
    void terminar(bool parar) {
      {
        std::lock_guard<std::mutex> bloqueo(cola.m);
        (parar ? cola.parar : cola.dibujoTerminado) = true;
      }
      cola.cambio.notify_all();
      for (std::thread& h : conversores)
        if (h.joinable()) h.join();
      if (codificador.joinable()) codificador.join();
    }
    ~Hilos() { terminar(true); }
  } hilos{cola, {std::thread(convertir, x.conversores[0]), std::thread(convertir, x.conversores[1])}, std::thread(codificar)};

  int64_t dibujados = 0;
  // The callback is called as often as when one thread wrote each audio and video frame in turn:
  // once for each audio frame the encoding thread writes before frame f, then once for f.
  int64_t aAvisado = 0;
  auto avance = [&](int64_t hechos) {
    return progreso(std::min(0.05 + 0.95 * double(hechos) / double(std::max<int64_t>(F, 1)), 0.999));
  };
  for (int64_t f = 0; f < F; ++f) {
    for (; aAvisado * fps < f * kMuestreo && aAvisado < largoMezcla; aAvisado += A)
      if (!avance(f)) return false;
    Recursos::Lienzo& l = x.lienzos[dibujados % kLienzos];
    {
      // The picture drawn four pictures ago must have been converted before its surface is reused,
      // and the encoder stays a few frames behind at most, so that the progress (and a cancel)
      // follows the encoding even through still stretches that cost nothing to draw.
      std::unique_lock<std::mutex> bloqueo(cola.m);
      cola.cambio.wait(bloqueo, [&] {
        return cola.fallo || (cola.hecha[dibujados % kLienzos] >= dibujados - kLienzos &&
                              int64_t(cola.aCodificar.size()) < 2 * kRanuras);
      });
      if (cola.fallo) break;
    }
    const bool repetido = dibujar(f, l) && dibujados > 0;
    if (!repetido) ++dibujados;
    {
      std::lock_guard<std::mutex> bloqueo(cola.m);
      if (!repetido) cola.aConvertir.push_back(dibujados - 1);
      cola.aCodificar.push_back({f, dibujados - 1, !repetido});
    }
    cola.cambio.notify_all();
    if (!avance(f + 1)) return false;
  }
  hilos.terminar(false);
  if (cola.fallo) return fallar(error, "Falló la codificación.");
  while (a < largoMezcla) {
    if (!escribirAudio()) return fallar(error, "Falló la codificación.");
    if (!progreso(0.999)) return false;
  }
  escribirFrame(x.salida, x.video, flujoVideo, nullptr, x.paquete);
  escribirFrame(x.salida, x.audio, flujoAudio, nullptr, x.paquete);
  if (av_write_trailer(x.salida) < 0) return fallar(error, "No se pudo finalizar el archivo.");
  x.abierto = false;
  if (avio_closep(&x.salida->pb) < 0) return fallar(error, "No se pudo finalizar el archivo.");

  // One step: the target is either the old file or the new one, never missing.
  if (std::rename(temporal.c_str(), ruta.c_str()) != 0) return fallar(error, "No se pudo escribir el archivo final.");
  limpieza.conservar = true;
  progreso(1.0);
  return true;
}

}  // namespace exportacion
