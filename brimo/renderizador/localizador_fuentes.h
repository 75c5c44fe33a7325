#pragma once

#include <string>
#include <vector>

namespace renderizador {

// Finds the file of one of the font table's families: the program's own font folders first
// (looked up by the table's file name), then fontconfig for the metric-compatible family that
// Debian installs, accepted only when fontconfig's match carries exactly that family. A family
// name is only ever a lookup key, never part of a path.
struct LocalizadorFuentes {
  std::vector<std::string> carpetas;
  bool usarFontconfig = true;

  // Path of the font file, or empty when neither source has it.
  std::string buscar(const std::string& familia, const std::string& archivo) const;
};

// The metric-compatible Debian family for a family of the font table, or empty.
std::string familiaCompatible(const std::string& familia);

}  // namespace renderizador
