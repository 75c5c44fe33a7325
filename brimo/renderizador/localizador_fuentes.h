#pragma once

#include "shared/nucleo/localizador_fuentes.h"

namespace renderizador {

// The suite's one font locator (the presentation editor uses it too).
using zorvani::familiaCompatible;
using zorvani::LocalizadorFuentes;

}  // namespace renderizador
