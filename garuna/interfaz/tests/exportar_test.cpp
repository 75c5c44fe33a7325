#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <functional>
#include <QMessageBox>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "interfaz/ventana.h"
#include "nucleo/serializador.h"
#include "shared/tests/soporte/dialogos.h"

using interfaz::VentanaPrincipal;

namespace {

// Answers the save or open dialog with `ruta`; `alReemplazar` answers a question about replacing.
void responderArchivo(const QString& ruta) {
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
  QFile::resize(carpeta + "/clase.pdf", 3);
  prueba::alAbrirseUnDialogo([&](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    prueba::responderCaja(QMessageBox::No);
    prueba::aceptarArchivo(dialogo, carpeta + "/clase");
    if (dialogo->isVisible()) dialogo->reject();
  });
  v.exportarPdf();
  EXPECT_EQ(QFileInfo(carpeta + "/clase.pdf").size(), 3) << "not replaced unasked";
  EXPECT_GT(tam, 3);
  // A name in capitals keeps it.
  responderArchivo(carpeta + "/OTRA.PDF");
  v.exportarPdf();
  EXPECT_TRUE(QFile::exists(carpeta + "/OTRA.PDF"));
  v.presentacion.modificado = false;
}

TEST(Exportar, VideoAvisaLosClipsSinDatos) {
  VentanaPrincipal v;
  v.presentacion.diapositivas[0].duracion = 1;
  nucleo::ClipAudio vacio;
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
  if (i >= pasos.size()) return;
  prueba::alAbrirseUnDialogo([pasos, i](QWidget* d) {
    enOrden(pasos, i + 1);
    pasos[i](d);
  });
}

std::function<void(QWidget*)> boton(QMessageBox::StandardButton b, QString* texto = nullptr) {
  return [b, texto](QWidget* d) {
    auto* caja = qobject_cast<QMessageBox*>(d);
    ASSERT_NE(caja, nullptr);
    if (texto) *texto = caja->windowTitle() + "|" + caja->text();
    caja->button(b)->click();
  };
}

std::function<void(QWidget*)> archivo(const QString& ruta) {
  return [ruta](QWidget* d) {
    auto* dialogo = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialogo, nullptr);
    if (ruta.isEmpty()) dialogo->reject();
    else prueba::aceptarArchivo(dialogo, ruta);
  };
}

TEST(Importar, PreguntasInformeYCopiaSinTitulo) {
  const QString pptx = QString(VELMORA_DATOS) + "/presentacion_16x9.pptx";
  const QString texto = QDir::tempPath() + "/no_es_zip.pptx";
  {
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("esto no es un zip");
  }
  VentanaPrincipal v;
  v.insertarForma(nucleo::TipoForma::Circulo);
  v.autoguardar();
  auto intacto = [&](const char* caso) {
    EXPECT_EQ(v.presentacion.diapositivas[0].elementos.size(), 1u) << caso;
    EXPECT_TRUE(v.editor.historial.puedeDeshacer()) << caso;
  };
  enOrden({boton(QMessageBox::Cancel)});
  v.importarPowerPoint();
  intacto("discard question cancelled");
  enOrden({boton(QMessageBox::Discard), boton(QMessageBox::Cancel)});
  v.importarPowerPoint();
  intacto("warning cancelled");
  v.presentacion.modificado = true;
  enOrden({boton(QMessageBox::Discard), boton(QMessageBox::Yes), archivo(QString())});
  v.importarPowerPoint();
  intacto("file dialog cancelled");
  v.presentacion.modificado = true;
  QString fallo;
  enOrden({boton(QMessageBox::Discard), boton(QMessageBox::Yes), archivo(texto), boton(QMessageBox::Ok, &fallo)});
  v.importarPowerPoint();
  EXPECT_TRUE(fallo.startsWith("Garuna|")) << s(fallo);
  EXPECT_GT(fallo.size(), 8);
  intacto("not a ZIP");
  // A real package: the report, then the import as an untitled, modified document.
  QString informe;
  v.presentacion.modificado = true;
  enOrden({boton(QMessageBox::Discard), boton(QMessageBox::Yes), archivo(pptx), boton(QMessageBox::Ok, &informe)});
  v.importarPowerPoint();
  EXPECT_TRUE(informe.isEmpty() || informe.startsWith("Elementos omitidos|Estos elementos no se pudieron traducir"))
      << s(informe);
  if (!informe.isEmpty())
    EXPECT_TRUE(informe.endsWith("Las animaciones y transiciones se pueden rehacer con las herramientas de Garuna."));
  EXPECT_FALSE(v.presentacion.diapositivas.empty());
  EXPECT_TRUE(v.presentacion.ruta.empty());
  EXPECT_EQ(s(v.windowTitle()), "Sin título • — Garuna");
  EXPECT_FALSE(v.editor.historial.puedeDeshacer());
  EXPECT_EQ(s(v.statusBar()->currentMessage()), "Presentación importada");
  EXPECT_EQ(v.rutaAutosave, nucleo::Autosave::generarRuta(""));
  v.presentacion.modificado = false;
}
