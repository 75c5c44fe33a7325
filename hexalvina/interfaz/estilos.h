#pragma once

namespace interfaz {

// The two application style sheets (UTF-8): orange on cream, and orange on deep brown.
extern const char kEstiloClaro[];
extern const char kEstiloOscuro[];

}  // namespace interfaz
