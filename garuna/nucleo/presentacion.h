#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "nucleo/bytes_compartidos.h"

// The in-memory presentation: plain value types, copied member by member. Lengths are pixels of the
// logical slide, text sizes points, times seconds, angles degrees, colours ARGB, text UTF-8.
//
// Enumerated bytes keep whatever value a file held (so a file round-trips unchanged); code that
// interprets one goes through the checked helpers at the end of this header, which fall back to a
// default for out-of-range values.
namespace nucleo {

// One limit shared by the writer, the reader and the editor: every string, blob and list count of a
// presentation file is at most this. Media above it is refused at insertion, so a file that saves
// always opens.
inline constexpr uint32_t kLimiteArchivo = 0x4000000;
inline constexpr bool cabeEnArchivo(size_t n) { return n <= kLimiteArchivo; }

struct Dimensiones {
  int32_t ancho = 1280;
  int32_t alto = 720;
};
Dimensiones dimensiones(uint8_t aspecto);

enum class TipoInterpolacion : uint8_t { Lineal = 0, CubicaEntrada = 1, CubicaSalida = 2, Suave = 3 };
enum class RolTexto : uint8_t { Titulo1 = 0, Titulo2 = 1, Titulo3 = 2, Titulo4 = 3, Parrafo = 4 };
enum class TipoForma : uint8_t {
  Circulo = 0, Cuadrado = 1, Rectangulo = 2, Triangulo = 3, Trapecio = 4, Estrella = 5, Flecha = 6
};

struct Transicion {
  uint8_t tipo = 0;       // 0 corte, 1 fundido, 2 deslizamiento
  uint8_t direccion = 1;  // 0 izquierda, 1 derecha, 2 arriba, 3 abajo
  bool operator==(const Transicion& o) const { return tipo == o.tipo && direccion == o.direccion; }
  bool operator!=(const Transicion& o) const { return !(*this == o); }
};

struct Grupo {
  uint64_t id = 0;
  std::string nombre;
  bool operator==(const Grupo& o) const { return id == o.id && nombre == o.nombre; }
  bool operator!=(const Grupo& o) const { return !(*this == o); }
};

struct AnimacionEntradaSalida {
  bool activa = false;
  uint8_t tipo = 1;       // 0 corte, 1 fundido, 2 deslizamiento, 3 crecer, 4 rebote
  uint8_t direccion = 0;  // 0 izquierda, 1 derecha, 2 arriba, 3 abajo
  uint8_t ancla = 4;      // fila * 3 + columna; 4 es el centro
  double inicio = 0;
  double duracion = 0.5;
  bool operator==(const AnimacionEntradaSalida& o) const;
  bool operator!=(const AnimacionEntradaSalida& o) const { return !(*this == o); }
};

struct PuntoAnimacion {
  double tiempo = 0;
  double valor = 0;
  TipoInterpolacion interpolacion = TipoInterpolacion::Lineal;
  bool operator==(const PuntoAnimacion& o) const;
  bool operator!=(const PuntoAnimacion& o) const { return !(*this == o); }
};

struct CadenaPuntos {
  uint8_t propiedad = 0;  // 0 x, 1 y, 2 escala, 3 rotacion, 4 opacidad
  std::vector<PuntoAnimacion> puntos;
  bool operator==(const CadenaPuntos& o) const { return propiedad == o.propiedad && puntos == o.puntos; }
  bool operator!=(const CadenaPuntos& o) const { return !(*this == o); }
};

struct Fragmento {
  std::string texto;
  std::string fuente = "Arial";
  float tamano = 18;
  bool negrita = false;
  bool cursiva = false;
  bool subrayado = false;
  uint32_t color = 0xFF000000;
  bool operator==(const Fragmento& o) const;
  bool operator!=(const Fragmento& o) const { return !(*this == o); }
};

struct ContenidoTexto {
  RolTexto rol = RolTexto::Parrafo;
  std::vector<Fragmento> fragmentos;
  uint8_t alineacion = 0;  // 0 izquierda, 1 centro, 2 derecha, 3 justificado
  float sangria = 0;
  bool operator==(const ContenidoTexto& o) const;
  bool operator!=(const ContenidoTexto& o) const { return !(*this == o); }
};

struct ContenidoImagen {
  // The whole image file. Shared between copies of the element (see BytesCompartidos): copying an
  // image element does not copy its bytes. Refuse files with !cabeEnArchivo(size) before inserting.
  BytesCompartidos datos;
  std::string formato;  // extensión en minúsculas: "jpg", "png", "bmp", "gif"
  uint32_t ancho = 0;
  uint32_t alto = 0;
  bool operator==(const ContenidoImagen& o) const;
  bool operator!=(const ContenidoImagen& o) const { return !(*this == o); }
};

struct ContenidoForma {
  TipoForma tipo = TipoForma::Rectangulo;
  uint32_t relleno = 0xFF4A90D9;
  uint32_t borde = 0xFF1A3A5C;
  uint8_t grosor = 1;  // 0 delgado (1.5 px), 1 normal (3 px), 2 grueso (6 px)
  bool sinBorde = false;
  bool operator==(const ContenidoForma& o) const;
  bool operator!=(const ContenidoForma& o) const { return !(*this == o); }
};

// The alternative's index is the content tag of the file: 0 text, 1 image, 2 shape.
using Contenido = std::variant<ContenidoTexto, ContenidoImagen, ContenidoForma>;

struct Elemento {
  uint64_t id = 0;     // 0 = todavía sin asignar
  uint64_t grupo = 0;  // 0 = sin grupo
  double x = 0;
  double y = 0;
  double ancho = 0;
  double alto = 0;
  double rotacion = 0;
  int32_t capa = 0;
  double opacidad = 1.0;
  AnimacionEntradaSalida entrada;
  AnimacionEntradaSalida salida;
  std::vector<CadenaPuntos> pistas;
  Contenido contenido;

