#include "shared/nucleo/binario.h"

#include <cerrno>
#include <fcntl.h>
#include <algorithm>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvani {

namespace {

// Large enough that records cost few reads, small enough that a hostile size costs nothing.
constexpr size_t kBufferLector = 64 * 1024;

// Reads exactly `n` bytes; false at the end of the file or on an error.
bool leerTodo(int fd, uint8_t* destino, size_t n) {
  while (n > 0) {
    const ssize_t leidos = read(fd, destino, n);
    if (leidos < 0 && errno == EINTR) continue;
    if (leidos <= 0) return false;
    destino += leidos;
    n -= size_t(leidos);
  }
  return true;
}

}  // namespace

bool leerArchivo(const std::string& ruta, std::vector<uint8_t>& bytes, bool& noAbre, uint64_t maximo) {
  bytes.clear();
  // Non-blocking, so a FIFO or a device named as a document cannot stop the program at open; the
  // type is checked on the opened descriptor, never on a path that can change in between.
  uint64_t tam = 0;
  const int fd = abrirParaLeer(ruta, tam, noAbre, maximo);
  if (fd < 0) return false;
  bool bien = true;
  try {
    bytes.resize(size_t(tam));
  } catch (const std::bad_alloc&) {
    bien = false;
  }
  bien = bien && leerTodo(fd, bytes.data(), bytes.size());
  close(fd);
  if (!bien) std::vector<uint8_t>().swap(bytes);
  return bien;
}

LectorBinario::LectorBinario(int fd, uint64_t tam) : p_(nullptr), fin_(nullptr), fd_(fd), enArchivo_(tam) {
  if (fd < 0) bien_ = false;
}

bool LectorBinario::rellenar(size_t n) {
  const size_t enBuffer = size_t(fin_ - p_);
  if (fd_ < 0 || n - enBuffer > enArchivo_) return bien_ = false;
  // Only small reads come here (fixed-size fields); long runs go straight to their destination.
  if (buffer_.size() < kBufferLector) buffer_.resize(kBufferLector);
  if (enBuffer) std::memmove(buffer_.data(), p_, enBuffer);
  const size_t pedir = size_t(std::min<uint64_t>(enArchivo_, buffer_.size() - enBuffer));
  if (!leerTodo(fd_, buffer_.data() + enBuffer, pedir)) return bien_ = false;
  enArchivo_ -= pedir;
  p_ = buffer_.data();
  fin_ = p_ + enBuffer + pedir;
  if (size_t(fin_ - p_) < n) return bien_ = false;
  return true;
}

bool LectorBinario::bytesLentos(void* destino, size_t n) {
  if (n > restante()) return bien_ = false;
  const size_t enBuffer = size_t(fin_ - p_);
  auto* d = static_cast<uint8_t*>(destino);
  if (enBuffer) std::memcpy(d, p_, enBuffer);
  p_ = fin_;
  const size_t falta = n - enBuffer;
  if (falta < kBufferLector / 2) {
    if (!rellenar(falta)) return false;
    std::memcpy(d + enBuffer, p_, falta);
    p_ += falta;
    return true;
  }
  if (!leerTodo(fd_, d + enBuffer, falta)) return bien_ = false;
  enArchivo_ -= falta;
  return true;
}

bool LectorBinario::saltarLento(size_t n) {
  if (n > restante()) return bien_ = false;
  const size_t falta = n - size_t(fin_ - p_);
  p_ = fin_;
  if (lseek(fd_, off_t(falta), SEEK_CUR) < 0) return bien_ = false;
  enArchivo_ -= falta;
  return true;
}

int abrirParaLeer(const std::string& ruta, uint64_t& tam, bool& noAbre, uint64_t maximo) {
  noAbre = false;
  tam = 0;
  const int fd = abrirRegular(ruta);
  if (fd < 0) {
    noAbre = true;
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || uint64_t(st.st_size) > maximo) {
    close(fd);
    return -1;
  }
  tam = uint64_t(st.st_size);
  return fd;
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
