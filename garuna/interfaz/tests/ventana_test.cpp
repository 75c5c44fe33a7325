/*
 * Exercises the main window as a user would: title, menus and shortcuts, theme, command line,
 * opening, saving, closing, autosave and recovery. Many of the calls open modal dialogs and block
 * until those are answered, so a test sets up its answers first and then makes the call. Autosave
 * copies live on disk outside the window, written in the background, and a later window may offer
 * them at construction; tests therefore wait for the writer before looking for the file. Cases
 * that need a crash, fewer permissions or their own memory measurement run in a child process.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "imagenes/imagenes.h"
#include "interfaz/estilos.h"
#include "interfaz/garuna_widget.h"
#include "interfaz/inspector.h"
#include "interfaz/panel_diapositivas.h"
#include "interfaz/ventana.h"
#include "nucleo/serializador.h"
#include "renderizador/imagenes.h"
#include "shared/tests/soporte/dialogos.h"
#include "shared/tests/soporte/dialogos_prueba.h"
#include "shared/tests/soporte/hijo_limitado.h"
#include "shared/tests/soporte/instancia_hija.h"
#include "shared/tests/soporte/sin_privilegios.h"

#include <fcntl.h>
#include <fstream>

using interfaz::VentanaPrincipal;
using prueba::alAbrirseUnDialogo;
using prueba::responderCaja;

namespace {

std::string s(const QString& q) { return q.toStdString(); }

nucleo::Elemento forma(double x, double y, double w = 100, double h = 80) {
  nucleo::Elemento e;
  e.x = x;
  e.y = y;
  e.ancho = w;
  e.alto = h;
  e.contenido = nucleo::ContenidoForma{};
  return e;
}

// A saved presentation with `n` slides at `ruta`.
void escribir(const QString& ruta, size_t n) {
  nucleo::Presentacion p;
  while (p.diapositivas.size() < n) p.agregarDiapositiva();
  // A result of 0 means success. The assertion only leaves this helper, so the calling test goes
  // on even when writing failed.
  ASSERT_EQ(nucleo::Serializador::guardar(p, ruta.toStdString()), 0);
}

// Saves through the save dialog, typing `nombre` into it.
void responderGuardar(const QString& nombre) {
  // Must be called before the dialog opens. The name is captured by value because the callback
  // runs after this function has returned.
  alAbrirseUnDialogo([nombre](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    prueba::aceptarArchivo(dialogo, nombre);
  });
}

// The element goes in through the editor, behind the window's back, so the window is then told
// that the document changed; title, undo buttons and the change mark are tested after this pair of
// calls.
void editar(VentanaPrincipal& v) {
  v.editor.insertarElemento(forma(10, 10));
  v.alCambiarDocumento();
}

QAction* accion(VentanaPrincipal& v, const QString& texto) {
  // The text must match exactly, with its & and its ellipsis. Without a match the result is null,
  // so callers check it before use.
  for (QAction* a : v.menuBar()->findChildren<QAction*>())
    if (a->text() == texto) return a;
  return nullptr;
}

}  // namespace

TEST(Ventana, TituloConMarcaDeCambios) {
  VentanaPrincipal v;
  EXPECT_EQ(s(v.windowTitle()), "Sin título — Garuna");
  editar(v);
  EXPECT_EQ(s(v.windowTitle()), "Sin título • — Garuna");
}

TEST(Ventana, BotonesDeHistorialNombranElPaso) {
  VentanaPrincipal v;
  EXPECT_FALSE(v.btnDeshacer->isEnabled());
  EXPECT_FALSE(v.btnRehacer->isEnabled());
  EXPECT_EQ(s(v.btnDeshacer->toolTip()), "Deshacer");
  EXPECT_EQ(s(v.btnRehacer->toolTip()), "Rehacer");
  editar(v);
  EXPECT_TRUE(v.btnDeshacer->isEnabled());
  EXPECT_EQ(s(v.btnDeshacer->toolTip()), "Deshacer: Insertar elemento");
  // Undoing moves the step's name from one button to the other, and the undo button goes back to
  // its plain text.
  v.btnDeshacer->click();
  EXPECT_TRUE(v.presentacion.diapositivas[0].elementos.empty());
  EXPECT_EQ(s(v.btnRehacer->toolTip()), "Rehacer: Insertar elemento");
  EXPECT_EQ(s(v.btnDeshacer->toolTip()), "Deshacer");
}

TEST(Ventana, BarraConSeisGruposEnMayusculas) {
  VentanaPrincipal v;
  QStringList cabeceras;
  for (QLabel* l : v.barra->findChildren<QLabel*>("header_grupo")) cabeceras << l->text();
  EXPECT_EQ(cabeceras, QStringList({"HISTORIAL", "DIAPOSITIVA", "INSERTAR", "ORDEN", "REPRODUCIR", "EXPORTAR"}));
  int separadores = 0;
  // Six groups need five separators between them; `isSeparator` adds 1 for each one.
  for (QAction* a : v.barra->actions()) separadores += a->isSeparator();
  EXPECT_EQ(separadores, 5);
  for (QToolButton* b : v.barra->findChildren<QToolButton*>("btn_toolbar")) {
    EXPECT_EQ(b->size(), QSize(30, 30));
  }
}

TEST(Ventana, AtajosDeLosMenus) {
  VentanaPrincipal v;
  const struct {
    const char* texto;
    // The whole list of bindings is compared, as the platform gives it, so an extra or missing
    // shortcut also fails. An empty list means the entry has none.
    QList<QKeySequence> atajos;
  } casos[] = {
      {"&Nuevo", QKeySequence::keyBindings(QKeySequence::New)},
      {"&Abrir…", QKeySequence::keyBindings(QKeySequence::Open)},
      {"&Guardar", QKeySequence::keyBindings(QKeySequence::Save)},
      {"Guardar &como…", QKeySequence::keyBindings(QKeySequence::SaveAs)},
      {"&Salir", QKeySequence::keyBindings(QKeySequence::Quit)},
      {"&Deshacer", QKeySequence::keyBindings(QKeySequence::Undo)},
      {"&Rehacer", QKeySequence::keyBindings(QKeySequence::Redo)},
      {"&Eliminar", QKeySequence::keyBindings(QKeySequence::Delete)},
      {"Seleccionar &todo", QKeySequence::keyBindings(QKeySequence::SelectAll)},
      {"A&grupar", {QKeySequence("Ctrl+G")}},
      {"Desagr&upar", {QKeySequence("Ctrl+Shift+G")}},
      {"Desde el &inicio", {QKeySequence("F5")}},
      {"Desde la diapositiva &actual", {QKeySequence("Shift+F5")}},
      {"&Importar presentación PowerPoint…", {}},
      {"Exportar &PDF…", {}},
  };
  for (const auto& c : casos) {
    QAction* a = accion(v, QString::fromUtf8(c.texto));
    // Stops here on a missing entry, since the next line uses the pointer.
    ASSERT_NE(a, nullptr) << c.texto;
    EXPECT_EQ(a->shortcuts(), c.atajos) << c.texto;
  }
}

TEST(Ventana, LosAtajosFuncionanDesdeCualquierPanelYLosCamposConservanSusTeclas) {
  VentanaPrincipal v;
  // Put into the inspector before the window is shown, as a text field inside one of its panes.
  auto* campo = new QLineEdit(v.inspector);
  v.show();
  QApplication::setActiveWindow(&v);
  // Shortcuts only reach the active window, so the keys have to wait until it is.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
  editar(v);
  // Undo from the canvas and from another pane alike.
  v.vistaDiapositiva->setFocus();
  QTest::keySequence(v.vistaDiapositiva, QKeySequence::Undo);
  EXPECT_TRUE(v.presentacion.diapositivas[0].elementos.empty());
  QTest::keySequence(v.inspector, QKeySequence::Redo);
  EXPECT_EQ(v.presentacion.diapositivas[0].elementos.size(), 1u);
  // A text field takes its own undo.
  campo->setFocus();
  QTest::keyClicks(campo, "abc");
  QTest::keySequence(campo, QKeySequence::Undo);
  EXPECT_EQ(s(campo->text()), "");
  // The field undid its typing. Had the key reached the document's undo, the shape would be gone
  // and the count 0.
  EXPECT_EQ(v.presentacion.diapositivas[0].elementos.size(), 1u);
}

TEST(Ventana, TemaConBotonYMenu) {
  VentanaPrincipal v;
  QAction* modo = accion(v, "Modo &oscuro");
  ASSERT_NE(modo, nullptr);
  EXPECT_TRUE(modo->isChecked());
  EXPECT_EQ(qApp->styleSheet(), interfaz::QSS_OSCURO());
  EXPECT_EQ(s(v.btnModo->text()), "☾ Modo oscuro");
  // Clicking the button must not take the keyboard focus away from where the user was working.
  EXPECT_EQ(v.btnModo->focusPolicy(), Qt::NoFocus);
  modo->setChecked(false);
  EXPECT_FALSE(v.modoOscuro);
  EXPECT_EQ(qApp->styleSheet(), interfaz::QSS_CLARO());
  EXPECT_EQ(s(v.btnModo->text()), "☀ Modo claro");
  // The canvas holds its own flag for the theme, which has to change together with the window's.
  EXPECT_FALSE(v.vistaDiapositiva->modoOscuro);
  // The button and the menu entry stand for one state: switching either must be seen in the other.
  v.btnModo->click();
  EXPECT_TRUE(modo->isChecked());
  EXPECT_EQ(qApp->styleSheet(), interfaz::QSS_OSCURO());
  EXPECT_NE(interfaz::QSS_OSCURO().indexOf("#081420"), -1);
  // An @ left in the sheet would be a colour name that was not replaced.
  EXPECT_EQ(interfaz::QSS_CLARO().indexOf('@'), -1) << "every colour of the light sheet is filled";
  EXPECT_EQ(interfaz::QSS_OSCURO().indexOf('@'), -1);
}

TEST(Ventana, ListoSigueTrasPasarPorUnaEntradaDeMenu) {
  VentanaPrincipal v;
  ASSERT_EQ(s(v.statusBar()->currentMessage()), "Listo");
  // What a menu entry without a tip sends as the pointer passes over it.
  QAction* nuevo = accion(v, "&Nuevo");
  ASSERT_NE(nuevo, nullptr);
  nuevo->hover();
  // In Qt an empty status tip normally clears the status bar, which would wipe out the standing
  // message.
  QStatusTipEvent vacio{QString()};
  QApplication::sendEvent(&v, &vacio);
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "Listo");
}

// A file named on the command line that is missing or no file (the launcher's recent files come
// this way) is said so, and the empty untitled document stays.
TEST(Ventana, LineaDeComandos) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a.grz");
  const QString b = dir.filePath("b.grz");
  escribir(a, 2);
  escribir(b, 3);
  const QString falta = dir.filePath("falta.grz");
  const QString tuberia = dir.filePath("tuberia.grz");
  // Opening a FIFO for reading waits for a writer, and none comes here, so the window has to turn
  // it down without getting stuck.
  ASSERT_EQ(mkfifo(tuberia.toUtf8().constData(), 0600), 0);
  const QString bucle = dir.filePath("bucle.grz");
  // A link that points to itself cannot be resolved, yet it does exist, so the notice is the one
  // for opening and not the one for a missing file.
  ASSERT_EQ(symlink("bucle.grz", bucle.toUtf8().constData()), 0);
  const QString carpeta = dir.filePath("carpeta.grz");
  ASSERT_TRUE(QDir().mkpath(carpeta));
  const struct {
    // The first entry is the program, as in argv. Only the first file counts: with `falta` before
    // `b` the window does not go on to `b`. "--demo" wins over a file wherever it stands, but in
    // capitals it is read as a file name.
    QStringList argumentos;
    std::string ruta;
    size_t diapositivas;
    const char* aviso;  // nullptr: none
  } casos[] = {
      {{"garuna"}, "", 1, nullptr},
      {{"garuna", a}, s(a), 2, nullptr},
      {{"garuna", a, b}, s(a), 2, nullptr},
      {{"garuna", falta, b}, "", 1, "No se encontró el archivo."},
      {{"garuna", tuberia}, "", 1, "No se pudo abrir el archivo."},
      {{"garuna", carpeta}, "", 1, "No se pudo abrir el archivo."},
      {{"garuna", bucle}, "", 1, "No se pudo abrir el archivo."},
      {{"garuna", "--demo", a}, "", 1, nullptr},
      {{"garuna", a, "--demo"}, "", 1, nullptr},
      {{"garuna", "--DEMO"}, "", 1, "No se encontró el archivo."},
  };
  for (const auto& c : casos) {
    VentanaPrincipal v;
    QString aviso;
    // An answer is prepared only where a notice is expected, and before the call, because the box
    // blocks it.
    if (c.aviso) responderCaja(QMessageBox::Ok, &aviso);
    v.abrirLineaDeComandos(c.argumentos);
    const std::string caso = s(c.argumentos.join(' '));
    EXPECT_EQ(v.presentacion.ruta, c.ruta) << caso;
    EXPECT_EQ(v.presentacion.diapositivas.size(), c.diapositivas) << caso;
    EXPECT_EQ(s(aviso), c.aviso ? c.aviso : "") << caso;
    if (c.aviso) EXPECT_FALSE(v.presentacion.modificado) << caso;
  }
}

TEST(Ventana, ElArchivoDeLaLineaDeComandosPreguntaAntesDeReemplazarLoRecuperado) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a.grz");
  escribir(a, 2);
  // Four slides in the copy against two in the file, so the count tells which document is open.
  nucleo::Presentacion dejada;
  dejada.agregarDiapositiva();
  dejada.agregarDiapositiva();
  dejada.agregarDiapositiva();
  ASSERT_EQ(nucleo::Autosave::guardar(dejada, nucleo::Autosave::generarRuta("")), 0);
  // The window asks about the copy while it is being constructed, so the answer must be ready
  // before it exists.
  responderCaja(QMessageBox::Yes);
  VentanaPrincipal v;
  ASSERT_EQ(v.presentacion.diapositivas.size(), 4u);
  QString pregunta;
  // Recovered work counts as unsaved, so opening the file has to ask first; cancelling leaves the
  // recovered slides in place.
  responderCaja(QMessageBox::Cancel, &pregunta);
  v.abrirLineaDeComandos({"garuna", a});
  EXPECT_EQ(s(pregunta), "Hay cambios sin guardar. ¿Querés guardarlos?");
  EXPECT_EQ(v.presentacion.diapositivas.size(), 4u) << "the recovered work stays";
  responderCaja(QMessageBox::Discard);
  v.abrirLineaDeComandos({"garuna", a});
  EXPECT_EQ(v.presentacion.ruta, s(a));
}

TEST(Ventana, NuevoPreguntaSoloConCambios) {
  VentanaPrincipal v;
  v.nuevo();  // asks nothing: a question would never be answered here
  editar(v);
  v.autoguardar();
  // The copy is written in the background, so its file can only be looked for after this wait.
  v.esperarAutoguardado();
  ASSERT_TRUE(QFile::exists(QString::fromStdString(v.rutaAutosave)));
  responderCaja(QMessageBox::Cancel);
  v.nuevo();
  EXPECT_EQ(v.presentacion.diapositivas[0].elementos.size(), 1u);
  responderCaja(QMessageBox::Discard);
  v.nuevo();
  EXPECT_TRUE(v.presentacion.diapositivas[0].elementos.empty());
  EXPECT_FALSE(v.presentacion.modificado);
  // The history must go with the old document, or undo would apply its steps to the new one.
  EXPECT_FALSE(v.editor.historial.puedeDeshacer());
  // Discarded work must not be offered again at a later start.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(v.rutaAutosave)));
}

TEST(Ventana, AbrirCargaYAvisaLosFallos) {
  QTemporaryDir dir;
  const QString a = dir.filePath("clase.grz");
  escribir(a, 3);
  const QString malo = dir.filePath("malo.grz");
  QFile f(malo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The length is given because the data contains zero bytes, where a plain C string would end.
  f.write("GRN1\x02\x00\x00\x00", 8);
  f.close();
  VentanaPrincipal v;
  editar(v);
  // Marked as unchanged so that opening the good file later asks nothing about the edit. The shape
  // itself stays, to show that a failed opening leaves the document alone.
  v.presentacion.modificado = false;
  const struct {
    QString ruta;
    const char* aviso;
  } fallos[] = {{dir.filePath("no.grz"), "No se encontró el archivo."},
                {malo, "El archivo no es una presentación de Garuna válida."}};
  for (const auto& c : fallos) {
    QString texto;
    responderCaja(QMessageBox::Ok, &texto);
    EXPECT_FALSE(v.cargarArchivo(c.ruta));
    EXPECT_EQ(s(texto), c.aviso);
    EXPECT_EQ(v.presentacion.diapositivas[0].elementos.size(), 1u);
  }
  ASSERT_TRUE(v.cargarArchivo(a));
  EXPECT_EQ(v.presentacion.diapositivas.size(), 3u);
  EXPECT_EQ(s(v.windowTitle()), "clase.grz — Garuna");
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "Presentación abierta");
  // Through the dialog.
  alAbrirseUnDialogo([a](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    EXPECT_EQ(s(dialogo->windowTitle()), "Abrir presentación");
    prueba::aceptarArchivo(dialogo, a);
  });
  EXPECT_TRUE(v.abrir());
}

TEST(Ventana, GuardarComoAgregaLaExtensionYMueveLaCopia) {
  VentanaPrincipal v;
  editar(v);
  v.autoguardar();
  v.esperarAutoguardado();
  // Kept by value, since saving under a name gives the window another copy path.
  const std::string copiaSinTitulo = v.rutaAutosave;
  ASSERT_TRUE(QFile::exists(QString::fromStdString(copiaSinTitulo)));
  const QString carpeta = v.almacen->carpeta;
  EXPECT_TRUE(carpeta.endsWith("/Garuna"));
  alAbrirseUnDialogo([](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    EXPECT_EQ(s(dialogo->windowTitle()), "Guardar presentación");
    EXPECT_EQ(dialogo->selectedFiles().value(0).section('/', -1), QString::fromUtf8("Sin título.grz"));
    prueba::aceptarArchivo(dialogo, "clase");
  });
  // A document without a path goes through the save dialog even on a plain save; the typed "clase"
  // becomes clase.grz in the default folder.
  ASSERT_TRUE(v.guardar());
  EXPECT_EQ(v.presentacion.ruta, s(carpeta + "/clase.grz"));
  EXPECT_EQ(s(v.windowTitle()), "clase.grz — Garuna");
  // The work is now in the file, so the untitled copy is removed and later copies go under a path
  // for the new name.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(copiaSinTitulo)));
  EXPECT_NE(v.rutaAutosave, copiaSinTitulo);
  // A name in capitals keeps its extension.
  responderGuardar(carpeta + "/OTRA.GRZ");
  ASSERT_TRUE(v.guardarComo());
  // The extension is compared without regard to case: the name does not become OTRA.GRZ.grz.
  EXPECT_EQ(v.presentacion.ruta, s(carpeta + "/OTRA.GRZ"));
}

TEST(Ventana, GuardarComoPreguntaAntesDeReemplazar) {
  QTemporaryDir dir;
  const QString existente = dir.filePath("clase.grz");
  escribir(existente, 4);
  VentanaPrincipal v;
  editar(v);
  // The name is typed without extension: the dialog finds the existing file and asks.
  alAbrirseUnDialogo([&](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    // The question about replacing opens on top of the file dialog while the name is being
    // accepted, so its answer is prepared from inside this callback.
    responderCaja(QMessageBox::No);
    prueba::aceptarArchivo(dialogo, dir.filePath("clase"));
    // Answering no returns to the file dialog, which has to be dismissed for `guardarComo` to come
    // back.
    if (dialogo->isVisible()) dialogo->reject();
  });
  EXPECT_FALSE(v.guardarComo());
  nucleo::Presentacion leida;
  // Read back from disk: four slides mean it is still the old file, as the window's own document
  // has one.
  ASSERT_EQ(nucleo::Serializador::cargar(existente.toStdString(), leida), 0);
  EXPECT_EQ(leida.diapositivas.size(), 4u) << "the file was not replaced unasked";
  EXPECT_TRUE(v.presentacion.ruta.empty());
}

TEST(Ventana, UnGuardadoFallidoConservaRutaYMarca) {
  QTemporaryDir dir;
  const QString carpeta = dir.filePath("solo_lectura");
  if (geteuid() == 0) {
    // Root writes into read-only folders: a file where the folder should be fails for everyone.
    QFile bloqueo(carpeta);
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
  } else {
    ASSERT_TRUE(QDir().mkpath(carpeta));
    // Mode 0500 allows entering and listing the folder but not creating files in it.
    ASSERT_EQ(chmod(carpeta.toUtf8().constData(), 0500), 0);
  }
  VentanaPrincipal v;
  editar(v);
  QString aviso;
  alAbrirseUnDialogo([&](QWidget* d) {
    // The failure notice comes after the name is accepted, so its answer is set up before that.
    responderCaja(QMessageBox::Ok, &aviso);
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    prueba::aceptarArchivo(dialogo, carpeta + "/clase.grz");
  });
  EXPECT_FALSE(v.guardarComo());
  // Gives the write permission back before the temporary folder is cleaned up.
  if (geteuid() != 0) chmod(carpeta.toUtf8().constData(), 0700);
  EXPECT_EQ(s(aviso), "No se pudo guardar el archivo.");
  EXPECT_TRUE(v.presentacion.ruta.empty()) << "the path is taken only after the save succeeds";
  // The mark stays too, so the user still sees that the work is not saved.
  EXPECT_EQ(s(v.windowTitle()), "Sin título • — Garuna");
}

TEST(Ventana, CerrarPreguntaSoloConCambios) {
  {
    VentanaPrincipal v;
    v.show();
    // Nothing was changed, so closing asks no question; no answer has been prepared for one.
    EXPECT_TRUE(v.close());
  }
  VentanaPrincipal v;
  v.show();
  editar(v);
  responderCaja(QMessageBox::Cancel);
  EXPECT_FALSE(v.close());
  // Save, then cancel the save dialog: the window stays.
  alAbrirseUnDialogo([](QWidget* d) {
    auto* caja = qobject_cast<QMessageBox*>(d);
    ASSERT_NE(caja, nullptr);
    // Clicking Save leads straight to the next modal dialog, so the answer to that one must be in
    // place before the click.
    alAbrirseUnDialogo([](QWidget* dialogo) { qobject_cast<QDialog*>(dialogo)->reject(); });
    caja->button(QMessageBox::Save)->click();
  });
  EXPECT_FALSE(v.close());
  v.autoguardar();
  v.esperarAutoguardado();
  // Taken before closing, to look for the same file afterwards.
  const QString copia = QString::fromStdString(v.rutaAutosave);
  ASSERT_TRUE(QFile::exists(copia));
  responderCaja(QMessageBox::Discard);
  EXPECT_TRUE(v.close());
  EXPECT_FALSE(QFile::exists(copia));
}

TEST(Ventana, AutoguardadoSoloConCambios) {
  VentanaPrincipal v;
  v.autoguardar();
  v.esperarAutoguardado();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(v.rutaAutosave)));
  editar(v);
  v.autoguardar();
  v.esperarAutoguardado();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(v.rutaAutosave)));
  // The copy is only a safeguard: the document still counts as unsaved and keeps its mark in the
  // title.
  EXPECT_TRUE(v.presentacion.modificado);
  EXPECT_NE(v.windowTitle().indexOf(QString::fromUtf8("•")), -1);
}

// The copy is written on a thread of its own; a save that lands while it is being written still
// leaves no copy behind, and the window never waits for a tick's copy.
TEST(Ventana, GuardarMientrasSeEscribeLaCopiaNoLaDejaAtras) {
  QTemporaryDir dir;
  VentanaPrincipal v;
  nucleo::Elemento e = forma(10, 10);
  nucleo::ContenidoImagen imagen;
  // 48 << 20 is 50,331,648 bytes, large enough for the writing to be still going on when the save
  // below comes in.
  imagen.datos = nucleo::BytesCompartidos(std::vector<uint8_t>(48 << 20, 0x5A));
  imagen.formato = "png";
  imagen.ancho = 10;
  imagen.alto = 10;
  e.contenido = imagen;
  v.editor.insertarElemento(e);
  v.alCambiarDocumento();
  // Read before saving, so that the check looks at the path the background writer was given.
  const QString copia = QString::fromStdString(v.rutaAutosave);
  v.autoguardar();
  v.autoguardar();  // still writing the first: this tick leaves it alone
  // With a path already set, the save needs no dialog and can land during the writing.
  v.presentacion.ruta = s(dir.filePath("clase.grz"));
  ASSERT_TRUE(v.guardar());
  // The writer must be finished before the check: a copy that appeared after the save would
  // otherwise go unseen.
  v.esperarAutoguardado();
  EXPECT_FALSE(QFile::exists(copia));
  // And what a tick writes is the document as it was then, read back whole.
  editar(v);
  v.autoguardar();
  v.esperarAutoguardado();
  nucleo::Presentacion leida;
  ASSERT_EQ(nucleo::Autosave::cargar(v.rutaAutosave, leida), 0);
  // The element counts of slide 0 are compared with the live document, which has not changed since
  // the tick.
  EXPECT_EQ(leida.diapositivas.at(0).elementos.size(), v.presentacion.diapositivas.at(0).elementos.size());
  nucleo::Autosave::descartar(v.rutaAutosave);
}

TEST(Ventana, RecuperacionSiNoYCerrada) {
  const std::string copia = nucleo::Autosave::generarRuta("");
  nucleo::Presentacion dejada;
  dejada.agregarDiapositiva();
  const struct {
    QMessageBox::StandardButton respuesta;  // NoButton: the box is closed
    size_t diapositivas;
    // Yes keeps the copy, because the recovered work is not saved yet. No deletes it. Closing the
    // box decides nothing, so the copy stays for another time.
    bool copiaQueda;
  } casos[] = {
      {QMessageBox::Yes, 2, true},
      {QMessageBox::No, 1, false},
      {QMessageBox::NoButton, 1, true},
  };
  for (const auto& c : casos) {
    // Written again for each case, as answering no removes it.
    ASSERT_EQ(nucleo::Autosave::guardar(dejada, copia), 0);
    QString pregunta;
    alAbrirseUnDialogo([&](QWidget* d) {
      auto* caja = qobject_cast<QMessageBox*>(d);
      ASSERT_NE(caja, nullptr);
      pregunta = caja->text();
      if (c.respuesta == QMessageBox::NoButton) caja->close();
      else caja->button(c.respuesta)->click();
    });
    // Construction asks the question, so the window is made inside the loop after the answer is
    // ready, and it is gone before the next case starts.
    auto v = std::make_unique<VentanaPrincipal>();
    EXPECT_EQ(s(pregunta), "Se encontró trabajo sin guardar de una sesión anterior.\n¿Querés recuperarlo?");
    EXPECT_EQ(v->presentacion.diapositivas.size(), c.diapositivas) << c.respuesta;
    EXPECT_EQ(QFile::exists(QString::fromStdString(copia)), c.copiaQueda) << c.respuesta;
    if (c.respuesta == QMessageBox::NoButton) {
      EXPECT_NE(v->rutaAutosave, copia) << "the kept copy is not written over by this window's work";
    }
    if (c.respuesta == QMessageBox::Yes) {
      EXPECT_TRUE(v->presentacion.modificado);
      EXPECT_TRUE(v->presentacion.ruta.empty());
      EXPECT_EQ(s(v->windowTitle()), "Sin título • — Garuna");
      EXPECT_EQ(s(v->statusBar()->currentMessage()), "Trabajo recuperado");
    }
    // The recovered document counts as changed; the mark is cleared before the window is
    // destroyed.
    v->presentacion.modificado = false;
  }
}

// The copy's path has to depend on the folder and not only on the file name, or opening
// b/clase.grz would offer the work done on a/clase.grz.
TEST(Ventana, DosArchivosDelMismoNombreNoCompartenCopia) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("a") && QDir(dir.path()).mkpath("b"));
  const QString a = dir.filePath("a/clase.grz");
  const QString b = dir.filePath("b/clase.grz");
  escribir(a, 2);
  escribir(b, 5);
  {
    VentanaPrincipal v;
    ASSERT_TRUE(v.cargarArchivo(a));
    editar(v);
    v.autoguardar();
    v.esperarAutoguardado();
    v.presentacion.modificado = false;  // the window dies as in a crash: the copy stays
  }
  VentanaPrincipal v;
  // One responder: it must stay unused by b and answer a's question.
  bool preguntado = false;
  alAbrirseUnDialogo([&](QWidget* d) {
    preguntado = true;
    qobject_cast<QMessageBox*>(d)->button(QMessageBox::Yes)->click();
  });
  ASSERT_TRUE(v.cargarArchivo(b));
  EXPECT_FALSE(preguntado) << "b's folder has no copy";
  EXPECT_EQ(v.presentacion.diapositivas.size(), 5u);
  ASSERT_TRUE(v.cargarArchivo(a));
  EXPECT_EQ(v.presentacion.diapositivas.size(), 2u);
  // The file on disk has no elements, so the one found here can only come from the copy.
  EXPECT_EQ(v.presentacion.diapositivas[0].elementos.size(), 1u) << "a's own copy comes back";
  EXPECT_TRUE(preguntado);
  EXPECT_EQ(v.presentacion.ruta, s(a));
}

TEST(Ventana, OtraInstanciaNoOfreceNiBorraLaCopiaRetenida) {
  // Stays alive through the whole test, since its copy counts as held only while this window
  // exists.
  VentanaPrincipal primera;
  editar(primera);
  primera.autoguardar();
  primera.esperarAutoguardado();
  const QString copia = QString::fromStdString(primera.rutaAutosave);
  ASSERT_TRUE(QFile::exists(copia));
  // The second window would hang on a question: there must be none.
  VentanaPrincipal segunda;
  // Two untitled windows writing to one path would overwrite each other's work.
  EXPECT_NE(segunda.rutaAutosave, primera.rutaAutosave);
  editar(segunda);
  segunda.autoguardar();
  segunda.esperarAutoguardado();
  // Saving the second window's work must leave the first one's copy in place.
  EXPECT_TRUE(QFile::exists(copia));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(segunda.rutaAutosave)));
  primera.presentacion.modificado = false;
  segunda.presentacion.modificado = false;
}

// ---- Work between windows: crashed copies, files changed on disk, files that do not open ----

namespace {

using R = RespuestasDialogos;

// Environment variable that tells the test program it was started as the child that is to be
// killed.
constexpr char kVariableCaida[] = "VELMORA_GARUNA_CAIDA";

// Slides of the presentation at `ruta`, and elements on its first slide; 0 when unreadable.
std::pair<size_t, size_t> contenidoEn(const QString& ruta) {
  nucleo::Presentacion p;
  // An unreadable file gives {0, 0}, which no expected pair in these tests matches.
  if (nucleo::Serializador::cargar(s(ruta), p) != 0) return {0, 0};
  return {p.diapositivas.size(), p.diapositivas.at(0).elementos.size()};
}

QString documentos() {
  const QString ruta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The standard folder may not exist yet for the user the tests run as, so it is created first.
  QDir().mkpath(ruta);
  return ruta;
}

}  // namespace

// Runs only as the child of the test below: two untitled windows with unsaved work (one shape, two
// shapes), then killed.
TEST(VentanaHijo, DosVentanasSinTituloConTrabajo) {
  // In an ordinary run this test is skipped: outside the parent's control nothing would end its
  // wait.
  if (!prueba::InstanciaHija::soyLaHija(kVariableCaida)) GTEST_SKIP() << "only as the child of CadaCopia…";
  VentanaPrincipal primera, segunda;
  editar(primera);
  editar(segunda);
  editar(segunda);
  // The windows save in this order, each finishing before the next begins, so the second window's
  // copy is the newer one.
  for (VentanaPrincipal* v : {&primera, &segunda}) {
    v->autoguardar();
    v->esperarAutoguardado();
  }
  // Reports that the copies are written and then waits to be killed, so the windows are not closed
  // in order and their copies stay on disk.
  prueba::InstanciaHija::listoYEsperar();
}

// Two untitled windows killed: one start offers the newer copy, the next start the other one, the
// third nothing. Before, the second window's copy was never offered again.
TEST(Ventana, CadaCopiaSinTituloDeUnaCaidaSeOfreceEnUnArranque) {
  // The paths the first and second untitled windows of the child use, worked out here so that the
  // parent knows which files to expect.
  const std::string copia1 = nucleo::Autosave::generarRuta("", 1), copia2 = nucleo::Autosave::generarRuta("", 2);
  // The second window wrote last.
  ASSERT_TRUE(prueba::InstanciaHija::caida("VentanaHijo.DosVentanasSinTituloConTrabajo", kVariableCaida, {copia1, copia2}));
  // The newer copy has two shapes and comes first, then the one with a single shape.
  const size_t elementos[] = {2, 1, 0};  // 0: nothing offered
  for (size_t recuperados : elementos) {
    // The answers must exist before the window, whose constructor asks the question.
    R r({R::boton(QMessageBox::Yes)});
    VentanaPrincipal v;
    if (!recuperados) {
      // On the third start the prepared answer must stay unused, which shows that no question came
      // up.
      EXPECT_FALSE(r.todasUsadas()) << "nothing left to offer";
      EXPECT_TRUE(v.presentacion.diapositivas.at(0).elementos.empty());
      break;
    }
    ASSERT_TRUE(r.todasUsadas()) << "offered: " << recuperados;
    EXPECT_EQ(v.presentacion.diapositivas.at(0).elementos.size(), recuperados);
    // Saved and closed: that copy goes, the other one waits for the next start.
    v.presentacion.ruta = s(documentos() + QString("/clase%1.grz").arg(recuperados));
    // Saving removes the copy this window recovered. Without it, the next start would offer the
    // same work again.
    ASSERT_TRUE(v.guardar());
    EXPECT_TRUE(v.close());
  }
  EXPECT_FALSE(nucleo::Autosave::hayPendiente(copia1));
  EXPECT_FALSE(nucleo::Autosave::hayPendiente(copia2));
}

// A presentation saved by another program after this window opened it: saving asks first, and
// each answer leaves on disk what it says.
TEST(Ventana, UnaPresentacionCambiadaEnElDiscoSePreguntaAntesDeGuardarEncima) {
  const QString ruta = documentos() + "/clase.grz", otro = documentos() + "/clase de Ana.grz";
  const QString ajena = documentos() + "/de otra ventana.grz";
  escribir(ajena, 5);
  // Slides and elements on the first slide: this window's work is the two slides of the file plus
  // one inserted shape, the other program's is five slides without elements.
  const std::pair<size_t, size_t> nuestra{2, 1}, deOtra{5, 0};
  const struct {
    const char* caso;
    // Answers are used up in order; "save as" needs two, one for the question and one for the file
    // dialog that follows.
    std::deque<R::Respuesta> respuestas;
    bool guardado;
    std::pair<size_t, size_t> enElArchivo;
    bool otroNombre;
  } casos[] = {
      {"overwrite", {R::botonConTexto("Reemplazar")}, true, nuestra, false},
      {"save as", {R::botonConTexto(QString::fromUtf8("Guardar como…")), R::archivo(otro)}, true, deOtra, true},
      {"cancel", {R::boton(QMessageBox::Cancel)}, false, deOtra, false},
  };
  for (const auto& c : casos) {
    QFile::remove(otro);
    // Each case starts again from the two-slide file, because the one before has replaced it.
    escribir(ruta, 2);
    VentanaPrincipal v;
    ASSERT_TRUE(v.cargarArchivo(ruta));
    // A separate process changes the file behind the window's back, after it was opened and before
    // it is saved.
    ASSERT_EQ(QProcess::execute("cp", {ajena, ruta}), 0);
    editar(v);
    R r(c.respuestas);
    EXPECT_EQ(v.guardar(), c.guardado) << c.caso;
    EXPECT_TRUE(r.todasUsadas()) << c.caso;
    // Stops here if no question came, since the next line reads the first text.
    ASSERT_FALSE(r.textos.empty()) << c.caso;
    EXPECT_EQ(s(r.textos[0]), "«clase.grz» cambió en el disco desde que lo abriste o guardaste en esta ventana: "
                              "quizás lo guardaron desde otra ventana.\nSi lo reemplazás, se pierde lo que tiene ahora. "
                              "¿Qué querés hacer?")
        << c.caso;
    EXPECT_EQ(contenidoEn(ruta), c.enElArchivo) << c.caso;
    EXPECT_EQ(QFile::exists(otro), c.otroNombre) << c.caso;
    if (c.otroNombre) {
      EXPECT_EQ(contenidoEn(otro), nuestra) << c.caso;
      // After saving under another name the window works on the new file, while the old one keeps
      // the other program's contents.
      EXPECT_EQ(v.presentacion.ruta, s(otro)) << c.caso;
    }
    // Only a completed save clears the mark; after cancelling, the work still counts as unsaved.
    EXPECT_EQ(v.presentacion.modificado, !c.guardado) << c.caso;
    // What this window saved is now what it knows: saving again asks nothing.
    if (c.guardado) EXPECT_TRUE(v.guardar()) << c.caso;
    v.presentacion.modificado = false;
  }
}

// Ctrl+S over a presentation marked read-only replaces nothing (it used to, and the new file stayed
// 0444): the user is told and offered "Guardar como".
TEST(Ventana, GuardarSobreUnaPresentacionDeSoloLecturaSeRehusaYOfreceGuardarComo) {
  const QString ruta = documentos() + "/entregada.grz";
  escribir(ruta, 3);
  ASSERT_EQ(chmod(ruta.toUtf8().constData(), 0444), 0);
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The bytes from before the attempt, to compare the whole file and not just what can be loaded
  // from it.
  const QByteArray antes = f.readAll();
  f.close();
  VentanaPrincipal v;
  ASSERT_TRUE(v.cargarArchivo(ruta));
  v.show();
  QApplication::setActiveWindow(&v);
  // The save is made with the keyboard, which needs the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
  editar(v);
  R r({R::boton(QMessageBox::Cancel)});
  QTest::keyClick(&v, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(r.todasUsadas());
  EXPECT_EQ(s(r.textos[0]), "«entregada.grz» es de solo lectura: no se puede reemplazar.\n"
                            "¿Querés guardar tu trabajo con otro nombre?");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Refusing must leave the file byte for byte as it was, even though the user only cancelled the
  // question.
  EXPECT_EQ(f.readAll(), antes);
  f.close();
  EXPECT_TRUE(v.presentacion.modificado);

  const QString copia = documentos() + "/mi copia.grz";
  // This time the offer is accepted, which takes two answers: the button and then the new name.
  R como({R::botonConTexto(QString::fromUtf8("Guardar como…")), R::archivo(copia)});
  EXPECT_TRUE(v.guardar());
  // The three slides of the read-only file and the shape added in this window.
  EXPECT_EQ(contenidoEn(copia), (std::pair<size_t, size_t>{3, 1}));
  EXPECT_EQ(v.presentacion.ruta, s(copia));
}

// A .grz the user may not read (mode 000) is no missing file: the message says it cannot be read.
// Run apart, without the administrator's right to read anything.
TEST(Ventana, UnaPresentacionQueNoSePuedeLeerNoSeDiceFaltante) {
  const QString ruta = documentos() + "/cerrada.grz";
  escribir(ruta, 2);
  // Mode 000 takes away reading, while the file can still be found in its folder.
  ASSERT_EQ(chmod(ruta.toUtf8().constData(), 0), 0);
  const prueba::FinHijo fin = prueba::enHijoLimitado(
      [&ruta] {
        // Root reads files whatever their mode, so the case means nothing unless that right is
        // dropped first; 9 reports that it could not be.
        if (!prueba::sinSaltarPermisos()) return 9;
        VentanaPrincipal v;
        QString aviso;
        responderCaja(QMessageBox::Ok, &aviso);
        // The child answers through its exit code: 1 if the file opened, 2 for another message, 3
        // if the window's document changed, 0 if all is well.
        if (v.cargarArchivo(ruta)) return 1;
        if (aviso != QString::fromUtf8("No tenés permiso para leer el archivo.")) return 2;
        return v.presentacion.ruta.empty() && v.presentacion.diapositivas.size() == 1 ? 0 : 3;
      },
      0, 20);
  // Separates a child that was killed or ran out of time from one that ended with a failing code.
  EXPECT_TRUE(fin.termino()) << "signal " << fin.senal;
  EXPECT_EQ(fin.codigo, 0);
}

// With the cache folder unusable there is no autosave copy anywhere, and the user is told once, in
// the words the other editors use.
TEST(Ventana, SinCarpetaPrivadaNoHayCopiaYLoDiceUnaVez) {
  // A plain file where the cache folder should be: no folder can be created below it, whoever runs
  // the test.
  const std::string archivo = std::string(std::getenv("TMPDIR")) + "/no_es_carpeta";
  std::ofstream(archivo) << "x";
  // Set before the window exists, because the copy's path is already settled when construction
  // ends, as the next check shows.
  setenv("XDG_CACHE_HOME", archivo.c_str(), 1);
  VentanaPrincipal v;
  // An empty path means that this window keeps no copy.
  EXPECT_EQ(v.rutaAutosave, "");
  editar(v);
  v.autoguardar();
  EXPECT_EQ(s(v.statusBar()->currentMessage()),
            "No se guardan copias automáticas: no hay una carpeta privada para ellas.");
  // Cleared so that a second notice would be seen; the next tick must leave the bar empty.
  v.statusBar()->clearMessage();
  v.autoguardar();
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "") << "said once";
  // The working folder must not have served as a fallback for the copy.
  EXPECT_TRUE(QDir(QDir::currentPath()).entryList({"*.grt"}).isEmpty());
  v.presentacion.modificado = false;
}

namespace {

// A 4000 × 3000 photo with detail in it, saved as JPEG.
QString fotoGrande(const QTemporaryDir& dir) {
  QImage foto(4000, 3000, QImage::Format_RGB32);
  for (int y = 0; y < foto.height(); ++y) {
    // RGB32 stores one QRgb per pixel, so a row can be written directly.
    auto* fila = reinterpret_cast<QRgb*>(foto.scanLine(y));
    // Neighbouring pixels differ in a pattern that changes along both axes: at x = 300, y = 5 the
    // colour is (44, 5, 41). Decoded at four bytes per pixel the photo takes 48,000,000 bytes.
    for (int x = 0; x < foto.width(); ++x) fila[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
  }
  const QString ruta = dir.filePath("foto.jpg");
  // A function that returns a value cannot use the assertions that stop a test, so a failure here
  // is recorded and the path is returned all the same.
  EXPECT_TRUE(foto.save(ruta, "JPEG", 80));
  return ruta;
}

// Copies of a photo, made by duplicating its slide or read from a file that stores each copy
// whole, are one picture: one buffer, one decode, and memory that does not grow with the copies
// (55 duplicates took 3.8 GB; opening 60 copies decoded each one). Run apart, so the peak resident
// size is this case's own.
TEST(Ventana, LasCopiasDeUnaFotoCompartenUnaDecodificacion) {
  QTemporaryDir dir;
  const QString foto = fotoGrande(dir);
  nucleo::ContenidoImagen contenido;
  QString error;
  ASSERT_TRUE(imagenes::cargarArchivo(foto, contenido, error)) << s(error);
  // The file: 60 slides, each photo in a buffer of its own, as an older program saved them.
  const QString deck = dir.filePath("fotos.grz");
  {
    nucleo::Presentacion p;
    p.diapositivas.resize(60);
    for (size_t i = 0; i < p.diapositivas.size(); ++i) {
      nucleo::Elemento e = imagenes::crearElemento(contenido, nucleo::dimensiones(0));
      // The ids are set by hand because the elements do not go through the editor: 1 to 60 here,
      // and 61 as the next free one below.
      e.id = 1 + i;
      // Gives each slide its own buffer. Otherwise the presentation being saved would share one,
      // which is not the case to be read back.
      e.imagen()->datos = contenido.datos.copia();
      p.diapositivas[i].elementos.push_back(e);
    }
    p.siguienteId = 61;
    ASSERT_EQ(nucleo::Serializador::guardar(p, deck.toStdString()), 0);
  }
  const struct {
    const char* caso;
    bool abrir;
  } casos[] = {{"55 duplicados", false}, {"abrir 60 copias", true}};
  for (const auto& c : casos) {
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&] {
          VentanaPrincipal v;
          v.resize(1340, 740);
          v.show();
          // Lets the events of showing the window run first, so that their memory is not charged
          // to the case.
          QTest::qWait(0);
          // The peak is reset and then read as a baseline, which leaves out what the process
          // already held before the copies.
          prueba::reiniciarPicoResidente();
          const size_t antes = prueba::picoResidente();
          if (c.abrir) {
            if (!v.cargarArchivo(deck)) return 1;
          } else {
            // One inserted photo and 55 duplicates make 56 slides, against the 60 read from the
            // file in the other case.
            v.editor.insertarElemento(imagenes::crearElemento(contenido, nucleo::dimensiones(0)));
            v.alCambiarDocumento();
            for (int i = 0; i < 55; ++i) v.panelDiapositivas->duplicarActual();
          }
          // Time for the thumbnails and the canvas to be painted, as the decodes happen when the
          // picture is drawn.
          QTest::qWait(50);
          // One picture, decoded once for each size it is drawn at: the thumbnails and the canvas.
          if (v.renderizador.imagenes->decodificaciones > 2) return 2;
          // Equal pictures must end up as a single cache entry, whether the copies came from
          // duplicating or from separate data in the file.
          if (v.renderizador.imagenes->entradas.size() != 1) return 3;
          const nucleo::BytesCompartidos& primera = v.presentacion.diapositivas[0].elementos[0].imagen()->datos;
          // Equal bytes would not be enough: each slide has to point at the same buffer as the
          // first.
          for (const nucleo::Diapositiva& d : v.presentacion.diapositivas)
            if (!d.elementos.at(0).imagen()->datos.comparteCon(primera)) return 4;
          // The kept sizes, and the file's bytes while it is read.
          const size_t pico = prueba::picoResidente() - antes;
          // The limit of 400 MiB is far below what one decoded photo per copy would take, 56 × 48
          // MB or about 2.7 GB. Where the memory cannot be measured, only the earlier checks
          // count.
          return !prueba::kMemoriaMedible || pico < (size_t(400) << 20) ? 0 : 5;
        },
        0, 60);
    EXPECT_TRUE(fin.termino()) << c.caso << ": signal " << fin.senal;
    // The code names the check that failed: 1 opening, 2 decodes, 3 cache entries, 4 shared
    // buffers, 5 memory.
    EXPECT_EQ(fin.codigo, 0) << c.caso;
  }
}

}  // namespace
