#pragma once

#include <sys/resource.h>

#include <cstddef>

namespace prueba {

// The peak resident size of the calling process so far, in MiB. In a forked child it starts at what
// the parent held at the fork, so a case run apart measures what the case itself made resident.
inline size_t picoResidenteMiB() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return size_t(uso.ru_maxrss) / 1024;
}

}  // namespace prueba
