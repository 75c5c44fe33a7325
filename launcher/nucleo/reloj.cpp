/*
 * Holds one replaceable time source in a function-local static; while it is empty, ahoraLocal
 * reads the system clock.
 */
#include "nucleo/reloj.h"

namespace velmora {

namespace {
std::function<QDateTime()>& fuenteActual() {
  static std::function<QDateTime()> fuente;
  return fuente;
}
}  // namespace

QDateTime ahoraLocal() {
  const auto& fuente = fuenteActual();
  return fuente ? fuente() : QDateTime::currentDateTime();
}

void fijarReloj(std::function<QDateTime()> fuente) { fuenteActual() = std::move(fuente); }

}  // namespace velmora
