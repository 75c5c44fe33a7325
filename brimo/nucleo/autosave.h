/*
 * Binds the shared autosave template to this program's document and serializer.
 */
#pragma once

#include "nucleo/documento.h"
#include "nucleo/serializador.h"
#include "shared/nucleo/autosave.h"

namespace nucleo {

// Named arrays, because a string literal cannot be a template argument.
inline constexpr char kPrefijoAutosave[] = "brimo_";
inline constexpr char kExtensionAutosave[] = ".brt";
using Autosave = AutosaveGenerico<Documento, Serializador, kPrefijoAutosave, kExtensionAutosave>;

}  // namespace nucleo
