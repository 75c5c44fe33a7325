#include "importacion/zip.h"

#include <algorithm>

#include "shared/nucleo/binario.h"

namespace importacion {

namespace {

// Backslash and slash denote the same separator, in the archive's names and in the caller's.
std::string normalizarNombre(std::string nombre) {
  std::replace(nombre.begin(), nombre.end(), '\\', '/');
  return nombre;
}

}  // namespace

bool ArchivoZip::cargar(const std::string& ruta) {
  datos.clear();
  indice.clear();
  bool noAbre = false;
  // Sizes stay representable as a signed 32-bit position, as the offsets of the records are.
  if (!zorvani::leerArchivo(ruta, datos, noAbre, uint64_t(0x7FFFFFFF))) return false;
  return indexar();
}

bool ArchivoZip::cargarMemoria(const std::string& bytes) {
  datos.assign(bytes.begin(), bytes.end());
  indice.clear();
  return indexar();
}

bool ArchivoZip::indexar() {
  const zorvani::RecorridoZip r = zorvani::recorrerZip(datos.data(), datos.size(), [this](const zorvani::RegistroZip& reg) {
    // A later record of the same name replaces the earlier one.
    indice[normalizarNombre(reg.nombre)] = reg.entrada;
    return true;
  });
  return r == zorvani::RecorridoZip::Completo;
}

bool ArchivoZip::existe(const std::string& nombre) const { return indice.count(normalizarNombre(nombre)) > 0; }

bool ArchivoZip::extraer(const std::string& nombre, std::string& salida) const {
  const auto it = indice.find(normalizarNombre(nombre));
  if (it == indice.end()) return false;
  return zorvani::extraerEntradaZip(datos.data(), datos.size(), it->second, kMaximoEntrada,
                                    zorvani::AjusteZip::Rellenar, salida);
}

bool ArchivoZip::extraer(const std::string& nombre, std::vector<uint8_t>& salida) const {
  std::string temporal;
  if (!extraer(nombre, temporal)) return false;
  salida.assign(temporal.begin(), temporal.end());
  return true;
}

std::vector<std::string> ArchivoZip::entradas() const {
  std::vector<std::string> nombres;
  nombres.reserve(indice.size());
  for (const auto& [nombre, entrada] : indice) nombres.push_back(nombre);
  return nombres;
}

}  // namespace importacion