  const ContenidoTexto* texto() const { return std::get_if<ContenidoTexto>(&contenido); }
  ContenidoTexto* texto() { return std::get_if<ContenidoTexto>(&contenido); }
  const ContenidoImagen* imagen() const { return std::get_if<ContenidoImagen>(&contenido); }
  ContenidoImagen* imagen() { return std::get_if<ContenidoImagen>(&contenido); }
  const ContenidoForma* forma() const { return std::get_if<ContenidoForma>(&contenido); }
  ContenidoForma* forma() { return std::get_if<ContenidoForma>(&contenido); }

  bool operator==(const Elemento& o) const;
  bool operator!=(const Elemento& o) const { return !(*this == o); }
};

struct Diapositiva {
  int32_t duracion = 5;
  Transicion transicion;
  uint32_t fondo = 0xFFFFFFFF;
  std::vector<Elemento> elementos;
  std::vector<Grupo> grupos;

  int32_t duracionMinima() const;
  Elemento* buscarElemento(uint64_t id);
  const Elemento* buscarElemento(uint64_t id) const;
  Grupo* buscarGrupo(uint64_t id);
  const Grupo* buscarGrupo(uint64_t id) const;
  std::vector<const Elemento*> elementosOrdenados() const;

  bool operator==(const Diapositiva& o) const;
  bool operator!=(const Diapositiva& o) const { return !(*this == o); }
};

struct ClipAudio {
  std::string nombre;
  // The whole audio file, shared between copies like the image bytes.
  BytesCompartidos datos;
  double inicio = 0;    // tiempo absoluto del show, con las transiciones
  double duracion = 0;
  bool operator==(const ClipAudio& o) const;
  bool operator!=(const ClipAudio& o) const { return !(*this == o); }
};

struct CanalAudio {
  std::string nombre;
  double volumen = 1.0;
  std::vector<ClipAudio> clips;
  bool operator==(const CanalAudio& o) const;
  bool operator!=(const CanalAudio& o) const { return !(*this == o); }
};

// Whether every string, blob and list of the element or clip fits kLimiteArchivo: what the
// insertion code checks before it puts new content into the model.
bool cabeEnArchivo(const Elemento& e);
bool cabeEnArchivo(const ClipAudio& c);

class Presentacion {
public:
  Presentacion();

  uint8_t aspecto = 0;
  std::vector<Diapositiva> diapositivas;
  std::vector<CanalAudio> canales;
  double duracionTransicion = 0.7;
  std::string ruta;
  bool modificado = false;
  uint64_t siguienteId = 1;

