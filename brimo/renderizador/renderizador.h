#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nucleo/modelo.h"
#include "renderizador/localizador_fuentes.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
struct hb_font_t;
class QImage;
class QPainter;

namespace nucleo {
class Documento;
}

namespace renderizador {

// One proofing mark to underline.
struct MarcaSubrayado {
  int32_t seccion = 0;
  int32_t bloque = 0;
  int32_t fila = -1;
  int32_t columna = -1;
  int32_t inicio = 0;
  int32_t fin = 0;
  uint32_t color = 0xFFFF0000u;
  bool ondulada = true;
};

// One token of a laid-out paragraph: a word or a single space.
struct TokenL {
  std::string texto;
  const nucleo::Formato* formato = nullptr;  // points into the paragraph that was laid out
  bool esEspacio = false;
  int32_t offset = 0;
  int32_t ancho = 0;
};

struct LineaL {
  std::vector<TokenL> tokens;
  std::vector<TokenL> espaciosFinales;
  int32_t desde = 0;
  int32_t hasta = 0;
  int32_t ancho = 0;
  int32_t alto = 0;
  int32_t ascenso = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t indiceSegmento = -1;
  int32_t xSegmento = 0;
  float extraEspacio = 0.0f;
};

struct EntradaPagina {
  int32_t bloque = 0;
  int32_t linea = -1;  // -1: the whole block (image, shape, table)
  int32_t y = 0;
};

struct PaginaLayout {
  int32_t seccion = 0;
  std::vector<EntradaPagina> entradas;
};

struct FlotanteLayout {
  int32_t seccion = 0;
  int32_t bloque = 0;
  int32_t pagina = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t ancho = 1;
  int32_t alto = 1;
};

// One loaded font; both null when the family could not be loaded.
struct Cara {
  FT_Face caraFt = nullptr;
  hb_font_t* fuenteHb = nullptr;
  hb_font_t* fuenteRef = nullptr;  // the same face in font units, unhinted: what layout measures
  int upem = 1000;
};

// A floating object beside the paragraph being laid out, in reference units; modo 0: none.
struct ContextoFlotante {
  int ancho = 0;
  int alto = 0;
  int modo = 0;
};

// What a paragraph's layout depends on besides its content, in reference units.
struct ClaveLayout {
  int ancho = 0;
  int flotanteAncho = 0, flotanteAlto = 0, flotanteModo = 0;
  bool operator==(const ClaveLayout& o) const {
    return ancho == o.ancho && flotanteAncho == o.flotanteAncho && flotanteAlto == o.flotanteAlto &&
           flotanteModo == o.flotanteModo;
  }
};

struct PuntoR {
  int x = 0;
  int y = 0;
};

// The word processor's own rasteriser: fonts, a 32-bit pixel buffer the size of the page view,
// the zoom and scroll, and the copy of the view state that drawing needs. Fields are public: the
// page view and the main window write the view state before each paint.
class Renderizador {
public:
  struct ImplFuentes;
  struct CacheLayout;

  struct LayoutP {
    std::vector<LineaL> lineas;
    int32_t alto = 0;
  };

  struct LayoutTabla {
    std::vector<int> anchos;
    std::vector<int> xColumnas;
    std::vector<int> altos;
    std::vector<int> yFilas;
    std::vector<std::vector<LayoutP>> celdas;
    int anchoTotal = 0;
    int altoTotal = 0;
  };

  struct LayoutDocumento {
    std::vector<PaginaLayout> paginas;
    std::vector<std::vector<LayoutP>> parrafos;
    std::map<std::pair<int, int>, LayoutTabla> tablas;
    std::vector<FlotanteLayout> flotantes;
  };

  // Largest buffer the renderer allocates (pixels); a larger request leaves no buffer.
  static constexpr int64_t kMaxPixelesBuffer = int64_t(1) << 27;
  // Largest export scale in pixels per point (1152 dots per inch).
  static constexpr float kMaxEscalaExport = 16.0f;

  Renderizador();
  ~Renderizador();
  Renderizador(const Renderizador&) = delete;
  Renderizador& operator=(const Renderizador&) = delete;

  // Buffer and primitives.
  bool inicializar(const std::string& ruta);
  void destruir();
  void setZoom(float z);
  void setModoOscuro(bool oscuro);
  void scrollear(int delta);
  void redimensionar(int ancho, int alto);
  void asegurarBuffer(int ancho, int alto);
  void limpiarBuffer(uint32_t color);
  void rellenarRect(int x, int y, int ancho, int alto, uint32_t color);
  // The buffer as an image sharing its memory (valid until the buffer is resized).
  QImage imagenBuffer() const;
  // Paints the view at the painter's device size and draws the buffer at (0, 0).
  void dibujar(QPainter& painter, const nucleo::Documento& doc);

