#pragma once

#include <string>

namespace nucleo {
class Presentacion;
}

namespace editor {

// One undoable edit. Commands name slides by index and elements by id, never by pointer, so they
// survive other commands reallocating the lists. `aplicar` records afresh whatever `revertir` needs.
class Comando {
public:
  virtual ~Comando() = default;
  virtual void aplicar(nucleo::Presentacion& p) = 0;
  virtual void revertir(nucleo::Presentacion& p) = 0;
  virtual std::string nombre() const = 0;
  // Asked once before the first `aplicar`: a command that would put into the document what the
  // file reader refuses (oversized media, non-finite or empty geometry) is refused and never stored.
  virtual bool admisible(const nucleo::Presentacion& p) const {
    (void)p;
    return true;
  }
};

}  // namespace editor
