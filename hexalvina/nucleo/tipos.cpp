#include "nucleo/tipos.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace nucleo {
namespace {

bool mismosBits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

bool esBisiesto(int64_t anio) { return (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0; }

constexpr int32_t kDiasMes[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int32_t kDiasCiclo = 146097;  // days of 400 Gregorian years

// Enough for any double in fixed notation (309 integer digits) plus the decimals we allow.
constexpr int32_t kMaxDecimales = 340;

const char* const kTextoValorInvalido = "#\xC2\xA1VALOR!";

// The C library's strtod in the "C" locale, whatever the process locale is.
double strtodC(const char* s, char** fin) {
  static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return strtod_l(s, fin, c);
}

bool esBlanco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One "%d" of sscanf: blanks, an optional sign, at least one digit. Saturates far beyond any date.
bool leerEntero(const char*& p, int64_t& v) {
  while (esBlanco(*p)) ++p;
  bool negativo = false;
  if (*p == '+' || *p == '-') negativo = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  v = 0;
  while (*p >= '0' && *p <= '9') {
    if (v < (int64_t(1) << 40)) v = v * 10 + (*p - '0');
    ++p;
  }
  if (negativo) v = -v;
  return true;
}

// Fractional binary digits of |v|: its exact decimal expansion has as many fractional digits,
// the last of them a 5. 0 for integers.
int digitosFraccion(double v) {
  int e = 0;
  const uint64_t m = uint64_t(std::ldexp(std::frexp(std::fabs(v), &e), 53));
  if (m == 0) return 0;
  const int exp2 = e - 53 + __builtin_ctzll(m);
  return exp2 >= 0 ? 0 : -exp2;
}

double unoLejosDelCero(double v) { return std::nextafter(v, std::copysign(std::numeric_limits<double>::infinity(), v)); }

// The C conversions break an exact tie to even (2.5 → "2"); the sheet shows it rounded away from
// zero, as REDONDEAR does. A value exactly halfway is moved one unit in the last place outward,
// which crosses no other rounding boundary; every other value keeps its exact binary rounding.
double alejarEmpateFijo(double v, int32_t decimales) {
  return digitosFraccion(v) == decimales + 1 ? unoLejosDelCero(v) : v;
}

constexpr double kPotenciasDe10[17] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                       1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

// The same for `digitos` significant digits (General).
double alejarEmpateGeneral(double v, int digitos) {
  if (v == 0 || !std::isfinite(v)) return v;
  const int k = digitosFraccion(v);
  if (k > 0) {
    // A tie has digitos + 1 significant digits: decimal exponent digitos - k.
    int e = 0;
    std::frexp(std::fabs(v), &e);
    const int exponente = digitos - k;
    const int bajo = int(std::floor((e - 1) * 0.30102999566398120));
    if (exponente != bajo && exponente != bajo + 1) return v;
  } else if (digitos < 17 && std::fabs(v) < kPotenciasDe10[digitos]) {
    return v;  // an integer of at most `digitos` digits is shown whole
  }
  char buf[1500];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, k);
  if (r.ec != std::errc()) return v;
  std::string cifras;
  for (const char* p = buf; p < r.ptr; ++p)
    if (*p >= '0' && *p <= '9' && (!cifras.empty() || *p != '0')) cifras += *p;
  if (k == 0)
    while (!cifras.empty() && cifras.back() == '0') cifras.pop_back();
  return cifras.size() == size_t(digitos) + 1 && cifras.back() == '5' ? unoLejosDelCero(v) : v;
}

// "%.*g" with `digitos` significant digits and a decimal comma.
std::string textoGeneral(double valor, int digitos) {
  char buf[64];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, alejarEmpateGeneral(valor, digitos), std::chars_format::general, digitos);
  std::string texto(buf, r.ptr);
  for (char& c : texto)
    if (c == '.') c = ',';
  return texto;
}

}  // namespace

const std::string& TextoValor::vacio() noexcept {
  static const std::string kVacio;
  return kVacio;
}

bool operator==(const Valor& a, const Valor& b) {
  return a.tipo == b.tipo && mismosBits(a.numero, b.numero) && a.texto == b.texto && a.logico == b.logico &&
         a.error == b.error;
}

bool Formato::esPorDefecto() const { return *this == Formato{}; }

