#include "nucleo/serializador.h"

#include "shared/nucleo/escritura_segura.h"

namespace nucleo {

void SalidaPresentacion::bloque(const uint8_t*, size_t) {}
void SalidaPresentacion::volcar(bool) {}
bool SalidaPresentacion::fallo() const { return true; }

int Serializador::guardar(const Presentacion&, const std::string& ruta) { return ruta.empty() ? 5 : 3; }
int Serializador::cargar(const std::string&, Presentacion&) { return 1; }
int Serializador::cargarMemoria(std::shared_ptr<const std::vector<uint8_t>>, Presentacion&) { return 2; }
int Serializador::cargarMemoria(const uint8_t*, size_t, Presentacion&) { return 2; }
bool Serializador::serializar(const Presentacion&, std::vector<uint8_t>&) { return false; }
bool Serializador::escribirString(SalidaPresentacion&, const std::string&) { return false; }
bool Serializador::escribirBlob(SalidaPresentacion&, const BytesCompartidos&) { return false; }
bool Serializador::escribirAnimacion(SalidaPresentacion&, const AnimacionEntradaSalida&) { return false; }
bool Serializador::escribirElemento(SalidaPresentacion&, const Elemento&) { return false; }
bool Serializador::escribirDiapositiva(SalidaPresentacion&, const Diapositiva&) { return false; }
bool Serializador::escribirCanal(SalidaPresentacion&, const CanalAudio&) { return false; }
bool Serializador::leerString(Entrada&, std::string&) { return false; }
bool Serializador::leerBlob(Entrada&, BytesCompartidos&) { return false; }
bool Serializador::leerAnimacion(Entrada&, AnimacionEntradaSalida&, uint32_t) { return false; }
bool Serializador::leerElemento(Entrada&, Elemento&, uint32_t) { return false; }
bool Serializador::leerDiapositiva(Entrada&, Diapositiva&, uint32_t) { return false; }
bool Serializador::leerCanal(Entrada&, CanalAudio&, uint32_t) { return false; }
void Serializador::normalizar(Presentacion&) {}

}  // namespace nucleo
