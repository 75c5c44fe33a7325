#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nucleo {
class Presentacion;
struct ClipAudio;
}  // namespace nucleo

namespace exportacion {

inline constexpr int kMuestreo = 44100;

// The longest presentation the video export takes: its mix lives in memory whole, 8 bytes per
// sample frame (about 2.5 GB for two hours).
inline constexpr double kDuracionMaximaVideo = 2 * 3600;
inline constexpr char kMensajeDemasiadoLarga[] =
    "La presentación dura más de dos horas y no se puede exportar como video.";

// What FFmpeg reads a clip through: the stored bytes, never a file.
struct LecturaMem {
  const uint8_t* datos = nullptr;
  int64_t tamano = 0;
  int64_t pos = 0;
};
int leerMem(void* opaque, uint8_t* buf, int size);
int64_t buscarMem(void* opaque, int64_t offset, int whence);

// Decodes one clip into interleaved stereo float at 44 100 Hz, stopping once `limite` sample frames
// have come out. True when at least one sample came out.
bool decodificarClip(const nucleo::ClipAudio& clip, std::vector<float>& salida, size_t limite = SIZE_MAX);

// The soundtrack of `duracion` seconds: every clip at its start, scaled by its channel's volume,
// clamped to -1..1. False (with a Spanish message) when it would be too long or does not fit in memory.
bool mezclarAudio(const nucleo::Presentacion& p, double duracion, std::vector<float>& mezcla, std::string& error);

// trunc(ceil(duracion × 44 100)) sample frames.
size_t muestrasMezcla(double duracion);

}  // namespace exportacion
