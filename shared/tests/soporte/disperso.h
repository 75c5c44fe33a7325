#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace prueba {

// `inicio`, then zeros up to `tam` bytes: a sparse file, so even gigabytes take no disk.
inline void escribirDisperso(const std::string& ruta, const std::vector<uint8_t>& inicio, uint64_t tam) {
  std::ofstream f(ruta, std::ios::binary);
  f.write(reinterpret_cast<const char*>(inicio.data()), std::streamsize(inicio.size()));
  f.seekp(std::streamoff(tam - 1));
  f.put('\0');
}

}  // namespace prueba
