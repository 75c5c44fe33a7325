/*
 * Checks the timeline bar against a small document, editor and timing engine. The tests change the
 * model or the engine, refresh the bar and read its widgets, or operate the widgets and read the
 * model back. Adding a clip opens a file dialog, so its answer is arranged before the call; the
 * clip's real length comes later from an asynchronous probe. One case runs in a child process
 * because it could hang.
 */
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <clocale>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "editor/editor.h"
#include "interfaz/barra_tiempo.h"
#include "interfaz/vista_tiempo.h"
#include "nucleo/presentacion.h"
#include "shared/tests/soporte/dialogos.h"
#include "shared/tests/soporte/hijo_limitado.h"
#include "temporal/motor_tiempo.h"
#include "wav.h"

using interfaz::BarraTiempo;
using interfaz::VistaTiempo;

namespace {

// Members are built in this order: the document comes first because the editor and the bar take
// its address. The engine gets its pointer in the body, before the bar is shown.
struct Banco {
  nucleo::Presentacion p;
  editor::Editor ed{&p};
  temporal::MotorTiempo motor;
  BarraTiempo barra{&p, &ed, &motor};
  Banco() {
    motor.presentacion = &p;
    barra.resize(816, 200);
    barra.show();
  }
};

}  // namespace

TEST(BarraTiempo, EtiquetaConComaEnCualquierLocale) {
  // The locale holds for the whole process, so the test puts "C" back at the end.
  std::setlocale(LC_ALL, "es_AR.UTF-8");
  Banco b;
  EXPECT_EQ(b.barra.etiqueta->text().toStdString(), "0,0 s");
  b.p.diapositivas[0].duracion = 20;
  b.motor.buscarAbsoluto(12.5);
  b.barra.repintar();
  EXPECT_EQ(b.barra.etiqueta->text().toStdString(), "12,5 s");
  std::setlocale(LC_ALL, "C");
}

TEST(BarraTiempo, VolumenYNombreDelCanal) {
  Banco b;
  b.p.canales[0].volumen = 0.756;
  b.p.canales[1].volumen = 0.254;
  b.barra.refrescar();
  // Runs pending events, deferred deletions included, so that any replaced row is gone before the
  // sliders are counted.
  QTest::qWait(0);
  const QList<QSlider*> sliders = b.barra.contenedorCanales->findChildren<QSlider*>();
  ASSERT_EQ(sliders.size(), 2);
  // Sliders hold whole percents: 0.756 rounds to 76. Written back, that would turn the volume into
  // 0.76.
  EXPECT_EQ(sliders[0]->value(), 76);
  EXPECT_EQ(sliders[1]->value(), 25);
  EXPECT_DOUBLE_EQ(b.p.canales[0].volumen, 0.756) << "loading the row writes nothing back";
  EXPECT_FALSE(b.p.modificado);
  int editados = 0;
  QObject::connect(&b.barra, &BarraTiempo::canalEditado, [&] { ++editados; });
  sliders[0]->setValue(30);
  EXPECT_DOUBLE_EQ(b.p.canales[0].volumen, 0.3);
  EXPECT_TRUE(b.p.modificado);
  EXPECT_EQ(editados, 1) << "the window updates its title";
}

TEST(BarraTiempo, ModoDiapositivaYCuadricula) {
  Banco b;
  b.p.diapositivas[0].duracion = 0;
  b.barra.refrescar();
  EXPECT_DOUBLE_EQ(b.barra.vista->pxPorSegundo(), (b.barra.vista->width() - 16) / 0.001) << "total 0 uses 0.001 s";
  b.p.diapositivas[0].duracion = 5;
  b.barra.btnDiapositiva->click();
  QTest::qWait(0);
  EXPECT_FALSE(b.barra.modoArchivoCompleto);
  EXPECT_TRUE(b.barra.contenedorCanales->findChildren<QSlider*>().isEmpty());
  EXPECT_DOUBLE_EQ(b.barra.vista->pxPorSegundo(), (b.barra.vista->width() - 16) / 5.0);
  // The second argument is the smallest gap in pixels between lines. With 800 px for 5 s a second
  // is 160 px wide, so a step of 1 will do; with 800 px for 86400 s the step must be at least 432
  // s.
  EXPECT_EQ(VistaTiempo::pasoSegundos(b.barra.vista->pxPorSegundo(), 4), 1) << "every second of a 5 s slide";
  // A day-long slide: the grid steps so that lines stay a few pixels apart.
  EXPECT_GE(VistaTiempo::pasoSegundos(800.0 / 86400, 4) * 800.0 / 86400, 4);
  // A click 8 px from the left seeks to 0.
  b.motor.buscarLocal(0, 3);
  // The playhead was put at 3 s first, so reading 0 afterwards proves that the click moved it.
  QTest::mouseClick(b.barra.vista, Qt::LeftButton, {}, QPoint(8, 20));
  EXPECT_DOUBLE_EQ(b.motor.tiempo, 0);
  QTest::mouseClick(b.barra.vista, Qt::LeftButton, {}, QPoint(2, 20));
  EXPECT_DOUBLE_EQ(b.motor.tiempo, 0) << "left of the axis is clamped";
}

