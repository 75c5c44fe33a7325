#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <cstdlib>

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

private:
  QProcess proceso;
  QByteArray salida;
};

}  // namespace prueba
