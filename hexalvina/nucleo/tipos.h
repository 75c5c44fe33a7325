#pragma once

// Value types of the workbook and the conversions between numbers, dates, texts and coordinates.
// None of them depends on the process locale.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace nucleo {

// One byte each: the numbers are stored in the workbook file.
enum class TipoCelda : uint8_t { Vacia = 0, Numero = 1, Texto = 2, Formula = 3 };
enum class TipoValor : uint8_t { Vacio = 0, Numero = 1, Texto = 2, Logico = 3, Error = 4 };
enum class ErrorCelda : uint8_t {
  Ninguno = 0,
  Circular = 1,
  DivCero = 2,
  Ref = 3,
  ValorInvalido = 4,
  NombreDesconocido = 5,
};
enum class FormatoNumero : uint8_t { General = 0, Numero = 1, Moneda = 2, Porcentaje = 3, Fecha = 4 };
enum class AlineacionH : uint8_t { Auto = 0, Izquierda = 1, Centro = 2, Derecha = 3 };

// Grid and file limits, shared by the model, the editor and the file reader: whatever the model
// lets exist, the file can hold and read back.
inline constexpr int32_t kMaxFilas = 65536;      // rows 0..65535
inline constexpr int32_t kMaxColumnas = 702;     // columns 0..701, "A".."ZZ"
inline constexpr int32_t kMaxHojas = 1024;       // sheets of a workbook (and of a file)
inline constexpr uint32_t kMaxLongitudTexto = 16777216;  // bytes of a sheet name or a cell entry

inline bool dentroDeLaGrilla(int64_t fila, int64_t col) {
  return fila >= 0 && fila < kMaxFilas && col >= 0 && col < kMaxColumnas;
}

// The text of a value. Most values are numbers, so no text is one null pointer; a text is shared
// between copies (values go from cell to cell and into results) until either is written, and a
// text held by one value alone is rewritten in place. It reads as a const std::string. Like the
// whole model, it is used from one thread only.
class TextoValor {
public:
  TextoValor() noexcept = default;
  explicit TextoValor(std::string s) : bloque_(s.empty() ? nullptr : new Bloque{1, std::move(s)}) {}
  explicit TextoValor(const char* s) : TextoValor(std::string(s)) {}
  TextoValor(const TextoValor& o) noexcept : bloque_(o.bloque_) {
    if (bloque_) ++bloque_->usos;
  }
  TextoValor(TextoValor&& o) noexcept : bloque_(std::exchange(o.bloque_, nullptr)) {}
  TextoValor& operator=(const TextoValor& o) noexcept {
    TextoValor(o).swap(*this);
    return *this;
  }
  TextoValor& operator=(TextoValor&& o) noexcept {
    TextoValor(std::move(o)).swap(*this);
    return *this;
  }
  template <class S, class = std::enable_if_t<!std::is_same_v<std::decay_t<S>, TextoValor> &&
                                              std::is_constructible_v<std::string, S&&>>>
  TextoValor& operator=(S&& s) {
    if (bloque_ && bloque_->usos == 1) bloque_->texto = std::forward<S>(s);
    else TextoValor(std::string(std::forward<S>(s))).swap(*this);
    return *this;
  }
  ~TextoValor() { soltar(); }

  const std::string& str() const noexcept { return bloque_ ? bloque_->texto : vacio(); }
  operator const std::string&() const noexcept { return str(); }
  bool empty() const noexcept { return str().empty(); }
  size_t size() const noexcept { return str().size(); }
  size_t length() const noexcept { return str().size(); }
  const char* c_str() const noexcept { return str().c_str(); }
  const char* data() const noexcept { return str().data(); }
  const char& operator[](size_t i) const { return str()[i]; }
  std::string::const_iterator begin() const noexcept { return str().begin(); }
  std::string::const_iterator end() const noexcept { return str().end(); }
  void clear() noexcept {
    if (bloque_ && bloque_->usos == 1) bloque_->texto.clear();
    else soltar();
  }
  void swap(TextoValor& o) noexcept { std::swap(bloque_, o.bloque_); }

