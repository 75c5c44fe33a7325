/*
 * Finds misspelt words, repeated words and repeated connectors in a document and reports each as a
 * Marca with byte offsets. The walk over a section takes its paragraphs and table cells one by
 * one, joins the runs of each and hands the text to analizarTexto, with callbacks that put the
 * dictionary and word-list questions to the Corrector. Spelling runs first, because the repetition
 * check leaves out the words it marked; connectors come last. The marks of one paragraph are
 * gathered apart, so that a repeated-word mark covering the same range as a connector mark can be
 * dropped before they reach the caller.
 */
#include "corrector/analisis.h"

#include <map>
#include <set>
#include <unordered_set>
#include <variant>

#include "corrector/texto.h"
#include "nucleo/documento.h"

namespace corrector {

namespace {

bool esDigito(uint32_t cp) { return cp >= '0' && cp <= '9'; }

// The character that ends just before byte `fin`: back over at most three continuation bytes to a
// start whose well-formed sequence ends exactly there, else the single byte before `fin`.
uint32_t caracterAnterior(const std::string& s, size_t fin) {
  // Tries lengths of two, three and four bytes. For "ñ" (C3 B1) with fin = 2, the decode from byte
  // 0 ends at 2 and is accepted; for "ba" it ends at 1, so the fallback below reads the "a". fin
  // must be at least 1, or fin - 1 would wrap around; the caller checks that.
  for (size_t atras = 2; atras <= 4 && atras <= fin; ++atras) {
    size_t i = fin - atras;
    bool valido = true;
    const uint32_t cp = decodificar(s, i, valido);
    if (valido && i == fin) return cp;
  }
  size_t i = fin - 1;
  return decodeUtf8(s, i);
}

// A connector found at [inicio, fin) stands alone when neither neighbour is a letter of any script.
bool esPalabraEntera(const std::string& s, size_t inicio, size_t fin) {
  // The "y" in "muy" is rejected here because of the "u" before it, and the one in "ya" by the
  // check on the character that follows.
  if (inicio > 0 && esLetra(caracterAnterior(s, inicio))) return false;
  if (fin < s.size()) {
    size_t i = fin;
    if (esLetra(decodeUtf8(s, i))) return false;
  }
  return true;
}

std::string unir(const std::vector<std::string>& partes, const char* separador) {
  std::string r;
  for (size_t k = 0; k < partes.size(); ++k) {
    // The separator goes only between parts, so a single part comes out unchanged and an empty
    // list gives an empty string.
    if (k) r += separador;
    r += partes[k];
  }
  return r;
}

// Marks a connector used three or more times anywhere in the text, or exactly twice within one
// sentence. The search runs on a lowercase copy but the offsets are stored as positions in the
// original, so aMinuscula has to keep the byte length of what it converts.
void analizarConectores(const Pregunta& ignorada, const std::string& texto, const Marca& base,
                        std::vector<Marca>& marcas) {
  const std::string minuscula = aMinuscula(texto);
  std::vector<size_t> finales;
  for (size_t i = 0; i < minuscula.size(); ++i)
    if (minuscula[i] == '.' || minuscula[i] == '!' || minuscula[i] == '?') finales.push_back(i);
  // Binary search for the number of sentence ends before the offset, which serves as the
  // sentence's index. In "a. b! c" the ends are at 1 and 4, so offset 3 gives sentence 1 and
  // offset 6 gives sentence 2.
  auto oracion = [&](size_t offset) {
    size_t a = 0, b = finales.size();
    while (a < b) {
      const size_t m = (a + b) / 2;
      if (finales[m] < offset) a = m + 1;
      else b = m;
    }
    return a;
  };
  for (const std::string& conector : conectores()) {
    // An ignored connector is left alone everywhere, as an ignored misspelling is.
    if (ignorada(conector)) continue;
    std::vector<size_t> hallados;
    for (size_t pos = minuscula.find(conector); pos != std::string::npos; pos = minuscula.find(conector, pos + 1))
      if (esPalabraEntera(minuscula, pos, pos + conector.size())) hallados.push_back(pos);
    if (hallados.size() < 2) continue;
    std::map<size_t, size_t> porOracion;
    for (size_t pos : hallados) ++porOracion[oracion(pos)];
    const bool todos = hallados.size() >= 3;
    for (size_t pos : hallados) {
      // With just two uses, both must share a sentence: one "pero" in each of two sentences counts
      // 1 and 1, and neither is marked.
      if (!todos && porOracion[oracion(pos)] < 2) continue;
      Marca m = base;
      m.inicio = int32_t(pos);
      m.fin = int32_t(pos + conector.size());
      m.tipo = 2;
      m.palabra = conector;
      m.mensaje = "El conector '" + conector + "' se repite mucho. Probá variar con otros conectores.";
      marcas.push_back(std::move(m));
    }
  }
}

}  // namespace

// Entries are compared byte for byte with lowercase text, so a new one must be written in
// lowercase to be found.
const std::vector<std::string>& conectores() {
  static const std::vector<std::string> lista = {"sin embargo", "por lo tanto", "así que", "además", "también",
                                                 "entonces",    "porque",       "aunque",  "pero",   "y"};
  return lista;
}

// Expects a word already in lowercase; "La" would not be found.
bool esStopword(const std::string& minuscula) {
  static const std::unordered_set<std::string> palabras = {
      "el", "la",  "los", "las", "un",  "una", "unos", "unas", "lo",   "al",  "del", "de",  "en", "y",  "e",
      "o",  "u",   "a",   "que", "se",  "su",  "sus",  "le",   "les",  "con", "por", "para", "es", "mi", "tu",
      "si", "no",  "ni",  "me",  "te",  "ya",  "como", "más",  "muy",  "sin", "son", "fue", "ha", "he", "han"};
  return palabras.count(minuscula) != 0;
}

// A token starts at a Latin letter and runs on through letters and ASCII digits. "h2o" is one
// token with tieneDigito set, while in "3D" the digit is passed over and the token is just "D".
std::vector<Token> tokenizar(const std::string& texto) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < texto.size()) {
    const size_t inicio = i;
    if (!esLetraLatina(decodeUtf8(texto, i))) continue;
    Token t;
    t.inicio = inicio;
    size_t fin = i;
    while (fin < texto.size()) {
      // Decoding moves j, not fin, so the character that ends the word stays outside the token.
      size_t j = fin;
      const uint32_t cp = decodeUtf8(texto, j);
      if (esDigito(cp)) t.tieneDigito = true;
      else if (!esLetraLatina(cp)) break;
      fin = j;
    }
    t.fin = fin;
    t.texto = texto.substr(inicio, fin - inicio);
    tokens.push_back(std::move(t));
    i = fin;
  }
  return tokens;
}

