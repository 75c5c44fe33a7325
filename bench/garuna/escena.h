#pragma once

// What the window benchmarks share: the application and a slide as a teacher builds one, with 20
// text boxes and 10 pictures of 4000 × 3000 pixels.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "nucleo/presentacion.h"

namespace {

QApplication& aplicacion() {
  static int argc = 1;
  static char nombre[] = "bench";
  static char* argv[] = {nombre, nullptr};
  // Nothing of the real home: an autosave copy left there by any earlier run made the window ask
  // about recovering it, and the benchmark waited on that dialog for ever.
  static QTemporaryDir casa;
  for (const char* v : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
    setenv(v, casa.path().toUtf8().constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Never destroyed: a static one went in the exit handlers after the platform plugin it needs,
  // and the program crashed on its way out.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

nucleo::BytesCompartidos png(int ancho, int alto) {
  QImage imagen(ancho, alto, QImage::Format_RGB32);
  QPainter p(&imagen);
  QLinearGradient g(0, 0, ancho, alto);
  g.setColorAt(0, Qt::darkBlue);
  g.setColorAt(1, Qt::yellow);
  p.fillRect(imagen.rect(), g);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  imagen.save(&buffer, "PNG");
  return nucleo::BytesCompartidos(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void llenar(nucleo::Presentacion& p, editor::Editor& ed, int anchoImagen = 4000) {
  for (int i = 0; i < 20; ++i) {
    nucleo::Elemento e;
    e.x = 40 + (i % 5) * 240;
    e.y = 40 + (i / 5) * 160;
    e.ancho = 220;
    e.alto = 120;
    nucleo::ContenidoTexto t;
    nucleo::Fragmento f;
    f.texto = "Texto de prueba número " + std::to_string(i) + "\ncon una segunda línea";
    t.fragmentos.push_back(f);
    e.contenido = t;
    ed.insertarElemento(e);
  }
  const nucleo::BytesCompartidos grande = png(anchoImagen, anchoImagen * 3 / 4);
  for (int i = 0; i < 10; ++i) {
    nucleo::Elemento e;
    e.x = 60 + i * 110;
    e.y = 420 + (i % 2) * 40;
    e.ancho = 320;
    e.alto = 240;
    nucleo::ContenidoImagen im;
    im.datos = grande;
    im.formato = "png";
    im.ancho = uint32_t(anchoImagen);
    im.alto = uint32_t(anchoImagen * 3 / 4);
    e.contenido = im;
    ed.insertarElemento(e);
  }
  ed.deseleccionar();
}

}  // namespace
