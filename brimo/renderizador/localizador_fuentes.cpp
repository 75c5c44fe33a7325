/*
 * Resolves a font family to a file path in two stages: the configured folders are probed for the
 * file name, and if that finds nothing a substitute family is looked up through fontconfig. buscar
 * drives both stages. The substitute table decides whether fontconfig is asked at all, so a family
 * absent from it can only be found in the folders.
 */
#include "renderizador/localizador_fuentes.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <cstring>
#include <utility>

namespace renderizador {
namespace {

// stat follows symbolic links, so a link to a regular file counts, while a directory or a missing
// path does not.
bool esArchivoRegular(const std::string& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string buscarConFontconfig(const std::string& familia) {
  if (!FcInit()) return {};
  std::string ruta;
  FcPattern* patron = FcPatternCreate();
  if (!patron) return {};
  FcPatternAddString(patron, FC_FAMILY, reinterpret_cast<const FcChar8*>(familia.c_str()));
  FcPatternAddInteger(patron, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(patron, FC_SLANT, FC_SLANT_ROMAN);
  // Both substitutions have to run before FcFontMatch, which expects a pattern already completed
  // by the configuration's rules and the defaults.
  FcConfigSubstitute(nullptr, patron, FcMatchPattern);
  FcDefaultSubstitute(patron);
  FcResult resultado = FcResultNoMatch;
  FcPattern* hallado = FcFontMatch(nullptr, patron, &resultado);
  if (hallado) {
    // fontconfig always answers something; only a match of that very family counts.
    bool mismaFamilia = false;
    FcChar8* nombre = nullptr;
    for (int i = 0; FcPatternGetString(hallado, FC_FAMILY, i, &nombre) == FcResultMatch; ++i) {
      // A font can carry several family names, so each one is compared, exactly and with case.
      if (familia == reinterpret_cast<const char*>(nombre)) mismaFamilia = true;
    }
    FcChar8* archivo = nullptr;
    if (mismaFamilia && FcPatternGetString(hallado, FC_FILE, 0, &archivo) == FcResultMatch) {
      // The string belongs to hallado, so it is copied before the pattern is destroyed.
      ruta = reinterpret_cast<const char*>(archivo);
    }
    FcPatternDestroy(hallado);
  }
  FcPatternDestroy(patron);
  return ruta;
}

}  // namespace

std::string familiaCompatible(const std::string& familia) {
  static const std::pair<const char*, const char*> kCompatibles[] = {
      {"Arial", "Liberation Sans"},   {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
      {"Calibri", "Carlito"},         {"Verdana", "DejaVu Sans"},              {"Tahoma", "DejaVu Sans"},
      {"Georgia", "DejaVu Serif"},    {"Comic Sans MS", "Comic Neue"},
  };
  for (const auto& [original, compatible] : kCompatibles) {
    if (familia == original) return compatible;
  }
  return {};
}

std::string LocalizadorFuentes::buscar(const std::string& familia, const std::string& archivo) const {
  // A file name containing a slash skips the folders but can still reach fontconfig.
  if (!archivo.empty() && archivo.find('/') == std::string::npos) {
    for (const std::string& carpeta : carpetas) {
      if (carpeta.empty()) continue;
      std::string ruta = carpeta;
      if (ruta.back() != '/') ruta += '/';
      ruta += archivo;
      if (esArchivoRegular(ruta)) return ruta;
    }
  }
  if (!usarFontconfig) return {};
  const std::string compatible = familiaCompatible(familia);
  return compatible.empty() ? std::string() : buscarConFontconfig(compatible);
}

}  // namespace renderizador