// Marks come out as spelling in text order, then repeated words, then connectors. With estilo
// false only the spelling marks are added.
void analizarTexto(const Pregunta& correcta, const Pregunta& personal, const Pregunta& ignorada,
                   const Sugeridor& sugerir, const std::string& texto, int32_t seccion, int32_t bloque,
                   int32_t fila, int32_t columna, bool estilo, std::vector<Marca>& marcas) {
  Marca base;
  base.seccion = seccion;
  base.bloque = bloque;
  base.fila = fila;
  base.columna = columna;
  const std::vector<Token> tokens = tokenizar(texto);
  // Remembers which tokens were marked as misspelt, so the same word does not also get a
  // repetition mark.
  std::vector<bool> mal(tokens.size(), false);
  for (size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (t.tieneDigito || contarCaracteres(t.texto) < 2) continue;
    if (correcta(t.texto) || personal(t.texto) || ignorada(t.texto)) continue;
    Marca m = base;
    m.inicio = int32_t(t.inicio);
    m.fin = int32_t(t.fin);
    m.tipo = 0;
    m.palabra = t.texto;
    m.sugerencias = sugerir(t.texto);
    // In background mode the suggestions may still be empty at this point; the message then says
    // only that the word is not recognised, until a later analysis finds them.
    m.mensaje = mensajeOrtografia(m.sugerencias);
    marcas.push_back(std::move(m));
    mal[k] = true;
  }
  if (!estilo) return;

  // Keyed by the lowercase form, so "Casa" and "casa" count together. The ordered map makes the
  // groups come out in the same order on every analysis.
  std::map<std::string, std::vector<size_t>> grupos;
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].tieneDigito || mal[k]) continue;
    std::string minuscula = aMinuscula(tokens[k].texto);
    if (esStopword(minuscula) || contarCaracteres(minuscula) < 3) continue;
    // "Ignorar" on a repeated word takes its mark away too.
    if (ignorada(tokens[k].texto)) continue;
    grupos[std::move(minuscula)].push_back(k);
  }
  for (const auto& [minuscula, indices] : grupos) {
    if (indices.size() < 2) continue;
    const std::string mensaje =
        "Usaste '" + minuscula + "' " + std::to_string(indices.size()) + " veces en este párrafo.";
    for (size_t k : indices) {
      Marca m = base;
      m.inicio = int32_t(tokens[k].inicio);
      m.fin = int32_t(tokens[k].fin);
      m.tipo = 1;
      m.palabra = tokens[k].texto;
      m.mensaje = mensaje;
      marcas.push_back(std::move(m));
    }
  }
  analizarConectores(ignorada, texto, base, marcas);
}

