#include "shared/nucleo/binario.h"

#include <cstdio>
#include <sys/stat.h>

namespace zorvani {

bool leerArchivo(const std::string& ruta, std::vector<uint8_t>& bytes, bool& noAbre, uint64_t maximo) {
  noAbre = false;
  bytes.clear();
  FILE* f = std::fopen(ruta.c_str(), "rb");
  if (!f) {
    noAbre = true;
    return false;
  }
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > maximo) {
    std::fclose(f);
    noAbre = !S_ISREG(st.st_mode);
    return false;
  }
  bytes.resize(size_t(st.st_size));
  const size_t leidos = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  const bool bien = leidos == bytes.size() && !std::ferror(f);
  std::fclose(f);
  if (!bien) bytes.clear();
  return bien;
}

int guardarBytes(const std::string& ruta, const std::vector<uint8_t>& bytes) {
  EscrituraSegura salida(ruta);
  if (!salida.abrir()) return 1;
  salida.escribir(bytes.data(), bytes.size());
  return salida.confirmar() ? 0 : 3;
}

}  // namespace zorvani
