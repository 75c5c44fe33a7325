#pragma once

#include <string>

#include "shared/nucleo/carpeta_temporal.h"

namespace nucleo {

// The autosave helpers of every editor. Each program instantiates it on its own document type and
// serializer (static `guardar(const Doc&, path)` and `cargar(path, Doc&)`), prefix and extension:
//   inline constexpr char kPrefijoAutosave[] = "brimo_";
//   using Autosave = AutosaveGenerico<Documento, Serializador, kPrefijoAutosave, kExtensionAutosave>;
template <class Doc, class Serializador, const char* Prefijo, const char* Extension>
struct AutosaveGenerico {
  // `copia` > 1 names the copies of instances that find the first held (shared/interfaz/reserva_autosave.h).
  static std::string generarRuta(const std::string& ruta, int copia = 1) {
    return zorvani::rutaAutosave(Prefijo, ruta, Extension, copia);
  }
  static int guardar(const Doc& doc, const std::string& rutaAutosave) {
    return Serializador::guardar(doc, rutaAutosave);
  }
  static int cargar(const std::string& rutaAutosave, Doc& doc) {
    return Serializador::cargar(rutaAutosave, doc);
  }
  static bool hayPendiente(const std::string& rutaAutosave) { return zorvani::archivoLegible(rutaAutosave); }
  static void descartar(const std::string& rutaAutosave) { zorvani::borrarArchivo(rutaAutosave); }
};

}  // namespace nucleo
