// The exports: a five-minute presentation to MP4 at 1280×720 and 30 fps, set against libx264
// alone encoding the same frames; peak memory of the mix of a 60-minute MP3 in a 60 s
// presentation and of the PDF of 100 slides (each measured in a child process of its own).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exportacion/mezcla_audio.h"
#include "foto_jpeg.h"
#include "exportacion/pdf.h"
#include "exportacion/video.h"
#include "nucleo/presentacion.h"
#include "renderizador/renderizador.h"

namespace {

// 30 slides of 10 s, every other one leaving with a fade: a title sliding in, a paragraph fading
// in, a picture and a shape.
nucleo::Presentacion cincoMinutos(int diapositivas = 30, int32_t duracion = 10) {
  nucleo::Presentacion p;
  p.diapositivas.resize(size_t(diapositivas));
  p.duracionTransicion = 0.7;
  uint64_t id = 1;
  for (int i = 0; i < diapositivas; ++i) {
    nucleo::Diapositiva& d = p.diapositivas[size_t(i)];
    d.duracion = duracion;
    d.fondo = 0xFFFFFFFF - uint32_t(i * 0x030201);
    d.transicion.tipo = i % 2;
    nucleo::Elemento titulo;
    titulo.id = id++;
    titulo.x = 80;
    titulo.y = 40;
    titulo.ancho = 1120;
    titulo.alto = 90;
    nucleo::ContenidoTexto t;
    t.rol = nucleo::RolTexto::Titulo1;
    nucleo::Fragmento f;
    f.texto = "El ciclo del agua, parte " + std::to_string(i + 1);
    f.tamano = 40;
    f.negrita = true;
    t.fragmentos.push_back(f);
    titulo.contenido = t;
    titulo.entrada.activa = true;
    titulo.entrada.tipo = 2;
    titulo.entrada.duracion = 0.8;
    d.elementos.push_back(titulo);
    nucleo::Elemento texto = titulo;
    texto.id = id++;
    texto.y = 150;
    texto.ancho = 560;
    texto.alto = 500;
    f.texto = "El agua se evapora de los océanos y los ríos, sube como vapor, se enfría en las nubes y "
              "vuelve a caer como lluvia o nieve sobre las montañas.\nDesde allí corre hacia el mar.";
    f.tamano = 22;
    f.negrita = false;
    t.rol = nucleo::RolTexto::Parrafo;
    t.fragmentos = {f};
    texto.contenido = t;
    texto.entrada.tipo = 1;
    texto.entrada.inicio = 1;
    texto.entrada.duracion = 1;
    d.elementos.push_back(texto);
    nucleo::Elemento imagen;
    imagen.id = id++;
    imagen.x = 680;
    imagen.y = 160;
    imagen.ancho = 520;
    imagen.alto = 390;
    nucleo::ContenidoImagen ci;
    ci.datos = fotoJpeg(1600, 1200, i);
    imagen.contenido = ci;
    d.elementos.push_back(imagen);
    nucleo::Elemento forma;
    forma.id = id++;
    forma.x = 1100;
    forma.y = 580;
    forma.ancho = 100;
    forma.alto = 100;
    forma.contenido = nucleo::ContenidoForma{nucleo::TipoForma::Estrella};
    forma.pistas.push_back({3, {{0, 0, nucleo::TipoInterpolacion::Lineal}, {10, 360, nucleo::TipoInterpolacion::Lineal}}});
    d.elementos.push_back(forma);
  }
  return p;
}

// Seconds of one export of `p` to a temporary file.
double exportar(benchmark::State& state, const nucleo::Presentacion& p) {
  renderizador::Renderizador r;
  r.inicializar();
  const std::string ruta = "/tmp/garuna_bench_" + std::to_string(getpid()) + ".mp4";
  std::string error;
  const auto t0 = std::chrono::steady_clock::now();
  if (!exportacion::exportarVideo(p, r, ruta, 30, [](double) { return true; }, error)) state.SkipWithError(error.c_str());
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::remove(ruta.c_str());
  return segundos;
}

// Arg 1: the star of every slide turns all the time, so no two frames are alike; arg 0: it stands
// still, so once the entries are over the frames of a slide repeat.
void BM_Video5Minutos(benchmark::State& state) {
  nucleo::Presentacion p = cincoMinutos();
  if (state.range(0) == 0) {
    for (nucleo::Diapositiva& d : p.diapositivas) {
      for (nucleo::Elemento& e : d.elementos) e.pistas.clear();
    }
  }
  double segundos = 0;
  for (auto _ : state) segundos = exportar(state, p);
  state.counters["cuadros_por_s"] = std::ceil(p.duracionTotal() * 30) / segundos;
  state.counters["veces_tiempo_real"] = p.duracionTotal() / segundos;
}
BENCHMARK(BM_Video5Minutos)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1);

