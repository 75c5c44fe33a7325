/*
 * Checks ArchivoZip against archives that armarZip builds in memory, some of them then damaged at
 * offsets worked out from the ZIP layout. The earlier tests go through abrir, which loads the
 * bytes and hands back the archive; the last two load a path on disk. Loading and extracting are
 * checked apart, since an archive can index well and still refuse one entry. The memory check
 * reads a figure for the whole process, so whatever ran before it in the same process counts too.
 */
#include "importacion/zip.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTemporaryDir>
#include <cstdio>

#include "shared/tests/soporte/zip_prueba.h"

namespace {

using prueba::armarZip;

importacion::ArchivoZip abrir(const std::string& bytes, bool* cargado = nullptr) {
  importacion::ArchivoZip zip;
  const bool bien = zip.cargarMemoria(bytes);
  if (cargado) *cargado = bien;
  return zip;
}

TEST(ArchivoZip, ArchivosQueNoSonZipNoCargan) {
  std::string sinFin = armarZip({{"a", "hola"}});
  // An end record without a comment takes 22 bytes, so this cuts off exactly that record.
  sinFin.resize(sinFin.size() - 22);
  std::string centralFuera = armarZip({{"a", "hola"}});
  // Six bytes before the end is offset 16 of the end record, the low byte of the central
  // directory's position. 0x7F makes it 127, past the end of an archive of roughly a hundred
  // bytes.
  centralFuera[centralFuera.size() - 6] = '\x7F';
  std::string firmaCentral = armarZip({{"a", "hola", 0}});
  // Stored data keeps its length, so the central record starts at 30 (local header) + 1 (name) + 4
  // (data) = 35.
  firmaCentral[30 + 1 + 4] = 'X';
  const std::pair<const char*, std::string> casos[] = {
      {"vacío", ""},
      {"21 bytes", std::string("PK\x05\x06", 4) + std::string(17, '\0')},
      {"sin registro final", sinFin},
      {"directorio central fuera del archivo", centralFuera},
      {"firma central dañada", firmaCentral},
  };
  for (const auto& [que, bytes] : casos) {
    bool cargado = true;
    abrir(bytes, &cargado);
    EXPECT_FALSE(cargado) << que;
  }
}

TEST(ArchivoZip, ZipVacioYComentarioFinal) {
  bool cargado = false;
  importacion::ArchivoZip vacio = abrir(armarZip({}), &cargado);
  EXPECT_TRUE(cargado);
  EXPECT_TRUE(vacio.entradas().empty());
  EXPECT_FALSE(vacio.existe(""));

  // 70000 bytes exceed the 65535 that the 16-bit comment length can state, so the search for the
  // end record has to reach further back than that.
  importacion::ArchivoZip conComentario = abrir(armarZip({{"a.xml", "<a/>"}}, std::string(70000, 'c')), &cargado);
  EXPECT_TRUE(cargado);
  std::string salida;
  ASSERT_TRUE(conComentario.extraer("a.xml", salida));
  EXPECT_EQ(salida, "<a/>");
}

TEST(ArchivoZip, NombresRepetidosYBarrasInvertidas) {
  importacion::ArchivoZip zip =
      abrir(armarZip({{"ppt\\media\\imagen.png", "png", 0}, {"doble", "primero"}, {"doble", "segundo!"}, {"B", ""}}));
  // The order is the map's byte order: 'B' (0x42) comes before 'd' (0x64), and a repeated name is
  // listed once.
  EXPECT_EQ(zip.entradas(), (std::vector<std::string>{"B", "doble", "ppt/media/imagen.png"}));
  std::string salida;
  ASSERT_TRUE(zip.extraer("doble", salida));
  EXPECT_EQ(salida, "segundo!");
  EXPECT_TRUE(zip.existe("ppt/media/imagen.png"));
  EXPECT_TRUE(zip.existe("ppt\\media\\imagen.png"));
  EXPECT_FALSE(zip.existe("b"));
  ASSERT_TRUE(zip.extraer("ppt\\media/imagen.png", salida));
  EXPECT_EQ(salida, "png");
}

TEST(ArchivoZip, TamanosRegistradosYContenidoReal) {
  const std::string texto(5000, 'x');
  importacion::ArchivoZip zip = abrir(armarZip({
      {"guardada", "exactos", 0, 3},  // a stored entry ignores its recorded size
      {"mayor", texto, 8, int64_t(texto.size()) + 10},
      {"menor", texto, 8, int64_t(texto.size()) - 1},
      {"vacia", "", 8},
      {"metodo12", "hola", 12},
  }));
  std::string salida;
  ASSERT_TRUE(zip.extraer("guardada", salida));
  EXPECT_EQ(salida, "exactos");
  ASSERT_TRUE(zip.extraer("mayor", salida));
  EXPECT_EQ(salida, texto + std::string(10, '\0'));
  // The stream yields 5000 bytes but 4999 are recorded: surplus output is refused, while a
  // shortfall is padded.
  EXPECT_FALSE(zip.extraer("menor", salida));
  salida = "basura";
  ASSERT_TRUE(zip.extraer("vacia", salida));
  EXPECT_EQ(salida, "");
  // Indexing ignores the compression method, so the entry exists although it cannot be extracted.
  EXPECT_TRUE(zip.existe("metodo12"));
  EXPECT_FALSE(zip.extraer("metodo12", salida));
}

TEST(ArchivoZip, EntradasHostilesFallanSinReservarLoAnunciado) {
  std::string localFuera = armarZip({{"a", "abc", 0}});
  // The central record starts at 34 and holds the local header's position at offset 42; setting
  // its top byte gives 0x10000000, or 256 MiB.
  localFuera[30 + 1 + 3 + 42 + 3] = '\x10';
  std::string firmaLocal = armarZip({{"a", "abc", 0}});
  firmaLocal[0] = 'X';
  std::string datosFuera = armarZip({{"a", "abc", 0}});
  datosFuera[30 + 1 + 3 + 20 + 2] = '\x10';  // compressed size of the central record
  const std::pair<const char*, std::string> casos[] = {
      {"4 GiB anunciados en un archivo diminuto", armarZip({{"a", "hola", 8, 0xFFFFFFFFll}})},
      {"300 MiB anunciados para 10 bytes", armarZip({{"a", "hola", 8, 300ll << 20}})},
      {"cabecera local fuera del archivo", localFuera},
      {"firma local dañada", firmaLocal},
      {"datos más allá del final", datosFuera},
      {"deflate truncado", armarZip({{"a", std::string(4000, 'q') + "fin", 8, -1, 3}})},
  };
  for (const auto& [que, bytes] : casos) {
    importacion::ArchivoZip zip = abrir(bytes);
    std::vector<uint8_t> vector = {1, 2, 3};
    EXPECT_FALSE(zip.extraer("a", vector)) << que;
    EXPECT_EQ(vector, (std::vector<uint8_t>{1, 2, 3})) << que;
  }
  // Linux gives the peak in KiB, so the limit is 256 MiB, below both announced sizes: filling a
  // buffer of either size would exceed it.
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  EXPECT_LT(uso.ru_maxrss, 256 * 1024) << "KiB de memoria máxima";
}

TEST(ArchivoZip, DesdeArchivoYFallosDeArchivo) {
  QTemporaryDir dir;
  const std::string ruta = dir.filePath("p.zip").toStdString();
  const std::string zip = armarZip({{"ppt/presentation.xml", "<p:presentation/>"}});
  FILE* f = std::fopen(ruta.c_str(), "wb");
  std::fwrite(zip.data(), 1, zip.size(), f);
  std::fclose(f);
  importacion::ArchivoZip archivo;
  ASSERT_TRUE(archivo.cargar(ruta));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(archivo.extraer("ppt/presentation.xml", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "<p:presentation/>");
  EXPECT_FALSE(archivo.cargar(dir.filePath("no_existe.zip").toStdString()));
  EXPECT_FALSE(archivo.existe("ppt/presentation.xml")) << "a failed load leaves the archive empty";
  EXPECT_FALSE(archivo.cargar(dir.path().toStdString()));
}

TEST(ArchivoZip, PaqueteDeLibreOffice) {
  importacion::ArchivoZip zip;
  ASSERT_TRUE(zip.cargar(VELMORA_DATOS "/presentacion_16x9.pptx"));
  std::string xml;
  ASSERT_TRUE(zip.extraer("ppt/presentation.xml", xml));
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
  EXPECT_NE(xml.find("</p:presentation>"), std::string::npos);
  std::vector<uint8_t> png;
  ASSERT_TRUE(zip.extraer("ppt/media/image1.png", png));
  EXPECT_EQ(std::string(png.begin(), png.begin() + 4), "\x89PNG");
}

}  // namespace
