#include "shared/nucleo/binario.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvani {

bool leerArchivo(const std::string& ruta, std::vector<uint8_t>& bytes, bool& noAbre, uint64_t maximo) {
  noAbre = false;
  bytes.clear();
  // Non-blocking, so a FIFO or a device named as a document cannot stop the program at open; the
  // type is checked on the opened descriptor, never on a path that can change in between.
  const int fd = abrirRegular(ruta);
  if (fd < 0) {
    noAbre = true;
    return false;
  }
  struct stat st {};
  bool bien = fstat(fd, &st) == 0 && uint64_t(st.st_size) <= maximo;
  try {
    if (bien) bytes.resize(size_t(st.st_size));
  } catch (const std::bad_alloc&) {
    bien = false;
  }
  for (size_t leidos = 0; bien && leidos < bytes.size();) {
    const ssize_t n = read(fd, bytes.data() + leidos, bytes.size() - leidos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) bien = false;
    else leidos += size_t(n);
  }
  close(fd);
  if (!bien) std::vector<uint8_t>().swap(bytes);
  return bien;
}

int abrirRegular(const std::string& ruta, MotivoApertura* motivo) {
  MotivoApertura m = MotivoApertura::Bien;
  int fd = ruta.empty() ? -1 : open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = ruta.empty() ? ENOENT : errno;
    m = error == ENOENT || error == ENOTDIR ? MotivoApertura::NoExiste
        : error == EACCES || error == EPERM ? MotivoApertura::SinPermiso
                                            : MotivoApertura::Otro;
  } else {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      fd = -1;
      m = MotivoApertura::NoEsArchivo;
    }
  }
  if (motivo) *motivo = m;
  return fd;
}

int guardarBytes(const std::string& ruta, const std::vector<uint8_t>& bytes) {
  EscrituraSegura salida(ruta);
  if (!salida.abrir()) return 1;
  salida.escribir(bytes.data(), bytes.size());
  return salida.confirmar() ? 0 : 3;
}

}  // namespace zorvani
