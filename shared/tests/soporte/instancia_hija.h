#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archivos_prueba.h"

// This test program started again as another running instance of an editor: it runs only the
// tests of `filtro`, which do their work only with `variable` set (GTEST_SKIP otherwise), print
// "listo" and then wait to be killed, as a crash would end them.
namespace prueba {

class InstanciaHija {
public:
  InstanciaHija(const char* filtro, const char* variable) {
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QString::fromUtf8(variable), "1");
    proceso.setProcessEnvironment(entorno);
    proceso.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filtro});
  }
  ~InstanciaHija() { matar(); }

  // Waits for "listo": false when the child ended or stayed silent.
  bool esperarListo() {
    if (!proceso.waitForStarted(10000)) return false;
    while (!salida.contains("listo") && proceso.waitForReadyRead(30000)) salida += proceso.readAllStandardOutput();
    return salida.contains("listo");
  }
  // SIGKILL: no destructor, no lock released, as a crash or `kill -9`.
  void matar() {
    if (proceso.state() == QProcess::NotRunning) return;
    proceso.kill();
    proceso.waitForFinished(10000);
  }
  const QByteArray& loQueDijo() const { return salida; }

  static bool soyLaHija(const char* variable) { return std::getenv(variable) != nullptr; }

  // The child's side, once its work is done: says so, then waits to be killed.
  [[noreturn]] static void listoYEsperar() {
    std::printf("listo\n");
    std::fflush(stdout);
    for (;;) pause();
  }

  // Runs the child until it is ready and kills it, as a crash would; then checks that it left each
  // of `copias` and dates them one minute apart in that order, so the last is the newest whatever
  // the grain of the clock.
  static ::testing::AssertionResult caida(const char* filtro, const char* variable,
                                          const std::vector<std::string>& copias) {
    {
      InstanciaHija hija(filtro, variable);
      if (!hija.esperarListo()) return ::testing::AssertionFailure() << "child: " << hija.loQueDijo().constData();
    }
    time_t hora = 1700000000;
    for (const std::string& copia : copias) {
      if (access(copia.c_str(), R_OK) != 0) return ::testing::AssertionFailure() << "no copy at " << copia;
      if (!fijarHora(copia, hora += 60)) return ::testing::AssertionFailure() << "cannot date " << copia;
    }
    return ::testing::AssertionSuccess();
  }

private:
  QProcess proceso;
  QByteArray salida;
};

}  // namespace prueba
