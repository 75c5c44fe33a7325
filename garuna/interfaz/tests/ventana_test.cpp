#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QLabel>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interfaz/estilos.h"
#include "interfaz/garuna_widget.h"
#include "interfaz/inspector.h"
#include "interfaz/ventana.h"
#include "nucleo/serializador.h"
#include "shared/tests/soporte/dialogos.h"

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
  ASSERT_EQ(nucleo::Serializador::guardar(p, ruta.toStdString()), 0);
}

// Saves through the save dialog, typing `nombre` into it.
void responderGuardar(const QString& nombre) {
  alAbrirseUnDialogo([nombre](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    prueba::aceptarArchivo(dialogo, nombre);
  });
}

void editar(VentanaPrincipal& v) {
  v.editor.insertarElemento(forma(10, 10));
  v.alCambiarDocumento();
}

QAction* accion(VentanaPrincipal& v, const QString& texto) {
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
    ASSERT_NE(a, nullptr) << c.texto;
    EXPECT_EQ(a->shortcuts(), c.atajos) << c.texto;
  }
}

TEST(Ventana, LosAtajosFuncionanDesdeCualquierPanelYLosCamposConservanSusTeclas) {
  VentanaPrincipal v;
  auto* campo = new QLineEdit(v.inspector);
  v.show();
  QApplication::setActiveWindow(&v);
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
  EXPECT_EQ(v.presentacion.diapositivas[0].elementos.size(), 1u);
}

TEST(Ventana, TemaConBotonYMenu) {
  VentanaPrincipal v;
  QAction* modo = accion(v, "Modo &oscuro");
  ASSERT_NE(modo, nullptr);
  EXPECT_TRUE(modo->isChecked());
  EXPECT_EQ(qApp->styleSheet(), interfaz::QSS_OSCURO());
  EXPECT_EQ(s(v.btnModo->text()), "☾ Modo oscuro");
  EXPECT_EQ(v.btnModo->focusPolicy(), Qt::NoFocus);
  modo->setChecked(false);
  EXPECT_FALSE(v.modoOscuro);
  EXPECT_EQ(qApp->styleSheet(), interfaz::QSS_CLARO());
  EXPECT_EQ(s(v.btnModo->text()), "☀ Modo claro");
  EXPECT_FALSE(v.vistaDiapositiva->modoOscuro);
  v.btnModo->click();
  EXPECT_TRUE(modo->isChecked());
  EXPECT_EQ(qApp->styleSheet(), interfaz::QSS_OSCURO());
  EXPECT_NE(interfaz::QSS_OSCURO().indexOf("#081420"), -1);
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
  QStatusTipEvent vacio{QString()};
  QApplication::sendEvent(&v, &vacio);
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "Listo");
}

TEST(Ventana, LineaDeComandos) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a.grz");
  const QString b = dir.filePath("b.grz");
  escribir(a, 2);
  escribir(b, 3);
  const QString falta = dir.filePath("falta.grz");
  const struct {
    QStringList argumentos;
    std::string ruta;
    size_t diapositivas;
  } casos[] = {
      {{"garuna"}, "", 1},
      {{"garuna", a}, s(a), 2},
      {{"garuna", a, b}, s(a), 2},
      {{"garuna", falta, b}, "", 1},
      {{"garuna", "--demo", a}, "", 1},
      {{"garuna", a, "--demo"}, "", 1},
      {{"garuna", "--DEMO"}, "", 1},
  };
  for (const auto& c : casos) {
    VentanaPrincipal v;
    v.abrirLineaDeComandos(c.argumentos);
    EXPECT_EQ(v.presentacion.ruta, c.ruta) << s(c.argumentos.join(' '));
    EXPECT_EQ(v.presentacion.diapositivas.size(), c.diapositivas) << s(c.argumentos.join(' '));
  }
}

TEST(Ventana, ElArchivoDeLaLineaDeComandosPreguntaAntesDeReemplazarLoRecuperado) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a.grz");
  escribir(a, 2);
  nucleo::Presentacion dejada;
  dejada.agregarDiapositiva();
  dejada.agregarDiapositiva();
  dejada.agregarDiapositiva();
  ASSERT_EQ(nucleo::Autosave::guardar(dejada, nucleo::Autosave::generarRuta("")), 0);
  responderCaja(QMessageBox::Yes);
  VentanaPrincipal v;
  ASSERT_EQ(v.presentacion.diapositivas.size(), 4u);
  QString pregunta;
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
  v.esperarAutoguardado();
  ASSERT_TRUE(QFile::exists(QString::fromStdString(v.rutaAutosave)));
  responderCaja(QMessageBox::Cancel);
  v.nuevo();
  EXPECT_EQ(v.presentacion.diapositivas[0].elementos.size(), 1u);
  responderCaja(QMessageBox::Discard);
  v.nuevo();
  EXPECT_TRUE(v.presentacion.diapositivas[0].elementos.empty());
  EXPECT_FALSE(v.presentacion.modificado);
  EXPECT_FALSE(v.editor.historial.puedeDeshacer());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(v.rutaAutosave)));
}

