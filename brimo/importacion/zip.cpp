#include "importacion/zip.h"

#include <vector>

#include "shared/nucleo/binario.h"
#include "shared/nucleo/zip.h"

namespace importacion {

bool extraerDeZipMemoria(const uint8_t* datos, size_t tam, const std::string& nombreEntrada,
                         std::string& salida, uint64_t maximo) {
  // The first record of that exact name is the entry; a damaged record before it fails the archive.
  zorvani::EntradaZip entrada;
  const zorvani::RecorridoZip r = zorvani::recorrerZip(datos, tam, [&](const zorvani::RegistroZip& reg) {
    if (!reg.nombreCompleto || reg.nombre != nombreEntrada) return true;
    entrada = reg.entrada;
    return false;
  });
  if (r != zorvani::RecorridoZip::Detenido) return false;
  return zorvani::extraerEntradaZip(datos, tam, entrada, maximo, zorvani::AjusteZip::Exacto, salida);
}

bool extraerDeZip(const std::string& rutaZip, const std::string& nombreEntrada, std::string& salida) {
  std::vector<uint8_t> bytes;
  bool noAbre = false;
  // A package bigger than this is no document we could show; refuse it before reading it all.
  if (!zorvani::leerArchivo(rutaZip, bytes, noAbre, uint64_t(1) << 31) || bytes.empty())
    return false;
  return extraerDeZipMemoria(bytes.data(), bytes.size(), nombreEntrada, salida);
}

}  // namespace importacion
