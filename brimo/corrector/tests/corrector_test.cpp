#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "corrector/corrector.h"
#include "corrector/texto.h"
#include "shared/tests/soporte/archivos_prueba.h"
#include "shared/tests/soporte/hijo_limitado.h"

namespace {

using corrector::aMinuscula;
using corrector::Corrector;
using corrector::decodeUtf8;

const std::string kDatos = VELMORA_DATOS;
const std::string kEs = VELMORA_HUNSPELL_ES;

std::string leer(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void escribir(const std::string& ruta, const std::string& bytes) {
  std::ofstream f(ruta, std::ios::binary);
  f << bytes;
}

// A path in a folder no other call and no other run uses; the folders go when the program ends.
std::string rutaTemporal(const char* nombre) {
  static std::vector<std::unique_ptr<prueba::CarpetaPropia>> carpetas;
  carpetas.push_back(std::make_unique<prueba::CarpetaPropia>());
  return (carpetas.back()->ruta / nombre).string();
}

TEST(Utf8, DecodificaSoloSecuenciasBienFormadas) {
  struct Caso {
    std::string texto;
    uint32_t cp;
    size_t avance;
  } casos[] = {
      {"a", 'a', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x80\xA6", 0x2026, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xC3" "A", 0xC3, 1},              // a lead byte before ASCII does not swallow it
      {"\xC0\xAF", 0xC0, 1},              // overlong "/"
      {"\xE0\x80\x80", 0xE0, 1},          // overlong NUL
      {"\xED\xA0\x80", 0xED, 1},          // surrogate
      {"\xF4\x90\x80\x80", 0xF4, 1},      // beyond U+10FFFF
      {"\x80", 0x80, 1},                  // lone continuation byte
      {"\xE2\x80", 0xE2, 1},              // cut off
      {"\xFF", 0xFF, 1},
  };
  for (const Caso& c : casos) {
    size_t i = 0;
    EXPECT_EQ(decodeUtf8(c.texto, i), c.cp) << c.texto;
    EXPECT_EQ(i, c.avance) << c.texto;
  }
}

TEST(Utf8, AMinusculaBajaLatinoYConservaLaLongitud) {
  struct Caso {
    std::string entrada, salida;
  } casos[] = {
      {"ÑANDÚ", "ñandú"},
      {"STRAßE", "straße"},
      {"ΩMEGA", "Ωmega"},
      {"×Á", "×á"},
      {"\xF0\x9F\x98\x80X", "\xF0\x9F\x98\x80x"},
      {"\xC9", "\xC9"},                    // a lone byte stays one byte
      {"\xC3" "AB", "\xC3" "ab"},
      {"\xC3\x89\xC3", "\xC3\xA9\xC3"},   // a trailing lead byte is read safely
  };
  for (const Caso& c : casos) EXPECT_EQ(aMinuscula(c.entrada), c.salida) << c.entrada;
}

TEST(Corrector, SinDiccionarioTodoEsCorrectoYNoHaySugerencias) {
  Corrector c;
  EXPECT_FALSE(c.listo());
  EXPECT_TRUE(c.palabraCorrecta("xqzt"));
  EXPECT_TRUE(c.sugerencias("xqzt").empty());
}

TEST(Corrector, UnDiccionarioVacioORotoNoQuedaCargado) {
  const std::string aff = rutaTemporal("vacio.aff"), dic = rutaTemporal("vacio.dic");
  escribir(aff, "SET UTF-8\n");
  escribir(dic, "0\n");
  Corrector c;
  EXPECT_FALSE(c.cargar(aff, dic));
  EXPECT_FALSE(c.listo());
  EXPECT_FALSE(c.cargar(rutaTemporal("no_existe.aff"), rutaTemporal("no_existe.dic")));
  EXPECT_TRUE(c.palabraCorrecta("xqzt"));
  // A good pair after a bad one loads.
  EXPECT_TRUE(c.cargar(kDatos + "/mini.aff", kDatos + "/mini.dic"));
}

TEST(Corrector, DiccionarioChicoDaSugerenciasPrevisibles) {
  Corrector c;
  ASSERT_TRUE(c.cargar(kDatos + "/mini.aff", kDatos + "/mini.dic"));
  EXPECT_TRUE(c.palabraCorrecta("casa"));
  EXPECT_FALSE(c.palabraCorrecta("caza"));
  const auto s = c.sugerencias("caza");
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.front(), "casa");
}

TEST(Corrector, DiccionarioDeDebianNoDaMasDeCincoSugerencias) {
  Corrector c;
  ASSERT_TRUE(c.cargar(kEs + "/es_ES.aff", kEs + "/es_ES.dic"));
  EXPECT_TRUE(c.palabraCorrecta("árbol"));
  EXPECT_TRUE(c.palabraCorrecta("tenés"));  // voseo
  EXPECT_FALSE(c.palabraCorrecta("arbol"));
  EXPECT_LE(c.sugerencias("cassa").size(), 5u);
  EXPECT_FALSE(c.sugerencias("cassa").empty());
}

TEST(ListaPersonal, LeeCrLfLineasVaciasYEspacios) {
  const std::string ruta = rutaTemporal("personal.txt");
  escribir(ruta, "Casa\r\n\nperro\n  sol\n");
  Corrector c;
  c.cargarPersonal(ruta);
  EXPECT_EQ(c.personal(), (std::set<std::string>{"  sol", "casa", "perro"}));
  EXPECT_TRUE(c.enPersonal("CASA"));
  EXPECT_FALSE(c.enPersonal("sol"));
}

TEST(ListaPersonal, AgregaSinRepetirYGuardaLaPalabraComoVino) {
  const std::string ruta = rutaTemporal("personal.txt");
  Corrector c;
  c.cargarPersonal(ruta);
  c.agregarAlPersonal("Árbol");
  c.agregarAlPersonal("árbol");
  c.agregarAlPersonal("");
  EXPECT_EQ(leer(ruta), "Árbol\n");
  EXPECT_TRUE(c.enPersonal("ÁRBOL"));
  EXPECT_TRUE(c.enPersonal("árbol"));
}

TEST(ListaPersonal, UnArchivoSinSaltoFinalNoPegaLaPalabraNueva) {
  const std::string ruta = rutaTemporal("personal.txt");
  escribir(ruta, "gato");
  Corrector c;
  c.cargarPersonal(ruta);
  c.agregarAlPersonal("perro");
  EXPECT_EQ(leer(ruta), "gato\nperro\n");
  Corrector otro;
  otro.cargarPersonal(ruta);
  EXPECT_TRUE(otro.enPersonal("gato"));
  EXPECT_TRUE(otro.enPersonal("perro"));
}

TEST(ListaPersonal, SoloAceptaUnaPalabraSuelta) {
  const std::string ruta = rutaTemporal("personal.txt");
  Corrector c;
  c.cargarPersonal(ruta);
  for (const char* mala : {"dos palabras", "a\nb", "x\ry", "tab\tla", "nul\x01"}) c.agregarAlPersonal(mala);
  EXPECT_TRUE(c.personal().empty());
  EXPECT_FALSE(std::filesystem::exists(ruta));
}

TEST(ListaPersonal, IgnorarNoEscribeArchivo) {
  const std::string ruta = rutaTemporal("personal.txt");
  Corrector c;
  c.cargarPersonal(ruta);
  c.ignorar("Marta");
  EXPECT_TRUE(c.ignorada("MARTA"));
  EXPECT_FALSE(c.enPersonal("Marta"));
  EXPECT_FALSE(std::filesystem::exists(ruta));
}

}  // namespace