bool operator==(const Formato& a, const Formato& b) {
  return a.formatoNumero == b.formatoNumero && a.decimales == b.decimales && a.miles == b.miles &&
         a.negrita == b.negrita && a.cursiva == b.cursiva && a.subrayado == b.subrayado &&
         a.colorTexto == b.colorTexto && a.colorFondo == b.colorFondo && a.alineacion == b.alineacion &&
         a.contorno == b.contorno;
}

bool operator==(const Celda& a, const Celda& b) {
  return a.tipo == b.tipo && a.entrada == b.entrada && mismosBits(a.numero, b.numero) && a.valor == b.valor &&
         a.formato == b.formato;
}

const char* textoError(ErrorCelda e) {
  switch (e) {
    case ErrorCelda::Circular: return "#\xC2\xA1" "CIRCULAR!";
    case ErrorCelda::DivCero: return "#\xC2\xA1" "DIV/0!";
    case ErrorCelda::Ref: return "#\xC2\xA1" "REF!";
    case ErrorCelda::ValorInvalido: return kTextoValorInvalido;
    case ErrorCelda::NombreDesconocido: return "#\xC2\xA1NOMBRE?";
    default: return "";
  }
}

std::string nombreColumna(int32_t col) {
  char letras[8];
  return std::string(letras, escribirNombreColumna(letras, col));
}

char* escribirNombreColumna(char* p, int32_t col) {
  if (col < 0) return p;
  char letras[8];
  int k = 0;
  for (int64_t n = int64_t(col) + 1; n >= 1; n = (n - 1) / 26) letras[k++] = char('A' + (n - 1) % 26);
  while (k > 0) *p++ = letras[--k];
  return p;
}

int32_t columnaDesdeNombre(const std::string& letras) {
  if (letras.empty()) return -1;
  int32_t v = 0;
  for (unsigned char c : letras) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return -1;
    v = v * 26 + (c - 'A' + 1);
    if (v > kMaxColumnas) return -1;
  }
  return v - 1;
}

std::string nombreRef(int32_t fila, int32_t col) { return nombreColumna(col) + std::to_string(int64_t(fila) + 1); }

int32_t diasDelMes(int32_t mes, int32_t anio) {
  if (mes < 1 || mes > 12) return 0;
  return mes == 2 && esBisiesto(anio) ? 29 : kDiasMes[mes - 1];
}

double serialDesdeFecha(int32_t dia, int32_t mes, int32_t anio) {
  int64_t dias = 0;
  if (anio > 1900) {
    // Whole 400-year cycles first: same sum as adding year by year.
    const int64_t anios = int64_t(anio) - 1900;
    dias += (anios / 400) * kDiasCiclo;
    for (int64_t a = 1900 + (anios / 400) * 400; a < anio; ++a) dias += esBisiesto(a) ? 366 : 365;
  }
  if (mes >= 1 && mes <= 12)
    for (int32_t m = 1; m < mes; ++m) dias += diasDelMes(m, anio);
  return double(dias + int64_t(dia) + 1);
}

void fechaDesdeSerial(double serial, int32_t& dia, int32_t& mes, int32_t& anio) {
  int64_t n = 0;
  if (std::isfinite(serial)) {
    const double d = std::floor(serial) - 2;
    n = d <= 0 ? 0 : d >= double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max() : int64_t(d);
  }
  int64_t a = 1900 + (n / kDiasCiclo) * 400;
  n %= kDiasCiclo;
  for (int64_t largo = esBisiesto(a) ? 366 : 365; n >= largo; largo = esBisiesto(a) ? 366 : 365) {
    n -= largo;
    ++a;
  }
  int32_t m = 1;
  for (; m < 12 && n >= diasDelMes(m, int32_t(a)); ++m) n -= diasDelMes(m, int32_t(a));
  dia = int32_t(n + 1);
  mes = m;
  anio = int32_t(a);
}

