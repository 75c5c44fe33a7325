#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/nucleo/escritura_segura.h"

namespace exportacion {

// One image of a page as the PDF stores it: samples deflated, rows top first, each row padded
// to whole bytes. Indexed samples of 1, 2, 4 or 8 bits name an RGB colour of `paleta`.
struct ImagenPdf {
  enum Espacio { Gris, Rgb, Indexada };
  Espacio espacio = Gris;
  int bits = 8;                  // per sample
  std::vector<uint8_t> paleta;   // Indexada: three bytes a colour
  int clave = -1;                // Indexada: samples of this index leave what lies below
  std::vector<uint8_t> datos;    // zlib stream
};

// A page ready for the PDF, lossless so text stays as sharp as it was drawn, in the least room
// its content allows: a palette when it holds few colours, grey samples when it holds no
// colour, and when only a few colours stand on grey, the grey image with those colours laid
// over it as a second, mostly empty image.
struct PaginaPdf {
  int ancho = 0, alto = 0;         // pixels
  double anchoPt = 0, altoPt = 0;  // the PDF page the images cover
  ImagenPdf fondo;
  bool conEncima = false;
  ImagenPdf encima;  // Indexada with a `clave`, drawn over `fondo`
  bool valida() const { return !fondo.datos.empty() && (!conEncima || !encima.datos.empty()); }
};

// From `ancho` × `alto` ARGB pixels (alpha ignored). Not `valida` when compression fails.
PaginaPdf comprimirPagina(const uint32_t* argb, int ancho, int alto);

// A PDF of one full-page picture per page, written as the pages arrive: only the page tree waits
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
  void imagen(int numero, int ancho, int alto, const ImagenPdf& imagen);

  zorvani::EscrituraSegura salida_;
  std::vector<uint64_t> posiciones_;  // of object n at index n - 1
  std::vector<int> paginas_;          // object numbers of the pages
};

}  // namespace exportacion
