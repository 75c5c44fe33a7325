#pragma once

#include "nucleo/serializador.h"
#include "shared/nucleo/autosave.h"

namespace nucleo {

inline constexpr char kPrefijoAutosave[] = "hexalvina_";
inline constexpr char kExtensionAutosave[] = ".hxt";
// A failed load of the copy leaves the open workbook as it was (Serializador::cargar).
using Autosave = AutosaveGenerico<Libro, Serializador, kPrefijoAutosave, kExtensionAutosave>;

}  // namespace nucleo