namespace {

// Joining the runs first keeps a word whose letters are split between two formats as one token.
std::string textoDe(const nucleo::Parrafo& p) {
  std::string r;
  for (const nucleo::Fragmento& f : p.fragmentos) r += f.texto;
  return r;
}

}  // namespace

std::vector<Marca> Corrector::analizar(const nucleo::Documento& documento, bool estilo) const {
  std::vector<Marca> marcas;
  for (size_t s = 0; s < documento.secciones.size(); ++s)
    analizarBloques(documento, s, 0, documento.secciones[s].nodos.size(), estilo, marcas);
  return marcas;
}

void Corrector::analizarBloques(const nucleo::Documento& documento, size_t s, size_t desde, size_t hasta, bool estilo,
                                std::vector<Marca>& marcas) const {
  const Pregunta correcta = [this](const std::string& w) { return palabraCorrecta(w); };
  const Pregunta personal = [this](const std::string& w) { return enPersonal(w); };
  const Pregunta ignorar = [this](const std::string& w) { return ignorada(w); };
  const Sugeridor sugerir = [this](const std::string& w) { return sugerencias(w); };
  // Reused from one paragraph to the next and cleared at each start.
  std::vector<Marca> propias;
  auto analizarUno = [&](const nucleo::Parrafo& p, int32_t s, int32_t n, int32_t f, int32_t c) {
    propias.clear();
    analizarTexto(correcta, personal, ignorar, sugerir, textoDe(p), s, n, f, c, estilo, propias);
    // A word counted as a connector is not also a repeated word.
    std::set<std::pair<int32_t, int32_t>> conectados;
    // Ranges must match exactly. A repeated "pero" gets both kinds of mark and keeps the
    // connector's; a repeated "embargo" inside "sin embargo" has a shorter range, so both marks
    // stay.
    for (const Marca& m : propias)
      if (m.tipo == 2) conectados.emplace(m.inicio, m.fin);
    for (Marca& m : propias)
      if (m.tipo != 1 || !conectados.count({m.inicio, m.fin})) marcas.push_back(std::move(m));
  };
  // A section index out of range adds nothing, and hasta may lie past the last block, so a caller
  // can pass stale limits.
  if (s >= documento.secciones.size()) return;
  const auto& nodos = documento.secciones[s].nodos;
  for (size_t n = desde; n < hasta && n < nodos.size(); ++n) {
    if (const auto* p = std::get_if<nucleo::Parrafo>(&nodos[n])) {
      analizarUno(*p, int32_t(s), int32_t(n), -1, -1);
    } else if (const auto* t = std::get_if<nucleo::NodoTabla>(&nodos[n])) {
      // Bounded by the declared size and by the cells really present, so a table whose counts and
      // vectors disagree is not read out of range. Covered cells are skipped.
      for (int32_t f = 0; f < t->filas && size_t(f) < t->celdas.size(); ++f) {
        const auto& fila = t->celdas[size_t(f)];
        for (int32_t c = 0; c < t->columnas && size_t(c) < fila.size(); ++c)
          if (!fila[size_t(c)].cubierta) analizarUno(fila[size_t(c)].parrafo, int32_t(s), int32_t(n), f, c);
      }
    }
  }
}

// For "casa" and "cosa" the result is "¿Quisiste escribir: casa, cosa?".
std::string mensajeOrtografia(const std::vector<std::string>& sugerencias) {
  return sugerencias.empty() ? "No reconocemos esta palabra." : "¿Quisiste escribir: " + unir(sugerencias, ", ") + "?";
}

}  // namespace corrector
