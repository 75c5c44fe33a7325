/*
 * Saves a file by way of a temporary sibling: abrir creates it, escribir appends to it and
 * remembers any failure in fallo_, and confirmar flushes, syncs, sets the mode, closes and renames
 * it over the target. The calls must come in that order. A non-empty temporal_ marks a file still
 * to be removed, which descartar does; the destructor and abrir run it too.
 */
#include "shared/nucleo/escritura_segura.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zorvani {
namespace {

std::string carpetaDe(const std::string& ruta) {
  const size_t sep = ruta.find_last_of('/');
  if (sep == std::string::npos) return ".";
  if (sep == 0) return "/";
  return ruta.substr(0, sep);
}

// An existing regular target passes on its own permission bits, because mkostemp creates the
// temporary as 0600 and the rename would carry that mode over. A new file gets the usual mode:
// with a umask of 022, 0666 & ~022 gives 0644.
mode_t modoNuevo(const std::string& destino) {
  struct stat st {};
  if (stat(destino.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  // Files in a private folder (the autosave folder) stay owner-only.
  if (stat(carpetaDe(destino).c_str(), &st) == 0 && (st.st_mode & 077) == 0) return 0600;
  // The umask can only be read by setting it, so it is put back at once.
  const mode_t mascara = umask(0);
  umask(mascara);
  return 0666 & ~mascara;
}

}  // namespace

EscrituraSegura::EscrituraSegura(std::string destino) : destino_(std::move(destino)) {}

EscrituraSegura::~EscrituraSegura() { descartar(); }

bool EscrituraSegura::abrir() {
  descartar();
  if (destino_.empty()) return false;
  std::string plantilla = destino_ + ".tmp-XXXXXX";
  const int fd = mkostemp(plantilla.data(), O_CLOEXEC);
  if (fd < 0) return false;
  archivo_ = fdopen(fd, "wb");
  if (!archivo_) {
    close(fd);
    unlink(plantilla.c_str());
    return false;
  }
  temporal_ = plantilla;
  fallo_ = false;
  return true;
}

void EscrituraSegura::escribir(const void* datos, size_t n) {
  if (fallo_ || !archivo_) {
    fallo_ = true;
    return;
  }
  if (n && std::fwrite(datos, 1, n, archivo_) != n) fallo_ = true;
  escritos_ += n;
}

bool EscrituraSegura::confirmar() {
  if (!archivo_) return false;
  bool bien = !fallo_ && std::fflush(archivo_) == 0 && !std::ferror(archivo_);
  // The bytes must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete data.
  bien = bien && fsync(fileno(archivo_)) == 0;
  bien = bien && fchmod(fileno(archivo_), modoNuevo(destino_)) == 0;
  const bool cerrado = std::fclose(archivo_) == 0;
  archivo_ = nullptr;
  // rename replaces a link at the target instead of writing through it.
  if (bien && cerrado && std::rename(temporal_.c_str(), destino_.c_str()) == 0) {
    temporal_.clear();
    return true;
  }
  unlink(temporal_.c_str());
  temporal_.clear();
  return false;
}

void EscrituraSegura::descartar() {
  if (archivo_) {
    std::fclose(archivo_);
    archivo_ = nullptr;
  }
  if (!temporal_.empty()) {
    unlink(temporal_.c_str());
    temporal_.clear();
  }
}

}  // namespace zorvani
