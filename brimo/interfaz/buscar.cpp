/*
 * Finds literal text in a document by walking sections, then their blocks, and searching
 * paragraphs and table cells one at a time, so a match never crosses from one paragraph to
 * another. Without case matching, needle and text go through the same folding, which keeps byte
 * offsets valid in the original.
 */
#include "interfaz/buscar.h"

#include <variant>

#include "nucleo/documento.h"

namespace interfaz {

std::string aMinusculaBuscar(const std::string& s) {
  std::string r = s;
  for (size_t i = 0; i < r.size(); ++i) {
    const uint8_t b = uint8_t(r[i]);
    if (b >= 0x41 && b <= 0x5A) {
      r[i] = char(b + 0x20);
    } else if (b == 0xC3 && i + 1 < r.size()) {  // a trailing 0xC3 has no second byte to read
      const uint8_t c = uint8_t(r[i + 1]);
      // É is C3 89 and becomes C3 A9. Excluded are 0x97 (×), which is no letter, and 0x9F (ß),
      // which is already lower case.
      if (c >= 0x80 && c <= 0x9E && c != 0x97) r[i + 1] = char(c + 0x20);
      ++i;
    }
  }
  return r;
}

namespace {

void buscarEn(const nucleo::Parrafo& p, const std::string& aguja, bool mayusculas, Coincidencia base,
              std::vector<Coincidencia>& r) {
  std::string texto;
  // Joining the runs lets a match span a change of formatting.
  for (const nucleo::Fragmento& f : p.fragmentos) texto += f.texto;
  if (!mayusculas) texto = aMinusculaBuscar(texto);
  // Stepping by the needle's length finds "aa" in "aaaa" at 0 and 2. An empty needle would never
  // advance, so the caller must filter it out.
  for (size_t pos = texto.find(aguja); pos != std::string::npos; pos = texto.find(aguja, pos + aguja.size())) {
    base.inicio = int32_t(pos);
    base.fin = int32_t(pos + aguja.size());
    r.push_back(base);
  }
}

}  // namespace

std::vector<Coincidencia> buscarCoincidencias(const nucleo::Documento& doc, const std::string& texto,
                                              bool coincidirMayusculas) {
  std::vector<Coincidencia> r;
  if (texto.empty()) return r;
  const std::string aguja = coincidirMayusculas ? texto : aMinusculaBuscar(texto);
  for (size_t s = 0; s < doc.secciones.size(); ++s) {
    const auto& nodos = doc.secciones[s].nodos;
    for (size_t n = 0; n < nodos.size(); ++n) {
      if (const auto* p = std::get_if<nucleo::Parrafo>(&nodos[n])) {
        buscarEn(*p, aguja, coincidirMayusculas, {int32_t(s), int32_t(n), -1, -1, 0, 0}, r);
      } else if (const auto* t = std::get_if<nucleo::NodoTabla>(&nodos[n])) {
        // Both the declared dimensions and the real vector sizes bound the loops, so a short row
        // is not read past its end.
        for (int32_t f = 0; f < t->filas && size_t(f) < t->celdas.size(); ++f)
          for (int32_t c = 0; c < t->columnas && size_t(c) < t->celdas[size_t(f)].size(); ++c) {
            const nucleo::CeldaTabla& celda = t->celdas[size_t(f)][size_t(c)];
            if (!celda.cubierta)
              buscarEn(celda.parrafo, aguja, coincidirMayusculas, {int32_t(s), int32_t(n), f, c, 0, 0}, r);
          }
      }
    }
  }
  return r;
}

}  // namespace interfaz
