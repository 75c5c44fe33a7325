/*
 * Runs slides through the window's preview and through the full presentation, and checks where
 * time stands after stopping, seeking, pressing keys or reaching the end. In the preview the
 * engine holds the time, a timer moves it, and the canvas shows either a frame at that time or,
 * with a negative preview time, the editing view. The presentation is a widget with its own engine
 * that closes and deletes itself when it is over. These tests wait on real timers, so times are
 * compared within tolerances or ranges.
 */
#include <QLabel>
#include <QPointer>
#include <cmath>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "interfaz/garuna_widget.h"
#include "interfaz/pantalla_presentacion.h"
#include "interfaz/ventana.h"
#include "renderizador/renderizador.h"

using interfaz::PantallaPresentacion;
using interfaz::VentanaPrincipal;

TEST(Preview, LlegaAlFinalConservaElUltimoCuadroYReanudaDondeParo) {
  VentanaPrincipal v;
  v.presentacion.diapositivas[0].duracion = 1;
  v.alternarPlayLocal();
  ASSERT_TRUE(v.timerPlay->isActive());
  QTest::qWait(300);
  v.alternarPlayLocal();
  // Stopping keeps the engine's time, which the next start resumes from; only the canvas drops its
  // preview time.
  const double parado = v.motor.tiempo;
  EXPECT_GT(parado, 0.1);
  EXPECT_LT(parado, 1.0);
  EXPECT_LT(v.vistaDiapositiva->tiempoPreview, 0) << "stopping by hand returns to the editing view";
  v.alternarPlayLocal();
  EXPECT_GE(v.motor.tiempo, parado) << "resumes where it stopped";
  // Waits for the preview to stop by itself at the end of the 1 s slide; the next line checks that
  // it did and that the wait did not just run out.
  QTest::qWaitFor([&] { return !v.timerPlay->isActive(); }, 3000);
  EXPECT_FALSE(v.timerPlay->isActive());
  EXPECT_DOUBLE_EQ(v.vistaDiapositiva->tiempoPreview, 1.0) << "the last frame stays";
  // A press on the canvas leaves the preview.
  QTest::mouseClick(v.vistaDiapositiva, Qt::LeftButton);
  EXPECT_LT(v.vistaDiapositiva->tiempoPreview, 0);
}

