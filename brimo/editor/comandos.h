#pragma once

// Every undoable command of the word processor.
#include "editor/comandos_base.h"
#include "editor/comandos_nodos.h"
#include "editor/comandos_rango.h"
#include "editor/comandos_texto.h"