  friend bool operator==(const TextoValor& a, const TextoValor& b) {
    return a.bloque_ == b.bloque_ || a.str() == b.str();
  }
  friend bool operator==(const TextoValor& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const std::string& a, const TextoValor& b) { return a == b.str(); }
  friend bool operator==(const TextoValor& a, const char* b) { return a.str() == b; }
  friend bool operator==(const char* a, const TextoValor& b) { return a == b.str(); }
  template <class T>
  friend bool operator!=(const TextoValor& a, const T& b) { return !(a == b); }
  friend bool operator!=(const std::string& a, const TextoValor& b) { return !(a == b); }
  friend bool operator!=(const char* a, const TextoValor& b) { return !(a == b); }
  friend std::string operator+(const TextoValor& a, const TextoValor& b) { return a.str() + b.str(); }
  friend std::string operator+(const TextoValor& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(std::string a, const TextoValor& b) { return std::move(a) += b.str(); }
  friend std::string operator+(const TextoValor& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const char* a, const TextoValor& b) { return a + b.str(); }

private:
  struct Bloque {
    size_t usos;
    std::string texto;
  };
  void soltar() noexcept {
    if (bloque_ && --bloque_->usos == 0) delete bloque_;
    bloque_ = nullptr;
  }
  static const std::string& vacio() noexcept;
  Bloque* bloque_ = nullptr;
};

// A computed value; a plain value type.
// Members ordered for size (a million cells are common): 24 bytes, 19 of them used (a cell puts
// its own members in the rest).
struct Valor {
  TextoValor texto;
  double numero = 0;
  TipoValor tipo = TipoValor::Vacio;
  bool logico = false;
  ErrorCelda error = ErrorCelda::Ninguno;

  static Valor deNumero(double n) {
    Valor v;
    v.tipo = TipoValor::Numero;
    v.numero = n;
    return v;
  }
  static Valor deTexto(std::string t) {
    Valor v;
    v.tipo = TipoValor::Texto;
    v.texto = std::move(t);
    return v;
  }
  static Valor deLogico(bool b) {
    Valor v;
    v.tipo = TipoValor::Logico;
    v.logico = b;
    return v;
  }
  static Valor deError(ErrorCelda e) {
    Valor v;
    v.tipo = TipoValor::Error;
    v.error = e;
    return v;
  }
};
// Field by field (numbers compared bit for bit, so NaN equals itself and snapshots compare exactly).
bool operator==(const Valor& a, const Valor& b);
inline bool operator!=(const Valor& a, const Valor& b) { return !(a == b); }

// The format of one cell. Colour 0 means the theme's text colour or no fill.
// Packed to 12 bytes (the flags are one-bit fields; nobody takes their address).
struct Formato {
  uint32_t colorTexto = 0;
  uint32_t colorFondo = 0;
  FormatoNumero formatoNumero = FormatoNumero::General;
  uint8_t decimales = 2;
  AlineacionH alineacion = AlineacionH::Auto;
  bool miles : 1;
  bool negrita : 1;
  bool cursiva : 1;
  bool subrayado : 1;
  bool contorno : 1;

  Formato() : miles(false), negrita(false), cursiva(false), subrayado(false), contorno(false) {}
  bool esPorDefecto() const;
};
bool operator==(const Formato& a, const Formato& b);
inline bool operator!=(const Formato& a, const Formato& b) { return !(a == b); }

// One cell. `numero` is meaningful for Numero cells only but is kept and stored as held.
// Members ordered for size; the type and the format sit in the tail padding of the value.
struct Celda {
  std::string entrada;
  [[no_unique_address]] Valor valor;
  TipoCelda tipo = TipoCelda::Vacia;
  Formato formato;
  double numero = 0;
};
bool operator==(const Celda& a, const Celda& b);
inline bool operator!=(const Celda& a, const Celda& b) { return !(a == b); }

// A merged rectangle, inclusive 0-based corners.
struct Fusion {
  int32_t fila1 = 0;
  int32_t col1 = 0;
  int32_t fila2 = 0;
  int32_t col2 = 0;

