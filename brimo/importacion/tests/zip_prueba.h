#pragma once

// The ZIP builder of the tests lives with the shared reader.
#include "shared/tests/soporte/zip_prueba.h"
