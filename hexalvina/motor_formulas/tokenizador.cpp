#include "motor_formulas/tokenizador.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <system_error>

namespace motor_formulas {

namespace {

bool esLetra(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool esDigito(unsigned char c) { return c >= '0' && c <= '9'; }
bool esAlta(unsigned char c) { return c >= 0x80; }

// What each byte may be part of, looked up in one table by the scans.
enum ClaseByte : uint8_t {
  kDeReferencia = 1,  // a reference word after "!": letters, digits, high bytes, "_", "$"
  kDePalabra = 2,     // a word: the same and "."
  kIniciaPalabra = 4,  // letters, high bytes, "_", "$"
  kDigito = 8,
};
struct TablaClases {
  uint8_t clase[256];
};
constexpr TablaClases hacerTablaClases() {
  TablaClases t{};
  for (int c = 0; c < 256; ++c) {
    const bool letra = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'), digito = c >= '0' && c <= '9';
    const bool inicia = letra || c >= 0x80 || c == '_' || c == '$';
    uint8_t k = 0;
    if (inicia || digito) k |= kDeReferencia | kDePalabra;
    if (c == '.') k |= kDePalabra;
    if (inicia) k |= kIniciaPalabra;
    if (digito) k |= kDigito;
    t.clase[c] = k;
  }
  return t;
}
constexpr TablaClases kClases = hacerTablaClases();
uint8_t claseDe(char c) { return kClases.clase[static_cast<unsigned char>(c)]; }

size_t finDeRun(std::string_view s, size_t i, uint8_t clase) {
  while (i < s.size() && (claseDe(s[i]) & clase)) ++i;
  return i;
}

// Decimal digits with at most one "." → double, whatever the process locale. Overflow → inf.
double valorDecimal(const std::string& buf) {
  double v = 0;
  auto r = std::from_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves v untouched on range errors: tell overflow from underflow by the digits.
    for (char c : buf) {
      if (c >= '1' && c <= '9') return std::numeric_limits<double>::infinity();
      if (c == '.') break;
    }
    return 0;
  }
  return v;
}

// The cell part of a reference word («$A$1»), without its sheet.
struct CeldaEscrita {
  int32_t fila = 0;
  int32_t col = 0;
  bool filaAbs = false;
  bool colAbs = false;
};

RefCelda refCelda(const CeldaEscrita& c, std::string_view hoja) {
  RefCelda r;
  r.hoja.assign(hoja.data(), hoja.size());
  r.fila = c.fila;
  r.col = c.col;
  r.filaAbs = c.filaAbs;
  r.colAbs = c.colAbs;
  return r;
}

// The run of `clase` bytes from i, its end in `fin`, and in the same pass whether it reads whole
// as a cell reference («$A$1»: columns up to ZZ, rows up to 65536).
bool runComoCelda(std::string_view s, size_t i, uint8_t clase, size_t& fin, CeldaEscrita& ref) {
  const size_t n = s.size();
  auto noEs = [&](size_t j) {
    fin = finDeRun(s, j, clase);
    return false;
  };
  ref = CeldaEscrita{};
  size_t j = i;
  if (j < n && s[j] == '$') {
    ref.colAbs = true;
    ++j;
  }
  int32_t letras = 0, columna = 0;
  for (; j < n && esLetra(static_cast<unsigned char>(s[j])); ++j) {
    if (++letras > 2) return noEs(j);  // columns go up to ZZ
    const unsigned char c = static_cast<unsigned char>(s[j]);
    columna = columna * 26 + ((c >= 'a' ? c - 32 : c) - 'A' + 1);
  }
  if (letras == 0) return noEs(j);
  if (j < n && s[j] == '$') {
    ref.filaAbs = true;
    ++j;
  }
  const size_t digitos = j;
  int64_t fila = 0;
  for (; j < n && esDigito(static_cast<unsigned char>(s[j])); ++j) {
    fila = fila * 10 + (s[j] - '0');
    if (fila > 65536) fila = 65537;  // stays rejected whatever follows
  }
  if (j < n && (claseDe(s[j]) & clase)) return noEs(j);
  fin = j;
  const int32_t col = columna - 1;
  if (j == digitos || col > 701 || fila < 1 || fila > 65536) return false;
  ref.fila = static_cast<int32_t>(fila - 1);
  ref.col = col;
  return true;
}

// A whole word read as a cell reference.
bool palabraComoRef(std::string_view w, RefCelda& ref) {
  CeldaEscrita c;
  size_t fin = 0;
  const bool es = runComoCelda(w, 0, kDePalabra, fin, c) && fin == w.size();
  ref = refCelda(c, {});
  return es;
}

// Where the number token starting at i ends: digits with at most one "," or "." between digits.
size_t finDeNumero(std::string_view s, size_t i) {
  bool separador = false;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (esDigito(c)) {
      ++i;
    } else if ((c == ',' || c == '.') && !separador && i + 1 < s.size() &&
               esDigito(static_cast<unsigned char>(s[i + 1]))) {
      separador = true;
      ++i;
    } else {
      break;
    }
  }
  return i;
}

// Where the text token opening at i ends: past its closing quote, or at the end when unclosed.
size_t finDeTexto(std::string_view s, size_t i) {
  for (size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] != '"') continue;
    if (j + 1 < s.size() && s[j + 1] == '"') {
      ++j;
      continue;
    }
    return j + 1;
  }
  return s.size();
}

