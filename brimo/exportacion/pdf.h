#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/nucleo/escritura_segura.h"

namespace exportacion {

// One page image ready for the PDF: its samples deflated, one grey byte a pixel when the page
// holds no colour, three otherwise; lossless, so text stays as sharp as it was drawn.
struct PaginaPdf {
  int ancho = 0, alto = 0;         // pixels
  double anchoPt = 0, altoPt = 0;  // the PDF page the image covers
  bool gris = true;
  std::vector<uint8_t> datos;  // zlib stream of the rows, top first
};

// From `ancho` × `alto` ARGB pixels (alpha ignored). Empty `datos` when compression fails.
PaginaPdf comprimirPagina(const uint32_t* argb, int ancho, int alto);

// A PDF of one full-page image per page, written as the pages arrive: only the page tree waits
// for the end. Beside the target until `terminar`, which renames it over the target.
class EscritorPdf {
public:
  explicit EscritorPdf(std::string ruta) : salida_(std::move(ruta)) {}
  bool abrir();
  void agregar(const PaginaPdf& pagina);
  bool terminar();
  int paginas() const { return int(paginas_.size()); }

private:
  void objeto(int numero);
  void texto(const std::string& s);

  zorvani::EscrituraSegura salida_;
  std::vector<uint64_t> posiciones_;  // of object n at index n - 1
  std::vector<int> paginas_;          // object numbers of the pages
};

}  // namespace exportacion