  // Where the families of the font table are looked for; `inicializar` adds the default font's
  // folder when none was set.
  void setLocalizador(const LocalizadorFuentes& localizador);

  // Text.
  int alturaLinea(const nucleo::Formato& f);
  int ascenderDe(const nucleo::Formato& f);
  int medirTexto(const std::string& texto, const nucleo::Formato& f);
  void renderizarTexto(const std::string& texto, int x, int y, const nucleo::Formato& f);

  // Paragraph layout and caret geometry.
  LayoutP calcularLayout(const nucleo::Parrafo& p, int ancho);
  int offsetEnLinea(const LineaL& linea, int x);
  bool limitesLineaVisual(const nucleo::Documento& doc, int seccion, int bloque, int offset, int& desde,
                          int& hasta);
  bool moverLineaVertical(const nucleo::Documento& doc, int seccion, int bloque, int offset, int direccion,
                          int xDeseada, int& nuevaSeccion, int& nuevoBloque, int& nuevoOffset, int& nuevaX);
  void seleccionDeNodo(int seccion, int bloque, int& desde, int& hasta) const;

  // Drawing of lines and elements.
  void dibujarLinea(const LineaL& linea, int x, int y, int longitudParrafo, int cursor, int selDesde,
                    int selHasta, bool ultima, int seccion, int bloque, int fila, int columna);
  void dibujarImagen(const nucleo::NodoImagen& img, int x, int y);
  void dibujarForma(const nucleo::NodoForma& f, int x, int y);
  void dibujarCuadroTexto(const nucleo::CuadroTexto& c, int x, int y, int seccion, int bloque);
  void dibujarSeleccionElemento(int x, int y, int ancho, int alto, bool esForma);

  // Tables.
  LayoutTabla calcularLayoutTabla(const nucleo::NodoTabla& t, int ancho);
  void dibujarTabla(const nucleo::NodoTabla& t, int x, int y, int ancho, int seccion, int bloque);
  void hitTestTabla(const nucleo::NodoTabla& t, const LayoutTabla& lt, int x, int y, int& fila, int& columna,
                    int& offset);
  bool geometriaTabla(const nucleo::Documento& doc, int seccion, int bloque, std::vector<int>& anchos,
                      std::vector<int>& altos);

  // Pagination, painting and export.
  LayoutDocumento calcularLayoutDocumento(const nucleo::Documento& doc);
  void renderizarEnBuffer(const nucleo::Documento& doc);
  bool renderizarPaginaExport(const nucleo::Documento& doc, int pagina, float escala, std::vector<uint32_t>& pixeles,
                              int& ancho, int& alto);
  // Every page at `escala`, paginated once, on white paper; `porPagina` gets each page in order and
  // may stop the export by returning false. The pixels are the renderer's own buffer: valid until
  // the callback asks the renderer anything. With `paso` above 1 only the pages `primera`,
  // `primera` + `paso`, … are drawn, so renderers on several threads can share one export.
  // False when nothing could be exported or a page could not be drawn.
  bool exportarPaginas(const nucleo::Documento& doc, float escala,
                       const std::function<bool(int pagina, const std::vector<uint32_t>& pixeles, int ancho,
                                                int alto)>& porPagina,
                       int primera = 0, int paso = 1);

  // Geometry queries of the page view.
  bool posicionDesdePixel(const nucleo::Documento& doc, int x, int y, int& seccion, int& bloque, int& offset,
                          int& fila, int& columna, int& zona);
  bool bordeTablaEnPixel(const nucleo::Documento& doc, int x, int y, int& seccion, int& bloque, int& tipo,
                         int& indice);
  bool tablaBajoPixel(const nucleo::Documento& doc, int x, int y, int margen, int& seccion, int& bloque, int& xTabla,
                      int& yTabla, std::vector<int>& anchos, std::vector<int>& altos);
  bool elementoEnPixel(const nucleo::Documento& doc, int x, int y, int& seccion, int& bloque, int& esForma);
  bool rectElementoEnPantalla(const nucleo::Documento& doc, int seccion, int bloque, int& x, int& y, int& ancho,
                              int& alto);
  bool rectCuadroEnPantalla(const nucleo::Documento& doc, int seccion, int bloque, int& x, int& y, int& ancho,
                            int& alto);
  bool cuadroEnPixel(const nucleo::Documento& doc, int x, int y, int& seccion, int& bloque, int& offset,
                     bool& enMarco);
  void infoPaginas(const nucleo::Documento& doc, int& total, int& actual);
  void asegurarCursorVisible(const nucleo::Documento& doc);

