#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// The word processor's document tree: plain value types, public fields, no virtual functions.
namespace nucleo {

// Limits shared by the file reader, the importers and the table commands.
inline constexpr int32_t kMaxFilasTabla = 500;
inline constexpr int32_t kMaxColumnasTabla = 64;

enum class AlineacionParrafo : int32_t { Izquierda = 0, Centro = 1, Derecha = 2, Justificado = 3 };
enum class AlineacionCeldaV : uint8_t { Arriba = 0, Medio = 1, Abajo = 2 };
enum class ModoAjuste : uint8_t { EnLinea = 0, Izquierda = 1, Derecha = 2, AmbosLados = 3 };
enum class TipoForma : int32_t {
  Circulo = 0,
  Cuadrado = 1,
  Rectangulo = 2,
  Triangulo = 3,
  Trapecio = 4,
  Estrella = 5,
  Flecha = 6
};

struct Formato {
  std::string fuente = "Liberation Serif";
  float tamano = 12.0f;
  bool negrita = false;
  bool cursiva = false;
  bool subrayado = false;
  bool tachado = false;
  uint8_t posicion = 0;  // 0 normal, 1 subíndice, 2 superíndice
  uint32_t color = 0xFF000000u;
  uint32_t resaltado = 0;  // alfa 0: sin resaltado
};
bool operator==(const Formato& a, const Formato& b);
inline bool operator!=(const Formato& a, const Formato& b) { return !(a == b); }

struct Fragmento {
  std::string texto;
  Formato formato;
};
bool operator==(const Fragmento& a, const Fragmento& b);
inline bool operator!=(const Fragmento& a, const Fragmento& b) { return !(a == b); }

struct Parrafo {
  std::vector<Fragmento> fragmentos;
  AlineacionParrafo alineacion = AlineacionParrafo::Izquierda;
  float espacioAntes = 0.0f;
  float espacioDespues = 0.0f;
  float interlineado = 1.15f;
  float sangriaPrimera = 0.0f;
  float sangriaIzquierda = 0.0f;
  float sangriaDerecha = 0.0f;
};
bool operator==(const Parrafo& a, const Parrafo& b);
inline bool operator!=(const Parrafo& a, const Parrafo& b) { return !(a == b); }

struct CuadroTexto {
  bool activo = false;
  Parrafo parrafo;
  float x = 0.0f;
  float y = 0.0f;
  float ancho = 0.0f;
  float alto = 0.0f;
};
bool operator==(const CuadroTexto& a, const CuadroTexto& b);
inline bool operator!=(const CuadroTexto& a, const CuadroTexto& b) { return !(a == b); }

// RGBA bytes of a picture with value semantics. Copies share one immutable buffer and a change
// detaches first, so undo snapshots of a document with photos do not copy the pixels each time.
// Reads like a const std::vector<uint8_t>; `editar()` gives a private, writable vector.
class Pixeles {
public:
  using value_type = uint8_t;
  using const_iterator = std::vector<uint8_t>::const_iterator;

  Pixeles() = default;
  Pixeles(std::vector<uint8_t> bytes);  // NOLINT: a vector is a valid value
  Pixeles& operator=(std::vector<uint8_t> bytes);

  size_t size() const { return datos_ ? datos_->size() : 0; }
  bool empty() const { return size() == 0; }
  const uint8_t* data() const { return datos_ ? datos_->data() : nullptr; }
  const_iterator begin() const { return vector().begin(); }
  const_iterator end() const { return vector().end(); }
  uint8_t operator[](size_t i) const { return (*datos_)[i]; }
  const std::vector<uint8_t>& vector() const;
  operator const std::vector<uint8_t>&() const { return vector(); }  // NOLINT

  // Writable bytes; copies them first when another value shares them.
  std::vector<uint8_t>& editar();
  void assign(const uint8_t* desde, const uint8_t* hasta);
  void resize(size_t n, uint8_t valor = 0) { editar().resize(n, valor); }
  void clear() { datos_.reset(); }