  Diapositiva& agregarDiapositiva();
  Diapositiva& insertarDiapositiva(uint64_t indice);
  void eliminarDiapositiva(uint64_t indice);
  CanalAudio& agregarCanal();
  double duracionTotal() const;
  double inicioDiapositiva(uint64_t indice) const;

  // Whether any element or group of any slide carries this id (0 never exists).
  bool existeId(uint64_t id) const;
  // Hands out the next id that no element or group uses yet and advances the counter past it.
  uint64_t tomarId();
  // The largest element or group id in the presentation; 0 when there is none.
  uint64_t idMaximo() const;

  // Equality of every stored field (ruta and modificado are not part of the file and not compared).
  bool mismoContenido(const Presentacion& o) const;
};

// --- Checked readings of enumerated bytes: out-of-range values give the default. ---

inline constexpr uint8_t kTiposTransicion = 3;
inline constexpr uint8_t kDirecciones = 4;
inline constexpr uint8_t kTiposAnimacion = 5;
inline constexpr uint8_t kAnclas = 9;
inline constexpr uint8_t kPropiedades = 5;
inline constexpr uint8_t kInterpolaciones = 4;
inline constexpr uint8_t kRoles = 5;
inline constexpr uint8_t kAlineaciones = 4;
inline constexpr uint8_t kTiposForma = 7;
inline constexpr uint8_t kGrosores = 3;

// v when v < cuenta, else defecto.
inline constexpr uint8_t enumAcotado(uint8_t v, uint8_t cuenta, uint8_t defecto) {
  return v < cuenta ? v : defecto;
}

uint8_t tipoTransicion(const Transicion& t);        // default 0 (corte)
uint8_t direccionTransicion(const Transicion& t);   // default 1 (derecha)
uint8_t tipoAnimacion(const AnimacionEntradaSalida& a);       // default 1 (fundido)
uint8_t direccionAnimacion(const AnimacionEntradaSalida& a);  // default 0 (izquierda)
uint8_t anclaAnimacion(const AnimacionEntradaSalida& a);      // default 4 (centro)
// Anchor as fractions (0, 0.5 or 1) of the box's width and height from its top-left corner.
void fraccionAncla(uint8_t ancla, double& fx, double& fy);
uint8_t propiedadPista(const CadenaPuntos& c);                // default 0 (x); see pistaValida
bool pistaValida(const CadenaPuntos& c);                      // propiedad within 0..4
TipoInterpolacion interpolacion(const PuntoAnimacion& p);     // default Lineal
// The easing curve applied to u (clamped to 0..1).
double aplicarInterpolacion(TipoInterpolacion t, double u);
RolTexto rol(const ContenidoTexto& t);                        // default Parrafo
uint8_t alineacion(const ContenidoTexto& t);                  // default 0 (izquierda)
TipoForma tipoForma(const ContenidoForma& f);                 // default Rectangulo
uint8_t grosor(const ContenidoForma& f);                      // default 1 (normal)
double grosorPixeles(uint8_t grosor);                         // 1.5, 3 or 6; default 3

// Spanish labels, as the inspector shows them; out-of-range values give the default's label.
const char* nombreRol(RolTexto r);                 // "Título 1".."Título 4", "Párrafo"
const char* nombreAlineacion(uint8_t a);           // "Izquierda", "Centro", "Derecha", "Justificado"
const char* nombreTipoForma(TipoForma t);          // "Círculo" .. "Flecha"
const char* nombreGrosor(uint8_t g);               // "Delgado", "Normal", "Grueso"
const char* nombreTransicion(uint8_t tipo);        // "Corte", "Fundido", "Deslizamiento"
const char* nombreDireccion(uint8_t d);            // transición: "Izquierda" .. "Abajo"; default "Derecha"
const char* nombreAnimacion(uint8_t tipo);         // "Corte" .. "Rebote"
const char* nombreDireccionEntrada(uint8_t d);     // "Desde la izquierda" ..
const char* nombreDireccionSalida(uint8_t d);      // "Hacia la izquierda" ..

}  // namespace nucleo
