/*
 * Drives the main window's PDF and video export and its PowerPoint import through their dialogs,
 * then checks the files, the status message and the document. A command blocks while a dialog is
 * open, so the answers are queued before it is called, and helpers build them as steps for dialogs
 * that come one after another. The import tests also check that cancelling changes nothing, that
 * pictures keep their pixel size, and that a replaced document starts at time zero with its own
 * autosave copy.
 */
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <functional>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QApplication>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "imagenes/imagenes.h"
#include "importacion/pptx.h"
#include "interfaz/barra_tiempo.h"
#include "interfaz/ventana.h"
#include "nucleo/serializador.h"
#include "shared/tests/soporte/dialogos.h"

using interfaz::VentanaPrincipal;

namespace {

// Answers the save or open dialog with `ruta`; `alReemplazar` answers a question about replacing.
void responderArchivo(const QString& ruta) {
  // Arm this before the command, which the dialog blocks until it is answered. The path is
  // captured by value because the handler runs after this function has returned.
  prueba::alAbrirseUnDialogo([ruta](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    prueba::aceptarArchivo(dialogo, ruta);
  });
}

std::string s(const QString& q) { return q.toStdString(); }

}  // namespace

TEST(Exportar, PdfConExtensionDelDialogoYPreguntaAlReemplazar) {
  VentanaPrincipal v;
  v.insertarTexto(nucleo::RolTexto::Titulo1);
  const QString carpeta = QDir::tempPath();
  responderArchivo(carpeta + "/clase");
  v.exportarPdf();
  EXPECT_TRUE(QFile::exists(carpeta + "/clase.pdf"));
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "PDF exportado");
  QFile pdf(carpeta + "/clase.pdf");
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
  pdf.close();
  // The same name again: the dialog asks; No leaves the file alone.
  const qint64 tam = QFileInfo(carpeta + "/clase.pdf").size();
  // Cut to 3 bytes, the file shows by its size whether the export wrote over it.
  QFile::resize(carpeta + "/clase.pdf", 3);
  prueba::alAbrirseUnDialogo([&](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    // The answer to the replace question is set up before the name is accepted, since accepting
    // raises the question. After No the file dialog may stay open, and rejecting it lets the
    // export return.
    prueba::responderCaja(QMessageBox::No);
    prueba::aceptarArchivo(dialogo, carpeta + "/clase");
    if (dialogo->isVisible()) dialogo->reject();
  });
  v.exportarPdf();
  EXPECT_EQ(QFileInfo(carpeta + "/clase.pdf").size(), 3) << "not replaced unasked";
  EXPECT_GT(tam, 3);
  // A name in capitals keeps it.
  responderArchivo(carpeta + "/OTRA.PDF");
  // The extension counts whatever its case, so no second .pdf is added.
  v.exportarPdf();
  EXPECT_TRUE(QFile::exists(carpeta + "/OTRA.PDF"));
  v.presentacion.modificado = false;
}

TEST(Exportar, VideoAvisaLosClipsSinDatos) {
  VentanaPrincipal v;
  v.presentacion.diapositivas[0].duracion = 1;
  nucleo::ClipAudio vacio;
  // The markup in the name must reach the message as plain characters, as the text expected below
  // has it. The clip has no data, so it is left out, but the video is still made.
  vacio.nombre = "<b>voz</b>.wav";
  vacio.duracion = 1;
  v.presentacion.canales[0].clips.push_back(vacio);
  const QString ruta = QDir::tempPath() + "/clase.mp4";
  QString aviso;
  prueba::alAbrirseUnDialogo([&](QWidget* d) {
    prueba::responderCaja(QMessageBox::Ok, &aviso);
    prueba::aceptarArchivo(qobject_cast<QFileDialog*>(d), QDir::tempPath() + "/clase");
  });
  v.exportarVideo();
  EXPECT_EQ(s(aviso), "Estos clips de audio no tienen datos y se omitirán:\n· <b>voz</b>.wav");
  EXPECT_TRUE(QFile::exists(ruta));
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "Video exportado");
  v.presentacion.modificado = false;
}

// Answers the next dialogs in turn, one step each.
void enOrden(std::vector<std::function<void(QWidget*)>> pasos, size_t i = 0) {
  // Each step arms the one after it before running itself, because its own click may open the next
  // dialog before it returns. With steps A, B and C, A's dialog appears, B's handler is set, and
  // then A is answered. The steps are copied into the handler, which outlives this call. List them
  // in the order the dialogs come, as `boton` and `archivo` fail on the wrong kind.
  if (i >= pasos.size()) return;
  prueba::alAbrirseUnDialogo([pasos, i](QWidget* d) {
    enOrden(pasos, i + 1);
    pasos[i](d);
  });
}