TEST(Ventana, AbrirCargaYAvisaLosFallos) {
  QTemporaryDir dir;
  const QString a = dir.filePath("clase.grz");
  escribir(a, 3);
  const QString malo = dir.filePath("malo.grz");
  QFile f(malo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("GRN1\x02\x00\x00\x00", 8);
  f.close();
  VentanaPrincipal v;
  editar(v);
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
  ASSERT_TRUE(v.guardar());
  EXPECT_EQ(v.presentacion.ruta, s(carpeta + "/clase.grz"));
  EXPECT_EQ(s(v.windowTitle()), "clase.grz — Garuna");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(copiaSinTitulo)));
  EXPECT_NE(v.rutaAutosave, copiaSinTitulo);
  // A name in capitals keeps its extension.
  responderGuardar(carpeta + "/OTRA.GRZ");
  ASSERT_TRUE(v.guardarComo());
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
    responderCaja(QMessageBox::No);
    prueba::aceptarArchivo(dialogo, dir.filePath("clase"));
    if (dialogo->isVisible()) dialogo->reject();
  });
  EXPECT_FALSE(v.guardarComo());
  nucleo::Presentacion leida;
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
    ASSERT_EQ(chmod(carpeta.toUtf8().constData(), 0500), 0);
  }
  VentanaPrincipal v;
  editar(v);
  QString aviso;
  alAbrirseUnDialogo([&](QWidget* d) {
    responderCaja(QMessageBox::Ok, &aviso);
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    prueba::aceptarArchivo(dialogo, carpeta + "/clase.grz");
  });
  EXPECT_FALSE(v.guardarComo());
  if (geteuid() != 0) chmod(carpeta.toUtf8().constData(), 0700);
  EXPECT_EQ(s(aviso), "No se pudo guardar el archivo.");
  EXPECT_TRUE(v.presentacion.ruta.empty()) << "the path is taken only after the save succeeds";
  EXPECT_EQ(s(v.windowTitle()), "Sin título • — Garuna");
}

TEST(Ventana, CerrarPreguntaSoloConCambios) {
  {
    VentanaPrincipal v;
    v.show();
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
    alAbrirseUnDialogo([](QWidget* dialogo) { qobject_cast<QDialog*>(dialogo)->reject(); });
    caja->button(QMessageBox::Save)->click();
  });
  EXPECT_FALSE(v.close());
  v.autoguardar();
  v.esperarAutoguardado();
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
  imagen.datos = nucleo::BytesCompartidos(std::vector<uint8_t>(48 << 20, 0x5A));
  imagen.formato = "png";
  imagen.ancho = 10;
  imagen.alto = 10;
  e.contenido = imagen;
  v.editor.insertarElemento(e);
  v.alCambiarDocumento();
  const QString copia = QString::fromStdString(v.rutaAutosave);
  v.autoguardar();
  v.autoguardar();  // still writing the first: this tick leaves it alone
  v.presentacion.ruta = s(dir.filePath("clase.grz"));
  ASSERT_TRUE(v.guardar());
  v.esperarAutoguardado();
  EXPECT_FALSE(QFile::exists(copia));
  // And what a tick writes is the document as it was then, read back whole.
  editar(v);
  v.autoguardar();
  v.esperarAutoguardado();
  nucleo::Presentacion leida;
  ASSERT_EQ(nucleo::Autosave::cargar(v.rutaAutosave, leida), 0);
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
    bool copiaQueda;
  } casos[] = {
      {QMessageBox::Yes, 2, true},
      {QMessageBox::No, 1, false},
      {QMessageBox::NoButton, 1, true},
  };
  for (const auto& c : casos) {
    ASSERT_EQ(nucleo::Autosave::guardar(dejada, copia), 0);
    QString pregunta;
    alAbrirseUnDialogo([&](QWidget* d) {
      auto* caja = qobject_cast<QMessageBox*>(d);
      ASSERT_NE(caja, nullptr);
      pregunta = caja->text();
      if (c.respuesta == QMessageBox::NoButton) caja->close();
      else caja->button(c.respuesta)->click();
    });
    auto v = std::make_unique<VentanaPrincipal>();
    EXPECT_EQ(s(pregunta), "Se encontró trabajo sin guardar de una sesión anterior.\n¿Querés recuperarlo?");
    EXPECT_EQ(v->presentacion.diapositivas.size(), c.diapositivas) << c.respuesta;
    EXPECT_EQ(QFile::exists(QString::fromStdString(copia)), c.copiaQueda) << c.respuesta;
    if (c.respuesta == QMessageBox::Yes) {
      EXPECT_TRUE(v->presentacion.modificado);
      EXPECT_TRUE(v->presentacion.ruta.empty());
      EXPECT_EQ(s(v->windowTitle()), "Sin título • — Garuna");
      EXPECT_EQ(s(v->statusBar()->currentMessage()), "Trabajo recuperado");
    }
    v->presentacion.modificado = false;
  }
}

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
  EXPECT_EQ(v.presentacion.diapositivas[0].elementos.size(), 1u) << "a's own copy comes back";
  EXPECT_TRUE(preguntado);
  EXPECT_EQ(v.presentacion.ruta, s(a));
}

TEST(Ventana, OtraInstanciaNoOfreceNiBorraLaCopiaRetenida) {
  VentanaPrincipal primera;
  editar(primera);
  primera.autoguardar();
  primera.esperarAutoguardado();
  const QString copia = QString::fromStdString(primera.rutaAutosave);
  ASSERT_TRUE(QFile::exists(copia));
  // The second window would hang on a question: there must be none.
  VentanaPrincipal segunda;
  EXPECT_NE(segunda.rutaAutosave, primera.rutaAutosave);
  editar(segunda);
  segunda.autoguardar();
  segunda.esperarAutoguardado();
  EXPECT_TRUE(QFile::exists(copia));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(segunda.rutaAutosave)));
  primera.presentacion.modificado = false;
  segunda.presentacion.modificado = false;
}
