// Any bytes as an embedded audio clip: decoding gives samples or false, never crashes, hangs or
// opens anything but the bytes themselves.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "exportacion/mezcla_audio.h"
#include "nucleo/presentacion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  nucleo::ClipAudio clip;
  clip.datos = nucleo::BytesCompartidos(datos, tam);
  std::vector<float> salida;
  constexpr size_t kLimite = 10 * 44100;  // ten seconds, as the mix would ask of a short show
  const bool bien = exportacion::decodificarClip(clip, salida, kLimite);
  if (bien != !salida.empty() || salida.size() % 2 != 0 || salida.size() > 2 * kLimite) std::abort();
  return 0;
}
