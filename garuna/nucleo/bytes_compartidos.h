#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace nucleo {

// The bytes of an embedded image or audio file. They are immutable once made, so copies of an
// element (undo records, clipboard, snapshots) share one buffer: copying a BytesCompartidos copies a
// pointer, never the bytes. Changing the media means assigning new bytes (asignar or operator=), which
// leaves every other copy untouched — copy-on-write with the write being a whole replacement.
//
// The buffer may also be a slice of a larger block (a loaded file): the loader hands each blob a view
// into the bytes it read, so loading copies no media at all.
class BytesCompartidos {
public:
  BytesCompartidos() = default;
  // Implicit on purpose: `imagen.datos = std::move(bytes);` is the ordinary way to fill it.
  BytesCompartidos(std::vector<uint8_t> bytes);  // NOLINT(google-explicit-constructor)
  BytesCompartidos(const uint8_t* datos, size_t tam);
  // A view of `tam` bytes at `datos`, kept alive by `duenio`.
  BytesCompartidos(std::shared_ptr<const void> duenio, const uint8_t* datos, size_t tam);

  const uint8_t* data() const { return datos_.get(); }
  size_t size() const { return tam_; }
  bool empty() const { return tam_ == 0; }
  const uint8_t* begin() const { return datos_.get(); }
  const uint8_t* end() const { return datos_.get() + tam_; }
  uint8_t operator[](size_t i) const { return datos_.get()[i]; }

  void asignar(std::vector<uint8_t> bytes) { *this = BytesCompartidos(std::move(bytes)); }
  void clear() { *this = BytesCompartidos(); }
  std::vector<uint8_t> copia() const { return std::vector<uint8_t>(begin(), end()); }

  // True when both share the same buffer (a cheap check the tests and benchmarks use).
  bool comparteCon(const BytesCompartidos& otro) const {
    return tam_ == otro.tam_ && datos_.get() == otro.datos_.get();
  }

  friend bool operator==(const BytesCompartidos& a, const BytesCompartidos& b);
  friend bool operator!=(const BytesCompartidos& a, const BytesCompartidos& b) { return !(a == b); }

private:
  std::shared_ptr<const uint8_t> datos_;
  size_t tam_ = 0;
};

}  // namespace nucleo