// Clicks the given button of a message box; when `texto` is set it first stores title and text
// joined by a bar, as in "Garuna|No se pudo abrir el archivo.". The string has to outlive the
// dialog.
std::function<void(QWidget*)> boton(QMessageBox::StandardButton b, QString* texto = nullptr) {
  return [b, texto](QWidget* d) {
    auto* caja = qobject_cast<QMessageBox*>(d);
    ASSERT_NE(caja, nullptr);
    if (texto) *texto = caja->windowTitle() + "|" + caja->text();
    caja->button(b)->click();
  };
}

// An empty path stands for the user cancelling the file dialog.
std::function<void(QWidget*)> archivo(const QString& ruta) {
  return [ruta](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    if (ruta.isEmpty()) dialogo->reject();
    else prueba::aceptarArchivo(dialogo, ruta);
  };
}

TEST(Importar, PreguntasInformeYCopiaSinTitulo) {
  const QString datos = QString(VELMORA_DATOS);
  const QString texto = QDir::tempPath() + "/no_es_zip.pptx";
  {
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("esto no es un zip");
  }
  // A named file open first: the imported document must not autosave over its copy.
  const QString nombrado = QDir::tempPath() + "/clase.grz";
  {
    nucleo::Presentacion previa;
    previa.agregarDiapositiva();
    ASSERT_EQ(nucleo::Serializador::guardar(previa, nombrado.toStdString()), 0);
  }
  VentanaPrincipal v;
  ASSERT_TRUE(v.cargarArchivo(nombrado));
  // The shape leaves an unsaved, undoable change, so the import asks about discarding and
  // `intacto` has something to find missing.
  v.insertarForma(nucleo::TipoForma::Circulo);
  // What a cancelled or failed import must leave as it was: the two slides (a new document has
  // one, plus the one added), the circle, the undo history and the path.
  auto intacto = [&](const char* caso) {
    EXPECT_EQ(v.presentacion.diapositivas.size(), 2u) << caso;
    EXPECT_EQ(v.presentacion.diapositivas[0].elementos.size(), 1u) << caso;
    EXPECT_TRUE(v.editor.historial.puedeDeshacer()) << caso;
    EXPECT_EQ(v.presentacion.ruta, nombrado.toStdString()) << caso;
  };
  // Cancel at each question: the discard question, the warning, the file dialog.
  QString aviso;
  enOrden({boton(QMessageBox::Cancel)});
  v.importarPowerPoint();
  intacto("discard question cancelled");
  enOrden({boton(QMessageBox::Discard), boton(QMessageBox::Cancel, &aviso)});
  v.importarPowerPoint();
  intacto("warning cancelled");
  EXPECT_EQ(s(aviso),
            "Importar presentación PowerPoint|Garuna va a crear una copia de la presentación en su propio formato.\n\n"
            "• El archivo original de PowerPoint no se modifica.\n• El resultado puede verse diferente, "
            "especialmente las animaciones y transiciones, que se descartan y se pueden rehacer con las "
            "herramientas de Garuna.\n\n¿Querés continuar?");
  // Set again so that the discard question is sure to come first: the steps are used up in order,
  // and a missing question would give its answer to the next dialog.
  v.presentacion.modificado = true;
  enOrden({boton(QMessageBox::Discard), boton(QMessageBox::Yes), archivo(QString())});
  v.importarPowerPoint();
  intacto("file dialog cancelled");
  // A file that is not a ZIP archive: the reason, and the slides stay.
  v.presentacion.modificado = true;
  QString fallo;
  enOrden({boton(QMessageBox::Discard), boton(QMessageBox::Yes), archivo(texto), boton(QMessageBox::Ok, &fallo)});
  v.importarPowerPoint();
  EXPECT_EQ(s(fallo), "Garuna|No se pudo abrir el archivo.");
  intacto("not a ZIP");
  // Only an invented font left out: a report of one line, still with the footer.
  QString informe;
  v.presentacion.modificado = true;
  enOrden({boton(QMessageBox::Discard), boton(QMessageBox::Yes), archivo(datos + "/una_fuente_sustituida.pptx"),
           boton(QMessageBox::Ok, &informe)});
  v.importarPowerPoint();
  EXPECT_EQ(s(informe),
            "Elementos omitidos|Estos elementos no se pudieron traducir y se omitieron:\n\n"
            "· Fuentes sustituidas por la predeterminada (1)\n\n"
            "Las animaciones y transiciones se pueden rehacer con las herramientas de Garuna.");
  // The result is an untitled, modified document with an empty history and the untitled copy.
  ASSERT_EQ(v.presentacion.diapositivas.size(), 1u);
  EXPECT_EQ(v.presentacion.diapositivas[0].elementos.size(), 2u);
  EXPECT_TRUE(v.presentacion.ruta.empty());
  EXPECT_TRUE(v.presentacion.modificado);
  EXPECT_EQ(s(v.windowTitle()), "Sin título • — Garuna");
  EXPECT_FALSE(v.editor.historial.puedeDeshacer());
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "Presentación importada");
  // An empty path gives the place of the copy for untitled documents, which must differ from the
  // one for clase.grz.
  EXPECT_EQ(v.rutaAutosave, nucleo::Autosave::generarRuta(""));
  EXPECT_NE(v.rutaAutosave, nucleo::Autosave::generarRuta(nombrado.toStdString()));
  v.autoguardar();
  // The copy is looked for only after this wait, once the autosave is done.
  v.esperarAutoguardado();
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(nucleo::Autosave::generarRuta(""))));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(nucleo::Autosave::generarRuta(nombrado.toStdString()))));
  // A package with nothing left out shows no report, only the status message. Last: the box it
  // would have answered is still awaited when the command returns.
  QString sinInforme;
  // An unmodified document raises no discard question, so the first step answers the warning.
  v.presentacion.modificado = false;
  v.statusBar()->clearMessage();
  enOrden({boton(QMessageBox::Yes), archivo(datos + "/sin_omisiones.pptx"), boton(QMessageBox::Ok, &sinInforme)});
  v.importarPowerPoint();
  // Gives a box shown late its chance to be answered, which would fill `sinInforme`.
  QApplication::processEvents();
  EXPECT_TRUE(sinInforme.isEmpty()) << s(sinInforme);
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "Presentación importada");
  ASSERT_EQ(v.presentacion.diapositivas.size(), 1u);
  EXPECT_EQ(v.presentacion.diapositivas[0].elementos.size(), 2u);
  v.presentacion.modificado = false;
}

