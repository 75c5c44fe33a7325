/*
 * These tests build ZIP archives in memory and check what the extractor returns for good,
 * borderline and damaged input. Most go through a small wrapper to the in-memory entry point; the
 * last two read from disk, and so also cover loading the file. Damaged archives start as valid
 * ones that are then cut or have single bytes changed at known header positions, so the offsets
 * written here must follow the layout the builder produces.
 */
#include "importacion/zip.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTemporaryDir>
#include <cstdio>

#include "importacion/tests/zip_prueba.h"

namespace {

using prueba::armarZip;
using prueba::EntradaZip;

bool extraer(const std::string& zip, const std::string& nombre, std::string& salida) {
  return importacion::extraerDeZipMemoria(reinterpret_cast<const uint8_t*>(zip.data()), zip.size(), nombre,
                                          salida);
}

// Gives 218,890 bytes: 40 fixed bytes per line (the í takes two) plus 18,890 digits. That is more
// than three blocks of 64 KiB, so inflating it cannot finish within one such block.
std::string textoLargo() {
  std::string s;
  for (int i = 0; i < 5000; ++i) s += "<w:p><w:r><w:t>línea " + std::to_string(i) + "</w:t></w:r></w:p>";
  return s;
}

TEST(ExtraerDeZip, EntradaGuardadaYComprimidaDanLosMismosBytes) {
  const std::string texto = textoLargo();
  for (uint16_t metodo : {0, 8}) {
    // The entry put first keeps the wanted one away from offset 0, so its recorded header offset
    // has to be used.
    const std::string zip = armarZip({{"otro.xml", "x", 0}, {"word/document.xml", texto, metodo}});
    std::string salida;
    ASSERT_TRUE(extraer(zip, "word/document.xml", salida)) << metodo;
    EXPECT_EQ(salida, texto);
  }
}

TEST(ExtraerDeZip, TamanosEnElBordeDeLosTrozosDeInflado) {
  uint32_t semilla = 7;
  for (size_t tam : {65535u, 65536u, 65537u, 131072u, 196608u + 1u}) {
    for (bool azar : {false, true}) {
      std::string datos(tam, 'a');
      // The fixed seed makes failures repeatable and runs on across the sizes. The other branch
      // gives a run of 'b' ('a' is 97, and 97 % 3 is 1), so one input barely compresses and the
      // other shrinks to almost nothing.
      for (char& c : datos) c = azar ? char((semilla = semilla * 1103515245u + 12345u) >> 24) : char('a' + c % 3);
      std::string salida;
      ASSERT_TRUE(extraer(armarZip({{"e", datos}}), "e", salida)) << tam << " " << azar;
      EXPECT_EQ(salida, datos);
    }
  }
}

TEST(ExtraerDeZip, UnComentarioTrasElRegistroFinalNoImpide) {
  std::string salida;
  // The comment moves the end record away from the last 22 bytes, so the reader has to search
  // backwards for it.
  ASSERT_TRUE(extraer(armarZip({{"a.txt", "hola"}}, "un comentario del archivo"), "a.txt", salida));
  EXPECT_EQ(salida, "hola");
}

TEST(ExtraerDeZip, EntradaVaciaComprimidaSeExtrae) {
  // Starting with old content proves that a successful empty extraction clears the output.
  std::string salida = "basura";
  ASSERT_TRUE(extraer(armarZip({{"vacio", ""}}), "vacio", salida));
  EXPECT_EQ(salida, "");
}

TEST(ExtraerDeZip, NombresQueDifierenEnMayusculasONormalizacionNoCoinciden) {
  const std::string zip = armarZip({{"Word/Document.xml", "a"}, {"word//document.xml", "b"}, {"./word/document.xml", "c"}});
  std::string salida;
  EXPECT_FALSE(extraer(zip, "word/document.xml", salida));
  ASSERT_TRUE(extraer(zip, "Word/Document.xml", salida));
  EXPECT_EQ(salida, "a");
}

TEST(ExtraerDeZip, PaquetesHostilesFallanSinReservarLoAnunciado) {
  const std::string texto = textoLargo();
  struct Caso {
    const char* que;
    std::string zip;
  };
  std::string sinFin = armarZip({{"word/document.xml", texto}});
  // The end record without a comment is 22 bytes long, so this removes exactly that and leaves the
  // entry and the central directory whole.
  sinFin.resize(sinFin.size() - 22);
  std::string centralFuera = armarZip({{"word/document.xml", texto}});
  centralFuera[centralFuera.size() - 6] = '\x7F';  // offset of the central directory past the end
  std::string localFuera = armarZip({{"word/document.xml", "abc", 0}});
  // Local header offset of the one central entry: it starts right after the stored entry.
  const size_t central = 30 + 17 + 3;
  // The offset is little-endian, so setting its top byte turns 0 into 0x10000000, 256 MiB into a
  // tiny archive.
  localFuera[central + 42 + 3] = '\x10';
  std::string firmaLocal = armarZip({{"word/document.xml", "abc", 0}});
  // The central directory stays intact, so the name is still found and the failure has to come
  // from the local header.
  firmaLocal[0] = 'X';
  std::string ceroEntradas = armarZip({});
  // Sizes wrong by a single byte must fail because extraction asks for an exact match. The 60 MiB
  // case lies under the 64 MiB default limit, so that limit alone does not reject it, while the 4
  // GiB case exceeds it.
  const Caso casos[] = {
      {"no es un ZIP", std::string(200, 'a')},
      {"menos de 22 bytes", "PK\x05\x06"},
      {"sin registro final", sinFin},
      {"cero entradas", ceroEntradas},
      {"directorio central fuera del archivo", centralFuera},
      {"cabecera local fuera del archivo", localFuera},
      {"firma local dañada", firmaLocal},
      {"deflate truncado", armarZip({{"word/document.xml", texto, 8, -1, 40}})},
      {"tamaño anunciado mayor que el real", armarZip({{"word/document.xml", texto, 8, int64_t(texto.size()) + 1}})},
      {"tamaño anunciado menor que el real", armarZip({{"word/document.xml", texto, 8, int64_t(texto.size()) - 1}})},
      {"4 GiB anunciados en un archivo diminuto", armarZip({{"word/document.xml", "hola", 8, 0xFFFFFFFFll}})},
      {"60 MiB anunciados para 10 bytes", armarZip({{"word/document.xml", "hola", 8, 60ll << 20}})},
      {"método no soportado", armarZip({{"word/document.xml", "hola", 12}})},
      {"sin la entrada", armarZip({{"word/documento.xml", "hola"}})},
  };
  for (const Caso& c : casos) {
    std::string salida;
    EXPECT_FALSE(extraer(c.zip, "word/document.xml", salida)) << c.que;
  }
  // On Linux this is the peak of the whole process in KiB, so tests run earlier in the same
  // process count towards the 256 MiB bound.
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  EXPECT_LT(uso.ru_maxrss, 256 * 1024) << "KiB de memoria máxima";
}

TEST(ExtraerDeZip, BasuraConMetodoDeflateFalla) {
  // A stored entry whose method field is then switched to deflate: its bytes are no deflate stream.
  std::string zip = armarZip({{"word/document.xml", std::string(100, '\xFF'), 0, 1000}});
  // The method field sits at byte 8 of a local header and byte 10 of a central one. The central
  // record follows 30 header, 17 name and 100 data bytes, so its field is at 157. Both copies
  // change, so the headers still agree.
  const size_t metodoLocal = 8, metodoCentral = 30 + 17 + 100 + 10;
  zip[metodoLocal] = 8;
  zip[metodoCentral] = 8;
  std::string salida;
  EXPECT_FALSE(extraer(zip, "word/document.xml", salida));
}

TEST(ExtraerDeZip, DesdeArchivoYFallosDeArchivo) {
  QTemporaryDir dir;
  const std::string ruta = dir.filePath("p.zip").toStdString();
  const std::string vacio = dir.filePath("vacio.zip").toStdString();
  const std::string zip = armarZip({{"word/document.xml", "<w:document/>"}});
  FILE* f = std::fopen(ruta.c_str(), "wb");
  std::fwrite(zip.data(), 1, zip.size(), f);
  // Closing flushes the buffered bytes; the extractor opens the path on its own and would
  // otherwise see a short file.
  std::fclose(f);
  std::fclose(std::fopen(vacio.c_str(), "wb"));
  std::string salida;
  ASSERT_TRUE(importacion::extraerDeZip(ruta, "word/document.xml", salida));
  EXPECT_EQ(salida, "<w:document/>");
  EXPECT_FALSE(importacion::extraerDeZip(vacio, "word/document.xml", salida));
  EXPECT_FALSE(importacion::extraerDeZip(dir.filePath("no_existe.zip").toStdString(), "word/document.xml", salida));
  EXPECT_FALSE(importacion::extraerDeZip(dir.path().toStdString(), "word/document.xml", salida));
}

TEST(ExtraerDeZip, PaqueteDeLibreOfficeConDescriptoresDeDatos) {
  std::string salida;
  // With data descriptors the sizes come after the data, so the reader has to rely on the central
  // directory for them. The checks on the start, the middle and the last 13 bytes would reveal a
  // cut result.
  ASSERT_TRUE(importacion::extraerDeZip(VELMORA_DATOS "/formatos.docx", "word/document.xml", salida));
  EXPECT_EQ(salida.rfind("<?xml", 0), 0u);
  EXPECT_NE(salida.find("Canción del niño"), std::string::npos);
  EXPECT_EQ(salida.substr(salida.size() - 13), "</w:document>");
}

}  // namespace