struct Escaner {
  const std::string& s;
  std::vector<Token>& out;
  bool bien = true;

  Token nuevo(size_t i) const {
    Token t;
    t.posicion = i;
    return t;
  }

  void invalido(size_t i, size_t longitud) {
    Token t = nuevo(i);
    t.tipo = Token::Invalido;
    t.longitud = longitud;
    t.texto = s.substr(i, longitud);
    out.push_back(std::move(t));
    bien = false;
  }

  void fijo(size_t& i, Token::Tipo tipo, const char* texto) {
    Token t = nuevo(i);
    t.tipo = tipo;
    t.texto = texto;
    t.longitud = t.texto.size();
    i += t.longitud;
    out.push_back(std::move(t));
  }

  void numero(size_t& i) {
    Token t = nuevo(i);
    t.tipo = Token::Numero;
    const size_t j = finDeNumero(s, i);
    t.texto = s.substr(i, j - i);
    std::string buf = t.texto;
    for (char& c : buf)
      if (c == ',') c = '.';
    t.numero = valorDecimal(buf);
    t.longitud = j - i;
    out.push_back(std::move(t));
    i = j;
  }

  void texto(size_t& i) {
    Token t = nuevo(i);
    size_t j = i + 1;
    while (j < s.size()) {
      if (s[j] == '"') {
        if (j + 1 < s.size() && s[j + 1] == '"') {
          t.texto.push_back('"');
          j += 2;
          continue;
        }
        t.tipo = Token::Texto;
        t.longitud = j + 1 - i;
        out.push_back(std::move(t));
        i = j + 1;
        return;
      }
      t.texto.push_back(s[j]);
      ++j;
    }
    invalido(i, s.size() - i);
    i = s.size();
  }

  void error(size_t& i) {
    size_t fin = s.find_first_of("!?", i + 1);
    fin = fin == std::string::npos ? s.size() : fin + 1;
    Token t = nuevo(i);
    t.longitud = fin - i;
    t.texto = s.substr(i, fin - i);
    static const struct {
      const char* pieza;
      nucleo::ErrorCelda codigo;
    } piezas[] = {
        {"CIRCULAR", nucleo::ErrorCelda::Circular},
        {"DIV", nucleo::ErrorCelda::DivCero},
        {"REF", nucleo::ErrorCelda::Ref},
        {"VALOR", nucleo::ErrorCelda::ValorInvalido},
        {"NOMBRE", nucleo::ErrorCelda::NombreDesconocido},
    };
    for (const auto& p : piezas) {
      if (t.texto.find(p.pieza) != std::string::npos) {
        t.tipo = Token::Error;
        t.error = p.codigo;
        break;
      }
    }
    if (t.tipo != Token::Error) {
      t.tipo = Token::Invalido;
      bien = false;
    }
    out.push_back(std::move(t));
    i = fin;
  }

