#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nucleo/presentacion.h"
#include "shared/nucleo/autosave.h"
#include "shared/nucleo/binario.h"

namespace zorvani {
class EscrituraSegura;
}

namespace nucleo {

// Where the writers put their bytes: fields gather in a small buffer that goes to the file (or to a
// byte vector) in chunks; image and audio bytes go straight through, never copied into the buffer.
class SalidaPresentacion {
public:
  explicit SalidaPresentacion(zorvani::EscrituraSegura* archivo) : archivo_(archivo) {}
  explicit SalidaPresentacion(std::vector<uint8_t>* memoria) : memoria_(memoria) {}

  zorvani::EscritorBinario& campos() { return campos_; }
  void bloque(const uint8_t* datos, size_t n);
  // Sends whatever the buffer holds; called between records and at the end.
  void volcar(bool forzar = false);
  bool fallo() const;

private:
  zorvani::EscrituraSegura* archivo_ = nullptr;
  std::vector<uint8_t>* memoria_ = nullptr;
  zorvani::EscritorBinario campos_;
};

// The presentation file: "GRN1", version 1, little-endian, media embedded.
// Codes: 0 bien, 1 no se puede abrir, 2 no es una presentación legible, 3 error de escritura,
// 5 ruta vacía.
class Serializador {
public:
  static constexpr uint32_t kVersion = 1;
  // The largest file read or written (1 GiB, room for many media blobs of kLimiteArchivo); a
  // bigger one is refused before it is read.
  static constexpr uint64_t kMaxBytesPresentacion = uint64_t(1) << 30;

  // Writes through a temporary file in the same folder renamed over `ruta` in one step: on any
  // failure the previous file is untouched. Content past kLimiteArchivo is refused with 3.
  static int guardar(const Presentacion& presentacion, const std::string& ruta);
  // Reads into a fresh presentation and moves it into `destino` only on success; on any failure
  // `destino` is exactly as it was.
  static int cargar(const std::string& ruta, Presentacion& destino);

  // The same reading over bytes in memory: 0 or 2. The loaded media are views into `bytes`.
  static int cargarMemoria(std::shared_ptr<const std::vector<uint8_t>> bytes, Presentacion& destino);
  static int cargarMemoria(const uint8_t* datos, size_t tam, Presentacion& destino);
  // The file's bytes in memory; false when a count or length passes kLimiteArchivo.
  static bool serializar(const Presentacion& presentacion, std::vector<uint8_t>& bytes);

  // Record writers and readers; each returns false at the first failure.
  static bool escribirString(SalidaPresentacion& s, const std::string& cadena);
  static bool escribirBlob(SalidaPresentacion& s, const BytesCompartidos& datos);
  static bool escribirAnimacion(SalidaPresentacion& s, const AnimacionEntradaSalida& a);
  static bool escribirElemento(SalidaPresentacion& s, const Elemento& e);
  static bool escribirDiapositiva(SalidaPresentacion& s, const Diapositiva& d);
  static bool escribirCanal(SalidaPresentacion& s, const CanalAudio& c);

  // `duenio` keeps the bytes under `lector` alive; blobs become views into them.
  struct Entrada {
    zorvani::LectorBinario& lector;
    std::shared_ptr<const void> duenio;
  };
  static bool leerString(Entrada& e, std::string& cadena);
  static bool leerBlob(Entrada& e, BytesCompartidos& datos);
  static bool leerAnimacion(Entrada& e, AnimacionEntradaSalida& a, uint32_t version);
  static bool leerElemento(Entrada& e, Elemento& el, uint32_t version);
  static bool leerDiapositiva(Entrada& e, Diapositiva& d, uint32_t version);
  static bool leerCanal(Entrada& e, CanalAudio& c, uint32_t version);

  // After a load: replaces non-finite or impossible numbers with values the editor could have
  // produced, and gives fresh ids to elements whose id is 0 or repeated; siguienteId ends above
  // every id in use.
  static void normalizar(Presentacion& p);
};

inline constexpr char kPrefijoAutosave[] = "garuna_";
inline constexpr char kExtensionAutosave[] = ".grt";
using Autosave = AutosaveGenerico<Presentacion, Serializador, kPrefijoAutosave, kExtensionAutosave>;

}  // namespace nucleo
