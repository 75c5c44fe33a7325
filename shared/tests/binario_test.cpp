/*
 * Checks the binary writer and reader against each other and against fixed bytes, then the
 * functions that open, read and save files. The reader tests rest on a failure that sticks: once a
 * read does not fit, bien() turns false and later reads give zero. The files used here live under
 * TMPDIR, which must be set, since a null getenv result cannot build a std::string. Cases that
 * could block or read too much run in a child process, and its exit code brings the result back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "shared/nucleo/binario.h"
#include "shared/nucleo/carpeta_temporal.h"
#include "shared/tests/soporte/hijo_limitado.h"
#include "shared/tests/soporte/sin_privilegios.h"

TEST(Binario, EscribeYLeeLittleEndian) {
  zorvani::EscritorBinario e;
  e.u8(7);
  e.u16(0x1234);
  e.u32(0xA1B2C3D4u);
  e.i32(-2);
  e.u64(0x0102030405060708ull);
  e.f32(1.5f);
  e.f64(-0.25);
  e.cadena("ñu");
  // This prefix covers the integers only, 1+2+4+4+8 = 19 bytes: 0x1234 comes out as 34 12, and -2
  // as FE FF FF FF, its two's complement form. The floats and the string are checked just by
  // reading them back.
  const std::vector<uint8_t> esperado = {7, 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xFE, 0xFF, 0xFF, 0xFF,
                                         8, 7, 6, 5, 4, 3, 2, 1};
  // Must stop the test when it fails, because std::equal would otherwise run past the end of the
  // written bytes.
  ASSERT_GE(e.datos().size(), esperado.size());
  EXPECT_TRUE(std::equal(esperado.begin(), esperado.end(), e.datos().begin()));

  // The bytes carry no type marks, so the reads have to follow the order of the writes exactly.
  zorvani::LectorBinario l(e.datos());
  EXPECT_EQ(l.u8(), 7);
  EXPECT_EQ(l.u16(), 0x1234);
  EXPECT_EQ(l.u32(), 0xA1B2C3D4u);
  EXPECT_EQ(l.i32(), -2);
  EXPECT_EQ(l.u64(), 0x0102030405060708ull);
  EXPECT_EQ(l.f32(), 1.5f);
  EXPECT_EQ(l.f64(), -0.25);
  EXPECT_EQ(l.cadena(), "ñu");
  EXPECT_TRUE(l.bien());
  EXPECT_EQ(l.restante(), 0u);
}

TEST(Binario, UnaLecturaCortaFallaYTodoLoQueSigueTambien) {
  const std::vector<uint8_t> datos = {1, 2, 3};
  zorvani::LectorBinario l(datos);
  // Four bytes are asked of three. The result is 0, not a value built from the part that was
  // there, and nothing counts as remaining afterwards, so even the one-byte read below fails.
  EXPECT_EQ(l.u32(), 0u);
  EXPECT_FALSE(l.bien());
  EXPECT_EQ(l.u8(), 0);
  EXPECT_EQ(l.restante(), 0u);
}

TEST(Binario, UnaCadenaQueAnunciaMasQueLoQueQuedaFalla) {
  zorvani::EscritorBinario e;
  // Builds a string by hand: a u32 length, then the bytes. The length promises 1000 and only 3
  // follow.
  e.u32(1000);
  e.bytes("abc", 3);
  zorvani::LectorBinario l(e.datos());
  EXPECT_EQ(l.cadena(), "");
  EXPECT_FALSE(l.bien());

  zorvani::EscritorBinario e2;
  e2.cadena("demasiado");
  zorvani::LectorBinario l2(e2.datos());
  // All nine bytes of the text are present here; it is the caller's limit of 4 that makes the read
  // fail.
  EXPECT_EQ(l2.cadena(4), "");
  EXPECT_FALSE(l2.bien());
}

TEST(Binario, UnaCuentaAnunciadaDebeCaberEnLoQueQueda) {
  const std::vector<uint8_t> datos(40, 0);
  zorvani::LectorBinario l(datos);
  // An exact fit passes: 10 items of 4 bytes need the 40 that remain. A count that does not fit
  // also marks the reader as failed, so a later bien() reports it.
  EXPECT_TRUE(l.cuentaCabe(10, 4));
  EXPECT_FALSE(l.cuentaCabe(50000000, 4));
  EXPECT_FALSE(l.bien());
}

TEST(Binario, LeerArchivoDistingueNoAbreDeLeido) {
  std::vector<uint8_t> b;
  bool noAbre = false;
  EXPECT_FALSE(zorvani::leerArchivo("/no/existe", b, noAbre));
  EXPECT_TRUE(noAbre);
  const std::string ruta = std::string(std::getenv("TMPDIR")) + "/x.bin";
  ASSERT_EQ(zorvani::guardarBytes(ruta, {1, 2, 3}), 0);
  EXPECT_TRUE(zorvani::leerArchivo(ruta, b, noAbre));
  EXPECT_EQ(b, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(zorvani::leerArchivo(std::getenv("TMPDIR"), b, noAbre)) << "a folder is not a file";
}

// A FIFO named as a document must not block the reader (nobody ever writes to it), nor a link to
// one; a file past the caller's limit is refused before it is read.
TEST(Binario, LeerArchivoNoSeColganiLeeDeMas) {
  const std::string tmp = std::getenv("TMPDIR");
  const std::string fifo = tmp + "/tuberia.brm", enlace = tmp + "/enlace.brm", grande = tmp + "/grande.hxv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink(fifo.c_str(), enlace.c_str()), 0);
  {
    std::ofstream f(grande, std::ios::binary);
    // Seeking one byte short lets the single byte put next bring the size to exactly 2^31. The
    // shift is done in 64 bits because that value does not fit in an int.
    f.seekp((int64_t(1) << 31) - 1);  // sparse: 2 GiB announced, nothing on disk
    f.put('\0');
  }
  // The pipe and the link to it must be reported as not opening, although their limit is a
  // generous 16 GiB. The big file does open and is refused for its size against 64 MiB, so its
  // flag stays false.
  struct Caso {
    std::string ruta;
    uint64_t maximo;
    bool noAbre;
  } casos[] = {{fifo, uint64_t(1) << 34, true}, {enlace, uint64_t(1) << 34, true}, {grande, 64u << 20, false}};
  for (const Caso& c : casos) {
    // A failed EXPECT inside the child would not reach this process, so the lambda answers with a
    // code: 1 if the read succeeded, 2 if it failed with the wrong flag or left bytes in the
    // buffer, 0 for the expected refusal.
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&c] {
          std::vector<uint8_t> b;
          bool noAbre = false;
          if (zorvani::leerArchivo(c.ruta, b, noAbre, c.maximo)) return 1;
          return noAbre == c.noAbre && b.empty() ? 0 : 2;
        },
        256u << 20, 5);
    EXPECT_TRUE(fin.termino()) << c.ruta << " signal " << fin.senal;
    EXPECT_EQ(fin.codigo, 0) << c.ruta;
  }
  EXPECT_TRUE(prueba::enHijoLimitado([&] { return zorvani::archivoLegible(fifo) ? 1 : 0; }, 0, 5).codigo == 0);
}

// Why a file does not open, so the user is told the right thing: nothing there, not allowed, or
// no regular file (a folder, a FIFO) or a link loop. The unreadable case runs apart, without the
// administrator's right to read anything.
TEST(Binario, ElMotivoPorElQueUnArchivoNoSeAbre) {
  const std::string dir = std::string(std::getenv("TMPDIR")) + "/motivos";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string comun = dir + "/comun.brm", fifo = dir + "/tuberia.brm", colgado = dir + "/colgado.brm",
                    bucle = dir + "/bucle.brm", cerrado = dir + "/cerrado.brm";
  std::ofstream(comun) << "x";
  std::ofstream(cerrado) << "x";
  ASSERT_EQ(chmod(cerrado.c_str(), 0), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Both link targets are relative, so they resolve inside this folder: the first names a file
  // that does not exist, the second names itself.
  ASSERT_EQ(symlink("nada.brm", colgado.c_str()), 0);
  ASSERT_EQ(symlink("bucle.brm", bucle.c_str()), 0);
  using M = zorvani::MotivoApertura;
  // A path that goes on below a regular file counts as not existing, like an empty path, while the
  // loop falls under the general motive.
  const struct {
    std::string ruta;
    M motivo;
  } casos[] = {{comun, M::Bien},         {dir + "/falta.brm", M::NoExiste}, {colgado, M::NoExiste},
               {"", M::NoExiste},        {comun + "/debajo", M::NoExiste},  {dir, M::NoEsArchivo},
               {fifo, M::NoEsArchivo},   {bucle, M::Otro},                  {cerrado, M::SinPermiso}};
  for (const auto& c : casos) {
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&c] {
          // Code 9 means the privileges could not be dropped and 8 that the descriptor disagrees
          // with the expected motive; otherwise the motive itself is the exit code.
          if (!prueba::sinSaltarPermisos()) return 9;
          // Starts at a value other than success, so a call that never sets it cannot pass for
          // Bien.
          M motivo = M::Otro;
          const int fd = zorvani::abrirRegular(c.ruta, &motivo);
          if ((fd >= 0) != (c.motivo == M::Bien)) return 8;
          if (fd >= 0) close(fd);
          return int(motivo);
        },
        0, 5);
    EXPECT_TRUE(fin.termino()) << c.ruta;
    EXPECT_EQ(fin.codigo, int(c.motivo)) << c.ruta;
  }
}

// The reader over a file reads as the format asks, through a small buffer: fields across its
// edges, runs longer than it, skips and the end come out as from the same bytes in memory.
TEST(Binario, LeerDeUnArchivoDaLoMismoQueDeLaMemoria) {
  zorvani::EscritorBinario e;
  // The unsigned product wraps modulo 2^32 and, the factor being odd, gives a different value for
  // each i, so a repeated or skipped stretch at a buffer edge shows up.
  for (uint32_t i = 0; i < 40000; ++i) e.u32(i * 2654435761u);  // 160 000 bytes: several buffers
  e.u8(7);
  e.cadena(std::string(300000, 'x') + "fin");  // longer than the buffer
  e.f64(-0.25);
  e.bytes(std::string(200000, 'z').data(), 200000);  // skipped
  e.u16(0xBEEF);
  const std::string ruta = std::string(std::getenv("TMPDIR")) + "/lector.bin";
  std::ofstream(ruta, std::ios::binary)
      .write(reinterpret_cast<const char*>(e.datos().data()), std::streamsize(e.datos().size()));

  uint64_t tam = 0;
  // Starts true so that the check below proves the call clears it.
  bool noAbre = true;
  const int fd = zorvani::abrirParaLeer(ruta, tam, noAbre, uint64_t(1) << 30);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(noAbre);
  ASSERT_EQ(tam, e.datos().size());
  // The reader works on the open descriptor, so the close has to wait until the loop has finished
  // its reads.
  zorvani::LectorBinario archivo(fd, tam);
  zorvani::LectorBinario memoria(e.datos());
  EXPECT_TRUE(archivo.deArchivo());
  EXPECT_FALSE(memoria.deArchivo());
  for (zorvani::LectorBinario* l : {&archivo, &memoria}) {
    EXPECT_EQ(l->restante(), e.datos().size());
    bool iguales = true;
    for (uint32_t i = 0; i < 40000; ++i) iguales = iguales && l->u32() == i * 2654435761u;
    EXPECT_TRUE(iguales);
    EXPECT_EQ(l->u8(), 7);
    const std::string cadena = l->cadena(1 << 20);
    EXPECT_EQ(cadena.size(), 300003u);
    // The last four characters span the joint between the long run and its tail, which a misplaced
    // chunk would disturb.
    EXPECT_EQ(cadena.substr(cadena.size() - 4), "xfin");
    EXPECT_EQ(l->f64(), -0.25);
    EXPECT_TRUE(l->saltar(200000));
    EXPECT_EQ(l->u16(), 0xBEEF);
    EXPECT_TRUE(l->bien());
    EXPECT_EQ(l->restante(), 0u);
    EXPECT_EQ(l->u8(), 0) << "past the end";
    EXPECT_FALSE(l->bien());
  }
  close(fd);

  // A length past what the file holds fails before anything is read or allocated.
  zorvani::EscritorBinario corta;
  corta.u32(0xFFFFFFF0u);
  corta.bytes("abc", 3);
  std::ofstream(ruta, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(corta.datos().data()), std::streamsize(corta.datos().size()));
  const int otro = zorvani::abrirParaLeer(ruta, tam, noAbre, uint64_t(1) << 30);
  ASSERT_GE(otro, 0);
  zorvani::LectorBinario l(otro, tam);
  // The announced length, 0xFFFFFFF0, is below the limit given here, so what refuses it is the 3
  // bytes left in the file.
  EXPECT_EQ(l.cadena(0xFFFFFFFFu), "");
  EXPECT_FALSE(l.bien());
  close(otro);
  // The file now holds 4+3 = 7 bytes, over the limit of 4. The flag stays false because the size,
  // not the opening, is the reason.
  EXPECT_LT(zorvani::abrirParaLeer(ruta, tam, noAbre, 4), 0) << "past the limit: refused unread";
  EXPECT_FALSE(noAbre);
}