  // Reference word starting at `desde`; true and `fin` past it when palabraComoRef accepts it.
  bool refTras(size_t desde, RefCelda& ref, size_t& fin) const {
    fin = finDeRun(s, desde, kDeReferencia);
    return fin > desde && palabraComoRef(std::string_view(s).substr(desde, fin - desde), ref);
  }

  // A reference with a sheet prefix, covering the bytes from i to fin.
  void referencia(size_t& i, size_t fin, RefCelda ref) {
    Token t = nuevo(i);
    t.tipo = Token::Referencia;
    t.ref = std::move(ref);
    t.longitud = fin - i;
    t.texto = s.substr(i, fin - i);
    out.push_back(std::move(t));
    i = fin;
  }

  void hojaEntreApostrofos(size_t& i) {
    // The name runs to the next apostrophe: there is no escape, and the workbook refuses sheet
    // names holding one. (Each byte is scanned at most twice, so this stays linear.)
    const size_t cierre = s.find('\'', i + 1);
    const bool cerrado = cierre != std::string::npos;
    const size_t j = cerrado ? cierre : s.size();
    std::string nombre = s.substr(i + 1, j - i - 1);
    RefCelda ref;
    size_t fin = 0;
    if (cerrado && j + 1 < s.size() && s[j + 1] == '!' && refTras(j + 2, ref, fin)) {
      ref.hoja = std::move(nombre);
      referencia(i, fin, std::move(ref));
      return;
    }
    invalido(i, 1);
    ++i;
  }

  void palabra(size_t& i) {
    size_t fin = finDeRun(s, i, kDePalabra);
    Token t = nuevo(i);
    if (fin < s.size() && s[fin] == '!') {
      RefCelda ref;
      size_t finRef = 0;
      if (refTras(fin + 1, ref, finRef)) {
        ref.hoja = s.substr(i, fin - i);
        referencia(i, finRef, std::move(ref));
        return;
      }
    }
    t.texto = s.substr(i, fin - i);
    t.longitud = fin - i;
    if (palabraComoRef(t.texto, t.ref)) {
      t.tipo = Token::Referencia;
    } else {
      t.tipo = Token::Nombre;
      t.ref = RefCelda{};  // a failed try may have set "$" flags: «$A» is a name with no reference
    }
    out.push_back(std::move(t));
    i = fin;
  }

  void escanear() {
    size_t i = 0;
    while (i < s.size()) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      unsigned char sig = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
      if (c == ' ' || c == '\t') {
        ++i;
      } else if (esDigito(c) || ((c == ',' || c == '.') && esDigito(sig))) {
        numero(i);
      } else if (c == '"') {
        texto(i);
      } else if (c == '#') {
        error(i);
      } else if (c == '\'') {
        hojaEntreApostrofos(i);
      } else if (esLetra(c) || esAlta(c) || c == '_' || c == '$') {
        palabra(i);
      } else if (c == '<' && sig == '>') {
        fijo(i, Token::Operador, "<>");
      } else if (c == '<' && sig == '=') {
        fijo(i, Token::Operador, "<=");
      } else if (c == '>' && sig == '=') {
        fijo(i, Token::Operador, ">=");
      } else if (c == '<') {
        fijo(i, Token::Operador, "<");
      } else if (c == '>') {
        fijo(i, Token::Operador, ">");
      } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '&' || c == '=' ||
                 c == '%') {
        const char texto[2] = {static_cast<char>(c), 0};
        fijo(i, Token::Operador, texto);
      } else if (c == '(') {
        fijo(i, Token::AbreParen, "(");
      } else if (c == ')') {
        fijo(i, Token::CierraParen, ")");
      } else if (c == ';') {
        fijo(i, Token::PuntoYComa, ";");
      } else if (c == ':') {
        fijo(i, Token::DosPuntos, ":");
      } else {
        invalido(i, 1);
        ++i;
      }
    }
    Token fin = nuevo(s.size());
    fin.tipo = Token::Fin;
    out.push_back(std::move(fin));
  }
};

// In a shape key this byte opens a reference code; the text's own are written twice.
constexpr char kMarca = '\x01';

