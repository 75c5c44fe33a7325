/*
 * Tests picture loading, fitting, insertion and the context menu with real files written to
 * temporary directories. The loader is checked directly for what it stores and which message it
 * gives, then through the dialogs a user would see. Those dialogs block, so their answers are
 * registered beforehand, and an answer may register the next one when one dialog leads to another.
 * The hostile files go through the whole insertion in a limited child process, which reports back
 * through its exit code.
 */
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/editor.h"
#include "imagenes/imagenes.h"
#include "shared/tests/soporte/dialogos.h"
#include "shared/tests/soporte/hijo_limitado.h"
#include "shared/tests/soporte/imagenes_hostiles.h"

namespace {

// The encoding comes from `formato`, not from the name, so a test can pair it with a suffix in any
// letter case.
QString guardarImagen(const QTemporaryDir& dir, const QString& nombre, const char* formato, QSize tam = {40, 30}) {
  QImage imagen(tam, QImage::Format_RGB32);
  imagen.fill(Qt::red);
  const QString ruta = dir.filePath(nombre);
  EXPECT_TRUE(imagen.save(ruta, formato));
  return ruta;
}

// Carries no picture bytes: fitting uses just the width and height, so sizes can be tested without
// making a file.
nucleo::ContenidoImagen contenido(uint32_t w, uint32_t h) {
  nucleo::ContenidoImagen c;
  c.ancho = w;
  c.alto = h;
  c.formato = "png";
  return c;
}

// Must be called before the file dialog opens; it then accepts `ruta` in it.
void responderArchivo(const QString& ruta) {
  prueba::alAbrirseUnDialogo([ruta](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    prueba::aceptarArchivo(dialogo, ruta);

  });
}

}  // namespace

TEST(Imagenes, ElementoAjustadoSinAgrandar) {
  // The second case has scale 1, so it is only centred: (1280 - 100) / 2 = 590 and (720 - 50) / 2
  // = 335. The third is halved by the 720-wide slide to 720 × 360, leaving (1280 - 360) / 2 = 460
  // above it.
  const struct {
    uint8_t aspecto;
    uint32_t w, h;
    double x, y, ancho, alto;
  } casos[] = {
      {0, 4000, 3000, 160, 0, 960, 720},
      {0, 100, 50, 590, 335, 100, 50},
      {2, 1440, 720, 0, 460, 720, 360},
  };
  for (const auto& c : casos) {
    const nucleo::Elemento e = imagenes::crearElemento(contenido(c.w, c.h), nucleo::dimensiones(c.aspecto));
    EXPECT_DOUBLE_EQ(e.x, c.x);
    EXPECT_DOUBLE_EQ(e.y, c.y);
    EXPECT_DOUBLE_EQ(e.ancho, c.ancho);
    EXPECT_DOUBLE_EQ(e.alto, c.alto);
    ASSERT_NE(e.imagen(), nullptr);
  }
}

TEST(Imagenes, CargarArchivo) {
  QTemporaryDir dir;
  // Upper-case suffixes check that the stored format is lower-cased, and this one also that "jpeg"
  // becomes "jpg".
  const QString jpeg = guardarImagen(dir, "foto.JPEG", "JPG");
  const QString png = guardarImagen(dir, "dibujo.PNG", "PNG", {7, 9});
  const QString texto = dir.filePath("nota.png");
  {
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("esto no es una imagen\n");
  }
  const QString vacio = dir.filePath("vacio.gif");
  // Opening for writing creates the file and the temporary closes it at once, leaving zero bytes.
  // Such a file can be read, so the expected message is the one for an invalid picture, not the
  // one for an unreadable file.
  QFile(vacio).open(QIODevice::WriteOnly);
  // A sparse file past the presentation file's limit: refused before a byte is read.
  const QString enorme = dir.filePath("enorme.png");
  {
    QFile f(enorme);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte past the limit is the smallest size that must be refused.
    ASSERT_TRUE(f.resize(qint64(nucleo::kLimiteArchivo) + 1));
  }
  // `formato_o_error` is the stored format when `bien` is true and the expected message otherwise.
  const struct {
    QString ruta;
    bool bien;
    const char* formato_o_error;
    uint32_t w, h;
  } casos[] = {
      {jpeg, true, "jpg", 40, 30},
      {png, true, "png", 7, 9},
      {texto, false, "El archivo no es una imagen válida.", 0, 0},
      {vacio, false, "El archivo no es una imagen válida.", 0, 0},
      {dir.filePath("falta.png"), false, "No se pudo leer el archivo.", 0, 0},
      {enorme, false, "La imagen es demasiado grande para una presentación.", 0, 0},
  };
  for (const auto& c : casos) {
    nucleo::ContenidoImagen salida;
    QString error;
    ASSERT_EQ(imagenes::cargarArchivo(c.ruta, salida, error), c.bien) << c.ruta.toStdString();
    if (c.bien) {
      EXPECT_EQ(salida.formato, c.formato_o_error);
      EXPECT_EQ(salida.ancho, c.w);
      EXPECT_EQ(salida.alto, c.h);
      QFile f(c.ruta);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const QByteArray bytes = f.readAll();
      // The sizes must match before the comparison below, which would otherwise read past the
      // shorter buffer.
      ASSERT_EQ(salida.datos.size(), size_t(bytes.size()));
      EXPECT_EQ(0, memcmp(salida.datos.data(), bytes.constData(), size_t(bytes.size()))) << "bytes kept as they are";
    } else {
      EXPECT_EQ(error.toStdString(), c.formato_o_error);
    }
  }
}