TEST(Importar, CadaImagenTieneElTamanoEnPixelesQueDaInsertarla) {
  // Made by the peer suite from imagenes_pixeles.fodp: PNG, JPEG, GIF and BMP pictures in boxes of
  // other sizes, two of them in a group, one PNG used twice.
  nucleo::Presentacion p;
  importacion::Informe informe;
  ASSERT_TRUE(importacion::importarPptx(VELMORA_DATOS "/imagenes_pixeles.pptx", p, informe)) << informe.error;
  QTemporaryDir dir;
  size_t imagenes = 0;
  for (const nucleo::Diapositiva& d : p.diapositivas) {
    for (const nucleo::Elemento& e : d.elementos) {
      const nucleo::ContenidoImagen* img = e.imagen();
      if (!img) continue;
      ++imagenes;
      const QString ruta = dir.filePath(QString("imagen%1.%2").arg(imagenes).arg(QString::fromStdString(img->formato)));
      QFile f(ruta);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      const std::vector<uint8_t> bytes = img->datos.copia();
      f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
      f.close();
      // The same bytes, written to a file and loaded through `cargarArchivo`, give the expected
      // pixel size.
      nucleo::ContenidoImagen insertada;
      QString error;
      ASSERT_TRUE(imagenes::cargarArchivo(ruta, insertada, error)) << s(error);
      EXPECT_EQ(img->ancho, insertada.ancho) << img->formato << " in a box of " << e.ancho;
      EXPECT_EQ(img->alto, insertada.alto) << img->formato << " in a box of " << e.alto;
      // Guards the comparison: were box and pixels the same size, an importer that stored the box
      // size would pass.
      EXPECT_NE(uint32_t(e.ancho), img->ancho) << "the box has another size";
    }
  }
  // Without the count, an import that found no pictures would pass.
  EXPECT_EQ(imagenes, 5u);
}