void anotarLiteral(std::string& clave, std::string_view s) {
  // Pieces are a few bytes: a plain loop beats a search call per piece.
  size_t desde = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != kMarca) continue;
    clave.append(s.data() + desde, i + 1 - desde);
    clave.push_back(kMarca);
    desde = i + 1;
  }
  clave.append(s.data() + desde, s.size() - desde);
}

void anotarReferencia(std::string& clave, const CeldaEscrita& r, int32_t fila, int32_t col) {
  const int32_t f = r.filaAbs ? r.fila : r.fila - fila;
  const int32_t c = r.colAbs ? r.col : r.col - col;
  char codigo[3 + 2 * sizeof(int32_t)];
  codigo[0] = kMarca;
  codigo[1] = '\x02';
  codigo[2] = char((r.filaAbs ? 1 : 0) | (r.colAbs ? 2 : 0));
  std::memcpy(codigo + 3, &f, sizeof f);
  std::memcpy(codigo + 3 + sizeof f, &c, sizeof c);
  clave.append(codigo, sizeof codigo);
}

}  // namespace

// Token for token the walk of Escaner::escanear, keeping only where references start and end:
// a change to how the tokenizer cuts the text belongs in both.
namespace {

// The walk of claveDeForma. For each reference token it calls
// hallada(inicio, palabra, fin, hoja, celda): the token covers [inicio, fin), its cell part starts
// at `palabra`, `hoja` is its sheet as written (empty when none).
template <class Hallada>
void recorrerForma(std::string_view s, Hallada&& hallada) {
  CeldaEscrita palabra, tras;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const uint8_t clase = kClases.clase[c];
    if (clase & kDigito) {
      i = finDeNumero(s, i);
    } else if (clase & kIniciaPalabra) {
      size_t fin = 0, finRef = 0;
      const bool esCelda = runComoCelda(s, i, kDePalabra, fin, palabra);
      if (fin < n && s[fin] == '!' && runComoCelda(s, fin + 1, kDeReferencia, finRef, tras)) {
        hallada(i, fin + 1, finRef, s.substr(i, fin - i), tras);
        i = finRef;
      } else {
        if (esCelda) hallada(i, i, fin, std::string_view(), palabra);
        i = fin;
      }
    } else if (c == '"') {
      i = finDeTexto(s, i);
    } else if (c == '\'') {
      const size_t cierre = s.find('\'', i + 1);
      size_t fin = 0;
      if (cierre != std::string_view::npos && cierre + 1 < n && s[cierre + 1] == '!' &&
          runComoCelda(s, cierre + 2, kDeReferencia, fin, tras)) {
        hallada(i, cierre + 2, fin, s.substr(i + 1, cierre - i - 1), tras);
        i = fin;
      } else {
        ++i;
      }
    } else if (c == '#') {
      const size_t fin = s.find_first_of("!?", i + 1);
      i = fin == std::string_view::npos ? n : fin + 1;
    } else if ((c == ',' || c == '.') && i + 1 < n && esDigito(static_cast<unsigned char>(s[i + 1]))) {
      i = finDeNumero(s, i);
    } else {
      ++i;  // blanks, operators, parentheses and bytes no token takes
    }
  }
}

bool unidasEntre(std::string_view texto, size_t finA, size_t inicioB) {
  // Between two reference tokens, blanks and one ":" can only be a single DosPuntos token.
  bool dosPuntos = false;
  for (size_t i = finA; i < inicioB; ++i) {
    const char c = texto[i];
    if (c == ':' && !dosPuntos) dosPuntos = true;
    else if (c != ' ' && c != '\t') return false;
  }
  return dosPuntos;
}

}  // namespace

void claveDeForma(std::string_view s, int32_t fila, int32_t col, std::string& clave,
                  std::vector<ReferenciaHallada>* halladas) {
  clave.clear();
  if (halladas) halladas->clear();
  size_t copiado = 0;  // s[copiado, …) is still to be written as it is
  recorrerForma(s, [&](size_t inicio, size_t palabra, size_t fin, std::string_view hoja, const CeldaEscrita& ref) {
    anotarLiteral(clave, s.substr(copiado, palabra - copiado));
    anotarReferencia(clave, ref, fila, col);
    copiado = fin;
    if (halladas) halladas->push_back({inicio, fin - inicio, refCelda(ref, hoja)});
  });
  anotarLiteral(clave, s.substr(copiado));
}

