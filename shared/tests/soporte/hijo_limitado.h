#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <functional>

namespace prueba {

// What became of a hostile case run apart: its exit code, or the signal that ended it (SIGALRM:
// it hung; SIGABRT: it aborted, e.g. an escaped std::bad_alloc).
struct FinHijo {
  int codigo = -1;
  int senal = 0;
  bool termino() const { return senal == 0; }
};

// Runs `caso` in a forked child under an address-space limit of `limiteBytes` (0: none) and an
// alarm of `segundos`; the child exits with what `caso` returns. A reader that hangs, aborts or
// allocates past the limit shows here instead of taking the test program down.
inline FinHijo enHijoLimitado(const std::function<int()>& caso, size_t limiteBytes, unsigned segundos = 20) {
#if defined(__SANITIZE_ADDRESS__)
  limiteBytes = 0;  // the sanitizer's shadow memory needs terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  limiteBytes = 0;
#endif
#endif
  const pid_t pid = fork();
  if (pid == 0) {
    if (limiteBytes) {
      const rlimit limite{limiteBytes, limiteBytes};
      setrlimit(RLIMIT_AS, &limite);
    }
    alarm(segundos);
    _exit(caso());
  }
  FinHijo fin;
  int estado = 0;
  if (pid < 0 || waitpid(pid, &estado, 0) != pid) return fin;
  if (WIFEXITED(estado)) fin.codigo = WEXITSTATUS(estado);
  else if (WIFSIGNALED(estado)) fin.senal = WTERMSIG(estado);
  return fin;
}

}  // namespace prueba
