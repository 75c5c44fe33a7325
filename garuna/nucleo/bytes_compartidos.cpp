/*
 * Builds shared byte buffers from a vector, a copied range or a view into another owner's block,
 * and compares them by content.
 */
#include "nucleo/bytes_compartidos.h"

#include <cstring>
#include <utility>

namespace nucleo {

BytesCompartidos::BytesCompartidos(std::vector<uint8_t> bytes) {
  // Empty input leaves a null pointer and size 0.
  if (bytes.empty()) return;
  auto dueno = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  tam_ = dueno->size();
  // This shared_ptr points at the bytes but owns the whole vector, which lives until the last copy
  // goes.
  datos_ = std::shared_ptr<const uint8_t>(dueno, dueno->data());
}

BytesCompartidos::BytesCompartidos(const uint8_t* datos, size_t tam)
    : BytesCompartidos(std::vector<uint8_t>(datos, datos + tam)) {}

BytesCompartidos::BytesCompartidos(std::shared_ptr<const void> duenio, const uint8_t* datos, size_t tam) {
  if (tam == 0) return;
  tam_ = tam;
  datos_ = std::shared_ptr<const uint8_t>(std::move(duenio), datos);
}

bool operator==(const BytesCompartidos& a, const BytesCompartidos& b) {
  if (a.tam_ != b.tam_) return false;
  // Shared buffers need no byte comparison, and empty ones never reach memcmp with a null pointer.
  if (a.tam_ == 0 || a.datos_.get() == b.datos_.get()) return true;
  return std::memcmp(a.datos_.get(), b.datos_.get(), a.tam_) == 0;
}

}  // namespace nucleo