TEST(Imagenes, RechazaMasPixelesDeLosQueSeDibujan) {
  // A PNG header announcing 20000 × 20000 pixels: more than the renderer decodes.
  QTemporaryDir dir;
  // Starts from a real 1 × 1 PNG so that only the announced size has to be altered.
  const QString ruta = guardarImagen(dir, "grande.png", "PNG", {1, 1});
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  // PNG stores its numbers with the high byte first: 20000 is 0x4E20, written as 00 00 4E 20.
  auto be32 = [&](int pos, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[pos + i] = char(v >> (24 - 8 * i));
  };
  // The width sits at offset 16, after the 8-byte signature and the header chunk's 4-byte length
  // and 4-byte type; the height follows at 20.
  be32(16, 20000);
  be32(20, 20000);
  // Reading left the position at the end, so without going back the altered copy would be appended
  // instead of replacing the header.
  f.seek(0);
  f.write(bytes);
  f.close();
  nucleo::ContenidoImagen salida;
  QString error;
  EXPECT_FALSE(imagenes::cargarArchivo(ruta, salida, error));
  EXPECT_FALSE(error.isEmpty());
}

// Files that used to hang the window or go in as an empty box: each is refused with its message and
// the slide keeps what it had. Run apart under a memory limit and an alarm, so a hang or a huge
// allocation shows as a signal.
TEST(Imagenes, LosArchivosHostilesSeRechazanConSuMensaje) {
  QTemporaryDir dir;
  const prueba::ImagenesHostiles h = prueba::escribirImagenesHostiles(dir.path());
  const struct {
    QString ruta;
    const char* error;
  } casos[] = {
      {h.tuberia, "No se pudo leer el archivo."},
      {h.huffman, "El archivo no es una imagen válida."},
      {h.cortado, "El archivo no es una imagen válida."},
      {h.pantalla, "El archivo no es una imagen válida."},
  };
  for (const auto& c : casos) {
    ASSERT_FALSE(c.ruta.isEmpty());
    // The exit code tells which check failed: 1 when a picture was inserted, 2 for a wrong
    // message, 3 when the slide or the undo history changed, 0 when all held. The memory limit is
    // 2 << 30 bytes, that is 2 GiB.
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&] {
          nucleo::Presentacion p;
          editor::Editor ed(&p);
          QWidget ventana;
          QString aviso;
          prueba::alAbrirseUnDialogo([&](QWidget* d) {
            // The answer to the warning is registered before the file is accepted, because
            // accepting it leads straight to the load and its message box.
            prueba::responderCaja(QMessageBox::Ok, &aviso);
            prueba::aceptarArchivo(qobject_cast<QFileDialog*>(d), c.ruta);
          });
          if (imagenes::insertar(&ventana, ed, nucleo::dimensiones(0))) return 1;
          if (aviso.toStdString() != c.error) return 2;
          // A new presentation has one empty slide, and a refused file must leave it so, with
          // nothing to undo.
          return p.diapositivas.size() == 1 && p.diapositivas[0].elementos.empty() && !ed.historial.puedeDeshacer() ? 0 : 3;
        },
        size_t(2) << 30, 20);
    EXPECT_TRUE(fin.termino()) << c.ruta.toStdString() << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, 0) << c.ruta.toStdString();
  }
}

