/*
 * Tests the paragraph analysis with lambdas in place of a dictionary, then the whole checker on
 * small documents. In the marks, type 0 is a misspelling, 1 a repeated word and 2 a repeated
 * connector. Most cases go through the helper `analizar`, which fixes the suggestions so that
 * messages can be compared word for word. Connector cases are checked by cutting the marked bytes
 * out of the text, so a wrong offset fails as surely as a missing mark.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "corrector/analisis.h"
#include "corrector/corrector.h"
#include "nucleo/documento.h"

namespace {

using corrector::Marca;

const std::string kEs = VELMORA_HUNSPELL_ES;

// Every word is correct except those in `malas`; "Ignorar" holds the words in `ignoradas`.
std::vector<Marca> analizar(const std::string& texto, std::set<std::string> malas = {},
                            std::set<std::string> ignoradas = {}, bool estilo = true) {
  std::vector<Marca> marcas;
  // The one suggestion is the word plus "s", which makes the message for "kasa" offer "kasas".
  corrector::analizarTexto([&](const std::string& w) { return !malas.count(w); },
                           [](const std::string&) { return false; },
                           [&](const std::string& w) { return ignoradas.count(w) != 0; },
                           [](const std::string& w) { return std::vector<std::string>{w + "s"}; }, texto, 0, 0, -1,
                           -1, estilo, marcas);
  return marcas;
}

// Reads the bytes through the offsets and leaves `palabra` aside, which tests the range itself.
std::vector<std::string> tramos(const std::string& texto, const std::vector<Marca>& marcas, int tipo) {
  std::vector<std::string> r;
  for (const Marca& m : marcas)
    if (m.tipo == tipo) r.push_back(texto.substr(size_t(m.inicio), size_t(m.fin - m.inicio)));
  return r;
}

nucleo::Documento documentoDe(std::vector<nucleo::Nodo> nodos) {
  nucleo::Documento d;
  // Replaces whatever sections a new document starts with, so block numbers in the tests count
  // from 0 in section 0.
  d.secciones.assign(1, nucleo::Seccion{});
  d.secciones[0].nodos = std::move(nodos);
  return d;
}

nucleo::Parrafo parrafo(const std::string& texto) {
  nucleo::Parrafo p;
  p.fragmentos.push_back({texto, {}});
  return p;
}

// Uses are counted without regard to case: each mark keeps the word as written, while the message
// shows it in lower case with the count of the paragraph.
TEST(Analisis, PalabraRepetidaTresVeces) {
  const auto m = analizar("Hola hola, dijo Hola.");
  ASSERT_EQ(m.size(), 3u);
  const char* escritas[] = {"Hola", "hola", "Hola"};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(m[k].tipo, 1);
    EXPECT_EQ(m[k].palabra, escritas[k]);
    EXPECT_EQ(m[k].mensaje, "Usaste 'hola' 3 veces en este párrafo.");
  }
}

TEST(Analisis, OrtografiaYMensajes) {
  auto m = analizar("La kasa de kasa, x y h2o.", {"kasa", "x", "h2o"});
  ASSERT_EQ(m.size(), 2u);  // a misspelling is no repeated word; one letter and digits are skipped
  EXPECT_EQ(m[0].tipo, 0);
  EXPECT_EQ(m[0].mensaje, "¿Quisiste escribir: kasas?");
  std::vector<Marca> sin;
  // Called directly because the helper gives a suggestion for each word, and the message without
  // suggestions needs an empty list.
  corrector::analizarTexto([](const std::string&) { return false; }, [](const std::string&) { return false; },
                           [](const std::string&) { return false; },
                           [](const std::string&) { return std::vector<std::string>{}; }, "zzz", 0, 0, -1, -1,
                           false, sin);
  ASSERT_EQ(sin.size(), 1u);
  EXPECT_EQ(sin[0].mensaje, "No reconocemos esta palabra.");
}

// A word starts at a letter and may go on with digits: "2casas" loses its 2, "abc123" stays whole.
// Apostrophes and hyphens split, the ordinal signs around "café" are dropped, and Cyrillic text
// gives no words.
TEST(Analisis, Tokenizador) {
  struct Caso {
    std::string texto;
    std::vector<std::string> palabras;
  } casos[] = {
      {"l'agua bien-estar", {"l", "agua", "bien", "estar"}},
      {"2casas abc123", {"casas", "abc123"}},
      {"ªcaféº ×", {"café"}},
      {"Москва y", {"y"}},
  };
  for (const Caso& c : casos) {
    std::vector<std::string> r;
    for (const auto& t : corrector::tokenizar(c.texto)) r.push_back(t.texto);
    EXPECT_EQ(r, c.palabras) << c.texto;
  }
}

// Two uses in one sentence are marked, two parted by a full stop are not, and three spread over
// three sentences are. A connector joined to another letter does not count: "caféy y." has one
// real "y", so nothing is marked.
TEST(Analisis, ConectoresComoPalabrasEnteras) {
  struct Caso {
    std::string texto;
    std::vector<std::string> conectores;  // marked bytes, in order
  } casos[] = {
      {"Pero vino. Pero se fue.", {}},
      {"Pero vino, pero se fue.", {"Pero", "pero"}},
      {"Vino y fue. Comió y bebió. Rió y lloró.", {"y", "y", "y"}},
      {"Sin embargo vino, sin embargo se fue.", {"Sin embargo", "sin embargo"}},
      {"Esperó, pero no.", {}},
      {"Dijo y… y se fue.", {"y", "y"}},                            // an ellipsis does not block
      {"«pero» dijo, pero no.", {"pero", "pero"}},                   // nor a guillemet
      {"Vino y\xC2\xA0y fue.", {"y", "y"}},                          // nor a no-break space
      {"caféy y.", {}},                                              // an accented letter joins the word
      {"¿pero? pero.", {}},
      {"Fue, ¿y y no?", {"y", "y"}},                                // an inverted mark before it does not block
      {"Pero ok y yΩ y.", {"y", "y"}},                               // a Greek letter joins the word
      {"ASÍ QUE vino, así que no.", {"ASÍ QUE", "así que"}},
  };
  for (const Caso& c : casos) {
    const auto m = analizar(c.texto);
    EXPECT_EQ(tramos(c.texto, m, 2), c.conectores) << c.texto;
  }
}

TEST(Analisis, MensajeDeConector) {
  const auto m = analizar("Vino y fue y volvió.");
  const auto it = std::find_if(m.begin(), m.end(), [](const Marca& x) { return x.tipo == 2; });
  // An assert, as the lines below read through the iterator and must not run at the end of the
  // list.
  ASSERT_NE(it, m.end());
  EXPECT_EQ(it->palabra, "y");
  EXPECT_EQ(it->mensaje, "El conector 'y' se repite mucho. Probá variar con otros conectores.");
}

TEST(Analisis, LasMarcasCubrenLosBytesExactosAunConUtf8Invalido) {
  // Lone lead bytes used to grow in the lower-cased copy and shift every later offset.
  const std::string texto = "\xC9\xC9\xC9 Y fue, y vino y \xC3.";
  const auto m = analizar(texto);
  // The first Y is at byte 4. Had each C9 become two bytes in the lower-cased copy, it would have
  // been found at 7 and the cut text would differ.
  EXPECT_EQ(tramos(texto, m, 2), (std::vector<std::string>{"Y", "y", "y"}));
}

TEST(Analisis, IgnorarQuitaTambienLasMarcasDeEstilo) {
  // The helper's set compares exact strings, so both spellings are listed.
  EXPECT_TRUE(analizar("Hola hola, dijo Hola.", {}, {"Hola", "hola"}).empty());
  EXPECT_TRUE(tramos("Vino y fue y volvió.", analizar("Vino y fue y volvió.", {}, {"y"}), 2).empty());
}

TEST(Analisis, SinEstiloSoloOrtografia) {
  // With style on, the pair of "casa" and the three "y" would be marked too; here just the
  // misspelling is left.
  const auto m = analizar("Casa casa y y y kasa.", {"kasa"}, {}, false);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].tipo, 0);
}

TEST(Analisis, DocumentoConTablaYConectoresSinPalabraRepetida) {
  // The first cell spans both columns and the second is covered, so "perro perro" must give no
  // marks. The four expected are two connectors in the paragraph, which are not also reported as
  // repeated words, and two uses of "casa" in the table. No dictionary is loaded, so no word is
  // misspelled.
  nucleo::NodoTabla t = nucleo::tablaNueva(1, 2, 400.0f);
  t.celdas[0][0].parrafo = parrafo("casa casa");
  t.celdas[0][0].columnasAbarcadas = 2;
  t.celdas[0][1].cubierta = true;
  t.celdas[0][1].parrafo = parrafo("perro perro");
  nucleo::Documento d = documentoDe({parrafo("Pero vino, pero se fue."), t});
  corrector::Corrector c;
  const auto m = c.analizar(d, true);
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].tipo, 2);
  EXPECT_EQ(m[1].tipo, 2);
  for (size_t k = 2; k < 4; ++k) {
    EXPECT_EQ(m[k].tipo, 1);
    EXPECT_EQ(m[k].bloque, 1);
    EXPECT_EQ(m[k].fila, 0);
    EXPECT_EQ(m[k].columna, 0);
  }
}

TEST(Analisis, ConElDiccionarioDeDebian) {
  corrector::Corrector c;
  ASSERT_TRUE(c.cargar(kEs + "/es_ES.aff", kEs + "/es_ES.dic"));
  // "una" appears twice and still gives no mark, so the one expected is the misspelling.
  nucleo::Documento d = documentoDe({parrafo("El árbol tiene una raíz muy profunda y una kasa.")});
  auto m = c.analizar(d, true);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].palabra, "kasa");
  EXPECT_FALSE(m[0].sugerencias.empty());
  // Added with a capital, it must also clear the lower-case word in the text.
  c.agregarAlPersonal("Kasa");
  EXPECT_TRUE(c.analizar(d, true).empty());
}

}  // namespace