  // Whether two values hold the very same buffer (for tests of sharing).
  bool comparteCon(const Pixeles& otro) const { return datos_ && datos_ == otro.datos_; }

private:
  std::shared_ptr<const std::vector<uint8_t>> datos_;
};
bool operator==(const Pixeles& a, const Pixeles& b);
inline bool operator!=(const Pixeles& a, const Pixeles& b) { return !(a == b); }

struct NodoImagen {
  Pixeles pixeles;  // anchoPx × altoPx × 4 bytes, RGBA sin premultiplicar, filas desde arriba
  int32_t anchoPx = 0;
  int32_t altoPx = 0;
  float ancho = 0.0f;
  float alto = 0.0f;
  ModoAjuste modoAjuste = ModoAjuste::EnLinea;
  CuadroTexto cuadro;
};
bool operator==(const NodoImagen& a, const NodoImagen& b);
inline bool operator!=(const NodoImagen& a, const NodoImagen& b) { return !(a == b); }

struct NodoForma {
  TipoForma tipo = TipoForma::Circulo;
  float ancho = 0.0f;
  float alto = 0.0f;
  uint32_t relleno = 0xFF6FA8DCu;
  uint32_t borde = 0xFF1A6BAFu;
  int32_t grosorBorde = 2;
  bool sinBorde = false;
  float rotacion = 0.0f;
  ModoAjuste modoAjuste = ModoAjuste::EnLinea;
  CuadroTexto cuadro;
};
bool operator==(const NodoForma& a, const NodoForma& b);
inline bool operator!=(const NodoForma& a, const NodoForma& b) { return !(a == b); }

struct CeldaTabla {
  Parrafo parrafo;
  uint32_t fondo = 0;  // alfa 0: sin fondo
  AlineacionCeldaV alineacionV = AlineacionCeldaV::Arriba;
  int32_t filasAbarcadas = 1;
  int32_t columnasAbarcadas = 1;
  bool cubierta = false;
};
bool operator==(const CeldaTabla& a, const CeldaTabla& b);
inline bool operator!=(const CeldaTabla& a, const CeldaTabla& b) { return !(a == b); }

struct NodoTabla {
  int32_t filas = 1;
  int32_t columnas = 1;
  float altoMinimo = 22.0f;
  std::vector<float> anchos;
  std::vector<float> altos;
  std::vector<std::vector<CeldaTabla>> celdas;
};
bool operator==(const NodoTabla& a, const NodoTabla& b);
inline bool operator!=(const NodoTabla& a, const NodoTabla& b) { return !(a == b); }

// Index = block tag of the file format: 0 paragraph, 1 image, 2 shape, 3 table.
using Nodo = std::variant<Parrafo, NodoImagen, NodoForma, NodoTabla>;

struct Seccion {
  int32_t reservado1 = 0;
  int32_t reservado2 = 0;
  float ancho = 595.28f;
  float alto = 841.89f;
  float margenSuperior = 56.69f;
  float margenInferior = 56.69f;
  float margenIzquierdo = 70.87f;
  float margenDerecho = 70.87f;
  std::vector<Nodo> nodos;
  bool conEncabezadoPie = false;
  bool numeroPagina = false;
  Parrafo encabezado;
  Parrafo pie;
};
bool operator==(const Seccion& a, const Seccion& b);
inline bool operator!=(const Seccion& a, const Seccion& b) { return !(a == b); }

// A default paragraph holding one default run: what a new document, a new cell and an emptied
// section start with.
Parrafo parrafoConFragmento();

// A table of `filas` × `columnas` default cells (each with one default run), `altos` zeros and
// equal widths over `anchoTotal` points. Sizes are clamped to 1..kMaxFilasTabla / kMaxColumnasTabla.
NodoTabla tablaNueva(int32_t filas, int32_t columnas, float anchoTotal);

}  // namespace nucleo
