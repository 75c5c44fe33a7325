/*
 * Checks the autosave helpers through a fake document and serializer: how a document's path
 * becomes the path of its copy, how that copy is saved, found, loaded and discarded, and which
 * cache folders are accepted. The tests touch the real file system below XDG_CACHE_HOME, which
 * must be set before they start because carpetaEsperada builds a string from it directly. The last
 * test changes that variable and finally unsets it, so the others have to run before it in the
 * same process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "shared/nucleo/autosave.h"
#include "shared/nucleo/carpeta_temporal.h"

namespace {

struct DocFalso {
  std::string texto;
};

// A serializer that writes the text as is, so the helpers can be checked without a real program.
struct SerializadorFalso {
  // Returns 0 when saved and 3 when the file cannot be opened or written; cargar uses 1 for a file
  // it cannot open and leaves the document untouched then.
  static int guardar(const DocFalso& d, const std::string& ruta) {
    std::ofstream f(ruta, std::ios::binary);
    if (!f) return 3;
    f << d.texto;
    return f ? 0 : 3;
  }
  static int cargar(const std::string& ruta, DocFalso& d) {
    std::ifstream f(ruta, std::ios::binary);
    if (!f) return 1;
    d.texto.assign(std::istreambuf_iterator<char>(f), {});
    return 0;
  }
};

// Named arrays, because a string literal cannot be a template argument.
constexpr char kPrefijo[] = "brimo_";
constexpr char kExtension[] = ".brt";
using Autosave = nucleo::AutosaveGenerico<DocFalso, SerializadorFalso, kPrefijo, kExtension>;

std::string carpetaEsperada() { return std::string(std::getenv("XDG_CACHE_HOME")) + "/zorvani/temporal/"; }

}  // namespace

// The folder part is dropped before the extension is looked for, so the dot in "mis.docs" does not
// cut "carta". A path ending in a separator, or a name that is only an extension such as ".brm",
// leaves nothing and falls back to "sin_titulo".
TEST(Autosave, NombreBaseSegunLaRuta) {
  struct Caso {
    const char* ruta;
    const char* base;
  } casos[] = {
      {"", "sin_titulo"},
      {"/home/ana/docs/", "sin_titulo"},
      {"C:\\Users\\ana\\", "sin_titulo"},
      {"/home/ana/carta.final.brm", "carta.final"},
      {"/home/ana/mis.docs/carta", "carta"},
      {"C:\\mis.docs\\carta", "carta"},
      {"/home/ana/.brm", "sin_titulo"},
      {"carta.brm", "carta"},
      {"/tmp/ñandú año.hxv", "ñandú año"},
      {"sin_punto", "sin_punto"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(zorvani::nombreBaseAutosave(c.ruta), c.base) << c.ruta;
    const std::string copia = Autosave::generarRuta(c.ruta);
    // A document with a path has "~" and its hash after the base name; an untitled one has no
    // hash, so the extension follows directly.
    const std::string inicio = carpetaEsperada() + "brimo_" + c.base + (c.ruta[0] ? "~" : ".brt");
    EXPECT_EQ(copia.rfind(inicio, 0), 0u) << copia;
    EXPECT_EQ(copia.substr(copia.size() - 4), ".brt") << copia;
  }
  EXPECT_EQ(Autosave::generarRuta(""), carpetaEsperada() + "brimo_sin_titulo.brt");
  EXPECT_EQ(Autosave::generarRuta("", 3), carpetaEsperada() + "brimo_sin_titulo_3.brt");
}

TEST(Autosave, LaCarpetaTemporalEsPrivadaYTerminaEnBarra) {
  const std::string carpeta = zorvani::carpetaTemporal();
  ASSERT_EQ(carpeta, carpetaEsperada());
  struct stat st {};
  ASSERT_EQ(stat(carpeta.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Two same-named files in two folders each keep their own copy; a relative path names the same
// copy as its absolute spelling.
TEST(Autosave, CadaRutaAbsolutaTieneSuCopia) {
  EXPECT_NE(Autosave::generarRuta("/a/informe.brm"), Autosave::generarRuta("/b/informe.brm"));
  EXPECT_EQ(Autosave::generarRuta("/a/informe.brm"), Autosave::generarRuta("/a/informe.brm"));
  char* cwd = getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  // The hash is taken over the absolute path, so both spellings must give the same one.
  EXPECT_EQ(Autosave::generarRuta("informe.brm"), Autosave::generarRuta(std::string(cwd) + "/informe.brm"));
  std::free(cwd);
  EXPECT_NE(Autosave::generarRuta("/a/informe.brm", 2), Autosave::generarRuta("/a/informe.brm"));
}

// Prefix (6), extension (4) and reserve (9 + 4 + 5 = 18) take 28 of the 255 bytes, so 227 of the
// 400 are kept. Both long names shorten to the same text, as they differ only in their last byte,
// and the hash alone keeps their copies apart.
TEST(Autosave, UnNombreLarguisimoSeAcortaYSigueSirviendo) {
  const std::string largo(400, 'x');
  const std::string otro = std::string(399, 'x') + "y";
  const std::string ruta = Autosave::generarRuta("/docs/" + largo + ".brm");
  const std::string nombre = ruta.substr(ruta.find_last_of('/') + 1);
  EXPECT_LE(nombre.size(), 255u);
  EXPECT_EQ(nombre.rfind("brimo_", 0), 0u);
  EXPECT_NE(ruta, Autosave::generarRuta("/docs/" + otro + ".brm"));

  DocFalso doc{"hola"};
  ASSERT_EQ(Autosave::guardar(doc, ruta), 0);
  EXPECT_TRUE(Autosave::hayPendiente(ruta));
  DocFalso leido;
  EXPECT_EQ(Autosave::cargar(ruta, leido), 0);
  EXPECT_EQ(leido.texto, "hola");
}

// The 200 characters take 400 bytes and the limit of 227 falls inside one of them, so the cut
// moves back to 226 bytes, or 113 whole characters.
TEST(Autosave, UnNombreLargoEnUtf8SeCortaEnUnLimiteDeCaracter) {
  std::string largo;
  for (int i = 0; i < 200; ++i) largo += "ñ";
  const std::string ruta = Autosave::generarRuta(largo);
  const std::string nombre = ruta.substr(ruta.find_last_of('/') + 1);
  EXPECT_LE(nombre.size(), 255u);
  const size_t tilde = nombre.find('~');
  ASSERT_NE(tilde, std::string::npos);
  // Skips the 6 bytes of "brimo_"; an even length up to the tilde means that only whole 2-byte
  // characters remain.
  EXPECT_EQ(nombre.substr(6, tilde - 6).size() % 2, 0u) << "a 2-byte character was cut in half";
}

TEST(Autosave, GuardarCargarHayPendienteYDescartar) {
  const std::string ruta = Autosave::generarRuta("");
  // Needs a cache folder without an untitled copy left in it by an earlier run.
  EXPECT_FALSE(Autosave::hayPendiente(ruta));
  ASSERT_EQ(Autosave::guardar(DocFalso{"contenido"}, ruta), 0);
  EXPECT_TRUE(Autosave::hayPendiente(ruta));
  DocFalso doc;
  EXPECT_EQ(Autosave::cargar(ruta, doc), 0);
  EXPECT_EQ(doc.texto, "contenido");
  Autosave::descartar(ruta);
  EXPECT_FALSE(Autosave::hayPendiente(ruta));
  Autosave::descartar(ruta);  // a missing file is ignored
}

// An empty path is what generarRuta gives when there is no private folder, so the other helpers
// have to accept it without effect.
TEST(Autosave, RutaVaciaNiPendienteNiSeBorra) {
  EXPECT_FALSE(Autosave::hayPendiente(""));
  Autosave::descartar("");
}

TEST(Autosave, LosCodigosDelSerializadorPasanSinCambios) {
  DocFalso doc{"x"};
  EXPECT_EQ(Autosave::cargar(carpetaEsperada() + "no_existe.brt", doc), 1);
  EXPECT_EQ(doc.texto, "x");
  // Nothing can be created under /proc, so opening the file fails even for root.
  EXPECT_EQ(Autosave::guardar(doc, "/proc/no/se/puede.brt"), 3);
}

// Where the autosave folder may and may not be: the cache folder may be a link to a folder of the
// user's (redirected homes); the last folder is private; without one there is no copy at all.
TEST(Autosave, LaCarpetaPrivadaSegunLoQueHayEnElDisco) {
  // TMPDIR must be set and writable, since each case builds its own folder tree there.
  const std::string tmp = std::getenv("TMPDIR");
  struct Caso {
    const char* nombre;
    std::function<std::string()> preparar;  // returns XDG_CACHE_HOME
    bool hayCarpeta;
  } casos[] = {
      {"cache enlazada",
       [&] {
         // A link is accepted for the cache folder because it leads to a folder owned by the user
         // running the test.
         mkdir((tmp + "/real").c_str(), 0755);
         symlink((tmp + "/real").c_str(), (tmp + "/enlace").c_str());
         return tmp + "/enlace";
       },
       true},
      {"carpeta final abierta a todos",
       [&] {
         mkdir((tmp + "/abierta").c_str(), 0755);
         mkdir((tmp + "/abierta/zorvani").c_str(), 0755);
         // An existing final folder with wider permissions is not refused but tightened to 0700,
         // as the mode check below confirms.
         mkdir((tmp + "/abierta/zorvani/temporal").c_str(), 0777);
         return tmp + "/abierta";
       },
       true},
      {"carpeta final enlazada",
       [&] {
         mkdir((tmp + "/trampa").c_str(), 0700);
         mkdir((tmp + "/trampa/zorvani").c_str(), 0700);
         mkdir((tmp + "/ajena").c_str(), 0777);
         // The final folder is opened with O_NOFOLLOW, so a link there is refused even though its
         // target belongs to the same user.
         symlink((tmp + "/ajena").c_str(), (tmp + "/trampa/zorvani/temporal").c_str());
         return tmp + "/trampa";
       },
       false},
      {"cache que es un archivo",
       [&] {
         // A regular file is neither a folder nor a link, so the cache path is refused before
         // anything is created under it.
         std::ofstream(tmp + "/archivo") << "x";
         return tmp + "/archivo";
       },
       false},
  };
  for (const Caso& c : casos) {
    const std::string cache = c.preparar();
    // carpetaTemporal reads the environment on every call, so the new value takes effect at once.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const std::string carpeta = zorvani::carpetaTemporal();
    if (!c.hayCarpeta) {
      EXPECT_EQ(carpeta, "") << c.nombre;
      EXPECT_EQ(Autosave::generarRuta("/docs/notas.brm"), "") << c.nombre << ": no copy anywhere else";
      continue;
    }
    EXPECT_EQ(carpeta, cache + "/zorvani/temporal/") << c.nombre;
    struct stat st {};
    ASSERT_EQ(lstat(carpeta.c_str(), &st), 0) << c.nombre;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.nombre;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.nombre;
    EXPECT_EQ(st.st_uid, geteuid()) << c.nombre;
    EXPECT_EQ(Autosave::generarRuta("").rfind(carpeta, 0), 0u) << c.nombre;
  }
  // Neither a cache folder nor a home: no copy, never one in the working folder.
  unsetenv("XDG_CACHE_HOME");
  // HOME has to go as well, because it is the fallback when XDG_CACHE_HOME is missing.
  unsetenv("HOME");
  EXPECT_EQ(Autosave::generarRuta(""), "");
}