std::string numeroConDecimales(double valor, int32_t decimales, bool miles) {
  if (!std::isfinite(valor)) return kTextoValorInvalido;
  if (decimales < 0) decimales = 0;
  if (decimales > kMaxDecimales) decimales = kMaxDecimales;
  // No cut: the whole fixed text of the value, whatever its size.
  char buf[320 + kMaxDecimales + 8];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, alejarEmpateFijo(valor, decimales), std::chars_format::fixed, decimales);
  std::string texto(buf, r.ptr);
  bool negativo = false;
  if (!texto.empty() && texto[0] == '-') {
    negativo = true;
    texto.erase(0, 1);
  }
  const size_t punto = texto.find('.');
  std::string entera = texto.substr(0, punto);
  const std::string fraccion = punto == std::string::npos ? std::string() : texto.substr(punto + 1);
  std::string resultado;
  resultado.reserve(entera.size() + entera.size() / 3 + fraccion.size() + 2);
  if (negativo) resultado += '-';
  if (miles && entera.size() > 3) {
    const size_t primero = entera.size() % 3 == 0 ? 3 : entera.size() % 3;
    resultado.append(entera, 0, primero);
    for (size_t i = primero; i < entera.size(); i += 3) {
      resultado += '.';
      resultado.append(entera, i, 3);
    }
  } else {
    resultado += entera;
  }
  if (!fraccion.empty()) {
    resultado += ',';
    resultado += fraccion;
  }
  return resultado;
}

std::string formatearNumero(double valor, const Formato& formato) {
  switch (formato.formatoNumero) {
    case FormatoNumero::Numero: return numeroConDecimales(valor, formato.decimales, formato.miles);
    case FormatoNumero::Moneda:
      if (!std::isfinite(valor)) return kTextoValorInvalido;
      return (valor < 0 ? "-$ " : "$ ") + numeroConDecimales(std::fabs(valor), formato.decimales, true);
    case FormatoNumero::Porcentaje:
      if (!std::isfinite(valor * 100)) return kTextoValorInvalido;
      return numeroConDecimales(valor * 100, formato.decimales, false) + "%";
    case FormatoNumero::Fecha: {
      // Beyond the 32-bit day count there is no date to show.
      if (!std::isfinite(valor) || std::floor(valor) - 2 > double(std::numeric_limits<int32_t>::max()))
        return kTextoValorInvalido;
      int32_t d = 0, m = 0, a = 0;
      fechaDesdeSerial(valor, d, m, a);
      char buf[40];
      char* p = buf;
      const auto dos = [&](int32_t v, int ancho) {
        char tmp[16];
        const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        for (int i = int(r.ptr - tmp); i < ancho; ++i) *p++ = '0';
        for (char* q = tmp; q < r.ptr; ++q) *p++ = *q;
      };
      dos(d, 2);
      *p++ = '/';
      dos(m, 2);
      *p++ = '/';
      dos(a, 4);
      return std::string(buf, p);
    }
    default:
      if (!std::isfinite(valor)) return kTextoValorInvalido;
      return textoGeneral(valor, 10);
  }
}

std::string textoVisible(const Valor& valor, const Formato& formato) {
  switch (valor.tipo) {
    case TipoValor::Logico: return valor.logico ? "VERDADERO" : "FALSO";
    case TipoValor::Numero: return formatearNumero(valor.numero, formato);
    case TipoValor::Texto: return valor.texto;
    case TipoValor::Error: return textoError(valor.error);
    default: return std::string();
  }
}

std::string numeroQueCabe(double valor, const Formato& formato,
                          const std::function<bool(const std::string&)>& cabe) {
  std::string texto = formatearNumero(valor, formato);
  if (cabe(texto) || texto == kTextoValorInvalido) return texto;
  // Only General may show fewer digits: fewer decimals than chosen would read as another number.
  switch (formato.formatoNumero) {
    case FormatoNumero::Numero:
    case FormatoNumero::Moneda:
    case FormatoNumero::Porcentaje:
    case FormatoNumero::Fecha: break;
    default: {
      // Fewer significant digits, never fewer than the integer part has: past that the text turns
      // to an exponent, unless it already was one.
      const bool exponente = texto.find('e') != std::string::npos;
      for (int digitos = 9; digitos >= 1; --digitos) {
        const std::string corto = textoGeneral(valor, digitos);
        if (!exponente && corto.find('e') != std::string::npos) break;
        if (cabe(corto)) return corto;
      }
    }
  }
  std::string numerales = "###";
  while (numerales.size() < 256 && cabe(numerales + '#')) numerales += '#';
  return numerales;
}

