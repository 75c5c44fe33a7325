#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <functional>

#include "hijo_limitado.h"

namespace prueba {

// The peak resident size of the calling process so far, in MiB. In a forked child it starts at what
// the parent held at the fork, so a case run apart measures what the case itself made resident.
inline size_t picoResidenteMiB() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return size_t(uso.ru_maxrss) / 1024;
}

// Runs `caso` apart (enHijoLimitado, under 2 GiB and an alarm); the child exits with 101 instead of
// the case's code when the case made more than `margenMiB` resident (where memory is measurable).
inline FinHijo enHijoSinCrecer(const std::function<int()>& caso, size_t margenMiB = 64, unsigned segundos = 20) {
  return enHijoLimitado(
      [&caso, margenMiB] {
        const size_t antes = picoResidenteMiB();
        const int codigo = caso();
        if (kMemoriaMedible && picoResidenteMiB() > antes + margenMiB) return 101;
        return codigo;
      },
      size_t(2) << 30, segundos);
}

}  // namespace prueba