  bool contiene(int32_t fila, int32_t col) const {
    return fila >= fila1 && fila <= fila2 && col >= col1 && col <= col2;
  }
  bool seSolapaCon(const Fusion& o) const {
    return !(o.fila2 < fila1 || o.fila1 > fila2 || o.col2 < col1 || o.col1 > col2);
  }
};
inline bool operator==(const Fusion& a, const Fusion& b) {
  return a.fila1 == b.fila1 && a.col1 == b.col1 && a.fila2 == b.fila2 && a.col2 == b.col2;
}
inline bool operator!=(const Fusion& a, const Fusion& b) { return !(a == b); }

// ---- The two 64-bit cell keys. They are different packings; never mix them. ----

// Key of `Hoja::celdas` (also the key stored in the file): row in the high 32 bits, the column
// as an unsigned 32-bit value in the low 32 bits. Ordered by key means row-major order.
inline uint64_t claveMapaCelda(int32_t fila, int32_t col) {
  return (uint64_t(uint32_t(fila)) << 32) | uint64_t(uint32_t(col));
}
inline int32_t filaDeClaveMapa(uint64_t clave) { return int32_t(uint32_t(clave >> 32)); }
inline int32_t columnaDeClaveMapa(uint64_t clave) { return int32_t(uint32_t(clave)); }

// Id of a cell in the dependency graph: sheet in bits 48..63, the row's low 24 bits in bits
// 16..39, the column's low 16 bits in bits 0..15; bits 40..47 are zero.
inline uint64_t claveCelda(int32_t hoja, int32_t fila, int32_t col) {
  return (uint64_t(uint16_t(hoja)) << 48) | (uint64_t(uint32_t(fila) & 0xFFFFFFu) << 16) |
         uint64_t(uint16_t(col));
}
inline int32_t hojaDeClaveCelda(uint64_t id) { return int32_t(id >> 48); }
inline int32_t filaDeClaveCelda(uint64_t id) { return int32_t((id >> 16) & 0xFFFFFFu); }
inline int32_t columnaDeClaveCelda(uint64_t id) { return int32_t(id & 0xFFFFu); }

// First slot of a cell id in an open-addressing table of 2^(64 - desplazamiento) slots, the rule
// of the engine's id tables and of the graph's. Eight cells one below the other (the row sits in
// bits 16..39) share a run of eight slots, so walking a column of formulas walks the table too;
// the runs are spread by a multiplicative hash.
inline size_t ranuraInicialDeCelda(uint64_t id, int desplazamiento) {
  const uint64_t grupo = id & ~(uint64_t(7) << 16);
  const size_t fila = size_t(id >> 16) & 7;
  return size_t(((grupo * 0x9E3779B97F4A7C15ull) >> (desplazamiento + 3)) << 3) | fila;
}

// ---- Conversions and display texts ----

// Display text of an error; empty for Ninguno and for any value outside 1..5.
const char* textoError(ErrorCelda e);

// Column letters: A for 0, ZZ for 701, AAA for 702; empty for a negative column.
std::string nombreColumna(int32_t col);
// The same letters written at p (7 at most), without a string; returns the end.
char* escribirNombreColumna(char* p, int32_t col);
// Letters (case-insensitive) to a column; -1 when invalid or beyond 701.
int32_t columnaDesdeNombre(const std::string& letras);
// "B3" for row 2, column 1.
std::string nombreRef(int32_t fila, int32_t col);

// Days from 1899-12-30 (1900-01-01 is 2; 1900 is not a leap year). Day and month are not checked.
double serialDesdeFecha(int32_t dia, int32_t mes, int32_t anio);
void fechaDesdeSerial(double serial, int32_t& dia, int32_t& mes, int32_t& anio);
int32_t diasDelMes(int32_t mes, int32_t anio);

// Fixed-point text with decimal comma and optional "." thousands groups. A value exactly halfway
// between two texts rounds away from zero; any other keeps the rounding of its exact binary value
// (1.005 lies below 1,005 and shows "1,00" at 2 decimals).
std::string numeroConDecimales(double valor, int32_t decimales, bool miles);
// The text of a number under a cell format.
std::string formatearNumero(double valor, const Formato& formato);
// The text a cell shows for a value.
std::string textoVisible(const Valor& valor, const Formato& formato);
// The text of a number in a cell where `cabe` tells what fits: the formatted text when it fits;
// under General fewer significant digits (rounded) when those fit; else '#' across the cell (at
// least "###"). Fixed decimals are never dropped, and a number is never cut: either would show
// another number.
std::string numeroQueCabe(double valor, const Formato& formato,
                          const std::function<bool(const std::string&)>& cabe);

// d/m/y typed by the user; `serial` is written only on success.
bool parsearFecha(const std::string& texto, double& serial);
// A number typed by the user ("1.234,5", "$ 12", "12%"); on success and when `formato` is given,
// currency and percent set its number format and 2 decimals. Nothing is written on failure.
bool parsearNumeroUsuario(const std::string& texto, double& valor, Formato* formato = nullptr);

// A typed number whose one dot is followed by exactly three digits, after one to three digits
// that do not start with 0 ("1.500", "$ 1.500", "-2.000"): one dot is a decimal point, so this
// reads 1,5 where a thousand and a half was likely meant. The three texts are the entry as it
// was read ("1,5", "$ 1,5"), without the dot ("1500") and with a decimal comma ("1.500,00").
struct PuntoDudoso {
  std::string leido;
  std::string sinPunto;
  std::string conComa;
};
bool puntoDudoso(const std::string& texto, PuntoDudoso* lectura = nullptr);

}  // namespace nucleo
