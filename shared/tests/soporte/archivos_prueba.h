#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace prueba {

// A folder of its own under the temporary folder, removed with what it holds when it goes: a
// test run by hand twice, or beside another, finds none of the files of the other run.
struct CarpetaPropia {
  std::filesystem::path ruta;
  CarpetaPropia() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "velmora_prueba_XXXXXX").string();
    if (mkdtemp(plantilla.data())) ruta = plantilla;
  }
  ~CarpetaPropia() {
    std::error_code e;
    if (!ruta.empty()) std::filesystem::remove_all(ruta, e);
  }
  CarpetaPropia(const CarpetaPropia&) = delete;
  CarpetaPropia& operator=(const CarpetaPropia&) = delete;
};

// Gives the file at `ruta` the access and modification time `segundos` (since 1970).
inline bool fijarHora(const std::string& ruta, time_t segundos) {
  const timespec horas[2] = {{segundos, 0}, {segundos, 0}};
  return utimensat(AT_FDCWD, ruta.c_str(), horas, 0) == 0;
}

// `inicio`, then zeros up to `tam` bytes: a sparse file, so even gigabytes take no disk.
inline void escribirDisperso(const std::string& ruta, const std::vector<uint8_t>& inicio, uint64_t tam) {
  std::ofstream f(ruta, std::ios::binary);
  f.write(reinterpret_cast<const char*>(inicio.data()), std::streamsize(inicio.size()));
  f.seekp(std::streamoff(tam - 1));
  f.put('\0');
}

// A file whose bytes its format does not account for, made from the bytes of a valid one.
struct CasoSobrante {
  const char* nombre;
  std::vector<uint8_t> inicio;
  uint64_t tam;  // of the file on disk: zeros after `inicio`
};

// Its first 16 bytes (a valid header) then zeros to 1 GB, the whole file then zeros to 1 GB, and
// the file with one byte more.
inline std::vector<CasoSobrante> casosSobrantes(const std::vector<uint8_t>& valido) {
  constexpr uint64_t kUnGB = 1000000000;
  std::vector<uint8_t> unoDeMas = valido;
  unoDeMas.push_back(0);
  const uint64_t tamUnoDeMas = unoDeMas.size();
  return {{"header, then zeros to 1 GB", std::vector<uint8_t>(valido.begin(), valido.begin() + 16), kUnGB},
          {"a valid file, then zeros to 1 GB", valido, kUnGB},
          {"a valid file and one byte more", std::move(unoDeMas), tamUnoDeMas}};
}

}  // namespace prueba