TEST(Ventana, UnDocumentoNuevoAbiertoOImportadoEmpiezaEnCeroSegundos) {
  const QString datos = QString(VELMORA_DATOS);
  const QString guardado = QDir::tempPath() + "/tres.grz";
  {
    nucleo::Presentacion p;
    p.agregarDiapositiva();
    p.agregarDiapositiva();
    ASSERT_EQ(nucleo::Serializador::guardar(p, guardado.toStdString()), 0);
  }
  const struct {
    const char* caso;
    std::function<void(VentanaPrincipal&)> reemplazar;
  } casos[] = {
      {"Nuevo", [](VentanaPrincipal& v) { v.nuevo(); }},
      {"Abrir", [&](VentanaPrincipal& v) { ASSERT_TRUE(v.cargarArchivo(guardado)); }},
      {"Importar",
       [&](VentanaPrincipal& v) {
         enOrden({boton(QMessageBox::Yes), archivo(datos + "/sin_omisiones.pptx")});
         v.importarPowerPoint();
       }},
  };
  for (const auto& c : casos) {
    VentanaPrincipal v;
    v.presentacion.agregarDiapositiva();
    v.presentacion.modificado = false;
    // The playhead at the end of the second slide, as a played show leaves it.
    v.motor.buscarAbsoluto(10);
    // Brings the editor and the bar to the engine's place, so that they too have a position to
    // reset.
    v.editor.irADiapositiva(v.motor.actual);
    v.alBuscarTiempo();
    // Makes sure the playhead is not at zero already, or the checks below would prove nothing.
    ASSERT_GT(v.motor.tiempoAbsoluto(), 9.9) << c.caso;
    c.reemplazar(v);
    EXPECT_EQ(v.motor.actual, 0u) << c.caso;
    EXPECT_EQ(v.motor.tiempoAbsoluto(), 0.0) << c.caso;
    EXPECT_EQ(s(v.barraTiempo->etiqueta->text()), "0,0 s") << c.caso;
    v.presentacion.modificado = false;
  }
}

TEST(Exportar, CancelarElVideoNoDejaNiElArchivoNiSuTemporal) {
  VentanaPrincipal v;
  v.insertarTexto(nucleo::RolTexto::Titulo1);
  // Twenty seconds of video give the progress dialog time to appear and be cancelled while the
  // export still runs.
  v.presentacion.diapositivas[0].duracion = 20;
  QTemporaryDir carpeta;
  ASSERT_TRUE(carpeta.isValid());
  bool visto = false;
  enOrden({archivo(carpeta.filePath("clase")), [&visto](QWidget* d) {
             auto* progreso = qobject_cast<QProgressDialog*>(d);
             ASSERT_NE(progreso, nullptr);
             visto = true;
             progreso->cancel();
           }});
  v.exportarVideo();
  EXPECT_TRUE(visto);
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "Exportación cancelada");
  // The folder was made for this test, and hidden files are listed too, so a leftover temporary
  // file under a dot name would show.
  EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  v.presentacion.modificado = false;
}

// A long deck froze the window for seconds with nothing shown: the PDF export shows the video
// export's progress dialog, page by page, and Cancelar stops it without writing a file.
TEST(Exportar, ElPdfMuestraSuProgresoYSePuedeCancelar) {
  VentanaPrincipal v;
  v.insertarTexto(nucleo::RolTexto::Titulo1);
  // Eleven added to the first slide make twelve pages, the " de 12" of the label; the dialog's
  // maximum is one more, 13.
  for (int i = 0; i < 11; ++i) v.presentacion.agregarDiapositiva();
  QTemporaryDir carpeta;
  ASSERT_TRUE(carpeta.isValid());
  QString etiqueta;
  int maximo = 0;
  enOrden({archivo(carpeta.filePath("clase")), [&](QWidget* d) {
             auto* progreso = qobject_cast<QProgressDialog*>(d);
             ASSERT_NE(progreso, nullptr);
             etiqueta = progreso->labelText();
             maximo = progreso->maximum();
             progreso->cancel();
           }});
  v.exportarPdf();
  EXPECT_TRUE(etiqueta.startsWith(QString::fromUtf8("Exportando PDF: página "))) << s(etiqueta);
  EXPECT_TRUE(etiqueta.contains(" de 12")) << s(etiqueta);
  EXPECT_EQ(maximo, 13);
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "Exportación cancelada");
  EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  // Left alone it runs to the end.
  bool visto = false;
  // The second step leaves the dialog running and just notes its kind. The cancelled run wrote no
  // clase.pdf, so no replace question comes between the two.
  enOrden({archivo(carpeta.filePath("clase")), [&visto](QWidget* d) { visto = qobject_cast<QProgressDialog*>(d); }});
  v.exportarPdf();
  EXPECT_TRUE(visto);
  EXPECT_TRUE(QFile::exists(carpeta.filePath("clase.pdf")));
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "PDF exportado");
  v.presentacion.modificado = false;
}