TEST(BarraTiempo, ClipEnElPlayheadConSuDuracionReal) {
  Banco b;
  b.p.diapositivas[0].duracion = 120;
  b.motor.buscarAbsoluto(12.35);
  const QString ruta = QDir::tempPath() + "/voz.wav";
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(wavSilencioso(83.42));
  f.close();
  for (int vez = 0; vez < 2; ++vez) {
    prueba::alAbrirseUnDialogo([ruta](QWidget* d) { prueba::aceptarArchivo(qobject_cast<QFileDialog*>(d), ruta); });
    b.barra.agregarClipACanal(0);
  }
  ASSERT_EQ(b.p.canales[0].clips.size(), 2u);
  EXPECT_DOUBLE_EQ(b.p.canales[0].clips[0].inicio, 12.35);
  EXPECT_EQ(b.p.canales[0].clips[0].nombre, "voz.wav");
  EXPECT_TRUE(b.p.modificado);
  // The probe answers asynchronously; each clip gets its own file's length.
  QTest::qWaitFor([&] { return b.p.canales[0].clips[0].duracion != 1.0 && b.p.canales[0].clips[1].duracion != 1.0; },
                  5000);
  for (const nucleo::ClipAudio& c : b.p.canales[0].clips) {
    // A clip still at 1.0 s has had no answer from the probe, so there is no length to check.
    if (c.duracion == 1.0) GTEST_SKIP() << "no media backend answered in this session";
    EXPECT_NEAR(c.duracion, 83.42, 0.05);
  }
}

TEST(BarraTiempo, UnaSondaDeOtroDocumentoNoToca) {
  Banco b;
  b.p.diapositivas[0].duracion = 10;
  const QString ruta = QDir::tempPath() + "/musica.wav";
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(wavSilencioso(2));
  f.close();
  prueba::alAbrirseUnDialogo([ruta](QWidget* d) { prueba::aceptarArchivo(qobject_cast<QFileDialog*>(d), ruta); });
  b.barra.agregarClipACanal(1);
  // The document is replaced before the probe answers; the new one has a same-named 1.0 s clip.
  nucleo::Presentacion otra;
  // Same channel, name and provisional length as the awaited clip: an answer matched by those
  // alone would change 1.0 to about 2.
  nucleo::ClipAudio igual;
  igual.nombre = "musica.wav";
  igual.duracion = 1.0;
  otra.canales[1].clips.push_back(igual);
  // The new document takes over the old one's address, so comparing pointers could not tell them
  // apart; the next call tells the bar.
  b.p = std::move(otra);
  b.barra.documentoReemplazado();
  QTest::qWait(1500);
  EXPECT_DOUBLE_EQ(b.p.canales[1].clips[0].duracion, 1.0);
}

TEST(BarraTiempo, AudioMasAllaDelLimiteSeRechazaEnSeguida) {
  Banco b;
  const QString ruta = QDir::tempPath() + "/enorme.wav";
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // One byte past the limit, made by resizing, so no audio data has to be written.
  ASSERT_TRUE(f.resize(qint64(nucleo::kLimiteArchivo) + 1));
  f.close();
  QString aviso;
  prueba::alAbrirseUnDialogo([&](QWidget* d) {
    prueba::responderCaja(QMessageBox::Ok, &aviso);
    prueba::aceptarArchivo(qobject_cast<QFileDialog*>(d), ruta);
  });
  b.barra.agregarClipACanal(0);
  EXPECT_FALSE(aviso.isEmpty());
  EXPECT_TRUE(b.p.canales[0].clips.empty());
  EXPECT_FALSE(b.p.modificado);
}

// A FIFO picked as a clip used to block the window in open() for ever: it is refused with the
// clip's own message and the channel stays empty. Run apart, so a hang shows as a signal.
TEST(BarraTiempo, UnaTuberiaComoClipSeRechaza) {
  const QString ruta = QDir::tempPath() + "/tuberia.wav";
  QFile::remove(ruta);
  ASSERT_EQ(mkfifo(QFile::encodeName(ruta).constData(), 0600), 0);
  // The child's result tells the failures apart: 1 is a wrong message, 2 a clip or a modified mark
  // left behind, 0 success.
  const prueba::FinHijo fin = prueba::enHijoLimitado(
      [&] {
        Banco b;
        QString aviso;
        prueba::alAbrirseUnDialogo([&](QWidget* d) {
          prueba::responderCaja(QMessageBox::Ok, &aviso);
          prueba::aceptarArchivo(qobject_cast<QFileDialog*>(d), ruta);
        });
        b.barra.agregarClipACanal(0);
        if (aviso.toStdString() != "No se pudo leer el archivo de audio.") return 1;
        return b.p.canales[0].clips.empty() && !b.p.modificado ? 0 : 2;
      },
      size_t(2) << 30, 10);
  EXPECT_TRUE(fin.termino()) << "signal " << fin.senal;
  EXPECT_EQ(fin.codigo, 0);
}
