/*
 * Checks that saving replaces a file whole or leaves it as it was. New bytes stay out of the
 * target until confirmar(), and an object destroyed before that leaves the old content and no
 * extra file. guardarBytes is checked through its result: 0 on success, 1 when the folder does not
 * exist, 3 when the final rename fails.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include "shared/nucleo/binario.h"
#include "shared/nucleo/escritura_segura.h"

namespace {

// A file that cannot be opened reads as an empty string, so a missing target fails the comparisons
// with expected text.
std::string leer(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void escribirTexto(const std::string& ruta, const std::string& texto) {
  std::ofstream f(ruta, std::ios::binary);
  f << texto;
}

// Counts hidden entries and folders too, so a leftover temporary file shows up whatever its name.
int archivosEn(const std::string& carpeta) {
  int n = 0;
  DIR* d = opendir(carpeta.c_str());
  while (dirent* e = readdir(d)) {
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
  }
  closedir(d);
  return n;
}

// The folder is accepted if it already exists, and the tests that expect a single entry need it to
// start empty.
class EscrituraSeguraTest : public ::testing::Test {
protected:
  void SetUp() override {
    carpeta = std::string(std::getenv("TMPDIR")) + "/escritura";
    mkdir(carpeta.c_str(), 0755);
  }
  std::string carpeta;
};

std::vector<uint8_t> bytesDe(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

TEST_F(EscrituraSeguraTest, ReemplazaElArchivoSoloAlConfirmar) {
  const std::string destino = carpeta + "/doc.bin";
  escribirTexto(destino, "viejo");
  {
    // The inner scope matters: the object is gone before the final checks, so its cleanup is
    // covered by the count.
    zorvani::EscrituraSegura salida(destino);
    ASSERT_TRUE(salida.abrir());
    salida.escribir("nuevo", 5);
    EXPECT_EQ(leer(destino), "viejo");
    ASSERT_TRUE(salida.confirmar());
  }
  EXPECT_EQ(leer(destino), "nuevo");
  EXPECT_EQ(archivosEn(carpeta), 1);
}

TEST_F(EscrituraSeguraTest, SinConfirmarQuedaElViejoYNoSobraNada) {
  const std::string destino = carpeta + "/doc.bin";
  escribirTexto(destino, "viejo");
  {
    zorvani::EscrituraSegura salida(destino);
    ASSERT_TRUE(salida.abrir());
    salida.escribir("a medias", 8);
  }
  EXPECT_EQ(leer(destino), "viejo");
  EXPECT_EQ(archivosEn(carpeta), 1);
}

TEST_F(EscrituraSeguraTest, UnRenombradoFallidoDaTresYConservaTodo) {
  // A non-empty folder in the target's place makes the final rename fail.
  const std::string destino = carpeta + "/ocupado";
  mkdir(destino.c_str(), 0755);
  escribirTexto(destino + "/dentro", "intacto");
  // The count of one entry afterwards shows that the temporary file is removed on this path as
  // well.
  EXPECT_EQ(zorvani::guardarBytes(destino, bytesDe("nuevo")), 3);
  EXPECT_EQ(leer(destino + "/dentro"), "intacto");
  EXPECT_EQ(archivosEn(carpeta), 1);
}

TEST_F(EscrituraSeguraTest, UnaCarpetaInexistenteDaUno) {
  EXPECT_EQ(zorvani::guardarBytes(carpeta + "/no/existe.bin", bytesDe("x")), 1);
}

TEST_F(EscrituraSeguraTest, UnEnlaceEnElDestinoSeReemplazaSinEscribirAtraves) {
  const std::string victima = carpeta + "/victima";
  escribirTexto(victima, "no tocar");
  const std::string destino = carpeta + "/enlace.brt";
  ASSERT_EQ(symlink(victima.c_str(), destino.c_str()), 0);
  ASSERT_EQ(zorvani::guardarBytes(destino, bytesDe("copia")), 0);
  EXPECT_EQ(leer(victima), "no tocar");
  struct stat st {};
  // lstat looks at the entry itself; stat would follow a link and report a regular file even if
  // the link were still there.
  ASSERT_EQ(lstat(destino.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(leer(destino), "copia");
}

TEST_F(EscrituraSeguraTest, PermisosDelArchivoNuevo) {
  const std::string privada = carpeta + "/privada";
  mkdir(privada.c_str(), 0700);
  ASSERT_EQ(zorvani::guardarBytes(privada + "/a.brt", bytesDe("x")), 0);
  struct stat st {};
  ASSERT_EQ(stat((privada + "/a.brt").c_str(), &st), 0);
  // The mask drops the file type bits. A new file in a 0700 folder is expected to be open to its
  // owner alone, while the existing file below keeps its 0640 across the replacement.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string existente = carpeta + "/existente";
  escribirTexto(existente, "x");
  chmod(existente.c_str(), 0640);
  ASSERT_EQ(zorvani::guardarBytes(existente, bytesDe("y")), 0);
  ASSERT_EQ(stat(existente.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}