  FT_Library libreria = nullptr;
  std::unique_ptr<ImplFuentes> fuentes;
  std::vector<uint32_t> buffer;  // anchoBuffer × altoBuffer pixels 0xAARRGGBB, rows top down
  int32_t anchoBuffer = 0;
  int32_t altoBuffer = 0;
  float zoom = 1.0f;
  bool modoOscuro = false;
  int32_t scrollY = 0;
  int32_t flotanteAncho = 0;
  int32_t flotanteAlto = 0;
  int32_t flotanteModo = 0;
  bool mostrarCursor = false;
  int32_t cursorSeccion = 0;
  int32_t cursorBloque = 0;
  int32_t cursorOffset = 0;
  int32_t cursorFila = -1;
  int32_t cursorColumna = -1;
  int32_t cursorZona = 0;
  bool sobrescribir = false;
  bool haySeleccion = false;
  int32_t selSeccionIni = 0;
  int32_t selBloqueIni = 0;
  int32_t selOffsetIni = 0;
  int32_t selSeccionFin = 0;
  int32_t selBloqueFin = 0;
  int32_t selOffsetFin = 0;
  int32_t selFilaIni = -1;
  int32_t selColumnaIni = -1;
  int32_t selFilaFin = -1;
  int32_t selColumnaFin = -1;
  int32_t selZonaIni = 0;
  int32_t selZonaFin = 0;
  std::vector<MarcaSubrayado> marcas;
  bool elementoSeleccionado = false;
  int32_t elementoSeccion = 0;
  int32_t elementoBloque = 0;
  bool cursorEncendido = true;
  int32_t altoDocumento = 0;

private:
  // Measurements in reference units (1/64 point), the same at every zoom.
  int alturaLineaRef(const nucleo::Formato& f);
  int ascensoRef(const nucleo::Formato& f);
  int medirRef(const std::string& texto, const nucleo::Formato& f);
  std::vector<int> medirPrefijosRef(const std::string& texto, const nucleo::Formato& f);
  // A paragraph laid out at a width in reference units, reusing a layout of equal content.
  LayoutP layoutRef(const nucleo::Parrafo& p, int ancho, const ContextoFlotante& fl);
  LayoutP layoutSinCache(const nucleo::Parrafo& p, int ancho, const ContextoFlotante& fl);
  // The same, scaled to the current zoom.
  LayoutP layoutEnVista(const nucleo::Parrafo& p, int ancho);
  LayoutTabla tablaRef(const nucleo::NodoTabla& t, int ancho);
  LayoutP layoutDe(const nucleo::Documento& doc, int seccion, int bloque, const nucleo::Parrafo& p);
  void paginarEn(const std::vector<nucleo::Seccion>& secciones, LayoutDocumento& ld,
                 std::vector<std::vector<ClaveLayout>>* claves, std::vector<std::vector<char>>* sucios);
  // Makes the memo hold the pagination of `doc`; true when it had to paginate.
  bool asegurarMemo(const nucleo::Documento& doc);
  void dibujarTablaCon(const nucleo::NodoTabla& t, const LayoutTabla& lt, int x, int y, int seccion, int bloque);
  // Widths of every code-point prefix of `texto` (entry i: the first i + 1 code points), each
  // equal to medirTexto of that prefix, from one shaping of the whole text.
  std::vector<int> medirPrefijos(const std::string& texto, const nucleo::Formato& f);
  void pintarVista(const nucleo::Documento& doc, const LayoutDocumento& ld);
  // The pagination of `doc` scaled to the current zoom, reused while its revision stays.
  const LayoutDocumento& layoutVigente(const nucleo::Documento& doc);
  bool exportar(const nucleo::Documento& doc, float escala,
                const std::function<bool(int, const std::vector<uint32_t>&, int, int)>& porPagina, int soloPagina,
                int primera = 0, int paso = 1);
  void pintarEncabezadoPie(const nucleo::Seccion& s, int seccion, bool primeraDeSeccion, int numero, int xPagina,
                           int yPagina);

  bool marcasEnOrden_ = false;  // during a paint: `marcas` sorted by section, block, row, column
  LocalizadorFuentes localizador_;
  bool localizadorFijado_ = false;
  std::unique_ptr<CacheLayout> cacheLayout_;
  bool paginaImpresa_ = false;  // while exporting: white paper, no shadow
};

}  // namespace renderizador