// The pixel size stored is that of the decoded picture: a GIF's logical screen, not its first frame.
TEST(Imagenes, ElTamanoEsElDeLaImagenDecodificada) {
  QTemporaryDir dir;
  const QString ruta = dir.filePath("pantalla.gif");
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Width and height differ, so swapped dimensions would show as well.
  f.write(prueba::gifConPantalla(300, 200));
  f.close();
  nucleo::ContenidoImagen salida;
  QString error;
  ASSERT_TRUE(imagenes::cargarArchivo(ruta, salida, error)) << error.toStdString();
  EXPECT_EQ(salida.ancho, 300u);
  EXPECT_EQ(salida.alto, 200u);
}

TEST(Imagenes, InsertarAvisaLosFallosYCancelarNoHaceNada) {
  QWidget ventana;
  ventana.show();
  QTemporaryDir dir;
  nucleo::Presentacion p;
  editor::Editor ed(&p);
  const QString texto = dir.filePath("nota.png");
  {
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hola");
  }
  QString aviso;
  prueba::alAbrirseUnDialogo([&](QWidget* d) {
    // Registered from inside the file dialog's answer, since the warning opens only after that
    // dialog has closed.
    prueba::responderCaja(QMessageBox::Ok, &aviso);
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    EXPECT_EQ(dialogo->windowTitle().toStdString(), "Insertar imagen");
    prueba::aceptarArchivo(dialogo, texto);
  });
  EXPECT_FALSE(imagenes::insertar(&ventana, ed, nucleo::dimensiones(0)));
  EXPECT_EQ(aviso.toStdString(), "El archivo no es una imagen válida.");
  // Cancelling must return false without a warning; no answer is registered for one here.
  prueba::alAbrirseUnDialogo([](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
  EXPECT_FALSE(imagenes::insertar(&ventana, ed, nucleo::dimensiones(0)));
  // Covers both calls above: neither the failed load nor the cancel may leave an undo step.
  EXPECT_FALSE(ed.historial.puedeDeshacer());
  responderArchivo(guardarImagen(dir, "foto.png", "PNG"));
  EXPECT_TRUE(imagenes::insertar(&ventana, ed, nucleo::dimensiones(0)));
  EXPECT_EQ(ed.historial.nombreDeshacer(), "Insertar elemento");
  ASSERT_EQ(p.diapositivas[0].elementos.size(), 1u);
  // The inserted picture ends up selected.
  EXPECT_EQ(ed.seleccion.size(), 1u);
}

TEST(Imagenes, ReemplazarConservaLaCajaYSeDeshaceEnUnPaso) {
  QWidget ventana;
  ventana.show();
  QTemporaryDir dir;
  nucleo::Presentacion p;
  editor::Editor ed(&p);
  nucleo::ContenidoImagen original;
  QString error;
  // 160 × 90 fits the slide without scaling, so the element's box has the same numbers as the
  // picture, which the checks below rely on.
  ASSERT_TRUE(imagenes::cargarArchivo(guardarImagen(dir, "a.png", "PNG", {160, 90}), original, error));
  const uint64_t id = ed.insertarElemento(imagenes::crearElemento(original, nucleo::dimensiones(0)));
  int avisos = 0;
  prueba::elegirEnMenu({QString::fromUtf8("Reemplazar imagen…")});
  // menuContextual does not return until the replacement is over, so the file dialog's answer is
  // registered by a timer that fires in an event loop running inside that call.
  QTimer::singleShot(50, [&] { responderArchivo(guardarImagen(dir, "b.png", "PNG", {40, 30})); });
  imagenes::menuContextual(&ventana, ed, id, QPoint(10, 10), [&] { ++avisos; });
  const nucleo::Elemento& e = *p.diapositivas[0].buscarElemento(id);
  EXPECT_EQ(e.imagen()->ancho, 40u);
  // The box keeps the 160 × 90 of the old picture although the new one is 40 × 30.
  EXPECT_DOUBLE_EQ(e.ancho, 160);
  EXPECT_DOUBLE_EQ(e.alto, 90);
  EXPECT_EQ(ed.historial.nombreDeshacer(), "Reemplazar imagen");
  EXPECT_EQ(avisos, 1);
  ASSERT_TRUE(ed.deshacer());
  // Looked up afresh, so the check does not depend on a reference taken before the undo. One undo
  // must bring the old picture back under the same id.
  EXPECT_EQ(p.diapositivas[0].buscarElemento(id)->imagen()->ancho, 160u);
  prueba::elegirEnMenu({"Eliminar imagen"});
  imagenes::menuContextual(&ventana, ed, id, QPoint(10, 10), [&] { ++avisos; });
  EXPECT_TRUE(p.diapositivas[0].elementos.empty());
  // The callback runs once for the replacement and once for the deletion.
  EXPECT_EQ(avisos, 2);
}