void hallarReferencias(std::string_view texto, std::vector<ReferenciaHallada>& halladas) {
  halladas.clear();
  recorrerForma(texto, [&](size_t inicio, size_t, size_t fin, std::string_view hoja, const CeldaEscrita& ref) {
    halladas.push_back({inicio, fin - inicio, refCelda(ref, hoja)});
  });
}

void hallarReferencias(std::string_view texto, std::vector<ReferenciaVista>& halladas) {
  halladas.clear();
  recorrerForma(texto, [&](size_t inicio, size_t, size_t fin, std::string_view hoja, const CeldaEscrita& ref) {
    // Field by field into place: a whole struct built aside and copied stalls on its halves.
    ReferenciaVista& r = halladas.emplace_back();
    r.posicion = inicio;
    r.longitud = fin - inicio;
    r.hoja = hoja;
    r.fila = ref.fila;
    r.col = ref.col;
    r.filaAbs = ref.filaAbs;
    r.colAbs = ref.colAbs;
  });
}

bool unidasPorDosPuntos(std::string_view texto, const ReferenciaHallada& a, const ReferenciaHallada& b) {
  return unidasEntre(texto, a.posicion + a.longitud, b.posicion);
}

bool unidasPorDosPuntos(std::string_view texto, const ReferenciaVista& a, const ReferenciaVista& b) {
  return unidasEntre(texto, a.posicion + a.longitud, b.posicion);
}

bool tokenizar(const std::string& texto, std::vector<Token>& tokens) {
  tokens.clear();
  Escaner e{texto, tokens};
  e.escanear();
  return e.bien;
}

std::string textoReferencia(const RefCelda& ref) {
  std::string r;
  if (!ref.hoja.empty()) {
    if (hojaDesnuda(ref.hoja)) {
      r = ref.hoja;
    } else {
      r.push_back('\'');
      r += ref.hoja;
      r.push_back('\'');
    }
    r.push_back('!');
  }
  char celda[kLargoMaxCelda];
  r.append(celda, size_t(escribirCelda(celda, ref.fila, ref.col, ref.filaAbs, ref.colAbs) - celda));
  return r;
}

bool hojaDesnuda(std::string_view h) {
  if (h.empty() || esDigito(static_cast<unsigned char>(h[0]))) return false;
  for (unsigned char c : h) {
    if (!(esLetra(c) || esDigito(c) || c == '_' || esAlta(c))) return false;
  }
  return true;
}

char* escribirCelda(char* p, int32_t fila, int32_t col, bool filaAbs, bool colAbs) {
  if (colAbs) *p++ = '$';
  p = nucleo::escribirNombreColumna(p, col);
  if (filaAbs) *p++ = '$';
  return std::to_chars(p, p + 12, int64_t(fila) + 1).ptr;
}

std::string normalizarIdentificador(const std::string& nombre) {
  std::string r;
  r.reserve(nombre.size());
  for (size_t i = 0; i < nombre.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(nombre[i]);
    if (c < 0x80) {
      r.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
      continue;
    }
    if (c == 0xC3 && i + 1 < nombre.size()) {
      unsigned char d = static_cast<unsigned char>(nombre[i + 1]);
      char base = 0;
      switch (d) {
        case 0xA1: case 0x81: base = 'A'; break;  // á Á
        case 0xA9: case 0x89: base = 'E'; break;  // é É
        case 0xAD: case 0x8D: base = 'I'; break;  // í Í
        case 0xB3: case 0x93: base = 'O'; break;  // ó Ó
        case 0xBA: case 0x9A: base = 'U'; break;  // ú Ú
        case 0xB1: case 0x91:                     // ñ Ñ
          r += "\xC3\x91";
          ++i;
          continue;
        default: break;
      }
      if (base) {
        r.push_back(base);
        ++i;
        continue;
      }
    }
    r.push_back(static_cast<char>(c));
  }
  return r;
}

}  // namespace motor_formulas
