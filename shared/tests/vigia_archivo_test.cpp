/*
 * Checks when a watched file counts as changed on disk and when it counts as read-only. Each
 * change case writes a file with a fixed time, has the watcher record it, alters it and compares
 * the answer. The files live under TMPDIR, which must be set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "shared/tests/soporte/archivos_prueba.h"
#include "shared/interfaz/vigia_archivo.h"

using zorvani::VigiaArchivo;

namespace {

std::string carpeta() { return std::string(std::getenv("TMPDIR")); }

// The temporary stream closes at the end of the statement, so the bytes are written before a
// following fijarHora; a later flush would move the time again.
void escribir(const std::string& ruta, const std::string& texto) { std::ofstream(ruta, std::ios::binary) << texto; }

}  // namespace

// What happened to the file between this window's load or save and its next save.
TEST(VigiaArchivo, CambioEnDiscoSoloCuandoLoQueHayYaNoEsLoQueSeLeyo) {
  // A failed ASSERT inside these lambdas leaves only the lambda, and the loop still goes on to its
  // checks.
  const struct {
    const char* caso;
    std::function<void(const std::string&)> despues;
    bool cambio;
  } casos[] = {
      {"untouched", [](const std::string&) {}, false},
      {"same bytes, new time", [](const std::string& r) { ASSERT_TRUE(prueba::fijarHora(r, 1500000000)); }, false},
      // Seconds-coarse times (a network or FAT folder) keep the time of a quick second save.
      {"same size and time, other bytes",
       [](const std::string& r) {
         // Twelve bytes, like "notas: Ana 7", and the time is put back too, so only the content
         // can give the change away.
         escribir(r, "notas: Eva 8");
         ASSERT_TRUE(prueba::fijarHora(r, 1400000000));
       },
       true},
      {"longer", [](const std::string& r) { escribir(r, "notas: Ana 7, Gabi 10"); ASSERT_TRUE(prueba::fijarHora(r, 1400000000)); }, true},
      {"deleted", [](const std::string& r) { unlink(r.c_str()); }, false},
  };
  for (const auto& c : casos) {
    const std::string ruta = carpeta() + "/notas.hxv";
    escribir(ruta, "notas: Ana 7");
    ASSERT_TRUE(prueba::fijarHora(ruta, 1400000000));
    VigiaArchivo vigia;
    vigia.recordar(ruta);
    c.despues(ruta);
    EXPECT_EQ(vigia.cambioEnDisco(ruta), c.cambio) << c.caso;
    EXPECT_FALSE(vigia.cambioEnDisco(carpeta() + "/otro.hxv")) << c.caso << ": only the file recorded";
    // Once forgotten, even the cases that did change must answer false.
    vigia.olvidar();
    EXPECT_FALSE(vigia.cambioEnDisco(ruta)) << c.caso;
  }
}

TEST(VigiaArchivo, SoloLecturaPorSuModoAunParaElAdministrador) {
  const std::string ruta = carpeta() + "/tarea.brm";
  // Written before the loop, since an ordinary user could not write it again after a chmod to
  // 0444.
  escribir(ruta, "x");
  const struct {
    mode_t modo;
    bool soloLectura;
  } casos[] = {{0644, false}, {0600, false}, {0444, true}, {0400, true}, {0000, true}};
  // Root can open even a 0400 file for writing, so the expected values follow the write bits: 0600
  // has one, 0400 has none.
  for (const auto& c : casos) {
    ASSERT_EQ(chmod(ruta.c_str(), c.modo), 0);
    EXPECT_EQ(VigiaArchivo::soloLectura(ruta), c.soloLectura) << std::oct << c.modo;
  }
  EXPECT_FALSE(VigiaArchivo::soloLectura(carpeta() + "/falta.brm")) << "a new file is no read-only one";
}