// Two 5 s slides with a fade (321 frames): exported, and the same frames, rendered and converted
// beforehand, through libx264 alone with the export's settings.
nucleo::Presentacion dosDiapositivas() { return cincoMinutos(2, 5); }

void BM_VideoDosDiapositivas(benchmark::State& state) {
  const nucleo::Presentacion p = dosDiapositivas();
  double segundos = 0;
  for (auto _ : state) segundos = exportar(state, p);
  state.counters["cuadros_por_s"] = std::ceil(p.duracionTotal() * 30) / segundos;
}
BENCHMARK(BM_VideoDosDiapositivas)->Unit(benchmark::kSecond)->Iterations(3);

void BM_X264SoloMismosCuadros(benchmark::State& state) {
  const nucleo::Presentacion p = dosDiapositivas();
  renderizador::Renderizador r;
  r.inicializar();
  const int W = 1280, H = 720, fps = 30;
  // The frames as the export draws them: slide 0, the fade, slide 1.
  std::vector<AVFrame*> cuadros;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(s);
  SwsContext* sws = sws_getContext(W, H, AV_PIX_FMT_BGRA, W, H, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  const int64_t F = int64_t(std::ceil(p.duracionTotal() * fps));
  for (int64_t f = 0; f < F; ++f) {
    const double t = double(f) / fps;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (t < 5) r.dibujarFrame(cr, p, p.diapositivas[0], t);
    else if (t < 5.7) r.dibujarTransicion(cr, p, p.diapositivas[0], p.diapositivas[1], p.diapositivas[0].transicion, (t - 5) / 0.7);
    else r.dibujarFrame(cr, p, p.diapositivas[1], t - 5.7);
    cairo_surface_flush(s);
    AVFrame* fr = av_frame_alloc();
    fr->format = AV_PIX_FMT_YUV420P;
    fr->width = W;
    fr->height = H;
    av_frame_get_buffer(fr, 0);
    const uint8_t* origen[1] = {cairo_image_surface_get_data(s)};
    const int paso[1] = {cairo_image_surface_get_stride(s)};
    sws_scale(sws, origen, paso, 0, H, fr->data, fr->linesize);
    fr->pts = f;
    cuadros.push_back(fr);
  }
  sws_freeContext(sws);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  double segundos = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    AVCodecContext* c = avcodec_alloc_context3(h264);
    c->width = W;
    c->height = H;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = {1, fps};
    c->framerate = {fps, 1};
    c->gop_size = 2 * fps;
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    av_opt_set(c->priv_data, "crf", "21", 0);
    avcodec_open2(c, h264, nullptr);
    AVPacket* pkt = av_packet_alloc();
    for (AVFrame* fr : cuadros) {
      avcodec_send_frame(c, fr);
      while (avcodec_receive_packet(c, pkt) >= 0) av_packet_unref(pkt);
    }
    avcodec_send_frame(c, nullptr);
    while (avcodec_receive_packet(c, pkt) >= 0) av_packet_unref(pkt);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
    segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["cuadros_por_s"] = double(F) / segundos;
  for (AVFrame*& fr : cuadros) av_frame_free(&fr);
}
BENCHMARK(BM_X264SoloMismosCuadros)->Unit(benchmark::kSecond)->Iterations(3);

long rssKiB() {
  long paginas = 0, residentes = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &paginas, &residentes) != 2) residentes = 0;
    std::fclose(f);
  }
  return residentes * (sysconf(_SC_PAGESIZE) / 1024);
}

