#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "corrector/corrector.h"

namespace nucleo {
class Documento;
}

namespace corrector {

// The marks of a document kept from one analysis to the next: only the blocks whose text changed
// since are analysed again, so the pass after a keystroke costs about one paragraph, not the
// whole document. Anything else the marks depend on (the style checks, the personal and ignored
// words, the sections) changing makes it analyse everything.
class Revision {
public:
  // Brings `marcas`, the result of the previous call (or anything after `olvidar`), up to date
  // with `documento`, as `Corrector::analizar` would give it now. `copia`, when given, ends equal
  // to `marcas`: a copy left as the previous call made it gets the same few changes, anything
  // else is assigned whole.
  void actualizar(const Corrector& corrector, const nucleo::Documento& documento, bool estilo,
                  std::vector<Marca>& marcas, std::vector<Marca>* copia = nullptr);
  void olvidar() { valida_ = false; }

private:
  bool valida_ = false;
  bool estilo_ = false;
  std::set<std::string> personal_, ignoradas_;
  std::vector<std::vector<uint64_t>> huellas_;  // per section and block, of the text analysed
  std::set<std::string> pendientes_;            // misspellings still waiting for their suggestions
  const Marca* datosCopia_ = nullptr;           // the copy as the last call left it
  size_t tamanoCopia_ = 0;
};

}  // namespace corrector
