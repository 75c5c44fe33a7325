#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zorvani {

// Saving never destroys the previous file: the bytes go to a fresh temporary file in the target's
// folder, and only a fully written, flushed and closed file is renamed over the target. Anything
// short of `confirmar()` returning true leaves the old file as it was and removes the temporary one.
class EscrituraSegura {
public:
  explicit EscrituraSegura(std::string destino);
  ~EscrituraSegura();
  EscrituraSegura(const EscrituraSegura&) = delete;
  EscrituraSegura& operator=(const EscrituraSegura&) = delete;

  bool abrir();
  FILE* archivo() const { return archivo_; }
  // Write through these so that one failed write fails the whole save.
  void escribir(const void* datos, size_t n);
  bool fallo() const { return fallo_; }
  // Bytes written so far, so a writer can refuse a file its reader would refuse.
  uint64_t escritos() const { return escritos_; }
  bool confirmar();
  void descartar();

private:
  std::string destino_;
  std::string temporal_;
  FILE* archivo_ = nullptr;
  bool fallo_ = false;
  uint64_t escritos_ = 0;
};

}  // namespace zorvani