TEST(Pantalla, TeclasInicioYCierre) {
  nucleo::Presentacion p;
  p.agregarDiapositiva();
  p.agregarDiapositiva();
  renderizador::Renderizador r;
  r.inicializar();
  {
    // Three slides, the one a new presentation has plus two, so index 7 has to come down to 2.
    auto* pantalla = new PantallaPresentacion(&p, &r, 7);
    EXPECT_EQ(pantalla->motor.actual, 2u) << "clamped to the last slide";
    delete pantalla;
  }
  // The presentation deletes itself, and a QPointer turns null when that happens where a plain
  // pointer would dangle.
  QPointer<PantallaPresentacion> pantalla = new PantallaPresentacion(&p, &r, 0);
  pantalla->show();
  QTest::keyClick(pantalla, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(pantalla->motor.estado, temporal::EstadoMotor::Reproduciendo) << "keypad Enter does nothing";
  QTest::keyClick(pantalla, Qt::Key_Return);
  EXPECT_EQ(pantalla->motor.estado, temporal::EstadoMotor::EsperandoInput);
  QTest::mouseClick(pantalla, Qt::LeftButton);
  QTest::keyClick(pantalla, Qt::Key_Escape);
  // Gives the event loop a turn, so that the closing and the deletion can complete.
  QTest::qWait(20);
  EXPECT_TRUE(pantalla.isNull()) << "Escape closes and deletes the show";
  // Past the last slide the show closes on the next tick.
  pantalla = new PantallaPresentacion(&p, &r, 2);
  pantalla->show();
  QTest::keyClick(pantalla, Qt::Key_Space);
  QTest::keyClick(pantalla, Qt::Key_Space);
  // The state is read before the event loop runs again, while the widget is still there.
  EXPECT_EQ(pantalla->motor.estado, temporal::EstadoMotor::Terminado);
  QTest::qWaitFor([&] { return pantalla.isNull(); }, 200);
  EXPECT_TRUE(pantalla.isNull());
}

TEST(Pantalla, UnaDiapositivaVerticalVaConBandas) {
  nucleo::Presentacion p;
  p.aspecto = 2;
  p.diapositivas[0].fondo = 0xFFFF0000;
  renderizador::Renderizador r;
  r.inicializar();
  auto* pantalla = new PantallaPresentacion(&p, &r, 0);
  // Clears the window state so that the size set next is the one painted.
  pantalla->setWindowState(Qt::WindowNoState);
  pantalla->resize(1280, 720);
  // A 9:16 slide fitted into 1280 × 720 is 405 px wide, which leaves bands of 437.5 px at each
  // side. Columns 10 and 1270 fall in the bands and column 640 on the slide, which reaches the top
  // and bottom edges.
  const QImage foto = pantalla->grab().toImage();
  EXPECT_EQ(QColor(foto.pixel(10, 360)), QColor(Qt::black));
  EXPECT_EQ(QColor(foto.pixel(1270, 360)), QColor(Qt::black));
  EXPECT_EQ(QColor(foto.pixel(640, 10)), QColor(Qt::red));
  EXPECT_EQ(QColor(foto.pixel(640, 710)), QColor(Qt::red));
  delete pantalla;
}

#include "interfaz/barra_tiempo.h"
#include "interfaz/vista_tiempo.h"

TEST(Preview, UnaBusquedaDuranteLaReproduccionLaDetieneEnElMomentoBuscado) {
  VentanaPrincipal v;
  v.presentacion.diapositivas[0].duracion = 10;
  v.resize(1400, 800);
  v.show();
  v.alternarPlayLocal();
  QTest::qWait(50);
  ASSERT_TRUE(v.timerPlay->isActive());
  interfaz::VistaTiempo* vista = v.barraTiempo->vista;
  // Second zero lies 8 px from the left edge, so this is the position of 4.0 s. Rounding to a
  // whole pixel moves the time slightly, hence the tolerance below.
  const double x = 8 + 4.0 * vista->pxPorSegundo();
  QTest::mouseClick(vista, Qt::LeftButton, {}, QPoint(int(std::lround(x)), 20));
  EXPECT_FALSE(v.timerPlay->isActive());
  EXPECT_NEAR(v.motor.tiempo, 4.0, 0.1);
  EXPECT_NEAR(v.vistaDiapositiva->tiempoPreview, v.motor.tiempo, 1e-9) << "the sought frame, not the editing view";
  // The label is written with a decimal comma.
  EXPECT_EQ(v.barraTiempo->etiqueta->text().left(3).toStdString(), "4,0");
}

#include <QMediaPlayer>

#include "wav.h"

TEST(Preview, ElSonidoVaConElPlayheadDesdeElComienzoYTrasUnaBusqueda) {
  // A 10 s clip at 0 s on a 10 s slide, played by the preview with real players. Right after each
  // tick the clip's position must be where the timeline is, within one tick; a player that is still
  // loading when the clip begins would otherwise start late or drop the seek.
  VentanaPrincipal v;
  v.presentacion.diapositivas[0].duracion = 10;
  nucleo::ClipAudio clip;
  clip.nombre = "tono.wav";
  const QByteArray bytes = wavSilencioso(10);
  clip.datos = nucleo::BytesCompartidos(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  clip.duracion = 10;
  v.presentacion.canales[0].clips.push_back(clip);
  // 1e9 stands for "not measured yet"; `esperarHasta` waits until a real reading has replaced it.
  double desfaseMs = 1e9;
  QObject::connect(v.timerPlay, &QTimer::timeout, [&] {
    if (v.audio.clips.empty() || !v.audio.clips[0].sonando) return;
    // Player position minus timeline, in milliseconds: positive when the sound is ahead.
    desfaseMs = double(v.audio.clips[0].reproductor->position()) - v.motor.tiempoAbsoluto() * 1000;
  });
  const double tickMs = v.timerPlay->interval();
  auto esperarHasta = [&](double t) {
    return QTest::qWaitFor([&] { return v.motor.tiempoAbsoluto() >= t && desfaseMs < 1e9; }, 8000);
  };
  v.alternarPlayLocal();
  ASSERT_EQ(v.audio.clips.size(), 1u);
  QMediaPlayer* jugador = v.audio.clips[0].reproductor;
  // The clip can only be judged once its loading has ended, whether well or badly.
  QTest::qWaitFor([&] { return jugador->mediaStatus() != QMediaPlayer::LoadingMedia; }, 5000);
  if (!jugador->isAvailable() || jugador->mediaStatus() == QMediaPlayer::InvalidMedia)
    GTEST_SKIP() << "no media backend in this session";
  for (double t : {1.0, 3.0}) {
    ASSERT_TRUE(esperarHasta(t)) << t;
    EXPECT_NEAR(desfaseMs, 0, tickMs) << "after " << t << " s";
  }
  // A seek stops the preview; playing on from 7.7 s starts fresh players that must load first.
  v.motor.buscarLocal(0, 7.7);
  v.alBuscarTiempo();
  // Drops the reading from before the seek, which would otherwise satisfy the next wait without
  // the new player having sounded.
  desfaseMs = 1e9;
  v.alternarPlayLocal();
  ASSERT_TRUE(esperarHasta(8.5));
  EXPECT_NEAR(desfaseMs, 0, tickMs) << "after the seek";
  v.alternarPlayLocal();
}

TEST(Preview, LaEtiquetaSigueALaDiapositivaElegida) {
  VentanaPrincipal v;
  for (int i = 0; i < 4; ++i) v.presentacion.agregarDiapositiva();
  for (int i : {2, 4, 0}) {
    v.alElegirDiapositiva(size_t(i));
    // The expected text comes from the engine's absolute time, so the label must follow the start
    // of the chosen slide.
    const QString esperado = QString::number(v.motor.tiempoAbsoluto(), 'f', 1).replace('.', ',') + " s";
    EXPECT_EQ(v.barraTiempo->etiqueta->text().toStdString(), esperado.toStdString()) << "slide " << i + 1;
  }
  // If the last slide started at 0, the labels would agree even when they did not follow the
  // choice.
  EXPECT_GT(v.presentacion.inicioDiapositiva(4), 0.0);
  v.presentacion.modificado = false;
}
