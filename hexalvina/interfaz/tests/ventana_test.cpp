/*
 * Drives real main windows with key presses, mouse events and direct calls, then checks the
 * workbook behind them, the visible texts, the dialogs and the files on disk. A modal dialog
 * blocks the call that opens it, so its answer is armed first, through alAbrirseUnDialogo or
 * RespuestasDialogos, and the call comes after. Workbooks go under the documents folder and
 * unsaved copies to the paths of Autosave::generarRuta, so what is left there can change how the
 * next window starts. Where a second program is needed, this executable runs itself again with a
 * gtest filter and an environment variable that wakes a VentanaHijo test.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "interfaz/ventana.h"
#include "interfaz/widget_hoja.h"
#include "nucleo/autosave.h"
#include "nucleo/serializador.h"
#include "shared/tests/soporte/dialogos_prueba.h"
#include "shared/tests/soporte/hijo_limitado.h"
#include "shared/tests/soporte/instancia_hija.h"

using interfaz::VentanaPrincipal;

namespace {

// gtest can print a std::string when a comparison fails, so QString values are converted before
// they are compared with UTF-8 literals.
std::string s(const QString& q) { return q.toStdString(); }

// Answers the next modal dialog that opens, from inside its own event loop.
void alAbrirseUnDialogo(std::function<void(QWidget*)> responder) {
  // The call that opens the dialog does not return until the dialog closes, so the answer has to
  // come from a timer that the dialog's own event loop runs. While no modal widget is up the timer
  // goes on polling: an answer whose dialog did not open stays armed and takes the next one.
  auto* temporizador = new QTimer;
  temporizador->setInterval(10);
  QObject::connect(temporizador, &QTimer::timeout, [temporizador, responder] {
    if (QWidget* d = QApplication::activeModalWidget()) {
      // Stopped before answering, because responder may run another event loop or lead to a second
      // dialog, and a timer still running would answer that one too. deleteLater instead of
      // delete, since this code runs inside the timer's own signal.
      temporizador->stop();
      temporizador->deleteLater();
      responder(d);
    }
  });
  temporizador->start();
}

// The box must offer the standard button asked for, as button() gives null for one it lacks. A
// dialog that is no QMessageBox records a failure and gets no click; the ASSERT leaves this
// helper, not the test, so the dialog stays open.
void pulsarBotonDeCaja(QWidget* dialogo, QMessageBox::StandardButton boton) {
  auto* caja = qobject_cast<QMessageBox*>(dialogo);
  ASSERT_NE(caja, nullptr);
  caja->button(boton)->click();
}

// Gives an empty text for a dialog that is no message box, so the caller's comparison fails
// instead of the cast result being used as null.
QString textoDeCaja(QWidget* dialogo) {
  auto* caja = qobject_cast<QMessageBox*>(dialogo);
  return caja ? caja->text() : QString();
}

// The first key opens the in-cell editor, which then has the focus and takes the rest.
void escribirEnCelda(VentanaPrincipal& v, const QString& texto) {
  // For "=A1*2" the grid receives "=" and the editor "A1*2"; for "5" the editor receives just the
  // Return. That Return commits and moves the active cell one row down, so repeated calls fill a
  // column from top to bottom.
  QTest::keyClicks(v.hoja, texto.left(1));
  QTest::keyClicks(v.hoja->editorDeCelda(), texto.mid(1));
  QTest::keyClick(v.hoja->editorDeCelda(), Qt::Key_Return);
}

// Reads the active sheet, so the answer follows a change of tab. Null means the sheet holds no
// cell at that place, which is how the tests recognise a cell that was not written or whose
// writing was undone.
const nucleo::Celda* celda(VentanaPrincipal& v, int fila, int col) { return v.libro.hoja(v.libro.activa).celda(fila, col); }

// mkpath also succeeds when the folder is already there, so callers can write into the result
// straight away.
QString documentos() {
  const QString ruta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QDir().mkpath(ruta);
  return ruta;
}

}  // namespace

// A new window has an untitled, unmodified workbook. One committed entry has to change both signs
// together, the asterisk in the title and the status label.
TEST(Ventana, TituloYEstadoSiguenAlLibro) {
  VentanaPrincipal v;
  EXPECT_EQ(s(v.windowTitle()), "Sin título — Hexalvina");
  EXPECT_EQ(s(v.etiquetaEstado->text()), "Guardado");
  v.show();
  escribirEnCelda(v, "5");
  EXPECT_EQ(s(v.windowTitle()), "Sin título* — Hexalvina");
  EXPECT_EQ(s(v.etiquetaEstado->text()), "Modificado");
}

// The second entry lands in A2 because the first Return moved the active cell down, and gives 5 *
// 2 = 10. A typed number is read from the cell's numero, a formula's result from valor.numero.
TEST(Ventana, EscribirEnLaCeldaGuardaYBajaUnaFila) {
  VentanaPrincipal v;
  v.show();
  escribirEnCelda(v, "5");
  ASSERT_NE(celda(v, 0, 0), nullptr);
  EXPECT_EQ(celda(v, 0, 0)->numero, 5);
  EXPECT_EQ(v.editor.filaActiva, 1);
  EXPECT_EQ(s(v.cuadroNombre->text()), "A2");
  escribirEnCelda(v, "=A1*2");
  EXPECT_EQ(celda(v, 1, 0)->valor.numero, 10);
  // F2 on a formula shows the formula, not its value.
  v.editor.seleccionar(1, 0);
  QTest::keyClick(v.hoja, Qt::Key_F2);
  EXPECT_EQ(s(v.hoja->editorDeCelda()->text()), "=A1*2");
  EXPECT_EQ(s(v.entradaFormula->text()), "=A1*2");
  QTest::keyClick(v.hoja->editorDeCelda(), Qt::Key_Escape);
  EXPECT_FALSE(v.hoja->editando());
}

// The keys go to the formula bar and not to the grid, yet the in-cell editor opens and shows the
// same text. Return in the bar commits as it does in the cell: the text is stored in A1 and the
// active row becomes 1.
TEST(Ventana, LaBarraDeFormulasGuardaEnLaCeldaActiva) {
  VentanaPrincipal v;
  v.show();
  v.entradaFormula->setFocus();
  QTest::keyClicks(v.entradaFormula, "hola");
  EXPECT_TRUE(v.hoja->editando()) << "the formula bar mirrors its text into the cell";
  EXPECT_EQ(s(v.hoja->editorDeCelda()->text()), "hola");
  QTest::keyClick(v.entradaFormula, Qt::Key_Return);
  EXPECT_EQ(celda(v, 0, 0)->entrada, "hola");
  EXPECT_EQ(v.editor.filaActiva, 1);
}

TEST(Ventana, ElCuadroDeNombreSaltaSoloAReferenciasValidas) {
  VentanaPrincipal v;
  v.resize(900, 600);
  v.show();
  // The cases share one window and their order matters. "b12" moves to row 11, column 1, counted
  // from zero; the next five texts are refused, so they expect that same position. The last shows
  // that spaces and lower case are accepted: ZZ is 26 * 26 + 26 = 702, column 701 from zero, and
  // AAA would be one past it.
  struct Caso {
    const char* texto;
    int fila, col;
  } casos[] = {
      {"b12", 11, 1}, {"AAA1", 11, 1}, {"A0", 11, 1}, {"A", 11, 1}, {"12", 11, 1}, {"A1B", 11, 1}, {" zz65536 ", 65535, 701},
  };
  for (const Caso& c : casos) {
    v.cuadroNombre->setText(c.texto);
    QTest::keyClick(v.cuadroNombre, Qt::Key_Return);
    EXPECT_EQ(v.editor.filaActiva, c.fila) << c.texto;
    EXPECT_EQ(v.editor.colActiva, c.col) << c.texto;
  }
  // The last cell can be scrolled to and edited where the user sees it.
  const QRect r = v.hoja->pintor().rectCelda(65535, 701);
  // The row headers take the first 48 pixels, so a cell starting further left would be partly
  // hidden under them. The right and bottom checks make sure the jump scrolled far enough to show
  // the whole cell.
  EXPECT_GE(r.left(), 48);
  EXPECT_LE(r.right(), v.hoja->viewport()->width());
  EXPECT_LE(r.bottom(), v.hoja->viewport()->height());
  QTest::keyClick(v.hoja, Qt::Key_F2);
  EXPECT_TRUE(v.hoja->viewport()->rect().contains(v.hoja->editorDeCelda()->geometry().center()));
}

// Sum and average take the numbers, the count takes filled cells. Over the five cells the sum is 1
// + 2 = 3 and the average 3 / 2 = 1,5, while the two texts and the error raise the count to 5.
// Without numbers the count stands alone, and a single text cell leaves the summary empty.
TEST(Ventana, ResumenDeLaSeleccion) {
  VentanaPrincipal v;
  v.editor.establecerContenido(0, 0, "1");
  v.editor.establecerContenido(1, 0, "2");
  v.editor.establecerContenido(2, 0, "texto");
  v.editor.establecerContenido(3, 0, "otro");
  v.editor.establecerContenido(4, 0, "=1/0");
  struct Caso {
    int f1, c1, f2, c2;
    const char* texto;
  } casos[] = {
      {0, 0, 1, 0, "  Suma: 3   ·   Promedio: 1,5   ·   Cuenta: 2"},
      {0, 0, 0, 0, "  Suma: 1   ·   Promedio: 1   ·   Cuenta: 1"},
      {2, 0, 2, 0, ""},
      {2, 0, 3, 0, "  Cuenta: 2"},
      {0, 0, 4, 0, "  Suma: 3   ·   Promedio: 1,5   ·   Cuenta: 5"},
  };
  for (const Caso& c : casos) {
    v.editor.seleccionar(c.f1, c.c1);
    v.editor.extender(c.f2, c.c2);
    v.actualizarResumen();
    EXPECT_EQ(s(v.etiquetaResumen->text()), c.texto);
  }
}

TEST(Ventana, PestanasAgregarRenombrarEliminarEInmovilizar) {
  VentanaPrincipal v;
  v.show();
  v.findChild<QToolButton*>("btnNuevaHoja")->click();
  ASSERT_EQ(v.pestanas->count(), 2);
  EXPECT_EQ(s(v.pestanas->tabText(1)), "Hoja 2");
  EXPECT_EQ(v.libro.activa, 1);

  // The spaces around the name check that it is trimmed before it reaches the tab.
  alAbrirseUnDialogo([](QWidget* d) {
    auto* entrada = qobject_cast<QInputDialog*>(d);
    ASSERT_NE(entrada, nullptr);
    entrada->setTextValue("  Notas  ");
    entrada->accept();
  });
  v.renombrarHoja(1);
  EXPECT_EQ(s(v.pestanas->tabText(1)), "Notas");

  QString aviso;
  alAbrirseUnDialogo([](QWidget* d) {
    qobject_cast<QInputDialog*>(d)->setTextValue("Hoja 1");
    qobject_cast<QInputDialog*>(d)->accept();
  });
  // Two dialogs follow one another here: the name entry and then the refusal. The second answer is
  // armed 200 ms later, inside the event loop of whichever dialog is open by then. Armed at once,
  // its timer would poll beside the first one and could meet the input dialog, where there is no
  // message box button to press.
  QTimer::singleShot(200, [&] {
    alAbrirseUnDialogo([&](QWidget* d) {
      aviso = textoDeCaja(d);
      pulsarBotonDeCaja(d, QMessageBox::Ok);
    });
  });
  v.renombrarHoja(1);
  EXPECT_EQ(s(aviso), "Ya existe una hoja con ese nombre.");
  EXPECT_EQ(s(v.pestanas->tabText(1)), "Notas");

  // Freezing includes the active cell's own row and column: row 2 counted from zero freezes three
  // rows, column 3 freezes four columns.
  v.editor.seleccionar(2, 3);
  v.inmovilizarFilas();
  EXPECT_EQ(v.libro.hoja(1).filasInmovilizadas, 3);
  v.inmovilizarColumnas();
  EXPECT_EQ(v.libro.hoja(1).columnasInmovilizadas, 4);
  v.liberarPaneles();
  EXPECT_EQ(v.libro.hoja(1).filasInmovilizadas, 0);

  QString pregunta;
  alAbrirseUnDialogo([&](QWidget* d) {
    pregunta = textoDeCaja(d);
    pulsarBotonDeCaja(d, QMessageBox::Yes);
  });
  v.eliminarHoja(1);
  EXPECT_EQ(s(pregunta), "¿Eliminar la hoja \"Notas\"? Esta acción no se puede deshacer.");
  EXPECT_EQ(v.pestanas->count(), 1);
  // No answer is armed, so this call also has to return without opening a question, which would
  // block the test.
  v.eliminarHoja(0);  // the last sheet stays
  EXPECT_EQ(v.libro.numHojas(), 1);
}

// The window starts dark, and the button names the mode in force, not the one a click would bring.
// Button and menu action are two ways into one state, so a change through either must show in the
// other. The style sheet belongs to the application, and going back to dark must restore exactly
// the same text.
TEST(Ventana, ElBotonDeTemaCambiaLaHojaDeEstiloYElMenu) {
  VentanaPrincipal v;
  EXPECT_EQ(s(v.botonModo->text()), "☾ Modo oscuro");
  EXPECT_TRUE(v.accionModoOscuro->isChecked());
  const QString oscura = qApp->styleSheet();
  v.botonModo->click();
  EXPECT_FALSE(v.oscuro);
  EXPECT_EQ(s(v.botonModo->text()), "☀ Modo claro");
  EXPECT_FALSE(v.accionModoOscuro->isChecked());
  EXPECT_NE(qApp->styleSheet(), oscura);
  EXPECT_TRUE(qApp->styleSheet().contains("QStatusBar { font-size: 11px; background: #C2521A"));
  v.accionModoOscuro->setChecked(true);
  EXPECT_TRUE(v.oscuro);
  EXPECT_EQ(qApp->styleSheet(), oscura);
}

// Zoom is held between 50 and 200 percent: asking for 300 leaves 200, asking for 10 gives 50.
// Slider, label and grid are read separately because they all have to follow the one call.
TEST(Ventana, ZoomDelMenuMueveElDeslizadorYLaEtiqueta) {
  VentanaPrincipal v;
  v.establecerZoom(200);
  EXPECT_EQ(s(v.etiquetaZoom->text()), "200%");
  EXPECT_EQ(v.sliderZoom->value(), 200);
  v.establecerZoom(300);
  EXPECT_EQ(s(v.etiquetaZoom->text()), "200%");
  v.establecerZoom(10);
  EXPECT_EQ(v.hoja->zoom(), 50);
}

// At 200 % a drag of 100 screen pixels is 100 / 2 = 50 pixels of stored width, so the default 88
// becomes 38. Storing the screen distance as it is would take off twice as much.
TEST(Ventana, RedimensionarUnaColumnaConZoomUsaElAnchoSinZoom) {
  VentanaPrincipal v;
  v.resize(1000, 600);
  v.show();
  v.establecerZoom(200);
  const auto& r = v.hoja->pintor();
  // The first pixel past column A's right edge, inside the zone where the border can be grabbed.
  // The y of 10 used below falls in the 26-pixel band of column headers; further down the same
  // drag would start among the cells.
  const int borde = r.xDeCol(0) + r.anchoCol(0);
  QWidget* vp = v.hoja->viewport();
  QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(borde, 10));
  QTest::mouseMove(vp, QPoint(borde - 100, 10));
  QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(borde - 100, 10));
  EXPECT_EQ(v.libro.hoja(0).anchoColumna(0), 88 - 50);
}

TEST(Ventana, CerrarConCambiosPreguntaYCancelarLaDejaAbierta) {
  VentanaPrincipal v;
  v.show();
  escribirEnCelda(v, "x");
  QString pregunta;
  alAbrirseUnDialogo([&](QWidget* d) {
    pregunta = textoDeCaja(d);
    pulsarBotonDeCaja(d, QMessageBox::Cancel);
  });
  EXPECT_FALSE(v.close());
  EXPECT_EQ(s(pregunta), "El libro tiene cambios sin guardar. ¿Querés guardarlos?");
  EXPECT_TRUE(v.isVisible());
  EXPECT_EQ(celda(v, 0, 0)->entrada, "x");

  // The copy is written by hand instead of waiting for the autosave timer, so that discarding has
  // a file to delete. The check after closing would otherwise pass without showing anything.
  const std::string copia = v.rutaAutosave;
  ASSERT_EQ(nucleo::Autosave::guardar(v.libro, copia), 0);
  alAbrirseUnDialogo([](QWidget* d) { pulsarBotonDeCaja(d, QMessageBox::Discard); });
  EXPECT_TRUE(v.close());
  EXPECT_FALSE(nucleo::Autosave::hayPendiente(copia));
}

// While the editor is open its text is not yet in the workbook and modificado is still false.
// Closing therefore has to commit the cell before it looks at the flag; in the opposite order the
// window would close without a question and lose the "z".
TEST(Ventana, CerrarConLaCeldaAbiertaGuardaLoEscritoYPregunta) {
  VentanaPrincipal v;
  v.show();
  QTest::keyClicks(v.hoja, "z");
  ASSERT_TRUE(v.hoja->editando());
  ASSERT_FALSE(v.libro.modificado);
  QString pregunta;
  alAbrirseUnDialogo([&](QWidget* d) {
    pregunta = textoDeCaja(d);
    pulsarBotonDeCaja(d, QMessageBox::Cancel);
  });
  EXPECT_FALSE(v.close());
  EXPECT_FALSE(pregunta.isEmpty());
  ASSERT_NE(celda(v, 0, 0), nullptr);
  EXPECT_EQ(celda(v, 0, 0)->entrada, "z");
}

TEST(Ventana, GuardarComoPideNombreYAgregaLaExtension) {
  VentanaPrincipal v;
  v.editor.establecerContenido(0, 0, "7");
  alAbrirseUnDialogo([](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    dialogo->selectFile(documentos() + "/Hexalvina/notas");
    // QFileDialog makes its accept() protected while QDialog's is public. The cast allows the
    // call, which is virtual and so still runs the file dialog's own version.
    static_cast<QDialog*>(dialogo)->accept();
  });
  ASSERT_TRUE(v.guardarLibroComo());
  EXPECT_EQ(v.libro.ruta, s(documentos() + "/Hexalvina/notas.hxv"));
  EXPECT_FALSE(v.libro.modificado);
  EXPECT_EQ(s(v.windowTitle()), "notas — Hexalvina");
  // With a path, saving asks nothing.
  v.editor.establecerContenido(0, 1, "8");
  EXPECT_TRUE(v.guardarLibro());
  nucleo::Libro leido;
  // The file is loaded into a fresh workbook, so the check rests on what reached the disk and not
  // on the window's memory. Zero is the loader's result for success.
  ASSERT_EQ(nucleo::Serializador::cargar(v.libro.ruta, leido), 0);
  EXPECT_EQ(leido.hoja(0).celda(0, 1)->entrada, "8");
}

// The extension is recognised whatever its case: "Notas.HXV" is kept and does not become
// "Notas.HXV.hxv", and the title leaves it out just as it does a lower-case one.
TEST(Ventana, UnaExtensionEnMayusculasSeRespetaYUnLibroNuevoEmpiezaSinHistoria) {
  VentanaPrincipal v;
  v.editor.establecerContenido(0, 0, "7");
  alAbrirseUnDialogo([](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    dialogo->selectFile(documentos() + "/Hexalvina/Notas.HXV");
    static_cast<QDialog*>(dialogo)->accept();
  });
  ASSERT_TRUE(v.guardarLibroComo());
  EXPECT_EQ(v.libro.ruta, s(documentos() + "/Hexalvina/Notas.HXV"));
  EXPECT_EQ(s(v.windowTitle()), "Notas — Hexalvina");
  // Unmodified: a new workbook and closing ask nothing (a question would block here).
  v.editor.seleccionar(3, 3);
  // The active cell was moved to D4 beforehand, so finding row 0 and column 0 afterwards shows
  // that the selection was reset together with the cells, the path and the undo history.
  v.nuevoLibro();
  EXPECT_TRUE(v.libro.ruta.empty());
  EXPECT_EQ(celda(v, 0, 0), nullptr);
  EXPECT_TRUE(v.editor.pilaDeshacer.empty());
  EXPECT_EQ(v.editor.filaActiva, 0);
  EXPECT_EQ(v.editor.colActiva, 0);
  EXPECT_FALSE(v.btnDeshacer->isEnabled());
  EXPECT_EQ(s(v.windowTitle()), "Sin título — Hexalvina");
  EXPECT_TRUE(v.close());
}

TEST(Ventana, UnGuardarComoFallidoNoCambiaLaRuta) {
  VentanaPrincipal v;
  v.editor.establecerContenido(0, 0, "7");
  v.refrescarTodo();
  // The dialog gives "acta.txt"; the workbook goes to "acta.txt.hxv", where a folder stands, so
  // the save fails as on a full or broken disk.
  QDir().mkpath(documentos() + "/Hexalvina/acta.txt.hxv/dentro");
  alAbrirseUnDialogo([](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    dialogo->selectFile(documentos() + "/Hexalvina/acta.txt");
    static_cast<QDialog*>(dialogo)->accept();
  });
  QString aviso;
  // Delayed until the file dialog should have been answered. A poller armed now could catch that
  // file dialog, find no message box in it and be used up before the warning appears.
  QTimer::singleShot(300, [&] {
    alAbrirseUnDialogo([&](QWidget* d) {
      aviso = textoDeCaja(d);
      pulsarBotonDeCaja(d, QMessageBox::Ok);
    });
  });
  EXPECT_FALSE(v.guardarLibroComo());
  EXPECT_EQ(s(aviso), "No se pudo guardar el archivo.");
  EXPECT_TRUE(v.libro.ruta.empty());
  EXPECT_TRUE(v.libro.modificado);
  EXPECT_EQ(s(v.windowTitle()), "Sin título* — Hexalvina");
}

// The file is refused after the window already has work in it, so the open workbook may be
// replaced only once loading has succeeded. Cell, modified flag and undo history are checked
// because losing one of them would leave the others out of step.
TEST(Ventana, UnArchivoDanadoNoTocaElLibroAbierto) {
  VentanaPrincipal v;
  v.show();
  escribirEnCelda(v, "propio");
  const QString ruta = documentos() + "/roto.hxv";
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // An array and not a string literal, so that sizeof counts the zero bytes in the middle and adds
  // no terminating one: 4 + 4 + 6 = 14 bytes. Closing the file below writes them out before the
  // window reads it.
  const char roto[] = {'H', 'X', 'L', 'V', 1, 0, 0, 0, 'b', 'a', 's', 'u', 'r', 'a'};
  f.write(roto, sizeof roto);
  f.close();
  QString aviso;
  alAbrirseUnDialogo([&](QWidget* d) {
    aviso = textoDeCaja(d);
    pulsarBotonDeCaja(d, QMessageBox::Ok);
  });
  EXPECT_FALSE(v.abrirArchivo(ruta));
  EXPECT_EQ(s(aviso), "No se pudo abrir el archivo. Puede estar dañado o no ser un libro de Hexalvina.");
  EXPECT_EQ(celda(v, 0, 0)->entrada, "propio");
  EXPECT_TRUE(v.libro.modificado);
  EXPECT_FALSE(v.editor.pilaDeshacer.empty()) << "the history stays with the workbook it belongs to";
}

TEST(Ventana, RecuperacionDelTrabajoSinGuardar) {
  // The empty argument stands for a workbook without a path. The three blocks share this one copy:
  // the first writes it, the second recovers it, the third refuses it.
  const std::string copia = nucleo::Autosave::generarRuta("");
  {
    nucleo::Libro libro;
    libro.hoja(0).celdaMut(0, 0).tipo = nucleo::TipoCelda::Numero;
    libro.hoja(0).celdaMut(0, 0).numero = 42;
    libro.hoja(0).celdaMut(0, 0).entrada = "42";
    ASSERT_EQ(nucleo::Autosave::guardar(libro, copia), 0);
  }
  {
    // Armed before the window is built, because the constructor itself asks the question.
    alAbrirseUnDialogo([](QWidget* d) { pulsarBotonDeCaja(d, QMessageBox::Yes); });
    VentanaPrincipal v;
    ASSERT_NE(celda(v, 0, 0), nullptr);
    EXPECT_EQ(celda(v, 0, 0)->numero, 42);
    EXPECT_TRUE(v.libro.modificado);
    EXPECT_TRUE(v.libro.ruta.empty());
    EXPECT_TRUE(v.editor.pilaDeshacer.empty());
    // Recovered work is still unsaved, with no path and marked as modified, so its copy has to
    // stay on disk. The next block depends on that: it is asked about the same copy again, and
    // there the answer No deletes it.
    EXPECT_TRUE(nucleo::Autosave::hayPendiente(copia));
  }
  {
    alAbrirseUnDialogo([](QWidget* d) { pulsarBotonDeCaja(d, QMessageBox::No); });
    VentanaPrincipal v;
    EXPECT_EQ(celda(v, 0, 0), nullptr);
    EXPECT_FALSE(nucleo::Autosave::hayPendiente(copia));
  }
}

TEST(Ventana, CopiarEnciendeLaMemoriaYPegarDesplazaLasFormulas) {
  VentanaPrincipal v;
  v.show();
  // The paste button depends on what the clipboard holds, so leftovers from earlier use are
  // cleared and the buttons refreshed before it is expected to be disabled.
  QApplication::clipboard()->clear();
  v.refrescarTodo();
  EXPECT_FALSE(v.btnPegar->isEnabled());
  v.editor.establecerContenido(0, 0, "3");
  v.editor.establecerContenido(0, 1, "=A1*2");
  v.editor.seleccionar(0, 1);
  v.hoja->copiar();
  EXPECT_TRUE(v.btnPegar->isEnabled());
  EXPECT_TRUE(v.headerMemoria->property("encendido").toBool());
  v.editor.seleccionar(1, 2);
  v.hoja->pegar();
  // From B1 to C2 is one row down and one column right, so the reference A1 moves by the same step
  // and becomes B2.
  EXPECT_EQ(celda(v, 1, 2)->entrada, "=B2*2");
}

TEST(Ventana, ElDeshacerDeLaBarraSigueALaHistoria) {
  VentanaPrincipal v;
  EXPECT_FALSE(v.btnDeshacer->isEnabled());
  v.editor.establecerContenido(0, 0, "1");
  // The edit went through the editor and not through the grid, so the buttons are refreshed by
  // hand before they are read. Undoing the first entry leaves no cell at all in A1, not an empty
  // one.
  v.refrescarTodo();
  EXPECT_TRUE(v.btnDeshacer->isEnabled());
  v.btnDeshacer->click();
  EXPECT_EQ(celda(v, 0, 0), nullptr);
  EXPECT_TRUE(v.btnRehacer->isEnabled());
}

namespace {
// Receives the link in place of a mail program. QDesktopServices calls its handler through a slot
// found by name, which needs a QObject with Q_OBJECT; as the class lives in a .cpp file, the
// generated ventana_test.moc is included further down.
class CapturaUrl : public QObject {
  Q_OBJECT
public:
  QUrl ultima;
public slots:
  void abrir(const QUrl& url) { ultima = url; }
};
}  // namespace

TEST(Ventana, AvisoDeFuncionesPorVenirYEnlaceDeReporte) {
  VentanaPrincipal v;
  QString aviso;
  alAbrirseUnDialogo([&](QWidget* d) {
    aviso = textoDeCaja(d);
    pulsarBotonDeCaja(d, QMessageBox::Ok);
  });
  v.accionFiltrar->trigger();
  EXPECT_EQ(s(aviso), "El filtrado de datos llegará en una próxima versión de Hexalvina (una próxima versión).");

  CapturaUrl captura;
  QDesktopServices::setUrlHandler("mailto", &captura, "abrir");
  v.reportarProblema();
  // The handler is registered for the whole process and points to a local object. It is removed at
  // once so that later mailto links go to the platform again.
  QDesktopServices::unsetUrlHandler("mailto");
  EXPECT_EQ(s(captura.ultima.scheme()), "mailto");
  EXPECT_TRUE(captura.ultima.query(QUrl::FullyDecoded).startsWith("subject=Reporte"));
  EXPECT_TRUE(captura.ultima.query(QUrl::FullyDecoded).contains("Hexalvina"));
}

#include "ventana_test.moc"

namespace {

// Writes A1 straight into the model, with no editor and no undo history, to build files and copies
// that a window then finds on disk.
nucleo::Libro libroCon(const char* texto) {
  nucleo::Libro libro;
  libro.hoja(0).celdaMut(0, 0).tipo = nucleo::TipoCelda::Texto;
  libro.hoja(0).celdaMut(0, 0).entrada = texto;
  return libro;
}

constexpr char kVariableHijo[] = "VELMORA_HEXALVINA_HIJO";

}  // namespace

// Two "notas.hxv" in two folders: each recovers its own unsaved work, never the other's.
TEST(Ventana, DosLibrosDelMismoNombreRecuperanCadaUnoLoSuyo) {
  const QString a = documentos() + "/3A", b = documentos() + "/3B";
  QDir().mkpath(a);
  QDir().mkpath(b);
  const std::string rutaA = s(a + "/notas.hxv"), rutaB = s(b + "/notas.hxv");
  ASSERT_EQ(nucleo::Serializador::guardar(libroCon("guardado A"), rutaA), 0);
  ASSERT_EQ(nucleo::Serializador::guardar(libroCon("guardado B"), rutaB), 0);
  ASSERT_EQ(nucleo::Autosave::guardar(libroCon("sin guardar A"), nucleo::Autosave::generarRuta(rutaA)), 0);
  ASSERT_EQ(nucleo::Autosave::guardar(libroCon("sin guardar B"), nucleo::Autosave::generarRuta(rutaB)), 0);
  // Both copies were written before either is read. If their paths depended on the file name
  // alone, the copy of B would have overwritten that of A and both windows would recover the same
  // text.
  for (const auto& [ruta, esperado] : {std::pair{rutaB, "sin guardar B"}, std::pair{rutaA, "sin guardar A"}}) {
    VentanaPrincipal v;
    alAbrirseUnDialogo([](QWidget* d) { pulsarBotonDeCaja(d, QMessageBox::Yes); });
    ASSERT_TRUE(v.abrirArchivo(QString::fromStdString(ruta)));
    ASSERT_NE(celda(v, 0, 0), nullptr);
    EXPECT_EQ(celda(v, 0, 0)->entrada, esperado);
    // Recovering keeps the path of the real file, so a later save goes back to it and not to the
    // copy.
    EXPECT_EQ(v.libro.ruta, ruta);
  }
}

// Runs only as the child of the test below: a second Hexalvina holding its untitled copy.
TEST(VentanaHijo, OtraInstanciaConTrabajoSinGuardar) {
  if (!std::getenv(kVariableHijo)) GTEST_SKIP() << "only as the child of DosInstancias";
  VentanaPrincipal v;
  v.editor.establecerContenido(0, 0, "del hijo");
  ASSERT_EQ(nucleo::Autosave::guardar(v.libro, v.rutaAutosave), 0);
  std::printf("copia=%s\n", v.rutaAutosave.c_str());
  // Output to a pipe is buffered and this process does not end by itself, so without the flush the
  // parent might not see the line. It is printed after the copy is written: whoever reads the path
  // can rely on the file being there.
  std::fflush(stdout);
  for (;;) QTest::qWait(1000);
}

// A running instance's copy is neither offered nor deleted by a second one, which saves elsewhere.
TEST(Ventana, DosInstanciasNoSeTocanLasCopias) {
  QProcess hijo;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert(kVariableHijo, "1");
  hijo.setProcessEnvironment(entorno);
  hijo.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=VentanaHijo.*"});
  ASSERT_TRUE(hijo.waitForStarted(10000));
  QByteArray salida;
  // Gives the position of "copia=" once its whole line has arrived, and -1 before that. The pipe
  // can deliver the text in pieces, and a path without its newline might still be cut short.
  const auto marca = [&salida] {
    const int i = salida.indexOf("copia=");
    return i >= 0 && salida.indexOf('\n', i) > i ? i : -1;
  };
  while (marca() < 0 && hijo.waitForReadyRead(20000)) salida += hijo.readAllStandardOutput();
  ASSERT_GE(marca(), 0) << salida.constData();
  // 6 is the length of "copia=". With "xcopia=/a\n" the mark is at 1 and the newline at 9, so the
  // text starts at 7 and takes 9 - 1 - 6 = 2 characters, "/a".
  const std::string copiaHijo = salida.mid(marca() + 6, salida.indexOf('\n', marca()) - marca() - 6).toStdString();
  ASSERT_EQ(copiaHijo, nucleo::Autosave::generarRuta(""));

  bool pregunto = false;
  // Unlike alAbrirseUnDialogo this watcher goes on after an answer. It is there to catch a
  // question that should not come: it notes it and closes it, so the test fails instead of hanging
  // in the constructor.
  auto* vigia = new QTimer;
  QObject::connect(vigia, &QTimer::timeout, [&pregunto] {
    if (QWidget* d = QApplication::activeModalWidget()) {
      pregunto = true;
      pulsarBotonDeCaja(d, QMessageBox::No);
    }
  });
  vigia->start(10);
  {
    VentanaPrincipal v;
    EXPECT_FALSE(pregunto) << "the running instance's work is not offered";
    // The running child holds the first untitled path, so this window takes the one numbered 2.
    EXPECT_EQ(v.rutaAutosave, nucleo::Autosave::generarRuta("", 2));
    // The watcher has to go before nuevoLibro asks its question, or it would answer that dialog as
    // well, with a different button.
    delete vigia;
    v.editor.establecerContenido(0, 0, "nuestro");
    ASSERT_EQ(nucleo::Autosave::guardar(v.libro, v.rutaAutosave), 0);
    alAbrirseUnDialogo([](QWidget* d) { pulsarBotonDeCaja(d, QMessageBox::Discard); });
    v.nuevoLibro();  // discarding deletes only our own copy
    EXPECT_FALSE(nucleo::Autosave::hayPendiente(nucleo::Autosave::generarRuta("", 2)));
  }
  EXPECT_TRUE(nucleo::Autosave::hayPendiente(copiaHijo));
  nucleo::Libro delHijo;
  ASSERT_EQ(nucleo::Autosave::cargar(copiaHijo, delHijo), 0);
  EXPECT_EQ(delHijo.hoja(0).celda(0, 0)->entrada, "del hijo");

  // The child dies without saving: its copy is offered to the next instance.
  hijo.kill();
  // The copy is offered once its owner is no longer running, so the end of the process is awaited
  // before the next window looks for it.
  ASSERT_TRUE(hijo.waitForFinished(10000));
  alAbrirseUnDialogo([](QWidget* d) { pulsarBotonDeCaja(d, QMessageBox::Yes); });
  VentanaPrincipal tras;
  ASSERT_NE(celda(tras, 0, 0), nullptr);
  EXPECT_EQ(celda(tras, 0, 0)->entrada, "del hijo");
}

// With the cache folder unusable there is no autosave copy anywhere, and the user is told once.
TEST(Ventana, SinCarpetaPrivadaNoHayCopiaYLoDiceUnaVez) {
  // A plain file where the cache folder should be: nothing can be created beneath it. TMPDIR must
  // be set, since a std::string cannot be built from the null that getenv would give.
  const std::string archivo = std::string(std::getenv("TMPDIR")) + "/no_es_carpeta";
  std::ofstream(archivo) << "x";
  // Set before the window is built, because rutaAutosave is already decided when the constructor
  // returns. The value is not restored, so it holds for the rest of this process.
  setenv("XDG_CACHE_HOME", archivo.c_str(), 1);
  VentanaPrincipal v;
  EXPECT_EQ(v.rutaAutosave, "");
  v.editor.establecerContenido(0, 0, "1");
  v.libro.modificado = true;
  auto* tic = v.findChild<QTimer*>("autosave");
  ASSERT_NE(tic, nullptr);
  // Fires the autosave tick by name instead of waiting for its interval. timeout is a private
  // signal of QTimer, so it cannot be emitted directly from here.
  QMetaObject::invokeMethod(tic, "timeout");
  EXPECT_NE(s(v.statusBar()->currentMessage()).find("no hay una carpeta privada"), std::string::npos);
  v.statusBar()->clearMessage();
  QMetaObject::invokeMethod(tic, "timeout");
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "") << "said once";
  EXPECT_TRUE(QDir(QDir::currentPath()).entryList({"*.hxt"}).isEmpty());
}

// Without a mail program the platform refuses the link: the address is shown instead.
TEST(Ventana, ReportarUnProblemaSinCorreoMuestraLaDireccion) {
  VentanaPrincipal v;
  QString aviso;
  alAbrirseUnDialogo([&](QWidget* d) {
    aviso = textoDeCaja(d);
    pulsarBotonDeCaja(d, QMessageBox::Ok);
  });
  v.reportarProblema();
  EXPECT_NE(s(aviso).find("soporte@zorvani.example"), std::string::npos) << s(aviso);
}

// A new workbook, another sheet or an opened file starts at A1 in view, wherever the old one was.
TEST(Ventana, UnLibroOUnaHojaNuevaSeMuestraDesdeArriba) {
  VentanaPrincipal v;
  v.resize(1000, 700);
  v.show();
  // The asserts make sure the view really scrolled away. Without them a jump that moved nothing
  // would let the checks for a view back at the top pass on their own.
  const auto irAZ100 = [&v] {
    v.cuadroNombre->setText("Z100");
    v.saltarAReferencia();
    ASSERT_GT(v.hoja->horizontalScrollBar()->value(), 0);
    ASSERT_GT(v.hoja->verticalScrollBar()->value(), 0);
  };
  const auto enA1 = [&v](const char* cuando) {
    EXPECT_EQ(v.hoja->horizontalScrollBar()->value(), 0) << cuando;
    EXPECT_EQ(v.hoja->verticalScrollBar()->value(), 0) << cuando;
    EXPECT_EQ(v.editor.filaActiva, 0) << cuando;
    EXPECT_EQ(v.cuadroNombre->text(), "A1") << cuando;
  };
  irAZ100();
  v.nuevoLibro();
  enA1("new workbook");
  irAZ100();
  v.agregarHoja();
  enA1("added sheet");
  irAZ100();
  v.cambiarHoja(0);
  enA1("switched sheet");
  const QString ruta = documentos() + "/vista.hxv";
  ASSERT_EQ(nucleo::Serializador::guardar(libroCon("x"), ruta.toStdString()), 0);
  irAZ100();
  // Leaves nothing to save, so opening the file is expected to go through without a question; no
  // answer is armed.
  v.libro.modificado = false;
  ASSERT_TRUE(v.abrirArchivo(ruta));
  enA1("opened file");
}

// The file named on the command line after a crash: the recovered work is asked about first, and
// a folder or a FIFO gets the loader's message instead of being ignored.
TEST(Ventana, ElArchivoDeLaLineaDeComandosTrasUnaCaida) {
  ASSERT_EQ(nucleo::Autosave::guardar(libroCon("recuperado"), nucleo::Autosave::generarRuta("")), 0);
  const QString ruta = documentos() + "/otro.hxv";
  ASSERT_EQ(nucleo::Serializador::guardar(libroCon("del archivo"), ruta.toStdString()), 0);
  alAbrirseUnDialogo([](QWidget* d) { pulsarBotonDeCaja(d, QMessageBox::Yes); });
  VentanaPrincipal v;
  ASSERT_EQ(celda(v, 0, 0)->entrada, "recuperado");
  QString pregunta;
  alAbrirseUnDialogo([&](QWidget* d) {
    pregunta = textoDeCaja(d);
    pulsarBotonDeCaja(d, QMessageBox::Cancel);
  });
  v.abrirDesdeLineaDeComandos(ruta);
  EXPECT_FALSE(pregunta.isEmpty());
  EXPECT_EQ(celda(v, 0, 0)->entrada, "recuperado") << "cancel keeps the recovered work";
  EXPECT_TRUE(nucleo::Autosave::hayPendiente(v.rutaAutosave));

  const std::string fifo = s(documentos()) + "/tuberia.hxv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const QString& malo : {documentos(), QString::fromStdString(fifo)}) {
    QString aviso;
    // With nothing to save, the one dialog expected is the loader's message, which is what the
    // single armed answer can press. Opening a FIFO for reading normally waits for a writer, so
    // the loader has to refuse it without getting stuck there.
    v.libro.modificado = false;
    alAbrirseUnDialogo([&](QWidget* d) {
      aviso = textoDeCaja(d);
      pulsarBotonDeCaja(d, QMessageBox::Ok);
    });
    v.abrirDesdeLineaDeComandos(malo);
    EXPECT_EQ(s(aviso), "No se pudo abrir el archivo. Puede estar dañado o no ser un libro de Hexalvina.") << s(malo);
  }
}

// On a 1024 × 600 netbook screen the window fits and every toolbar button can be scrolled to.
TEST(Ventana, CabeEnUnaPantallaDe1024YCadaBotonSeAlcanza) {
  VentanaPrincipal v;
  v.resize(1024, 600);
  v.show();
  // Lets the pending layout happen first; the sizes measured below would otherwise be those from
  // before it.
  QApplication::processEvents();
  EXPECT_LE(v.minimumSizeHint().width(), 1024);
  EXPECT_LE(v.width(), 1024);
  auto* area = v.barra->findChild<QScrollArea*>("barra_desplazable");
  ASSERT_NE(area, nullptr);
  const auto botones = area->widget()->findChildren<QToolButton*>();
  ASSERT_FALSE(botones.isEmpty());
  for (QToolButton* b : botones) {
    area->ensureWidgetVisible(b, 0, 0);
    QApplication::processEvents();
    // Button and scroll area sit at different depths of the widget tree, so both rectangles are
    // turned into window coordinates before they are compared. Containment asks for the whole
    // button to be visible, not just an edge.
    const QRect enVentana(b->mapTo(&v, QPoint(0, 0)), b->size());
    const QRect visible(area->viewport()->mapTo(&v, QPoint(0, 0)), area->viewport()->size());
    EXPECT_TRUE(visible.contains(enVentana)) << s(b->toolTip()) << " at " << enVentana.x();
    EXPECT_TRUE(v.rect().contains(enVentana)) << s(b->toolTip());
  }
}

// A 10 MB sheet name (the file allows 16 MiB) shows elided in its tab, the name in the tooltip
// (bounded too); laying the whole name out made every refresh, edit and undo cost seconds.
TEST(Ventana, UnNombreDeHojaEnormeSeMuestraAcortado) {
  VentanaPrincipal v;
  v.resize(1000, 700);
  v.show();
  // 10 << 20 is 10,485,760 characters. The accented start checks that shortening counts characters
  // and does not split a UTF-8 sequence.
  const std::string enorme = "Ñandú " + std::string(10 << 20, 'x');
  v.libro.hoja(0).nombre = enorme;
  v.agregarHoja();
  v.refrescarTodo();
  const QString pestana = v.pestanas->tabText(0);
  EXPECT_LE(pestana.size(), 32);
  EXPECT_TRUE(pestana.startsWith(QString::fromUtf8("Ñandú xx")));
  EXPECT_TRUE(pestana.endsWith(QChar(0x2026)));
  EXPECT_LE(v.pestanas->tabToolTip(0).size(), 2001);
  EXPECT_TRUE(v.pestanas->tabToolTip(0).startsWith(QString::fromUtf8("Ñandú xxxxxxxx")));
  EXPECT_LT(v.pestanas->tabRect(0).width(), v.width() / 2) << "the tab never covers the grid";
  // A name that fits is shown whole and gets no tooltip, so the shortening leaves ordinary tabs as
  // they were.
  EXPECT_EQ(s(v.pestanas->tabText(1)), v.libro.hoja(1).nombre) << "short names unchanged";
  EXPECT_TRUE(v.pestanas->tabToolTip(1).isEmpty());
}

// A FIFO at the autosave path used to stop the program before its window ever showed: it is no
// pending work. Run apart, so a hang shows as a signal.
TEST(Ventana, UnaTuberiaEnLaRutaDeLaCopiaNoDetieneElArranque) {
  ASSERT_EQ(mkfifo(nucleo::Autosave::generarRuta("").c_str(), 0600), 0);
  // A result of 1 would mean that the window started with modified work, that is, that the FIFO
  // had been taken for a copy to recover.
  const prueba::FinHijo fin = prueba::enHijoLimitado(
      [] {
        VentanaPrincipal v;
        return v.libro.modificado ? 1 : 0;
      },
      0, 10);
  EXPECT_TRUE(fin.termino()) << "signal " << fin.senal;
  EXPECT_EQ(fin.codigo, 0);
}

namespace {

// A teacher's block as one window shows it: currency with 0 decimals, thousands, a percentage
// with 1 decimal, a date and a General average, each with its shown text.
struct CeldaNotas {
  int fila, col;
  const char* entrada;
  nucleo::FormatoNumero formato;
  int decimales;
  bool miles;
  const char* mostrado;
};
// Positions count from A1 when filling and from D10 when checking the paste. The General average
// shows ten significant digits although decimales is 2; the field is compared after the paste all
// the same.
const CeldaNotas kNotas[] = {
    {0, 0, "2000", nucleo::FormatoNumero::Moneda, 0, true, "$ 2.000"},
    {0, 1, "12500", nucleo::FormatoNumero::Moneda, 0, true, "$ 12.500"},
    {1, 0, "1234567,5", nucleo::FormatoNumero::Numero, 2, true, "1.234.567,50"},
    {1, 1, "12,5%", nucleo::FormatoNumero::Porcentaje, 1, false, "12,5%"},
    {2, 0, "5/3/24", nucleo::FormatoNumero::Fecha, 2, false, "05/03/2024"},
    {2, 1, "14,2857142857", nucleo::FormatoNumero::General, 2, false, "14,28571429"},
};
// The shown texts of kNotas in row order, a tab between columns and a newline between rows, with
// none at the end. It has to change together with kNotas.
const char kTextoNotas[] = "$ 2.000\t$ 12.500\n1.234.567,50\t12,5%\n05/03/2024\t14,28571429";

// The format is written after the entry, so it stands whatever format the entry itself may have
// set. It is written to sheet 0 directly, so that sheet must be the active one. The block A1:B3 is
// left selected, ready to copy.
void llenarNotas(VentanaPrincipal& v) {
  for (const CeldaNotas& c : kNotas) {
    v.editor.establecerContenido(c.fila, c.col, c.entrada);
    nucleo::Formato& f = v.libro.hoja(0).celdaMut(c.fila, c.col).formato;
    f.formatoNumero = c.formato;
    f.decimales = uint8_t(c.decimales);
    f.miles = c.miles;
  }
  v.editor.seleccionar(0, 0);
  v.editor.extender(2, 1);
}

// The pasted block at D10 holds the copied values and formats, and shows the same texts.
void comprobarNotasEnD10(VentanaPrincipal& v) {
  for (const CeldaNotas& c : kNotas) {
    const nucleo::Celda* pegada = celda(v, 9 + c.fila, 3 + c.col);
    ASSERT_NE(pegada, nullptr) << c.mostrado;
    double numero = 0;
    // The expected number is worked out from the typed entry, read as a date if parsearFecha takes
    // it and as a typed number otherwise. It does not come from the source cell, so a value spoilt
    // before copying would show up too.
    if (!nucleo::parsearFecha(c.entrada, numero)) ASSERT_TRUE(nucleo::parsearNumeroUsuario(c.entrada, numero));
    EXPECT_EQ(pegada->numero, numero) << c.mostrado;
    EXPECT_EQ(pegada->formato.formatoNumero, c.formato) << c.mostrado;
    EXPECT_EQ(pegada->formato.decimales, c.decimales) << c.mostrado;
    EXPECT_EQ(pegada->formato.miles, c.miles) << c.mostrado;
    EXPECT_EQ(nucleo::textoVisible(nucleo::Valor::deNumero(pegada->numero), pegada->formato), c.mostrado);
  }
}

// Its value chooses the role of the child: "copia" copies and waits, a different value pastes.
// Without the variable the child test skips itself.
constexpr char kVariablePortapapeles[] = "VELMORA_HEXALVINA_PORTAPAPELES";

}  // namespace

// Copied in one window and pasted in another: the cells come back with their values and formats
// ("$ 12.500" read back as text would be 12,5); other programs still get the shown texts.
TEST(Ventana, CopiarYPegarEntreDosVentanasDevuelveLosMismosValores) {
  VentanaPrincipal origen, destino;
  llenarNotas(origen);
  origen.hoja->copiar();
  EXPECT_EQ(s(QApplication::clipboard()->text()), kTextoNotas);
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(interfaz::WidgetHoja::kTipoCeldas));
  destino.editor.seleccionar(9, 3);
  destino.hoja->pegar();
  comprobarNotasEnD10(destino);
  // Six cells were pasted with their formats and the history holds a single entry, so one undo
  // takes back the whole block.
  EXPECT_EQ(destino.editor.pilaDeshacer.size(), 1u) << "one undo step";

  // Plain text from another program is still read as typed text.
  QApplication::clipboard()->setText("1.234,5\tx");
  destino.editor.seleccionar(20, 0);
  destino.hoja->pegar();
  EXPECT_EQ(celda(destino, 20, 0)->numero, 1234.5);
  EXPECT_EQ(celda(destino, 20, 1)->entrada, "x");
  // Our format with bytes that are no copy: the plain text beside them is pasted.
  auto* ajeno = new QMimeData;
  ajeno->setText("7");
  // The length is given explicitly: 4 letters, the byte after them and the 7 letters of "garbage"
  // make 12. The escape ends after 01 because "g" is not a hexadecimal digit.
  ajeno->setData(interfaz::WidgetHoja::kTipoCeldas, QByteArray("HXPP\x01garbage", 12));
  // The clipboard takes ownership of ajeno, so it is not deleted here.
  QApplication::clipboard()->setMimeData(ajeno);
  destino.editor.seleccionar(30, 0);
  destino.hoja->pegar();
  EXPECT_EQ(celda(destino, 30, 0)->numero, 7);
}

// The two halves of the test below, each run as its own program on one X display.
TEST(VentanaHijo, CopiaOPegaParaOtroProceso) {
  const char* papel = std::getenv(kVariablePortapapeles);
  if (!papel) GTEST_SKIP() << "only as a child of CopiarYPegarEntreDosProcesos";
  if (std::string(papel) == "copia") {
    VentanaPrincipal v;
    llenarNotas(v);
    v.hoja->copiar();
    std::printf("copiado\n");
    std::fflush(stdout);
    for (;;) QTest::qWait(1000);  // the clipboard's owner answers until it is ended
  }
  // The pasting half starts the copying one and pastes once it has copied.
  QProcess copia;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  // The child runs this same test, and the changed role sends it into the copying branch, so the
  // chain stops at one more process. The rest of the environment is passed on, which puts both
  // halves on the same display.
  entorno.insert(kVariablePortapapeles, "copia");
  copia.setProcessEnvironment(entorno);
  copia.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=VentanaHijo.CopiaOPegaParaOtroProceso"});
  ASSERT_TRUE(copia.waitForStarted(10000));
  QByteArray salida;
  while (!salida.contains("copiado\n") && copia.waitForReadyRead(30000)) salida += copia.readAllStandardOutput();
  ASSERT_TRUE(salida.contains("copiado\n")) << salida.constData() << copia.readAllStandardError().constData();
  VentanaPrincipal v;
  EXPECT_EQ(s(QApplication::clipboard()->text()), kTextoNotas) << "others get the shown texts";
  v.editor.seleccionar(9, 3);
  v.hoja->pegar();
  comprobarNotasEnD10(v);
  copia.kill();
  copia.waitForFinished(10000);
}

// Two Hexalvina programs, as a teacher runs them: the X clipboard carries the cells from one
// process to the other (the offscreen platform keeps a clipboard per process, hence the X server).
TEST(Ventana, CopiarYPegarEntreDosProcesos) {
  if (QStandardPaths::findExecutable("xvfb-run").isEmpty()) GTEST_SKIP() << "xvfb-run is missing";
  QProcess pega;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert(kVariablePortapapeles, "pega");
  entorno.insert("QT_QPA_PLATFORM", "xcb");
  pega.setProcessEnvironment(entorno);
  pega.setProcessChannelMode(QProcess::MergedChannels);
  pega.start("xvfb-run", {"-a", "-s", "-screen 0 1280x800x24", QCoreApplication::applicationFilePath(),
                          "--gtest_filter=VentanaHijo.CopiaOPegaParaOtroProceso"});
  ASSERT_TRUE(pega.waitForStarted(10000));
  ASSERT_TRUE(pega.waitForFinished(90000));
  const QByteArray salida = pega.readAll();
  EXPECT_EQ(pega.exitCode(), 0) << salida.constData();
  // The exit code is not enough, because a skipped test also ends with 0. The line with one passed
  // test shows that the pasting half really ran.
  EXPECT_TRUE(salida.contains("[  PASSED  ] 1 test")) << salida.constData();
}

// A typed number with one dot and three digits is read as a decimal, as typing reads one dot; the
// status bar says what it was read as and how to type a thousand. Other entries get no word.
TEST(Ventana, UnPuntoSeguidoDeTresCifrasDiceComoSeLeyo) {
  struct Caso {
    const char* texto;
    const char* aviso;
  } casos[] = {
      {"1.500", "Se leyó 1,5 (un solo punto es la coma decimal). Para miles, escribí 1500 o 1.500,00."},
      {"$ 1.500", "Se leyó $ 1,5 (un solo punto es la coma decimal). Para miles, escribí $ 1500 o $ 1.500,00."},
      {"1.5", ""},
      {"1.234,5", ""},
      {"1500", ""},
  };
  VentanaPrincipal v;
  v.show();
  for (const Caso& c : casos) {
    // Cleared before each entry, so a hint left by the previous case cannot be mistaken for one
    // about this entry, nor spoil a case that expects none.
    v.statusBar()->clearMessage();
    escribirEnCelda(v, QString::fromUtf8(c.texto));
    EXPECT_EQ(s(v.statusBar()->currentMessage()), c.aviso) << c.texto;
  }
  EXPECT_EQ(celda(v, 0, 0)->numero, 1.5) << "typing keeps reading one dot as a decimal point";
}

// The recovery question names the work and when it was autosaved, and is asked over the shown
// window: at start-up (untitled) and for the file named on the command line.
TEST(Ventana, LaPreguntaDeRecuperacionNombraElTrabajoYSaleSobreLaVentana) {
  const QDateTime cuando(QDate(2026, 3, 9), QTime(7, 45));
  const auto copiaDe = [&](const std::string& ruta) {
    const std::string copia = nucleo::Autosave::generarRuta(ruta);
    ASSERT_EQ(nucleo::Autosave::guardar(libroCon("sin guardar"), copia), 0);
    // The time is set after the copy is written, because writing would replace it with the current
    // one. The question has to show this file time, which makes its text predictable.
    QFile f(QString::fromStdString(copia));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(cuando, QFileDevice::FileModificationTime));
  };
  struct Pregunta {
    QString texto;
    bool sobreLaVentana = false;
  };
  const auto anotar = [](Pregunta& p) {
    alAbrirseUnDialogo([&p](QWidget* d) {
      p.texto = textoDeCaja(d);
      QWidget* padre = d->parentWidget();
      // A parent alone is not enough: the window must be visible and its native window exposed, or
      // the question would appear with nothing behind it. windowHandle() is null until the native
      // window exists, so it is tested first.
      p.sobreLaVentana = qobject_cast<VentanaPrincipal*>(padre) && padre->isVisible() &&
                         padre->windowHandle() && padre->windowHandle()->isExposed();
      pulsarBotonDeCaja(d, QMessageBox::No);
    });
  };
  copiaDe("");
  Pregunta alArrancar;
  anotar(alArrancar);
  VentanaPrincipal v;
  EXPECT_EQ(s(alArrancar.texto),
            "Se encontró trabajo sin guardar de una sesión anterior: un libro sin título, guardado "
            "automáticamente el 09/03/2026 a las 07:45.\n¿Querés recuperarlo?");
  EXPECT_TRUE(alArrancar.sobreLaVentana);

  const QString ruta = documentos() + "/notas 3A.hxv";
  ASSERT_EQ(nucleo::Serializador::guardar(libroCon("guardado"), ruta.toStdString()), 0);
  copiaDe(ruta.toStdString());
  // Answering No above deleted the untitled copy, so this window starts without a question and the
  // next one to appear is about the file.
  VentanaPrincipal deLaLinea;  // as at start-up: the file is opened once the window is shown
  deLaLinea.showMaximized();
  Pregunta delArchivo;
  anotar(delArchivo);
  deLaLinea.abrirDesdeLineaDeComandos(ruta);
  EXPECT_EQ(s(delArchivo.texto),
            "Se encontró trabajo sin guardar de una sesión anterior: «notas 3A.hxv», guardado "
            "automáticamente el 09/03/2026 a las 07:45.\n¿Querés recuperarlo?");
  EXPECT_TRUE(delArchivo.sobreLaVentana);
}

// The toolbar scrolls sideways in a narrow window: the ordinary mouse wheel moves it too. Its
// buttons leave the wheel to it (a real wheel event goes on to the parents a button ignores).
TEST(Ventana, LaRuedaDelRatonDesplazaLaBarraQueNoCabe) {
  VentanaPrincipal v;
  // Lifts the minimum width so that the resize can go below it; the toolbar has to overflow or
  // there would be nothing to scroll.
  v.setMinimumWidth(0);
  v.resize(700, 600);
  v.show();
  QApplication::processEvents();
  auto* area = v.barra->findChild<QScrollArea*>("barra_desplazable");
  ASSERT_NE(area, nullptr);
  QScrollBar* lateral = area->horizontalScrollBar();
  ASSERT_GT(lateral->maximum(), 0) << "the toolbar overflows at 700 px";
  // Sends one notch of the wheel, 120 units, to the middle of a widget, a negative turn being
  // towards the user. The result tells whether the event was accepted, and False on a button means
  // it left the wheel to its parents.
  const auto girar = [](QWidget* debajo, int giro) {
    const QPointF punto(debajo->width() / 2.0, debajo->height() / 2.0);
    QWheelEvent e(punto, debajo->mapToGlobal(punto), {}, {0, giro}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(debajo, &e);
    return e.isAccepted();
  };
  for (QToolButton* boton : area->widget()->findChildren<QToolButton*>())
    if (boton->isEnabled()) EXPECT_FALSE(girar(boton, -120)) << s(boton->toolTip());
  EXPECT_EQ(lateral->value(), 0);
  girar(area->viewport(), -120);
  const int avanzado = lateral->value();
  EXPECT_GT(avanzado, 0);
  girar(area->viewport(), 120);
  EXPECT_LT(lateral->value(), avanzado);
}

// ---- Work between windows: crashed copies, files changed on disk, files that do not open ----

namespace {

constexpr char kVariableCaida[] = "VELMORA_HEXALVINA_CAIDA";

// Reads A1 back from a file. A file that does not load and one without A1 both give "(ilegible)",
// which equals no expected text, so the comparison fails with a readable value.
std::string entradaEn(const QString& ruta) {
  nucleo::Libro leido;
  if (nucleo::Serializador::cargar(s(ruta), leido) != 0 || !leido.hoja(0).celda(0, 0)) return "(ilegible)";
  return leido.hoja(0).celda(0, 0)->entrada;
}

}  // namespace

// Runs only as the child of the test below: two untitled windows with unsaved work, then killed.
TEST(VentanaHijo, DosVentanasSinTituloConTrabajo) {
  if (!prueba::InstanciaHija::soyLaHija(kVariableCaida)) GTEST_SKIP() << "only as the child of CadaCopia…";
  VentanaPrincipal primera, segunda;
  // Both windows live in one process and take the first and second untitled paths in the order
  // they were built. The autosave ticks are fired in the same order, which makes the second copy
  // the newer one.
  for (const auto& [v, texto] : {std::pair{&primera, "primera"}, std::pair{&segunda, "segunda"}}) {
    v->editor.establecerContenido(0, 0, texto);
    v->libro.modificado = true;
    QMetaObject::invokeMethod(v->findChild<QTimer*>("autosave"), "timeout");
  }
  prueba::InstanciaHija::listoYEsperar();
}

// Two untitled windows killed: one start offers the newer copy, the next start the other one, the
// third nothing. Before, the second window's copy was never offered again.
TEST(Ventana, CadaCopiaSinTituloDeUnaCaidaSeOfreceEnUnArranque) {
  const std::string copia1 = nucleo::Autosave::generarRuta("", 1), copia2 = nucleo::Autosave::generarRuta("", 2);
  // The second window wrote last.
  ASSERT_TRUE(prueba::InstanciaHija::caida("VentanaHijo.DosVentanasSinTituloConTrabajo", kVariableCaida, {copia1, copia2}));
  // The newest copy comes first. The null at the end stands for a start with nothing to offer.
  const char* recuperados[] = {"segunda", "primera", nullptr};
  for (const char* recuperado : recuperados) {
    // Armed before the window because the constructor asks. In the last round the answer has to
    // remain unused, which is how the absence of a question is noticed.
    RespuestasDialogos r({RespuestasDialogos::boton(QMessageBox::Yes)});
    VentanaPrincipal v;
    if (!recuperado) {
      EXPECT_FALSE(r.todasUsadas()) << "nothing left to offer";
      EXPECT_EQ(celda(v, 0, 0), nullptr);
      break;
    }
    ASSERT_TRUE(r.todasUsadas()) << "offered: " << recuperado;
    ASSERT_NE(celda(v, 0, 0), nullptr);
    EXPECT_EQ(celda(v, 0, 0)->entrada, recuperado);
    // Saved and closed: that copy goes, the other one waits for the next start.
    v.libro.ruta = s(documentos() + "/" + recuperado + ".hxv");
    ASSERT_TRUE(v.guardarLibro());
    EXPECT_TRUE(v.close());
  }
  EXPECT_FALSE(nucleo::Autosave::hayPendiente(copia1));
  EXPECT_FALSE(nucleo::Autosave::hayPendiente(copia2));
}

// "curso1/notas.hxv" saved by another program after this window opened it: saving asks first, and
// each answer leaves on disk what it says.
TEST(Ventana, UnLibroCambiadoEnElDiscoSePreguntaAntesDeGuardarEncima) {
  QDir().mkpath(documentos() + "/curso1");
  const QString ruta = documentos() + "/curso1/notas.hxv", otro = documentos() + "/curso1/notas de Ana.hxv";
  const QString ajena = documentos() + "/de otra ventana.hxv";
  ASSERT_EQ(nucleo::Serializador::guardar(libroCon("Gabi 10"), s(ajena)), 0);
  using R = RespuestasDialogos;
  // respuestas lists the answers in the order the dialogs open, so saving under another name needs
  // two. enElArchivo is what the original file must hold afterwards, and "Gabi 10" there means the
  // other program's work survived.
  const struct {
    const char* caso;
    std::deque<R::Respuesta> respuestas;
    bool guardado;
    const char* enElArchivo;
    const char* enOtroNombre;  // nullptr: none written
  } casos[] = {
      {"overwrite", {R::botonConTexto("Reemplazar")}, true, "nuestro", nullptr},
      {"save as", {R::botonConTexto(QString::fromUtf8("Guardar como…")), R::archivo(otro)}, true, "Gabi 10", "nuestro"},
      {"cancel", {R::boton(QMessageBox::Cancel)}, false, "Gabi 10", nullptr},
  };
  for (const auto& c : casos) {
    QFile::remove(otro);
    ASSERT_EQ(nucleo::Serializador::guardar(libroCon("original"), s(ruta)), 0);
    VentanaPrincipal v;
    ASSERT_TRUE(v.abrirArchivo(ruta));
    // A separate process replaces the content after the window has read it, as another program
    // would. QFile::copy would not serve, since it refuses a target that already exists.
    ASSERT_EQ(QProcess::execute("cp", {ajena, ruta}), 0);
    v.editor.establecerContenido(0, 0, "nuestro");
    v.libro.modificado = true;
    R r(c.respuestas);
    EXPECT_EQ(v.guardarLibro(), c.guardado) << c.caso;
    EXPECT_TRUE(r.todasUsadas()) << c.caso;
    ASSERT_FALSE(r.textos.empty()) << c.caso;
    EXPECT_EQ(s(r.textos[0]), "«notas.hxv» cambió en el disco desde que lo abriste o guardaste en esta ventana: "
                              "quizás lo guardaron desde otra ventana.\nSi lo reemplazás, se pierde lo que tiene ahora. "
                              "¿Qué querés hacer?")
        << c.caso;
    EXPECT_EQ(entradaEn(ruta), c.enElArchivo) << c.caso;
    EXPECT_EQ(QFile::exists(otro), c.enOtroNombre != nullptr) << c.caso;
    if (c.enOtroNombre) {
      EXPECT_EQ(entradaEn(otro), c.enOtroNombre) << c.caso;
      EXPECT_EQ(v.libro.ruta, s(otro)) << c.caso;
    }
    EXPECT_EQ(v.libro.modificado, !c.guardado) << c.caso;
    // What this window saved is now what it knows: saving again asks nothing.
    if (c.guardado) EXPECT_TRUE(v.guardarLibro()) << c.caso;
    v.libro.modificado = false;
  }
}

// Ctrl+S over a workbook marked read-only replaces nothing: the user is told and offered
// "Guardar como".
TEST(Ventana, GuardarSobreUnLibroDeSoloLecturaSeRehusaYOfreceGuardarComo) {
  const QString ruta = documentos() + "/entregado.hxv";
  ASSERT_EQ(nucleo::Serializador::guardar(libroCon("entregado"), s(ruta)), 0);
  // The mode protects the file and not its folder, where a new file could still be written and
  // renamed over this one. The refusal therefore has to come from looking at the mark, not from
  // waiting for a write to fail.
  ASSERT_EQ(chmod(s(ruta).c_str(), 0444), 0);
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray antes = f.readAll();
  f.close();
  VentanaPrincipal v;
  ASSERT_TRUE(v.abrirArchivo(ruta));
  v.show();
  QApplication::setActiveWindow(&v);
  // Ctrl+S is delivered as a shortcut, which needs the window to be the active one; a key sent
  // earlier could go unanswered.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
  v.editor.establecerContenido(0, 0, "cambiado");
  v.libro.modificado = true;
  RespuestasDialogos r({RespuestasDialogos::boton(QMessageBox::Cancel)});
  QTest::keyClick(&v, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(r.todasUsadas());
  EXPECT_EQ(s(r.textos[0]), "«entregado.hxv» es de solo lectura: no se puede reemplazar.\n"
                            "¿Querés guardar tu trabajo con otro nombre?");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The bytes are compared and not the cells, so even a rewrite with the same content in another
  // form would be noticed.
  EXPECT_EQ(f.readAll(), antes);
  EXPECT_TRUE(v.libro.modificado);
  EXPECT_EQ(QFileInfo(ruta).permissions() & QFile::WriteOwner, 0) << "still read-only";

  const QString copia = documentos() + "/mi copia.hxv";
  RespuestasDialogos como({RespuestasDialogos::botonConTexto(QString::fromUtf8("Guardar como…")),
                           RespuestasDialogos::archivo(copia)});
  EXPECT_TRUE(v.guardarLibro());
  EXPECT_EQ(entradaEn(copia), "cambiado");
  EXPECT_EQ(v.libro.ruta, s(copia));
}

// A file named on the command line that is missing, a folder or a FIFO: the message, then the
// empty untitled workbook.
TEST(Ventana, UnArchivoDeLaLineaDeComandosQueNoSeAbreSeDiceYQuedaElLibroVacio) {
  const std::string fifo = s(documentos()) + "/tuberia.hxv";
  // mkfifo fails if the name is taken, and another test here uses the same one, so the documents
  // folder must not carry files over from that test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const QString& malo : {documentos() + "/falta.hxv", documentos(), QString::fromStdString(fifo)}) {
    VentanaPrincipal v;
    // One answer is armed and it presses Ok, so the loader's message must be the first dialog to
    // open; a question before it would have no such button to press.
    RespuestasDialogos r({RespuestasDialogos::boton(QMessageBox::Ok)});
    v.abrirDesdeLineaDeComandos(malo);
    ASSERT_TRUE(r.todasUsadas()) << s(malo);
    EXPECT_EQ(s(r.textos[0]), "No se pudo abrir el archivo. Puede estar dañado o no ser un libro de Hexalvina.") << s(malo);
    EXPECT_TRUE(v.libro.ruta.empty());
    EXPECT_FALSE(v.libro.modificado);
    EXPECT_EQ(celda(v, 0, 0), nullptr);
    EXPECT_EQ(s(v.windowTitle()), "Sin título — Hexalvina");
  }
}