bool parsearFecha(const std::string& texto, double& serial) {
  // "%d/%d/%d%c" with exactly three conversions: nothing may follow the year.
  const char* p = texto.c_str();
  int64_t dia = 0, mes = 0, anio = 0;
  if (!leerEntero(p, dia) || *p++ != '/') return false;
  if (!leerEntero(p, mes) || *p++ != '/') return false;
  if (!leerEntero(p, anio)) return false;
  if (size_t(p - texto.c_str()) != texto.size()) return false;  // a trailing byte (or an inner NUL)
  if (anio < 100) anio += 2000;
  if (mes < 1 || mes > 12 || anio < 1900 || anio > 9999) return false;
  if (dia < 1 || dia > diasDelMes(int32_t(mes), int32_t(anio))) return false;
  serial = serialDesdeFecha(int32_t(dia), int32_t(mes), int32_t(anio));
  return true;
}

bool parsearNumeroUsuario(const std::string& texto, double& valor, Formato* formato) {
  if (texto.empty()) return false;
  std::string limpio;
  limpio.reserve(texto.size());
  bool moneda = false, porcentaje = false;
  size_t comas = 0, puntos = 0;
  for (char c : texto) {
    if (c == ' ') continue;
    if (c == '$') {
      moneda = true;
      continue;
    }
    if (c == '%') {
      porcentaje = true;
      continue;
    }
    if (c == ',') ++comas;
    if (c == '.') ++puntos;
    limpio += c;
  }
  if (limpio.empty() || comas >= 2) return false;
  if (comas == 1) {
    std::string sinPuntos;
    sinPuntos.reserve(limpio.size());
    for (char c : limpio)
      if (c != '.') sinPuntos += c == ',' ? '.' : c;
    limpio.swap(sinPuntos);
  } else if (puntos >= 2) {
    std::string sinPuntos;
    for (char c : limpio)
      if (c != '.') sinPuntos += c;
    limpio.swap(sinPuntos);
  }
  // An inner NUL would end the C string early: not a number.
  if (limpio.find('\0') != std::string::npos) return false;
  char* fin = nullptr;
  const double leido = strtodC(limpio.c_str(), &fin);
  if (fin == limpio.c_str() || size_t(fin - limpio.c_str()) != limpio.size()) return false;
  // Infinity and NaN are no numbers a cell can hold (nor a file carry): such entries stay texts.
  if (!std::isfinite(leido)) return false;
  if (porcentaje) {
    valor = leido / 100;
    if (formato) {
      formato->formatoNumero = moneda ? FormatoNumero::Moneda : FormatoNumero::Porcentaje;
      formato->decimales = 2;
    }
  } else {
    valor = leido;
    if (formato && moneda) {
      formato->formatoNumero = FormatoNumero::Moneda;
      formato->decimales = 2;
    }
  }
  return true;
}

bool puntoDudoso(const std::string& texto, PuntoDudoso* lectura) {
  double valor = 0;
  if (texto.find(',') != std::string::npos || !parsearNumeroUsuario(texto, valor)) return false;
  const size_t punto = texto.find('.');
  if (punto == std::string::npos || texto.find('.', punto + 1) != std::string::npos) return false;
  const auto digito = [&](size_t i) { return i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; };
  // Exactly three digits after the dot, and nothing but blanks, "$" or "%" after them.
  if (!digito(punto + 1) || !digito(punto + 2) || !digito(punto + 3)) return false;
  for (size_t i = punto + 4; i < texto.size(); ++i)
    if (texto[i] != ' ' && texto[i] != '$' && texto[i] != '%') return false;
  size_t inicio = punto;
  while (inicio > 0 && digito(inicio - 1)) --inicio;
  if (punto - inicio < 1 || punto - inicio > 3 || texto[inicio] == '0') return false;
  if (lectura) {
    std::string fraccion = texto.substr(punto + 1, 3);
    while (!fraccion.empty() && fraccion.back() == '0') fraccion.pop_back();
    lectura->leido = texto.substr(0, punto) + (fraccion.empty() ? "" : "," + fraccion) + texto.substr(punto + 4);
    lectura->sinPunto = texto.substr(0, punto) + texto.substr(punto + 1);
    lectura->conComa = texto.substr(0, punto + 4) + ",00" + texto.substr(punto + 4);
  }
  return true;
}

}  // namespace nucleo
