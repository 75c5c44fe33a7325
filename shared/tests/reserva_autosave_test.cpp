#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStatusBar>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <string>

#include "shared/tests/soporte/archivos_prueba.h"
#include "shared/interfaz/reserva_autosave.h"
#include "shared/nucleo/carpeta_temporal.h"

using zorvani::ReservaAutosave;

namespace {

std::string generar(const std::string& ruta, int copia) {
  return zorvani::rutaAutosave("hexalvina_", ruta, ".hxt", copia);
}

void escribir(const std::string& ruta, const char* texto) {
  std::ofstream f(ruta, std::ios::binary);
  f << texto;
}

// The test binary started again as a second running instance that holds the untitled copy.
constexpr char kVariableHijo[] = "VELMORA_RESERVA_HIJO";

}  // namespace

// Runs only as the child process of the test below: holds the untitled copy until killed.
TEST(ReservaAutosaveHijo, TomaLaCopiaYEspera) {
  if (!std::getenv(kVariableHijo)) GTEST_SKIP() << "only as the child of OtraInstancia";
  ReservaAutosave reserva{generar};
  ASSERT_EQ(reserva.tomar(""), generar("", 1));
  escribir(reserva.ruta(), "trabajo del hijo");
  std::printf("tomada\n");
  std::fflush(stdout);
  for (;;) QThread::sleep(1);
}

TEST(ReservaAutosave, DosReservasDelMismoLibroTomanCopiasDistintas) {
  ReservaAutosave primera{generar}, segunda{generar};
  const std::string copia = primera.tomar("/home/ana/notas.hxv");
  ASSERT_FALSE(copia.empty());
  EXPECT_EQ(copia, generar("/home/ana/notas.hxv", 1));
  escribir(copia, "trabajo de la primera");
  EXPECT_TRUE(primera.hayPendiente());

  EXPECT_EQ(segunda.tomar("/home/ana/notas.hxv"), generar("/home/ana/notas.hxv", 2));
  EXPECT_FALSE(segunda.hayPendiente()) << "the first instance's copy is not offered";
  EXPECT_NE(segunda.ruta().find("_2.hxt"), std::string::npos);

  // Another file of the same name elsewhere has a copy of its own, free to take.
  ReservaAutosave otra{generar};
  EXPECT_EQ(otra.tomar("/home/bruno/notas.hxv"), generar("/home/bruno/notas.hxv", 1));

  primera.soltar();
  ReservaAutosave tercera{generar};
  EXPECT_EQ(tercera.tomar("/home/ana/notas.hxv"), copia) << "a released copy is taken again";
  EXPECT_TRUE(tercera.hayPendiente());
}

TEST(ReservaAutosave, SinCarpetaPrivadaNoHayCopia) {
  ReservaAutosave reserva{[](const std::string&, int) { return std::string(); }};
  EXPECT_TRUE(reserva.tomar("/home/ana/notas.hxv").empty());
  EXPECT_FALSE(reserva.retenida());
  EXPECT_FALSE(reserva.hayPendiente());
}

// A second instance (a child process) holds the untitled copy: ours takes copy 2 and never sees the
// child's work; once the child dies without saving (a crash), its lock is stale and its work offered.
TEST(ReservaAutosave, OtraInstanciaYSuCaida) {
  QProcess hijo;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert(kVariableHijo, "1");
  hijo.setProcessEnvironment(entorno);
  hijo.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ReservaAutosaveHijo.*"});
  ASSERT_TRUE(hijo.waitForStarted(10000));
  QByteArray salida;
  while (!salida.contains("tomada") && hijo.waitForReadyRead(10000)) salida += hijo.readAllStandardOutput();
  ASSERT_TRUE(salida.contains("tomada")) << salida.constData();

  {
    ReservaAutosave nuestra{generar};
    EXPECT_EQ(nuestra.tomar(""), generar("", 2));
    EXPECT_FALSE(nuestra.hayPendiente());
  }
  EXPECT_TRUE(zorvani::archivoLegible(generar("", 1))) << "the running child's copy is never deleted";

  hijo.kill();
  ASSERT_TRUE(hijo.waitForFinished(10000));
  ReservaAutosave tras{generar};
  EXPECT_EQ(tras.tomar(""), generar("", 1)) << "a crashed instance's lock is recovered";
  EXPECT_TRUE(tras.hayPendiente());
}

// Work left in several copies (two crashed windows) is taken newest first, one per reservation,
// while a reservation for a new document never takes a copy that holds work.
TEST(ReservaAutosave, LaCopiaConTrabajoMasNuevaPrimeroYUnaVaciaNuncaPisaTrabajo) {
  escribir(generar("", 1), "vieja");
  escribir(generar("", 3), "nueva");
  ASSERT_TRUE(prueba::fijarHora(generar("", 1), 1000000000));
  ASSERT_TRUE(prueba::fijarHora(generar("", 3), 1000000100));
  ReservaAutosave primera{generar}, segunda{generar}, tercera{generar}, vacia{generar};
  EXPECT_EQ(primera.tomar(""), generar("", 3));
  EXPECT_TRUE(primera.hayPendiente());
  EXPECT_EQ(segunda.tomar(""), generar("", 1));
  EXPECT_TRUE(segunda.hayPendiente());
  EXPECT_EQ(tercera.tomar(""), generar("", 2)) << "no work left: the first free copy";
  EXPECT_FALSE(tercera.hayPendiente());

  segunda.soltar();
  EXPECT_EQ(vacia.tomarVacia(""), generar("", 4)) << "copy 1 waits to be offered, 2 and 3 are held";
  EXPECT_FALSE(vacia.hayPendiente());
  tercera.soltar();
  EXPECT_EQ(vacia.tomarVacia(""), generar("", 2));
}

TEST(ReservaAutosave, SinCopiaLoDiceUnaVezEnLaBarra) {
  QStatusBar barra;
  ReservaAutosave reserva{[](const std::string&, int) { return std::string(); }};
  reserva.avisarSinCopia(&barra);
  EXPECT_EQ(barra.currentMessage(),
            QString::fromUtf8("No se guardan copias automáticas: no hay una carpeta privada para ellas."));
  barra.clearMessage();
  reserva.avisarSinCopia(&barra);
  EXPECT_TRUE(barra.currentMessage().isEmpty());
}
