#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace prueba {

// Run as root (a container, the build machine), file modes do not stop anything: this drops the
// capabilities that override them, for the rest of the calling process. Call it in a child
// (prueba::enHijoLimitado). True when modes now hold.
inline bool sinSaltarPermisos() {
  if (geteuid() != 0) return true;
  __user_cap_header_struct cabecera{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct datos[2]{};
  if (syscall(SYS_capget, &cabecera, datos) != 0) return false;
  const unsigned quitar = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
  datos[0].effective &= ~quitar;
  return syscall(SYS_capset, &cabecera, datos) == 0;
}

}  // namespace prueba
