#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "soporte/ayuda.h"
#include "soporte/servidor_http.h"

namespace prueba {

// Runs the event loop until `listo` holds or `espera` ms have passed; returns `listo()`.
inline bool esperarA(const std::function<bool()>& listo, int espera = 5000) {
  QElapsedTimer reloj;
  reloj.start();
  while (!listo() && reloj.elapsed() < espera) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return listo();
}

// Answers the next modal dialog that opens, from inside its own event loop.
inline void alAbrirseUnDialogo(std::function<void(QWidget*)> responder) {
  auto* temporizador = new QTimer;
  temporizador->setInterval(10);
  QObject::connect(temporizador, &QTimer::timeout, [temporizador, responder] {
    if (QWidget* dialogo = QApplication::activeModalWidget()) {
      temporizador->stop();
      temporizador->deleteLater();
      responder(dialogo);
    }
  });
  temporizador->start();
}

// The core tests' server certificate; `confiarEnCertificadoDePrueba` makes this process trust it.
inline QSslConfiguration tlsDePrueba() { return tlsDeServidor(QStringLiteral(VELMORA_DATOS_NUCLEO)); }
inline void confiarEnCertificadoDePrueba() { confiarEnServidor(QStringLiteral(VELMORA_DATOS_NUCLEO)); }

// A launcher folder of its own, with the given school-server URL in its "config.json".
inline QString carpetaLauncher(const QString& ombrasal = {}) {
  const QString dir = carpetaTemporal() + QStringLiteral("/launcher");
  QDir().mkpath(dir);
  escribir(dir + QStringLiteral("/config.json"),
           QJsonDocument(QJsonObject{{QStringLiteral("ombrasal_url"), ombrasal}}).toJson());
  return dir;
}

// A stand-in program that writes its arguments, one a line, beside itself.
inline QString instalarPrograma(const QString& dirLauncher, const QString& carpeta, const QString& exe) {
  const QString ruta = dirLauncher + QLatin1Char('/') + carpeta + QLatin1Char('/') + exe;
  escribir(ruta,
           "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.argumentos.tmp\" && mv \"$0.argumentos.tmp\" \"$0.argumentos\"\n");
  QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return ruta;
}

}  // namespace prueba