// How far `trabajo` raises the peak resident memory above what it started with, in MiB, run in a
// child process so that neither the benchmark's earlier work nor its own heap counts.
template <typename F>
double picoEnHijo(F trabajo) {
  int tubo[2];
  if (pipe(tubo) != 0) return -1;
  const pid_t hijo = fork();
  if (hijo == 0) {
    close(tubo[0]);
    const long antes = rssKiB();
    trabajo();
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    const long subida = uso.ru_maxrss - antes;
    if (write(tubo[1], &subida, sizeof subida) != sizeof subida) _exit(1);
    _exit(0);
  }
  close(tubo[1]);
  long subida = -1024;
  if (read(tubo[0], &subida, sizeof subida) != sizeof subida) subida = -1024;
  close(tubo[0]);
  int estado = 0;
  waitpid(hijo, &estado, 0);
  return subida / 1024.0;
}

void BM_PicoMezclaMp3De60Minutos(benchmark::State& state) {
  const std::string mp3 = "/tmp/garuna_bench_" + std::to_string(getpid()) + ".mp3";
  const std::string orden = "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=3600:sample_rate=44100 "
                            "-ac 2 -b:a 64k " + mp3;
  if (std::system(orden.c_str()) != 0) state.SkipWithError("ffmpeg");
  std::ifstream entrada(mp3, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
  nucleo::Presentacion p;
  p.diapositivas.resize(12);  // 60 s
  p.canales.resize(1);
  nucleo::ClipAudio clip;
  clip.datos = bytes;
  p.canales[0].clips.push_back(clip);
  double pico = 0;
  for (auto _ : state) {
    pico = picoEnHijo([&] {
      std::vector<float> mezcla;
      std::string error;
      exportacion::mezclarAudio(p, p.duracionTotal(), mezcla, error);
    });
  }
  state.counters["mp3_MiB"] = bytes.size() / 1048576.0;
  state.counters["pico_MiB"] = pico;
  std::remove(mp3.c_str());
}
BENCHMARK(BM_PicoMezclaMp3De60Minutos)->Unit(benchmark::kSecond)->Iterations(1);

// With the photos (arg 1) the renderer's picture cache holds every decoded photo (7.7 MB each);
// without them (arg 0) what is left is the export's own memory.
void BM_PicoPdfDe100Diapositivas(benchmark::State& state) {
  nucleo::Presentacion p = cincoMinutos(100);
  if (state.range(0) == 0) {
    for (nucleo::Diapositiva& d : p.diapositivas) {
      d.elementos.erase(std::remove_if(d.elementos.begin(), d.elementos.end(),
                                       [](const nucleo::Elemento& e) { return e.imagen() != nullptr; }),
                        d.elementos.end());
    }
  }
  const std::string ruta = "/tmp/garuna_bench_" + std::to_string(getpid()) + ".pdf";
  double pico = 0;
  for (auto _ : state) {
    pico = picoEnHijo([&] {
      renderizador::Renderizador r;
      r.inicializar();
      exportacion::exportarPdf(p, r, ruta);
    });
  }
  state.counters["pico_MiB"] = pico;
  std::ifstream pdf(ruta, std::ios::binary | std::ios::ate);
  state.counters["pdf_MiB"] = double(pdf.tellg()) / 1048576.0;
  std::remove(ruta.c_str());
}
BENCHMARK(BM_PicoPdfDe100Diapositivas)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