namespace {

TEST(Corrector, SugerenciasEnSegundoPlanoLleganUnaVezPorPalabra) {
  corrector::Corrector c;
  ASSERT_TRUE(c.cargar(kDatos + "/mini.aff", kDatos + "/mini.dic"));
  std::mutex m;
  std::condition_variable cv;
  int avisos = 0;
  c.sugerirEnSegundoPlano([&] {
    std::lock_guard<std::mutex> l(m);
    ++avisos;
    cv.notify_all();
  });
  EXPECT_TRUE(c.sugerencias("caza").empty());  // queued, not answered yet
  EXPECT_TRUE(c.sugerencias("caza").empty());  // asked once only
  {
    std::unique_lock<std::mutex> l(m);
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return avisos > 0; }));
  }
  const auto s = c.sugerencias("caza");
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.front(), "casa");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(avisos, 1);
}

}  // namespace

namespace {

// Lists that stopped the start (a FIFO) or took seconds and gigabytes (a 1 GB file): each loads
// within the cap, never blocks, and an added word still reaches a regular file only. Run apart
// under a memory limit and an alarm, so a hang or a whole read shows as a signal.
TEST(ListaPersonal, UnaListaHostilNoDetieneNiLlenaLaMemoria) {
  const std::string tuberia = rutaTemporal("tuberia.txt");
  ASSERT_EQ(mkfifo(tuberia.c_str(), 0600), 0);
  // 1 GB, sparse: its first lines are words, the rest zeros.
  const std::string enorme = rutaTemporal("enorme.txt");
  escribir(enorme, "Gato\nperro\n");
  ASSERT_EQ(truncate(enorme.c_str(), off_t(1) << 30), 0);
  const struct {
    std::string ruta;
    bool recortado;
    std::set<std::string> palabras;
  } casos[] = {
      {tuberia, false, {}},
      {enorme, true, {"gato", "perro"}},
  };
  for (const auto& c : casos) {
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&] {
          Corrector corrector;
          corrector.cargarPersonal(c.ruta);
          if (corrector.personalRecortado() != c.recortado) return 1;
          if (corrector.personal() != c.palabras) return 2;
          corrector.agregarAlPersonal("Loro");
          return corrector.enPersonal("loro") ? 0 : 3;
        },
        size_t(512) << 20, 10);
    EXPECT_TRUE(fin.termino()) << c.ruta << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, 0) << c.ruta;
  }
  struct stat st {};
  ASSERT_EQ(stat(tuberia.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "nothing was written over the FIFO";
}

// A list past the cap keeps its first part up to its last whole line: no word is cut in two.
TEST(ListaPersonal, PasadoElTopeSoloLaPrimeraParteEnLineasEnteras) {
  const std::string ruta = rutaTemporal("larga.txt");
  // Lines of nine bytes, "p0000000\n" on: the cap ends inside line number tope / 9.
  constexpr size_t kLinea = 9;
  const size_t enteras = size_t(Corrector::kMaxBytesPersonal) / kLinea;
  std::string texto;
  char linea[16];
  for (size_t i = 0; i < enteras + 100; ++i) {
    std::snprintf(linea, sizeof linea, "p%07zu\n", i);
    texto += linea;
  }
  escribir(ruta, texto);
  Corrector c;
  c.cargarPersonal(ruta);
  EXPECT_TRUE(c.personalRecortado());
  EXPECT_EQ(c.personal().size(), enteras);
  std::snprintf(linea, sizeof linea, "p%07zu", enteras - 1);
  EXPECT_TRUE(c.enPersonal(linea));
  std::snprintf(linea, sizeof linea, "p%07zu", enteras);
  EXPECT_FALSE(c.enPersonal(linea)) << "the line the cap cuts is left out whole";
  Corrector chico;
  chico.cargarPersonal(rutaTemporal("falta.txt"));
  EXPECT_FALSE(chico.personalRecortado());
}

}  // namespace
