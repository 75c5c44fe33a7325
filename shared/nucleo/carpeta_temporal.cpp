#include "shared/nucleo/carpeta_temporal.h"

#include "shared/nucleo/binario.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvani {
namespace {

// File names longer than this are refused by the file system (NAME_MAX on Linux).
constexpr size_t kMaxNombreArchivo = 255;

// A folder on the way to the autosave folder: made when missing; an existing one may be a link
// (home folders are often redirected) as long as it leads to a folder the user owns.
bool crearCarpeta(const std::string& ruta) {
  if (ruta.empty()) return false;
  struct stat st {};
  if (lstat(ruta.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    return S_ISLNK(st.st_mode) && stat(ruta.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
  }
  const size_t barra = ruta.find_last_of('/', ruta.size() > 1 ? ruta.size() - 2 : 0);
  if (barra != std::string::npos && barra > 0) crearCarpeta(ruta.substr(0, barra));
  return mkdir(ruta.c_str(), 0700) == 0 || errno == EEXIST;
}

// The autosave folder itself: a real folder (never a link), owned by the user and private, checked
// on the opened descriptor so what is checked is what is used.
bool carpetaPrivada(const std::string& ruta) {
  if (mkdir(ruta.c_str(), 0700) != 0 && errno != EEXIST) return false;
  const int fd = open(ruta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
  if (ok && (st.st_mode & 0777) != 0700) ok = fchmod(fd, 0700) == 0;
  close(fd);
  return ok;
}

uint32_t fnv1a(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Cuts at a UTF-8 character boundary so the shortened name stays valid text.
std::string cortarUtf8(const std::string& s, size_t max) {
  if (s.size() <= max) return s;
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

}  // namespace

std::string carpetaTemporal() {
  // Same answer as QStandardPaths::GenericCacheLocation on Linux, without pulling Qt into the cores.
  std::string base;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) return std::string();
    base = std::string(home) + "/.cache";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string zorvani = base + "/zorvani";
  const std::string carpeta = zorvani + "/temporal";
  if (!crearCarpeta(base) || !crearCarpeta(zorvani) || !carpetaPrivada(carpeta)) return std::string();
  return carpeta + "/";
}

std::string nombreBaseAutosave(const std::string& ruta) {
  if (ruta.empty()) return "sin_titulo";
  const size_t sep = ruta.find_last_of("/\\");
  std::string nombre = sep == std::string::npos ? ruta : ruta.substr(sep + 1);
  const size_t punto = nombre.find_last_of('.');
  if (punto != std::string::npos) nombre.resize(punto);
  return nombre.empty() ? "sin_titulo" : nombre;
}

std::string rutaAbsoluta(const std::string& ruta) {
  if (ruta.empty() || ruta[0] == '/') return ruta;
  char* cwd = getcwd(nullptr, 0);
  if (!cwd) return ruta;
  std::string absoluta = std::string(cwd) + "/" + ruta;
  std::free(cwd);
  return absoluta;
}

std::string rutaAutosave(const std::string& prefijo, const std::string& ruta, const std::string& extension,
                         int copia) {
  const std::string carpeta = carpetaTemporal();
  // Without a private folder there is no autosave: never a copy in the working or a shared folder.
  if (carpeta.empty()) return std::string();
  std::string base = nombreBaseAutosave(ruta);
  // Two files of one name in two folders must never share a copy: the hash of the whole
  // absolute path tells them apart (an untitled document has no path, so no hash).
  std::string marca;
  if (!ruta.empty()) {
    char hash[16];
    std::snprintf(hash, sizeof hash, "~%08x", fnv1a(rutaAbsoluta(ruta)));
    marca = hash;
  }
  if (copia > 1) marca += "_" + std::to_string(copia);
  // Room for the hash, a copy number up to "_999" and the lock file's ".lock" beside the copy, so
  // every copy of one document keeps the same shortened base name.
  const size_t reserva = (ruta.empty() ? 0 : 9) + 4 + 5;
  if (prefijo.size() + base.size() + extension.size() + reserva > kMaxNombreArchivo) {
    const size_t fijo = prefijo.size() + extension.size() + reserva;
    base = cortarUtf8(base, fijo < kMaxNombreArchivo ? kMaxNombreArchivo - fijo : 0);
  }
  return carpeta + prefijo + base + marca + extension;
}

bool archivoLegible(const std::string& ruta) {
  // A FIFO at the autosave path must not stop the program before its window shows.
  const int fd = abrirRegular(ruta);
  if (fd < 0) return false;
  close(fd);
  return true;
}

void borrarArchivo(const std::string& ruta) {
  if (!ruta.empty()) std::remove(ruta.c_str());
}

}  // namespace zorvani
