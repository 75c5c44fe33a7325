#pragma once

#include <memory>
#include <string>

namespace nucleo {
struct Celda;
}

namespace editor {

// A sort key as Spanish readers order texts: case and accents count only after the letters
// ("álvarez" before "bruno", "Zoe" after both), "ñ" after "n", and the bytes break what is left
// of a tie, so the order is total and stable runs stay deterministic. Built once per row.
class ClaveTexto {
public:
  explicit ClaveTexto(const std::string& utf8);
  ~ClaveTexto();
  ClaveTexto(ClaveTexto&&) noexcept;
  ClaveTexto& operator=(ClaveTexto&&) noexcept;
  // < 0, 0 or > 0 as `this` sorts before, with or after `otra`.
  int comparar(const ClaveTexto& otra) const;

private:
  struct Datos;
  std::unique_ptr<Datos> d;
};

// The key of a row: a number, a text (the cell's text or a formula's cached text value; a logical
// or an error value by its shown text) or none (missing, empty, or a formula without a value).
struct ClaveOrden {
  enum class Clase { Numero, Texto, Ninguna } clase = Clase::Ninguna;
  double numero = 0;
  std::unique_ptr<ClaveTexto> texto;
};
ClaveOrden claveDeOrden(const nucleo::Celda* celda);
// Numbers before texts, both before rows without a key, whichever the direction.
bool claveVaAntes(const ClaveOrden& a, const ClaveOrden& b, bool ascendente);

}  // namespace editor
